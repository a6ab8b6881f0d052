/*
 * Runs the invitation as a timer-driven state machine on the thread's message loop. Start checks
 * the meeting client's capabilities and asks for the current meeting. Replies arrive through
 * OnClientReply and are acted on by the reply timer, which either sends the invitation or starts
 * an instant meeting and then polls for its link. SendInvitation parses the reply, takes an https
 * joinUrl and starts the Lync-side program with the quoted message, host and contacts. Every
 * ending goes through Finish, which clears the state, kills all three timers and posts the quit
 * message that ends RunInvite's loop.
 */
#include "launcher/InviteToKivo.h"

#include "launcher/CheckVersion.h"
#include "launcher/LauncherJson.h"
#include "launcher/LauncherResources.h"
#include "launcher/ProgramStart.h"
#include "platform/wtl/AppModule.h"
#include "support/DebugText.h"
#include "support/Log.h"
#include "support/MessageBoxSeam.h"

#include <json/value.h>

namespace
{
// Read each time a timer is set, so SetInviteTimings affects only timers set after it.
InviteTimings g_timings;

// A reply of up to this many characters means the client has no meeting.
constexpr size_t kNoMeetingReplyChars = 5;
// A current-meeting reply is a small object; a longer one is refused unread.
constexpr size_t kMaxReplyChars = 64 * 1024;
// Longer join links are refused: the message must fit the Lync-side program's command line with the
// host and the contacts.
constexpr size_t kMaxJoinUrlChars = 2048;

bool IsHttpsLink(const std::wstring& link)
{
    static const wchar_t kScheme[] = L"https://";
    if (link.size() <= wcslen(kScheme) || _wcsnicmp(link.c_str(), kScheme, wcslen(kScheme)) != 0)
        return false;
    // A link is printable ASCII; anything else (a replaced byte that was no UTF-8 among them) makes
    // it another link.
    for (wchar_t c : link)
    {
        if (c <= 0x20 || c >= 0x7F || c == L'"')
            return false;
    }
    return true;
}

bool ParseReply(const std::wstring& reply, Json::Value& root)
{
    // The length is checked before parsing, so an oversized reply is never parsed.
    if (reply.size() > kMaxReplyChars)
        return false;
    return ParseOutsideObject(CMyString(reply.c_str()), root);
}

std::wstring JoinUrlOf(const Json::Value& root)
{
    CMyString url;
    // A missing, non-string, zero-holding or over-long joinUrl gives an empty string, which
    // IsHttpsLink then refuses.
    if (!ReadTextMember(root, "joinUrl", url) || static_cast<size_t>(url.GetLength()) > kMaxJoinUrlChars)
        return std::wstring();
    return url.GetString();
}

// Maps the meeting client's result codes to resource string ids; an unlisted code gives 0, and
// ShowError then shows the box with an empty text.
UINT ErrorStringOf(int code)
{
    switch (code)
    {
    case 1:
        return 107;
    case 2:
        return 105;
    case 3:
        return 106;
    case 4:
        return 108;
    case 6:
        return 112;
    case 777:
        return 104;
    case 999:
        return 109;
    default:
        return 0;
    }
}
} // namespace

InviteTimings SetInviteTimings(const InviteTimings& timings)
{
    const InviteTimings previous = g_timings;
    g_timings = timings;
    return previous;
}

CInviteToKivo::CInviteToKivo(HINSTANCE instance) : CMyTimer<CInviteToKivo>(this)
{
    // Registers this object as the receiver of the meeting client's replies; the destructor kills
    // the timers before unregistering.
    InitIPCChannel(this, instance);
}

CInviteToKivo::~CInviteToKivo()
{
    Cleanup();
    TermIPCChannel();
}

void CInviteToKivo::SetParameters(const std::wstring& host, const std::wstring& contacts)
{
    m_host = host;
    m_contacts = contacts;
}

bool CInviteToKivo::AreParametersSafe(const std::wstring& host, const std::wstring& contacts)
{
    std::wstring quoted;
    // Quoting is used here only as a test for quotes and control characters; the quoted text is
    // discarded.
    return host.size() <= kMaxHostChars && contacts.size() <= kMaxContactsChars &&
           QuoteCommandLineValue(host, quoted) && QuoteCommandLineValue(contacts, quoted);
}

