#pragma once

#include <windows.h>

#include <cstdarg>
#include <string>
#include <vector>

// The wide (UTF-16) string of every deliverable. It owns one zero-terminated heap buffer (or none;
// no buffer and an empty buffer are both the empty string) and measures its length on demand, so
// text after an embedded zero is invisible. No operation throws: a failed allocation leaves the
// string empty, or unchanged where the old buffer can be kept, and the operation answers as for an
// empty string.
//
// Results of the operations that can fail:
// - Format: TRUE when the text was formatted; FALSE for a null format, a format holding a "%n"
//   conversion, a formatting error or an allocation failure, and the string is then empty. While
//   the buffer is held (GetBuffer without ReleaseBuffer) Format answers FALSE and changes nothing.
// - WriteToFile: TRUE when the whole file was written; FALSE when it could not be created or the
//   write failed or was short, and the file is then as it was before.
// - ReadFromFile: TRUE when the file was read (the string then holds its text, which may be empty);
//   FALSE when the file is missing, empty, larger than the caller's bound or unreadable, and the
//   string is unchanged;
//   FALSE with the string empty when memory for the text could not be allocated. ReadFileText tells
//   these apart.
enum class FileReadResult; // support/FileRead.h

class CMyString
{
public:
    CMyString() = default;
    CMyString(const char* ansi);
    CMyString(const wchar_t* text);
    CMyString(const CMyString& other);
    CMyString(CMyString&& other) noexcept;
    virtual ~CMyString();

    CMyString& operator=(const char* ansi);
    CMyString& operator=(const wchar_t* text);
    CMyString& operator=(const CMyString& other);
    CMyString& operator=(CMyString&& other) noexcept;

    void CopyFrom(const wchar_t* text);
    void CopyFromAnsi(const char* ansi);

    CMyString& operator+=(const CMyString& text);
    CMyString& operator+=(const wchar_t* text);
    CMyString& operator+=(wchar_t c);
    void Append(const wchar_t* text);

    void Empty();
    int GetLength() const;
    bool IsEmpty() const;
    // Never null: a string without buffer gets an empty one first.
    const wchar_t* GetString() const;
    operator const wchar_t*() const { return GetString(); }
    wchar_t GetAt(int index) const;
    void SetAt(int index, wchar_t c);
    // A new BSTR the caller frees; null when the string has no buffer.
    BSTR AllocSysString() const;

    // Ordinal comparison of the code units: negative, zero or positive.
    int Compare(const wchar_t* text) const;
    // The same after lowering A to Z only.
    int CompareNoCase(const wchar_t* text) const;
    bool operator==(const CMyString& other) const { return Compare(other.GetString()) == 0; }
    bool operator==(const wchar_t* text) const { return Compare(text) == 0; }
    bool operator!=(const CMyString& other) const { return Compare(other.GetString()) != 0; }
    bool operator!=(const wchar_t* text) const { return Compare(text) != 0; }
    bool operator<(const CMyString& other) const { return Compare(other.GetString()) < 0; }
    bool operator>(const CMyString& other) const { return Compare(other.GetString()) > 0; }

    CMyString Mid(int first, int count = -1) const;
    CMyString Left(int count) const;
    CMyString Right(int count) const;
    void MakeUpper();
    void MakeLower();
    void MakeReverse();

    // Index of the first occurrence at or after start, or -1.
    int Find(wchar_t c, int start = 0) const;
    int Find(const wchar_t* text, int start = 0) const;
    int ReverseFind(wchar_t c) const;
    int ReverseFind(const wchar_t* text) const;
    // Overlapping occurrences count; -1 for a null text.
    int CountOf(const wchar_t* text) const;

    // Null while the buffer is held; otherwise room for minLength characters and a terminator.
    wchar_t* GetBuffer(int minLength);
    // Ends the hold; the length is found from the terminator the caller wrote.
    void ReleaseBuffer(int newLength = -1);

    int Delete(int index, int count = 1);
    int Insert(int index, const wchar_t* text);
    int Insert(int index, wchar_t c);
    int Truncate(int count);
    int Replace(wchar_t oldChar, wchar_t newChar);
    int Replace(wchar_t oldChar, const wchar_t* newText);
    int Replace(const wchar_t* oldText, const wchar_t* newText);

