#pragma once

#include <vector>

#include "support/MyString.h"

// Identifier of the resource library's word "and" that joins the last two country names of a dial-in line.
const unsigned int kPacAndWordStringId = 120;

// The user's personal audio conferences, decoded from the base64 Response text of a conference-list
// reply: per conference its invitation text, its invitation HTML and a one-line dial-in description.
// Both COM libraries use it.
class PacMeetingList
{
public:
    PacMeetingList();
    virtual ~PacMeetingList();

    // Reads the conferences of the text; andWord is the resource library's text kPacAndWordStringId.
    // True when at least one conference was read; the text is then kept as the source text. Otherwise
    // (empty text, not base64, not a well-formed Response, no conference list, no conference) false,
    // and the list is empty.
    bool Parse(const CMyString& text, const CMyString& andWord);

    int GetCount() const { return m_nCount; }
    // The texts of conference i; empty when i is out of range or the conference lacks that text.
    CMyString GetName(int i) const;
    CMyString GetHtml(int i) const;
    CMyString GetDialinLine(int i) const;
    // The text of the last successful Parse.
    CMyString GetSourceText() const { return m_strSourceText; }

private:
    void Clear();

    std::vector<CMyString> m_names;
    std::vector<CMyString> m_htmlTexts;
    std::vector<CMyString> m_dialinLines;
    int m_nCount = 0;
    CMyString m_strSourceText;
};

// The country names joined for a dial-in line: "A", "A and B", "A, B and C" (with andWord for "and").
CMyString JoinCountryNames(const std::vector<CMyString>& names, const CMyString& andWord);