void CInviteToKivo::Start()
{
    CAutoFunTrace trace(L"CInviteToKivo::Start");
    int flags = 0;
    const int result = PluginGetCapabilities(&flags);
    // Only a client reporting the newer-client capability is asked; an Ok result without that
    // capability is reported as an unknown version.
    if (result == PluginResultOk && (flags & PluginCapabilityNewerClient))
    {
        m_state = State::AwaitingCurrentMeeting;
        // With no client window no reply would ever come, so the no-meeting reply is fed in at
        // once; it arms the reply timer, which then starts an instant meeting.
        if (PluginRequestCurrentMeeting() == PluginResultNoClientWindow)
            OnClientReply(PluginIPCCurrentMeeting, L"{}"); // as if a client had no meeting
        // The give-up timer bounds the wait; StartInstantMeeting sets it again for the instant
        // meeting's wait.
        SetTimer(TimerGiveUp, g_timings.giveUpMs);
        return;
    }
    ShowError(result == PluginResultOk ? PluginResultUnknownVersion : result);
    Finish();
}

void CInviteToKivo::OnClientReply(int kind, const wchar_t* text)
{
    CAutoFunTrace trace(L"CInviteToKivo::OnClientReply");
    if (kind != PluginIPCCurrentMeeting)
        return;
    // Outside the two waiting states (Idle or Done) a reply is dropped, so a late reply after
    // Finish starts nothing.
    if (!IsWaiting())
    {
        LOG_WARNING << L"a current-meeting reply while no invitation waits: dropped";
        return;
    }
    // A later reply replaces an earlier one; it is acted on when TimerReply fires, replyMs later.
    m_reply = text ? text : L"";
    SetTimer(TimerReply, g_timings.replyMs);
}

void CInviteToKivo::OnUnreadableClientReply(int kind)
{
    CAutoFunTrace trace(L"CInviteToKivo::OnUnreadableClientReply");
    if (kind != PluginIPCCurrentMeeting || !IsWaiting())
        return;
    LOG_WARNING << L"the meeting client's reply is not UTF-8: no message";
    Finish();
}

LRESULT CInviteToKivo::OnTimer(UINT, WPARAM id, LPARAM, BOOL&)
{
    switch (id)
    {
    case TimerPoll:
        // During the instant-meeting wait, each poll either ends the invitation on an answer or
        // asks for the current meeting again; the poll timer keeps firing every pollMs until
        // Finish kills it.
        if (IsAnswered())
        {
            SendInvitation();
            Finish();
        }
        else
        {
            PluginRequestCurrentMeeting();
        }
        break;
    case TimerGiveUp:
        LOG_WARNING << L"no meeting from the meeting client in time";
        Finish();
        break;
    case TimerReply:
        // The reply timer is meant to fire once, so it is killed before the reply is handled.
        KillTimer(TimerReply);
        // Only the first wait chooses between sending and starting an instant meeting; during the
        // instant-meeting wait the poll timer acts on the reply instead.
        if (m_state == State::AwaitingCurrentMeeting)
        {
            if (IsAnswered())
            {
                SendInvitation();
                Finish();
            }
            else
            {
                // A reply of at most 5 characters, such as "{}" with 2, means no meeting, so an
                // instant meeting is started.
                StartInstantMeeting();
            }
        }
        break;
    default:
        break;
    }
    return 0;
}

bool CInviteToKivo::IsWaiting() const
{
    return m_state == State::AwaitingCurrentMeeting || m_state == State::AwaitingInstantMeeting;
}

bool CInviteToKivo::IsAnswered() const
{
    // Judged by length alone: "{}" (2 characters) or "null" (4) is no answer, while any reply of 6
    // or more counts, even one that SendInvitation then fails to parse.
    return m_reply.size() > kNoMeetingReplyChars;
}

