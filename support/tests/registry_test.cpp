#include "platform/atl/RegKey.h"
#include "support/ProcessUser.h"
#include "support/Registry.h"
#include "testing/Scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{

using testing_support::CScratchRegistryKey;

// --- Direct registry access for arranging and checking, independent of the code under test. ---

void PutValue(const std::wstring& path, const wchar_t* name, DWORD type, const void* data, DWORD size)
{
    // Create also makes any missing parent keys, so a deep path can be arranged in one call. An
    // ASSERT inside a void helper only leaves the helper: the test is marked failed but goes on
    // running.
    CRegKey key;
    ASSERT_EQ(ERROR_SUCCESS, key.Create(HKEY_CURRENT_USER, path.c_str(), KEY_ALL_ACCESS));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size));
}

void PutString(const std::wstring& path, const wchar_t* name, const std::wstring& text, DWORD type = REG_SZ)
{
    // The size counts the terminator: "own" is 3 characters plus 1, times 2 bytes, giving 8 bytes.
    PutValue(path, name, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void PutDword(const std::wstring& path, const wchar_t* name, DWORD value)
{
    PutValue(path, name, REG_DWORD, &value, sizeof(value));
}

// Opens HKEY_CURRENT_USER directly, never through the helpers, so it always looks at the process's
// own hive.
bool KeyExists(const std::wstring& path)
{
    CRegKey key;
    return key.Open(HKEY_CURRENT_USER, path.c_str(), KEY_READ) == ERROR_SUCCESS;
}

bool ReadDword(const std::wstring& path, const wchar_t* name, DWORD& value)
{
    DWORD size = sizeof(value);
    // RRF_RT_REG_DWORD makes the read fail for a value of any other type, so a true result means a
    // real DWORD was read.
    return RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) ==
           ERROR_SUCCESS;
}

// A registry handle that the code under test closed no longer answers.
bool IsClosed(HKEY key)
{
    DWORD subKeys = 0;
    // Any result other than ERROR_INVALID_HANDLE counts as open, including other errors.
    return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr) == ERROR_INVALID_HANDLE;
}

// Enumeration order is not part of the contract, so names are compared as sorted copies.
std::vector<std::wstring> Sorted(const std::vector<CMyString>& names)
{
    std::vector<std::wstring> sorted;
    for (const CMyString& name : names)
        sorted.emplace_back(name.GetString());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// --- Seams: the process user class and a counting stand-in for the interactive user's hive. ---

int g_userClass = UserClassUnknown;
// Installed as the process user class source; each test sets g_userClass before the calls it
// checks.
int FakeUserClass()
{
    return g_userClass;
}

// The stand-in hive is a scratch key, so a redirected call lands below it. With keptWhile set (an
// event standing for the desktop shell) the hive it opens may be kept until the event is set.
struct HiveSpy
{
    // Set by SetUp to the scratch key's "hive" sub-key; redirected calls append their own sub-key
    // below it.
    static inline std::wstring path;
    // Counts successful opens only; tests compare it before and after a call, so the absolute
    // value never matters.
    static inline int opened = 0;
    // The handle handed out by the latest open, kept so a test can ask whether the code under test
    // closed it.
    static inline HKEY last = nullptr;
    // Null unless a test sets it; when set, each open hands the code under test a duplicate of
    // this event.
    static inline HANDLE keptWhile = nullptr;

    // Creates rather than opens the hive key, so it exists on the first call of a test. Ownership
    // of the key passes to found.hive. The event is duplicated so the code under test owns and
    // closes its own copy without touching the test's handle; if duplication fails, the open still
    // succeeds with nothing kept.
    static bool Open(InteractiveHive& found)
    {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            return false;
        ++opened;
        last = key;
        found.hive.Reset(key);
        HANDLE copy = nullptr;
        if (keptWhile && DuplicateHandle(GetCurrentProcess(), keptWhile, GetCurrentProcess(), &copy, 0, FALSE,
                                         DUPLICATE_SAME_ACCESS))
            found.keptWhile.Reset(copy);
        return true;
    }
};

class RedirectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The statics outlive each test, so they are reset here before the seams are installed;
        // otherwise counts and a kept event would leak in from an earlier test.
        HiveSpy::path = m_scratch.Path(L"hive");
        HiveSpy::opened = 0;
        HiveSpy::last = nullptr;
        HiveSpy::keptWhile = nullptr;
        m_previousClass = SetProcessUserClassSource(&FakeUserClass);
        m_previousOpener = SetInteractiveHiveOpener(&HiveSpy::Open);
    }
    void TearDown() override
    {
        // Restored in the reverse order of installation.
        SetInteractiveHiveOpener(m_previousOpener);
        SetProcessUserClassSource(m_previousClass);
    }

    // The same sub-key path as seen from the process's own hive and from the stand-in hive.
    std::wstring Own(const wchar_t* sub) const { return m_scratch.Path(sub); }
    // A redirected call places the caller's full sub-key below the hive key: InHive(L"data") is
    // the hive path, a backslash, then the scratch path ending in "data".
    std::wstring InHive(const wchar_t* sub) const { return HiveSpy::path + L"\\" + m_scratch.Path(sub); }

    CScratchRegistryKey m_scratch{L"redirect"};
    ProcessUserClassSource m_previousClass = nullptr;
    InteractiveHiveOpener m_previousOpener = nullptr;
};

