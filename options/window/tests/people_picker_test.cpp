// The people picker of the options window with its controller and search popup, driven by real
// messages: typing filters the known people into the popup, the arrows, Return and clicks choose,
// clicking a person or Backspace in the empty edit removes one, a chosen person is never offered or
// added twice, and the holder grows with the picker's rows.

#include "options/window/BuddySelectBoxUI.h"
#include "options/window/BuddySelectHandler.h"
#include "options/window/SearchResultsWnd.h"
#include "options/window/SearchedItem.h"
#include "options/window/ToolkitResources.h"
#include "testing/MessagePump.h"
#include "testing/ToolkitKeys.h"
#include "testing/UiTestWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace UiKit;
using testing_support::CUiTestWindow;

namespace
{

// Window size for both fixtures; the popup checks below measure from the picker's own position and
// not from these numbers.
constexpr int kWidth = 420;
constexpr int kHeight = 260;
// Rows of 2 + 20 + 2 pixels inside an inset of 2: one row makes the holder 28 tall.
constexpr int kRowHeight = 24;

// The holder starts at 28 pixels, which is 4 + kRowHeight for one row. The trailing empty Control
// takes the rest of the vertical layout, so the holder keeps only the height the picker gives it.
constexpr wchar_t kLayout[] =
    L"<Window><VerticalLayout inset=\"10,10,10,10\">"
    L"<HorizontalLayout name=\"holder\" height=\"28\" bordersize=\"1\" bordercolor=\"#FFC4C8CF\">"
    L"<BuddySelectBox name=\"picker\" inset=\"2,2,2,2\" elementheight=\"20\" elementpadding=\"2,2,0,2\""
    L" elementtextpadding=\"8,0,8,0\" richeditinset=\"4,4,4,4\" />"
    L"</HorizontalLayout><Control /></VerticalLayout></Window>";

// The dialog builder calls this for class names it does not know. The handler receives the same
// object. CreatePeoplePickerControl returns null for "Button" and an element for
// "BuddySelectBoxElement", as the last plain test checks.
class CPickerControls : public IDialogBuilderCallback
{
public:
    CControlUI* CreateControl(LPCWSTR pstrClass) override { return CreatePeoplePickerControl(pstrClass); }
};

// Only name and address are filled. An empty name is accepted and shows in its row as "
// <address>".
BuddyInfo Person(const wchar_t* name, const wchar_t* email)
{
    BuddyInfo info;
    info.displayName = name;
    info.email = email;
    return info;
}

// Each test gets a shown window with the layout, the picker and holder found by name, a controller
// attached to the picker, and six known people.
class PeoplePickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UseComponentToolkitResources();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null
        // picker.
        ASSERT_NE(nullptr, window.CreateShown(kWidth, kHeight));
        CDialogBuilder builder;
        CControlUI* root = builder.Create(STRINGorID(kLayout), nullptr, &controls, &window.Manager());
        ASSERT_NE(nullptr, root);
        window.Attach(root);
        picker = dynamic_cast<CBuddySelectBoxUI*>(window.Manager().FindControl(L"picker"));
        holder = window.Manager().FindControl(L"holder");
        ASSERT_NE(nullptr, picker);
        // Once this holder is set, the picker sets the holder's fixed height from its rows.
        // TheHolderGrowsWithTheRowsOfPeople expects 4 + 24 per row.
        picker->SetAutoHeightHolder(holder);
        picker->SetEditPromptText(L"Enter names or e-mail addresses");
        handler = std::make_unique<CBuddySelectHandler>(&window.Manager(), &controls);
        handler->AttachSelectBox(picker);
        // The people cover the edge cases. "Bob Stone" and "Robert" have addresses differing only
        // in case. The unnamed ANNA entry can match by address alone. The last person's name is
        // their address in lower case, and their row shows that name alone.
        handler->SetBuddies({Person(L"Ann Lee", L"ann.lee@example.com"), Person(L"Joanna Berg", L"jberg@example.com"),
                             Person(L"", L"ANNA@sample.org"), Person(L"Bob Stone", L"bob@example.com"),
                             Person(L"Robert", L"Bob@Example.com"), Person(L"hannah@x.org", L"Hannah@X.org")});
        // The popup-height checks rely on this: five matches give four rows of 36 pixels.
        handler->SetVisibleRows(kBuddyPopupVisibleRows);
        // The first paint gives every control a position, which Middle and rowsUsed read.
        window.PaintNow();
    }
    void TearDown() override
    {
        // The controller and its popup go first. The predicate is never true, so the queue is
        // pumped for the full 50 ms. Queued work, such as the delayed destruction some tests wait
        // for, then runs while the window still exists.
        handler.reset();
        testing_support::PumpUntil([] { return false; }, 50);
    }

    void Focus() { picker->GetEdit()->SetFocus(); }
    void Type(const std::wstring& text)
    {
        // One WM_CHAR per character, with a repeat count of 1 in lParam, as typing would send.
        for (wchar_t ch : text)
            window.SendMessage(WM_CHAR, ch, 1);
    }
    // As the window's message loop delivers a key: the managers' filters first, then the window.
    bool Key(WPARAM key)
    {
        return testing_support::DeliverKey(window.GetHWND(), key);
    }
    // Backspace over the whole text; an empty edit is left alone (there Backspace removes a person).
    void ClearEdit()
    {
        // Guard needed because Backspace in an empty edit removes the last chosen person, which
        // would change what later steps expect.
        if (picker->GetEdit()->GetTextLength() == 0)
            return;
        // The text is removed by a real Backspace over a full selection, so the edit reports the
        // change as it would for a user.
        picker->GetEdit()->SetSelAll();
        Key(VK_BACK);
    }
    // The e-mails the popup shows, in order; empty when it is closed.
    std::vector<std::wstring> Shown()
    {
        std::vector<std::wstring> shown;
        // Rows are reused and hidden rather than removed, so only visible rows count. A closed
        // popup counts as no matches.
        if (!handler->IsPopupVisible())
            return shown;
        CListUI* list = handler->GetPopup()->GetList();
        for (int i = 0; i < list->GetCount(); ++i)
            if (list->GetItemAt(i)->IsVisible())
                shown.push_back(static_cast<CSearchedItem*>(list->GetItemAt(i))->GetEmail().GetString());
        return shown;
    }
    std::wstring Highlighted()
    {
        CListUI* list = handler->GetPopup()->GetList();
        // A negative current selection means nothing is highlighted, which is reported as an empty
        // string.
        const int selected = list->GetCurSel();
        return selected < 0 ? L"" : static_cast<CSearchedItem*>(list->GetItemAt(selected))->GetEmail().GetString();
    }
    std::vector<std::wstring> Chosen()
    {
        std::vector<std::wstring> chosen;
        // The picker's items include the edit. The edit gives no BuddySelectBoxElement interface,
        // so only people are collected.
        for (int i = 0; i < picker->GetCount(); ++i)
            if (auto* person = static_cast<IBuddySelectBoxElementUI*>(picker->GetItemAt(i)->GetInterface(L"BuddySelectBoxElement")))
                chosen.push_back(person->GetEmail().GetString());
        return chosen;
    }
    CControlUI* ElementAt(int index) { return picker->GetItemAt(index); }
    void ClickAt(HWND target, POINT at)
    {
        // All three messages are sent synchronously with the same client coordinates. The click's
        // handling has run when this returns, apart from anything the toolkit queues.
        const LPARAM where = MAKELPARAM(at.x, at.y);
        ::SendMessageW(target, WM_MOUSEMOVE, 0, where);
        ::SendMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, where);
        ::SendMessageW(target, WM_LBUTTONUP, 0, where);
    }
    POINT Middle(CControlUI* control)
    {
        const RECT& pos = control->GetPos();
        // The position is meaningful only after a layout pass, hence PaintNow or PaintPopup before
        // each click.
        return POINT{(pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2};
    }
    size_t Count(const wchar_t* type) { return window.Count(type); }
    // A synchronous paint of the popup lays out its rows, so that Middle reads real positions.
    void PaintPopup()
    {
        ::InvalidateRect(handler->GetPopup()->GetHWND(), nullptr, FALSE);
        ::UpdateWindow(handler->GetPopup()->GetHWND());
    }

    // Pins the scale at 100 percent so that pixel numbers such as 28, 24 and 36 hold. Members are
    // destroyed in reverse order: handler first, then controls, then window, then the scale guard.
    testing_support::CScaleGuard scale{100};
    CUiTestWindow window;
    // Declared before handler, so it outlives the handler that was given its address.
    CPickerControls controls;
    CBuddySelectBoxUI* picker = nullptr;
    CControlUI* holder = nullptr;
    std::unique_ptr<CBuddySelectHandler> handler;
};

} // namespace

