/*
 * Tests CMyString, a wide-character string class, and the free text helpers declared beside it,
 * using GoogleTest and the Win32 API. Most tests are tables of cases run in a loop under
 * SCOPED_TRACE, so a failing row reports its own name. The expectations cover edge behaviour: null
 * and empty inputs, indices out of range, arguments that point into the string's own buffer,
 * embedded zeros, and format patterns that contain count conversions. The file tests use two local
 * helpers. CTempPath owns a unique temp path and its contents, and CExclusiveOpen holds that path
 * open without sharing so that other opens fail.
 */
#include "platform/Handles.h"
#include "support/MyString.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

// A unique path in the temp folder; whatever ends up there is removed at the end of the test.
class CTempPath
{
public:
    // GetTempFileNameW with a unique number of 0 picks a fresh name and also creates an empty file
    // there. The constructor deletes that file at once, so each test starts with no file at the
    // path, which the missing-file checks rely on.
    CTempPath()
    {
        wchar_t folder[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, folder);
        wchar_t path[MAX_PATH] = {};
        GetTempFileNameW(folder, L"mys", 0, path);
        m_path = path;
        DeleteFileW(m_path.c_str());
    }
    // Deleting here removes whatever the test wrote, including files made by WriteToFile. If no
    // file exists, DeleteFileW simply fails without side effects.
    ~CTempPath() { DeleteFileW(m_path.c_str()); }
    const wchar_t* Get() const { return m_path.c_str(); }

    // Writes the bytes verbatim in binary mode and replaces any earlier content. ASSERT_NE in a
    // void helper returns only from this helper, so the calling test keeps running after a failed
    // open.
    void WriteBytes(const std::string& bytes) const
    {
        FILE* file = _wfopen(m_path.c_str(), L"wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
    // A file that cannot be opened yields an empty string, so callers cannot tell a missing file
    // from an empty one.
    std::string ReadBytes() const
    {
        std::string bytes;
        FILE* file = _wfopen(m_path.c_str(), L"rb");
        if (!file)
            return bytes;
        // fgetc returns an int, so EOF stays distinct from a 0xFF byte. The cast to char happens
        // only after that check.
        for (int c = fgetc(file); c != EOF; c = fgetc(file))
            bytes += static_cast<char>(c);
        fclose(file);
        return bytes;
    }

private:
    std::wstring m_path;
};

// Holds a file open without sharing, so nobody else can open it.
class CExclusiveOpen
{
public:
    // A share mode of 0 denies every other open of the file while the handle lives, and
    // OPEN_ALWAYS creates the file if it is missing. IsOpen reports whether CreateFileW succeeded,
    // through the wrapper's IsValid.
    explicit CExclusiveOpen(const wchar_t* path)
        : m_handle(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr))
    {
    }
    bool IsOpen() const { return m_handle.IsValid(); }

private:
    CKernelHandle m_handle;
};

// Compare results are only checked by their sign, so they are reduced to -1, 0 or 1. For example,
// Sign(-7) is -1.
int Sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

std::wstring FromAnsiCodePage(const std::string& bytes)
{
    std::wstring text(bytes.size(), L'\0');
    const int units = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0],
                                          static_cast<int>(text.size()));
    text.resize(units);
    return text;
}

} // namespace

TEST(MyStringTest, ConstructionAndAssignmentCopyDeeply)
{
    // Null pointers of either character type give an empty string, and a narrow literal is widened
    // when the string is built.
    EXPECT_STREQ(CMyString(static_cast<const wchar_t*>(nullptr)).GetString(), L"");
    EXPECT_STREQ(CMyString(static_cast<const char*>(nullptr)).GetString(), L"");
    EXPECT_STREQ(CMyString("plain ansi").GetString(), L"plain ansi");

    CMyString original(L"original");
    CMyString copy(original);
    // Changing only the copy must leave the original intact, which shows that the copy owns its
    // own buffer.
    copy.SetAt(0, L'O');
    EXPECT_STREQ(original.GetString(), L"original");
    EXPECT_STREQ(copy.GetString(), L"Original");

    CMyString text(L"abcdef");
    // Self-assignment, and assignment from the string's own GetString pointer, must keep the text.
    text = text;
    EXPECT_STREQ(text.GetString(), L"abcdef");
    text = text.GetString();
    EXPECT_STREQ(text.GetString(), L"abcdef");
    // The pointer is two units into the buffer being replaced, so the source has to be read before
    // the old storage goes. The expected result is cdef.
    text = text.GetString() + 2;
    EXPECT_STREQ(text.GetString(), L"cdef");
    text = CMyString();
    EXPECT_TRUE(text.IsEmpty());
    text = "ansi";
    EXPECT_STREQ(text.GetString(), L"ansi");
    text = static_cast<const char*>(nullptr);
    EXPECT_TRUE(text.IsEmpty());

    // The moved-from string is left empty, not merely in some valid state.
    CMyString moved(std::move(copy));
    EXPECT_STREQ(moved.GetString(), L"Original");
    EXPECT_TRUE(copy.IsEmpty());
}

