// The add-in's settings and what hangs on them, against the real registry values, the per-user data
// folder and the recording launcher: the automatic update switch of the machine and the user, the
// once-a-day update check and its time stamp (a stamp in the future counts as due), the explicit
// check from the ribbon, the other switches, the Exchange-to-SMTP cache file (also one that holds no
// JSON object, one cut short and one that cannot be written), and the message boxes for the meeting client's error codes.
#include "addin/tests/AddinTestSupport.h"
#include "addin/tests/GlobalStateTestSupport.h"

#include "addin/core/AddinState.h"
#include "testing/FileHolder.h"
#include "testing/FileWriteFaults.h"
#include "testing/MessageBoxRecorder.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
using namespace addin_tests;
using testing_support::CLauncherRecorder;
using testing_support::CMessageBoxRecorder;

constexpr int64_t kNow = 1900000000; // 2030-03-17
// The daily check is due only when the stamp is more than this many seconds before now.
constexpr int64_t kDay = 86400;

// The global state of an add-in whose folder holds the recording launcher.
class SettingsTest : public testing::Test
{
protected:
    // Init is given the module inside the prepared folder, so the add-in finds the recording
    // launcher beside it.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsReady());
        m_info.Init(m_folder.Module());
    }

    // Runs the daily check and reports whether it stamped the time (it does so before it starts
    // the launcher).
    bool DailyCheckRan()
    {
        // -1 stands for no stamp. The check counts as run only if the stamp changed and is now
        // kNow, so a stamp already at kNow reads as not run.
        const int64_t before = m_settings.lastCheck.ReadInt64(-1);
        m_info.CheckForUpdateIfDue();
        const int64_t after = m_settings.lastCheck.ReadInt64(-1);
        return after != before && after == kNow;
    }

    // Declared before m_launcher, which refers to it; members are built in declaration order.
    CAddinFolder m_folder;
    CLauncherRecorder& m_launcher = m_folder.Launcher();
    // Gives the test the registry values the add-in reads.
    SavedSettings m_settings;
    CFixedClock m_clock{kNow};
    CAddinState m_info;
};

// Every pair of the four settings is tried: sixteen rows. The updates are off only when either
// switch is a DWORD 0. Missing and text values count as on, so nine rows are enabled, and each of
// them starts the launcher once.
TEST_F(SettingsTest, AutomaticUpdatesNeedBothTheMachineAndTheUserSwitch)
{
    // -1: missing; 2: a text value, which the add-in reads as missing.
    const int values[] = {-1, 0, 1, 2};
    // Deleting first means a row whose setting is missing does not inherit the previous row's
    // value.
    const auto set = [](CSavedRegistryValue& value, int setting) {
        value.Delete();
        if (setting == 0 || setting == 1)
            value.SetDword(static_cast<DWORD>(setting));
        else if (setting == 2)
            value.SetText(L"0");
    };
    size_t expectedStarts = 0;
    for (int machine : values)
    {
        for (int user : values)
        {
            SCOPED_TRACE(std::to_string(machine) + " " + std::to_string(user));
            set(m_settings.machineAutoUpdate, machine);
            set(m_settings.userAutoUpdate, user);
            // With no stamp, each enabled row's check is due.
            m_settings.lastCheck.Delete();
            const bool enabled = machine != 0 && user != 0;
            EXPECT_EQ(enabled, m_info.IsAutoUpdateEnabled());
            EXPECT_EQ(enabled, DailyCheckRan()) << "a missing stamp counts as long ago";
            expectedStarts += enabled ? 1 : 0;
        }
    }
    // Waits for all the expected starts, then checks that no extra ones happened.
    ASSERT_TRUE(m_launcher.WaitForStarts(expectedStarts));
    EXPECT_EQ(expectedStarts, m_launcher.Starts().size());
}

