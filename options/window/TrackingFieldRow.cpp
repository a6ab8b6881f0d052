/*
 * Builds one tracking-field row in a panel: a label, a combo box in a CWinObjectUI and, for an
 * optional field, a hint. The row keeps the field and the text shown when it was built. ReadBack
 * hands that shown text, the current text and the stored value to EditedValue. Check accepts a
 * required field whose text is not blank or whose list has a selection. Remove takes the row out
 * of the panel and drops every control pointer, so a later Build makes them anew.
 */
#include "options/window/TrackingFieldRow.h"

#include "options/window/ControlValues.h"
#include "options/window/OptionsContext.h"
#include "support/Paths.h"
#include "uitoolkit/core/HighDpi.h"

#include <vector>

using namespace UiKit;

namespace
{

constexpr UINT kOptionalHintStringId = 122;
constexpr DWORD kComboStyle = 0x50010E42;
constexpr int kRowHeight = 46;
constexpr int kValueRowHeight = 23;
constexpr int kComboWidth = 340;
constexpr int kComboHeight = 22;
constexpr int kComboDropHeight = 300;
constexpr int kLabelFont = 1;
constexpr DWORD kLabelColour = 0xFF333333;
constexpr DWORD kHintColour = 0xFF9B9B9B;

// The values offered, split at the exact separator; blanks that lead a value are not part of it.
std::vector<CMyString> OfferedValues(const CMyString& joined)
{
    // The text is cut at each "^^^". For example, "red^^^ blue^^^" gives "red", "blue" and an
    // empty last value: a trailing separator adds an empty entry, and blanks at the end of a value
    // stay.
    std::vector<CMyString> values;
    if (joined.IsEmpty())
        return values;
    const wchar_t separator[] = L"^^^";
    int start = 0;
    for (;;)
    {
        const int found = joined.Find(separator, start);
        CMyString value = found < 0 ? joined.Mid(start) : joined.Mid(start, found - start);
        value.TrimLeft();
        values.push_back(value);
        if (found < 0)
            break;
        // Three is the length of the separator, so the search resumes just after it.
        start = found + 3;
    }
    return values;
}

} // namespace

