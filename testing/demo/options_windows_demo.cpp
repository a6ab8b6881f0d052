// The meeting options UI's windows for their pictures, part of `make demo`: the options window for a
// user whose account and meeting client offer everything, for a meeting at the limits, for the
// largest meeting the service admits (at its top and scrolled to its end), and for a limited account,
// the duration warning and a plain warning; each is created in turn, painted, and written as a 24-bit
// BMP of its client area into the folder given (scripts/options-pictures.sh turns them into PNGs).
//
//     options_windows_demo.exe <folder> [--hold <milliseconds>]
//
// With --hold each window also stays on the screen that long (for a screenshot of the desktop).

#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "options/window/BuddySelectBoxUI.h"
#include "options/window/SettingWindow.h"
#include "options/window/WarningDialog.h"
#include "scheduler/ClientCapabilities.h"
#include "records/Base64.h"
#include "scheduler/GlobalInfo.h"
#include "records/JsonText.h"
#include "records/WarningSwitch.h"
#include "testing/LargestServiceInput.h"
#include "testing/demo/DemoPicture.h"
#include "testing/demo/PickerPictures.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

namespace
{

void Pump(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    MSG msg;
    do
    {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    } while (GetTickCount() - start < milliseconds);
}

void UseProfile(const char* configJson)
{
    GetGlobalInfo().SetProfile(CMyString(configJson));
}

namespace pb = com::vandrel::webapp::proto;

int g_capabilities = 0;

int ReportCapabilities(int* flags)
{
    *flags = g_capabilities;
    return 0;
}

int64_t Bit(int bit)
{
    return static_cast<int64_t>(uint64_t{1} << bit);
}

// A profile reply: the configuration's members with the profile message as "proto".
void UseAccount(const std::string& configMembers, int64_t wordA, int64_t wordB, bool limited, bool tracking)
{
    pb::UserProfile profile;
    profile.set_user_options(wordA);
    profile.set_user_options2(wordB);
    profile.set_duration_limit(limited ? 40 : 0);
    profile.set_default_join_domains("example.com");
    if (tracking)
    {
        pb::TrackingField* cost = profile.add_tracking_fields();
        cost->set_id("cost");
        cost->set_tracking_field("Cost centre");
        cost->set_tracking_value("Sales^^^Marketing^^^Engineering");
        cost->set_required(true);
        pb::TrackingField* project = profile.add_tracking_fields();
        project->set_id("project");
        project->set_tracking_field("Project");
        project->set_tracking_value("Apollo^^^Gemini");
    }
    const std::string text = "{" + configMembers + (configMembers.empty() ? "" : ",") + "\"proto\":\"" +
                             EncodeBase64Text(profile.SerializeAsString()) + "\"}";
    CMyString wide;
    wide.FromUtf8(text.c_str());
    GetGlobalInfo().SetProfile(wide);
}

void ShowOptions(const std::wstring& folder, const wchar_t* name, const std::string& settings, const char* appointment,
                 DWORD hold, const std::function<void(CUiSettingWnd&)>& user = nullptr)
{
    CUiSettingWnd window(CMyString("[{\"smtp\":\"me@example.com\"}]"));
    CMyString wideSettings;
    wideSettings.FromUtf8(settings.c_str());
    window.SetData(wideSettings);
    window.SetApptInfo(CMyString(appointment));
    HWND hWnd = window.CreateOptionsWindow(nullptr);
    if (!hWnd)
    {
        wprintf(L"%ls: the window could not be created\n", name);
        return;
    }
    ShowWindow(hWnd, SW_SHOW);
    if (user)
        user(window);
    Pump(hold ? hold : 300);
    // The picture shows the whole window even where the screen is lower than the window's content.
    if (UiKit::CControlUI* root = window.GetPaintManager().FindControl(L"rootPanel"))
    {
        RECT frame = {0, 0, 0, root->GetFixedHeight()};
        AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(hWnd, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongW(hWnd, GWL_EXSTYLE)));
        RECT placed = {};
        GetWindowRect(hWnd, &placed);
        SetWindowPos(hWnd, nullptr, 0, 0, placed.right - placed.left, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER);
        Pump(100);
    }
    const std::wstring path = folder + L"\\" + name + L".bmp";
    wprintf(L"%ls: %ls\n", name, demo_picture::WriteClientBitmap(hWnd, path) ? L"written" : L"not written");
    DestroyWindow(hWnd);
}

