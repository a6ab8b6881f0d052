// Every window reaches all of its content at every input the limits table admits. The meeting options
// window is shown through the scheduler object for meetings at and near every list's limit (alternative
// hosts with short and with the longest addresses, the account's tracking fields, the meeting's fields
// the account no longer defines with the note that names what is left out, dial-in countries, a typed
// address the meeting will not take with the note that says why, a limited account's duration strip
// with the longest contact); the user scrolls it to its end with the wheel or by dragging the scroll
// bar's thumb, the growing lists' last entries and Continue are found inside the client area, and a
// click on Continue with mouse messages commits the meeting with the stand-in meeting client.
//
// More generated cases by hand: OV_PROPERTY_SEEDS=<n> runs n seeds, OV_PROPERTY_SEED=<s> one seed
// (testing/PropertyRun.h); a failure prints its seed and the smallest case found.

#include "options/window/BuddySelectBoxUI.h"
#include "options/window/SelectCountryItem.h"
#include "options/window/SettingWindow.h"
#include "options/window/tests/OptionsTestSupport.h"
#include "records/ServiceLimits.h"
#include "scheduler/tests/SchedulerCommitFixture.h"
#include "testing/ActionTally.h"
#include "testing/LargestServiceInput.h"
#include "testing/MessagePump.h"
#include "testing/PropertyRun.h"
#include "uitoolkit/controls/ListUI.h"
#include "uitoolkit/controls/RichEditUI.h"
#include "uitoolkit/controls/TextUI.h"
#include "uitoolkit/controls/WinObjectUI.h"
#include "uitoolkit/core/ContainerUI.h"
#include "uitoolkit/core/LayoutMath.h"
#include "uitoolkit/core/ScrollBarUI.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace scheduler_testing;
using testing_support::ActionTally;
using testing_support::FindNamed;
namespace limits = service_limits;
namespace largest = service_testing;

constexpr char kMeetingKey[] = "81000000777";
constexpr int kEveryGate =
    kCapabilityAlternateHosts | kCapabilityMuteOnEntry | kCapabilityAutoRecording | kCapabilityDialinCountries;
// The most wheel steps or timer ticks a scroll may take before it counts as stuck.
constexpr int kMostSteps = 3000;

// The kinds of step a case applies.
const std::vector<std::string> kStepKinds = {"scroll by wheel",        "drag scroll bar",   "reach the last host",
                                             "reach the last tracking row", "reach the last country",
                                             "read a note at the end", "click continue"};

// --- A meeting at and near the limits ---------------------------------------------------------------

struct ReachCase
{
    size_t hosts = 0;
    bool longAddresses = false;
    size_t accountFields = 0;
    // The meeting's fields the account does not define; past the meeting's room some are left out.
    size_t otherFields = 0;
    size_t countries = 0;
    // A limited account: the duration strip with the longest contact shows, alternative hosts do not.
    bool limitedAccount = false;
    // An address longer than an address may be, typed and left in the picker: Continue is off and a
    // note above it says why; both must be in reach, and the user clears the address to go on.
    bool refusedTyped = false;
    bool chooseCountries = false;
    // To the end by the wheel (at the point, in thousandths of the client area), else by the thumb.
    bool byWheel = true;
    int wheelX = 500;
    int wheelY = 500;
};

std::string Describe(const ReachCase& c)
{
    std::ostringstream text;
    text << c.hosts << (c.longAddresses ? " hosts of the longest addresses, " : " hosts, ") << c.accountFields
         << " tracking fields of the account and " << c.otherFields << " it does not define, " << c.countries
         << " countries" << (c.limitedAccount ? ", a limited account's duration strip" : "")
         << (c.refusedTyped ? ", a refused address typed" : "") << (c.chooseCountries ? ", countries chosen" : "")
         << (c.byWheel ? ", to the end by the wheel at (" + std::to_string(c.wheelX) + "," + std::to_string(c.wheelY) +
                             ")/1000"
                       : ", to the end by the scroll bar");
    return text.str();
}

