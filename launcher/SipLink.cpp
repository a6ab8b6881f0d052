// sip: links and the launcher as their handler.
#include "launcher/SipLink.h"

#include "launcher/ProgramStart.h"
#include "support/DebugText.h"
#include "support/Log.h"
#include "support/MeetingClient.h"
#include "support/MyString.h"
#include "support/Registry.h"
#include "support/SipHandler.h"

#include <algorithm>
#include <cwctype>

namespace
{
constexpr wchar_t kIconKey[] = L"SOFTWARE\\Classes\\sip\\DefaultIcon";
constexpr wchar_t kLyncProgram[] = L"lync.exe";

// towlower on each character, so searches for the lower-case "lync.exe" and "sip:" match any
// casing.
std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

std::wstring ReadText(const wchar_t* key, const wchar_t* name)
{
    CMyString value;
    RegGetMyString(HKEY_CURRENT_USER, key, name, value);
    return value.GetString();
}

bool IsMeetingNumber(const std::wstring& text)
{
    // Only 1 to kMaxSipMeetingNumberDigits ASCII digits: "123456789" passes, while "", "12a" and a
    // longer run of digits fail.
    return !text.empty() && text.size() <= kMaxSipMeetingNumberDigits &&
           std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

bool IsAbsoluteFolder(const std::wstring& folder)
{
    // A drive path such as "c:\lync\" or a share path starting with two backslashes, and with no
    // quote character, since the folder becomes part of the program path and the working folder.
    const bool drive = folder.size() >= 3 && std::iswalpha(folder[0]) && folder[1] == L':' && folder[2] == L'\\';
    const bool share = folder.size() >= 3 && folder[0] == L'\\' && folder[1] == L'\\';
    return (drive || share) && folder.find(L'"') == std::wstring::npos;
}

// Any other address goes on to Lync's own program, as one quoted address.
int TransferToLync(const std::wstring& link)
{
    DebugText(L"Transfer to lync to handle");
    const std::wstring folder = GetLyncFolder();
    // An empty or relative folder ends here with nothing started; the link is dropped and 0 still
    // returned.
    if (!IsAbsoluteFolder(folder))
    {
        DebugText(L"Lync's folder is unknown: the link is not opened");
        return 0;
    }
    std::wstring quoted;
    if (!QuoteCommandLineValue(link, quoted))
        return 0;
    // The folder ends in a backslash, so "c:\lync\" gives "c:\lync\lync.exe"; it is also the
    // working folder.
    StartProgram({folder + kLyncProgram, quoted, folder});
    return 0;
}

int CallThroughLyncSide(const std::wstring& link)
{
    const std::wstring program = ProgramFolderPath(L"m_Brevik.exe");
    std::wstring quoted;
    if (!QuoteCommandLineValue(link, quoted))
        return 0;
    // The Lync-side program gets the whole link, quoted, after /SIPCall, with no working folder.
    const std::wstring parameters = L"/SIPCall " + quoted;
    DebugText(program.c_str());
    DebugText(parameters.c_str());
    StartProgram({program, parameters, std::wstring()});
    return 0;
}
} // namespace

int RegisterLauncherAsSipHandler()
{
    return RegisterSipHandler(ProgramFolderPath(OurSipHandlerProgram).c_str());
}

std::wstring GetLyncFolder()
{
    CAutoFunTrace trace(L"GetLyncFolder");
    // The saved command comes first, since once the launcher is the handler the command names it;
    // the sip: icon is the fallback.
    std::wstring command = ReadText(SipHandlerCommandKey, SipHandlerBackupValue);
    if (command.empty())
        command = ReadText(kIconKey, L"");
    // Example: "\"C:\Lync\lync.exe\" \"%1\"" lowered finds "lync.exe" at 9; the prefix
    // "\"c:\lync\" loses its leading quote, giving "c:\lync\". A prefix of quotes alone gives an
    // empty folder.
    command = Lower(command);
    const size_t program = command.find(kLyncProgram);
    if (program == std::wstring::npos)
        return std::wstring();
    std::wstring folder = command.substr(0, program);
    const size_t first = folder.find_first_not_of(L'"');
    folder = first == std::wstring::npos ? std::wstring() : folder.substr(first);
    DebugText(L"Lync path:");
    DebugText(folder.c_str());
    return folder;
}

int HandleSipUri(const std::wstring& link)
{
    CAutoFunTrace trace(L"HandleSipUri");
    // The suffix must match with its exact case; an address without it goes to Lync.
    const size_t suffix = link.find(kSipGatewaySuffix);
    if (suffix == std::wstring::npos)
        return TransferToLync(link);
    bool running = false;
    // Only a client reported as not installed turns the link into a Lync-side call; any other
    // result goes on to the join.
    if (PluginIsClientRunning(&running) == PluginResultNotInstalled)
        return CallThroughLyncSide(link);
    const std::wstring head = link.substr(0, suffix);
    // "sip:" is found in any case but the number is cut from the original text: "SIP:123456789"
    // plus the suffix gives "123456789"; a head without "sip:" leaves the number empty and is
    // refused below.
    const size_t scheme = Lower(head).find(L"sip:");
    const std::wstring number = scheme == std::wstring::npos ? std::wstring() : head.substr(scheme + 4);
    if (!IsMeetingNumber(number))
    {
        LOG_WARNING << L"the gateway link holds no meeting number of 1 to " << kMaxSipMeetingNumberDigits
                    << L" digits: not opened";
        return 0;
    }
    DebugText(L"Meeting Id is:");
    DebugText(number.c_str());
    CMyString wide(number.c_str());
    // The number goes to the client as UTF-8; the other arguments are null or 0.
    PluginJoinMeeting(wide.ToUtf8().c_str(), nullptr, nullptr, nullptr, nullptr, 0);
    return 0;
}