TEST(MyStringTest, GetStringNeverNullAndCreatesBuffer)
{
    CMyString fresh;
    // A default string has no buffer yet, so AllocSysString gives null. GetString then creates an
    // empty buffer, after which a zero-length BSTR comes back.
    EXPECT_EQ(fresh.AllocSysString(), nullptr);
    ASSERT_NE(fresh.GetString(), nullptr);
    EXPECT_STREQ(fresh.GetString(), L"");

    BSTR afterwards = fresh.AllocSysString();
    ASSERT_NE(afterwards, nullptr);
    EXPECT_EQ(SysStringLen(afterwards), 0u);
    SysFreeString(afterwards);

    // A non-ASCII unit checks that the BSTR copy keeps the wide units unchanged.
    CMyString text(L"b\x00e9");
    BSTR copy = text.AllocSysString();
    EXPECT_STREQ(copy, L"b\x00e9");
    SysFreeString(copy);
}

TEST(MyStringTest, AppendHandlesEmptyNullZeroAndSelf)
{
    CMyString text;
    text += L"ab";
    // A null pointer, an empty text and a zero character all append nothing, so only ab, c and d
    // reach the text.
    text += static_cast<const wchar_t*>(nullptr);
    text += L"";
    text += L'\0';
    text += L'c';
    text.Append(L"d");
    EXPECT_STREQ(text.GetString(), L"abcd");
    // Appending the string to itself doubles it to abcdabcd.
    text += text;
    EXPECT_STREQ(text.GetString(), L"abcdabcd");
    // The pointer is at offset 6 of abcdabcd, which is cd inside the string's own buffer. The
    // appended text must be read before any reallocation, giving abcdabcdcd.
    text.Append(text.GetString() + 6);
    EXPECT_STREQ(text.GetString(), L"abcdabcdcd");
}

TEST(MyStringTest, EmbeddedZeroHidesTheRest)
{
    CMyString text(L"abcdef");
    // After the zero at index 3, length and searches stop there: GetLength is 3 and the e at index
    // 4 is no longer found.
    text.SetAt(3, L'\0');
    EXPECT_EQ(text.GetLength(), 3);
    EXPECT_EQ(text.Find(L'e'), -1);
    // GetAt also respects the visible length, so index 4 reads as zero even though e is still
    // stored there.
    EXPECT_EQ(text.GetAt(4), L'\0');
    // Appending starts at the zero and writes over the hidden tail, giving abcX.
    text += L"X";
    EXPECT_STREQ(text.GetString(), L"abcX");
    // An index past the visible length changes nothing.
    text.SetAt(9, L'Y');
    EXPECT_STREQ(text.GetString(), L"abcX");
}

TEST(MyStringTest, CompareOrdersAndHandlesMissingTexts)
{
    struct Case
    {
        const wchar_t* self; // null: a string without buffer
        const wchar_t* other;
        int sign;
        int signNoCase;
    };
    // A null other counts as an empty text, just like a bufferless self. In the underscore row the
    // case-sensitive compare sees 0x5F against 0x41 and gives 1. The folded compare sees 0x5F
    // against 0x61 and gives -1.
    const Case cases[] = {
        {nullptr, nullptr, 0, 0},       {nullptr, L"", 0, 0},
        {nullptr, L"a", -1, -1},        {L"", nullptr, 0, 0},
        {L"abc", nullptr, 1, 1},        {L"abc", L"abc", 0, 0},
        {L"ab", L"abc", -1, -1},        {L"abc", L"abd", -1, -1},
        {L"ABC", L"abc", -1, 0},        {L"_", L"A", 1, -1}, // lowered before comparing: '_' sorts before 'a'
        {L"\x00C4", L"\x00E4", -1, -1},                      // only A to Z are folded
        {L"\xFF01", L"a", 1, 1},                             // code units compare unsigned
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "self=" << (c.self ? c.self : L"(none)")
                                        << " other=" << (c.other ? c.other : L"(null)"));
        // c.self is assigned only when set, so the null rows keep a string whose buffer was never
        // allocated.
        CMyString self;
        if (c.self)
            self = CMyString(c.self);
        EXPECT_EQ(Sign(self.Compare(c.other)), c.sign);
        EXPECT_EQ(Sign(self.CompareNoCase(c.other)), c.signNoCase);
    }

    // The operators agree with Compare: a bufferless string equals an empty one and sorts below
    // any non-empty one.
    CMyString none;
    EXPECT_TRUE(none == CMyString(L""));
    EXPECT_TRUE(none < CMyString(L"a"));
    EXPECT_TRUE(CMyString(L"b") > CMyString(L"a"));
    EXPECT_TRUE(CMyString(L"a") != L"b");
    EXPECT_TRUE(CMyString(L"a") == L"a");
}

