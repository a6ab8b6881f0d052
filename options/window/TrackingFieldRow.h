#pragma once

// One row of the meeting options window's tracking-field panel: the field's label over an editable
// native combo box that offers the field's values (joined by "^^^" in the profile), with a hint when
// the field is optional. And the DPI-scaled creation and filling of a native combo box inside a
// toolkit window.
//
//     CTrackingFieldRow row;
//     row.Build(window, font, panel, field, 0);
//     ...
//     if (row.Check())
//         row.ReadBack(field);   // the value typed or chosen
//     row.Remove();

#include "platform/atl/GdiHandles.h"
#include "records/SettingRecords.h"
#include "uitoolkit/controls/LabelUI.h"
#include "uitoolkit/controls/WinObjectUI.h"
#include "uitoolkit/core/ContainerUI.h"
#include "uitoolkit/core/StackLayouts.h"

#include <windows.h>

// The control id of every tracking-field combo box (WM_COMMAND tells them apart by window).
constexpr int kTrackingFieldComboId = 463;
// The longest value a tracking field takes.
constexpr int kTrackingFieldTextLimit = 50;

class CTrackingFieldRow
{
public:
    // Adds the row for field number index to the panel (nothing without a panel).
    void Build(HWND parent, HFONT font, UiKit::CContainerUI* panel, const TrackingFieldInfo& field, int index);
    // Destroys the combo box and takes the row out of the panel, which deletes its controls.
    void Remove();
    // The row's field with the value shown in its combo box; the field's own value while the box holds
    // it as it was put there (the old value without a combo box).
    void ReadBack(TrackingFieldInfo& out);
    // The field's label as the row shows it.
    CMyString GetLabelText() const { return m_field.trackingField; }
    // False only for a required field whose box is blank and has no item chosen.
    bool Check() const;
    bool IsValueHostVisible() const;

    HWND GetCombo() const { return m_combo.Get(); }
    UiKit::CLabelUI* GetOptionalHint() const { return m_optionalHint; }

private:
    void MakeLabel(const TrackingFieldInfo& field);
    void MakeOptionalHint();

    UiKit::CContainerUI* m_panel = nullptr;
    UiKit::CVerticalLayoutUI* m_rowLayout = nullptr;
    UiKit::CHorizontalLayoutUI* m_valueLayout = nullptr;
    CWindowHandle m_combo;
    HWND m_parent = nullptr;
    UiKit::CWinObjectUI* m_valueHost = nullptr;
    UiKit::CLabelUI* m_label = nullptr;
    UiKit::CLabelUI* m_optionalHint = nullptr;
    TrackingFieldInfo m_field;
    // The value as the combo box holds it after it was put there.
    CMyString m_shownValue;
};

// A native combo box at rect (logical units) in parent, held by holder (which lets go of a window it
// held before without destroying it).
void CreateScaledComboBox(CWindowHandle& holder, HWND parent, const RECT& rect, LPCWSTR name, DWORD style,
                          DWORD exStyle, int id);

// While it lasts, items go into the combo box's list in one batch: the list's storage is reserved once
// for `items` texts of `chars` characters in all, and the list neither repaints nor updates its scroll
// bar per item (each a call to the window system); it repaints once as the scope ends.
//
//     CComboFill fill(combo, texts.size(), totalLength);
//     for (...) ::SendMessageW(combo, CB_INSERTSTRING, ...);
class CComboFill
{
public:
    CComboFill(HWND combo, size_t items, size_t chars);
    ~CComboFill();
    CComboFill(const CComboFill&) = delete;
    CComboFill& operator=(const CComboFill&) = delete;

private:
    HWND m_combo;
};