std::string Host(const ReachCase& c, size_t i)
{
    return c.longAddresses ? largest::Address(i, static_cast<size_t>(limits::kEmail))
                           : "host" + std::to_string(i) + "@example.com";
}

std::string CountryCode(size_t i)
{
    return "C" + std::to_string(1000 + i);
}

options_testing::ProfileSetup Account(const ReachCase& c)
{
    namespace bits = options_testing::bits;
    options_testing::ProfileSetup account;
    account.durationLimited = c.limitedAccount;
    account.wordA = options_testing::Bit(bits::kCloudRecordingAllowed) | options_testing::Bit(bits::kLocalRecordingAllowed) |
                    options_testing::Bit(bits::kRequireSignedInUsers) | options_testing::Bit(bits::kRestrictJoinDomains);
    account.joinDomains = "example.com";
    for (size_t i = 0; i < c.accountFields; ++i)
    {
        // Every field the account gives a value, so that a required one never holds Continue.
        account.trackingFields.push_back({largest::TrackingId(i), largest::Filled(static_cast<size_t>(limits::kTrackingLabel)),
                                          "Value 1^^^Value 2^^^Value 3", i % 2 == 0, "Value 1"});
    }
    Json::Value& config = account.config;
    config["supportFeatureOptions"] = 1;
    config["enableThirdPartyAudio"] = true;
    config["roomMeetingId"] = Json::Int64(987654321);
    for (size_t i = 0; i < c.countries; ++i)
        config["availableDialinCountry"]["allCountries"].append(CountryCode(i));
    config["availableDialinCountry"]["hash"] = "h";
    config["upgradeInfo"]["isShowUpgradeLink"] = 0;
    config["upgradeInfo"]["contactName"] = largest::Filled(static_cast<size_t>(limits::kDisplayName));
    config["upgradeInfo"]["contactEmail"] = largest::Address(0, static_cast<size_t>(limits::kEmail));
    return account;
}

Json::Value Setting(const ReachCase& c)
{
    Json::Value setting(Json::objectValue);
    // Telephone and computer audio show the dial-in countries' row with its link.
    setting["audioOption"] = c.chooseCountries ? 2 : 3;
    setting["thirdPartyAudio"] = largest::Filled(static_cast<size_t>(limits::kThirdPartyAudio));
    setting["enableAutoRecordingCloud"] = true;
    setting["isSignedInUsersMeetingOn"] = true;
    setting["alternateHosts"] = Json::Value(Json::arrayValue);
    for (size_t i = 0; i < c.hosts; ++i)
        setting["alternateHosts"].append(Host(c, i));
    setting["trackingFields"] = Json::Value(Json::arrayValue);
    for (size_t i = 0; i < c.otherFields; ++i)
    {
        Json::Value field(Json::objectValue);
        field["id"] = "old" + std::to_string(i);
        field["mtValue"] = "kept " + std::to_string(i);
        field["trackingField"] = "Old field " + std::to_string(i);
        setting["trackingFields"].append(field);
    }
    setting["availableDialinCountry"]["hash"] = "h";
    setting["availableDialinCountry"]["selectedCountries"] = Json::Value(Json::arrayValue);
    for (size_t i = 0; i < c.countries; ++i)
        setting["availableDialinCountry"]["selectedCountries"].append(CountryCode(i));
    return setting;
}

std::string ClientScript(const ReachCase& c)
{
    const options_testing::ProfileSetup account = Account(c);
    Json::Value script(Json::objectValue);
    script["profile"] = account.config;
    script["profile"]["proto"] = options_testing::ProfileProto(account);
    Json::Value meeting(Json::objectValue);
    meeting["meetingKey"] = kMeetingKey;
    meeting["apptInfo"]["subject"] = "Reach";
    meeting["setting"] = Setting(c);
    script["meetings"].append(meeting);
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, script);
}

// --- What the user sees and does -------------------------------------------------------------------

template <class T>
T* Named(HWND window, const wchar_t* name)
{
    return dynamic_cast<T*>(FindNamed(window, name));
}

RECT ClientArea(HWND window)
{
    RECT client = {};
    ::GetClientRect(window, &client);
    return client;
}

bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom && inner.right > inner.left && inner.bottom > inner.top;
}