TEST(MyStringTest, FreeTextFunctions)
{
    // Null pointers count as length zero for both character widths.
    EXPECT_EQ(SafeStrLenW(nullptr), 0);
    EXPECT_EQ(SafeStrLenW(L"abc"), 3);
    EXPECT_EQ(SafeStrLenA(nullptr), 0);
    EXPECT_EQ(SafeStrLenA("abcd"), 4);

    // WStrCmp, WStrCmpNoCase and WStrNCmp return -1 whenever an argument is null, even when both
    // are, so null never compares equal.
    EXPECT_EQ(WStrCmp(nullptr, L"a"), -1);
    EXPECT_EQ(WStrCmp(L"a", nullptr), -1);
    EXPECT_EQ(WStrCmp(L"a", L"a"), 0);
    EXPECT_GT(WStrCmp(L"b", L"a"), 0);
    EXPECT_EQ(WStrCmpNoCase(L"MiXed", L"mixed"), 0);
    // Non-ASCII letters are not folded by the no-case helper either.
    EXPECT_NE(WStrCmpNoCase(L"\x00C4", L"\x00E4"), 0);
    EXPECT_EQ(WStrCmpNoCase(nullptr, nullptr), -1);
    // WStrNCmp compares at most n units. The texts differ at index 3, which counts only when n is
    // 4.
    EXPECT_EQ(WStrNCmp(L"abcX", L"abcY", 3), 0);
    EXPECT_LT(WStrNCmp(L"abcX", L"abcY", 4), 0);
    EXPECT_EQ(WStrNCmp(nullptr, L"a", 1), -1);

    const wchar_t* text = L"a.b.c";
    // The search helpers return a pointer into the searched text. They return null when there is
    // no match or when either argument is null.
    EXPECT_EQ(WStrChr(text, L'.'), text + 1);
    EXPECT_EQ(WStrRChr(text, L'.'), text + 3);
    EXPECT_EQ(WStrChr(text, L'x'), nullptr);
    EXPECT_EQ(WStrChr(nullptr, L'x'), nullptr);
    EXPECT_EQ(WStrStr(text, L"b.c"), text + 2);
    EXPECT_EQ(WStrStr(text, nullptr), nullptr);
    EXPECT_EQ(WStrStr(nullptr, L"a"), nullptr);
}

TEST(MyStringTest, SubstringsClipTheirRanges)
{
    const CMyString text(L"abcdef");
    struct Case
    {
        const wchar_t* name;
        CMyString result;
        const wchar_t* expected;
    };
    // Every call runs while the array is built, on a const string. Mid clamps a negative start to
    // 0, so Mid(-3,2) gives ab, and it treats a negative count as running to the end. A start at
    // or past the length gives an empty result. Left with a negative count returns everything, but
    // Right with a negative count returns nothing. Counts past the length take the whole text.
    const Case cases[] = {
        {L"Mid(2,2)", text.Mid(2, 2), L"cd"},         {L"Mid(-3,2)", text.Mid(-3, 2), L"ab"},
        {L"Mid(4,-1)", text.Mid(4, -1), L"ef"},       {L"Mid(4,100)", text.Mid(4, 100), L"ef"},
        {L"Mid(6,1)", text.Mid(6, 1), L""},           {L"Mid(7,1)", text.Mid(7, 1), L""},
        {L"Mid of none", CMyString().Mid(0, 1), L""}, {L"Left(2)", text.Left(2), L"ab"},
        {L"Left(-1)", text.Left(-1), L"abcdef"},      {L"Left(0)", text.Left(0), L""},
        {L"Right(2)", text.Right(2), L"ef"},          {L"Right(0)", text.Right(0), L""},
        {L"Right(-1)", text.Right(-1), L""},          {L"Right(100)", text.Right(100), L"abcdef"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.result.GetString(), c.expected);
    }
    // GetAt returns zero for any index outside 0 to length minus 1.
    EXPECT_EQ(text.GetAt(-1), L'\0');
    EXPECT_EQ(text.GetAt(6), L'\0');
    EXPECT_EQ(text.GetAt(5), L'f');
}

TEST(MyStringTest, CaseAndReverseInPlace)
{
    CMyString text(L"MiXed 1");
    // Case changes touch only letters; the space and the digit stay.
    text.MakeUpper();
    EXPECT_STREQ(text.GetString(), L"MIXED 1");
    text.MakeLower();
    EXPECT_STREQ(text.GetString(), L"mixed 1");
    text.MakeReverse();
    EXPECT_STREQ(text.GetString(), L"1 dexim");
    // On a bufferless string, the case change is a no-op that leaves the string empty.
    CMyString none;
    none.MakeUpper();
    EXPECT_TRUE(none.IsEmpty());
}

