#pragma once

// The user's handler of sip: links (all under HKEY_CURRENT_USER): whether Lync holds it, taking it
// over for a program of ours while Lync's command is kept to be given back, and giving it back.
//
//     if (IsLyncDefaultSipHandler())
//         RegisterSipHandler(L"C:\\Program Files\\Orvantel\\brevik.exe");
//     ...
//     UnregisterSipHandler();

// The key whose default value is the command Windows runs for a sip: link.
constexpr const wchar_t* SipHandlerCommandKey = L"SOFTWARE\\Classes\\sip\\shell\\open\\command";
// The value of that key that keeps Lync's command while our program holds the handler.
constexpr const wchar_t* SipHandlerBackupValue = L"lyncbak";
// Lync's keys, newest first, whose DWORD "DisabledProtocolHandlerRegistrations" (4) keeps Lync from
// taking the handler back.
constexpr const wchar_t* LyncOptionKeys[] = {L"Software\\Microsoft\\Office\\16.0\\Lync",
                                             L"Software\\Microsoft\\Office\\15.0\\Lync"};
constexpr const wchar_t* LyncHandlerGuardValue = L"DisabledProtocolHandlerRegistrations";

// The file name of our handler program, lower-cased, as it appears in the handler's command.
constexpr const wchar_t* OurSipHandlerProgram = L"brevik.exe";

// The handler's command, lower-cased, names "lync.exe".
bool IsLyncDefaultSipHandler();
// Makes programPath (a full path) the handler, with the link as its one quoted argument, after
// saving Lync's command. -1 with nothing written when Lync is not the handler (so a foreign command,
// ours included, is never saved as Lync's) or the path is empty or holds a double quote; 0 otherwise.
int RegisterSipHandler(const wchar_t* programPath);
// Puts a saved command back while our program still holds the handler (a handler chosen since is
// left alone) and removes the saved copy, then lets Lync register again. Always 0.
int UnregisterSipHandler();