std::string Text(const RECT& rc)
{
    return "(" + std::to_string(rc.left) + "," + std::to_string(rc.top) + ")-(" + std::to_string(rc.right) + "," +
           std::to_string(rc.bottom) + ")";
}

// The control shows whole inside the client area, nothing of it cut off by a container around it.
bool ShowsWhole(HWND window, UiKit::CControlUI* control)
{
    const RECT& pos = control->GetPos();
    const RECT shown = UiKit::LayoutMath::ShownPart(control);
    return control->IsVisible() && ::EqualRect(&pos, &shown) && Inside(pos, ClientArea(window));
}

void Paint(HWND window)
{
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// The scroll positions of every container of the window that scrolls, in one text: a wheel step that
// changes nothing leaves it as it was.
std::string ScrollState(UiKit::CControlUI* control)
{
    std::string state;
    if (auto* container = dynamic_cast<UiKit::CContainerUI*>(control))
    {
        state += std::to_string(container->GetScrollPos(true).cy) + ",";
        for (int i = 0; i < container->GetCount(); ++i)
        {
            UiKit::CControlUI* child = container->GetItemAt(i);
            if (child && child->IsVisible())
                state += ScrollState(child);
        }
    }
    return state;
}

// One turn of the wheel toward the end at a point of the client area, as the mouse gives it.
void WheelDown(HWND window, POINT at)
{
    ::ClientToScreen(window, &at);
    ::SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(at.x, at.y));
}

POINT PointAt(HWND window, int x, int y)
{
    const RECT client = ClientArea(window);
    return POINT{client.left + (client.right - client.left) * x / 1000, client.top + (client.bottom - client.top) * y / 1000};
}

void MouseAt(HWND window, UINT message, POINT at, WPARAM keys = 0)
{
    ::SendMessageW(window, message, keys, MAKELPARAM(at.x, at.y));
}

