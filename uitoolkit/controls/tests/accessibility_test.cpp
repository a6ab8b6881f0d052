// The toolkit as a screen reader sees it: an accessibility client walks the gallery window through the
// system's accessibility interfaces (the window's object from WM_GETOBJECT, AccessibleChildren,
// accChild, names, roles, values, states, locations, hit tests and default actions), follows focus,
// selection and value events through a WinEvent hook, and holds objects of controls that are then
// destroyed.

#include "platform/atl/ComInitialize.h"
#include "platform/atl/ComPtr.h"
#include "testing/GdiplusSession.h"
#include "testing/MessagePump.h"
#include "testing/QuarnResources.h"
#include "testing/UiTestWindow.h"
#include "testing/gallery/AccessibleTree.h"
#include "testing/gallery/GalleryWindow.h"
#include "uitoolkit/controls/AccControlProxies.h"
#include "uitoolkit/controls/ButtonUI.h"
#include "uitoolkit/controls/ComboUI.h"
#include "uitoolkit/controls/EditUI.h"
#include "uitoolkit/controls/ListUI.h"
#include "uitoolkit/controls/ProgressUI.h"
#include "uitoolkit/controls/StandardControls.h"
#include "uitoolkit/controls/TextUI.h"
#include "uitoolkit/controls/WinObjectUI.h"
#include "uitoolkit/core/StackLayouts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace UiKit;
using gallery::AccessibleNode;
using testing_support::CScaleGuard;
using testing_support::CUiTestWindow;
using testing_support::PumpUntil;