// A meeting at the limits: more tracking fields than a meeting keeps beside the account's, and an
// address typed into the people picker that is longer than an address may be.
std::string MeetingAtTheLimits()
{
    std::string fields;
    for (int i = 0; i < 100; ++i)
        fields += std::string(i ? "," : "") + "{\"id\":\"old" + std::to_string(i) + "\",\"mtValue\":\"kept\"}";
    return "{\"meetingPassword\":\"482913\",\"enableJBH\":true,\"alternateHosts\":[\"ann.lee@example.com\"],"
           "\"trackingFields\":[" + fields + "]}";
}

void TypeTooLongHost(CUiSettingWnd& window)
{
    CBuddySelectBoxUI* picker = window.GetPeoplePicker();
    if (!picker || !picker->GetEdit())
        return;
    picker->GetEdit()->SetText((L"planning.committee." + std::wstring(225, L'x') + L"@example.com;").c_str());
}

// The wheel turned toward the end at the middle of the window until nothing moves any more, as a user
// scrolls to the buttons.
void WheelToTheEnd(HWND hWnd, UiKit::CControlUI* scroller)
{
    RECT client = {};
    GetClientRect(hWnd, &client);
    POINT at = {client.right / 2, client.bottom / 2};
    ClientToScreen(hWnd, &at);
    auto* container = dynamic_cast<UiKit::CContainerUI*>(scroller);
    for (int turn = 0; turn < 2000; ++turn)
    {
        const int before = container ? container->GetScrollPos(true).cy : 0;
        SendMessageW(hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(at.x, at.y));
        Pump(5);
        // The lists under the pointer scroll first; the window has reached its end once neither moves.
        if (container && container->GetScrollPos(true).cy == before &&
            container->GetScrollPos(true).cy == container->GetScrollRange(true).cy)
            break;
    }
}

// The meeting at every limit the service admits (testing/LargestServiceInput.h), in the window as the
// screen holds it: at its top as it opens, and at its end, reached with the wheel.
void ShowLargest(const std::wstring& folder, DWORD hold)
{
    CMyString profile;
    profile.FromUtf8(service_testing::LargestAcceptedProfile().c_str());
    GetGlobalInfo().SetProfile(profile);
    CUiSettingWnd window(CMyString("[{\"smtp\":\"me@example.com\"}]"));
    CMyString options;
    options.FromUtf8(service_testing::LargestAcceptedMeetingOptions().c_str());
    window.SetData(options);
    window.SetApptInfo(CMyString("{\"duration\":\"30\"}"));
    HWND hWnd = window.CreateOptionsWindow(nullptr);
    if (!hWnd)
    {
        wprintf(L"options_window_largest: the window could not be created\n");
        return;
    }
    ShowWindow(hWnd, SW_SHOW);
    Pump(hold ? hold : 300);
    wprintf(L"options_window_largest_top: %ls\n",
            demo_picture::WriteClientBitmap(hWnd, folder + L"\\options_window_largest_top.bmp") ? L"written"
                                                                                               : L"not written");
    WheelToTheEnd(hWnd, window.GetPaintManager().FindControl(L"scroller"));
    Pump(hold ? hold : 300);
    wprintf(L"options_window_largest_end: %ls\n",
            demo_picture::WriteClientBitmap(hWnd, folder + L"\\options_window_largest_end.bmp") ? L"written"
                                                                                               : L"not written");
    DestroyWindow(hWnd);
}

