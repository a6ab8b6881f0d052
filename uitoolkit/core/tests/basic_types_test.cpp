/*
 * Tests that fix the exact behaviour of the toolkit's basic types: rectangle joining,
 * pointer-array growth and range checks, and string storage, search, replace and formatting. They
 * also cover the string-keyed map's buckets, hashing and chaining, and STRINGorID. Many
 * expectations pin exact numbers such as capacities, bucket counts and length limits, so a change
 * to a container's policy shows up here.
 */
#include "uitoolkit/core/UiTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace UiKit;

namespace
{

// Turns small integers into distinct pointer values for storing; P(0) is a null pointer.
void* P(int n)
{
    return reinterpret_cast<void*>(static_cast<INT_PTR>(n));
}

// Copies the text up to its terminator so it can be compared with wide literals.
std::wstring Text(const CUiString& s)
{
    return std::wstring(s.GetData());
}

} // namespace

TEST(UiRect, JoinTakesInTheOtherRectangleWithoutNormalising)
{
    // Join takes the minimum left and top and the maximum right and bottom: joining {0, 15, 5, 30}
    // gives {0, 10, 20, 30}.
    CUiRect rc(10, 10, 20, 20);
    rc.Join(RECT{0, 15, 5, 30});
    EXPECT_EQ(0, rc.left);
    EXPECT_EQ(10, rc.top);
    EXPECT_EQ(20, rc.right);
    EXPECT_EQ(30, rc.bottom);
    CUiRect empty;
    empty.Join(RECT{5, 5, 6, 6}); // an empty rectangle is joined like any other: (0,0) stays
    EXPECT_EQ(0, empty.left);
    EXPECT_EQ(6, empty.right);
    EXPECT_EQ(6, empty.GetWidth());
    // Offsetting {0, 10, 20, 30} by (1, -1) gives left 1 and top 9.
    rc.Offset(1, -1);
    EXPECT_EQ(1, rc.left);
    EXPECT_EQ(9, rc.top);
}

TEST(StdPtrArray, GrowthKeepsOneFreeSlot)
{
    CStdPtrArray array;
    EXPECT_EQ(0, array.GetCapacity());
    ASSERT_TRUE(array.Add(P(1)));
    // The first Add allocates 11 slots. The 11th element would fill them, so capacity doubles to
    // 22 and one slot always stays free.
    EXPECT_EQ(11, array.GetCapacity());
    for (int i = 2; i <= 10; ++i)
        array.Add(P(i));
    EXPECT_EQ(11, array.GetCapacity());
    array.Add(P(11));
    EXPECT_EQ(22, array.GetCapacity());
    EXPECT_EQ(11, array.GetSize());
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(P(i + 1), array[i]);
}

TEST(StdPtrArray, InsertRemoveSetAndRangeChecks)
{
    CStdPtrArray array(3);
    EXPECT_EQ(3, array.GetCapacity());
    EXPECT_TRUE(array.InsertAt(0, P(1))); // at the count: an Add
    EXPECT_FALSE(array.InsertAt(2, P(9)));  // count + 1
    EXPECT_FALSE(array.InsertAt(-1, P(9)));
    EXPECT_EQ(1, array.GetSize());
    EXPECT_TRUE(array.InsertAt(0, P(0)));
    EXPECT_TRUE(array.Add(P(2)));
    EXPECT_EQ(P(0), array.GetAt(0));
    EXPECT_EQ(P(1), array.GetAt(1));
    EXPECT_EQ(P(2), array.GetAt(2));
    // Out-of-range reads answer null rather than failing.
    EXPECT_EQ(nullptr, array.GetAt(3));
    EXPECT_EQ(nullptr, array.GetAt(-1));
    EXPECT_FALSE(array.SetAt(3, P(7)));
    EXPECT_TRUE(array.SetAt(2, P(7)));
    EXPECT_EQ(2, array.Find(P(7)));
    EXPECT_EQ(-1, array.Find(P(8)));
    EXPECT_FALSE(array.Remove(3));
    EXPECT_TRUE(array.Remove(0));
    EXPECT_EQ(P(1), array[0]);
    EXPECT_EQ(P(7), array[1]);
    CStdPtrArray copy(array);
    EXPECT_EQ(2, copy.GetSize());
    EXPECT_EQ(P(7), copy[1]);
    // Empty also frees the storage, bringing capacity back to 0.
    array.Empty();
    EXPECT_TRUE(array.IsEmpty());
    EXPECT_EQ(0, array.GetCapacity());
    CStdPtrArray moved(std::move(copy));
    EXPECT_EQ(2, moved.GetSize());
    EXPECT_EQ(P(7), moved[1]);
    // The source of a move is left empty with no storage and can still be used.
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(0, copy.GetCapacity());
    EXPECT_TRUE(copy.Add(P(1)));
}

