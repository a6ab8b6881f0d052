#pragma once

// The custom fonts of a paint manager: kept in the order they were added (markup names them by index),
// found by description or by handle without a scan, and bounded, since every "Font" of a layout and
// every distinct font a marked-up text asks for ("{f Arial 13}", bold and italic variants) makes one
// the manager keeps until it goes.

#include <windows.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace UiKit
{

typedef struct tagTFontInfo TFontInfo;

class CFontTable
{
public:
    // Fonts one manager keeps at most; past it no font is added (the lookups then answer the default).
    static constexpr int kMaxFonts = 256;

    CFontTable() = default;
    CFontTable(const CFontTable&) = delete;
    CFontTable& operator=(const CFontTable&) = delete;
    ~CFontTable();

    int GetCount() const { return static_cast<int>(m_fonts.size()); }
    TFontInfo* At(int index) const;
    // The first font added with that description (face compared case-sensitively, size in pixels).
    TFontInfo* Find(LPCWSTR face, int pixels, bool bold, bool underline, bool italic) const;
    TFontInfo* Find(HFONT font) const;
    // Takes the record, with its font; false (the caller still owns it) when the table is full.
    bool Add(TFontInfo* info);
    // Deletes every font and record.
    void RemoveAll();

private:
    static std::wstring Key(LPCWSTR face, int pixels, bool bold, bool underline, bool italic);

    std::vector<TFontInfo*> m_fonts;
    std::unordered_map<std::wstring, TFontInfo*> m_byDescription;
    std::unordered_map<HFONT, TFontInfo*> m_byHandle;
    bool m_bFullReported = false;
};

} // namespace UiKit