void ShowWarning(int warning, const std::wstring& folder, const wchar_t* name, DWORD hold)
{
    CUiWarningWithNotShowAgain dialog(warning);
    HWND window = dialog.CreateDialogWindow(nullptr);
    if (!window)
    {
        wprintf(L"%ls: the dialog could not be created\n", name);
        return;
    }
    ShowWindow(window, SW_SHOW);
    Pump(hold ? hold : 200);
    const std::wstring path = folder + L"\\" + name + L".bmp";
    wprintf(L"%ls: %ls\n", name, demo_picture::WriteClientBitmap(window, path) ? L"written" : L"not written");
    DestroyWindow(window);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
    {
        wprintf(L"usage: options_windows_demo.exe <folder> [--hold <milliseconds>]\n");
        return 1;
    }
    const std::wstring folder = argv[1];
    const DWORD hold = argc >= 4 && wcscmp(argv[2], L"--hold") == 0 ? static_cast<DWORD>(_wtoi(argv[3])) : 0;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    SetWarningEnabled(kDurationWarning, true);
    SetClientCapabilitiesFunction(&ReportCapabilities);

    g_capabilities = 0x800 | 0x1000 | 0x2000 | 0x4000;
    UseAccount("\"roomMeetingId\":987654321,\"enableThirdPartyAudio\":true,\"thirdPartyAudio\":\"Dial 555 0100\","
               "\"supportFeatureOptions\":1,\"availableDialinCountry\":{\"selectedCountries\":[\"US\",\"DE\",\"FR\"]},"
               "\"bosses\":[{\"email\":\"ceo@example.com\",\"displayName\":\"Morgan Lee\",\"pmi\":\"5551234567\"},"
               "{\"email\":\"cfo@example.com\",\"displayName\":\"Sam Ortiz\",\"pmi\":\"5559876543\"}]",
               Bit(51) | Bit(28) | Bit(5) | Bit(56) | Bit(57), 0, false, true);
    ShowOptions(folder, L"options_window_all",
                "{\"meetingPassword\":\"482913\",\"enableJBH\":true,\"isSignedInUsersMeetingOn\":true,"
                "\"restrictJoinDomains\":\"example.com;example.org\"}",
                "{\"duration\":\"30\"}", hold);

    UseAccount("\"roomMeetingId\":987654321,\"supportFeatureOptions\":1", Bit(51) | Bit(28) | Bit(56) | Bit(57), 0,
               false, true);
    ShowOptions(folder, L"options_window_limits", MeetingAtTheLimits(), "{\"duration\":\"30\"}", hold,
                &TypeTooLongHost);
    ShowLargest(folder, hold);

    g_capabilities = 0;
    UseAccount("\"upgradeInfo\":{\"isShowUpgradeLink\":1,\"upgradeLink\":\"https://example.com/upgrade\"}",
               0, Bit(31), true, false);
    ShowOptions(folder, L"options_window_limited", "{}", "{\"duration\":\"60\"}", hold);
    UseAccount("\"upgradeInfo\":{\"isShowUpgradeLink\":0,\"contactName\":\"Dana Admin\","
               "\"contactEmail\":\"dana@example.com\"}",
               0, Bit(31), true, false);
    ShowOptions(folder, L"options_window_limited_contact", "{}", "{\"duration\":\"60\"}", hold);

    UseProfile("{\"upgradeInfo\":{\"isShowUpgradeLink\":1,\"upgradeLink\":\"https://example.com/upgrade\"}}");
    ShowWarning(kDurationWarning, folder, L"warning_dialog", hold);
    UseProfile("{\"upgradeInfo\":{\"isShowUpgradeLink\":0,\"contactName\":\"Dana Admin\","
               "\"contactEmail\":\"dana@example.com\"}}");
    ShowWarning(kDurationWarning, folder, L"warning_dialog_contact", hold);
    ShowWarning(137, folder, L"warning_dialog_other", hold);
    ShowPickers(folder, hold, &demo_picture::WriteClientBitmap);
    CoUninitialize();
    return 0;
}