POINT Middle(const RECT& rc)
{
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// A click with mouse messages at the middle of the control, which must show whole where the user
// points and be what the window finds there.
bool ClickWhereShown(HWND window, UiKit::CControlUI* control, std::string& why)
{
    Paint(window);
    if (!ShowsWhole(window, control))
    {
        why = "it lies at " + Text(control->GetPos()) + ", outside the client area " + Text(ClientArea(window)) +
              " or cut off by a container";
        return false;
    }
    const POINT at = Middle(control->GetPos());
    UiKit::CPaintManagerUI* manager = testing_support::PaintManagerOf(window);
    if (!manager || manager->FindControl(at) != control)
    {
        why = "another control lies over it";
        return false;
    }
    MouseAt(window, WM_MOUSEMOVE, at);
    MouseAt(window, WM_LBUTTONDOWN, at, MK_LBUTTON);
    MouseAt(window, WM_LBUTTONUP, at);
    return true;
}

// The last entry of the list that grows, or null.
UiKit::CControlUI* LastHost(HWND window)
{
    auto* picker = Named<CBuddySelectBoxUI>(window, L"selectedbox_alternatehost");
    return picker ? picker->GetLastElement() : nullptr;
}

// The last native box hosted in the control, or null.
UiKit::CWinObjectUI* LastBoxIn(UiKit::CControlUI* control)
{
    if (auto* box = dynamic_cast<UiKit::CWinObjectUI*>(control))
        return box;
    auto* container = dynamic_cast<UiKit::CContainerUI*>(control);
    for (int i = container ? container->GetCount() - 1 : -1; i >= 0; --i)
    {
        if (UiKit::CWinObjectUI* box = LastBoxIn(container->GetItemAt(i)))
            return box;
    }
    return nullptr;
}

// The box of the last tracking row, or null.
UiKit::CWinObjectUI* LastTrackingRow(HWND window, size_t rows)
{
    return rows == 0 ? nullptr : LastBoxIn(FindNamed(window, L"panel_tracking"));
}

// A native box shows as its control does: whole and on the screen, or hidden while its container has
// it scrolled out.
bool NativeBoxFollows(UiKit::CWinObjectUI* host)
{
    const RECT shown = UiKit::LayoutMath::ShownPart(host);
    const bool visible = ::IsWindowVisible(host->GetWinObject()) != FALSE;
    return ::IsRectEmpty(&shown) ? !visible : visible;
}

std::string ScrollOf(HWND window, const wchar_t* name)
{
    auto* container = Named<UiKit::CContainerUI>(window, name);
    if (!container)
        return "none";
    return std::to_string(container->GetScrollPos(true).cy) + " of " + std::to_string(container->GetScrollRange(true).cy) +
           " at " + Text(container->GetPos());
}

std::string Ending(HWND window, POINT at, UiKit::CControlUI* lastHost, UiKit::CControlUI* lastRow)
{
    UiKit::CControlUI* under = testing_support::PaintManagerOf(window)->FindControl(at);
    std::string text = "under the pointer " + (under ? CMyString(under->GetClass()).ToUtf8() + " \"" +
                                                           CMyString(under->GetName().GetData()).ToUtf8() + "\""
                                                     : std::string("nothing"));
    text += "; the window " + ScrollOf(window, L"scroller") + ", the picker " +
            ScrollOf(window, L"selectedbox_alternatehost") + ", the tracking rows " + ScrollOf(window, L"panel_tracking");
    if (lastHost)
        text += "; the last host at " + Text(lastHost->GetPos()) + " shown " + Text(UiKit::LayoutMath::ShownPart(lastHost));
    if (lastRow)
        text += "; the last row's box at " + Text(lastRow->GetPos()) + " shown " + Text(UiKit::LayoutMath::ShownPart(lastRow));
    return text;
}

// Turns the wheel at the point until nothing moves any more.
bool WheelToTheEnd(HWND window, POINT at)
{
    UiKit::CControlUI* root = testing_support::PaintManagerOf(window)->GetRoot();
    std::string before = ScrollState(root);
    for (int step = 0; step < kMostSteps; ++step)
    {
        WheelDown(window, at);
        Paint(window);
        const std::string after = ScrollState(root);
        if (after == before)
            return true;
        before = after;
    }
    return false;
}

// The user brings the list into view with the wheel over the window's margin, where no list is, then
// turns the wheel over the list until it stops; true when its last entry showed whole on the way. A
// native box must show as its control does all along.
bool ReachTheListsEnd(HWND window, const wchar_t* name, const std::function<UiKit::CControlUI*()>& last,
                      std::string& why)
{
    auto* list = Named<UiKit::CContainerUI>(window, name);
    if (!list || !list->IsVisible())
    {
        why = "the window shows no list " + CMyString(name).ToUtf8();
        return false;
    }
    const RECT client = ClientArea(window);
    const POINT margin = {client.left + 4, (client.top + client.bottom) / 2};
    for (int step = 0;; ++step)
    {
        Paint(window);
        const RECT& pos = list->GetPos();
        if (pos.top >= client.top && pos.bottom <= client.bottom)
            break;
        if (step == kMostSteps)
        {
            why = "the wheel over the margin never brought the list into view: " + Ending(window, margin, last(), nullptr);
            return false;
        }
        POINT at = margin;
        ::ClientToScreen(window, &at);
        const short delta = pos.top < client.top ? WHEEL_DELTA : -WHEEL_DELTA;
        ::SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), MAKELPARAM(at.x, at.y));
    }
    const POINT over = Middle(list->GetPos());
    bool reached = false;
    for (int step = 0, before = -1; step < kMostSteps && list->GetScrollPos(true).cy != before; ++step)
    {
        before = list->GetScrollPos(true).cy;
        WheelDown(window, over);
        Paint(window);
        UiKit::CControlUI* entry = last();
        reached = reached || (entry && ShowsWhole(window, entry));
        auto* box = dynamic_cast<UiKit::CWinObjectUI*>(entry);
        if (box && !NativeBoxFollows(box))
        {
            why = "the last row's native box does not show as its row: " + Ending(window, over, nullptr, box);
            return false;
        }
    }
    if (!reached)
        why = "its last entry never showed whole: " + Ending(window, over, last(), nullptr);
    return reached;
}

