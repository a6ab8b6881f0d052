// The meeting options window's figures beside their floor:
//  - creating the window for an account and client that offer every option, building its layout,
//    painting it once as the user first sees it (the layout, the window and its native children) and
//    destroying it (BM_OptionsWindow), against a native dialog made from a dialog template with the
//    same number of controls (labels, check boxes, option buttons, push buttons, combo boxes), painted
//    once the same way and destroyed (BM_OptionsWindow_Floor); aim: at most 1 times the floor.
//  - the same window holding the largest options it takes (every text at its limit, the most
//    alternative hosts and countries: BM_OptionsWindow_LargestOptions); aim: well under a second, and
//    within a few times BM_OptionsWindow.
//  - the window built from the largest input the limits table admits: that profile (the most tracking
//    fields with every text at its limit, the most users to schedule for) with those options
//    (BM_OptionsWindow_LargestInput); aim: well under a second, under half a second of CPU time.

#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "options/window/SettingWindow.h"
#include "scheduler/ClientCapabilities.h"
#include "scheduler/GlobalInfo.h"
#include "records/Base64.h"
#include "testing/LargestServiceInput.h"
#include "uitoolkit/core/HighDpi.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace UiKit;

namespace
{

namespace pb = com::vandrel::webapp::proto;

int ReportEverything(int* flags)
{
    *flags = kCapabilityAutoRecording | kCapabilityMuteOnEntry | kCapabilityAlternateHosts |
             kCapabilityDialinCountries;
    return 0;
}

int64_t Bit(int bit)
{
    return static_cast<int64_t>(uint64_t{1} << bit);
}

void UseEverything()
{
    SetClientCapabilitiesFunction(&ReportEverything);
    pb::UserProfile profile;
    profile.set_user_options(Bit(51) | Bit(28) | Bit(56) | Bit(57));
    profile.set_user_options2(0);
    profile.set_duration_limit(0);
    for (const char* id : {"cost", "project"})
    {
        pb::TrackingField* field = profile.add_tracking_fields();
        field->set_id(id);
        field->set_tracking_field(id);
        field->set_tracking_value("A^^^B^^^C");
    }
    const std::string text =
        "{\"roomMeetingId\":987654321,\"enableThirdPartyAudio\":true,\"supportFeatureOptions\":1,"
        "\"bosses\":[{\"email\":\"a@example.com\",\"displayName\":\"A\",\"pmi\":\"1\"}],\"proto\":\"" +
        EncodeBase64Text(profile.SerializeAsString()) + "\"}";
    GetGlobalInfo().SetProfile(CMyString(text.c_str()));
}

int CountControls(CControlUI* control)
{
    if (!control)
        return 0;
    int count = 1;
    if (auto* container = static_cast<IContainerUI*>(control->GetInterface(L"IContainer")))
    {
        for (int i = 0; i < container->GetCount(); ++i)
            count += CountControls(container->GetItemAt(i));
    }
    return count;
}

// The number of toolkit controls of the window (native child windows included).
int OptionsWindowControlCount()
{
    UseEverything();
    CUiSettingWnd window(CMyString(""));
    window.CreateOptionsWindow(nullptr);
    return CountControls(window.GetPaintManager().GetRoot()) + static_cast<int>(window.GetTrackingRows().size()) + 1;
}

// A dialog template of `count` controls of the kinds the options window has, in rows.
std::vector<WORD> DialogTemplate(int count)
{
    std::vector<WORD> words;
    auto align = [&words] {
        if (words.size() % 2)
            words.push_back(0);
    };
    auto dword = [&words](DWORD value) {
        words.push_back(LOWORD(value));
        words.push_back(HIWORD(value));
    };
    auto text = [&words](const wchar_t* value) {
        for (; *value; ++value)
            words.push_back(*value);
        words.push_back(0);
    };
    dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | WS_VISIBLE);
    dword(0);
    words.push_back(static_cast<WORD>(count));
    words.push_back(0);
    words.push_back(0);
    words.push_back(360);
    words.push_back(static_cast<WORD>(20 + 12 * (count / 3 + 1)));
    words.push_back(0);
    words.push_back(0);
    text(L"Options");
    words.push_back(9);
    text(L"Arial");
    static const struct
    {
        WORD atom;
        DWORD style;
    } kinds[] = {{0x0082, SS_LEFT}, {0x0080, BS_AUTOCHECKBOX | WS_TABSTOP}, {0x0080, BS_AUTORADIOBUTTON},
                 {0x0080, BS_PUSHBUTTON | WS_TABSTOP}, {0x0085, CBS_DROPDOWNLIST | WS_VSCROLL}};
    for (int i = 0; i < count; ++i)
    {
        // DLGITEMTEMPLATE items start on a DWORD boundary.
        while (words.size() % 2)
            words.push_back(0);
        const auto& kind = kinds[i % 5];
        dword(WS_CHILD | WS_VISIBLE | kind.style);
        dword(0);
        words.push_back(static_cast<WORD>(10 + (i % 3) * 115));
        words.push_back(static_cast<WORD>(10 + (i / 3) * 12));
        words.push_back(110);
        words.push_back(kind.atom == 0x0085 ? 60 : 10);
        words.push_back(static_cast<WORD>(1000 + i));
        words.push_back(0xFFFF);
        words.push_back(kind.atom);
        text(L"Option text");
        words.push_back(0);
        align();
    }
    return words;
}