TEST_F(PeoplePickerTest, TypingOffersTheKnownPeopleWhoseAddressOrNameHoldsTheText)
{
    struct Case
    {
        const wchar_t* typed;
        std::vector<std::wstring> shown;
    };
    const Case cases[] = {
        // By address and by name, in any case, sorted by address without regard to case.
        {L"ann", {L"ann.lee@example.com", L"ANNA@sample.org", L"Hannah@X.org", L"jberg@example.com"}},
        {L"JOANNA", {L"jberg@example.com"}},
        // Blanks around the text do not count; two addresses differing only in case are offered once.
        {L"  bob ", {L"bob@example.com"}},
        {L"robert", {L"Bob@Example.com"}},
        {L"sample.org", {L"ANNA@sample.org"}},
        // Nobody matches: no popup.
        {L"zed@nowhere.org", {}},
    };
    Focus();
    for (const Case& c : cases)
    {
        ClearEdit();
        Type(c.typed);
        EXPECT_EQ(c.shown, Shown()) << c.typed;
        // Checked after every case, so no step of typing moves the focus.
        EXPECT_EQ(picker->GetEdit(), window.Manager().GetFocus()) << "the popup never takes the focus";
    }
    EXPECT_TRUE(Chosen().empty()) << "typed text never becomes a chosen person by itself";
}

