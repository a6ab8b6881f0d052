// How the launcher starts other programs: the installer, the Lync-side program, the Lync client and
// itself. Every start goes through StartProgram, so that tests can record what would be started.
//
//     ProgramStart start{folder + L"\\m_Brevik.exe", L"/SIPCall \"sip:...\"", folder};
//     if (!StartProgram(start)) ...
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct ProgramStart
{
    std::wstring program;    // full path of the program file
    std::wstring parameters; // the command line after the program's quoted path
    std::wstring folder;     // working folder; empty: the launcher's own
    // Handles the program holds from before it runs until it ends, as this process opened them (their
    // access and sharing); the caller's own stay the caller's.
    std::vector<HANDLE> held = {};
};

// Starts the program without waiting. The texts are passed as they stand: no environment variable in
// them is expanded, and the program's path is quoted. The held handles are put into the new process
// while it is suspended; when one cannot be, the process is ended before it ran. False when the
// program file does not exist or no process was started.
bool StartProgram(const ProgramStart& start);

// Seam for tests; null in production (the process is started). Returns the previous starter.
using ProgramStarter = bool (*)(const ProgramStart& start);
ProgramStarter SetProgramStarter(ProgramStarter starter);

// The running program's full path, and its folder joined with name.
std::wstring ProgramPath();
std::wstring ProgramFolderPath(const wchar_t* name);
// A value that may stand between double quotes on a command line: no quote and no control
// character. Trailing backslashes are doubled, so the closing quote stays a quote.
bool QuoteCommandLineValue(const std::wstring& value, std::wstring& quoted);
