// The word-processor document behind an inspector, in a first, small shape: its text is the
// item's Body; Content and Range(Start, End) give ranges with Start, End, Text (get, put),
// SetRange and InsertAfter. Bookmarks and Windows are empty collections for now.
#pragma once

#include "testing/host/SimCollection.h"

namespace simhost
{

class CSimItem;
class CSimRange;

class CSimDocument : public CSimObject
{
public:
    void Setup() override;
    void SetItem(CSimItem* item) { m_item = item; }
    std::wstring Text();
    void SetText(const std::wstring& text);
    CSimRange* NewRange(long start, long end);

private:
    CSimItem* m_item = nullptr;
    CSimCollection* m_bookmarks = nullptr;
    CSimCollection* m_windows = nullptr;
};

// A range of the document: positions are character offsets into its text, kept in bounds.
class CSimRange : public CSimObject
{
public:
    void Setup() override;
    void Init(CSimDocument* document, long start, long end);
    long Start() const { return m_start; }
    long End() const { return m_end; }

private:
    void Clamp();

    CSimDocument* m_document = nullptr;
    long m_start = 0;
    long m_end = 0;
};

} // namespace simhost