// Due when the stamp is more than a day before now, or after now. So kNow - kDay does not run,
// while kNow - kDay - 1 and kNow + 3600 do. The extreme stamps near INT64_MIN and INT64_MAX must
// count as due as well.
TEST_F(SettingsTest, TheDailyCheckRunsMoreThanADayAfterTheLastAndForAStampInTheFuture)
{
    const struct
    {
        const char* name;
        int64_t last;
        bool runs;
    } cases[] = {
        {"exactly a day ago", kNow - kDay, false},
        {"an hour ago", kNow - 3600, false},
        {"just now", kNow, false},
        {"a day and a second ago", kNow - kDay - 1, true},
        {"long ago", 0, true},
        {"an hour ahead", kNow + 3600, true},
        {"years ahead", kNow + 400 * kDay, true},
        {"the smallest stamp", INT64_MIN, true},
        {"the largest stamp", INT64_MAX, true},
        {"just over a day before the smallest time that still fits", INT64_MIN + kDay + 1, true},
    };
    size_t starts = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_settings.lastCheck.SetInt64(c.last));
        EXPECT_EQ(c.runs, DailyCheckRan());
        // A check that does not run leaves the stamp untouched; one that runs writes kNow.
        EXPECT_EQ(c.runs ? kNow : c.last, m_settings.lastCheck.ReadInt64(-1));
        starts += c.runs ? 1 : 0;
    }
    ASSERT_TRUE(m_launcher.WaitForStarts(starts));
    const auto started = m_launcher.Starts();
    ASSERT_EQ(starts, started.size());
    // Each start runs the launcher program from the add-in's folder with only /CheckForUpdate.
    for (const auto& start : started)
    {
        EXPECT_EQ(m_folder.Path(L"Brevik.exe"), start.program) << "from the add-in's folder";
        EXPECT_EQ(L"/CheckForUpdate", start.arguments);
    }
}

// The explicit check runs even with the user's switch at 0. Passing true adds /PromptUpToDate to
// the arguments.
TEST_F(SettingsTest, TheExplicitCheckStampsTheTimeAndAsksForAReportWhenUpToDate)
{
    m_settings.userAutoUpdate.SetDword(0);
    m_info.CheckForUpdate(true);
    EXPECT_EQ(kNow, m_settings.lastCheck.ReadInt64(-1));
    ASSERT_TRUE(m_launcher.WaitForStarts(1));
    EXPECT_EQ(L"/CheckForUpdate /PromptUpToDate", m_launcher.Starts()[0].arguments);

    // Without the launcher the stamp is still written: the next try waits a day.
    ::DeleteFileW(m_folder.Path(L"Brevik.exe").c_str());
    // Moving the clock five seconds tells this stamp apart from the first one.
    CFixedClock::Set(kNow + 5);
    m_info.CheckForUpdate(false);
    EXPECT_EQ(kNow + 5, m_settings.lastCheck.ReadInt64(-1));
    // The clock is set through the class, so it is put back to kNow for the tests that follow.
    CFixedClock::Set(kNow);
}

// When missing, presence sync is on and the other two switches are off. Any nonzero DWORD, 7
// included, is on. Each call reads the value again, so the last change shows at once.
TEST_F(SettingsTest, SwitchesAreReadAtEveryCallWithTheirDefaults)
{
    EXPECT_TRUE(m_info.IsSyncPresence());
    EXPECT_FALSE(m_info.IsForcePlaintext());
    EXPECT_FALSE(m_info.IsForceIncludeUrlInLocation());
    m_settings.syncPresence.SetDword(0);
    m_settings.forcePlaintext.SetDword(1);
    m_settings.forceUrl.SetDword(7);
    EXPECT_FALSE(m_info.IsSyncPresence());
    EXPECT_TRUE(m_info.IsForcePlaintext());
    EXPECT_TRUE(m_info.IsForceIncludeUrlInLocation());
    m_settings.forcePlaintext.SetDword(0);
    EXPECT_FALSE(m_info.IsForcePlaintext());
}