TEST(StdPtrArray, ResizeOnlyWithinItsRange)
{
    CStdPtrArray array;
    array.Add(P(5));
    // 16382 is the largest size Resize accepts; 16383 or a negative size leaves the array
    // unchanged. New slots are null.
    array.Resize(16383);
    EXPECT_EQ(1, array.GetSize());
    array.Resize(-1);
    EXPECT_EQ(1, array.GetSize());
    array.Resize(16382);
    ASSERT_EQ(16382, array.GetSize());
    EXPECT_EQ(nullptr, array[0]);
    EXPECT_EQ(nullptr, array[16381]);
    EXPECT_TRUE(array.Add(P(1))); // the full array still grows
    EXPECT_EQ(16383, array.GetSize());
}

TEST(StdPtrArray, RemovalWhileWalkingBackwardVisitsEveryElement)
{
    CStdPtrArray array;
    for (int i = 0; i < 50; ++i)
        array.Add(P(i));
    int visited = 0;
    // Walking backward, removing element i shifts only elements already visited. Of 0..49, the 25
    // even values are removed (P(0) is null, which also counts as even) and the 25 odd ones
    // remain.
    for (int i = array.GetSize() - 1; i >= 0; --i)
    {
        ++visited;
        if (reinterpret_cast<INT_PTR>(array[i]) % 2 == 0)
            array.Remove(i);
    }
    EXPECT_EQ(50, visited);
    EXPECT_EQ(25, array.GetSize());
    for (int i = 0; i < array.GetSize(); ++i)
        EXPECT_EQ(1, reinterpret_cast<INT_PTR>(array[i]) % 2);
}

TEST(UiString, InlineBufferSwitchesToHeapAt63Characters)
{
    // Up to 62 characters fit in the inline buffer; 63 move to the heap, and a short assignment
    // returns to the inline buffer.
    CUiString s(std::wstring(62, L'x').c_str());
    EXPECT_FALSE(s.IsOnHeap());
    EXPECT_EQ(62, s.GetLength());
    s = std::wstring(63, L'y').c_str();
    EXPECT_TRUE(s.IsOnHeap());
    EXPECT_EQ(63, s.GetLength());
    s = L"short";
    EXPECT_FALSE(s.IsOnHeap());
    EXPECT_EQ(L"short", Text(s));
    // Appending across the boundary moves the text to the heap with its old part kept.
    CUiString grow(std::wstring(60, L'a').c_str());
    // 60 + 5 = 65 characters is past the inline limit.
    grow += L"bbbbb";
    EXPECT_TRUE(grow.IsOnHeap());
    EXPECT_EQ(std::wstring(60, L'a') + L"bbbbb", Text(grow));
    CUiString copy(grow);
    EXPECT_NE(copy.GetData(), grow.GetData());
    EXPECT_EQ(Text(grow), Text(copy));
}

