#pragma once

// What owners (lists, combo boxes, containers searching for a selectable row) ask of a row: the
// "ListItem" interface of a control.

#include <windows.h>

namespace UiKit
{

class CControlUI;
class IListOwnerUI;

class IListItemUI
{
public:
    virtual int GetIndex() const = 0;
    virtual void SetIndex(int iIndex) = 0;
    virtual IListOwnerUI* GetOwner() = 0;
    virtual void SetOwner(CControlUI* pOwner) = 0;
    virtual bool IsSelected() const = 0;
    virtual bool Select(bool bSelect = true) = 0;
    virtual bool IsExpanded() const = 0;
    virtual bool Expand(bool bExpand = true) = 0;
    virtual void DrawItemText(HDC hDC, const RECT& rcItem, bool bPlain = false) = 0;
    virtual bool IsItemHovered() const = 0;
    virtual bool HoverItem(bool bHover = true) = 0;
    virtual bool IsSelectable() const = 0;
    virtual void SetItemBkColor(DWORD dwColor) = 0;

protected:
    ~IListItemUI() = default;
};

} // namespace UiKit
