// The window-message link: requests to the client's host window, replies at our reply window.
#include "support/Log.h"
#include "support/MeetingClientPrivate.h"

#include <atomic>
#include <cstdlib>

using namespace meeting_client;

namespace
{

// Replies larger than this are refused; no reply of the client comes near it.
constexpr DWORD kMaxReplyBytes = 16 * 1024 * 1024;
constexpr DWORD kDefaultSendTimeoutMs = 30000;

std::atomic<DWORD> g_sendTimeoutMs{kDefaultSendTimeoutMs};

// The reply side of one module; made by the first InitIPCChannel and kept until the process ends.
struct CIPCSinkHolder
{
    IKivoOutlookPluginIPCSink* sink = nullptr;
    HWND replyWindow = nullptr;
    HINSTANCE instance = nullptr;
};

CIPCSinkHolder g_holder;
bool g_holderMade = false;

CIPCSinkHolder* Holder()
{
    return g_holderMade ? &g_holder : nullptr;
}

int KindOfReply(ULONG_PTR dwData)
{
    if ((dwData >= 1 && dwData <= 6) || dwData == 8 || dwData == 9)
        return static_cast<int>(dwData);
    return 0;
}

// A reply may name its sender in wParam. Our own requests send 0 there and what the client sends is not
// known, so 0 (or a value that names no window) is taken; a window of a process other than the
// client's is refused. This is no proof of the sender (any program can name the client's window):
// replies are trusted only through their match with a request and the check of their content.
bool MayComeFromClient(WPARAM wParam)
{
    HWND sender = reinterpret_cast<HWND>(wParam);
    if (!sender || !IsWindow(sender))
        return true;
    HWND client = FindClientWindow();
    if (!client)
        return false;
    DWORD senderProcess = 0;
    DWORD clientProcess = 0;
    GetWindowThreadProcessId(sender, &senderProcess);
    GetWindowThreadProcessId(client, &clientProcess);
    return senderProcess != 0 && senderProcess == clientProcess;
}

// The reply's text: its bytes up to the first zero, or all of them from a sender that sent no
// terminator (its last character is text, not room for one); empty for one byte or none. False for
// bytes that are not UTF-8: a garbled reply is never handed on as half a text.
bool ReadReplyText(const COPYDATASTRUCT& data, std::wstring& text)
{
    text.clear();
    if (data.cbData <= 1 || !data.lpData)
        return true;
    // The received block belongs to the system and is read-only: copy, then terminate our copy.
    std::string bytes(static_cast<const char*>(data.lpData), data.cbData);
    if (WidenText(CP_UTF8, bytes.c_str(), -1, text, MB_ERR_INVALID_CHARS))
        return true;
    text.clear();
    return false;
}

LRESULT OnReply(WPARAM sender, const COPYDATASTRUCT* data)
{
    CIPCSinkHolder* holder = Holder();
    if (!holder || !holder->sink || !data)
        return 1;
    if (!MayComeFromClient(sender))
    {
        LOG_WARNING << L"reply of kind " << data->dwData << L" from a window outside the client dropped";
        return 1;
    }
    if (data->cbData > kMaxReplyBytes)
    {
        LOG_WARNING << L"reply of " << data->cbData << L" bytes dropped";
        return 1;
    }
    int kind = KindOfReply(data->dwData);
    std::wstring text;
    if (!ReadReplyText(*data, text))
    {
        LOG_WARNING << L"reply of kind " << kind << L" is not UTF-8";
        holder->sink->OnUnreadableClientReply(kind);
        return 0;
    }
    LOG_DEBUG << L"reply of kind " << kind << L", " << data->cbData << L" bytes";
    holder->sink->OnClientReply(kind, text.empty() ? nullptr : text.c_str());
    return 0;
}

LRESULT CALLBACK IPCReplyWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COPYDATA)
        return DefWindowProcW(hWnd, message, wParam, lParam);
    return OnReply(wParam, reinterpret_cast<const COPYDATASTRUCT*>(lParam));
}

// The class keeps the default procedure; the window is subclassed after creation.
bool RegisterReplyClass(HINSTANCE instance)
{
    WNDCLASSW existing = {};
    if (GetClassInfoW(instance, kReplyWindowClass, &existing))
    {
        if (existing.lpfnWndProc == DefWindowProcW)
            return true;
        UnregisterClassW(kReplyWindowClass, instance);
    }
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kReplyWindowClass;
    return RegisterClassW(&windowClass) != 0;
}

HWND CreateIPCReplyWindow(HINSTANCE instance)
{
    if (!RegisterReplyClass(instance))
    {
        LOG_ERROR << L"cannot register the reply window class, error " << GetLastError();
        return nullptr;
    }
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kReplyWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, instance, nullptr);
    if (!window)
    {
        LOG_ERROR << L"cannot create the reply window, error " << GetLastError();
        return nullptr;
    }
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&IPCReplyWndProc));
    return window;
}

std::string HandleAsDecimal(HWND window)
{
    return std::to_string(static_cast<long long>(reinterpret_cast<INT_PTR>(window)));
}

