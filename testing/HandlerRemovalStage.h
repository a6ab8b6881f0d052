#pragma once

// The stage of the handler-removal tests: a window built from a case's markup in which a handler, on
// the case's notification, (a) removes the control that raised it, (b) removes the container it sits
// in, or (c) destroys the window; and the table test that runs a case and checks that nothing is
// touched afterwards (the toolkit's test programs run over the quarantining heap), that the window that
// remains still answers a click and that a window whose root went in "windowinit" does not paint
// without end. Removals destroy at once (every container's delayed destroy is off). Each test program
// keeps its own table of cases:
//
//     const handler_removal::TCase kCases[] = {{L"EditReturn", kEdit, L"return", L"subject", L"", ...}};
//     class HandlerRemovalTest : public handler_removal::CRemovalFixture {};
//     TEST_P(HandlerRemovalTest, NothingIsTouchedAfterwardsAndTheRestAnswers)
//     {
//         handler_removal::RunRemovalCase(*GetParam().test, GetParam().action);
//     }
//     INSTANTIATE_TEST_SUITE_P(Table, HandlerRemovalTest, testing::ValuesIn(handler_removal::AllParams(kCases)),
//                              handler_removal::ParamName);

#include "testing/ToolkitKeys.h"
#include "testing/ToolkitWindowDriver.h"
#include "testing/UiTestWindow.h"
#include "uitoolkit/controls/ComboUI.h"
#include "uitoolkit/controls/ComboWnd.h"
#include "uitoolkit/controls/ListUI.h"
#include "uitoolkit/controls/StandardControls.h"
#include "uitoolkit/core/ContainerUI.h"
#include "uitoolkit/core/DialogBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace handler_removal
{

using namespace UiKit;
using testing_support::CUiTestWindow;

enum class EAction
{
    RemoveControl,
    RemoveParent,
    DestroyWindow,
};

inline const wchar_t* ActionName(EAction action)
{
    switch (action)
    {
    case EAction::RemoveControl:
        return L"RemovesControl";
    case EAction::RemoveParent:
        return L"RemovesParent";
    default:
        return L"DestroysWindow";
    }
}

// How the handler hears the notification: as a notifier of the window, or as a delegate on the sender's
// OnNotify (the only way to hear the items of an open drop list, which talk to the list's own manager).
enum class ERoute
{
    Notifier,
    SenderDelegate,
};

class CStage;

struct TCase
{
    const wchar_t* name;
    // Controls inside the "holder" container; the one raising the notification is named by `sender`
    // (empty: any sender, or none).
    const wchar_t* markup;
    const wchar_t* notification;
    const wchar_t* sender;
    // The control the handler removes (or whose container it removes); empty: the sender.
    const wchar_t* target;
    ERoute route;
    // What the user (or the code) does to raise it.
    std::function<void(CStage&)> trigger;
};

// What the drop list takes for the foreground window (CComboWnd::SetForegroundSource).
inline HWND g_foreground = nullptr;

inline LPARAM Middle(const RECT& rc)
{
    return MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

// The window under test and the handler that acts in it.
class CStage : public INotifyUI
{
public:
    CStage(const TCase& test, EAction action) : m_case(test), m_action(action) {}
    CStage(const CStage&) = delete;
    CStage& operator=(const CStage&) = delete;
    ~CStage()
    {
        if (!m_deleted && m_window)
            ::DestroyWindow(m_window->GetHWND());
    }

    bool Build()
    {
        RegisterStandardControls();
        m_window = new CUiTestWindow;
        m_window->DeleteWhenDestroyed(&m_deleted);
        if (!m_window->CreateShown(360, 300))
            return false;
        m_hWnd = m_window->GetHWND();
        g_foreground = m_hWnd;
        const std::wstring xml = std::wstring(L"<Window><VerticalLayout name=\"root\" bkcolor=\"#FFFFFFFF\">"
                                              L"<VerticalLayout name=\"holder\" height=\"200\">") +
                                 m_case.markup +
                                 L"</VerticalLayout><Button name=\"sentinel\" height=\"30\" "
                                 L"text=\"Sentinel\" /></VerticalLayout></Window>";
        CDialogBuilder builder;
        CControlUI* root = builder.Create(xml.c_str(), nullptr, nullptr, &Manager());
        if (!root)
            return false;
        // Removals destroy at once, inside the handler.
        CStdPtrArray* all = Manager().FindSubControlsByClass(root, L"*");
        for (int i = 0; i < all->GetSize(); ++i)
            if (auto* container = static_cast<CContainerUI*>(
                    static_cast<CControlUI*>(all->GetAt(i))->GetInterface(L"Container")))
                container->SetDelayedDestroy(false);
        Manager().AddNotifier(this);
        m_window->Attach(root);
        if (CControlUI* sender = Named(m_case.sender))
            sender->OnNotify += MakeDelegate(this, &CStage::OnSenderNotify);
        return true;
    }

    // Lays out and paints the window before the test begins ("windowinit" is the first such paint).
    void Show() { m_window->PaintNow(); }
    void Arm() { m_armed = true; }
    bool Fired() const { return m_fired; }
    bool WindowDeleted() const { return m_deleted; }
    HWND Window() const { return m_hWnd; }
    CPaintManagerUI& Manager() { return m_window->Manager(); }
    CUiTestWindow& TestWindow() { return *m_window; }
    CControlUI* Named(const wchar_t* name) { return name && *name ? Manager().FindControl(name) : nullptr; }

    // Drives the drop list while it is open, unless its opening is what the handler acts on.
    std::function<void(HWND)> whileOpen;

    // --- input, as the user gives it ----------------------------------------------------------------
    void Click(const wchar_t* name, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP)
    {
        CControlUI* control = Named(name);
        ASSERT_NE(nullptr, control) << name;
        ClickAt(Middle(control->GetPos()), down, up);
    }
    void ClickAt(LPARAM at, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP)
    {
        ::SendMessageW(m_hWnd, WM_MOUSEMOVE, 0, at);
        if (::IsWindow(m_hWnd))
            ::SendMessageW(m_hWnd, down, down == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON, at);
        if (::IsWindow(m_hWnd) && up != 0)
            ::SendMessageW(m_hWnd, up, 0, at);
    }
    void Focus(const wchar_t* name)
    {
        CControlUI* control = Named(name);
        ASSERT_NE(nullptr, control) << name;
        control->SetFocus();
    }
    void Key(WPARAM key) { testing_support::DeliverKey(m_hWnd, key); }
    // Typed into whatever holds the focus now (a native edit over a toolkit edit, or the window).
    void Char(wchar_t ch)
    {
        HWND focus = ::GetFocus();
        ::SendMessageW(focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus)) ? focus : m_hWnd, WM_CHAR, ch,
                       1);
    }
    void KeyToFocus(WPARAM key)
    {
        HWND focus = ::GetFocus();
        ::SendMessageW(focus && ::IsChild(m_hWnd, focus) ? focus : m_hWnd, WM_KEYDOWN, key, 1);
    }

private:
    void Notify(TNotifyUI& msg) override
    {
        if (msg.sType == L"cmb_after_dropdown" && whileOpen &&
            wcscmp(m_case.notification, L"cmb_after_dropdown") != 0)
        {
            auto* combo = static_cast<CComboUI*>(msg.pSender->GetInterface(L"Combo"));
            whileOpen(combo->GetDropListWindow());
        }
        if (m_case.route == ERoute::Notifier)
            Consider(msg);
    }

    bool OnSenderNotify(void* param)
    {
        if (m_case.route == ERoute::SenderDelegate)
            Consider(*static_cast<TNotifyUI*>(param));
        return true;
    }

    void Consider(TNotifyUI& msg)
    {
        if (!m_armed || m_fired || msg.sType != m_case.notification)
            return;
        CControlUI* sender = Named(m_case.sender);
        if (*m_case.sender && msg.pSender && msg.pSender != sender)
            return;
        m_fired = true;
        CControlUI* target = *m_case.target ? Named(m_case.target) : (sender ? sender : msg.pSender);
        Act(target);
    }

    void Act(CControlUI* control)
    {
        switch (m_action)
        {
        case EAction::RemoveControl:
            Remove(control);
            break;
        case EAction::RemoveParent: {
            CControlUI* container = ContainerOf(control);
            Remove(container ? container : control);
            break;
        }
        case EAction::DestroyWindow:
            ::DestroyWindow(m_hWnd);
            break;
        }
    }

    // The container a control is removed from: a row's list or combo (the drop list only borrows a
    // combo's items), else its parent.
    CControlUI* ContainerOf(CControlUI* control)
    {
        if (!control)
            return nullptr;
        if (auto* item = static_cast<IListItemUI*>(control->GetInterface(L"ListItem"));
            item && item->GetOwner())
        {
            for (CControlUI* p = control->GetParent(); p; p = p->GetParent())
                if (p->GetInterface(L"IListOwner") == item->GetOwner())
                    return p;
            CControlUI* combo = Named(L"subject");
            if (combo && combo->GetInterface(L"IListOwner") == item->GetOwner())
                return combo;
        }
        return control->GetParent();
    }

    // Through the container's own Remove, or, for the root, by attaching nothing in its place.
    void Remove(CControlUI* control)
    {
        if (!control)
            return;
        CControlUI* container = ContainerOf(control);
        if (!container)
        {
            Manager().AttachDialog(nullptr);
            return;
        }
        if (auto* items = static_cast<IContainerUI*>(container->GetInterface(L"IContainer")))
            items->Remove(control);
    }

    const TCase& m_case;
    EAction m_action;
    CUiTestWindow* m_window = nullptr;
    HWND m_hWnd = nullptr;
    bool m_deleted = false;
    bool m_armed = false;
    bool m_fired = false;
};