TEST(MyStringTest, SearchFindsOccurrences)
{
    const CMyString text(L"abcabc");
    const CMyString none;
    struct Case
    {
        const wchar_t* name;
        int result;
        int expected;
    };
    // Find clamps a negative start to 0, so from -5 it finds index 2. A start equal to the length
    // finds nothing, and the zero unit never matches. An empty needle matches at 0 in a non-empty
    // text but gives -1 in an empty one. ReverseFind returns the start of the last match, and
    // gives -1 for a needle longer than the text. CountOf counts overlapping matches, so aa occurs
    // twice in aaa. It returns -1 for a null needle, but 0 for an empty needle or an empty text.
    const Case cases[] = {
        {L"Find c", text.Find(L'c'), 2},
        {L"Find c from 3", text.Find(L'c', 3), 5},
        {L"Find c from -5", text.Find(L'c', -5), 2},
        {L"Find c from length", text.Find(L'c', 6), -1},
        {L"Find x", text.Find(L'x'), -1},
        {L"Find zero", text.Find(L'\0'), -1},
        {L"Find bc from 2", text.Find(L"bc", 2), 4},
        {L"Find empty text", text.Find(L""), 0},
        {L"Find empty in empty", CMyString(L"").Find(L""), -1},
        {L"Find in none", none.Find(L"a"), -1},
        {L"Find null", text.Find(static_cast<const wchar_t*>(nullptr)), -1},
        {L"ReverseFind a", text.ReverseFind(L'a'), 3},
        {L"ReverseFind x", text.ReverseFind(L'x'), -1},
        {L"ReverseFind ab", text.ReverseFind(L"ab"), 3},
        {L"ReverseFind abcabc", text.ReverseFind(L"abcabc"), 0},
        {L"ReverseFind longer", text.ReverseFind(L"abcabca"), -1},
        {L"ReverseFind null", text.ReverseFind(static_cast<const wchar_t*>(nullptr)), -1},
        {L"ReverseFind in none", none.ReverseFind(L"a"), -1},
        {L"CountOf overlapping", CMyString(L"aaa").CountOf(L"aa"), 2},
        {L"CountOf bc", text.CountOf(L"bc"), 2},
        {L"CountOf null", text.CountOf(nullptr), -1},
        {L"CountOf in empty", none.CountOf(L"a"), 0},
        {L"CountOf empty text", text.CountOf(L""), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
    }
}

TEST(MyStringTest, GetBufferIsHeldUntilReleased)
{
    CMyString text(L"old");
    // The buffer holds the old text. While it is out, the string is locked: a second GetBuffer
    // returns null and Format fails.
    wchar_t* buffer = text.GetBuffer(10);
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(buffer, L"old");
    EXPECT_EQ(text.GetBuffer(10), nullptr);
    EXPECT_FALSE(text.Format(L"%d", 1));
    wcscpy(buffer, L"0123456789");
    // ReleaseBuffer takes the length from the text written into the buffer, here 10 units.
    text.ReleaseBuffer();
    EXPECT_EQ(text.GetLength(), 10);

    // A long enough buffer is kept.
    EXPECT_EQ(text.GetBuffer(4), text.GetString());
    text.ReleaseBuffer();

    CMyString none;
    // Even a bufferless string hands out a non-null, zero-terminated buffer.
    wchar_t* empty = none.GetBuffer(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(*empty, L'\0');
    // Here GetBuffer(0) was never released. GetBuffer(3) working afterwards shows that Empty
    // clears the lock.
    none.Empty();
    EXPECT_NE(none.GetBuffer(3), nullptr);
}

TEST(MyStringTest, DeleteInsertTruncate)
{
    struct Case
    {
        const wchar_t* name;
        const wchar_t* start;
        // The captureless lambdas in the table convert to this plain function pointer.
        int (*edit)(CMyString&);
        int result;
        const wchar_t* expected;
    };
    // Delete and Insert return the new length. Delete clips its count at the end and ignores an
    // index below 0 or at or past the length. Insert clips its index into the range 0 to length
    // and ignores a null text. Inserting the string's own text at 1 turns ab into aabb, so the
    // source is read before the edit. Truncate returns 1 when given a length, even one past the
    // end that changes nothing. It returns 0 for a length of 0 and leaves the text unchanged.
    const Case cases[] = {
        {L"Delete middle", L"abcdef", [](CMyString& s) { return s.Delete(1, 2); }, 4, L"adef"},
        {L"Delete past end", L"abcdef", [](CMyString& s) { return s.Delete(4, 10); }, 4, L"abcd"},
        {L"Delete at length", L"abc", [](CMyString& s) { return s.Delete(3, 1); }, 3, L"abc"},
        {L"Delete bad index", L"abc", [](CMyString& s) { return s.Delete(4, 1); }, 3, L"abc"},
        {L"Delete negative index", L"abc", [](CMyString& s) { return s.Delete(-1, 1); }, 3, L"abc"},
        {L"Delete in empty", L"", [](CMyString& s) { return s.Delete(0, 1); }, 0, L""},
        {L"Insert middle", L"ad", [](CMyString& s) { return s.Insert(1, L"bc"); }, 4, L"abcd"},
        {L"Insert clipped low", L"bc", [](CMyString& s) { return s.Insert(-5, L"a"); }, 3, L"abc"},
        {L"Insert clipped high", L"ab", [](CMyString& s) { return s.Insert(9, L"c"); }, 3, L"abc"},
        {L"Insert null", L"ab", [](CMyString& s) { return s.Insert(1, nullptr); }, 2, L"ab"},
        {L"Insert char", L"ac", [](CMyString& s) { return s.Insert(1, L'b'); }, 3, L"abc"},
        {L"Insert own text", L"ab", [](CMyString& s) { return s.Insert(1, s.GetString()); }, 4, L"aabb"},
        {L"Truncate", L"abcdef", [](CMyString& s) { return s.Truncate(2); }, 1, L"ab"},
        {L"Truncate longer", L"abc", [](CMyString& s) { return s.Truncate(5); }, 1, L"abc"},
        {L"Truncate zero", L"abc", [](CMyString& s) { return s.Truncate(0); }, 0, L"abc"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMyString text(c.start);
        EXPECT_EQ(c.edit(text), c.result);
        EXPECT_STREQ(text.GetString(), c.expected);
    }
}

TEST(MyStringTest, ReplaceCountsAndNeverFeedsLaterMatches)
{
    struct Case
    {
        const wchar_t* start;
        const wchar_t* oldText;
        const wchar_t* newText;
        int result;
        const wchar_t* expected;
    };
    // Replace scans the original text once and never rescans what it inserted. Replacing a with aa
    // in aaa makes 3 replacements and stops. Removing ab from aabb joins a and b into a new ab,
    // which stays. The result is 0, with the text untouched, when old equals new, when old is null
    // or empty, or when new is null.
    const Case cases[] = {
        {L"x-ab-ab-", L"ab", L"LONGER", 2, L"x-LONGER-LONGER-"},
        {L"x-ab-ab-", L"ab", L"", 2, L"x---"},
        {L"aabb", L"ab", L"", 1, L"ab"},
        {L"x-ab-ab-", L"ab", L"ab", 0, L"x-ab-ab-"},
        {L"aaa", L"a", L"aa", 3, L"aaaaaa"},
        {L"abcabc", L"abc", L"x", 2, L"xx"},
        {L"abc", L"zz", L"y", 0, L"abc"},
        {L"abc", L"", L"y", 0, L"abc"},
        {L"abc", nullptr, L"y", 0, L"abc"},
        {L"abc", L"a", nullptr, 0, L"abc"},
        {L"", L"a", L"b", 0, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << " / " << (c.oldText ? c.oldText : L"(null)"));
        CMyString text(c.start);
        EXPECT_EQ(text.Replace(c.oldText, c.newText), c.result);
        EXPECT_STREQ(text.GetString(), c.expected);
    }

    CMyString chars(L"a,b,c");
    EXPECT_EQ(chars.Replace(L',', L';'), 2);
    EXPECT_STREQ(chars.GetString(), L"a;b;c");
    // The char overload replacing a character with itself also reports 0.
    EXPECT_EQ(chars.Replace(L';', L';'), 0);
    EXPECT_EQ(chars.Replace(L';', L"::"), 2);
    EXPECT_STREQ(chars.GetString(), L"a::b::c");
    // In the char overload a null replacement deletes, unlike the text form. Both colons of each
    // pair go, so the count is 4.
    EXPECT_EQ(chars.Replace(L':', static_cast<const wchar_t*>(nullptr)), 4);
    EXPECT_STREQ(chars.GetString(), L"abc");

    CMyString self(L"ab");
    // The new text points at the string itself. It is read as it was before the edit, so ab
    // becomes abb.
    EXPECT_EQ(self.Replace(L"a", self.GetString()), 1);
    EXPECT_STREQ(self.GetString(), L"abb");
}

TEST(MyStringTest, TrimsRemoveRepeatsAtEachEnd)
{
    struct Case
    {
        const wchar_t* name;
        const wchar_t* start;
        void (*trim)(CMyString&);
        const wchar_t* expected;
    };
    // Without an argument, the trims strip space, tab, CR and LF but keep a vertical tab. With a
    // text argument they strip whole repeats of that text, not single characters from it: abcb
    // keeps its tail because b alone is not ab. An empty or null text changes nothing. TrimSpaces
    // strips spaces at both ends, so it stops at the tab.
    const Case cases[] = {
        {L"TrimLeft white", L" \r\n\tword \t", [](CMyString& s) { s.TrimLeft(); }, L"word \t"},
        {L"TrimLeft all white", L"\t \t  ", [](CMyString& s) { s.TrimLeft(); }, L""},
        {L"TrimRight white", L" a\r\n \t\n\r", [](CMyString& s) { s.TrimRight(); }, L" a"},
        {L"TrimRight keeps other", L"a\v ", [](CMyString& s) { s.TrimRight(); }, L"a\v"},
        {L"TrimLeft char", L"xxaxx", [](CMyString& s) { s.TrimLeft(L'x'); }, L"axx"},
        {L"TrimRight char", L"xxaxx", [](CMyString& s) { s.TrimRight(L'x'); }, L"xxa"},
        {L"TrimLeft text", L"ababcab", [](CMyString& s) { s.TrimLeft(L"ab"); }, L"cab"},
        {L"TrimRight text", L"abcabab", [](CMyString& s) { s.TrimRight(L"ab"); }, L"abc"},
        {L"TrimRight partial", L"abcb", [](CMyString& s) { s.TrimRight(L"ab"); }, L"abcb"},
        {L"TrimLeft empty text", L"ab", [](CMyString& s) { s.TrimLeft(L""); }, L"ab"},
        {L"TrimRight null", L"ab", [](CMyString& s) { s.TrimRight(static_cast<const wchar_t*>(nullptr)); },
         L"ab"},
        {L"TrimSpaces", L"  a \t ", [](CMyString& s) { s.TrimSpaces(); }, L"a \t"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMyString text(c.start);
        c.trim(text);
        EXPECT_STREQ(text.GetString(), c.expected);
    }

    CMyString suffixed(L"name///");
    // StripSuffix returns a new string and leaves suffixed unchanged. The char form removes every
    // trailing slash. The text form strips // from name/// and leaves name/, because the remaining
    // single slash does not match.
    EXPECT_STREQ(suffixed.StripSuffix(L'/').GetString(), L"name");
    EXPECT_STREQ(suffixed.StripSuffix(L"//").GetString(), L"name/");
    EXPECT_STREQ(suffixed.StripSuffix(L"").GetString(), L"name///");
    EXPECT_STREQ(suffixed.GetString(), L"name///");
}

TEST(MyStringTest, TrimRightByTextStopsAt256Units)
{
    // TrimRight by text works with a 255-unit text, leaving only head (4 units). With a 256-unit
    // text it leaves the string unchanged at 4 + 512 units.
    for (int length : {255, 256})
    {
        SCOPED_TRACE(length);
        const std::wstring tail(length, L'z');
        CMyString text((L"head" + tail + tail).c_str());
        text.TrimRight(tail.c_str());
        EXPECT_EQ(text.GetLength(), length == 255 ? 4 : 4 + 2 * length);
        // Stripping a suffix has no such limit.
        CMyString copy((L"head" + tail).c_str());
        EXPECT_STREQ(copy.StripSuffix(tail.c_str()).GetString(), L"head");
    }
}

TEST(MyStringTest, SplitKeepsEmptyFields)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* separators;
        std::vector<std::wstring> fields;
    };
    // Separators are single characters taken from the set. Empty fields between or after
    // separators are kept, but a leading separator gives no empty first field. Leading spaces of a
    // field are dropped, while trailing ones stay. An empty text gives no fields, and so does a
    // null separator set. An empty set gives the whole text without its leading spaces.
    const Case cases[] = {
        {L"a;b;c", L";", {L"a", L"b", L"c"}},
        {L"a;;b", L";", {L"a", L"", L"b"}},
        {L"a;", L";", {L"a", L""}},
        {L"a;;", L";", {L"a", L"", L""}},
        {L";a", L";", {L"a"}},
        {L"a; b ;  ;c", L";", {L"a", L"b ", L"", L"c"}},
        {L"a,b;c", L",;", {L"a", L"b", L"c"}},
        {L"", L";", {}},
        {L"  a", L"", {L"a"}},
        {L"a;b", nullptr, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::vector<CMyString> pieces;
        CMyString(c.text).Split(c.separators, pieces);
        std::vector<std::wstring> fields;
        for (const CMyString& piece : pieces)
            fields.push_back(piece.GetString());
        EXPECT_EQ(fields, c.fields);
    }

    // Split appends to the vector instead of clearing it, so kept stays at index 0 with the two
    // new fields after it.
    std::vector<CMyString> pieces(1, CMyString(L"kept"));
    CMyString(L"x;y").Split(L";", pieces);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_STREQ(pieces[0].GetString(), L"kept");
}

TEST(MyStringTest, FirstAndLastLine)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* first;
        const wchar_t* last;
    };
    // GetFirstLine skips leading line breaks, and a lone CR ends the line. GetLastLine drops
    // trailing spaces and a final CRLF, so two plus two spaces plus CRLF gives two. When the text
    // holds no other break, as in single followed by CRLF, GetLastLine returns the text unchanged.
    // A lone CRLF gives itself as the first line and an empty last line.
    const Case cases[] = {
        {L"\n\nfirst\nsecond", L"first", L"second"},
        {L"one\r\ntwo  \r\n", L"one", L"two"},
        {L"one\rtwo\r\nthree", L"one", L"three"},
        {L"single", L"single", L"single"},
        {L"single\r\n", L"single", L"single\r\n"},
        {L"\r\n", L"\r\n", L""},
        {L"", L"", L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const CMyString text(c.text);
        // Starting the outputs as stale shows that both methods overwrite their target instead of
        // appending to it.
        CMyString first(L"stale");
        CMyString last(L"stale");
        text.GetFirstLine(first);
        text.GetLastLine(last);
        EXPECT_STREQ(first.GetString(), c.first);
        EXPECT_STREQ(last.GetString(), c.last);
        EXPECT_STREQ(text.GetString(), c.text);
    }

    CMyString self(L"a\nb");
    // With the string as its own output, the last line must be taken before the target is
    // overwritten.
    self.GetLastLine(self);
    EXPECT_STREQ(self.GetString(), L"b");
}

TEST(MyStringTest, FormatUsesWideConversionsAndExactSize)
{
    // The expected text for a field width of 5000 is 4999 padding spaces followed by the digit.
    const std::wstring wide5000 = std::wstring(4999, L' ') + L"7";
    struct Case
    {
        const wchar_t* name;
        CMyString result;
        const wchar_t* expected;
    };
    // This generic lambda forwards any argument list to Format and fails the test on the spot if
    // Format returns false.
    auto format = [](const wchar_t* pattern, auto... args) {
        CMyString text;
        EXPECT_TRUE(text.Format(pattern, args...));
        return text;
    };
    // %s and %c take wide arguments, while %S and %hs take narrow ones. %I64d reads a 64-bit
    // value. The result is sized exactly, even for a field width of 5000.
    const Case cases[] = {
        {L"%s wide",
         format(L"[%s] %d",
                L"w\x00e9"
                L"de",
                42),
         L"[w\x00e9"
         L"de] 42"},
        {L"%S narrow", format(L"%S|%hs", "nar", "row"), L"nar|row"},
        {L"%I64d", format(L"%I64d", static_cast<long long>(-9000000000LL)), L"-9000000000"},
        {L"%x", format(L"%x/%X", 255u, 0xABCu), L"ff/ABC"},
        {L"%03ld", format(L"%s.%03ld", L"12:00:00", 7L), L"12:00:00.007"},
        {L"%.2f", format(L"%.2f", 3.14159), L"3.14"},
        {L"%E", format(L"%E", 1e300), L"1.000000E+300"},
        {L"%c and %%", format(L"%c%%", L'q'), L"q%"},
        {L"%%n is text", format(L"%%n"), L"%n"},
        {L"width 5000", format(L"%5000d", 7), wide5000.c_str()},
        {L"empty", format(L""), L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.result.GetString(), c.expected);
    }

    const std::wstring longText(20000, L'x');
    CMyString text;
    // A 20001-unit result shows that output is not limited to a fixed buffer.
    EXPECT_TRUE(text.Format(L"%s%s", longText.c_str(), L"!"));
    EXPECT_EQ(text.GetLength(), 20001);

    CMyString self(L"abc");
    // Both arguments point into the string's own buffer, so they must be read before the buffer is
    // replaced.
    EXPECT_TRUE(self.Format(L"<%s><%s>", self.GetString(), self.GetString()));
    EXPECT_STREQ(self.GetString(), L"<abc><abc>");
}

TEST(MyStringTest, FormatRefusesCountConversions)
{
    struct Case
    {
        const wchar_t* pattern;
        BOOL (*format)(CMyString&, const wchar_t*, int*);
    };
    // pointerOnly passes the pointer as the only argument, so the count conversion is the first
    // thing Format has to fill.
    auto pointerOnly = [](CMyString& s, const wchar_t* pattern, int* target) {
        return s.Format(pattern, target);
    };
    // Passing 1 and 2 first lines the pointer up after two int conversions, or after the star
    // width and precision.
    auto afterInts = [](CMyString& s, const wchar_t* pattern, int* target) {
        return s.Format(pattern, 1, 2, target);
    };
    // Any %n conversion, whatever its flags, width, size prefix or position, makes Format return
    // false and empty the string. The target keeps 12345, so nothing is written through the
    // pointer.
    const Case cases[] = {
        {L"%n", pointerOnly},    {L"ab%n", pointerOnly}, {L"%-5ln", pointerOnly}, {L"%hn", pointerOnly},
        {L"%I64n", pointerOnly}, {L"%d%d%n", afterInts}, {L"%*.*n", afterInts},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        int target = 12345;
        CMyString text(L"old");
        EXPECT_FALSE(c.format(text, c.pattern, &target));
        EXPECT_TRUE(text.IsEmpty());
        EXPECT_EQ(target, 12345);
    }
    CMyString text(L"old");
    // A null pattern fails the same way and also empties the string.
    EXPECT_FALSE(text.Format(nullptr));
    EXPECT_TRUE(text.IsEmpty());
}

TEST(MyStringTest, Utf8AndAnsiConversions)
{
    const wchar_t* wide = L"Gr\x00FC\x00DF"
                          L"e \x20AC \xD83D\xDE00";
    const char* utf8 = "Gr\xC3\xBC\xC3\x9F"
                       "e \xE2\x82\xAC \xF0\x9F\x98\x80";
    CMyString text;
    // The text holds non-ASCII characters, including a surrogate pair, and converts both ways with
    // UTF-8.
    EXPECT_TRUE(text.FromUtf8(utf8));
    EXPECT_STREQ(text.GetString(), wide);
    EXPECT_EQ(CMyString(wide).ToUtf8(), std::string(utf8));

    // FromUtf8 of null fails and keeps the previous text. An empty input succeeds and empties the
    // string.
    EXPECT_FALSE(text.FromUtf8(nullptr));
    EXPECT_STREQ(text.GetString(), wide);
    EXPECT_TRUE(text.FromUtf8(""));
    EXPECT_TRUE(text.IsEmpty());

    // A bufferless string converts to an empty std::string in both encodings.
    EXPECT_EQ(CMyString().ToUtf8(), std::string());
    EXPECT_EQ(CMyString(L"plain").ToAnsi(), std::string("plain"));
    EXPECT_EQ(CMyString().ToAnsi(), std::string());
}

TEST(MyStringTest, WriteThenReadGivesTheTextBack)
{
    CTempPath path;
    const wchar_t* text = L"line 1\r\nGr\x00FC\x00DF"
                          L"e \x20AC";
    ASSERT_TRUE(CMyString(text).WriteToFile(path.Get()));

    const std::string bytes = path.ReadBytes();
    // The file is the FF FE mark followed by UTF-16LE units with no terminator. The text has 15
    // units, so it takes 2 + 2 * 15 = 32 bytes.
    ASSERT_EQ(bytes.size(), 2 + 2 * wcslen(text));
    // The first four bytes are the mark, then l, then its zero high byte.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE"
                                              "l\0",
                                              4));

    CMyString read(L"before");
    // The read replaces the earlier text, before.
    EXPECT_TRUE(read.ReadFromFile(path.Get()));
    EXPECT_STREQ(read.GetString(), text);

    // An empty text still writes the mark, and reads back empty.
    ASSERT_TRUE(CMyString().WriteToFile(path.Get()));
    EXPECT_EQ(path.ReadBytes(), std::string("\xFF\xFE"));
    EXPECT_TRUE(read.ReadFromFile(path.Get()));
    EXPECT_TRUE(read.IsEmpty());
}