// Drags the thumb of the window's scroll bar to the bottom of its rail.
bool DragTheThumbToTheEnd(HWND window, std::string& why)
{
    auto* scroller = Named<UiKit::CContainerUI>(window, L"scroller");
    UiKit::CScrollBarUI* bar = scroller ? scroller->GetVerticalScrollBar() : nullptr;
    if (!bar || !bar->IsVisible())
    {
        why = "the window shows no scroll bar";
        return false;
    }
    Paint(window);
    const RECT thumb = bar->GetThumbRect();
    if (::IsRectEmpty(&thumb))
    {
        why = "the scroll bar has no thumb";
        return false;
    }
    const POINT press = Middle(thumb);
    const POINT end = {press.x, bar->GetPos().bottom + 50};
    MouseAt(window, WM_MOUSEMOVE, press);
    MouseAt(window, WM_LBUTTONDOWN, press, MK_LBUTTON);
    MouseAt(window, WM_MOUSEMOVE, end, MK_LBUTTON);
    const bool atEnd = testing_support::PumpUntil(
        [&] { return scroller->GetScrollPos(true).cy == scroller->GetScrollRange(true).cy; }, 5000);
    MouseAt(window, WM_LBUTTONUP, end);
    if (!atEnd)
        why = "the thumb stopped at " + std::to_string(scroller->GetScrollPos(true).cy) + " of " +
              std::to_string(scroller->GetScrollRange(true).cy);
    return atEnd;
}

// The window's content is not cut off at the toolkit's largest control height: the scrolled panel
// is as tall as the groups in it.
std::string ContentCut(HWND window)
{
    auto* root = Named<UiKit::CContainerUI>(window, L"rootPanel");
    if (!root)
        return "the window has no root panel";
    const int needed = root->GetFixedHeight(true);
    const int laid = root->GetPos().bottom - root->GetPos().top;
    if (laid < needed)
        return "the scrolled panel is cut at " + std::to_string(laid) + " of its " + std::to_string(needed) + " pixels";
    return "";
}

// A shown text whose lines need more height than it has.
bool TextCutOff(UiKit::CControlUI* text)
{
    if (!text || !text->IsVisible())
        return false;
    const RECT pos = text->GetPos();
    const int height = text->GetFixedHeight(true);
    text->SetFixedHeight(0, true);
    const int needed = text->EstimateSize(SIZE{pos.right - pos.left, 0}).cy;
    text->SetFixedHeight(height, true);
    return needed > pos.bottom - pos.top;
}

// Opens the dial-in country picker by clicking its link; null when it does not open.
HWND OpenCountryPicker(HWND window, std::string& why)
{
    auto* link = Named<UiKit::CTextUI>(window, L"link_country_select");
    if (!link || !ShowsWhole(window, link))
    {
        why = "the country link is not in view";
        return nullptr;
    }
    // The link's text starts at the control's left edge.
    const POINT at = {link->GetPos().left + 8, (link->GetPos().top + link->GetPos().bottom) / 2};
    MouseAt(window, WM_MOUSEMOVE, at);
    MouseAt(window, WM_LBUTTONDOWN, at, MK_LBUTTON);
    MouseAt(window, WM_LBUTTONUP, at);
    HWND picker = nullptr;
    testing_support::PumpUntil(
        [&] {
            picker = ::FindWindowW(L"CSelectCountriesForTelephony", nullptr);
            return picker && ::IsWindowVisible(picker);
        },
        5000);
    if (!picker || !::IsWindowVisible(picker))
    {
        why = "a click on the link opened no country picker";
        return nullptr;
    }
    return picker;
}