// Delivers what is waiting; answers how many messages came, at most `limit` (a window that paints
// without end would keep it busy).
inline int Pump(int limit = 2000)
{
    int count = 0;
    MSG msg;
    while (count < limit && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        ++count;
        if (!CPaintManagerUI::TranslateMessage(&msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return count;
}

// Pumps until the handler has acted or a time passes (for what timers raise).
inline void PumpUntil(const std::function<bool()>& done, DWORD milliseconds = 2000)
{
    const DWORD start = ::GetTickCount();
    while (!done() && ::GetTickCount() - start < milliseconds)
    {
        Pump(200);
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

struct TParam
{
    const TCase* test;
    EAction action;
};

inline std::string ParamName(const testing::TestParamInfo<TParam>& info)
{
    std::wstring name = std::wstring(info.param.test->name) + ActionName(info.param.action);
    return std::string(name.begin(), name.end());
}

// Every case of the table with every action.
template <size_t N> std::vector<TParam> AllParams(const TCase (&cases)[N])
{
    std::vector<TParam> params;
    for (const TCase& test : cases)
        for (EAction action : {EAction::RemoveControl, EAction::RemoveParent, EAction::DestroyWindow})
            params.push_back({&test, action});
    return params;
}

// A drop list still open after a few seconds (a closing input that went astray) is closed, so that a
// broken case fails instead of waiting in the list's loop.
inline BOOL CALLBACK CloseDropList(HWND window, LPARAM)
{
    wchar_t className[64] = {};
    ::GetClassNameW(window, className, 64);
    if (wcscmp(className, L"kivo_ui_combobox_droplist") == 0)
        ::PostMessageW(window, WM_CANCELMODE, 0, 0);
    return TRUE;
}

inline void CALLBACK CloseStrayDropLists(HWND, UINT, UINT_PTR, DWORD)
{
    ::EnumThreadWindows(::GetCurrentThreadId(), CloseDropList, 0);
}

// The fixture of the table's test: the drop list's foreground from g_foreground, stray drop lists closed.
class CRemovalFixture : public testing::TestWithParam<TParam>
{
protected:
    void SetUp() override
    {
        CComboWnd::SetForegroundSource([] { return g_foreground; });
        m_safety = ::SetTimer(nullptr, 0, 5000, CloseStrayDropLists);
    }
    void TearDown() override
    {
        ::KillTimer(nullptr, m_safety);
        CComboWnd::SetForegroundSource(nullptr);
    }

private:
    UINT_PTR m_safety = 0;
};

// A second window, which must go on answering whatever happened to the first.
class CBystander
{
public:
    CBystander()
    {
        RegisterStandardControls();
        m_window.CreateShown(120, 60);
        CDialogBuilder builder;
        m_window.Attach(builder.Create(L"<Window><VerticalLayout><Button name=\"other\" text=\"Other\" />"
                                       L"</VerticalLayout></Window>",
                                       nullptr, nullptr, &m_window.Manager()));
        m_window.PaintNow();
    }
    bool AnswersAClick()
    {
        m_window.Notifications().clear();
        testing_support::SendClickNamed(m_window.GetHWND(), L"other");
        return m_window.Count(L"click") == 1;
    }

private:
    CUiTestWindow m_window;
};


// The table's test for one case and action: the handler acts, nothing is touched afterwards, and the
// windows that remain answer.
inline void RunRemovalCase(const TCase& test, EAction action)
{
    CBystander bystander;
    CStage stage(test, action);
    ASSERT_TRUE(stage.Build());
    const bool initTest = wcscmp(test.notification, L"windowinit") == 0;
    if (!initTest)
        stage.Show();
    stage.Arm();
    test.trigger(stage);
    // Whatever the handler left queued (delayed cleanup, the last paints) runs now; a window whose paint
    // never ends would keep the queue full.
    EXPECT_LT(Pump(), 2000) << "the window keeps sending messages";
    EXPECT_TRUE(stage.Fired()) << "the notification under test was not raised";

    if (action == EAction::DestroyWindow)
    {
        EXPECT_TRUE(stage.WindowDeleted());
    }
    else if (!initTest)
    {
        ASSERT_FALSE(stage.WindowDeleted());
        stage.TestWindow().Notifications().clear();
        ASSERT_TRUE(testing_support::SendClickNamed(stage.Window(), L"sentinel"));
        EXPECT_EQ(1u, stage.TestWindow().Count(L"click"));
    }
    EXPECT_TRUE(bystander.AnswersAClick());
}

} // namespace handler_removal