TEST(MyStringTest, ReadFromFileDecodesTheBytes)
{
    const char utf8Mark[] = "\xEF\xBB\xBF"
                            "abc";
    struct Case
    {
        const wchar_t* name;
        std::string bytes;
        std::wstring expected;
    };
    // In these rows, a leading FF FE means UTF-16LE, a leading EF BB BF means UTF-8 after the
    // mark, and other bytes are read as ANSI text. Decoding stops at the first zero unit or byte.
    // A file holding only a zero byte still reads successfully and gives an empty text.
    const Case cases[] = {
        {L"UTF-16 with mark",
         std::string("\xFF\xFE"
                     "A\0",
                     4),
         L"A"},
        {L"UTF-16 stops at zero unit",
         std::string("\xFF\xFE"
                     "A\0\0\0B\0",
                     8),
         L"A"},
        {L"ANSI", "plain text", L"plain text"},
        {L"ANSI stops at zero byte", std::string("ab\0cd", 5), L"ab"},
        {L"UTF-8 after its mark", utf8Mark, L"abc"},
        {L"only a zero byte", std::string("\0", 1), L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTempPath path;
        path.WriteBytes(c.bytes);
        CMyString text(L"before");
        EXPECT_TRUE(text.ReadFromFile(path.Get()));
        EXPECT_STREQ(text.GetString(), c.expected.c_str());
    }
}

TEST(MyStringTest, ReadFromFileRefusesAFileAboveTheCallersBound)
{
    CTempPath path;
    // The optional second argument is an upper limit on the file size. 100 bytes pass a limit of
    // 100 but are refused under 99, and a refused read keeps the old text.
    path.WriteBytes(std::string(100, 'a'));
    CMyString text(L"kept");
    EXPECT_FALSE(text.ReadFromFile(path.Get(), 99));
    EXPECT_STREQ(text.GetString(), L"kept");
    EXPECT_TRUE(text.ReadFromFile(path.Get(), 100));
    EXPECT_EQ(100, text.GetLength());
    // The bound counts bytes, not characters: 50 wide characters after the mark take 102.
    path.WriteBytes(std::string("\xFF\xFE", 2) + std::string(100, 'b'));
    EXPECT_FALSE(text.ReadFromFile(path.Get(), 101));
    // After the refused UTF-16 read, the 100 units from the last successful read remain.
    EXPECT_EQ(100, text.GetLength());
}

TEST(MyStringTest, FileFailuresAreReported)
{
    CTempPath path;
    CMyString text(L"kept");

    // Each failing read below leaves kept in place. Here the file is missing, because the
    // CTempPath constructor deleted it.
    EXPECT_FALSE(text.ReadFromFile(path.Get()));
    EXPECT_STREQ(text.GetString(), L"kept");

    path.WriteBytes("");
    // A file of zero bytes fails to read, although a file holding just the FF FE mark reads as
    // empty.
    EXPECT_FALSE(text.ReadFromFile(path.Get()));
    EXPECT_STREQ(text.GetString(), L"kept");

    {
        path.WriteBytes("locked");
        CExclusiveOpen lock(path.Get());
        ASSERT_TRUE(lock.IsOpen());
        // While CExclusiveOpen holds the file, both reading and writing fail.
        EXPECT_FALSE(text.ReadFromFile(path.Get()));
        EXPECT_STREQ(text.GetString(), L"kept");
        EXPECT_FALSE(text.WriteToFile(path.Get()));
    }
    // After the lock is released, the file still holds locked, so the failed write changed
    // nothing.
    EXPECT_EQ(path.ReadBytes(), std::string("locked"));

    // Appending .missing and a backslash to the temp file's name refers to a folder that was never
    // created.
    const std::wstring missingFolder = std::wstring(path.Get()) + L".missing\\file.txt";
    EXPECT_FALSE(text.WriteToFile(missingFolder.c_str()));
    // Null paths fail for both writing and reading, and the text is still kept.
    EXPECT_FALSE(text.WriteToFile(nullptr));
    EXPECT_FALSE(text.ReadFromFile(nullptr));
    EXPECT_STREQ(text.GetString(), L"kept");
}
