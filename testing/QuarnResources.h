#pragma once

// The test resource library Quarn.dll (beside the test program) as the toolkit's resource module for
// the life of the object; the module in place before is put back when it goes.
//
//     testing_support::CQuarnResources quarn;
//     ASSERT_TRUE(quarn.Loaded());

#include "uitoolkit/core/PaintManagerUI.h"

#include <windows.h>

namespace testing_support
{

class CQuarnResources
{
public:
    CQuarnResources()
        : m_module(::LoadLibraryExW(L"Quarn.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE)),
          m_previous(UiKit::CPaintManagerUI::GetResourceDll())
    {
        if (m_module)
            UiKit::CPaintManagerUI::SetResourceDll(m_module);
    }
    ~CQuarnResources()
    {
        UiKit::CPaintManagerUI::SetResourceDll(m_previous);
        if (m_module)
            ::FreeLibrary(m_module);
    }
    CQuarnResources(const CQuarnResources&) = delete;
    CQuarnResources& operator=(const CQuarnResources&) = delete;

    bool Loaded() const { return m_module != nullptr; }
    HMODULE Get() const { return m_module; }

private:
    HMODULE m_module;
    HINSTANCE m_previous;
};

} // namespace testing_support
