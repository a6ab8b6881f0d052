#include "options/window/WindowNote.h"

#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/PaintManagerUI.h"
#include "uitoolkit/core/ScrollBarUI.h"

#include <algorithm>

using namespace UiKit;

namespace
{

constexpr DWORD kNoteColour = 0xFFB3261E;

// The width a text has: its own once laid out; before, the width of the nearest container laid out
// (the window's client area at the root) less the insets, the shown scroll bars and the paddings on
// the way.
int TextWidth(const CControlUI* text)
{
    const RECT& own = text->GetPos();
    if (own.right > own.left)
        return own.right - own.left;
    const RECT textPadding = text->GetPadding(true);
    int taken = textPadding.left + textPadding.right;
    for (const CControlUI* outer = text->GetParent(); outer; outer = outer->GetParent())
    {
        if (const auto* container = dynamic_cast<const CContainerUI*>(outer))
        {
            const RECT inset = container->GetInset(true);
            taken += inset.left + inset.right;
            const CScrollBarUI* bar = container->GetVerticalScrollBar();
            if (bar && bar->IsVisible())
                taken += bar->GetFixedWidth(true);
        }
        const RECT& pos = outer->GetPos();
        if (pos.right > pos.left)
            return pos.right - pos.left - taken;
        const RECT padding = outer->GetPadding(true);
        taken += padding.left + padding.right;
    }
    CPaintManagerUI* manager = text->GetManager();
    RECT client = {};
    if (!manager || !::GetClientRect(manager->GetPaintWindow(), &client))
        return 0;
    return client.right - client.left - taken;
}

// The height the note takes in its container, with its padding; 0 while it is hidden.
int OuterHeight(const CTextUI* note)
{
    if (!note->IsVisible())
        return 0;
    const RECT padding = note->GetPadding(true);
    return note->GetFixedHeight(true) + padding.top + padding.bottom;
}

} // namespace

CTextUI* AddWindowNote(CContainerUI* container, int index, const wchar_t* name, const RECT& padding)
{
    if (!container)
        return nullptr;
    auto* note = new CTextUI;
    note->SetName(name);
    note->SetPadding(padding);
    note->SetAttribute(L"align", L"left,multiline");
    note->SetAttribute(L"valign", L"top");
    note->SetAttribute(L"noprefix", L"true");
    note->SetTextColor(kNoteColour);
    note->SetVisible(false);
    const bool added = index < 0 ? container->Add(note) : container->AddAt(note, index);
    if (added)
        return note;
    delete note;
    return nullptr;
}

bool ShowWindowNote(CTextUI* note, const CMyString& text)
{
    if (!note)
        return false;
    const int before = OuterHeight(note);
    if (!text.IsEmpty())
    {
        note->SetText(text.GetString());
        FitTextHeight(note, 0);
    }
    note->SetVisible(!text.IsEmpty());
    return before != OuterHeight(note);
}

int FitTextHeight(CTextUI* text, int least)
{
    if (!text)
        return 0;
    const int before = text->GetFixedHeight(true);
    // Measured as the layout would: the estimate of a text without a fixed height is its text's. Without
    // a width to measure at, the layout estimates it.
    text->SetFixedHeight(0);
    const int width = TextWidth(text);
    const int needed = width > 0 ? text->EstimateSize(SIZE{width, 0}).cy : 0;
    const int leastPixels = CHighDpi::ToPixel(least);
    text->SetFixedHeight(needed > 0 || leastPixels > 0 ? std::max(needed, leastPixels) : 0, true);
    return CHighDpi::ToLogic(text->GetFixedHeight(true) - before);
}

CMyString QuotedForNote(const CMyString& value, int length)
{
    CMyString quoted = L"\u201C";
    if (value.GetLength() <= length)
        quoted += value;
    else
    {
        quoted += value.Left(length - 3);
        quoted += L"...";
    }
    quoted += L"\u201D";
    return quoted;
}