INT_PTR CALLBACK PlainDialog(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// The window's first paint as the user gets it: the toolkit lays its tree out as it paints, then the
// native children paint. (WM_PRINTCLIENT alone would paint a tree that was never laid out.)
void PaintFirstTime(HWND hWnd)
{
    ::UpdateWindow(hWnd);
}

// Builds and paints the window holding the options, for the profile in place.
void BuildAndPaintWith(benchmark::State& state, const CMyString& options)
{
    for (auto _ : state)
    {
        CUiSettingWnd window(CMyString(""));
        if (FAILED(window.SetData(options)))
        {
            state.SkipWithError("the largest options were refused");
            break;
        }
        HWND hWnd = window.CreateOptionsWindow(nullptr);
        PaintFirstTime(hWnd);
        ::DestroyWindow(hWnd);
    }
}

CMyString Utf8Text(const std::string& utf8)
{
    CMyString text;
    text.FromUtf8(utf8.c_str());
    return text;
}

} // namespace

static void BM_OptionsWindow(benchmark::State& state)
{
    CHighDpi::SetScale(100);
    UseEverything();
    for (auto _ : state)
    {
        CUiSettingWnd window(CMyString(""));
        HWND hWnd = window.CreateOptionsWindow(nullptr);
        PaintFirstTime(hWnd);
        ::DestroyWindow(hWnd);
    }
}
BENCHMARK(BM_OptionsWindow)->Unit(benchmark::kMillisecond);

static void BM_OptionsWindow_LargestOptions(benchmark::State& state)
{
    CHighDpi::SetScale(100);
    UseEverything();
    BuildAndPaintWith(state, Utf8Text(service_testing::LargestAcceptedMeetingOptions()));
}
BENCHMARK(BM_OptionsWindow_LargestOptions)->Unit(benchmark::kMillisecond);

static void BM_OptionsWindow_LargestInput(benchmark::State& state)
{
    CHighDpi::SetScale(100);
    UseEverything();
    if (!GetGlobalInfo().SetProfile(Utf8Text(service_testing::LargestAcceptedProfile())))
    {
        state.SkipWithError("the largest profile was refused");
        return;
    }
    BuildAndPaintWith(state, Utf8Text(service_testing::LargestAcceptedMeetingOptions()));
}
BENCHMARK(BM_OptionsWindow_LargestInput)->Unit(benchmark::kMillisecond);

static void BM_OptionsWindow_Floor(benchmark::State& state)
{
    const int count = OptionsWindowControlCount();
    const std::vector<WORD> words = DialogTemplate(count);
    for (auto _ : state)
    {
        HWND dialog = ::CreateDialogIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(words.data()),
                                                   nullptr, &PlainDialog, 0);
        PaintFirstTime(dialog);
        ::DestroyWindow(dialog);
    }
    state.counters["controls"] = count;
}
BENCHMARK(BM_OptionsWindow_Floor)->Unit(benchmark::kMillisecond);
