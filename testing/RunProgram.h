#pragma once

// Runs a program to its end for a test, or a test of this program in a child run, and gives its exit
// code and output.

#include "platform/Handles.h"
#include "testing/Scratch.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testing_support
{

// Runs a command line to its end (two minutes at most, or the time given) and returns its exit code, or
// -1 when it could not be started or did not end (it is then ended). `output` receives what it wrote to
// its standard output and error, which go to a file: programs it starts in turn may keep them open after
// it ended.
inline int RunProgram(std::wstring commandLine, std::string* output = nullptr,
                      DWORD timeoutMilliseconds = 120000)
{
    CScratchFolder folder(L"program_output");
    const std::wstring outputPath = folder.Path(L"output.txt");
    CKernelHandle outputFile;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    if (output)
    {
        SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
        outputFile.Reset(::CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!outputFile)
            return -1;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = outputFile.Get();
        startup.hStdError = outputFile.Get();
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    }
    PROCESS_INFORMATION info = {};
    if (!::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, output ? TRUE : FALSE, CREATE_NO_WINDOW,
                          nullptr, nullptr, &startup, &info))
        return -1;
    CKernelHandle process(info.hProcess);
    CKernelHandle thread(info.hThread);
    outputFile.Reset();
    if (::WaitForSingleObject(process.Get(), timeoutMilliseconds) != WAIT_OBJECT_0)
    {
        ::TerminateProcess(process.Get(), 1);
        return -1;
    }
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process.Get(), &exitCode);
    if (output)
    {
        std::ifstream file(std::filesystem::path(outputPath), std::ios::binary);
        output->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return static_cast<int>(exitCode);
}

// Runs one test of this test program, a disabled one included, in a child run of it (RunProgram).
inline int RunThisProgramTest(const std::wstring& test, std::string* output = nullptr)
{
    wchar_t program[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    return RunProgram(
        L"\"" + std::wstring(program) + L"\" --gtest_also_run_disabled_tests --gtest_filter=" + test, output);
}

} // namespace testing_support