// One row per user class, giving which hive each kind of call is expected to reach.
struct RedirectionCase
{
    int userClass;
    bool readsHive;  // RegGetMyString: KEY_READ
    bool writesHive; // RegSetDWORD: KEY_WRITE, creating the key
    bool existsHive; // RegKeyExists: KEY_QUERY_VALUE only
};

TEST_F(RedirectionTest, EachUserClassReadsWritesAndTestsTheHiveItShould)
{
    // System redirects all three kinds of call, Administrator redirects reads and writes but not
    // existence tests, and the other two classes never redirect.
    const RedirectionCase cases[] = {
        {UserClassSystem, true, true, true},
        {UserClassAdministrator, true, true, false},
        {UserClassElevatable, false, false, false},
        {UserClassStandard, false, false, false},
    };
    // The same value name holds different text in each hive, so the text read shows which hive
    // answered; the onlyInHive and onlyOwn keys do the same for existence tests.
    PutString(Own(L"data"), L"Where", L"own");
    PutString(InHive(L"data"), L"Where", L"hive");
    PutDword(InHive(L"onlyInHive"), L"x", 1);
    PutDword(Own(L"onlyOwn"), L"x", 1);

    for (const RedirectionCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "user class " << c.userClass);
        g_userClass = c.userClass;
        const int openedBefore = HiveSpy::opened;

        CMyString where;
        EXPECT_TRUE(RegGetMyString(HKEY_CURRENT_USER, Own(L"data").c_str(), L"Where", where));
        EXPECT_STREQ(c.readsHive ? L"hive" : L"own", where.GetString());

        // Each class writes to its own key, so a value left by an earlier case cannot satisfy a
        // later check.
        const std::wstring written = L"written" + std::to_wstring(c.userClass);
        EXPECT_TRUE(RegSetDWORD(HKEY_CURRENT_USER, Own(written.c_str()).c_str(), L"Value", 42));
        DWORD value = 0;
        EXPECT_EQ(c.writesHive, ReadDword(InHive(written.c_str()), L"Value", value));
        EXPECT_EQ(!c.writesHive, ReadDword(Own(written.c_str()), L"Value", value));

        EXPECT_EQ(c.existsHive, RegKeyExists(HKEY_CURRENT_USER, Own(L"onlyInHive").c_str()));
        EXPECT_EQ(!c.existsHive, RegKeyExists(HKEY_CURRENT_USER, Own(L"onlyOwn").c_str()));

        // One open per redirected call, two for the pair of RegKeyExists calls: System gives 1 + 1
        // + 2 = 4, Administrator 1 + 1 = 2, the others 0.
        const int expectedOpens = (c.readsHive ? 1 : 0) + (c.writesHive ? 1 : 0) + (c.existsHive ? 2 : 0);
        EXPECT_EQ(expectedOpens, HiveSpy::opened - openedBefore);
    }
}