// In the country picker: the wheel over the list to its end, the last country shown whole, Done
// clicked where it shows.
bool ChooseCountriesAtTheEnd(HWND picker, std::string& why)
{
    auto* list = Named<UiKit::CListUI>(picker, L"list_countries");
    if (!list || list->GetCount() == 0)
    {
        why = "the picker lists no country";
        return false;
    }
    Paint(picker);
    const POINT over = Middle(list->GetPos());
    int before = -1;
    for (int step = 0; step < kMostSteps && list->GetScrollPos(true).cy != before; ++step)
    {
        before = list->GetScrollPos(true).cy;
        WheelDown(picker, over);
        Paint(picker);
    }
    auto* last = list->GetItemAt(list->GetCount() - 1);
    if (!last || !ShowsWhole(picker, last))
    {
        why = "at the end of the wheel the last country lies at " + Text(last ? last->GetPos() : RECT{}) +
              ", the list at " + Text(list->GetPos());
        return false;
    }
    // The chosen countries' text, one a line, scrolls within its room to its last line.
    if (UiKit::CControlUI* chosen = FindNamed(picker, L"txt_selected"))
    {
        auto* room = dynamic_cast<UiKit::CContainerUI*>(chosen->GetParent());
        const POINT overChosen = Middle(UiKit::LayoutMath::ShownPart(chosen));
        for (int step = 0, at = -1; room && step < kMostSteps && room->GetScrollPos(true).cy != at; ++step)
        {
            at = room->GetScrollPos(true).cy;
            WheelDown(picker, overChosen);
            Paint(picker);
        }
        if (UiKit::LayoutMath::ShownPart(chosen).bottom != chosen->GetPos().bottom)
        {
            why = "the chosen countries' last line never shows: the text ends at " + std::to_string(chosen->GetPos().bottom) +
                  ", its room at " + Text(UiKit::LayoutMath::ShownPart(chosen));
            return false;
        }
    }
    UiKit::CControlUI* done = FindNamed(picker, L"btn_done");
    if (!done || !ClickWhereShown(picker, done, why))
    {
        why = "Done: " + why;
        return false;
    }
    testing_support::PumpUntil([picker] { return !::IsWindow(picker) || !::IsWindowVisible(picker); }, 5000);
    return true;
}

// --- The road --------------------------------------------------------------------------------------

class OptionsWindowReachTest : public SchedulerCommitTest
{
protected:
    // The user's steps in the window; the first that cannot be applied, or a rule broken, in why.
    void UserReachesTheEnd(HWND window, const ReachCase& c, ActionTally& tally, std::string& why)
    {
        auto fail = [&](const std::string& problem) {
            why = problem;
            ::PostMessageW(window, WM_CLOSE, 0, 0);
        };
        Paint(window);
        const bool hostsOffered = !c.limitedAccount;
        auto* picker = Named<CBuddySelectBoxUI>(window, L"selectedbox_alternatehost");
        if (c.refusedTyped)
        {
            if (!picker || !picker->GetEdit() || !picker->IsVisible())
                return fail("step \"type a refused address\": the window shows no people picker");
            picker->GetEdit()->SetFocus();
            picker->GetEdit()->SetText(CMyString(largest::Address(7777, limits::kEmail + 1).c_str()).GetString());
        }
        if (c.chooseCountries)
        {
            std::string problem;
            const HWND countries = OpenCountryPicker(window, problem);
            if (!countries)
                return fail("step \"reach the last country\": " + problem);
            if (!ChooseCountriesAtTheEnd(countries, problem))
                return fail("step \"reach the last country\": " + problem);
            tally.Applied("reach the last country");
        }

        // Each list that grows: its end reached with the wheel over it.
        if (hostsOffered && c.hosts > 0)
        {
            std::string problem;
            if (!ReachTheListsEnd(window, L"selectedbox_alternatehost", [window] { return LastHost(window); }, problem))
                return fail("step \"reach the last host\": " + problem);
            tally.Applied("reach the last host");
        }
        if (c.accountFields > 0)
        {
            std::string problem;
            const size_t rows = c.accountFields;
            if (!ReachTheListsEnd(window, L"panel_tracking",
                                  [window, rows] { return static_cast<UiKit::CControlUI*>(LastTrackingRow(window, rows)); },
                                  problem))
                return fail("step \"reach the last tracking row\": " + problem);
            tally.Applied("reach the last tracking row");
        }

        // Then the window's end, where Continue is.
        if (c.byWheel)
        {
            const POINT at = PointAt(window, c.wheelX, c.wheelY);
            if (!WheelToTheEnd(window, at))
                return fail("step \"scroll by wheel\": the window still moved after " + std::to_string(kMostSteps) + " turns");
            tally.Applied("scroll by wheel");
        }
        else
        {
            std::string problem;
            if (!DragTheThumbToTheEnd(window, problem))
                return fail("step \"drag scroll bar\": " + problem);
            tally.Applied("drag scroll bar");
        }
        Paint(window);
        const std::string cut = ContentCut(window);
        if (!cut.empty())
            return fail(cut);
        auto* scroller = Named<UiKit::CContainerUI>(window, L"scroller");
        if (!scroller || scroller->GetScrollPos(true).cy != scroller->GetScrollRange(true).cy)
            return fail("the window did not reach its end: " + ScrollOf(window, L"scroller"));

        auto* continueButton = FindNamed(window, L"btn_continue");
        if (!continueButton)
            return fail("the window has no Continue");
        for (const wchar_t* name : {kContinueNoteName, kLeftOutNoteName, kHostsFullNoteName, L"lb_needUpgrade"})
        {
            if (TextCutOff(FindNamed(window, name)))
                return fail("the text " + CMyString(name).ToUtf8() + " is cut off");
        }
        if (c.refusedTyped)
        {
            UiKit::CControlUI* note = FindNamed(window, kContinueNoteName);
            if (continueButton->IsEnabled() || !note || !ShowsWhole(window, note))
                return fail("step \"read a note at the end\": Continue is " +
                            std::string(continueButton->IsEnabled() ? "on" : "off") +
                            " and the note why does not show whole at the end");
            tally.Applied("read a note at the end");
            picker->GetEdit()->SetText(L"");
            Paint(window);
            if (!continueButton->IsEnabled())
                return fail("Continue stays off once the address is cleared");
        }
        std::string problem;
        if (!ClickWhereShown(window, continueButton, problem))
            return fail("step \"click continue\": " + problem);
        tally.Applied("click continue");
    }

