#pragma once

// A control that owns an ordered list of children: adding and removing them (destroyed at once or
// through the manager's delayed cleanup), inset and child padding, floating-child placement, hit tests
// over the children and clipped painting of them. Its scrolling is a part it owns (ContainerScroll.h),
// to which the scrolling operations below forward. The plain container stacks every child over its
// whole client area; layouts derive from it.

#include "uitoolkit/core/ContainerScroll.h"
#include "uitoolkit/core/ControlUI.h"

namespace UiKit
{

class IContainerUI
{
public:
    virtual CControlUI* GetItemAt(int iIndex) const = 0;
    virtual int GetItemIndex(CControlUI* pControl) const = 0;
    virtual bool SetItemIndex(CControlUI* pControl, int iIndex) = 0;
    virtual int GetCount() const = 0;
    virtual bool Add(CControlUI* pControl) = 0;
    virtual bool AddAt(CControlUI* pControl, int iIndex) = 0;
    virtual bool Remove(CControlUI* pControl) = 0;
    virtual bool RemoveAt(int iIndex) = 0;
    virtual void RemoveAll() = 0;

protected:
    ~IContainerUI() = default;
};

class CContainerUI : public CControlUI, public IContainerUI
{
public:
    CContainerUI();
    ~CContainerUI() override;

    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    CAccProxyObject* GetAccProxyObject() override;

    CControlUI* GetItemAt(int iIndex) const override;
    int GetItemIndex(CControlUI* pControl) const override;
    bool SetItemIndex(CControlUI* pControl, int iIndex) override;
    int GetCount() const override;
    bool Add(CControlUI* pControl) override;
    bool AddAt(CControlUI* pControl, int iIndex) override;
    bool Remove(CControlUI* pControl) override;
    bool RemoveAt(int iIndex) override;
    void RemoveAll() override;

    void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
    void SetPos(RECT rc, bool bPixels = false) override;
    void SetVisible(bool bVisible = true) override;
    void SetInternVisible(bool bVisible = true) override;
    void SetMouseEnabled(bool bEnable = true) override;
    CControlUI* FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;
    void DoInit() override;

    virtual void SetVScrollBarFloat(bool bFloat);
    virtual void ShowVScrollBar(bool bShow);
    virtual void SetIsTouchMode(bool bTouchMode);
    virtual bool IsTouchMode() const;
    virtual void SetIsTouchScrollEnabled(bool bEnable);
    virtual bool IsTouchScrollEnabled() const;

    virtual RECT GetInset(bool bPixels = false) const;
    virtual void SetInset(RECT rcInset, bool bPixels = false);
    virtual int GetChildPadding(bool bPixels = false) const;
    virtual void SetChildPadding(int iPadding, bool bPixels = false);
    virtual bool IsAutoDestroy() const;
    virtual void SetAutoDestroy(bool bAuto);
    virtual bool IsDelayedDestroy() const;
    virtual void SetDelayedDestroy(bool bDelayed);
    virtual bool IsMouseChildEnabled() const;
    virtual void SetMouseChildEnabled(bool bEnable = true);
    virtual int FindSelectable(int iIndex, bool bForward = true) const;

    virtual SIZE GetScrollPos(bool bPixels = false) const;
    virtual SIZE GetScrollRange(bool bPixels = false) const;
    virtual void SetScrollPos(SIZE szPos, bool bPixels = false);
    virtual void LineUp();
    virtual void LineDown();
    virtual void PageUp();
    virtual void PageDown();
    virtual void HomeUp();
    virtual void EndDown();
    virtual void LineLeft();
    virtual void LineRight();
    virtual void PageLeft();
    virtual void PageRight();
    virtual void HomeLeft();
    virtual void EndRight();
    virtual void EnableScrollBar(bool bEnableVertical = true, bool bEnableHorizontal = false);
    virtual CScrollBarUI* GetVerticalScrollBar() const;
    virtual CScrollBarUI* GetHorizontalScrollBar() const;
    virtual void SetFloatPos(int iIndex);
    virtual void ProcessScrollBar(RECT rc, int cxRequired, int cyRequired);

    CControlUI* FindSubControl(LPCWSTR pstrSubControlName);
    bool IsOutlineFocusEnabled() const;
    void EnableOutlineFocus(bool bEnable);

protected:
    // Hands a removed child to the delayed cleanup or deletes it, as the container is set up.
    void DestroyChild(CControlUI* pControl);
    // Gives the children the container's visibility, as long as the container lasts (a child losing the
    // focus reports it, and the handlers may take the container away).
    void PassVisibilityToItems(const CAliveToken& alive);
    // The children's part of DoPaint, between the container's own painting and its scroll bars.
    virtual void PaintItems(HDC hDC, const RECT& rcPaint);
    // Paints the children within the client area (the item rectangle less the inset and the visible
    // bars), in child order or from the last to the first; pOnTop, a non-floating child, is painted last
    // over the others.
    void PaintChildren(HDC hDC, const RECT& rcPaint, bool bLastFirst = false, CControlUI* pOnTop = nullptr);

    CStdPtrArray m_items;
    RECT m_rcInset = {0, 0, 0, 0};
    int m_iChildPadding = 0;
    bool m_bAutoDestroy = true;
    bool m_bDelayedDestroy = true;
    bool m_bMouseChildEnabled = true;
    bool m_bOutlineFocus = false;
    CContainerScroll m_scroll{*this};

private:
    friend class CContainerScroll;
};

} // namespace UiKit