TEST_F(RedirectionTest, OtherRootsAreNeverRedirected)
{
    // System is the class that redirects the most, so any redirection of HKEY_LOCAL_MACHINE would
    // show here as an open.
    g_userClass = UserClassSystem;
    EXPECT_TRUE(RegKeyExists(HKEY_LOCAL_MACHINE, L"Software"));
    std::vector<CMyString> names;
    EXPECT_TRUE(RegEnumSubKeys(HKEY_LOCAL_MACHINE, L"Software", &names));
    EXPECT_EQ(0, HiveSpy::opened);
}

TEST_F(RedirectionTest, TheRedirectedHiveIsClosedAfterEveryCall)
{
    g_userClass = UserClassSystem;
    const std::wstring key = Own(L"closing");
    const std::wstring tree = Own(L"closingTree\\inner");
    wchar_t text[16] = {};
    BYTE bytes[4] = {};
    DWORD number = 0;
    CMyString myString;
    std::vector<CMyString> names;
    const BYTE data[2] = {1, 2};

    struct Step
    {
        const char* name;
        std::function<bool()> call;
    };
    // The order matters: each read follows the write it needs, and the new-tree write creates
    // closingTree\inner for the enumeration and delete that follow, so every step is expected to
    // succeed.
    const Step steps[] = {
        {"RegSetDWORD", [&] { return RegSetDWORD(HKEY_CURRENT_USER, key.c_str(), L"d", 7); }},
        {"RegGetDWORD", [&] { return RegGetDWORD(HKEY_CURRENT_USER, key.c_str(), L"d", &number); }},
        {"RegSetString", [&] { return RegSetString(HKEY_CURRENT_USER, key.c_str(), L"s", L"text"); }},
        {"RegGetString", [&] { return RegGetString(HKEY_CURRENT_USER, key.c_str(), L"s", text, 16); }},
        {"RegSetMyString",
         [&] { return RegSetMyString(HKEY_CURRENT_USER, key.c_str(), L"m", CMyString(L"t")); }},
        {"RegGetMyString", [&] { return RegGetMyString(HKEY_CURRENT_USER, key.c_str(), L"m", myString); }},
        {"RegSetBinary", [&] { return RegSetBinary(HKEY_CURRENT_USER, key.c_str(), L"b", data, 2); }},
        {"RegGetBinary", [&] { return RegGetBinary(HKEY_CURRENT_USER, key.c_str(), L"b", bytes, 4); }},
        {"RegEnumValueNames", [&] { return RegEnumValueNames(HKEY_CURRENT_USER, key.c_str(), &names); }},
        {"RegDeleteValueView", [&] { return RegDeleteValueView(HKEY_CURRENT_USER, key.c_str(), L"d"); }},
        {"RegKeyExists", [&] { return RegKeyExists(HKEY_CURRENT_USER, key.c_str()); }},
        {"RegSetDWORD (new tree)", [&] { return RegSetDWORD(HKEY_CURRENT_USER, tree.c_str(), L"d", 1); }},
        {"RegEnumSubKeys",
         [&] { return RegEnumSubKeys(HKEY_CURRENT_USER, Own(L"closingTree").c_str(), &names); }},
        {"RegDeleteKeyTree",
         [&] { return RegDeleteKeyTree(HKEY_CURRENT_USER, Own(L"closingTree").c_str()); }},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        const int openedBefore = HiveSpy::opened;
        EXPECT_TRUE(step.call());
        // Exactly one open per call: no keptWhile is set, so nothing is reused between calls.
        EXPECT_EQ(openedBefore + 1, HiveSpy::opened);
        EXPECT_TRUE(IsClosed(HiveSpy::last));
    }
    // The string written and read back through the hive survived the round trip.
    EXPECT_EQ(L"t", std::wstring(myString.GetString()));
    EXPECT_FALSE(KeyExists(InHive(L"closingTree")));
}

