// The meeting-number edit over its native window: its vocabulary, its markup name, typing, pasting and
// the personal-link mode, and the toolkit gallery that shows it: its row of edits, and what a screen
// reader reads of it.

#include "options/window/controls/MeetingNumberEditUI.h"
#include "options/window/controls/OptionsControls.h"
#include "platform/atl/ComInitialize.h"
#include "support/Clipboard.h"
#include "testing/GdiplusSession.h"
#include "testing/NativeEditInput.h"
#include "testing/PaintedPixels.h"
#include "testing/QuarnResources.h"
#include "testing/UiTestWindow.h"
#include "testing/gallery/AccessibleTree.h"
#include "testing/gallery/GalleryWindow.h"
#include "testing/quarn/QuarnTestIds.h"
#include "uitoolkit/controls/EditUI.h"
#include "uitoolkit/controls/RichEditUI.h"
#include "uitoolkit/controls/StandardControls.h"
#include "uitoolkit/core/DialogBuilder.h"
#include "uitoolkit/core/StackLayouts.h"

#include <gtest/gtest.h>

#include <string>

using namespace UiKit;
using testing_support::CUiTestWindow;

namespace
{

// The meeting-number edit between two edits, as the toolkit's edit tests lay them out.
class EditTest : public ::testing::Test
{
protected:
    // Builds a column of a plain edit, the meeting-number edit and another plain edit, each 30
    // high. `number` keeps the middle one for the tests.
    void SetUp() override
    {
        auto* root = new CVerticalLayoutUI;
        root->SetBkColor(0xFFFFFFFF);
        // The casts give the braced list a single element type.
        for (CNativeEditUI* control : {static_cast<CNativeEditUI*>(new CEditUI),
                                       static_cast<CNativeEditUI*>(number = new CMeetingNumberEditUI),
                                       static_cast<CNativeEditUI*>(new CEditUI)})
        {
            control->SetFixedHeight(30);
            root->Add(control);
        }
        // A failed window creation stops SetUp, and gtest then skips the test body.
        ASSERT_NE(nullptr, window.CreateShown(240, 120));
        window.Attach(root);
        window.PaintNow();
    }

    // Returns the native window of the focused control; the tests send keystrokes and messages to
    // it directly.
    HWND Focus(CNativeEditUI* control) { return testing_support::FocusNativeEdit(control); }
    static void Type(HWND hWnd, const std::wstring& keys) { testing_support::TypeChars(hWnd, keys); }
    static std::pair<int, int> Selection(HWND hWnd) { return testing_support::EditSelection(hWnd); }

    testing_support::CScaleGuard guard{100};
    CUiTestWindow window;
    CMeetingNumberEditUI* number = nullptr;
};

} // namespace

TEST(MeetingNumberEditAttributes, VocabularyFlagsAndSizes)
{
    testing_support::CScaleGuard guard(100);
    CMeetingNumberEditUI number;
    // The control answers only to its own interface name: a query for a plain "Edit" gets null.
    EXPECT_EQ(std::wstring(L"MeetingNumberEditUI"), number.GetClass());
    EXPECT_EQ(&number, number.GetInterface(L"MeetingNumberEdit"));
    EXPECT_EQ(nullptr, number.GetInterface(L"Edit"));
    // align="center" sets both the native ES_CENTER style and DT_CENTER for drawn text, and
    // numberonly adds ES_NUMBER.
    number.ApplyAttributeList(L"align=\"center\" supportvanityurl=\"true\" numberonly=\"true\"");
    EXPECT_EQ(UINT(ES_CENTER | ES_NUMBER), number.GetWindowStyls());
    EXPECT_TRUE(number.GetTextStyle() & DT_CENTER);
    EXPECT_TRUE(number.GetSupportVanityUrl());
    // These defaults match the 11 and 40 that CMeetingNumberText starts with.
    EXPECT_EQ(11, number.GetDefaultMaxNumLen());
    EXPECT_EQ(40, number.GetDefaultMaxUrlLen());
}

TEST(MeetingNumberEditFactory, MarkupNameMakesTheEdit)
{
    // Registering first lets CreateControl find the maker by its markup name. The control has no
    // parent here, so the test deletes it.
    RegisterOptionsControls();
    CControlUI* number = CPaintManagerUI::CreateControl(L"MeetingNumberEdit");
    ASSERT_NE(nullptr, number);
    EXPECT_NE(nullptr, number->GetInterface(L"MeetingNumberEdit"));
    delete number;
}