TEST_F(PeoplePickerTest, ThePopupAlwaysAnswersTheTextAsItIsNow)
{
    // Each step changes the text; what the popup shows belongs to the latest text only, never to an
    // earlier one.
    struct Step
    {
        const wchar_t* action; // "type:" text, "back" or "clear"
        std::vector<std::wstring> shown;
    };
    // Six people but five addresses, because the two Bob addresses collapse into one row.
    const std::vector<std::wstring> everyone = {L"ann.lee@example.com", L"ANNA@sample.org", L"bob@example.com",
                                                L"Hannah@X.org", L"jberg@example.com"};
    // Worked through: "b" matches the Bob addresses and jberg, whose address holds a b. "bo"
    // leaves bob. "box" leaves nobody. Backspace returns to "bo". Clearing the edit offers
    // everyone again.
    const Step steps[] = {
        {L"type:b", {L"bob@example.com", L"jberg@example.com"}},
        {L"type:o", {L"bob@example.com"}},
        {L"type:x", {}},
        {L"back", {L"bob@example.com"}},
        {L"clear", everyone},
        {L"type:han", {L"Hannah@X.org"}},
    };
    Focus();
    EXPECT_EQ(everyone, Shown()) << "taking the focus with an empty edit offers everyone";
    for (const Step& step : steps)
    {
        const std::wstring action = step.action;
        // rfind with position 0 is a starts-with test. substr(5) drops the five characters of
        // "type:".
        if (action.rfind(L"type:", 0) == 0)
            Type(action.substr(5));
        else if (action == L"back")
            Key(VK_BACK);
        else
            ClearEdit();
        EXPECT_EQ(step.shown, Shown()) << action << " -> " << picker->GetEdit()->GetText().GetData();
    }
    // Five is the most rows any step needed: the empty text's five addresses.
    EXPECT_EQ(5, handler->GetPopup()->GetList()->GetCount()) << "rows are made once and reused, unused ones hidden";
}

