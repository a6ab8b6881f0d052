// Loads the tests' COM server (ov_testcom.dll beside the test program) and its exports.
#pragma once

#include <windows.h>

#include <string>

#include "platform/atl/Atl.h"
#include "testing/ComServerLibrary.h"

#include "TestCom.h"

inline std::wstring ProgramFolder()
{
    std::wstring path;
    AtlGetModulePath(nullptr, path);
    return path.substr(0, path.find_last_of(L'\\'));
}

inline std::wstring TestComPath()
{
    return ProgramFolder() + L"\\ov_testcom.dll";
}

class CTestComServer : public testing_support::CComServerLibrary
{
public:
    bool Load() { return CComServerLibrary::Load(TestComPath()); }
};