TEST_F(EditTest, MeetingNumberGroupsTypedAndPastedDigits)
{
    HWND native = Focus(number);
    ASSERT_NE(nullptr, native);
    wchar_t className[64] = {};
    ::GetClassNameW(native, className, 64);
    // The focused native window is the superclassed edit, not a plain "Edit".
    EXPECT_EQ(std::wstring(L"MeetingNumberEditWnd"), className);
    // Focusing alone sends no win_edit_start. Clearing afterwards leaves only the notifications
    // that typing sends.
    EXPECT_EQ(0u, window.Count(L"win_edit_start"));
    window.Notifications().clear();

    // Ten digits group 3-4-3, and the caret ends at 12, past the last digit with no separator
    // after it.
    Type(native, L"1234567890");
    EXPECT_EQ(std::wstring(L"123-4567-890"), number->GetText().GetData());
    EXPECT_EQ(std::make_pair(12, 12), Selection(native));
    // At least one textchanged comes for each accepted key.
    EXPECT_GE(window.Count(L"textchanged"), 10u);
    // The eleventh digit fills the field; the twelfth would make 12 characters and is dropped.
    Type(native, L"12");
    EXPECT_EQ(std::wstring(L"123-4567-8901"), number->GetText().GetData());

    // Inserting in the middle regroups and leaves the caret after the new digit.
    ::SendMessageW(native, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"123-456"));
    ::SendMessageW(native, EM_SETSEL, 1, 1);
    // The mode picked by the earlier typing stays, since the field is not empty. "1923456"
    // regroups as "192-3456", with the caret after two characters, at 2.
    Type(native, L"9");
    EXPECT_EQ(std::wstring(L"192-3456"), number->GetText().GetData());
    EXPECT_EQ(std::make_pair(2, 2), Selection(native));
    // '.' is not allowed in number mode, so the text stays the same.
    Type(native, L".");
    EXPECT_EQ(std::wstring(L"192-3456"), number->GetText().GetData());

    ::SendMessageW(native, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    // Pasted into an empty field, the https join link picks number mode, its query is cut and only
    // its digits remain.
    ASSERT_TRUE(CClipboardText::Write(L"https://join.orvantel.com/j/1234567890?pwd=x"));
    ::SendMessageW(native, WM_PASTE, 0, 0);
    EXPECT_EQ(std::wstring(L"123-4567-890"), number->GetText().GetData());

    // Down is a notification and does not move the caret; Return likewise.
    ::SendMessageW(native, EM_SETSEL, 4, 4);
    ::SendMessageW(native, WM_KEYDOWN, VK_DOWN, 0);
    ::SendMessageW(native, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(1u, window.Count(L"win_down_arrow_pressed"));
    EXPECT_EQ(1u, window.Count(L"return"));
    EXPECT_EQ(std::make_pair(4, 4), Selection(native));
}

TEST_F(EditTest, MeetingNumberPersonalLinkKeepsItsModeWhenShown)
{
    // Personal link names are allowed before anything is pasted.
    number->SetSupportVanityUrl(true);
    HWND native = Focus(number);
    ASSERT_NE(nullptr, native);
    ASSERT_TRUE(CClipboardText::Write(L"https://orvantel.com/my/2024.team"));
    ::SendMessageW(native, WM_PASTE, 0, 0);
    // The name follows the marker, so it is kept whole even though it starts with a digit, and the
    // field is in personal link mode.
    EXPECT_EQ(std::wstring(L"2024.team"), number->GetText().GetData());
    EXPECT_TRUE(number->IsVanityUrl());
    // If the shown text picked the mode again, "2024.team" would pick number mode from its leading
    // digit and 'x' would be rejected. The appended 'x' shows that the mode is kept.
    Type(native, L"x");
    EXPECT_EQ(std::wstring(L"2024.teamx"), number->GetText().GetData());

    // Ctrl+X and Ctrl+A are dropped; Backspace reaches the native edit.
    ::SendMessageW(native, WM_CHAR, 24, 0);
    ::SendMessageW(native, WM_CHAR, 1, 0);
    EXPECT_EQ(std::wstring(L"2024.teamx"), number->GetText().GetData());
    // Backspace removes the 'x' typed last, because the caret is at the end.
    Type(native, L"\b");
    EXPECT_EQ(std::wstring(L"2024.team"), number->GetText().GetData());
}

TEST(EditGallery, RowOfEditsBuildsFromItsLayout)
{
    testing_support::CScaleGuard guard(100);
    // Both registrations are needed so the builder can make the standard edits and the
    // meeting-number edit from markup.
    RegisterStandardControls();
    RegisterOptionsControls();
    // The library is loaded as a data file only, for its resources, and set as the toolkit's
    // resource module in place of the old one, which is restored afterwards.
    HMODULE quarn = ::LoadLibraryExW(L"Quarn.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, quarn);
    const HINSTANCE oldResources = CPaintManagerUI::GetResourceDll();
    CPaintManagerUI::SetResourceDll(quarn);
    {
        // The inner block destroys the window before the old resource module is restored and the
        // library is freed.
        CUiTestWindow window;
        ASSERT_NE(nullptr, window.CreateShown(480, 100));
        auto* root = new CVerticalLayoutUI;
        window.Attach(root);
        CDialogBuilder builder;
        // The row is built from the layout resource QUARN_TEST_UIKIT_GALLERY_EDITS of type "XML"
        // with the window's paint manager.
        CControlUI* row = builder.Create(QUARN_TEST_UIKIT_GALLERY_EDITS, L"XML", nullptr, &window.Manager());
        ASSERT_NE(nullptr, row);
        root->Add(row);
        window.PaintNow();
        auto* edit = static_cast<CEditUI*>(window.Manager().FindControl(L"gallery_edit"));
        auto* number = static_cast<CMeetingNumberEditUI*>(window.Manager().FindControl(L"gallery_meeting_number"));
        auto* rich = static_cast<CRichEditUI*>(window.Manager().FindControl(L"gallery_rich"));
        ASSERT_NE(nullptr, edit);
        ASSERT_NE(nullptr, number);
        ASSERT_NE(nullptr, rich);
        EXPECT_NE(nullptr, edit->GetInterface(L"Edit"));
        // The meeting-number edit in the layout shows its text grouped.
        EXPECT_EQ(std::wstring(L"123-4567-890"), number->GetText().GetData());
        EXPECT_NE(std::wstring::npos, std::wstring(rich->GetText().GetData()).find(L"https://orvantel.example/j/"));
        // The rich edit holds a join link and asks for link notifications.
        EXPECT_TRUE(rich->GetEventMask() & ENM_LINK);
        EXPECT_EQ(170, rich->GetPos().right - rich->GetPos().left);
        // Each edit paints its text.
        for (CControlUI* control : {static_cast<CControlUI*>(edit), static_cast<CControlUI*>(number),
                                    static_cast<CControlUI*>(rich)})
        {
            // Shrinking by 2 pixels on each side keeps each edit's border out of the measured
            // area.
            RECT rc = control->GetPos();
            ::InflateRect(&rc, -2, -2);
            const int ink = testing_support::InkIn(window, 480, 100, rc);
            EXPECT_GT(ink, 20) << control->GetClass();
        }
    }
    // This runs only after the window is gone.
    CPaintManagerUI::SetResourceDll(oldResources);
    ::FreeLibrary(quarn);
}

TEST(AccessibleGallery, TheMeetingNumberIsReadAsTheEditShowsIt)
{
    // COM must be initialized for AccessibleObjectFromWindow and the IAccessible calls that
    // follow.
    CComInitialize com;
    testing_support::CScaleGuard guard(100);
    testing_support::CGdiplusSession gdiplus;
    testing_support::CQuarnResources quarn;
    ASSERT_TRUE(quarn.Loaded());
    RegisterStandardControls();
    RegisterOptionsControls();
    CUiTestWindow window;
    ASSERT_NE(nullptr, window.CreateShown(480, 600));
    ASSERT_NE(nullptr, gallery::ShowGallery(window));
    // The accessible object of the window's client area is the root of the walk.
    CComPtr<IAccessible> top;
    ::AccessibleObjectFromWindow(window.GetHWND(), static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                 reinterpret_cast<void**>(&top));
    ASSERT_NE(nullptr, top.p);
    CControlUI* edit = window.Manager().FindControl(L"gallery_meeting_number");
    ASSERT_NE(nullptr, edit);
    const gallery::AccessibleNode* number = nullptr;
    const std::vector<gallery::AccessibleNode> nodes = gallery::WalkAccessibleTree(top);
    // The edit's own node is the one whose object is the control's proxy and whose child id is
    // CHILDID_SELF, not one of its children.
    for (const gallery::AccessibleNode& node : nodes)
        if (node.childId == CHILDID_SELF && node.object.IsEqualObject(edit->GetAccProxyObject()))
            number = &node;

    ASSERT_NE(nullptr, number);
    // A screen reader sees a text field.
    EXPECT_EQ(ROLE_SYSTEM_TEXT, number->role);
    // The name read is the text as the edit shows it, grouped.
    EXPECT_EQ(std::wstring(edit->GetText().GetData()), number->name);
    // A non-empty name keeps the comparison above from passing with two empty strings.
    EXPECT_FALSE(number->name.empty());
}