TEST_F(PeoplePickerTest, RowsShowNameAndAddressAndThePopupSitsBelowThePicker)
{
    Focus();
    Type(L"a");
    ASSERT_TRUE(handler->IsPopupVisible());
    CListUI* list = handler->GetPopup()->GetList();
    std::vector<std::wstring> texts;
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetItemAt(i)->IsVisible())
            texts.push_back(static_cast<CSearchedItem*>(list->GetItemAt(i))->GetNameLabel()->GetText().GetData());
    // The row text is "name <address>". An empty name leaves a leading blank, and the person whose
    // name is their lowercased address shows the name alone.
    const std::vector<std::wstring> expected = {L"Ann Lee <ann.lee@example.com>", L" <ANNA@sample.org>",
                                                L"Bob Stone <bob@example.com>", L"hannah@x.org",
                                                L"Joanna Berg <jberg@example.com>"};
    EXPECT_EQ(expected, texts);

    RECT popup = {};
    ::GetWindowRect(handler->GetPopup()->GetHWND(), &popup);
    POINT below = {picker->GetPos().left, picker->GetPos().bottom};
    ::ClientToScreen(window.GetHWND(), &below);
    // The popup is inset 3 pixels from the picker's left edge and sits 2 + 3 pixels below its
    // bottom. Its width is 6 less than the picker's, which is 3 on each side.
    EXPECT_EQ(below.x + 3, popup.left);
    EXPECT_EQ(below.y + 2 + 3, popup.top);
    EXPECT_EQ(picker->GetPos().right - picker->GetPos().left - 6, popup.right - popup.left);
    // Five matches, but the popup is four rows of 36 pixels high.
    EXPECT_EQ(4 * 36, popup.bottom - popup.top) << "five matches: four rows shown, the list scrolls";

    ClearEdit();
    Type(L"bob");
    ::GetWindowRect(handler->GetPopup()->GetHWND(), &popup);
    // One match for "bob", so the popup shrinks to a single 36-pixel row.
    EXPECT_EQ(36, popup.bottom - popup.top);
    EXPECT_EQ(window.GetHWND(), ::GetActiveWindow()) << "the popup is never activated";
}

TEST_F(PeoplePickerTest, ArrowsMoveTheHighlightAroundAndReturnChoosesIt)
{
    Focus();
    Type(L"ann");
    ASSERT_EQ(4u, Shown().size());
    struct Step
    {
        WPARAM key;
        const wchar_t* highlighted;
    };
    // Down wraps from jberg, the last row, back to ann.lee, and Up from ann.lee wraps back to
    // jberg. Left and Right leave the highlight where it was. The final Up lands on Hannah, which
    // Return then chooses.
    const Step steps[] = {
        {VK_DOWN, L"ANNA@sample.org"}, {VK_DOWN, L"Hannah@X.org"},   {VK_DOWN, L"jberg@example.com"},
        {VK_DOWN, L"ann.lee@example.com"}, {VK_UP, L"jberg@example.com"}, {VK_LEFT, L"jberg@example.com"},
        {VK_RIGHT, L"jberg@example.com"}, {VK_UP, L"Hannah@X.org"},
    };
    EXPECT_EQ(L"ann.lee@example.com", Highlighted()) << "the first row is highlighted at first";
    for (const Step& step : steps)
    {
        Key(step.key);
        EXPECT_EQ(step.highlighted, Highlighted()) << step.key;
    }
    EXPECT_EQ(L"ann", std::wstring(picker->GetEdit()->GetText().GetData())) << "the arrows never reach the edit";

    const size_t okBefore = Count(L"dialogidok");
    Key(VK_RETURN);
    EXPECT_EQ(std::vector<std::wstring>{L"Hannah@X.org"}, Chosen());
    // The chosen element shows the person's name, not the address.
    EXPECT_EQ(L"hannah@x.org", std::wstring(ElementAt(0)->GetText().GetData()));
    // The popup consumes Return, so the window's OK handling does not run.
    EXPECT_EQ(okBefore, Count(L"dialogidok")) << "Return chose a person and did not end the window";
    EXPECT_EQ(L"", std::wstring(picker->GetEdit()->GetText().GetData()));
    // The edit is empty again, so everyone except Hannah is offered.
    EXPECT_EQ((std::vector<std::wstring>{L"ann.lee@example.com", L"ANNA@sample.org", L"bob@example.com",
                                         L"jberg@example.com"}),
              Shown())
        << "after a choice the popup offers everyone not chosen yet";
    // One choice gives exactly one value-changed notification.
    EXPECT_EQ(1u, Count(L"valuechanged"));
}

