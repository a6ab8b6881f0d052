#include "options/window/WindowNote.h"

using namespace UiKit;

namespace
{

constexpr DWORD kNoteColour = 0xFFB3261E;

} // namespace

CTextUI* MakeWindowNote(const wchar_t* name, int height, const RECT& padding)
{
    auto* note = new CTextUI;
    note->SetName(name);
    note->SetFixedHeight(height);
    note->SetPadding(padding);
    note->SetAttribute(L"align", L"left,multiline");
    note->SetAttribute(L"valign", L"top");
    note->SetAttribute(L"noprefix", L"true");
    note->SetTextColor(kNoteColour);
    note->SetVisible(false);
    return note;
}

bool ShowWindowNote(CTextUI* note, const CMyString& text)
{
    if (!note)
        return false;
    const bool wasVisible = note->IsVisible();
    if (!text.IsEmpty())
        note->SetText(text.GetString());
    note->SetVisible(!text.IsEmpty());
    return wasVisible != note->IsVisible();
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
