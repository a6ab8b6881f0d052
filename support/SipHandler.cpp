/*
 * Reads and rewrites the per-user command for sip: links in the registry. RegisterSipHandler acts
 * only while that command names lync.exe: it saves the current command in a backup value, writes a
 * quoted command for our program as the default value, and sets a guard DWORD under each Lync
 * option key. UnregisterSipHandler puts the backup back only over our own command, then removes
 * the guard values.
 */
#include "support/SipHandler.h"

#include "support/DebugText.h"
#include "support/Log.h"
#include "support/MyString.h"
#include "support/Registry.h"

#include <cwchar>
#include <iterator>

namespace
{

constexpr DWORD LyncKeepsOffTheHandler = 4;

CMyString HandlerCommand()
{
    CMyString command;
    RegGetMyString(HKEY_CURRENT_USER, SipHandlerCommandKey, L"", command);
    return command;
}

} // namespace

bool IsLyncDefaultSipHandler()
{
    CAutoFunTrace trace(L"IsLyncDefaultSipHandler");
    CMyString command = HandlerCommand();
    command.MakeLower();
    DebugText(command.GetString());
    // Lower-casing first makes the match case-insensitive: a command naming "LYNC.EXE" counts.
    const bool isLync = command.Find(L"lync.exe") >= 0;
    DebugText(isLync ? L"lync is default sip handler" : L"lync is NOT default sip handler");
    return isLync;
}

int RegisterSipHandler(const wchar_t* programPath)
{
    CAutoFunTrace trace(L"RegisterSipHandler");
    // A double quote in the path would break the quoting of the command built below.
    if (!programPath || !*programPath || std::wcschr(programPath, L'"'))
    {
        DebugText(L"RegisterSipHandler: no usable program path");
        return -1;
    }
    if (!IsLyncDefaultSipHandler())
        return -1;
    CMyString command;
    // %%1 yields a literal %1 for the link: the path C:\x\brevik.exe gives "C:\x\brevik.exe" "%1".
    command.Format(L"\"%s\" \"%%1\"", programPath);
    DebugText(command.GetString());
    // The current command is read and saved before the next line writes over it; swapping the two
    // lines would save our own command.
    RegSetMyString(HKEY_CURRENT_USER, SipHandlerCommandKey, SipHandlerBackupValue, HandlerCommand());
    RegSetMyString(HKEY_CURRENT_USER, SipHandlerCommandKey, L"", command);
    for (const wchar_t* key : LyncOptionKeys)
        RegSetDWORD(HKEY_CURRENT_USER, key, LyncHandlerGuardValue, LyncKeepsOffTheHandler);
    return 0;
}

int UnregisterSipHandler()
{
    CAutoFunTrace trace(L"UnregisterSipHandler");
    CMyString saved;
    if (RegGetMyString(HKEY_CURRENT_USER, SipHandlerCommandKey, SipHandlerBackupValue, saved) && !saved.IsEmpty())
    {
        // Lync's command goes back only in place of ours: a handler the user chose since stays.
        CMyString current = HandlerCommand();
        current.MakeLower();
        const bool ours = current.Find(OurSipHandlerProgram) >= 0;
        // When the command is no longer ours the backup is dropped without being restored; when it
        // is ours, the backup is dropped only after it was written back, so a failed restore keeps
        // it for a later try.
        if (!ours || RegSetMyString(HKEY_CURRENT_USER, SipHandlerCommandKey, L"", saved))
            RegDeleteValueView(HKEY_CURRENT_USER, SipHandlerCommandKey, SipHandlerBackupValue);
    }
    DebugText(L"delete DisabledProtocolHandlerRegistrations");
    // Removed in the reverse order of writing.
    for (auto key = std::rbegin(LyncOptionKeys); key != std::rend(LyncOptionKeys); ++key)
    {
        DebugText(*key);
        RegDeleteValueView(HKEY_CURRENT_USER, *key, LyncHandlerGuardValue);
    }
    return 0;
}