    // The case through the window and the stand-in client: empty when the meeting was committed with
    // what the window held, else why not, with the steps applied.
    std::string Holds(const ReachCase& c, ActionTally& tally)
    {
        const std::string why = Committed(c, tally);
        return why.empty() ? why : why + " [" + tally.Describe() + "]";
    }

    std::string Committed(const ReachCase& c, ActionTally& tally)
    {
        StartClient(ClientScript(c));
        std::string why;
        windows.Then(kOptionsWindowClass, [&](HWND window) { UserReachesTheEnd(window, c, tally, why); });
        CComPtr<IKivoScheduler> scheduler = NewScheduler(KeyInfo(L"81000000777"), Appointment(L"Reach", c.limitedAccount ? 45 : 30));
        const HRESULT committed = scheduler->Commit(0, SHOW_SETTING_ANYWAY);
        if (!why.empty())
            return why;
        if (committed != S_OK)
            return "Continue was clicked, yet the commit answered " + std::to_string(committed) + ": " +
                   CMyString(ActionError(scheduler).c_str()).ToUtf8();
        const Json::Value sent = LastCommittedSetting();
        if (!c.limitedAccount && sent["alternateHosts"].size() != c.hosts)
            return "the commit carried " + std::to_string(sent["alternateHosts"].size()) + " alternative hosts of " +
                   std::to_string(c.hosts);
        if (sent["availableDialinCountry"]["selectedCountries"].size() != c.countries)
            return "the commit carried " + std::to_string(sent["availableDialinCountry"]["selectedCountries"].size()) +
                   " countries of " + std::to_string(c.countries);
        return "";
    }

    CCapabilitiesScope m_capabilities{kEveryGate};
};

// A size at or near a list's limit: the limit, one below, or a few below.
size_t NearLimit(std::mt19937& random, size_t limit)
{
    const size_t below[] = {0, 0, 1, 2, 10, 20};
    return limit - std::min(limit, below[random() % (sizeof(below) / sizeof(below[0]))]);
}

