// Requests that run the client: its command line sent to a running client, or a start by command URL.
#include "support/Log.h"
#include "support/MeetingClientPrivate.h"

#include <shellapi.h>

#include <cstdio>
#include <cstring>

using namespace meeting_client;

namespace
{

// The first word of every client command line; the switches follow after one blank.
constexpr char kProgramName[] = "OrvantelMeetings";
// The command URL is this prefix followed by each parameter as key=value&.
constexpr char kUrlPrefix[] = "kivoov://win.launch?";
// Sent as "sid" by every start request, and also written literally in BuildInstantCommandLine's
// text, so the two must change together.
constexpr char kInstantSid[] = "dvlnshuq";

struct Switch
{
    const char* text;
    const char* key;
};

// The switches of the client command line in their order; each is followed directly by its value.
const Switch kSwitches[] = {{"--cid=", "confid"},       {" --conf.no=", "confno"}, {" --zc=", "zc"},
                            {" --pwd=", "pwd"},         {" --pk=", "pk"},          {" --tk=", "tk"},
                            {" --browser=", "browser"}, {" --sid=", "sid"},        {" --stype=", "stype"},
                            {" --token=", "token"},     {" --uid=", "uid"},        {" --uname=", "uname"},
                            {" --rtoken=", "rtoken"}};

// True only for a non-empty run of ASCII digits: null, "" and "812-34" give false.
bool IsMeetingNumber(const char* text)
{
    if (!text || !*text)
        return false;
    for (const char* p = text; *p; ++p)
    {
        if (*p < '0' || *p > '9')
            return false;
    }
    return true;
}

// A value written raw after its switch must not end the switch or start another one.
bool IsSafeRawValue(const char* text)
{
    // A null value stands for an absent one; callers add pwd and pk only when they are non-null,
    // and an empty string also passes.
    if (!text)
        return true;
    // A value starting with "--" would be read as another switch.
    if (strncmp(text, "--", 2) == 0)
        return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    {
        // Control bytes, DEL, blanks and quotes are refused; bytes from 0x80 up pass, so UTF-8
        // text survives.
        if (*p < 0x20 || *p == 0x7F || *p == ' ' || *p == '"' || *p == '\'')
            return false;
    }
    return true;
}

// Keys go unencoded into the command URL.
bool IsSafeKey(const char* key)
{
    if (!key || !*key)
        return false;
    for (const char* p = key; *p; ++p)
    {
        bool letterOrDigit = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9');
        if (!letterOrDigit && *p != '-' && *p != '.' && *p != '_')
            return false;
    }
    return true;
}

// True for keys whose values are written unencoded after a switch: every switch key except
// "uname", plus "mcv".
bool IsRawSwitchKey(const char* key)
{
    if (strcmp(key, "mcv") == 0)
        return true;
    for (const Switch& item : kSwitches)
    {
        if (strcmp(key, item.key) == 0)
            return strcmp(key, "uname") != 0; // the name travels URL-encoded
    }
    return false;
}

bool AreExtraPairsSafe(const PluginParamPair* extra, int count)
{
    // A null array or a count of zero or less accepts everything.
    for (int i = 0; extra && i < count; ++i)
    {
        const PluginParamPair& pair = extra[i];
        // Pairs with a null key or value are passed over here, as AddExtraPairs skips them.
        if (!pair.key || !pair.value)
            continue;
        if (!IsSafeKey(pair.key))
            return false;
        // An empty "confno" is let through; a non-empty one must be all digits.
        if (strcmp(pair.key, "confno") == 0 && *pair.value && !IsMeetingNumber(pair.value))
            return false;
        if (IsRawSwitchKey(pair.key) && !IsSafeRawValue(pair.value))
            return false;
    }
    return true;
}

// Extras are added after the fixed parameters, and AddParam replaces existing keys, so an extra
// with the same key overrides one such as confno or sid; the key "action" also resets the action
// code.
void AddExtraPairs(const PluginParamPair* extra, int count)
{
    for (int i = 0; extra && i < count; ++i)
    {
        if (extra[i].key && extra[i].value)
            AddParam(extra[i].value, extra[i].key);
    }
}

// When the conversion fails, the parameter is not added.
void AddWideParam(const wchar_t* text, const char* key)
{
    std::string utf8;
    if (WideToUtf8(text, utf8))
        AddParam(utf8.c_str(), key);
}

std::string ParamOrEmpty(const char* key)
{
    const char* value = GetParamValue(key);
    return value ? value : "";
}

// Every switch is written even when its value is empty, for example " --zc= --pwd=", while
// "--mcv=" appears only when set; the first switch has no leading blank because the blank after
// the program name is already there.
std::string BuildClientCommandLine()
{
    std::string line = std::string(kProgramName) + " ";
    for (const Switch& item : kSwitches)
    {
        line += item.text;
        std::string value = ParamOrEmpty(item.key);
        // Only the name is URL-encoded; all other values go in raw, which is why AreExtraPairsSafe
        // and IsSafeRawValue check them.
        line += strcmp(item.key, "uname") == 0 ? UrlEncode(value) : value;
    }
    if (const char* mcv = GetParamValue("mcv"))
        line += std::string(" --mcv=") + mcv;
    return line;
}

// The text is fixed except for the launch type, and the request's parameters are not used; the
// double blank before --from is part of it.
std::string BuildInstantCommandLine(const char* launchType)
{
    return std::string(kProgramName) +
           " --cid= --conf.no= --zc= --pwd= --pk= --tk= --browser= --sid=dvlnshuq --stype= --token= --uid= "
           "--uname= --rtoken=  --from=winOutlookPlugin --launchtype=" +
           launchType;
}

std::string BuildCommandUrl(const PluginParamList* list)
{
    std::string url = kUrlPrefix;
    for (size_t i = 0; list && i < list->size(); ++i)
        url += (*list)[i].key + "=" + UrlEncode((*list)[i].value) + "&";
    return url;
}

DWORD KindOfAction(int action)
{
    // Action codes 1 to 4 equal their message kinds; profile (5) becomes kind 6, and no action
    // stays 0.
    return action == PluginActionProfile ? static_cast<DWORD>(PluginIPCProfile) : static_cast<DWORD>(action);
}

// Sends the request to a running client, or starts the client with it.
int DeliverRequest(CPluginImpHelper& state)
{
    LOG_INFO << L"request " << state.GetActionCode() << L": "
             << ToWide(CP_ACP, DescribeParams(state.GetParamList()).c_str());
    // With a client window present, the command line goes by message; otherwise the client is
    // started with the command URL.
    if (FindClientWindow())
        return SendCommandLine(state) ? PluginResultOk : PluginResultFailed;
    switch (LaunchPTApp(state))
    {
    case 0:
        return PluginResultOk;
    case 2:
        return PluginResultProgramMissing;
    default:
        return PluginResultFailed;
    }
}

// A request whose whole text travels as the name ("uname").
int SendNamedRequest(const char* action, const wchar_t* text)
{
    CPluginImpHelper& state = CPluginImpHelper::Instance();
    int result = state.BeginAccess();
    if (result != PluginResultOk)
        return result;
    AddParam(action, "action");
    // The whole text becomes the name parameter and is URL-encoded in the command line and the
    // URL.
    AddWideParam(text, "uname");
    return DeliverRequest(state);
}

// Both texts are UTF-8: the program's path, and its parameters (that path and the URL-encoded,
// plain ASCII command URL).
int ShellOpen(const std::string& program, const std::string& parameters)
{
    const std::wstring wideProgram = WidePath(program);
    const std::wstring wideParameters = WidePath(parameters);
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_FLAG_NO_UI; // a failure is reported to the caller, never shown
    info.lpFile = wideProgram.c_str();
    info.lpParameters = wideParameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    // The BOOL result is not used; the outcome is read from hInstApp, which holds a value above 32
    // on success and an SE_ERR code otherwise.
    ShellExecuteExW(&info);
    return static_cast<int>(reinterpret_cast<INT_PTR>(info.hInstApp));
}

} // namespace

