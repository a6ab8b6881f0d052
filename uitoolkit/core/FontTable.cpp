/*
 * Keeps a paint manager's custom fonts in one owning vector plus two maps that point into it, one
 * keyed by a description string and one by handle, so both lookups avoid a scan. Add fills all
 * three together and RemoveAll frees each font and record and empties all three, so the maps never
 * hold a record that is gone.
 */
#include "uitoolkit/core/FontTable.h"

#include "support/Log.h"
#include "uitoolkit/core/PaintManagerUI.h"

namespace UiKit
{

CFontTable::~CFontTable()
{
    RemoveAll();
}

std::wstring CFontTable::Key(LPCWSTR face, int pixels, bool bold, bool underline, bool italic)
{
    std::wstring key = face ? face : L"";
    // The null separator keeps a face name that ends in digits apart from the size: "Arial1" at 3
    // pixels and "Arial" at 13 pixels give different keys.
    key += L'\0';
    key += std::to_wstring(pixels);
    key += bold ? L'b' : L'-';
    key += underline ? L'u' : L'-';
    key += italic ? L'i' : L'-';
    return key;
}

TFontInfo* CFontTable::At(int index) const
{
    return index >= 0 && index < GetCount() ? m_fonts[static_cast<size_t>(index)] : nullptr;
}

TFontInfo* CFontTable::Find(LPCWSTR face, int pixels, bool bold, bool underline, bool italic) const
{
    const auto found = m_byDescription.find(Key(face, pixels, bold, underline, italic));
    return found == m_byDescription.end() ? nullptr : found->second;
}

TFontInfo* CFontTable::Find(HFONT font) const
{
    const auto found = m_byHandle.find(font);
    return found == m_byHandle.end() ? nullptr : found->second;
}

bool CFontTable::Add(TFontInfo* info)
{
    if (!info)
        return false;
    // The error is logged only the first time the table is found full, and every refused record is
    // left for the caller to free.
    if (GetCount() >= kMaxFonts)
    {
        if (!m_bFullReported)
            LOG_ERROR << L"CFontTable: a window asks for more than " << kMaxFonts
                      << L" fonts; no more are made";
        m_bFullReported = true;
        return false;
    }
    m_fonts.push_back(info);
    // The first of a description stays the one found by it.
    m_byDescription.emplace(Key(info->sFontName, info->iSize, info->bBold, info->bUnderline, info->bItalic),
                            info);
    m_byHandle.emplace(info->hFont, info);
    return true;
}

void CFontTable::RemoveAll()
{
    for (TFontInfo* info : m_fonts)
    {
        ::DeleteObject(info->hFont);
        // Each font handle is deleted before its record, and both maps are emptied below, so a
        // pointer or handle found earlier is no longer usable.
        delete info;
    }
    m_fonts.clear();
    m_byDescription.clear();
    m_byHandle.clear();
}

} // namespace UiKit