TEST_F(PeoplePickerTest, EscapeClosesOnlyThePopupAndWithoutPopupKeysPassToTheWindow)
{
    Focus();
    Type(L"bob");
    ASSERT_TRUE(handler->IsPopupVisible());
    // The first Escape is consumed by closing the popup; the second, at 300, reaches the window as
    // cancel.
    Key(VK_ESCAPE);
    EXPECT_FALSE(handler->IsPopupVisible());
    EXPECT_EQ(0u, Count(L"dialogidcancel"));
    Key(VK_ESCAPE);
    EXPECT_EQ(1u, Count(L"dialogidcancel")) << "with the popup closed Escape reaches the window";

    ClearEdit();
    // An unknown address opens no popup, so Down and Return find no highlighted row to choose.
    Type(L"nobody@x.org");
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_TRUE(Chosen().empty()) << "an address nobody has adds nothing, whatever keys follow";
}

TEST_F(PeoplePickerTest, ClickingARowChoosesThatPerson)
{
    Focus();
    Type(L"ann");
    PaintPopup();
    CListUI* list = handler->GetPopup()->GetList();
    // With "ann" typed, the visible rows are ann.lee, ANNA, Hannah and jberg, so index 2 is
    // Hannah.
    ClickAt(handler->GetPopup()->GetHWND(), Middle(list->GetItemAt(2)));
    EXPECT_EQ(std::vector<std::wstring>{L"Hannah@X.org"}, Chosen());
    EXPECT_EQ(picker->GetEdit(), window.Manager().GetFocus());
    EXPECT_EQ(window.GetHWND(), ::GetActiveWindow()) << "a click on a row does not activate the popup";

    // The last person offered: the popup closes from its own click and goes once that click is over.
    handler->SetBuddies({Person(L"hannah@x.org", L"Hannah@X.org"), Person(L"Joanna Berg", L"jberg@example.com")});
    ClearEdit();
    Type(L"joanna");
    ASSERT_EQ(std::vector<std::wstring>{L"jberg@example.com"}, Shown());
    PaintPopup();
    const HWND popup = handler->GetPopup()->GetHWND();
    ClickAt(popup, Middle(handler->GetPopup()->GetList()->GetItemAt(0)));
    EXPECT_EQ((std::vector<std::wstring>{L"Hannah@X.org", L"jberg@example.com"}), Chosen());
    EXPECT_FALSE(handler->IsPopupVisible());
    // The popup window is destroyed after its own click has been handled, so the test pumps for up
    // to two seconds.
    EXPECT_TRUE(testing_support::PumpUntil([&] { return !::IsWindow(popup); }, 2000));
}