std::string UrlEncode(const std::string& text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    // Every byte yields at most three characters, so one reservation covers the worst case.
    out.reserve(text.size() * 3);
    for (unsigned char c : text)
    {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_';
        if (plain)
        {
            out += static_cast<char>(c);
        }
        else if (c == ' ')
        {
            out += "%20";
        }
        else
        {
            out += '%';
            // The high nibble is written first: "/" (0x2F) gives "%2f", and the UTF-8 bytes 0xC3
            // 0xA9 give "%c3%a9".
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

bool SendCommandLine(CPluginImpHelper& state)
{
    CAutoFunTrace trace("SendCommandLine");
    std::string line = BuildClientCommandLine();
    DWORD kind = KindOfAction(state.GetActionCode());
    // The window is looked up again here; the size counts the terminating zero.
    return SendToClientWindow(FindClientWindow(), kind, line.c_str(), static_cast<DWORD>(line.size() + 1)) ==
           PluginResultOk;
}

int LaunchPTApp(CPluginImpHelper& state)
{
    CAutoFunTrace trace("LaunchPTApp");
    const PluginParamList* list = state.GetParamList();
    // The URL is built before the install lookup; on a failed lookup it is discarded.
    std::string url = BuildCommandUrl(list);
    std::string folder;
    if (!state.GetInstallPath(folder))
    {
        DebugText("[CPluginImpHelper::LaunchPTApp] Error, failed to get install paht");
        return 1;
    }
    std::string program = folder + "\\" + kClientProgram;
    bool hasParams = list && !list->empty();
    std::string parameters = program;
    std::string shownParameters = program;
    if (hasParams)
    {
        // Two blanks, then the URL unquoted; encoding keeps the values free of blanks and quotes.
        parameters += "  --url=" + url;
        // The logged form shows DescribeParams in place of the real URL text.
        shownParameters += std::string("  --url=") + kUrlPrefix + DescribeParams(list);
    }
    // The action code is cleared before the start is tried, whether it succeeds or not.
    state.SetActionCode(PluginActionNone);

    DebugText("[CPluginImpHelper::LaunchPTApp] To call API ShellExecuteW, program:");
    DebugText(program.c_str());
    DebugText("cmd line:");
    DebugText(shownParameters.c_str());

    int result = ShellOpen(program, parameters);
    if (result > 32)
    {
        DebugText("[CPluginImpHelper::LaunchPTApp] success to lauch app");
        return 0;
    }
    // File or path not found becomes 2, which DeliverRequest reports as
    // PluginResultProgramMissing.
    if (result == SE_ERR_FNF || result == SE_ERR_PNF)
    {
        DebugText("[CPluginImpHelper::LaunchPTApp] failed, may-be caused you uninstalled the product.");
        return 2;
    }
    char text[256];
    // The code is read from GetLastError after the shell call.
    snprintf(text, sizeof(text), "[CPluginImpHelper::LaunchPTApp] failed to lauch app, error: %d",
             static_cast<int>(GetLastError()));
    DebugText(text);
    return 1;
}

int PluginJoinMeeting(const char* confno, const wchar_t* uname, const char* pwd, const char* pk,
                      const PluginParamPair* extra, int count)
{
    CAutoFunTrace trace("PluginJoinMeeting");
    // The arguments are checked before BeginAccess, so a refused join leaves the request being
    // built unchanged.
    if (!IsMeetingNumber(confno) || !IsSafeRawValue(pwd) || !IsSafeRawValue(pk) ||
        !AreExtraPairsSafe(extra, count))
    {
        LOG_ERROR << L"join refused: missing or unsafe meeting number, password or parameter";
        return PluginResultMissingArgument;
    }
    CPluginImpHelper& state = CPluginImpHelper::Instance();
    int result = state.BeginAccess();
    if (result != PluginResultOk)
        return result;
    AddParam("join", "action");
    AddParam(confno, "confno");
    if (pwd)
        AddParam(pwd, "pwd");
    if (pk)
        AddParam(pk, "pk");
    AddWideParam(uname, "uname");
    AddExtraPairs(extra, count);
    return DeliverRequest(state);
}

int PluginStartMeeting(const char* confno, const PluginParamPair* extra, int count)
{
    CAutoFunTrace trace("PluginStartMeeting");
    // A null or empty number starts a meeting without "confno".
    bool hasNumber = confno && *confno;
    if ((hasNumber && !IsMeetingNumber(confno)) || !AreExtraPairsSafe(extra, count))
    {
        LOG_ERROR << L"start refused: unsafe meeting number or parameter";
        return PluginResultMissingArgument;
    }
    CPluginImpHelper& state = CPluginImpHelper::Instance();
    int result = state.BeginAccess();
    if (result != PluginResultOk)
        return result;
    AddParam("start", "action");
    if (hasNumber)
        AddParam(confno, "confno");
    AddParam(kInstantSid, "sid");
    AddExtraPairs(extra, count);
    return DeliverRequest(state);
}

int PluginStartInstantMeeting(int kind)
{
    CAutoFunTrace trace("PluginStartInstantMeeting");
    CPluginImpHelper& state = CPluginImpHelper::Instance();
    int result = state.BeginAccess();
    if (result != PluginResultOk)
        return result;
    const char* launchType = kind == 4 ? "groupShare" : "groupVideo";
    AddParam("start", "action");
    AddParam(kInstantSid, "sid");
    AddParam(launchType, "launchtype");
    AddParam("winOutlookPlugin", "from");
    // Without a client window the request is delivered like any other and starts the client with
    // the command URL built from these parameters.
    HWND client = FindClientWindow();
    if (!client)
        return DeliverRequest(state);
    // The client's answer to an instant meeting does not matter.
    std::string line = BuildInstantCommandLine(launchType);
    // The message carries the fixed instant text; the parameters added above serve only the
    // command-URL path.
    SendToClientWindow(client, PluginIPCStart, line.c_str(), static_cast<DWORD>(line.size() + 1));
    return PluginResultOk;
}

int PluginLaunchClient(const PluginParamPair* extra, int count)
{
    CAutoFunTrace trace("PluginLaunchClient");
    if (!AreExtraPairsSafe(extra, count))
    {
        LOG_ERROR << L"launch refused: unsafe parameter";
        return PluginResultMissingArgument;
    }
    CPluginImpHelper& state = CPluginImpHelper::Instance();
    int result = state.BeginAccess();
    if (result != PluginResultOk)
        return result;
    AddParam("launch", "action");
    AddExtraPairs(extra, count);
    return DeliverRequest(state);
}

int PluginSendScheduleRequest(const wchar_t* text)
{
    CAutoFunTrace trace("PluginSendScheduleRequest");
    // The schedule text travels whole as the name parameter.
    return SendNamedRequest("schedule", text);
}

int PluginSendProfileRequest(const wchar_t* text)
{
    CAutoFunTrace trace("PluginSendProfileRequest");
    // The profile text travels whole as the name parameter and is sent as message kind 6.
    return SendNamedRequest("profile", text);
}