TEST(UiString, AssignAppendAndNullTexts)
{
    CUiString s(L"abcdef", 3);
    EXPECT_EQ(L"abc", Text(s));
    // The length is an upper bound: copying stops at the terminator.
    s.Assign(L"xy", 10); // more than there is: only the text
    EXPECT_EQ(L"xy", Text(s));
    s.Assign(nullptr);
    EXPECT_TRUE(s.IsEmpty());
    s = L"a";
    s += static_cast<LPCWSTR>(nullptr);
    s += L'b';
    s += CUiString(L"c");
    EXPECT_EQ(L"abc", Text(s));
    EXPECT_EQ(L"abcabc", Text(s + s));
    s = static_cast<LPCWSTR>(nullptr);
    EXPECT_TRUE(s.IsEmpty());
    // A string assigned or appended from its own text.
    CUiString self(std::wstring(70, L'q').c_str());
    // The source lies inside the string's own buffer: the last 10 of 70 characters.
    self.Assign(self.GetData() + 60);
    EXPECT_EQ(std::wstring(10, L'q'), Text(self));
    CUiString twice(std::wstring(40, L'r').c_str());
    // 40 characters are inline, but the 80-character result needs the heap while the source is its
    // own buffer.
    twice.Append(twice.GetData());
    EXPECT_EQ(std::wstring(80, L'r'), Text(twice));
}

TEST(UiString, CompareAndCase)
{
    CUiString s(L"Abc");
    EXPECT_EQ(0, s.Compare(L"Abc"));
    // Compare is case-sensitive: 'A' sorts before 'a', giving a negative result.
    EXPECT_GT(0, s.Compare(L"abc"));
    EXPECT_EQ(0, s.CompareNoCase(L"aBC"));
    // A null text compares as empty: a non-empty string is greater, and an empty string is equal.
    EXPECT_LT(0, s.Compare(nullptr));
    EXPECT_TRUE(CUiString().Compare(nullptr) == 0);
    EXPECT_TRUE(s == L"Abc");
    EXPECT_TRUE(s != L"abc");
    s.MakeLower();
    EXPECT_EQ(L"abc", Text(s));
}

TEST(UiString, LeftMidRightTable)
{
    const CUiString s(L"abcd");
    struct Case
    {
        const wchar_t* what;
        CUiString got;
        const wchar_t* expected;
    } cases[] = {
        {L"Left 2", s.Left(2), L"ab"},       {L"Left -1", s.Left(-1), L""},
        {L"Left 9", s.Left(9), L"abcd"},     {L"Right -1", s.Right(-1), L"abcd"},
        {L"Right 5", s.Right(5), L"abcd"},   {L"Right 1", s.Right(1), L"d"},
        {L"Mid 2 -1", s.Mid(2, -1), L"cd"},  {L"Mid 4 1", s.Mid(4, 1), L""},
        {L"Mid 1 9", s.Mid(1, 9), L"bcd"},   {L"Mid -1 2", s.Mid(-1, 2), L""},
        {L"Mid 1 0", s.Mid(1, 0), L""},
    };
    // Negative counts give an empty Left but a whole Right, and counts past the end are clipped.
    // Mid with a start at the length or negative gives empty, and a count of -1 takes the rest.
    for (const Case& c : cases)
        EXPECT_EQ(std::wstring(c.expected), Text(c.got)) << c.what;
}

TEST(UiString, FindTable)
{
    const CUiString s(L"abcabc");
    EXPECT_EQ(1, s.Find(L'b'));
    EXPECT_EQ(4, s.Find(L'b', 2));
    // A start equal to the length or negative finds nothing, except the empty text, which is found
    // at 6.
    EXPECT_EQ(-1, s.Find(L'b', 6)); // start = length
    EXPECT_EQ(-1, s.Find(L'b', -1));
    EXPECT_EQ(3, s.Find(L"abc", 1));
    EXPECT_EQ(6, s.Find(L"", 6)); // the empty text at the end
    EXPECT_EQ(-1, s.Find(L"abc", 7));
    EXPECT_EQ(4, s.ReverseFind(L'b'));
    EXPECT_EQ(-1, s.ReverseFind(L'z'));
    EXPECT_EQ(-1, CUiString().Find(L'a'));
}