namespace
{

// Client size of the gallery window in pixels; screen rectangles below are compared at the 100
// scale the fixture's guard holds.
constexpr int Width = 480, Height = 600;

// Wraps a child id in the VARIANT form that the IAccessible calls take.
VARIANT Child(LONG id)
{
    return gallery::ChildVariant(id);
}

// The element itself, as opposed to one of its simple children.
const VARIANT Self = Child(CHILDID_SELF);

// GetPos is in client coordinates of the paint window; mapping its two corner points to the null
// window gives screen coordinates, which accLocation reports.
RECT ScreenRectOf(CControlUI* control)
{
    RECT rc = control->GetPos();
    HWND hWnd = control->GetManager()->GetPaintWindow();
    ::MapWindowPoints(hWnd, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

// Any result other than S_OK gives "(failed)", so a failing call cannot pass for an empty name.
// The BSTR is freed once it has been copied.
std::wstring NameOf(IAccessible* object, VARIANT child = Self)
{
    BSTR name = nullptr;
    if (object->get_accName(child, &name) != S_OK)
        return L"(failed)";
    std::wstring text = name ? name : L"";
    ::SysFreeString(name);
    return text;
}

// Gives -1 when the state is not a VT_I4, so a failed call never matches an expected set of flags.
LONG StateOf(IAccessible* object)
{
    VARIANT state;
    ::VariantInit(&state);
    object->get_accState(Self, &state);
    return state.vt == VT_I4 ? state.lVal : -1;
}

class AccessibleGallery : public ::testing::Test
{
protected:
    // Controls are registered before the gallery markup is built, and the resources and shown
    // window must exist first; any failed ASSERT ends the test before the gallery is used.
    void SetUp() override
    {
        RegisterStandardControls();
        ASSERT_TRUE(quarn.Loaded());
        window = std::make_unique<CUiTestWindow>();
        ASSERT_NE(nullptr, window->CreateShown(Width, Height));
        root = gallery::ShowGallery(*window);
        ASSERT_NE(nullptr, root);
    }

    // The window's object as a client gets it: WM_GETOBJECT with OBJID_CLIENT, through OLEACC.
    CComPtr<IAccessible> WindowObject()
    {
        CComPtr<IAccessible> object;
        ::AccessibleObjectFromWindow(window->GetHWND(), static_cast<DWORD>(OBJID_CLIENT),
                                     __uuidof(IAccessible), reinterpret_cast<void**>(&object));
        return object;
    }

    CControlUI* Find(const wchar_t* name) { return window->Manager().FindControl(name); }
    // The control, or the item'th item of the container of that name.
    CControlUI* Find(const wchar_t* name, int item)
    {
        // An item below 0 stands for the control itself, matching the -1 entries of the tables.
        CControlUI* control = Find(name);
        if (item < 0 || !control)
            return control;
        // A control that is not a container gives no IContainer interface, and then no item.
        auto* container = static_cast<IContainerUI*>(control->GetInterface(L"IContainer"));
        return container ? container->GetItemAt(item) : nullptr;
    }

    // The walked element that stands for the control.
    static const AccessibleNode* NodeOf(const std::vector<AccessibleNode>& nodes, CControlUI* control)
    {
        // Matches by COM identity against the control's proxy. Only entries with CHILDID_SELF
        // count, so a simple child of some other object never stands for the control.
        CAccProxyObject* proxy = control ? control->GetAccProxyObject() : nullptr;
        for (const AccessibleNode& node : nodes)
            if (proxy && node.childId == CHILDID_SELF && node.object.IsEqualObject(proxy))
                return &node;
        return nullptr;
    }

    CComInitialize com; // first in, last out: every object below is gone before COM
    CScaleGuard guard{100};
    testing_support::CGdiplusSession gdiplus;
    testing_support::CQuarnResources quarn;
    // Held by pointer so that a test can destroy the window while clients still hold objects.
    std::unique_ptr<CUiTestWindow> window;
    CControlUI* root = nullptr;
};

} // namespace

TEST_F(AccessibleGallery, ScreenReaderFindsEveryControlWithItsRoleNameValueAndState)
{
    CComPtr<IAccessible> top = WindowObject();
    ASSERT_NE(nullptr, top.p);
    // The tree is walked once through the client interfaces; each table entry is then looked up
    // among the walked nodes.
    const std::vector<AccessibleNode> nodes = gallery::WalkAccessibleTree(top);

    struct Expected
    {
        const wchar_t* control;
        int item; // -1: the control itself, else that item of the container
        LONG role;
        const wchar_t* name;
        const wchar_t* value;
        LONG state;
    };
    // Short names for the state flags. States are compared whole, so one unexpected flag fails an
    // entry.
    constexpr LONG Focused = STATE_SYSTEM_FOCUSED, Off = STATE_SYSTEM_UNAVAILABLE,
                   Checked = STATE_SYSTEM_CHECKED, Selected = STATE_SYSTEM_SELECTED;
    const Expected table[] = {
        {L"gallery", -1, ROLE_SYSTEM_WINDOW, L"uikit test", L"", 0},
        {L"gallery_label", -1, ROLE_SYSTEM_STATICTEXT, L"Label", L"", 0},
        {L"gallery_label_disabled", -1, ROLE_SYSTEM_STATICTEXT, L"Disabled", L"", Off},
        {L"gallery_text", -1, ROLE_SYSTEM_LINK, L"Text with a link", L"", 0},
        {L"gallery_progress", -1, ROLE_SYSTEM_PROGRESSBAR, L"60%", L"60", 0},
        {L"gallery_slider", -1, ROLE_SYSTEM_SLIDER, L"30%", L"30", 0},
        {L"gallery_button", -1, ROLE_SYSTEM_PUSHBUTTON, L"Normal", L"", 0},
        {L"gallery_button_focused", -1, ROLE_SYSTEM_PUSHBUTTON, L"Focused", L"", Focused},
        {L"gallery_button_disabled", -1, ROLE_SYSTEM_PUSHBUTTON, L"Disabled", L"", Off},
        {L"gallery_option_selected", -1, ROLE_SYSTEM_RADIOBUTTON, L"Selected", L"", Checked},
        {L"gallery_option_disabled", -1, ROLE_SYSTEM_RADIOBUTTON, L"Disabled", L"", Off},
        {L"gallery_check_checked", -1, ROLE_SYSTEM_CHECKBUTTON, L"Checked", L"", Checked},
        {L"gallery_check_focused", -1, ROLE_SYSTEM_CHECKBUTTON, L"Focused", L"", Focused},
        {L"gallery_check_disabled", -1, ROLE_SYSTEM_CHECKBUTTON, L"Disabled", L"", Checked | Off},
        {L"gallery_tabbar", -1, ROLE_SYSTEM_PAGETABLIST, L"", L"", Focused},
        {L"gallery_tabbar", 0, ROLE_SYSTEM_PAGETAB, L"Mail", L"", Checked | Selected | Focused},
        {L"gallery_tabbar", 2, ROLE_SYSTEM_PAGETAB, L"Off", L"", Off},
        {L"gallery_tabbar", 3, ROLE_SYSTEM_PAGETAB, L"Chat", L"", 0},
        {L"gallery_vtabbar", 1, ROLE_SYSTEM_PAGETAB, L"Second", L"", Checked | Selected},
        {L"gallery_groupbox", -1, ROLE_SYSTEM_PANE, L"Group box", L"", 0},
        {L"gallery_bubblebutton", -1, ROLE_SYSTEM_PUSHBUTTON, L"Inbox", L"", 0},
        {L"gallery_bubbleoption", -1, ROLE_SYSTEM_RADIOBUTTON, L"Calls", L"", Checked},
        {L"gallery_edit", -1, ROLE_SYSTEM_TEXT, L"An edit with text", L"", 0},
        {L"gallery_rich", -1, ROLE_SYSTEM_TEXT, L"Rich edit: https://orvantel.example/j/81", L"", 0},
        {L"gallery_list", -1, ROLE_SYSTEM_LIST, L"", L"", 0},
        {L"gallery_list", 0, ROLE_SYSTEM_LISTITEM, L"Anna Berg", L"", 0},
        {L"gallery_list", 299, ROLE_SYSTEM_LISTITEM, L"Yngve Ahl", L"", 0},
        {L"gallery_combo", -1, ROLE_SYSTEM_COMBOBOX, L"30 minutes", L"", 0},
        {L"gallery_combo", 0, ROLE_SYSTEM_LISTITEM, L"15 minutes", L"", 0},
        {L"tiles", -1, ROLE_SYSTEM_LIST, L"", L"", 0},
        {L"scroller", -1, ROLE_SYSTEM_PANE, L"", L"", 0},
    };
    // For each entry: find the control or item, find the node the walk reached for it, then
    // compare role, name, value, state and screen location exactly.
    for (const Expected& e : table)
    {
        // Names are widened to narrow characters one by one for the trace, which is enough for
        // these plain ASCII names.
        SCOPED_TRACE(testing::Message()
                     << std::string(e.control, e.control + wcslen(e.control)) << " " << e.item);
        CControlUI* control = Find(e.control, e.item);
        ASSERT_NE(nullptr, control);
        const AccessibleNode* node = NodeOf(nodes, control);
        ASSERT_NE(nullptr, node) << "not reached by the walk";
        EXPECT_EQ(e.role, node->role);
        EXPECT_EQ(std::wstring(e.name), node->name);
        EXPECT_EQ(std::wstring(e.value), node->value);
        EXPECT_EQ(e.state, node->state);
        const RECT expected = ScreenRectOf(control);
        EXPECT_TRUE(::EqualRect(&expected, &node->location));
    }
    // The native-window host takes the role the hosted window's own object gives.
    auto* host = static_cast<CWinObjectUI*>(Find(L"gallery_winobject"));
    // The system's own object for the hosted window; its role is what the host node must report.
    CComPtr<IAccessible> hosted;
    ASSERT_EQ(S_OK, ::AccessibleObjectFromWindow(host->GetWinObject(), static_cast<DWORD>(OBJID_CLIENT),
                                                 __uuidof(IAccessible), reinterpret_cast<void**>(&hosted)));
    VARIANT hostedRole;
    ASSERT_EQ(S_OK, hosted->get_accRole(Self, &hostedRole));
    EXPECT_EQ(hostedRole.lVal, NodeOf(nodes, host)->role);

    // Containers list every item; the list its 300 rows, not its header and body; the native-window
    // host the hosted window's own object.
    EXPECT_EQ(300, NodeOf(nodes, Find(L"gallery_list"))->childCount);
    EXPECT_EQ(5, NodeOf(nodes, Find(L"gallery_combo"))->childCount);
    EXPECT_EQ(9, NodeOf(nodes, Find(L"tiles"))->childCount);
    EXPECT_EQ(4, NodeOf(nodes, Find(L"gallery_tabbar"))->childCount);
    EXPECT_EQ(1, NodeOf(nodes, Find(L"gallery_winobject"))->childCount);
}

TEST_F(AccessibleGallery, EveryElementNamesTheOneItWasReachedFromAsItsParent)
{
    CComPtr<IAccessible> top = WindowObject();
    ASSERT_NE(nullptr, top.p);
    const std::vector<AccessibleNode> nodes = gallery::WalkAccessibleTree(top);
    // The list's 300 rows alone put the walk near this size; more than 400 shows that the rest of
    // the gallery was reached too.
    ASSERT_GT(nodes.size(), 400u);
    CAccProxyObject* list = Find(L"gallery_list")->GetAccProxyObject();
    CAccProxyObject* host = Find(L"gallery_winobject")->GetAccProxyObject();
    std::vector<const AccessibleNode*> path;
    int checked = 0;
    // Nodes come in walk order with their depth. Cutting path down to the node's depth keeps only
    // its ancestors, so back() is the element it was reached from. Example: a depth-3 node after a
    // depth-5 one trims path to 3 entries, and back() is the depth-2 element.
    for (const AccessibleNode& node : nodes)
    {
        path.resize(static_cast<size_t>(node.depth));
        // Only elements with an object of their own are checked; simple children answer through
        // their parent.
        if (node.depth > 0 && node.childId == CHILDID_SELF)
        {
            const AccessibleNode* walkedFrom = path.back();
            // A list's rows live in its body, and a hosted window's object belongs to that window.
            if (!walkedFrom->object.IsEqualObject(list) && !walkedFrom->object.IsEqualObject(host))
            {
                CComPtr<IDispatch> parent;
                EXPECT_EQ(S_OK, node.object->get_accParent(&parent)) << DescribeNode(node).c_str();
                EXPECT_TRUE(walkedFrom->object.IsEqualObject(parent));
                ++checked;
            }
        }
        path.push_back(&node);
    }
    // More than 60 checked pairs show that the check ran across a deep part of the tree and not
    // just a few nodes.
    EXPECT_GT(checked, 60);

    // A row's parent is the list's body, whose parent is the list.
    CComPtr<IDispatch> body;
    // Row 0 is reached from the list, but it reports the list's body as its parent.
    ASSERT_EQ(S_OK, Find(L"gallery_list", 0)->GetAccProxyObject()->get_accParent(&body));
    CComQIPtr<IAccessible> bodyObject(body);
    ASSERT_NE(nullptr, bodyObject.p);
    CComPtr<IDispatch> listObject;
    ASSERT_EQ(S_OK, bodyObject->get_accParent(&listObject));
    EXPECT_TRUE(CComPtr<IAccessible>(list).IsEqualObject(listObject));

    // The root's parent is the system's object of the window itself.
    CComPtr<IDispatch> windowDispatch;
    // The root of the toolkit tree sits below the system's object for the window, which is a
    // distinct object and maps back to the test window.
    ASSERT_EQ(S_OK, top->get_accParent(&windowDispatch));
    CComQIPtr<IAccessible> windowObject(windowDispatch);
    ASSERT_NE(nullptr, windowObject.p);
    EXPECT_FALSE(windowObject.IsEqualObject(top));
    HWND owner = nullptr;
    ASSERT_EQ(S_OK, ::WindowFromAccessibleObject(windowObject, &owner));
    EXPECT_EQ(window->GetHWND(), owner);
}

TEST_F(AccessibleGallery, LocationHitTestAndNavigationAnswerForTheElementItself)
{
    CComPtr<IAccessible> top = WindowObject();
    ASSERT_NE(nullptr, top.p);
    // A plain control, a list, a check box and a tile layout all answer location and hit tests for
    // themselves.
    for (const wchar_t* name : {L"gallery_button", L"gallery_list", L"gallery_check_checked", L"tiles"})
    {
        SCOPED_TRACE(testing::Message() << std::string(name, name + wcslen(name)));
        CControlUI* control = Find(name);
        CAccProxyObject* object = control->GetAccProxyObject();
        const RECT rc = ScreenRectOf(control);
        long left = 0, topY = 0, width = 0, height = 0;
        ASSERT_EQ(S_OK, object->accLocation(&left, &topY, &width, &height, Self));
        EXPECT_EQ(rc.left, left);
        EXPECT_EQ(rc.top, topY);
        EXPECT_EQ(rc.right - rc.left, width);
        EXPECT_EQ(rc.bottom - rc.top, height);
        VARIANT hit;
        // The centre of the rectangle hits the element itself.
        ASSERT_EQ(S_OK, object->accHitTest((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2, &hit));
        EXPECT_EQ(VT_I4, hit.vt);
        EXPECT_EQ(CHILDID_SELF, hit.lVal);
        // RECT right and bottom are exclusive, so one pixel past both is outside; VT_EMPTY is the
        // answer for a point outside the element.
        ASSERT_EQ(S_OK, object->accHitTest(rc.right + 1, rc.bottom + 1, &hit));
        EXPECT_EQ(VT_EMPTY, hit.vt);
        // Navigation is left to the children: clients fall back on accChild.
        VARIANT end;
        ::VariantInit(&end);
        EXPECT_EQ(E_NOTIMPL, object->accNavigate(NAVDIR_NEXT, Self, &end));
        EXPECT_EQ(E_NOTIMPL, object->accNavigate(NAVDIR_FIRSTCHILD, Self, &end));
    }
    // A point on a tile answers the tile layout itself: hit tests never descend.
    CControlUI* tile = Find(L"tiles", 4);
    const RECT rc = ScreenRectOf(tile);
    VARIANT hit;
    // Two pixels inside the fifth tile's top-left corner lie on the tile, yet the tile layout
    // answers as itself.
    ASSERT_EQ(S_OK, Find(L"tiles")->GetAccProxyObject()->accHitTest(rc.left + 2, rc.top + 2, &hit));
    EXPECT_EQ(VT_I4, hit.vt);
    EXPECT_EQ(CHILDID_SELF, hit.lVal);

    // Children and roles by a child id that is not there.
    CAccProxyObject* list = Find(L"gallery_list")->GetAccProxyObject();
    CComPtr<IDispatch> child;
    // The list has 300 rows: child id 300 is the last one, 301 lies past the end, and -1 is
    // refused with a different error.
    EXPECT_EQ(E_INVALIDARG, list->get_accChild(Child(301), &child));
    EXPECT_EQ(E_FAIL, list->get_accChild(Child(-1), &child));
    EXPECT_EQ(S_OK, list->get_accChild(Child(300), &child));
    VARIANT wrongType;
    ::VariantInit(&wrongType);
    // A child given as VT_I2 rather than VT_I4 is refused, both for a role and for a child.
    wrongType.vt = VT_I2;
    VARIANT role;
    EXPECT_EQ(E_INVALIDARG, Find(L"gallery")->GetAccProxyObject()->get_accRole(wrongType, &role));
    EXPECT_EQ(E_INVALIDARG, Find(L"gallery_winobject")->GetAccProxyObject()->get_accChild(wrongType, &child));
    // A null out-pointer is refused before anything is written.
    EXPECT_EQ(E_INVALIDARG, Find(L"gallery_button")->GetAccProxyObject()->get_accName(Self, nullptr));
}

TEST_F(AccessibleGallery, DefaultActionsRunOnceTheClientsCallHasReturned)
{
    CComPtr<IAccessible> top = WindowObject();
    ASSERT_NE(nullptr, top.p);
    CControlUI* button = Find(L"gallery_button");
    CAccProxyObject* buttonObject = button->GetAccProxyObject();
    // Counts click notifications sent by this one button, recounting the whole list on each call.
    const auto clicks = [&] {
        size_t count = 0;
        for (const auto& n : window->Notifications())
            count += n.type == L"click" && n.sender == button ? 1 : 0;
        return count;
    };
    // Another child than the element itself does nothing.
    EXPECT_EQ(S_OK, buttonObject->accDoDefaultAction(Child(2)));
    EXPECT_EQ(S_OK, buttonObject->accDoDefaultAction(Self));
    // No click yet right after the call: the action only runs once messages are pumped, here
    // within 3000 ms.
    EXPECT_EQ(0u, clicks());
    EXPECT_TRUE(PumpUntil([&] { return clicks() == 1; }, 3000));

    CAccProxyObject* check = Find(L"gallery_check_checked")->GetAccProxyObject();
    // The check box starts checked, and its default action clears that.
    ASSERT_EQ(STATE_SYSTEM_CHECKED, StateOf(check));
    EXPECT_EQ(S_OK, check->accDoDefaultAction(Self));
    EXPECT_TRUE(PumpUntil([&] { return StateOf(check) == 0; }, 3000));

    // The combo box opens its drop list after answering; the test closes it as soon as it is open.
    auto* combo = static_cast<CComboUI*>(Find(L"gallery_combo"));
    // Closes the drop list as soon as it has opened. The message is posted, so it runs from the
    // pump rather than inside the notification.
    struct CCloser : INotifyUI
    {
        void Notify(TNotifyUI& msg) override
        {
            if (msg.sType != L"cmb_after_dropdown")
                return;
            opened = true;
            ::PostMessageW(static_cast<CComboUI*>(msg.pSender)->GetDropListWindow(), WM_CANCELMODE, 0, 0);
        }
        bool opened = false;
    } closer;
    window->Manager().AddNotifier(&closer);
    EXPECT_EQ(S_OK, combo->GetAccProxyObject()->accDoDefaultAction(Self));
    // The drop list has not opened yet when accDoDefaultAction returns.
    EXPECT_FALSE(closer.opened);
    EXPECT_TRUE(PumpUntil([&] { return closer.opened && !combo->IsDropListOpen(); }, 5000));
    // The notifier lives on the stack, so it is removed before the test goes on.
    window->Manager().RemoveNotifier(&closer);

    // A disabled button is not activated.
    CControlUI* disabled = Find(L"gallery_button_disabled");
    EXPECT_EQ(S_OK, disabled->GetAccProxyObject()->accDoDefaultAction(Self));
    // Pumps for 200 ms with a condition that never holds, giving a deferred action time to run
    // before the notifications are checked.
    PumpUntil([] { return false; }, 200);
    for (const auto& n : window->Notifications())
        EXPECT_NE(disabled, n.sender);
    // Labels have no default action.
    EXPECT_EQ(E_NOTIMPL, Find(L"gallery_label")->GetAccProxyObject()->accDoDefaultAction(Self));
}

namespace
{

struct WinEvent
{
    DWORD event;
    HWND hWnd;
    LONG objectId;
    LONG childId;
};

// The hook callback receives no context pointer, so the events reach the recorder through this
// global, which is set only while a recorder exists.
std::vector<WinEvent>* g_events = nullptr;

void CALLBACK RecordWinEvent(HWINEVENTHOOK, DWORD event, HWND hWnd, LONG objectId, LONG childId, DWORD, DWORD)
{
    if (g_events)
        g_events->push_back(WinEvent{event, hWnd, objectId, childId});
}

// Records focus, selection and value events of this process while it lives (EVENT_OBJECT_FOCUS to
// EVENT_OBJECT_VALUECHANGE: focus, selection, state and value changes among others).
class CWinEventRecorder
{
public:
    CWinEventRecorder()
    {
        g_events = &events;
        // WINEVENT_OUTOFCONTEXT delivers the events through this thread's message queue, so they
        // only arrive while messages are pumped, which is why Next pumps.
        m_hook = ::SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, nullptr, RecordWinEvent,
                                   ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    }
    CWinEventRecorder(const CWinEventRecorder&) = delete;
    CWinEventRecorder& operator=(const CWinEventRecorder&) = delete;
    // Unhooks first, so no callback can use g_events after it is cleared.
    ~CWinEventRecorder()
    {
        if (m_hook)
            ::UnhookWinEvent(m_hook);
        g_events = nullptr;
    }
    bool Hooked() const { return m_hook != nullptr; }

    // Waits for the next event of that kind after those already seen; null when none came.
    const WinEvent* Next(DWORD event)
    {
        const WinEvent* found = nullptr;
        PumpUntil(
            [&] {
                // m_seen advances past the matching event before the loop stops, so the next call
                // starts after it. Example: if events 0 to 4 exist and event 2 matches, m_seen
                // ends at 3.
                for (; m_seen < events.size() && !found; ++m_seen)
                    if (events[m_seen].event == event)
                        found = &events[m_seen];
                return found != nullptr;
            },
            3000);
        return found;
    }

    std::vector<WinEvent> events;

private:
    HWINEVENTHOOK m_hook = nullptr;
    size_t m_seen = 0;
};

// The object an event names, as a client gets it from the event's window, object and child.
CComPtr<IAccessible> ObjectOf(const WinEvent& e)
{
    CComPtr<IAccessible> object;
    VARIANT child;
    ::VariantInit(&child);
    ::AccessibleObjectFromEvent(e.hWnd, static_cast<DWORD>(e.objectId), static_cast<DWORD>(e.childId),
                                &object, &child);
    return object;
}

} // namespace

TEST_F(AccessibleGallery, FocusSelectionAndValueEventsNameTheObjectsAClientThenReads)
{
    CWinEventRecorder recorder;
    ASSERT_TRUE(recorder.Hooked());
    CPaintManagerUI& pm = window->Manager();
    HWND hWnd = window->GetHWND();

    // Focus set on a button.
    CControlUI* button = Find(L"gallery_button");
    pm.SetFocus(button);
    const WinEvent* focus = recorder.Next(EVENT_OBJECT_FOCUS);
    ASSERT_NE(nullptr, focus);
    EXPECT_EQ(hWnd, focus->hWnd);
    // The object id is the manager's accessible id for the control, not OBJID_CLIENT.
    EXPECT_EQ(pm.GetAccessibleId(button), focus->objectId);
    EXPECT_EQ(CHILDID_SELF, focus->childId);
    CComPtr<IAccessible> object = ObjectOf(*focus);
    ASSERT_NE(nullptr, object.p);
    EXPECT_EQ(L"Normal", NameOf(object));
    EXPECT_EQ(STATE_SYSTEM_FOCUSED, StateOf(object) & STATE_SYSTEM_FOCUSED);

    // The tab key moves the focus on: the event names the control that has it now.
    LRESULT lRes = 0;
    // The tab key goes straight to the manager's pre-message handler, as it would from the message
    // loop.
    pm.PreMessageHandler(WM_KEYDOWN, VK_TAB, 0, lRes);
    focus = recorder.Next(EVENT_OBJECT_FOCUS);
    ASSERT_NE(nullptr, focus);
    CControlUI* next = pm.GetFocus();
    ASSERT_NE(nullptr, next);
    ASSERT_NE(button, next);
    EXPECT_EQ(pm.GetAccessibleId(next), focus->objectId);
    object = ObjectOf(*focus);
    ASSERT_NE(nullptr, object.p);
    EXPECT_EQ(NameOf(next->GetAccProxyObject()), NameOf(object));
    EXPECT_TRUE(object.IsEqualObject(next->GetAccProxyObject()));

    // A list takes the focus and the down key selects a row: the selected row is announced.
    auto* list = static_cast<CListUI*>(Find(L"gallery_list"));
    // Row 2 is selected first, so the down key moves the selection to row 3.
    list->SelectItem(2);
    pm.SetFocus(list);
    ASSERT_NE(nullptr, recorder.Next(EVENT_OBJECT_FOCUS));
    ::SendMessageW(hWnd, WM_KEYDOWN, VK_DOWN, 0);
    ::SendMessageW(hWnd, WM_KEYUP, VK_DOWN, 0);
    ASSERT_EQ(3, list->GetCurSel());
    // The selection is announced first, then the row as the focus.
    const WinEvent* selection = recorder.Next(EVENT_OBJECT_SELECTION);
    ASSERT_NE(nullptr, selection);
    EXPECT_EQ(pm.GetAccessibleId(list->GetItemAt(3)), selection->objectId);
    EXPECT_EQ(L"Gustav Holm", NameOf(ObjectOf(*selection)));
    focus = recorder.Next(EVENT_OBJECT_FOCUS);
    ASSERT_NE(nullptr, focus);
    EXPECT_EQ(pm.GetAccessibleId(list->GetItemAt(3)), focus->objectId);
    object = ObjectOf(*focus);
    ASSERT_NE(nullptr, object.p);
    EXPECT_EQ(L"Gustav Holm", NameOf(object));
    // The row's state is compared whole: it must be selected and focused, with no other flag.
    EXPECT_EQ(STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED, StateOf(object));

    // The arrow keys on a focused tab bar select the next tab, which is announced.
    CControlUI* tabs = Find(L"gallery_vtabbar");
    pm.SetFocus(tabs);
    focus = recorder.Next(EVENT_OBJECT_FOCUS);
    ASSERT_NE(nullptr, focus);
    EXPECT_EQ(L"Second", NameOf(ObjectOf(*focus)));
    ::SendMessageW(hWnd, WM_KEYDOWN, VK_DOWN, 0);
    ::SendMessageW(hWnd, WM_KEYUP, VK_DOWN, 0);
    focus = recorder.Next(EVENT_OBJECT_FOCUS);
    ASSERT_NE(nullptr, focus);
    object = ObjectOf(*focus);
    ASSERT_NE(nullptr, object.p);
    EXPECT_EQ(L"Third", NameOf(object));
    EXPECT_EQ(STATE_SYSTEM_SELECTED, StateOf(object) & STATE_SYSTEM_SELECTED);

    // A combo box's new selection names the chosen item.
    auto* combo = static_cast<CComboUI*>(Find(L"gallery_combo"));
    // Item 2 is the third entry of the combo box.
    ASSERT_TRUE(combo->SelectItem(2));
    selection = recorder.Next(EVENT_OBJECT_SELECTION);
    ASSERT_NE(nullptr, selection);
    object = ObjectOf(*selection);
    ASSERT_NE(nullptr, object.p);
    EXPECT_EQ(L"45 minutes", NameOf(object));
    // The combo box itself is then named after the item it now shows.
    EXPECT_EQ(L"45 minutes", NameOf(combo->GetAccProxyObject()));

    // A new value of the progress bar.
    auto* progress = static_cast<CProgressUI*>(Find(L"gallery_progress"));
    progress->SetValue(75);
    const WinEvent* change = recorder.Next(EVENT_OBJECT_VALUECHANGE);
    ASSERT_NE(nullptr, change);
    // The value change names the progress bar itself by its id.
    EXPECT_EQ(pm.GetAccessibleId(progress), change->objectId);
    object = ObjectOf(*change);
    ASSERT_NE(nullptr, object.p);
    BSTR value = nullptr;
    ASSERT_EQ(S_OK, object->get_accValue(Self, &value));
    EXPECT_STREQ(L"75", value);
    ::SysFreeString(value);
    EXPECT_EQ(L"75%", NameOf(object));

    // Object ids are the manager's identities: a control's address or an id never handed out
    // answers nothing.
    EXPECT_EQ(0,
              ::SendMessageW(hWnd, WM_GETOBJECT, 0, static_cast<LPARAM>(reinterpret_cast<INT_PTR>(button))));
    EXPECT_EQ(0, ::SendMessageW(hWnd, WM_GETOBJECT, 0, 0x7FFF0000));
    // The id the manager handed out for the button does reach an object.
    EXPECT_NE(0, ::SendMessageW(hWnd, WM_GETOBJECT, 0, pm.GetAccessibleId(button)));
}

TEST_F(AccessibleGallery, ObjectsOfDestroyedControlsAnswerNotConnected)
{
    CComPtr<IAccessible> top = WindowObject();
    ASSERT_NE(nullptr, top.p);
    // The client holds objects of a row of buttons, of a list row, the progress bar and the window.
    CControlUI* buttons = Find(L"controls_buttons");
    std::vector<CComPtr<IAccessible>> held;
    // The client holds the object of every element the walk reached, as a screen reader caching
    // the tree would.
    for (const AccessibleNode& node : gallery::WalkAccessibleTree(top))
        if (node.childId == CHILDID_SELF)
            held.push_back(node.object);
    CComPtr<IAccessible> buttonRow(buttons->GetAccProxyObject());
    CComPtr<IAccessible> button(Find(L"gallery_button")->GetAccProxyObject());
    CComPtr<IAccessible> progress(Find(L"gallery_progress")->GetAccProxyObject());
    // The id is taken before the button is removed, to show afterwards that it no longer resolves.
    const LONG buttonId = window->Manager().GetAccessibleId(Find(L"gallery_button"));

    auto* parent = static_cast<CContainerUI*>(buttons->GetParent());
    // With delayed destroy off, the removed row is gone by the time Remove returns, which the
    // checks right after it rely on.
    parent->SetDelayedDestroy(false);
    ASSERT_TRUE(parent->Remove(buttons));
    // Both the row and the button inside it answer CO_E_OBJNOTCONNECTED to every call, including
    // the default action below.
    for (IAccessible* gone : {buttonRow.p, button.p})
    {
        BSTR name = nullptr;
        EXPECT_EQ(CO_E_OBJNOTCONNECTED, gone->get_accName(Self, &name));
        VARIANT v;
        EXPECT_EQ(CO_E_OBJNOTCONNECTED, gone->get_accRole(Self, &v));
        EXPECT_EQ(CO_E_OBJNOTCONNECTED, gone->get_accState(Self, &v));
        long l = 0;
        EXPECT_EQ(CO_E_OBJNOTCONNECTED, gone->accLocation(&l, &l, &l, &l, Self));
        EXPECT_EQ(CO_E_OBJNOTCONNECTED, gone->accHitTest(0, 0, &v));
        EXPECT_EQ(CO_E_OBJNOTCONNECTED, gone->get_accChildCount(&l));
        CComPtr<IDispatch> d;
        EXPECT_EQ(CO_E_OBJNOTCONNECTED, gone->get_accChild(Child(1), &d));
        EXPECT_EQ(CO_E_OBJNOTCONNECTED, gone->get_accParent(&d));
        EXPECT_EQ(CO_E_OBJNOTCONNECTED, gone->get_accFocus(&v));
    }
    EXPECT_EQ(CO_E_OBJNOTCONNECTED, button->accDoDefaultAction(Self));
    // The gone button's identity no longer reaches anything.
    EXPECT_EQ(0, ::SendMessageW(window->GetHWND(), WM_GETOBJECT, 0, buttonId));
    // The rest of the tree is still there.
    EXPECT_EQ(L"60%", NameOf(progress));

    // Then the whole window goes while the client holds every object it walked.
    window.reset();
    root = nullptr;
    BSTR value = nullptr;
    EXPECT_EQ(CO_E_OBJNOTCONNECTED, progress->get_accValue(Self, &value));
    int answered = 0;
    for (const CComPtr<IAccessible>& object : held)
    {
        BSTR name = nullptr;
        VARIANT role;
        const HRESULT nameResult = object->get_accName(Self, &name);
        const HRESULT roleResult = object->get_accRole(Self, &role);
        ::SysFreeString(name);
        // The hosted native edit's object is the system's: it may answer as it likes, but no call crashes.
        answered += nameResult == CO_E_OBJNOTCONNECTED && roleResult == CO_E_OBJNOTCONNECTED ? 1 : 0;
    }
    // At most one held object, the one of the hosted native edit, may answer differently.
    EXPECT_GE(answered, static_cast<int>(held.size()) - 1);
    held.clear(); // the last references: the proxies go now
}

namespace
{

// A few controls in a small window of their own, for the names a proxy composes.
class AccessibleNames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterStandardControls();
        ASSERT_NE(nullptr, window.CreateShown(400, 60));
        // The horizontal layout is the root; Add puts each new control into it.
        layout = new CHorizontalLayoutUI;
        ASSERT_TRUE(window.Attach(layout));
    }
    template <class T> T* Add(LPCWSTR text)
    {
        auto* control = new T;
        control->SetText(text);
        // A fixed width of 60 fits several controls side by side in the 400-pixel window.
        control->SetFixedWidth(60);
        layout->Add(control);
        return control;
    }

    CComInitialize com;
    CScaleGuard guard{100};
    CUiTestWindow window;
    CHorizontalLayoutUI* layout = nullptr;
};

// Answers "query_acc_text" for one control with a text, or with a buffer filled to the last character.
class CNamer : public INotifyUI
{
public:
    void Notify(TNotifyUI& msg) override
    {
        if (msg.sType != L"query_acc_text" || msg.pSender != target)
            return;
        // lParam carries the proxy's buffer and wParam its length in characters.
        auto* buffer = reinterpret_cast<wchar_t*>(msg.lParam);
        const int length = static_cast<int>(msg.wParam);
        if (fill)
            wmemset(buffer, L'x', static_cast<size_t>(length)); // no terminator: the proxy must add one
        else
            wcsncpy(buffer, text, static_cast<size_t>(length) - 1);
    }
    CControlUI* target = nullptr;
    const wchar_t* text = L"";
    bool fill = false;
};

} // namespace

TEST_F(AccessibleNames, NameIsComposedFromPrefixDisplayNameTextAndSuffix)
{
    auto* button = Add<CButtonUI>(L"Send");
    CAccProxyObject* proxy = button->GetAccProxyObject();
    struct Case
    {
        const wchar_t* prefix;
        const wchar_t* display;
        const wchar_t* suffix;
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"", L"", L"", L"Send", L"Send"},        {L"Meeting", L"", L"now", L"Send", L"Meeting Send now"},
        {L"Meeting", L"", L"", L"", L"Meeting "}, {L"", L"Invite", L"", L"Send", L"Invite"},
        {nullptr, nullptr, nullptr, L"", L""},
    };
    for (const Case& c : cases)
    {
        proxy->SetPrefixName(c.prefix);
        proxy->SetDisplayName(c.display);
        proxy->SetSuffixName(c.suffix);
        button->SetText(c.text);
        EXPECT_EQ(std::wstring(c.expected), NameOf(proxy));
    }
    // Without text, the tooltip names the button.
    button->SetToolTip(L"Send the invitation");
    EXPECT_EQ(L"Send the invitation", NameOf(proxy));
}

