#pragma once

// A row of a list or combo box that is a container of arbitrary controls. Rows of result lists derive
// from it and name themselves to screen readers through GetAccDisplayName.

#include "uitoolkit/controls/ListRowState.h"
#include "uitoolkit/core/ContainerUI.h"

namespace UiKit
{

class IAccListItemContainerImpl
{
public:
    virtual CUiString GetAccDisplayName() = 0;

protected:
    ~IAccListItemContainerImpl() = default;
};

class CListContainerElementUI : public CListRowUI<CContainerUI>, public IAccListItemContainerImpl
{
public:
    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    // Accessible as a list row; a row of a combo box's drop list is not accessible.
    CAccProxyObject* GetAccProxyObject() override;
    void DoEvent(TEventUI& event) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;
    CUiString GetAccDisplayName() override;

    void DrawItemBk(HDC hDC, const RECT& rcItem);
};

} // namespace UiKit