class Ex2SmtpTest : public testing::Test
{
protected:
    // The return value of LoadEx2Smtp goes to found only when a pointer is given. The addresses
    // come back as plain strings.
    std::vector<std::wstring> Load(const wchar_t* exchange, bool* found = nullptr)
    {
        std::vector<CMyString> addresses;
        const bool result = m_info.LoadEx2Smtp(CMyString(exchange), addresses);
        if (found)
            *found = result;
        std::vector<std::wstring> texts;
        for (const CMyString& address : addresses)
            texts.push_back(address.GetString());
        return texts;
    }
    bool Save(const wchar_t* exchange, const std::vector<std::wstring>& smtp)
    {
        std::vector<CMyString> addresses;
        for (const std::wstring& address : smtp)
            addresses.push_back(CMyString(address.c_str()));
        return m_info.SaveEx2Smtp(CMyString(exchange), addresses);
    }
    // The file as UTF-16LE text after its byte-order mark.
    std::string FileAsUtf8() const
    {
        const std::string bytes = m_file.Read();
        // A file without the FF FE mark yields "(no mark)". The rest is read as two-byte units,
        // and an odd last byte is dropped by the halving.
        if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE')
            return "(no mark)";
        std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
        return CMyString(text.c_str()).ToUtf8();
    }

    // The cache file in the per-user data folder, which the add-in reads and writes.
    CSavedDataFile m_file{L"ex2smtp.json"};
    CAddinState m_info;
};

// With no file, a load fails and finds nothing. Each save writes one compact object with keys
// sorted, ending in a newline. Saving a key again replaces only its list and keeps the other keys.
// A key saved with an empty list is not found later.
TEST_F(Ex2SmtpTest, AddressesAreSavedReplacedAndLoadedPerExchangeAddress)
{
    bool found = true;
    EXPECT_TRUE(Load(L"/o=Org/cn=anna", &found).empty());
    EXPECT_FALSE(found) << "no file yet";

    ASSERT_TRUE(Save(L"/o=Org/cn=zoe", {L"zoe@example.com"}));
    ASSERT_TRUE(Save(L"/o=Org/cn=anna", {L"anna@example.com", L"a.b@example.com"}));
    EXPECT_EQ("{\"/o=Org/cn=anna\":[\"anna@example.com\",\"a.b@example.com\"],"
              "\"/o=Org/cn=zoe\":[\"zoe@example.com\"]}\n",
              FileAsUtf8());
    EXPECT_EQ((std::vector<std::wstring>{L"anna@example.com", L"a.b@example.com"}), Load(L"/o=Org/cn=anna"));

    ASSERT_TRUE(Save(L"/o=Org/cn=anna", {L"j\u00f6rg@example.com"}));
    EXPECT_EQ(std::vector<std::wstring>{L"j\u00f6rg@example.com"}, Load(L"/o=Org/cn=anna"));
    EXPECT_EQ(std::vector<std::wstring>{L"zoe@example.com"}, Load(L"/o=Org/cn=zoe")) << "the others stay";

    ASSERT_TRUE(Save(L"/o=Org/cn=empty", {}));
    EXPECT_TRUE(Load(L"/o=Org/cn=empty", &found).empty());
    EXPECT_FALSE(found) << "an empty list is no entry";
    EXPECT_TRUE(Load(L"/o=Org/cn=nobody").empty());
}