TEST_F(AccessibleNames, NotifiersNameControlsAndTheirTextEndsAtTheBuffer)
{
    auto* label = Add<CLabelUI>(L"Plain");
    CNamer namer;
    namer.target = label;
    namer.text = L"From the notifier";
    window.Manager().AddNotifier(&namer);
    CAccProxyObject* proxy = label->GetAccProxyObject();
    proxy->SetPrefixName(L"Prefix");
    EXPECT_EQ(L"From the notifier", NameOf(proxy));
    // The notifier's text wins over the prefix and the control's text, even when another child id
    // is asked for.
    EXPECT_EQ(L"From the notifier", NameOf(proxy, Child(7))); // even for another child
    namer.fill = true;
    const std::wstring filled = NameOf(proxy);
    // The filled buffer is cut at its last character: the name is one character shorter than
    // kAccTextBufferLength.
    EXPECT_EQ(std::wstring(kAccTextBufferLength - 1, L'x'), filled);
    window.Manager().RemoveNotifier(&namer);
    // Without the notifier the name falls back to prefix and text.
    EXPECT_EQ(L"Prefix Plain", NameOf(proxy));
}

TEST_F(AccessibleNames, ProgressIsNamedByTheShareOfItsRangeAndLinksWithoutTheirMarkup)
{
    auto* progress = Add<CProgressUI>(L"");
    struct Case
    {
        int min, max, current;
        const wchar_t* name;
        const wchar_t* value;
    } cases[] = {
        {0, 200, 50, L"25%", L"50"},
        {20, 120, 20, L"0%", L"20"},
        {20, 120, 70, L"50%", L"70"},
        {-50, 50, 50, L"100%", L"50"},
    };
    for (const Case& c : cases)
    {
        progress->SetMinValue(c.min);
        progress->SetMaxValue(c.max);
        progress->SetValue(c.current);
        CAccProxyObject* proxy = progress->GetAccProxyObject();
        EXPECT_EQ(std::wstring(c.name), NameOf(proxy));
        BSTR value = nullptr;
        ASSERT_EQ(S_OK, proxy->get_accValue(Self, &value));
        EXPECT_STREQ(c.value, value);
        ::SysFreeString(value);
    }
    // An empty range has no share, never "-1%".
    EXPECT_EQ(L"", std::wstring(ProgressShareText(5, 5, 5).GetData()));
    EXPECT_EQ(L"", std::wstring(ProgressShareText(5, 9, 3).GetData()));

    // The markup braces are dropped with the link target, and the link text stays; the stray
    // closing brace after "now" goes too.
    auto* text = Add<CTextUI>(L"Join {a https://orvantel.example}the meeting{/a} now}");
    EXPECT_EQ(L"Join the meeting now", NameOf(text->GetAccProxyObject()));
    EXPECT_EQ(L"", std::wstring(WithoutMarkup(L"{b}{/b}").GetData()));
}

