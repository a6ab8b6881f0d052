#pragma once

// The HTML of an invitation in a file of its own for the word processor to import: created new
// (never over an existing file; a name already taken is replaced by another), written as UTF-16LE
// after the mark FF FE, and deleted when the object goes, whatever happened in between.

#include <windows.h>

#include <functional>

#include "support/MyString.h"

class CTemporaryHtmlFile
{
public:
    CTemporaryHtmlFile() = default;
    CTemporaryHtmlFile(const CTemporaryHtmlFile&) = delete;
    CTemporaryHtmlFile& operator=(const CTemporaryHtmlFile&) = delete;
    ~CTemporaryHtmlFile();

    // Creates "<name>.html" in the folder with a name from makeName and writes the HTML; false when
    // no new file could be created or the write failed (a file created is deleted again at once).
    bool Create(const CMyString& folder, const std::function<CMyString()>& makeName, const CMyString& html);
    const CMyString& Path() const { return m_path; }

private:
    bool Write(HANDLE file, const CMyString& html);
    void Delete();

    CMyString m_path;
};