void CInviteToKivo::StartInstantMeeting()
{
    CAutoFunTrace trace(L"CInviteToKivo::StartInstantMeeting");
    m_state = State::AwaitingInstantMeeting;
    // Cleared so that the no-meeting reply which led here does not count as an answer at the first
    // poll.
    m_reply.clear();
    PluginStartInstantMeeting(3);
    SetTimer(TimerPoll, g_timings.pollMs);
    SetTimer(TimerGiveUp, g_timings.giveUpMs);
}

void CInviteToKivo::SendInvitation()
{
    CAutoFunTrace trace(L"CInviteToKivo::SendInvitation");
    Json::Value root;
    // An unparseable answer still ends the invitation, because both callers call Finish after this
    // returns.
    if (!ParseReply(m_reply, root))
    {
        LOG_WARNING << L"the meeting client's reply is not one JSON object of at most " << kMaxReplyChars
                    << L" characters: no message";
        return;
    }
    const std::wstring link = JoinUrlOf(root);
    std::wstring message;
    if (IsHttpsLink(link))
        message = std::wstring(LauncherResources().LoadString(117).GetString()) + link;
    else
        LOG_WARNING << L"the reply holds no https join link of at most " << kMaxJoinUrlChars
                    << L" characters: no message";
    std::wstring quotedMessage;
    std::wstring quotedHost;
    std::wstring quotedContacts;
    // Nothing is sent without a message or without contacts; each value must also quote cleanly,
    // which AreParametersSafe has already checked for host and contacts.
    if (!message.empty() && !m_contacts.empty() && QuoteCommandLineValue(message, quotedMessage) &&
        QuoteCommandLineValue(m_host, quotedHost) && QuoteCommandLineValue(m_contacts, quotedContacts))
    {
        // The message, host and contacts each travel as one quoted token after their name, for
        // example Host="sip:a@b".
        StartProgram({ProgramFolderPath(L"m_Brevik.exe"),
                      L"/SendLyncMessage Message=" + quotedMessage + L" Host=" + quotedHost + L" Contacts=" +
                          quotedContacts,
                      std::wstring()});
    }
    // Runs whether or not a message was sent: when a newer plugin offer exists, the launcher is
    // started again with its update-check switch.
    CLyncPluginCheckVersion lync;
    if (lync.HasNewerOfferRemovingStale())
        StartProgram({ProgramPath(), L"/LyncPluginCheckForUpdate", std::wstring()});
}

void CInviteToKivo::Finish()
{
    Cleanup();
    // With the state Done, later replies are ignored; the posted quit message ends the loop in
    // RunInvite.
    m_state = State::Done;
    ::PostQuitMessage(0);
}

void CInviteToKivo::Cleanup()
{
    m_host.clear();
    m_contacts.clear();
    m_reply.clear();
    KillTimer(TimerPoll);
    KillTimer(TimerGiveUp);
    KillTimer(TimerReply);
}

void CInviteToKivo::ShowError(int code)
{
    if (code == 0)
        return;
    // Resource 114 gives the caption of every error box.
    const CResourceLoader& resources = LauncherResources();
    const UINT id = ErrorStringOf(code);
    const CMyString text = id ? resources.LoadString(id) : CMyString();
    ShowMessageBox(::GetActiveWindow(), text.GetString(), resources.LoadString(114).GetString(), MB_OK);
}

int RunInvite(const std::wstring& host, const std::wstring& contacts)
{
    CAutoFunTrace trace(L"RunInvite");
    // Checked before any channel or loop exists, so unsafe input ends without contacting the
    // meeting client.
    if (!CInviteToKivo::AreParametersSafe(host, contacts))
    {
        DebugText(L"host or contacts hold quotes or control characters: no invitation");
        return 0;
    }
    CMessageLoop loop;
    // The loop is registered with the module only when the current ATL module is a CAppModule;
    // otherwise it runs unregistered.
    CAppModule* module = dynamic_cast<CAppModule*>(CAtlModule::Current());
    if (module)
        module->AddMessageLoop(&loop);
    {
        CInviteToKivo invite(::GetModuleHandleW(nullptr));
        invite.SetParameters(host, contacts);
        invite.Start();
        loop.Run();
    }
    if (module)
        module->RemoveMessageLoop();
    return 0;
}