void CTrackingFieldRow::Build(HWND parent, HFONT font, CContainerUI* panel, const TrackingFieldInfo& field, int index)
{
    if (!panel)
        return;
    m_parent = parent;
    m_panel = panel;
    m_rowLayout = new CVerticalLayoutUI;
    m_rowLayout->SetFixedHeight(kRowHeight);
    m_rowLayout->SetAttribute(L"valign", L"center");
    panel->Add(m_rowLayout);

    // A label that already exists is reused; after Remove the pointer is null, so the next Build
    // makes a new one.
    if (!m_label)
        MakeLabel(field);
    m_rowLayout->Add(m_label);

    m_valueLayout = new CHorizontalLayoutUI;
    m_valueLayout->SetFixedHeight(kValueRowHeight);
    m_rowLayout->Add(m_valueLayout);

    m_valueHost = new CWinObjectUI;
    m_valueHost->SetFixedWidth(kComboWidth);
    m_valueHost->SetFixedHeight(kComboHeight);
    m_valueHost->SetAttribute(L"valign", L"center");
    m_valueHost->SetPadding(RECT{39, 0, 0, 0});
    m_valueLayout->Add(m_valueHost);

    CMyString name;
    name.Format(L"CCB_TrackingField%d", index);
    CreateScaledComboBox(m_combo, parent, RECT{0, 0, 0, kComboDropHeight}, name.GetString(), kComboStyle, 0,
                         kTrackingFieldComboId);
    if (m_combo)
    {
        ::SendMessageW(m_combo.Get(), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        ::SendMessageW(m_combo.Get(), CB_LIMITTEXT, kTrackingFieldTextLimit, 0);
        m_valueHost->SetWinObject(m_combo.Get());
        m_valueHost->SetText(field.mtValue.GetString());
        // Kept so that ReadBack can tell the text the user left from text they typed.
        m_shownValue = m_valueHost->GetText().GetData();
        const std::vector<CMyString> offered = OfferedValues(field.trackingValue);
        // CComboFill stops redraw and reserves storage while the values go in, and turns redraw
        // back on when it leaves scope at the end of this block.
        CComboFill fill(m_combo.Get(), offered.size(), static_cast<size_t>(field.trackingValue.GetLength()));
        int position = 0;
        for (const CMyString& value : offered)
            ::SendMessageW(m_combo.Get(), CB_INSERTSTRING, position++, reinterpret_cast<LPARAM>(value.GetString()));
    }
    if (!field.required)
    {
        MakeOptionalHint();
        m_valueLayout->Add(m_optionalHint);
    }
    m_field = field;
}

void CTrackingFieldRow::MakeLabel(const TrackingFieldInfo& field)
{
    m_label = new CLabelUI;
    CMyString text = field.trackingField;
    text += L":";
    m_label->SetText(text.GetString());
    m_label->SetAttribute(L"align", L"left,singleline");
    m_label->SetAttribute(L"valign", L"center");
    m_label->SetTextPadding(RECT{24, 0, 4, 0});
    m_label->SetPadding(RECT{15, 0, 0, 0});
    m_label->SetFont(kLabelFont);
    m_label->SetTextColor(kLabelColour);
    m_label->SetAutoWidth(true);
}

void CTrackingFieldRow::MakeOptionalHint()
{
    m_optionalHint = new CLabelUI;
    m_optionalHint->SetText(OptionsString(kOptionalHintStringId).GetString());
    m_optionalHint->SetTextColor(kHintColour);
    m_optionalHint->SetAttribute(L"align", L"left,singleline");
    m_optionalHint->SetAttribute(L"valign", L"center");
    m_optionalHint->SetPadding(RECT{8, 0, 0, 0});
    m_optionalHint->SetFont(kLabelFont);
    m_optionalHint->SetAutoWidth(true);
}

void CTrackingFieldRow::Remove()
{
    // The combo is reset before the host is detached, and the row layout is taken out of the panel
    // before the pointers are cleared.
    m_combo.Reset();
    if (m_valueHost)
        m_valueHost->SetWinObject(nullptr);
    if (m_panel && m_rowLayout)
        m_panel->Remove(m_rowLayout);
    m_rowLayout = nullptr;
    m_valueLayout = nullptr;
    m_valueHost = nullptr;
    m_label = nullptr;
    m_optionalHint = nullptr;
}

void CTrackingFieldRow::ReadBack(TrackingFieldInfo& out)
{
    if (m_combo && m_valueHost)
        m_field.mtValue =
            options_window::EditedValue(CMyString(m_valueHost->GetText().GetData()), m_shownValue, m_field.mtValue);
    out = m_field;
}

bool CTrackingFieldRow::Check() const
{
    // An optional field, or a row never built, always passes.
    if (!m_field.required || !m_valueHost)
        return true;
    CMyString text(m_valueHost->GetText().GetData());
    text.TrimLeft();
    text.TrimRight();
    if (!text.IsEmpty())
        return true;
    // Text that is blank after trimming still passes when an item of the list is selected.
    return m_combo && ::SendMessageW(m_combo.Get(), CB_GETCURSEL, 0, 0) >= 0;
}

bool CTrackingFieldRow::IsValueHostVisible() const
{
    return m_valueHost && m_valueHost->IsVisible();
}

void CreateScaledComboBox(CWindowHandle& holder, HWND parent, const RECT& rect, LPCWSTR name, DWORD style,
                          DWORD exStyle, int id)
{
    // The rectangle is scaled to device pixels unless the display scale is the identical one.
    const RECT pixels = CHighDpi::IsIdenticalScale() ? rect : CHighDpi::ToPixel(rect);
    HWND combo = ::CreateWindowExW(exStyle, L"COMBOBOX", name, style, pixels.left, pixels.top,
                                   pixels.right - pixels.left, pixels.bottom - pixels.top, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetThisModuleHandle(), nullptr);
    // A window held before stays: its creator destroys it.
    holder.Release();
    holder.Reset(combo);
}

CComboFill::CComboFill(HWND combo, size_t items, size_t chars) : m_combo(combo)
{
    ::SendMessageW(m_combo, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(m_combo, CB_INITSTORAGE, items, static_cast<LPARAM>((chars + items) * sizeof(wchar_t)));
}

CComboFill::~CComboFill()
{
    ::SendMessageW(m_combo, WM_SETREDRAW, TRUE, 0);
}