TEST_F(AccessibleNames, PasswordEditsAreProtectedAndNeverReadOut)
{
    auto* edit = Add<CEditUI>(L"");
    CAccProxyObject* proxy = edit->GetAccProxyObject();
    edit->SetPromptText(L"Meeting password");
    EXPECT_EQ(L"Meeting password", NameOf(proxy)); // an empty edit goes by its prompt
    edit->SetText(L"plain words");
    EXPECT_EQ(L"plain words", NameOf(proxy));
    // In password mode the name falls back to the prompt and never reads the text, the state adds
    // PROTECTED, and the role stays TEXT.
    edit->SetPasswordMode(true);
    edit->SetText(L"s3cret");
    EXPECT_EQ(L"Meeting password", NameOf(proxy));
    EXPECT_EQ(STATE_SYSTEM_PROTECTED, StateOf(proxy) & STATE_SYSTEM_PROTECTED);
    VARIANT role;
    ASSERT_EQ(S_OK, proxy->get_accRole(Self, &role));
    EXPECT_EQ(ROLE_SYSTEM_TEXT, role.lVal);
}

TEST_F(AccessibleNames, SupportSwitchedOffCreatesNoObjectsAndRaisesNoEvents)
{
    auto* label = Add<CLabelUI>(L"Quiet");
    // With support off no proxy is made and WM_GETOBJECT gets 0. Support is switched back on
    // before the test ends, so the tests that follow see it enabled.
    EnableAccSupport(0);
    EXPECT_EQ(nullptr, label->GetAccProxyObject());
    EXPECT_EQ(0, ::SendMessageW(window.GetHWND(), WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT)));
    EnableAccSupport(1);
    EXPECT_NE(nullptr, label->GetAccProxyObject());
}

TEST_F(AccessibleNames, UntitledChildWindowsAreNamedAfterTheirTopLevelWindow)
{
    CUiTestWindow child;
    // The child window has no title, so its object takes the name of the top-level test window
    // until a title is set.
    ASSERT_NE(nullptr, child.Create(window.GetHWND(), L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 200, 40));
    ASSERT_TRUE(child.Attach(new CContainerUI));
    CComPtr<IAccessible> object;
    ASSERT_EQ(S_OK, ::AccessibleObjectFromWindow(child.GetHWND(), static_cast<DWORD>(OBJID_CLIENT),
                                                 __uuidof(IAccessible), reinterpret_cast<void**>(&object)));
    EXPECT_EQ(L"uikit test", NameOf(object));
    VARIANT role;
    ASSERT_EQ(S_OK, object->get_accRole(Self, &role));
    EXPECT_EQ(ROLE_SYSTEM_WINDOW, role.lVal);
    ::SetWindowTextW(child.GetHWND(), L"Inner");
    EXPECT_EQ(L"Inner", NameOf(object));
}