// The grown length is counted in 64 bits: on a 32-bit build 70000 matches times a 40000-character
// replacement would wrap round to a small buffer.
TEST(UiString, AReplacementPastTheLengthLimitChangesNothing)
{
    const std::wstring text(70000, L'a');
    CUiString s(text.c_str());
    const std::wstring replacement(40000, L'b');
    // 70000 matches of a 40000-character replacement would need 2.8 billion characters, so Replace
    // answers 0 and keeps the text.
    EXPECT_EQ(0, s.Replace(L"a", replacement.c_str()));
    EXPECT_EQ(70000, s.GetLength());
    EXPECT_EQ(text, s.GetData());
}

TEST(UiString, ReplaceNeverRescansReplacements)
{
    CUiString s(L"aaa");
    // Scanning resumes after each inserted replacement, so 3 matches give 6 characters rather than
    // an endless loop.
    EXPECT_EQ(3, s.Replace(L"a", L"aa"));
    EXPECT_EQ(L"aaaaaa", Text(s));
    CUiString t(L"x<n>y<n>");
    EXPECT_EQ(2, t.Replace(L"<n>", L"\r\n"));
    EXPECT_EQ(L"x\r\ny\r\n", Text(t));
    EXPECT_EQ(0, t.Replace(L"zz", L"q"));
    // An empty pattern replaces nothing.
    EXPECT_EQ(0, t.Replace(L"", L"q"));
}

TEST(UiString, FormatIsBoundedAndTerminated)
{
    CUiString s;
    // Format answers the length written: "1234-abcd" has 9 characters.
    EXPECT_EQ(9, s.Format(L"%d-%s", 1234, L"abcd"));
    EXPECT_EQ(L"1234-abcd", Text(s));
    const std::wstring longText(5000, L'z');
    const int kept = s.Format(L"%s!", longText.c_str());
    // Format keeps at most 1023 characters and SmallFormat at most 255, and the length matches
    // what was kept.
    EXPECT_EQ(1023, kept);
    EXPECT_EQ(1023, s.GetLength());
    const int small = s.SmallFormat(L"%s", longText.c_str());
    EXPECT_EQ(255, small);
    EXPECT_EQ(255, s.GetLength());
    s.SmallFormat(L"dest='%d,%d,%d,%d'", 1, 2, 3, 4);
    EXPECT_EQ(L"dest='1,2,3,4'", Text(s));
}

TEST(StdStringPtrMap, BucketsInsertSetRemove)
{
    CStdStringPtrMap small(5);
    // A request below 16 buckets is raised to 16.
    EXPECT_EQ(16, small.GetBucketCount());
    CStdStringPtrMap map(83);
    EXPECT_TRUE(map.Insert(L"one", P(1)));
    EXPECT_FALSE(map.Insert(L"one", P(9)));
    EXPECT_EQ(P(1), map.Find(L"one"));
    // Insert keeps the existing value of a key it refuses. Set overwrites and answers the previous
    // value, or null for a new key.
    EXPECT_EQ(P(1), map.Set(L"one", P(2)));
    EXPECT_EQ(nullptr, map.Set(L"two", P(3)));
    EXPECT_EQ(2, map.GetSize());
    EXPECT_EQ(nullptr, map.Find(L"One")); // case-sensitive
    EXPECT_TRUE(map.Insert(L"One", P(4)));
    EXPECT_EQ(3, map.GetSize());
    // A key present with null data is present.
    EXPECT_TRUE(map.Insert(L"nothing", nullptr));
    EXPECT_FALSE(map.Insert(L"nothing", P(5)));
    EXPECT_TRUE(map.Remove(L"one"));
    EXPECT_FALSE(map.Remove(L"one"));
    EXPECT_EQ(nullptr, map.Find(L"one"));
    map.RemoveAll();
    EXPECT_EQ(0, map.GetSize());
    EXPECT_EQ(83, map.GetBucketCount());
    // With no buckets, Insert fails and Set answers the data it was given, storing nothing.
    CStdStringPtrMap none(20000); // no buckets
    EXPECT_FALSE(none.Insert(L"a", P(1)));
    EXPECT_EQ(P(7), none.Set(L"a", P(7)));
    EXPECT_EQ(nullptr, none.Find(L"a"));
}