    void TrimLeft();
    void TrimRight();
    void TrimLeft(wchar_t c);
    void TrimRight(wchar_t c);
    void TrimLeft(const wchar_t* text);
    // A text of 256 or more code units trims nothing.
    void TrimRight(const wchar_t* text);
    void TrimSpaces();
    CMyString StripSuffix(const wchar_t* text) const;
    CMyString StripSuffix(wchar_t c) const;

    // printf-style with the wide meaning of the conversions: "%s" takes a wide text, "%S" and
    // "%hs" an 8-bit one. "%n" is refused.
    BOOL Format(const wchar_t* format, ...);
    BOOL FormatV(const wchar_t* format, va_list args);

    // Line breaks of any kind count; see the implementation for the exact rules.
    void GetFirstLine(CMyString& out) const;
    void GetLastLine(CMyString& out) const;
    // Appends to out. Every character of separators separates; empty fields between separators
    // and after a trailing one are kept, leading blanks of each field are dropped.
    void Split(const wchar_t* separators, std::vector<CMyString>& out) const;

    // An e-mail address as the meeting options accept it: more than 4 characters; an ASCII letter, digit or
    // "_" first, then only characters that pass IsEmailChar; not ending in "."; exactly one "@" with a "."
    // after it; neither "@." nor ".@".
    bool IsValidEmail() const;

    bool FromUtf8(const char* utf8);
    std::string ToUtf8() const;
    std::string ToAnsi() const;

    // The file holds the mark FF FE and the text as UTF-16LE without terminator. The new content is
    // written beside the file and then moved over it (support/FileReplace.h).
    BOOL WriteToFile(const wchar_t* path) const;
    // UTF-16LE after the mark FF FE; UTF-8 after EF BB BF, or without a mark when the bytes are valid
    // UTF-8; otherwise 8-bit text in the ANSI code page. A file of more than maxBytes bytes is
    // refused before anything is read: each caller bounds it by what its file holds. Other programs
    // may have the file open meanwhile (support/FileRead.h).
    static constexpr DWORD kMaxFileBytes = 0x7FFFFFF0; // the most one text can hold
    BOOL ReadFromFile(const wchar_t* path, DWORD maxBytes = kMaxFileBytes);
    // The same read, saying what came of it: Read, and the string holds the file's text (empty for an
    // empty file); otherwise the string is as it was (empty when memory failed, which is Unreadable).
    FileReadResult ReadFileText(const wchar_t* path, DWORD maxBytes = kMaxFileBytes);

private:
    void Adopt(wchar_t* buffer);
    FileReadResult TakeFile(const wchar_t* path, DWORD maxBytes, bool takeEmpty, size_t& bytesRead);
    bool AssignRange(const wchar_t* text, int count);
    int ReplaceText(const wchar_t* oldText, int oldLength, const wchar_t* newText, int newLength);
    void TrimLeftText(const wchar_t* text, int length);
    void TrimRightText(const wchar_t* text, int length);
    void TrimWhiteSpace(bool atStart);
    void NormaliseLineBreaks();

    int m_bBufferHeld = 0;
    mutable wchar_t* m_pBuffer = nullptr;
};

// Length of a raw text, 0 for null or when no terminator lies within 2,147,483,647 code units.
int SafeStrLenW(const wchar_t* text);
int SafeStrLenA(const char* text);

// Ordinal comparisons; -1 when either text is null.
int WStrCmp(const wchar_t* a, const wchar_t* b);
int WStrCmpNoCase(const wchar_t* a, const wchar_t* b);
int WStrNCmp(const wchar_t* a, const wchar_t* b, int count);

// An ASCII letter, a digit or one of ' + - . / @ _.
bool IsEmailChar(wchar_t c);

// Null when not found or a text is null.
const wchar_t* WStrChr(const wchar_t* text, wchar_t c);
const wchar_t* WStrRChr(const wchar_t* text, wchar_t c);
const wchar_t* WStrStr(const wchar_t* text, const wchar_t* part);