TEST_F(PeoplePickerTest, AChosenPersonIsNeitherOfferedNorAddedAgain)
{
    // The second identical choice adds nothing and sends no second notification.
    handler->OnBuddyChosen(CMyString(L"bob@example.com"), picker);
    handler->OnBuddyChosen(CMyString(L"bob@example.com"), picker);
    EXPECT_EQ(std::vector<std::wstring>{L"bob@example.com"}, Chosen());
    EXPECT_EQ(1u, Count(L"valuechanged"));
    // Another picker's choice is not this picker's.
    CBuddySelectBoxUI other;
    handler->OnBuddyChosen(CMyString(L"ann.lee@example.com"), &other);
    EXPECT_EQ(std::vector<std::wstring>{L"bob@example.com"}, Chosen());

    Focus();
    ClearEdit();
    Type(L"bob");
    // "bob" matches both case variants, which collapse into one offer, and that offer is chosen
    // already. "robert" matches only Robert, whose address differs in case from the chosen one, so
    // it is offered.
    EXPECT_EQ(std::vector<std::wstring>{}, Shown()) << "the one match is chosen already";
    ClearEdit();
    Type(L"robert");
    EXPECT_EQ(std::vector<std::wstring>{L"Bob@Example.com"}, Shown()) << "chosen is compared exactly";

    // std::set uses CMyString's ordering, and the duplicate choice left one address to copy.
    std::set<CMyString> emails;
    picker->CopyEmailsTo(emails);
    EXPECT_EQ(1u, emails.size());
    EXPECT_EQ(1u, emails.count(CMyString(L"bob@example.com")));
}

TEST_F(PeoplePickerTest, ClickingAPersonRemovesItAfterItsOwnClickIsOver)
{
    handler->OnBuddyChosen(CMyString(L"bob@example.com"), picker);
    handler->OnBuddyChosen(CMyString(L"ann.lee@example.com"), picker);
    window.PaintNow();
    CControlUI* bob = ElementAt(0);
    int destroyed = 0;
    struct CCounter
    {
        int* count;
        bool OnDestroy(void*)
        {
            ++*count;
            return true;
        }
    } counter{&destroyed};
    bob->OnDestroy += MakeDelegate(&counter, &CCounter::OnDestroy);
    const size_t changes = Count(L"valuechanged");

    // Bob is the first element, because he was chosen first.
    ClickAt(window.GetHWND(), Middle(bob));
    EXPECT_EQ(std::vector<std::wstring>{L"ann.lee@example.com"}, Chosen());
    EXPECT_EQ(changes + 1, Count(L"valuechanged"));
    EXPECT_EQ(0, destroyed) << "the element outlives the click that removed it";
    bool clickWithoutSender = false;
    // The window is still notified of the click, but with the sender cleared because that element
    // is already removed.
    for (const auto& n : window.Notifications())
        clickWithoutSender |= n.type == L"click" && n.sender == nullptr;
    EXPECT_TRUE(clickWithoutSender) << "the window sees the click without the removed sender";
    EXPECT_TRUE(testing_support::PumpUntil([&] { return destroyed == 1; }, 2000));
}

TEST_F(PeoplePickerTest, BackspaceInTheEmptyEditRemovesTheLastPerson)
{
    handler->OnBuddyChosen(CMyString(L"bob@example.com"), picker);
    handler->OnBuddyChosen(CMyString(L"ann.lee@example.com"), picker);
    Focus();
    // Worked through: the first Backspace deletes "x". The second removes Ann, the last person.
    // The third removes Bob. The fourth finds nobody left to remove.
    Type(L"x");
    Key(VK_BACK);
    EXPECT_EQ(2u, Chosen().size()) << "Backspace with text only edits the text";
    Key(VK_BACK);
    EXPECT_EQ(std::vector<std::wstring>{L"bob@example.com"}, Chosen());
    Key(VK_BACK);
    Key(VK_BACK);
    EXPECT_TRUE(Chosen().empty());
    // A count of 1 means the edit is the only item left.
    EXPECT_EQ(1, picker->GetCount()) << "the edit stays";
}