TEST_F(RedirectionTest, AKeptHiveServesLaterCallsWithFreshValuesUntilItsShellEnds)
{
    g_userClass = UserClassSystem;
    CKernelHandle shell(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(shell);
    // Set before the first call, so the open that call triggers passes a copy of this event to the
    // code under test.
    HiveSpy::keptWhile = shell.Get();
    // Taking the opener again lets go of what an earlier test kept.
    SetInteractiveHiveOpener(&HiveSpy::Open);
    const std::wstring key = Own(L"kept");
    PutDword(InHive(L"kept"), L"showSetting", 1);

    DWORD value = 0;
    EXPECT_TRUE(RegGetDWORD(HKEY_CURRENT_USER, key.c_str(), L"showSetting", &value));
    EXPECT_EQ(1u, value);
    // ASSERT because the checks below rely on exactly one hive having been opened.
    ASSERT_EQ(1, HiveSpy::opened);
    const HKEY kept = HiveSpy::last;
    EXPECT_FALSE(IsClosed(kept));

    // Written behind the component's back (as the options window does through its own call): the
    // next read opens nothing new and still sees the new value.
    PutDword(InHive(L"kept"), L"showSetting", 0);
    EXPECT_TRUE(RegGetDWORD(HKEY_CURRENT_USER, key.c_str(), L"showSetting", &value));
    EXPECT_EQ(0u, value);
    EXPECT_TRUE(RegSetDWORD(HKEY_CURRENT_USER, key.c_str(), L"other", 5));
    EXPECT_TRUE(ReadDword(InHive(L"kept"), L"other", value));
    // Still one open after a read and a write: the kept hive served both and saw the value written
    // behind it.
    EXPECT_EQ(1, HiveSpy::opened);
    EXPECT_FALSE(IsClosed(kept));

    // The shell ended: the old hive goes and the next call opens the hive anew.
    SetEvent(shell.Get());
    EXPECT_TRUE(RegGetDWORD(HKEY_CURRENT_USER, key.c_str(), L"showSetting", &value));
    // Setting the event ends the keep, so this read had to open the hive a second time.
    EXPECT_EQ(2, HiveSpy::opened);
    // (The system may hand the closed handle's value to the hive opened next.)
    EXPECT_TRUE(HiveSpy::last == kept || IsClosed(kept));

    // A new opener lets go of the kept hive at once.
    ResetEvent(shell.Get());
    // The event is reset, so the hive opened by this call is kept again until the opener is
    // replaced.
    EXPECT_TRUE(RegGetDWORD(HKEY_CURRENT_USER, key.c_str(), L"showSetting", &value));
    const HKEY keptAgain = HiveSpy::last;
    EXPECT_FALSE(IsClosed(keptAgain));
    SetInteractiveHiveOpener(&HiveSpy::Open);
    EXPECT_TRUE(IsClosed(keptAgain));
}

TEST(InteractiveUserHive, TheRealOpenerRedirectsOnlyTheCurrentUserRoot)
{
    // Under test the desktop user is the process user, so the hive is the one HKCU names.
    CScratchRegistryKey scratch(L"realhive");
    // The real opener, not the spy, is used here; no seam is installed in this test.
    CRegRoot user(HKEY_CURRENT_USER);
    EXPECT_TRUE(OpenInteractiveUserHive(user));
    // ASSERT because the key created next must go through the redirected root.
    ASSERT_TRUE(user.IsRedirected());
    CRegKey key;
    ASSERT_EQ(ERROR_SUCCESS, key.Create(user.Get(), scratch.Path(L"viaHive").c_str(), KEY_ALL_ACCESS));
    key.Close();
    EXPECT_TRUE(KeyExists(scratch.Path(L"viaHive")));

    // With a desktop shell running, the hive found through it serves the next call too.
    CRegRoot again(HKEY_CURRENT_USER);
    EXPECT_TRUE(OpenInteractiveUserHive(again));
    // The same handle is expected only when a shell process is found; without one, each call may
    // open the hive anew.
    if (GetExplorerProcessID(false) != 0)
        EXPECT_EQ(user.Get(), again.Get());

    CRegRoot machine(HKEY_LOCAL_MACHINE);
    // A non-user root still reports success and is handed back unchanged and not redirected.
    EXPECT_TRUE(OpenInteractiveUserHive(machine));
    EXPECT_FALSE(machine.IsRedirected());
    EXPECT_EQ(HKEY_LOCAL_MACHINE, machine.Get());
}

TEST(InteractiveUserHive, SystemProcessWritesThroughTheRealOpener)
{
    CScratchRegistryKey scratch(L"realsystem");
    // The source is restored before any check runs, so a failing check cannot leave later tests
    // with the System class.
    ProcessUserClassSource previous =
        SetProcessUserClassSource([] { return static_cast<int>(UserClassSystem); });
    const bool written = RegSetDWORD(HKEY_CURRENT_USER, scratch.Path(L"created\\deep").c_str(), L"Value", 9);
    SetProcessUserClassSource(previous);
    EXPECT_TRUE(written);
    DWORD value = 0;
    // The nested key was created through the real hive, which under test is the process's own, so
    // a direct read finds it.
    EXPECT_TRUE(ReadDword(scratch.Path(L"created\\deep"), L"Value", value));
    EXPECT_EQ(9u, value);
}

// --- Values, trees and enumeration in the process's own hive. ---

class RegistryValueTest : public testing::Test
{
protected:
    std::wstring Key(const wchar_t* sub = L"values") const { return m_scratch.Path(sub); }
    CScratchRegistryKey m_scratch{L"values"};
};

TEST_F(RegistryValueTest, DwordRoundTripCreatesTheKeyAndMissingValuesLeaveTheDefault)
{
    // The two-level key does not exist yet; the write must create both levels.
    EXPECT_TRUE(RegSetDWORD(HKEY_CURRENT_USER, Key(L"a\\b").c_str(), L"n", 0xDEADBEEF));
    DWORD value = 0;
    EXPECT_TRUE(RegGetDWORD(HKEY_CURRENT_USER, Key(L"a\\b").c_str(), L"n", &value));
    EXPECT_EQ(0xDEADBEEFu, value);

    DWORD preset = 5;
    // On every failed read the output keeps its preset value 5.
    EXPECT_FALSE(RegGetDWORD(HKEY_CURRENT_USER, Key(L"a\\b").c_str(), L"missing", &preset));
    EXPECT_FALSE(RegGetDWORD(HKEY_CURRENT_USER, Key(L"nokey").c_str(), L"n", &preset));
    EXPECT_EQ(5u, preset);
}

TEST_F(RegistryValueTest, ValuesOfAnotherTypeAreRefusedAndLeaveNothingBehind)
{
    const ULONGLONG qword = 0x1122334455667788ull;
    PutValue(Key(), L"qword", REG_QWORD, &qword, sizeof(qword));
    PutString(Key(), L"expand", L"%TEMP%\\x", REG_EXPAND_SZ);
    PutString(Key(), L"text", L"abc");
    const BYTE small[2] = {1, 2};
    // A REG_BINARY value of two bytes, refused by the DWORD read for its type.
    PutValue(Key(), L"shortDword", REG_BINARY, small, sizeof(small));

    DWORD preset = 5;
    EXPECT_FALSE(RegGetDWORD(HKEY_CURRENT_USER, Key().c_str(), L"qword", &preset));
    EXPECT_FALSE(RegGetDWORD(HKEY_CURRENT_USER, Key().c_str(), L"text", &preset));
    EXPECT_EQ(5u, preset);
    // A REG_DWORD of fewer than four bytes holds no number: it must not read as 0 (which would turn
    // the updates or presence off).
    for (DWORD size : {0u, 1u, 3u})
    {
        // Each pass rewrites cutDword with 0, 1 or 3 zero bytes under the REG_DWORD type.
        const BYTE bytes[4] = {0, 0, 0, 0};
        PutValue(Key(), L"cutDword", REG_DWORD, bytes, size);
        EXPECT_FALSE(RegGetDWORD(HKEY_CURRENT_USER, Key().c_str(), L"cutDword", &preset)) << size << " bytes";
        EXPECT_EQ(5u, preset);
    }

    wchar_t buffer[32];
    // Filled with 'x' so the check below proves a refused read clears the whole buffer, not just
    // its first character.
    std::fill(std::begin(buffer), std::end(buffer), L'x');
    // A REG_EXPAND_SZ value is refused by RegGetString even though it holds text.
    EXPECT_FALSE(RegGetString(HKEY_CURRENT_USER, Key().c_str(), L"expand", buffer, 32));
    EXPECT_TRUE(std::all_of(std::begin(buffer), std::end(buffer), [](wchar_t c) { return c == 0; }));

    BYTE bytes[8];
    std::fill(std::begin(bytes), std::end(bytes), 0xAA);
    // A REG_SZ value is refused by RegGetBinary and all 8 bytes are zeroed.
    EXPECT_FALSE(RegGetBinary(HKEY_CURRENT_USER, Key().c_str(), L"text", bytes, sizeof(bytes)));
    EXPECT_TRUE(std::all_of(std::begin(bytes), std::end(bytes), [](BYTE b) { return b == 0; }));
}

TEST_F(RegistryValueTest, StringsAreReadWhole_TerminatedAndNeverOverrun)
{
    EXPECT_TRUE(RegSetString(HKEY_CURRENT_USER, Key().c_str(), L"s", L"hello"));
    wchar_t buffer[8] = {};
    EXPECT_TRUE(RegGetString(HKEY_CURRENT_USER, Key().c_str(), L"s", buffer, 8));
    EXPECT_STREQ(L"hello", buffer);

    // The value and its terminator need 6 characters: one less is refused and cleared.
    wchar_t tight[5];
    std::fill(std::begin(tight), std::end(tight), L'x');
    EXPECT_FALSE(RegGetString(HKEY_CURRENT_USER, Key().c_str(), L"s", tight, 5));
    EXPECT_EQ(0, tight[0]);

    // Stored without terminator and filling the buffer exactly: the last character stays zero.
    const wchar_t unterminated[4] = {L'a', L'b', L'c', L'd'};
    PutValue(Key(), L"raw", REG_SZ, unterminated, sizeof(unterminated));
    wchar_t exact[5];
    std::fill(std::begin(exact), std::end(exact), L'x');
    EXPECT_TRUE(RegGetString(HKEY_CURRENT_USER, Key().c_str(), L"raw", exact, 5));
    EXPECT_STREQ(L"abcd", exact);
    // Four characters with no terminator need 5 slots; a 4-slot buffer is refused and its last
    // slot is left zero.
    wchar_t small[4];
    EXPECT_FALSE(RegGetString(HKEY_CURRENT_USER, Key().c_str(), L"raw", small, 4));
    EXPECT_EQ(0, small[3]);
}

TEST_F(RegistryValueTest, MyStringReadsUpTo2048CharactersAndTheDefaultValue)
{
    // 2048 characters is the longest accepted; the 2049-character value below must fail.
    const std::wstring longest(2048, L'q');
    EXPECT_TRUE(RegSetMyString(HKEY_CURRENT_USER, Key().c_str(), L"long", CMyString(longest.c_str())));
    EXPECT_TRUE(RegSetString(HKEY_CURRENT_USER, Key().c_str(), L"", L"default text"));
    PutString(Key(), L"tooLong", std::wstring(2049, L'z'));

    // Starts non-empty so the checks below show that a failed read clears the string.
    CMyString text(L"previous");
    EXPECT_TRUE(RegGetMyString(HKEY_CURRENT_USER, Key().c_str(), L"long", text));
    EXPECT_EQ(longest, std::wstring(text.GetString()));
    // An empty name reads the key's default value.
    EXPECT_TRUE(RegGetMyString(HKEY_CURRENT_USER, Key().c_str(), L"", text));
    EXPECT_STREQ(L"default text", text.GetString());
    EXPECT_FALSE(RegGetMyString(HKEY_CURRENT_USER, Key().c_str(), L"tooLong", text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_FALSE(RegGetMyString(HKEY_CURRENT_USER, Key().c_str(), L"missing", text));
    EXPECT_TRUE(text.IsEmpty());
}

TEST_F(RegistryValueTest, BinaryRoundTripAndSizeLimit)
{
    const BYTE stamp[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(RegSetBinary(HKEY_CURRENT_USER, Key().c_str(), L"stamp", stamp, sizeof(stamp)));
    BYTE read[8] = {};
    EXPECT_TRUE(RegGetBinary(HKEY_CURRENT_USER, Key().c_str(), L"stamp", read, sizeof(read)));
    EXPECT_TRUE(std::equal(std::begin(stamp), std::end(stamp), std::begin(read)));

    BYTE tooSmall[4] = {9, 9, 9, 9};
    // The stored 8 bytes do not fit in 4, so the read fails and zeroes the buffer instead of
    // filling it partly.
    EXPECT_FALSE(RegGetBinary(HKEY_CURRENT_USER, Key().c_str(), L"stamp", tooSmall, sizeof(tooSmall)));
    EXPECT_TRUE(std::all_of(std::begin(tooSmall), std::end(tooSmall), [](BYTE b) { return b == 0; }));
}

TEST_F(RegistryValueTest, NullArgumentsAreRefused)
{
    const std::wstring key = Key();
    const wchar_t* k = key.c_str();
    DWORD number = 0;
    wchar_t text[4] = {};
    BYTE bytes[4] = {};
    std::vector<CMyString> names;
    // Each null pointer argument, and a zero buffer length, makes the call fail before any
    // registry access is checked.
    EXPECT_FALSE(RegGetDWORD(nullptr, k, L"v", &number));
    EXPECT_FALSE(RegGetDWORD(HKEY_CURRENT_USER, nullptr, L"v", &number));
    EXPECT_FALSE(RegGetDWORD(HKEY_CURRENT_USER, k, nullptr, &number));
    EXPECT_FALSE(RegGetDWORD(HKEY_CURRENT_USER, k, L"v", nullptr));
    EXPECT_FALSE(RegSetDWORD(HKEY_CURRENT_USER, nullptr, L"v", 1));
    EXPECT_FALSE(RegSetDWORD(HKEY_CURRENT_USER, k, nullptr, 1));
    EXPECT_FALSE(RegGetString(HKEY_CURRENT_USER, k, L"v", nullptr, 4));
    EXPECT_FALSE(RegGetString(HKEY_CURRENT_USER, k, L"v", text, 0));
    EXPECT_FALSE(RegSetString(HKEY_CURRENT_USER, k, L"v", nullptr));
    EXPECT_FALSE(RegGetBinary(HKEY_CURRENT_USER, k, L"v", nullptr, 4));
    EXPECT_FALSE(RegSetBinary(HKEY_CURRENT_USER, k, L"v", nullptr, 4));
    EXPECT_FALSE(RegEnumSubKeys(HKEY_CURRENT_USER, k, nullptr));
    EXPECT_FALSE(RegEnumValueNames(HKEY_CURRENT_USER, nullptr, &names));
    EXPECT_FALSE(RegCreateKeyView(HKEY_CURRENT_USER, nullptr, 0).IsValid());
    (void)bytes;
}

TEST_F(RegistryValueTest, DeleteValueRemovesOnlyThatValue)
{
    PutDword(Key(), L"gone", 1);
    PutDword(Key(), L"kept", 2);
    EXPECT_TRUE(RegDeleteValueView(HKEY_CURRENT_USER, Key().c_str(), L"gone"));
    // The second delete fails because the value is already gone.
    EXPECT_FALSE(RegDeleteValueView(HKEY_CURRENT_USER, Key().c_str(), L"gone"));
    DWORD value = 0;
    EXPECT_FALSE(ReadDword(Key(), L"gone", value));
    EXPECT_TRUE(ReadDword(Key(), L"kept", value));
}

TEST_F(RegistryValueTest, DeleteKeyTreeRemovesThreeLevelsAndTheKeyButNotItsSiblings)
{
    // Three levels below tree, a second branch, and a value on tree itself, with a sibling key
    // that must survive.
    PutDword(Key(L"tree\\one\\two\\three"), L"v", 1);
    PutDword(Key(L"tree\\one\\twin"), L"v", 1);
    PutDword(Key(L"tree\\other"), L"v", 1);
    PutDword(Key(L"tree"), L"v", 1);
    PutDword(Key(L"sibling"), L"v", 1);

    EXPECT_TRUE(RegDeleteKeyTree(HKEY_CURRENT_USER, Key(L"tree").c_str()));
    EXPECT_FALSE(KeyExists(Key(L"tree")));
    EXPECT_TRUE(KeyExists(Key(L"sibling")));
    // Deleting a tree that no longer exists fails.
    EXPECT_FALSE(RegDeleteKeyTree(HKEY_CURRENT_USER, Key(L"tree").c_str()));
}

TEST_F(RegistryValueTest, DeleteKeyTreeRefusesAnEmptySubKey)
{
    PutDword(Key(L"parent\\child"), L"v", 1);
    HKEY parent = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExW(HKEY_CURRENT_USER, Key(L"parent").c_str(), 0, KEY_ALL_ACCESS, &parent));
    CRegKeyHandle owned(parent);
    // An empty or null sub-key is refused, and the key's children stay in place.
    EXPECT_FALSE(RegDeleteKeyTree(owned.Get(), L""));
    EXPECT_FALSE(RegDeleteKeyTree(owned.Get(), nullptr));
    EXPECT_TRUE(KeyExists(Key(L"parent\\child")));
}

TEST_F(RegistryValueTest, EnumerationAppendsEverySubKeyAndValueName)
{
    PutDword(Key(L"list\\alpha"), L"v", 1);
    PutDword(Key(L"list\\beta"), L"v", 1);
    PutDword(Key(L"list"), L"first", 1);
    PutString(Key(L"list"), L"second", L"x");

    // Seeded with "kept" to show that enumeration appends to the vector rather than replacing its
    // contents.
    std::vector<CMyString> subKeys{CMyString(L"kept")};
    EXPECT_TRUE(RegEnumSubKeys(HKEY_CURRENT_USER, Key(L"list").c_str(), &subKeys));
    EXPECT_EQ((std::vector<std::wstring>{L"alpha", L"beta", L"kept"}), Sorted(subKeys));

    std::vector<CMyString> values;
    EXPECT_TRUE(RegEnumValueNames(HKEY_CURRENT_USER, Key(L"list").c_str(), &values));
    EXPECT_EQ((std::vector<std::wstring>{L"first", L"second"}), Sorted(values));

    std::vector<CMyString> none;
    // A key with no sub-keys enumerates successfully to nothing; a missing key fails.
    EXPECT_TRUE(RegEnumSubKeys(HKEY_CURRENT_USER, Key(L"list\\alpha").c_str(), &none));
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(RegEnumValueNames(HKEY_CURRENT_USER, Key(L"missing").c_str(), &none));
}

TEST_F(RegistryValueTest, CreateKeyViewCreatesAndOpens)
{
    CRegKeyHandle created = RegCreateKeyView(HKEY_CURRENT_USER, Key(L"made\\here").c_str(), 0);
    EXPECT_TRUE(created.IsValid());
    EXPECT_TRUE(KeyExists(Key(L"made\\here")));
    // A second call with the 64-bit view flag opens the key that already exists.
    CRegKeyHandle again = RegCreateKeyView(HKEY_CURRENT_USER, Key(L"made\\here").c_str(), KEY_WOW64_64KEY);
    EXPECT_TRUE(again.IsValid());
}

} // namespace
