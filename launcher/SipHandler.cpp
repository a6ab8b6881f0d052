// sip: handler registration and sip: links.
#include "launcher/SipHandler.h"

#include "launcher/ProgramStart.h"
#include "support/DebugText.h"
#include "support/Log.h"
#include "support/MeetingClient.h"
#include "support/MyString.h"
#include "support/Registry.h"

#include <algorithm>
#include <cwctype>

namespace
{
// The per-user open command for sip: links; every key in this file is read and written under
// HKEY_CURRENT_USER.
constexpr wchar_t kCommandKey[] = L"SOFTWARE\\Classes\\sip\\shell\\open\\command";
constexpr wchar_t kIconKey[] = L"SOFTWARE\\Classes\\sip\\DefaultIcon";
// The value under the command key that keeps the handler's command from before registration, so
// that UnregisterSipHandler can put it back.
constexpr wchar_t kSavedCommand[] = L"lyncbak";
constexpr wchar_t kDisabledRegistrations[] = L"DisabledProtocolHandlerRegistrations";
// The keys under both version numbers where the disabled-registrations value is set on
// registration and deleted on unregistration.
constexpr wchar_t kLync16[] = L"Software\\Microsoft\\Office\\16.0\\Lync";
constexpr wchar_t kLync15[] = L"Software\\Microsoft\\Office\\15.0\\Lync";
constexpr wchar_t kLyncProgram[] = L"lync.exe";

std::wstring Lower(std::wstring text)
{
    // Lower-cased so that registry commands match program names in any letter case.
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

std::wstring ReadText(const wchar_t* key, const wchar_t* name)
{
    CMyString value;
    RegGetMyString(HKEY_CURRENT_USER, key, name, value);
    return value.GetString();
}

bool IsDigits(const std::wstring& text)
{
    // Empty is not a number, so a link with nothing between "sip:" and the suffix is refused.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

bool IsAbsoluteFolder(const std::wstring& folder)
{
    // Only "X:\..." or "\\..." forms without a quote pass, so the folder can be joined with the
    // program name and used as the working folder.
    const bool drive = folder.size() >= 3 && std::iswalpha(folder[0]) && folder[1] == L':' && folder[2] == L'\\';
    const bool share = folder.size() >= 3 && folder[0] == L'\\' && folder[1] == L'\\';
    return (drive || share) && folder.find(L'"') == std::wstring::npos;
}

// Any other address goes on to Lync's own program, as one quoted address.
int TransferToLync(const std::wstring& link)
{
    DebugText(L"Transfer to lync to handle");
    // The folder comes from the saved command or the icon entry in the registry; a relative
    // folder, or one holding a quote, opens nothing.
    const std::wstring folder = GetLyncFolder();
    if (!IsAbsoluteFolder(folder))
    {
        DebugText(L"Lync's folder is unknown: the link is not opened");
        return 0;
    }
    std::wstring quoted;
    if (!QuoteCommandLineValue(link, quoted))
        return 0;
    StartProgram({folder + kLyncProgram, quoted, folder});
    return 0;
}

int CallThroughLyncSide(const std::wstring& link)
{
    const std::wstring program = ProgramFolderPath(L"m_Brevik.exe");
    std::wstring quoted;
    if (!QuoteCommandLineValue(link, quoted))
        return 0;
    const std::wstring parameters = L"/SIPCall " + quoted;
    DebugText(program.c_str());
    DebugText(parameters.c_str());
    StartProgram({program, parameters, std::wstring()});
    return 0;
}
} // namespace

bool IsLyncDefaultSipHandler()
{
    CAutoFunTrace trace(L"IsLyncDefaultSipHandler");
    const std::wstring command = ReadText(kCommandKey, L"");
    DebugText(command.c_str());
    // Any command that mentions lync.exe, in any letter case, counts as Lync's.
    const bool lync = Lower(command).find(kLyncProgram) != std::wstring::npos;
    DebugText(lync ? L"lync is default sip handler" : L"lync is NOT default sip handler");
    return lync;
}

int RegisterSipHandler(const std::wstring& program)
{
    CAutoFunTrace trace(L"RegisterSipHandler");
    // Registration only takes over from Lync: when another program handles sip: links, nothing is
    // changed and -1 is returned.
    if (!IsLyncDefaultSipHandler())
        return -1;
    // The registered command passes the link as one quoted argument, "%1".
    const std::wstring command = L"\"" + program + L"\" \"%1\"";
    DebugText(command.c_str());
    const std::wstring lyncCommand = ReadText(kCommandKey, L"");
    // Without Lync's command saved first, giving the handler back would be impossible.
    if (!RegSetMyString(HKEY_CURRENT_USER, kCommandKey, kSavedCommand, lyncCommand.c_str()) ||
        !RegSetMyString(HKEY_CURRENT_USER, kCommandKey, L"", command.c_str()))
    {
        LOG_ERROR << L"cannot register the sip: handler";
        return -1;
    }
    // Set under both version keys; UnregisterSipHandler deletes both values.
    RegSetDWORD(HKEY_CURRENT_USER, kLync16, kDisabledRegistrations, 4);
    RegSetDWORD(HKEY_CURRENT_USER, kLync15, kDisabledRegistrations, 4);
    return 0;
}

int RegisterSipHandler()
{
    return RegisterSipHandler(ProgramFolderPath(L"brevik.exe"));
}

int UnregisterSipHandler()
{
    CAutoFunTrace trace(L"UnregisterSipHandler");
    const std::wstring saved = ReadText(kCommandKey, kSavedCommand);
    // Lync's command goes back only in place of ours: a handler the user chose since stays.
    const bool ours = Lower(ReadText(kCommandKey, L"")).find(L"brevik.exe") != std::wstring::npos;
    // The saved value is deleted only once Lync's command has been written back, or when the live
    // command is no longer ours; if that write fails, the value stays for a later attempt. With
    // nothing saved, the live command is left as it is.
    if (!saved.empty() && (!ours || RegSetMyString(HKEY_CURRENT_USER, kCommandKey, L"", saved.c_str())))
        RegDeleteValueView(HKEY_CURRENT_USER, kCommandKey, kSavedCommand);
    DebugText(L"delete DisabledProtocolHandlerRegistrations");
    DebugText(kLync15);
    RegDeleteValueView(HKEY_CURRENT_USER, kLync15, kDisabledRegistrations);
    DebugText(kLync16);
    RegDeleteValueView(HKEY_CURRENT_USER, kLync16, kDisabledRegistrations);
    return 0;
}

std::wstring GetLyncFolder()
{
    CAutoFunTrace trace(L"GetLyncFolder");
    // The saved command is read first, because after registration the live command names the
    // launcher; the icon entry is the fallback.
    std::wstring command = ReadText(kCommandKey, kSavedCommand);
    if (command.empty())
        command = ReadText(kIconKey, L"");
    command = Lower(command);
    const size_t program = command.find(kLyncProgram);
    if (program == std::wstring::npos)
        return std::wstring();
    // The folder is the command cut just before the program name: "\"c:\lync\lync.exe\" \"%1\""
    // gives "\"c:\lync\", since the first "lync.exe" match starts at the second "lync".
    std::wstring folder = command.substr(0, program);
    // Leading quotes are dropped, so "\"c:\lync\" becomes c:\lync\, and the program name can be
    // appended directly.
    const size_t first = folder.find_first_not_of(L'"');
    folder = first == std::wstring::npos ? std::wstring() : folder.substr(first);
    DebugText(L"Lync path:");
    DebugText(folder.c_str());
    return folder;
}

int HandleSipUri(const std::wstring& link)
{
    CAutoFunTrace trace(L"HandleSipUri");
    // A link without the gateway suffix is not a meeting link and goes to Lync.
    const size_t suffix = link.find(kSipGatewaySuffix);
    if (suffix == std::wstring::npos)
        return TransferToLync(link);
    bool running = false;
    // When the meeting client is not installed, the call goes through the Lync-side program
    // instead.
    if (PluginIsClientRunning(&running) == PluginResultNotInstalled)
        return CallThroughLyncSide(link);
    const std::wstring head = link.substr(0, suffix);
    // The number is whatever follows "sip:" (in any letter case) up to the suffix, e.g. sip:12345
    // followed by the suffix gives 12345; anything that is not all digits opens nothing.
    const size_t scheme = Lower(head).find(L"sip:");
    const std::wstring number = scheme == std::wstring::npos ? std::wstring() : head.substr(scheme + 4);
    DebugText(L"Meeting Id is:");
    DebugText(number.c_str());
    if (!IsDigits(number))
    {
        DebugText(L"not a meeting number: the link is not opened");
        return 0;
    }
    CMyString wide(number.c_str());
    // The meeting number goes to the client as UTF-8, with every other argument empty.
    PluginJoinMeeting(wide.ToUtf8().c_str(), nullptr, nullptr, nullptr, nullptr, 0);
    return 0;
}