TEST_F(PeoplePickerTest, TheHolderGrowsWithTheRowsOfPeople)
{
    handler->SetBuddies({Person(L"Alexandra Konstantinopoulou", L"a@example.com"),
                         Person(L"Bartholomew Featherstonehaugh", L"b@example.com"),
                         Person(L"Cornelia Vanderbilt-Whitney", L"c@example.com")});
    window.PaintNow();
    // A single row before anyone is chosen: 4 + 24 = 28.
    EXPECT_EQ(28, holder->GetFixedHeight(true));
    // The first row's top is the picker's top plus the inset of 2.
    const int firstTop = picker->GetPos().top + 2;
    // The rows in use: the row of the lowest person or of the edit.
    auto rowsUsed = [&] {
        int rows = 0;
        for (int i = 0; i < picker->GetCount(); ++i)
            rows = std::max(rows, static_cast<int>((picker->GetItemAt(i)->GetPos().top - firstTop) / kRowHeight + 1));
        return rows;
    };
    for (const wchar_t* email : {L"a@example.com", L"b@example.com", L"c@example.com"})
    {
        handler->OnBuddyChosen(CMyString(email), picker);
        window.PaintNow();
        window.PaintNow();
        EXPECT_EQ(4 + kRowHeight * rowsUsed(), holder->GetFixedHeight(true)) << email;
    }
    EXPECT_GE(rowsUsed(), 2) << "three long names do not fit on one row";
    const RECT edit = picker->GetEdit()->GetPos();
    // The edit may start 2 pixels above the last person's top, the padding allowance, and no
    // higher.
    EXPECT_GE(edit.top, ElementAt(2)->GetPos().top - 2) << "the edit follows the last person";
    picker->RemoveAll();
    window.PaintNow();
    window.PaintNow();
    // After RemoveAll only the edit is left, so the holder is back to one row.
    EXPECT_EQ(28, holder->GetFixedHeight(true));
    // RemoveAll keeps the edit's prompt text.
    EXPECT_EQ(L"Enter names or e-mail addresses", std::wstring(picker->GetEdit()->GetPromptText().GetData()));
}

TEST_F(PeoplePickerTest, APickerThatGoesBeforeItsHandlerLeavesTheHandlerDetached)
{
    Focus();
    Type(L"ann");
    ASSERT_TRUE(handler->IsPopupVisible());
    auto* root = static_cast<CContainerUI*>(window.Manager().GetRoot());
    // Removing the holder from the root takes the picker with it. The handler then drops its
    // popup, which the pump waits for.
    ASSERT_TRUE(root->Remove(holder));
    EXPECT_TRUE(testing_support::PumpUntil([&] { return handler->GetPopup() == nullptr; }, 2000));
    // Keys and choices reach no freed picker.
    Key(VK_DOWN);
    // Each call here must work without a picker: a key, a choice for a null picker, and detaching
    // with null.
    handler->OnBuddyChosen(CMyString(L"bob@example.com"), nullptr);
    handler->AttachSelectBox(nullptr);
}

TEST(PeoplePicker, RefusesWhatIsNoPersonAndSendsItsEditTheRichEditAttributes)
{
    CBuddySelectBoxUI picker;
    CControlUI plain;
    // Add accepts only person elements; a plain control and null are both refused.
    EXPECT_FALSE(picker.Add(&plain));
    EXPECT_FALSE(picker.Add(nullptr));
    EXPECT_FALSE(picker.Remove(picker.GetEdit())) << "the edit is never removed";
    // The prefix in any case; the rest is the edit's own attribute name.
    picker.SetAttribute(L"RichEditmaxchar", L"12");
    EXPECT_EQ(12, picker.GetEdit()->GetLimitText());
    picker.SetAttribute(L"richedittextcolor", L"#FF102030");
    // The colour string "#FF102030" is read as the value 0xFF102030, alpha byte included.
    EXPECT_EQ(0xFF102030u, picker.GetEdit()->GetTextColor());
    picker.SetAttribute(L"richedit", L"ignored");
    EXPECT_EQ(nullptr, CreatePeoplePickerControl(L"Button"));
    std::unique_ptr<CControlUI> element(CreatePeoplePickerControl(L"BuddySelectBoxElement"));
    ASSERT_NE(nullptr, element);
    // The element's flags hold SETCURSOR alone, so tabbing never lands on a person.
    EXPECT_EQ(UINT(CTRLFLAG_SETCURSOR), element->GetControlFlags()) << "never a tab stop";
}