ReachCase Generate(std::mt19937& random)
{
    ReachCase c;
    c.limitedAccount = random() % 4 == 0;
    c.hosts = NearLimit(random, limits::kAlternateHosts);
    c.longAddresses = random() % 2 == 0;
    c.accountFields = NearLimit(random, limits::kTrackingFields);
    // No more than a fetched meeting holds; past the room beside the account's, some are left out.
    switch (random() % 3)
    {
    case 0:
        c.otherFields = limits::kMeetingTrackingFields - c.accountFields;
        break;
    case 1:
        c.otherFields = limits::kMeetingTrackingFields;
        break;
    default:
        c.otherFields = NearLimit(random, limits::kMeetingTrackingFields - c.accountFields);
        break;
    }
    c.countries = NearLimit(random, limits::kDialinCountries);
    c.refusedTyped = !c.limitedAccount && random() % 2 == 0;
    c.chooseCountries = random() % 3 == 0;
    c.byWheel = random() % 3 != 0;
    c.wheelX = static_cast<int>(150 + random() % 701);
    c.wheelY = static_cast<int>(50 + random() % 901);
    return c;
}

std::vector<ReachCase> Smaller(const ReachCase& c)
{
    std::vector<ReachCase> smaller;
    auto with = [&](const std::function<void(ReachCase&)>& change) {
        ReachCase candidate = c;
        change(candidate);
        smaller.push_back(candidate);
    };
    if (c.chooseCountries)
        with([](ReachCase& s) { s.chooseCountries = false; });
    if (c.refusedTyped)
        with([](ReachCase& s) { s.refusedTyped = false; });
    if (c.hosts > 0)
        with([](ReachCase& s) { s.hosts /= 2; });
    if (c.otherFields > 0)
        with([](ReachCase& s) { s.otherFields /= 2; });
    if (c.accountFields > 0)
        with([](ReachCase& s) { s.accountFields /= 2; });
    if (c.countries > 1)
        with([](ReachCase& s) { s.countries /= 2; });
    if (c.longAddresses)
        with([](ReachCase& s) { s.longAddresses = false; });
    return smaller;
}

} // namespace

// The meeting of the report: 290 and 300 alternative hosts of the longest addresses beside every other
// list at its limit. Each list's end is reached, the window is scrolled to its end (by the wheel, by
// the scroll bar); Continue lies in the client area and commits every host.
TEST_F(OptionsWindowReachTest, AMeetingWith290Or300HostsOfTheLongestAddressesIsContinued)
{
    // 290 hosts to the end by the wheel, 300 by the scroll bar.
    for (const size_t hosts : {size_t{290}, size_t{300}})
    {
        ReachCase c;
        c.hosts = hosts;
        c.longAddresses = true;
        c.accountFields = limits::kTrackingFields;
        c.otherFields = limits::kMeetingTrackingFields - limits::kTrackingFields;
        c.countries = limits::kDialinCountries;
        c.byWheel = hosts == 290;
        c.wheelX = 500;
        c.wheelY = 800;
        SCOPED_TRACE(Describe(c));
        ActionTally tally(kStepKinds);
        EXPECT_EQ("", Holds(c, tally));
        EXPECT_EQ(1u, tally.Count(c.byWheel ? "scroll by wheel" : "drag scroll bar"));
        EXPECT_EQ(1u, tally.Count("reach the last host"));
        EXPECT_EQ(1u, tally.Count("reach the last tracking row"));
        EXPECT_EQ(1u, tally.Count("click continue"));
    }
}

// Generated meetings at and near every list's limit, each continued as a user reaches Continue.
TEST_F(OptionsWindowReachTest, ContinueIsReachedAndCommitsAtAndNearEveryLimit)
{
    ActionTally run(kStepKinds);
    // The case just generated is counted; its shrunk copies are not.
    bool generated = false;
    testing_support::CheckProperty<ReachCase>(
        {"the options window reaches Continue", 20260115u, 5, 12},
        [&](std::mt19937& random) {
            generated = true;
            return Generate(random);
        },
        &Smaller,
        [&](const ReachCase& c, std::string& why) {
            ActionTally tally = run.Empty();
            why = Holds(c, tally);
            if (std::exchange(generated, false))
                run.Add(tally);
            return why.empty();
        },
        &Describe);
    run.Finish("options window reach");
}