TEST_F(Ex2SmtpTest, AFileWithoutAJsonObjectIsNeitherReadNorOverwritten)
{
    // JSON texts that are not objects: an array, a string, a number and null. Each must be neither
    // read nor overwritten.
    const char* contents[] = {"[\"/o=Org/cn=anna\", 1]", "\"text\"", "42", "null"};
    for (const char* content : contents)
    {
        SCOPED_TRACE(content);
        CMyString text;
        text.FromUtf8(content);
        ASSERT_TRUE(text.WriteToFile(m_file.Path().c_str()));
        const std::string before = m_file.Read();
        bool found = true;
        EXPECT_TRUE(Load(L"/o=Org/cn=anna", &found).empty());
        EXPECT_FALSE(found);
        EXPECT_FALSE(Save(L"/o=Org/cn=anna", {L"anna@example.com"}));
        EXPECT_EQ(before, m_file.Read());
    }

    // A member of another type is replaced by the list.
    m_file.Write("{\"/o=Org/cn=anna\": \"anna@example.com\", \"/o=Org/cn=bob\": [\"bob@example.com\", 5]}");
    // A key whose value is not an array reads as no addresses. Inside an array, a number comes
    // back as its text, "5".
    EXPECT_TRUE(Load(L"/o=Org/cn=anna").empty());
    EXPECT_EQ((std::vector<std::wstring>{L"bob@example.com", L"5"}), Load(L"/o=Org/cn=bob"));
    ASSERT_TRUE(Save(L"/o=Org/cn=anna", {L"anna@example.com"}));
    EXPECT_EQ(std::vector<std::wstring>{L"anna@example.com"}, Load(L"/o=Org/cn=anna"));

    // A file that is no JSON at all (cut by a failed write) is kept aside and the cache starts afresh.
    m_file.Write("{\"/o=Org/cn=anna\":[\"anna@exa");
    // The cut-short text is moved to a file named after the cache plus ".corrupt". The next save
    // then writes a new file holding only its own entry.
    EXPECT_TRUE(Load(L"/o=Org/cn=anna").empty());
    ASSERT_TRUE(Save(L"/o=Org/cn=bob", {L"bob@example.com"}));
    EXPECT_EQ("{\"/o=Org/cn=bob\":[\"bob@example.com\"]}\n", FileAsUtf8());
    std::filesystem::path aside = m_file.Path();
    aside += L".corrupt";
    {
        std::ifstream kept(aside, std::ios::binary);
        EXPECT_EQ("{\"/o=Org/cn=anna\":[\"anna@exa",
                  std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()));
    }
    std::error_code ignored;
    // Removed so later rows and tests do not find a file set aside; a failure to remove it is
    // ignored.
    std::filesystem::remove(aside, ignored);

    // A save that fails for want of room leaves the cache as it was.
    const std::string before = m_file.Read();
    {
        // While this object lives, file writes fail as if the disk were full; the failed save must
        // leave the bytes as they were.
        testing_support::CFileWriteFaults full(testing_support::CFileWriteFaults::DiskFull, 7);
        EXPECT_FALSE(Save(L"/o=Org/cn=carl", {L"carl@example.com"}));
    }
    EXPECT_EQ(before, m_file.Read());

    // An empty file starts afresh.
    m_file.Write("");
    ASSERT_TRUE(Save(L"/o=Org/cn=anna", {L"new@example.com"}));
    EXPECT_EQ("{\"/o=Org/cn=anna\":[\"new@example.com\"]}\n", FileAsUtf8());
}

// The cache is held open in each of the listed modes. While held, a load succeeds only if the mode
// lets it be read, and a save never succeeds over a file it could not read. Once the file is let
// go, the same object reads it again and finds anna. No ".corrupt" copy is ever made.
TEST_F(Ex2SmtpTest, ACacheHeldByAnotherProgramIsReadAgainOnceLetGoAndNeverSetAside)
{
    const CMyString anna(L"/o=Org/cn=anna");
    ASSERT_TRUE(Save(L"/o=Org/cn=anna", {L"anna@example.com"}));
    for (const auto& mode : testing_support::kFileHolderModes)
    {
        SCOPED_TRACE(mode.name);
        // A new state object for each mode, so nothing read under an earlier mode carries over.
        CAddinState info;
        std::vector<CMyString> found;
        {
            testing_support::CFileHolder holder(m_file.Path().wstring(), mode);
            ASSERT_TRUE(holder.IsHolding());
            EXPECT_EQ(mode.readable, info.LoadEx2Smtp(anna, found));
            const bool saved = info.SaveEx2Smtp(CMyString(L"/o=Org/cn=bob"), {CMyString(L"bob@example.com")});
            EXPECT_FALSE(saved && !mode.readable) << "no file is written over unread";
        }
        // Let go: read again, although its time stamp did not change.
        found.clear();
        EXPECT_TRUE(info.LoadEx2Smtp(anna, found));
        ASSERT_EQ(1u, found.size());
        EXPECT_EQ(L"anna@example.com", std::wstring(found[0].GetString()));
        std::filesystem::path aside = m_file.Path();
        aside += L".corrupt";
        EXPECT_FALSE(std::filesystem::exists(aside));
    }
}