// A picker of its own layout, without controller: the single-line and the one-person modes.
class PickerModeTest : public ::testing::Test
{
protected:
    // The attributes are spliced into the picker's tag just before " />", so they must be plain
    // attribute text.
    void Build(const wchar_t* attributes)
    {
        UseComponentToolkitResources();
        ASSERT_NE(nullptr, window.CreateShown(kWidth, kHeight));
        const std::wstring layout = std::wstring(L"<Window><VerticalLayout inset=\"10,10,10,10\">"
                                                 L"<HorizontalLayout height=\"28\"><BuddySelectBox name=\"picker\" "
                                                 L"inset=\"2,2,2,2\" elementheight=\"20\" elementpadding=\"2,2,0,2\" ") +
                                     attributes + L" /></HorizontalLayout><Control /></VerticalLayout></Window>";
        CDialogBuilder builder;
        window.Attach(builder.Create(STRINGorID(layout.c_str()), nullptr, &controls, &window.Manager()));
        picker = dynamic_cast<CBuddySelectBoxUI*>(window.Manager().FindControl(L"picker"));
        ASSERT_NE(nullptr, picker);
    }
    void Add(const wchar_t* name, const wchar_t* email)
    {
        // Each added person is laid out by a paint, so positions are current for the checks that
        // follow.
        ASSERT_TRUE(picker->AddPersonElement(CMyString(name), CMyString(email), &controls));
        window.PaintNow();
    }

    testing_support::CScaleGuard scale{100};
    CUiTestWindow window;
    CPickerControls controls;
    CBuddySelectBoxUI* picker = nullptr;
};

TEST_F(PickerModeTest, OnOneLineThePeopleNeverWrapAndTheEditStaysInView)
{
    Build(L"singleline=\"true\"");
    for (const wchar_t* name : {L"Alexandra Konstantinopoulou", L"Bartholomew Featherstonehaugh", L"Cornelia Whitney",
                                L"Dorothea Montgomery"})
        Add(name, L"x@example.com");
    const RECT& box = picker->GetPos();
    // The loop stops before the last item, which is the edit. Every person shares the first
    // person's top, so nothing wraps.
    for (int i = 0; i < picker->GetCount() - 1; ++i)
        EXPECT_EQ(picker->GetItemAt(0)->GetPos().top, picker->GetItemAt(i)->GetPos().top) << i;
    // The first person starts left of the picker, because the content has moved so that the edit
    // stays inside the box.
    EXPECT_LT(picker->GetItemAt(0)->GetPos().left, box.left) << "the content moved left";
    EXPECT_LE(picker->GetEdit()->GetPos().right, box.right);
    EXPECT_GT(picker->GetEdit()->GetPos().left, box.left);
}

TEST_F(PickerModeTest, WithOnePersonAllowedANewPersonReplacesTheOldAndTheEditHides)
{
    Build(L"multielements=\"false\"");
    Add(L"Ann Lee", L"ann@example.com");
    Add(L"Bob Stone", L"bob@example.com");
    // The count of two is one person plus the edit: Bob replaced Ann.
    ASSERT_EQ(2, picker->GetCount());
    EXPECT_EQ(L"Bob Stone", std::wstring(picker->GetItemAt(0)->GetText().GetData()));
    EXPECT_FALSE(picker->GetEdit()->IsVisible());
    picker->Remove(picker->GetItemAt(0));
    EXPECT_TRUE(picker->GetEdit()->IsVisible());
    EXPECT_EQ(picker->GetEdit(), window.Manager().GetFocus());
}