TEST(StdStringPtrMap, CollidingKeysShareABucketAndStayApart)
{
    // With 16 buckets, keys whose hashes differ by a multiple of 16 collide.
    CStdStringPtrMap map(16);
    std::vector<std::wstring> keys;
    // Searches k0 to k9999 for five keys that share k0's bucket.
    const UINT target = CStdStringPtrMap::HashKey(L"k0") % 16;
    for (int i = 0; keys.size() < 5 && i < 10000; ++i)
    {
        std::wstring key = L"k" + std::to_wstring(i);
        if (CStdStringPtrMap::HashKey(key.c_str()) % 16 == target)
            keys.push_back(key);
    }
    ASSERT_EQ(5u, keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        ASSERT_TRUE(map.Insert(keys[i].c_str(), P(static_cast<int>(i) + 1)));
    // Looking up the last one moves it to the front; all stay findable and iteration sees each once.
    EXPECT_EQ(P(1), map.Find(keys[0].c_str()));
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(P(static_cast<int>(i) + 1), map.Find(keys[i].c_str()));
    std::vector<std::wstring> seen;
    for (int i = 0; i < map.GetSize(); ++i)
        seen.push_back(map.GetAt(i));
    EXPECT_EQ(5u, seen.size());
    for (const auto& key : keys)
        EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), key));
    // Removing from the middle of the chain keeps the others.
    EXPECT_TRUE(map.Remove(keys[2].c_str()));
    EXPECT_EQ(nullptr, map.Find(keys[2].c_str()));
    EXPECT_EQ(P(4), map.Find(keys[3].c_str()));
    // After the removal only 4 keys remain, so index 4 answers null.
    EXPECT_EQ(nullptr, map.GetAt(4));
}

TEST(StdStringPtrMap, HashTakesCharactersFromTheLast)
{
    // h = h * 33 + c over the characters from the last to the first.
    const UINT expected = (static_cast<UINT>(L'b') * 33u) + static_cast<UINT>(L'a');
    EXPECT_EQ(expected, CStdStringPtrMap::HashKey(L"ab"));
    EXPECT_EQ(0u, CStdStringPtrMap::HashKey(L""));
}

TEST(StdStringPtrMap, RemovalWhileIteratingByReadingEachKeyOnce)
{
    CStdStringPtrMap map(16);
    for (int i = 0; i < 100; ++i)
        map.Insert((L"key" + std::to_wstring(i)).c_str(), P(i));
    int removed = 0;
    while (map.GetSize() > 0)
    {
        // The key is copied before Remove, so the text passed in does not depend on the entry
        // being removed. Index 0 is read again after each removal.
        CUiString key(map.GetAt(0));
        ASSERT_TRUE(map.Remove(key));
        ++removed;
    }
    EXPECT_EQ(100, removed);
}

TEST(StringOrId, TextOrNumber)
{
    EXPECT_TRUE(STRINGorID(42u).IsId());
    // An id is held as the number cast into m_lpstr.
    EXPECT_EQ(42u, static_cast<UINT>(reinterpret_cast<UINT_PTR>(STRINGorID(42u).m_lpstr)));
    EXPECT_FALSE(STRINGorID(L"file.png").IsId());
}