// Sends the reply window's handle as a request of kind; the client's answer does not matter.
int RequestReplyTo(DWORD kind)
{
    CPluginImpHelper& state = CPluginImpHelper::Instance();
    int result = state.BeginAccess();
    if (result != PluginResultOk)
        return result;
    HWND client = FindClientWindow();
    if (!client)
        return PluginResultNoClientWindow;
    std::string handle = GetIPCReplyWindowText();
    SendToClientWindow(client, kind, handle.c_str(), static_cast<DWORD>(handle.size() + 1));
    return PluginResultOk;
}

} // namespace

namespace meeting_client
{

int SendToClientWindow(HWND client, DWORD kind, const char* data, DWORD size)
{
    if (!client)
        return PluginResultNoClientWindow;
    COPYDATASTRUCT copy = {};
    copy.dwData = kind;
    copy.cbData = size;
    copy.lpData = const_cast<char*>(data);
    DWORD_PTR answer = 0;
    // Not blocking: replies the client sends while it handles the request must still reach us.
    LRESULT sent = SendMessageTimeoutW(client, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy),
                                       SMTO_NORMAL | SMTO_ABORTIFHUNG, g_sendTimeoutMs.load(), &answer);
    if (!sent)
    {
        LOG_ERROR << L"request of kind " << kind << L" not taken by the client, error " << GetLastError();
        return PluginResultFailed;
    }
    if (answer != 0)
    {
        LOG_ERROR << L"request of kind " << kind << L" refused by the client: " << answer;
        return PluginResultFailed;
    }
    return PluginResultOk;
}

} // namespace meeting_client

HWND FindClientWindow()
{
    HWND window = FindWindowW(kClientWindowClass, nullptr);
    if (!window)
        window = FindWindowW(kClientWindowClass, nullptr);
    return window;
}

bool IsClientWindowPresent()
{
    return FindClientWindow() != nullptr;
}

DWORD PluginSetSendTimeout(DWORD milliseconds)
{
    return g_sendTimeoutMs.exchange(milliseconds);
}

DWORD PluginGetSendTimeout()
{
    return g_sendTimeoutMs.load();
}

int InitIPCChannel(IKivoOutlookPluginIPCSink* sink, HINSTANCE instance)
{
    CAutoFunTrace trace("InitIPCChannel");
    if (!g_holderMade)
    {
        g_holderMade = true;
        g_holder.instance = instance;
    }
    g_holder.sink = sink;
    if (!g_holder.replyWindow)
        g_holder.replyWindow = CreateIPCReplyWindow(g_holder.instance);
    return PluginResultOk;
}

int TermIPCChannel()
{
    CAutoFunTrace trace("TermIPCChannel");
    CIPCSinkHolder* holder = Holder();
    if (!holder)
        return PluginResultFailed;
    if (holder->replyWindow && IsWindow(holder->replyWindow))
        DestroyWindow(holder->replyWindow);
    holder->replyWindow = nullptr;
    holder->sink = nullptr;
    return PluginResultOk;
}

std::string GetIPCReplyWindowText()
{
    CIPCSinkHolder* holder = Holder();
    return HandleAsDecimal(holder ? holder->replyWindow : nullptr);
}

int PluginSendCopyData(DWORD kind, const char* data, DWORD size)
{
    CAutoFunTrace trace("PluginSendCopyData");
    LOG_DEBUG << L"request of kind " << kind << L", " << size << L" bytes";
    return SendToClientWindow(FindClientWindow(), kind, data, size);
}

int PluginSendMeetingList(const wchar_t* text)
{
    CAutoFunTrace trace("PluginSendMeetingList");
    int result = CPluginImpHelper::Instance().BeginAccess();
    if (result != PluginResultOk)
        return result;
    if (!FindClientWindow())
        return PluginResultNoClientWindow;
    std::string utf8;
    WideToUtf8(text, utf8);
    return PluginSendCopyData(PluginIPCMeetingList, utf8.c_str(), static_cast<DWORD>(utf8.size() + 1));
}

int PluginRequestCurrentMeeting()
{
    CAutoFunTrace trace("PluginRequestCurrentMeeting");
    return RequestReplyTo(PluginIPCCurrentMeeting);
}

int PluginRequestPACList()
{
    CAutoFunTrace trace("PluginRequestPACList");
    return RequestReplyTo(PluginIPCPacList);
}

int PluginIsClientRunning(bool* running)
{
    CAutoFunTrace trace("PluginIsClientRunning");
    if (running)
        *running = false;
    int result = CPluginImpHelper::Instance().BeginAccess();
    if (result != PluginResultOk)
        return result;
    if (running)
        *running = IsClientWindowPresent();
    return PluginResultOk;
}

namespace
{
// An empty result (a failed conversion or an empty text) leaves `out` as it was.
template <class Text> bool KeepNonEmpty(Text converted, Text& out)
{
    if (converted.empty())
        return false;
    out.swap(converted);
    return true;
}
} // namespace

bool WideToUtf8(const wchar_t* text, std::string& out)
{
    return KeepNonEmpty(FromWide(CP_UTF8, text), out);
}

bool Utf8ToWide(const char* text, std::wstring& out)
{
    return KeepNonEmpty(ToWide(CP_UTF8, text), out);
}
