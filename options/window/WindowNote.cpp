#include "options/window/WindowNote.h"

using namespace UiKit;

namespace
{

constexpr DWORD kNoteColour = 0xFFB3261E;

// The width the note's text has: the note's own once laid out, else its container's less the paddings.
int TextWidth(const CTextUI* note)
{
    const RECT& own = note->GetPos();
    if (own.right > own.left)
        return own.right - own.left;
    const CControlUI* container = note->GetParent();
    if (!container)
        return 0;
    const RECT& outer = container->GetPos();
    RECT inset = {};
    if (const auto* holder = dynamic_cast<const CContainerUI*>(container))
        inset = holder->GetInset(true);
    const RECT padding = note->GetPadding(true);
    return (outer.right - outer.left) - inset.left - inset.right - padding.left - padding.right;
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
        // Measured as the layout would: the estimate of a note without a fixed height is its text's.
        // Before its container was laid out there is no width to measure at, and the layout estimates it.
        note->SetFixedHeight(0);
        const int width = TextWidth(note);
        if (width > 0)
            note->SetFixedHeight(note->EstimateSize(SIZE{width, 0}).cy, true);
    }
    note->SetVisible(!text.IsEmpty());
    return before != OuterHeight(note);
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