// Another program writes the cache between two saves; the saves keep what it wrote. As many bytes at
// the same write time are no change to the time stamp and size the cache reads again by.
TEST_F(Ex2SmtpTest, EntriesAnotherProgramWroteBetweenSavesAreKept)
{
    const struct
    {
        const char* name;
        const wchar_t* written; // what the other program writes, as the file's JSON
        bool keepTime;
    } cases[] = {
        {"as many bytes at the same time", L"{\"/o=Org/cn=anne\":[\"anne@example.com\"]}\n", true},
        {"other bytes", L"{\"/o=Org/cn=zoe\":[\"zoe@example.com\"],\"/o=Org/cn=eve\":[\"eve@example.com\"]}",
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAddinState info;
        std::vector<CMyString> found;
        ASSERT_TRUE(info.SaveEx2Smtp(CMyString(L"/o=Org/cn=anna"), {CMyString(L"anna@example.com")}));
        ASSERT_TRUE(info.LoadEx2Smtp(CMyString(L"/o=Org/cn=anna"), found));
        WIN32_FILE_ATTRIBUTE_DATA before = {};
        ASSERT_TRUE(GetFileAttributesExW(m_file.Path().c_str(), GetFileExInfoStandard, &before));
        const std::wstring written = c.written;
        // The other program's write: the FF FE mark, then the text as UTF-16LE.
        const std::string bytes = std::string("\xFF\xFE", 2) +
                                  std::string(reinterpret_cast<const char*>(written.data()), written.size() * 2);
        // The anne row has as many characters as the file the save wrote for anna, its newline
        // included. So the byte size matches, and only the restored time stamp decides.
        ASSERT_TRUE(!c.keepTime || bytes.size() == before.nFileSizeLow) << "the case writes as many bytes";
        m_file.Write(bytes);
        if (c.keepTime)
        {
            HANDLE file = CreateFileW(m_file.Path().c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, file);
            // Puts back the write time read before, so the file has the same size and time the
            // cache last saw.
            EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &before.ftLastWriteTime));
            CloseHandle(file);
        }
        ASSERT_TRUE(info.SaveEx2Smtp(CMyString(L"/o=Org/cn=bob"), {CMyString(L"bob@example.com")}));
        Json::Value saved;
        ASSERT_TRUE(ParseJson(CMyString(FileAsUtf8().c_str()), saved)) << FileAsUtf8();
        Json::Value other;
        ASSERT_TRUE(ParseJson(CMyString(written.c_str()), other));
        // Every member the other program wrote must be in the saved file unchanged, alongside the
        // new bob entry.
        for (const std::string& name : other.getMemberNames())
            EXPECT_EQ(other[name], saved[name]) << name << " in " << FileAsUtf8();
        EXPECT_EQ("bob@example.com", saved["/o=Org/cn=bob"][0].asString()) << FileAsUtf8();
    }
}

// Each error code shows one box. Its text is the resource string for the code, or empty for codes
// without one. Its caption is the product string, and it has only an OK button. Different codes
// may share a text, as the last two with text are set to.
TEST(PopupError, EachErrorCodeShowsItsTextUnderTheProductCaption)
{
    CAddinState info;
    const CMyString caption = info.Resources().LoadString(101);
    ASSERT_FALSE(caption.IsEmpty());
    const struct
    {
        int code;
        UINT text; // 0: the empty text
    } cases[] = {{1, 107},    {2, 105},    {3, 106},         {4, 108}, {6, 112}, {777, 104}, {999, 109},
                 {3001, 110}, {5003, 119}, {100006000, 119}, {5, 0},   {42, 0},  {-1, 0}};
    // Collects the message boxes that the following calls show.
    CMessageBoxRecorder boxes;
    for (const auto& c : cases)
        info.PopupError(c.code);
    info.PopupError(0);
    const auto calls = boxes.Calls();
    // One box for each row and none for code 0, which is called last.
    ASSERT_EQ(std::size(cases), calls.size()) << "code 0 shows nothing";
    for (size_t i = 0; i < calls.size(); ++i)
    {
        SCOPED_TRACE(cases[i].code);
        const CMyString expected = cases[i].text ? info.Resources().LoadString(cases[i].text) : CMyString();
        // A nonzero resource id must load a nonempty text, so an empty expectation can only come
        // from the rows meant to have one.
        EXPECT_FALSE(cases[i].text && expected.IsEmpty());
        EXPECT_EQ(std::wstring(expected.GetString()), calls[i].text);
        EXPECT_EQ(std::wstring(caption.GetString()), calls[i].caption);
        EXPECT_EQ(static_cast<UINT>(MB_OK), calls[i].type);
    }
}
} // namespace
