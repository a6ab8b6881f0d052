// The update check: what "version.json" offers against the installed version (newer, same, older,
// malformed, missing installer, an installer given with a path or not an .msi), what a clean-up
// deletes, what the dialog's answers start (the system's msiexec on the quoted installer, only when it
// is trusted), the automatic-check choice, the up-to-date box, and the single-instance and user tests.
#include "launcher/CheckVersion.h"
#include "launcher/InstallerStaging.h"
#include "launcher/InstallerTrust.h"
#include "launcher/LauncherResources.h"
#include "launcher/UpdateCheck.h"
#include "launcher/tests/LauncherTestSupport.h"
#include "platform/Handles.h"
#include "support/Paths.h"
#include "support/ProcessUser.h"
#include "testing/MessageBoxRecorder.h"
#include "testing/ModalDriver.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
using namespace launcher_tests;
using testing_support::CMessageBoxRecorder;
using testing_support::CModalAnswer;
using testing_support::CModalDriver;
using testing_support::CScratchFolder;

// The user's settings key below HKEY_CURRENT_USER that holds the automatic-check choice as the
// DWORD "autoUpdate". ReadDword gives -1 for a missing value, as the case that deletes the value
// expects.
const std::wstring kSettingsKey = L"SOFTWARE\\Orvantel\\OutlookPlugin";

// A product installed in a version the test chooses, whose update folder is a scratch folder.
class CTestCheckVersion : public CCheckVersion
{
public:
    // An empty installed version makes IsInstalled false, which is how the "not installed" case
    // gets 0.0.1 offered. The update folder is created at once so that Write can put files into it
    // without creating it first.
    explicit CTestCheckVersion(std::wstring installed) : m_installed(std::move(installed))
    {
        std::filesystem::create_directories(Folder());
    }
    // Always succeeds with the scratch "CheckForUpdate" folder, so every read and clean-up of the
    // check happens there.
    bool GetUpdateFolder(CMyString& folder) override
    {
        folder = Folder().c_str();
        return true;
    }
    // Returns the constructor's text unchanged. Malformed or empty installed versions therefore
    // reach the comparison as they are.
    void GetInstalledVersion(CMyString& version) override { version = m_installed.c_str(); }
    bool IsInstalled() override { return !m_installed.empty(); }

    // Root is one level above Folder. The path tests put "outside.msi" there to show that a name
    // such as "..\outside.msi" neither reaches it nor deletes it.
    std::wstring Folder() const { return m_root.Path(L"CheckForUpdate"); }
    std::wstring Root() const { return m_root.Path(); }
    // Binary mode writes the UTF-16 file and the byte-level cases exactly as given. A name with a
    // subfolder, such as "sub\\setup.msi", needs that folder to exist already.
    void Write(const wchar_t* name, const std::string& bytes) const
    {
        std::ofstream(std::filesystem::path(Folder()) / name, std::ios::binary) << bytes;
    }
    // The path is taken relative to the update folder, so Has(L"version.json") looks only inside
    // it.
    bool Has(const std::wstring& path) const { return std::filesystem::exists(std::filesystem::path(Folder()) / path); }

private:
    // Each loop pass declares its own check, so each case gets a new scratch root and cannot see
    // an earlier case's files.
    CScratchFolder m_root{L"update"};
    std::wstring m_installed;
};

// Answers the update dialog from a script and records what it was shown.
class CScriptedConfirm : public IUpdateConfirm
{
public:
    // Every call is recorded before it is answered, so tests can count dialogs and see the version
    // and box state they were opened with. Once the script is used up, the answer is a default
    // UpdateChoice, the same value the "closed by the system" case queues on purpose.
    UpdateChoice Ask(UpdateMode mode, const CMyString& version, bool notShowAgain) override
    {
        asked.push_back({mode, version.GetString(), notShowAgain});
        UpdateChoice choice = answers.empty() ? UpdateChoice() : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return choice;
    }
    // One record per Ask. The version is copied out of the CMyString so that it outlives the call.
    struct Shown
    {
        UpdateMode mode;
        std::wstring version;
        bool notShowAgain;
    };
    // Answers are taken from the front in order. For example, the failed-start case queues Update
    // and then Cancel, so the dialog that reopens after the failed start gets Cancel.
    std::deque<UpdateChoice> answers;
    std::vector<Shown> asked;
};

// An ASCII text as a UTF-16LE file with its byte order mark.
std::string Utf16File(const std::string& ascii)
{
    // "\xFF\xFE" is the UTF-16LE byte order mark, and each ASCII byte is followed by a zero byte.
    // For example, "{}" becomes FF FE 7B 00 7D 00.
    std::string bytes = "\xFF\xFE";
    for (char c : ascii)
        bytes += std::string{c, '\0'};
    return bytes;
}

// Sets hasNotShowAgain so that the check takes the box state from the answer. A default
// UpdateChoice, and the message-box dialog's answers, leave it false.
UpdateChoice Answer(UpdateAnswer answer, bool notShowAgain)
{
    UpdateChoice choice;
    choice.answer = answer;
    choice.hasNotShowAgain = true;
    choice.notShowAgain = notShowAgain;
    return choice;
}

// Ignores the handle and both paths and accepts any installer, so tests can reach the start
// without a signed file.
bool TrustAll(HANDLE, const std::wstring&, const std::wstring&)
{
    return true;
}

// Trusts every installer (or answers with the trust given) while it lives.
class CTrustAll
{
public:
    // SetInstallerTrust hands back the function it replaces, and the destructor restores it. Tests
    // built without a CTrustAll, such as the unsigned-installer case, therefore meet the trust
    // that was in place before.
    explicit CTrustAll(InstallerTrust trust = &TrustAll) : m_previous(SetInstallerTrust(trust)) {}
    ~CTrustAll() { SetInstallerTrust(m_previous); }

private:
    InstallerTrust m_previous;
};

// The installer's private copies are made below a scratch folder while it lives.
class CStagingFolder
{
public:
    // While this object lives, staged copies go below the scratch folder. The destructor sets an
    // empty parent again. Without one, the copy lands in a folder below the system's temporary
    // folder, as the msiexec test checks.
    CStagingFolder() { CStagedInstaller::SetStagingParent(m_folder.Path()); }
    ~CStagingFolder() { CStagedInstaller::SetStagingParent(std::wstring()); }
    std::wstring Path() const { return m_folder.Path(); }
    // Used after the failed and refused starts to show that no staged copy was left behind.
    bool IsEmpty() const { return std::filesystem::is_empty(m_folder.Path()); }

private:
    CScratchFolder m_folder{L"staging"};
};

// A file that cannot be opened yields an empty string, because the failed stream's iterator at
// once equals the end iterator.
std::string FileBytes(const std::wstring& path)
{
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Drops the last path component. Applied twice to the checked copy's path, it gives the staging
// parent, because each copy sits in a folder of its own.
std::wstring ParentOf(const std::wstring& path)
{
    return std::filesystem::path(path).parent_path().wstring();
}

// Trailing backslashes are stripped because the temp folder text may end in one while parent_path
// gives none. The comparison is ordinal and ignores case, so "C:\\Temp\\" and "c:\\temp" are the
// same place.
bool IsSamePlace(const std::wstring& a, const std::wstring& b)
{
    const auto plain = [](std::wstring path) {
        while (!path.empty() && path.back() == L'\\')
            path.pop_back();
        return path;
    };
    return ::CompareStringOrdinal(plain(a).c_str(), -1, plain(b).c_str(), -1, TRUE) == CSTR_EQUAL;
}

// The full path below the system directory is what the start must name. A bare "msiexec.exe" found
// through the search path would not match.
std::wstring SystemMsiexec()
{
    wchar_t folder[MAX_PATH] = {};
    ::GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder) + L"\\msiexec.exe";
}

class UpdateCheckTest : public testing::Test
{
protected:
    // Runs once per suite, before any test, so every test finds the library loaded.
    static void SetUpTestSuite() { LauncherResources().Load(L"Quarn.dll"); }
    // Each test starts with "autoUpdate" missing, which the check treats as automatic checks on.
    void SetUp() override { DeleteUserKey(kSettingsKey); }

    // Fixture members are constructed before SetUp runs, so this captures the key as it was before
    // SetUp deletes it.
    CSavedRegistryTrees m_settings{UserKey(kSettingsKey)};
};
} // namespace

TEST_F(UpdateCheckTest, TheOfferDependsOnVersionJsonAndTheInstallerBesideIt)
{
    // An empty "offered" means no offer. "filesKept" tells whether "version.json" and "setup.msi"
    // are still there after both calls.
    const struct
    {
        const char* name;
        std::string json;
        const wchar_t* installed;
        bool installerPresent;
        const wchar_t* offered;
        bool filesKept;
    } cases[] = {
        {"newer", R"({"version": "5.2.0", "installer": "setup.msi"})", L"5.1.0", true, L"5.2.0", true},
        {"build 10 against 9", R"({"version": "5.1.10", "installer": "Setup.MSI"})", L"5.1.9", true,
         L"5.1.10", true},
        {"not installed", R"({"version": "0.0.1", "installer": "setup.msi"})", L"", true, L"0.0.1", true},
        {"UTF-16 after its mark", Utf16File(R"({"version": "6", "installer": "setup.msi"})"), L"5.1.0", true,
         L"6", true},
        {"same", R"({"version": "5.1.0", "installer": "setup.msi"})", L"5.1.0", true, L"", false},
        {"older", R"({"version": "5.0.99", "installer": "setup.msi"})", L"5.1.0", true, L"", false},
        {"malformed", R"({"version": "5.2.0", "installer": )", L"5.1.0", true, L"", true},
        {"no version", R"({"installer": "setup.msi"})", L"5.1.0", true, L"", true},
        {"not a version", R"({"version": "5.2.x", "installer": "setup.msi"})", L"5.1.0", true, L"", true},
        {"version not a text", R"({"version": 6, "installer": "setup.msi"})", L"5.1.0", true, L"", true},
        {"installer missing", R"({"version": "5.2.0", "installer": "setup.msi"})", L"5.1.0", false, L"",
         true},
        {"installer not named", R"({"version": "5.2.0"})", L"5.1.0", true, L"", true},
        {"not an msi", R"({"version": "5.2.0", "installer": "setup.exe"})", L"5.1.0", true, L"", true},
    };
    // Both "setup.msi" and "setup.exe" are written, so the "not an msi" case fails on the
    // extension, not on a missing file. "Setup.MSI" still finds "setup.msi" because file names are
    // compared without case. Only "same" and "older" delete the files. Malformed or incomplete
    // offers keep them.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTestCheckVersion check(c.installed);
        check.Write(L"version.json", c.json);
        if (c.installerPresent)
        {
            check.Write(L"setup.msi", "msi");
            check.Write(L"setup.exe", "exe");
        }
        // The second call runs after the first may already have deleted a stale offer. Its
        // expectation still holds, because a deleted offer is no offer.
        EXPECT_EQ(std::wstring(c.offered), check.CheckOfferRemovingStale().GetString());
        // *c.offered != 0 is true exactly when the table expects a non-empty version, for example
        // "5.2.0" but not "".
        EXPECT_EQ(*c.offered != 0, check.HasNewerOfferRemovingStale());
        EXPECT_EQ(c.filesKept, check.Has(L"version.json"));
        // Without a written installer there is nothing to look for, as in the "installer missing"
        // case.
        if (c.installerPresent)
        {
            EXPECT_EQ(c.filesKept, check.Has(L"setup.msi"));
        }
    }
}

// "version.json" as a hostile or broken writer may leave it: anything but one plain object with a
// version of three 16-bit numbers and a plain installer name is no offer, deletes nothing and never
// ends the check abnormally.
TEST_F(UpdateCheckTest, AHostileVersionJsonIsNoOfferAndDeletesNothing)
{
    // nested(depth) appends an "extra" member of depth nested empty arrays. For example, nested(2)
    // adds "extra": [[]] after the sound members.
    const std::string sound = R"("version": "5.2.0", "installer": "setup.msi")";
    const auto nested = [&](int depth) {
        return "{" + sound + R"(, "extra": )" + std::string(depth, '[') + std::string(depth, ']') + "}";
    };
    const struct
    {
        const char* name;
        std::string json;
    } cases[] = {
        {"nested 5000 deep", nested(5000)},
        {"nested 100 deep", nested(100)},
        {"larger than 64 KB", "{" + sound + "}" + std::string(70 * 1024, ' ')},
        {"empty", ""},
        {"an empty object", "{}"},
        {"an array", "[{" + sound + "}]"},
        {"a text", R"("5.2.0")"},
        {"version a number", R"({"version": 6, "installer": "setup.msi"})"},
        {"version an array", R"({"version": ["5.2.0"], "installer": "setup.msi"})"},
        {"version an object", R"({"version": {"v": "5.2.0"}, "installer": "setup.msi"})"},
        {"version null", R"({"version": null, "installer": "setup.msi"})"},
        {"installer a number", R"({"version": "5.2.0", "installer": 7})"},
        {"installer an array", R"({"version": "5.2.0", "installer": ["setup.msi"]})"},
        {"a part of 65536", R"({"version": "65536.0.0", "installer": "setup.msi"})"},
        {"parts of 99999", R"({"version": "99999.99999.99999", "installer": "setup.msi"})"},
        {"a build of 65536", R"({"version": "5.2.65536", "installer": "setup.msi"})"},
        {"a negative part", R"({"version": "-1.0.0", "installer": "setup.msi"})"},
        {"a sign", R"({"version": "+5.2.0", "installer": "setup.msi"})"},
        {"five parts", R"({"version": "5.2.0.0.0", "installer": "setup.msi"})"},
        {"a blank after the version", R"({"version": "5.2.0 ", "installer": "setup.msi"})"},
        {"digits of another script", "{\"version\": \"\xD9\xA5.2.0\", \"installer\": \"setup.msi\"}"},
        {"a zero inside the version", R"({"version": "5.2.0\u0000x", "installer": "setup.msi"})"},
        {"a zero inside the name", R"({"version": "5.2.0", "installer": "setup.msi\u0000.exe"})"},
        {"half a surrogate pair", R"({"version": "5.2.0\ud800", "installer": "setup.msi"})"},
        {"text after the object", "{" + sound + "} x"},
        {"a second object", "{" + sound + "}{}"},
        {"a comma after the object", "{" + sound + "},"},
        {"a comment before", "// written by the updater\n{" + sound + "}"},
        {"a comment after", "{" + sound + "} /* done */"},
        {"a byte that is no UTF-8 in the version",
         "{\"version\": \"5.2.0\xFF\", \"installer\": \"setup.msi\"}"},
        {"a byte that is no UTF-8 in the name", "{\"version\": \"5.2.0\", \"installer\": \"set\xFFup.msi\"}"},
        {"a device name", R"({"version": "5.2.0", "installer": "CON.msi"})"},
        {"a device name in lower case", R"({"version": "5.2.0", "installer": "nul.msi"})"},
        {"a device name with more dots", R"({"version": "5.2.0", "installer": "aux.setup.msi"})"},
        {"a device name with blanks", R"({"version": "5.2.0", "installer": "COM1 .msi"})"},
        {"a printer port", R"({"version": "5.2.0", "installer": "lpt9.msi"})"},
        {"the console's input", R"({"version": "5.2.0", "installer": "CONIN$.msi"})"},
    };
    // The installer is always present, so the document alone decides. Every case must yield no
    // offer and must leave both files in place.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTestCheckVersion check(L"5.1.0");
        check.Write(L"version.json", c.json);
        check.Write(L"setup.msi", "msi");
        EXPECT_EQ(L"", std::wstring(check.CheckOfferRemovingStale().GetString()));
        EXPECT_FALSE(check.HasNewerOfferRemovingStale());
        EXPECT_TRUE(check.Has(L"setup.msi"));
        EXPECT_TRUE(check.Has(L"version.json")) << "a broken offer is not an offer of an older version";
    }
    // The bounds are bounds: a document within them is an offer.
    for (const std::string& json :
         {nested(20), "{" + sound + "}" + std::string(60 * 1024, ' '),
          std::string(R"({"version": "65535.65535.65535", "installer": "setup.msi"})")})
    {
        // These pass the bounds from the other side. Depth 20 is accepted while 100 and 5000 are
        // refused. A 60 KB padding is accepted while 70 KB is refused. Parts of 65535 are accepted
        // while 65536 is refused.
        CTestCheckVersion check(L"5.1.0");
        check.Write(L"version.json", json);
        check.Write(L"setup.msi", "msi");
        // Only the first 60 characters go into the failure message, so the padded and nested
        // documents stay readable.
        EXPECT_FALSE(check.CheckOfferRemovingStale().IsEmpty()) << json.substr(0, 60);
    }
}

TEST_F(UpdateCheckTest, InstallerNamesThatWindowsTakesForDevicesAreNoPlainNames)
{
    // Device names stay device names with any extension, more dots, trailing blanks or the
    // console's "$" forms. COM with a superscript digit one counts too.
    for (const wchar_t* device : {L"CON.msi", L"prn.msi", L"Aux.msi", L"NUL.msi", L"com1.msi", L"COM9.msi",
                                  L"LPT1.msi", L"lpt5.x.msi", L"CON .msi", L"CONOUT$.msi", L"COM\u00B9.msi"})
        EXPECT_FALSE(CCheckVersion::IsPlainInstallerName(device)) << CMyString(device).ToUtf8();
    // Longer, shorter or prefixed forms of device names are plain. So are blanks and a literal
    // %TEMP% in the name.
    for (const wchar_t* plain : {L"setup.msi", L"CONSOLE.msi", L"COM10.msi", L"LPT.msi", L"nul_.msi",
                                 L"xcon.msi", L"Orvantel setup %TEMP%.msi"})
        EXPECT_TRUE(CCheckVersion::IsPlainInstallerName(plain)) << CMyString(plain).ToUtf8();
}

TEST_F(UpdateCheckTest, AnInstallerNamedWithAPathIsNeverOfferedNorDeleted)
{
    // Each name is pasted raw into the JSON text, so the JSON escapes decode once. For example,
    // "..\\\\outside.msi" in source is ..\\outside.msi in the file and ..\outside.msi as the name.
    // "\\\"setup.msi" gives a name that starts with a quote.
    for (const char* name : {"..\\\\outside.msi", "../outside.msi", "C:\\\\outside.msi", "\\\\\\\\server\\\\outside.msi",
                             "sub\\\\setup.msi", "\\\"setup.msi", "set*.msi"})
    {
        SCOPED_TRACE(name);
        CTestCheckVersion check(L"5.1.0");
        // A real "sub\\setup.msi" and a real "outside.msi" exist, so that a name resolving to
        // either would find a file. The test shows that neither is offered nor deleted.
        std::filesystem::create_directories(std::filesystem::path(check.Folder()) / L"sub");
        check.Write(L"sub\\setup.msi", "msi");
        std::ofstream(std::filesystem::path(check.Root()) / L"outside.msi") << "msi";
        check.Write(L"version.json", std::string(R"({"version": "5.2.0", "installer": ")") + name + "\"}");
        EXPECT_EQ(L"", std::wstring(check.CheckOfferRemovingStale().GetString()));
        EXPECT_EQ(L"", std::wstring(check.GetInstallerName().GetString()));
        // An offer that is not newer cleans up: only "version.json" goes.
        check.Write(L"version.json", std::string(R"({"version": "5.0.0", "installer": ")") + name + "\"}");
        EXPECT_EQ(L"", std::wstring(check.CheckOfferRemovingStale().GetString()));
        EXPECT_FALSE(check.Has(L"version.json"));
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(check.Root()) / L"outside.msi"));
        EXPECT_TRUE(check.Has(L"sub\\setup.msi"));
    }
}

TEST_F(UpdateCheckTest, VersionsCompareAsNumbersAndReadFromTheProductVersion)
{
    // Parts compare as numbers, so 10 is greater than 9. Missing parts count as zero ("5.1" equals
    // "5.1.0"), only three parts count, and an empty version is below "0.0.1".
    EXPECT_EQ(1, CCheckVersion::CompareVersion(L"5.1.10", L"5.1.9"));
    EXPECT_EQ(-1, CCheckVersion::CompareVersion(L"4.99.99", L"5"));
    EXPECT_EQ(0, CCheckVersion::CompareVersion(L"5.1", L"5.1.0"));
    EXPECT_EQ(0, CCheckVersion::CompareVersion(L"5.1.0.7", L"5.1.0.2")) << "the fourth part does not count";
    EXPECT_EQ(1, CCheckVersion::CompareVersion(L"0.0.1", L""));
    // Empty parts and a trailing dot are malformed. Leading zeros are allowed, and each part must
    // be at most 65535, so "65536" and "1.99999" fail.
    EXPECT_FALSE(CCheckVersion::IsWellFormedVersion(L"5..1"));
    EXPECT_FALSE(CCheckVersion::IsWellFormedVersion(L"5.1."));
    EXPECT_FALSE(CCheckVersion::IsWellFormedVersion(L"99999999999"));
    EXPECT_TRUE(CCheckVersion::IsWellFormedVersion(L"5.1.0.7"));
    EXPECT_TRUE(CCheckVersion::IsWellFormedVersion(L"65535.00009.65535"));
    EXPECT_FALSE(CCheckVersion::IsWellFormedVersion(L"65536"));
    EXPECT_FALSE(CCheckVersion::IsWellFormedVersion(L"1.99999"));

    // Starting at 9 shows that a failed GetFileVersion resets the outputs. After the successful
    // read, the call on Quarn.dll must bring the sum to 0.
    WORD major = 9, minor = 9, build = 9, revision = 9;
    EXPECT_TRUE(CCheckVersion::GetFileVersion((BuildFolder() + L"\\Brevik.exe").c_str(), major, minor, build,
                                              revision));
    // WORD operands are promoted to int before adding, so the sum cannot wrap.
    EXPECT_GT(major + minor + build, 0) << "the launcher carries the product version";
    EXPECT_FALSE(CCheckVersion::GetFileVersion((BuildFolder() + L"\\Quarn.dll").c_str(), major, minor, build,
                                               revision));
    EXPECT_EQ(0, major + minor + build + revision);
}

TEST_F(UpdateCheckTest, UpdateRunsTheSystemsMsiexecOnTheQuotedInstallerAndStoresTheChoice)
{
    CTestCheckVersion check(L"5.1.0");
    // The name holds blanks and "%TEMP%", so the start must quote the path and pass the text
    // through without expanding it.
    check.Write(L"version.json", R"({"version": "5.2.0", "installer": "Orvantel setup %TEMP%.msi"})");
    check.Write(L"Orvantel setup %TEMP%.msi", "msi");
    CScriptedConfirm confirm;
    confirm.answers.push_back(Answer(UpdateAnswer::Update, true));
    CStartRecorder starts;
    CTrustAll trust;

    // With false, an up-to-date result shows no box; the up-to-date test shows the box only with
    // true. Here the answer is Update with the box checked.
    EXPECT_EQ(CUpdateCheck::ExitInstallerStarted, CUpdateCheck(UpdateModeOutlookPlugin, check, confirm).Offer(false));
    ASSERT_EQ(1u, confirm.asked.size());
    EXPECT_EQ(L"5.2.0", confirm.asked[0].version);
    EXPECT_FALSE(confirm.asked[0].notShowAgain) << "automatic checks are on while the value is missing";
    ASSERT_EQ(1u, starts.Starts().size());
    EXPECT_EQ(SystemMsiexec(), starts.Starts()[0].program);
    // The installer's private copy, in a folder of its own in the system's temporary folder.
    const std::wstring copyFolder = starts.Starts()[0].folder;
    CMyString systemTemp;
    ASSERT_TRUE(GetWindowsTempFolder(systemTemp));
    EXPECT_TRUE(IsSamePlace(systemTemp.GetString(), ParentOf(copyFolder)));
    EXPECT_EQ(L"/qb /i \"" + copyFolder + L"\\Orvantel setup %TEMP%.msi\"", starts.Starts()[0].parameters);
    EXPECT_EQ("msi", FileBytes(copyFolder + L"\\Orvantel setup %TEMP%.msi"))
        << "it stays for the installation";
    // The copy is removed only after the recorder lets go. While the start holds it, it cannot be
    // deleted, as the replacement test shows.
    starts.LetGo();
    std::filesystem::remove_all(copyFolder);
    // A checked box is stored as 0. The cancel case stores 1 for an unchecked box, so "autoUpdate"
    // is the box's opposite.
    EXPECT_EQ(0, ReadDword(kSettingsKey, L"autoUpdate")) << "the box was checked";
    EXPECT_TRUE(check.Has(L"version.json")) << "the installer's files stay for the installer";
}

namespace
{
// What is checked is what runs: the signature is checked on a private copy, held from before its check
// until msiexec, which holds it from its start, ends; so replacing the offered file after the check
// changes nothing, and the copy itself cannot be changed meanwhile.
struct CheckedCopy
{
    // Filled by CheckThenReplace. The test resets it with a fresh CheckedCopy before each use.
    std::string bytes; // read through the handle the check got
    std::wstring path; // the path the check got
    // Start as true, so a check that never runs fails the EXPECT_FALSE assertions.
    bool copyWritable = true;
    bool copyMovable = true;
    std::wstring offered; // replaced right after the check
};
CheckedCopy g_checked;

// The trust function reads at most 64 bytes through the handle it was given, enough for "signed
// msi". It then overwrites the offered file with "evil" and tries to write and to move the checked
// copy. It returns true so that the start goes ahead.
bool CheckThenReplace(HANDLE installer, const std::wstring& path, const std::wstring&)
{
    char buffer[64] = {};
    DWORD read = 0;
    ::ReadFile(installer, buffer, sizeof(buffer), &read, nullptr);
    g_checked.bytes.assign(buffer, read);
    g_checked.path = path;
    std::ofstream(std::filesystem::path(g_checked.offered), std::ios::binary | std::ios::trunc) << "evil";
    CKernelHandle writer(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr));
    g_checked.copyWritable = writer.IsValid();
    g_checked.copyMovable = ::MoveFileW(path.c_str(), (path + L".moved").c_str()) != FALSE;
    return true;
}
} // namespace

TEST_F(UpdateCheckTest, AnInstallerReplacedAfterItsCheckIsNotWhatRuns)
{
    CTestCheckVersion check(L"5.1.0");
    check.Write(L"version.json", R"({"version": "5.2.0", "installer": "setup.msi"})");
    check.Write(L"setup.msi", "signed msi");
    g_checked = CheckedCopy();
    // The offered file in the update folder is the one the trust function replaces. The copy that
    // is checked and run is a different file.
    g_checked.offered = check.Folder() + L"\\setup.msi";
    CStagingFolder staging;
    CScriptedConfirm confirm;
    confirm.answers.push_back(Answer(UpdateAnswer::Update, false));
    CStartRecorder starts;
    CTrustAll trust(&CheckThenReplace);

    EXPECT_EQ(CUpdateCheck::ExitInstallerStarted,
              CUpdateCheck(UpdateModeOutlookPlugin, check, confirm).Offer(false));
    ASSERT_EQ(1u, starts.Starts().size());
    // Copy, then its own folder, then the staging parent. If the offered file itself had been
    // checked, the path would lie in the update folder instead.
    EXPECT_EQ(staging.Path(), ParentOf(ParentOf(g_checked.path)))
        << "the copy was checked, not the offered file";
    EXPECT_EQ("signed msi", g_checked.bytes);
    EXPECT_FALSE(g_checked.copyWritable);
    EXPECT_FALSE(g_checked.copyMovable);
    EXPECT_EQ(L"/qb /i \"" + g_checked.path + L"\"", starts.Starts()[0].parameters);
    // The offered file now holds "evil", yet the start's parameters name the copy, which still
    // reads "signed msi".
    EXPECT_EQ("evil", FileBytes(g_checked.offered));

    // The launcher has let go: msiexec holds the copy and its folder from its start to its end.
    const std::wstring folder = ParentOf(g_checked.path);
    // The start carries two held handles, for the copy and for its folder. This is why writing,
    // deleting and moving below all fail.
    EXPECT_EQ(2u, starts.Starts()[0].held.size());
    CKernelHandle writer(::CreateFileW(g_checked.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(writer.IsValid());
    EXPECT_FALSE(::DeleteFileW(g_checked.path.c_str()));
    EXPECT_FALSE(::MoveFileW(g_checked.path.c_str(), (g_checked.path + L".moved").c_str()));
    EXPECT_FALSE(::MoveFileW(folder.c_str(), (folder + L".moved").c_str()));
    EXPECT_EQ("signed msi", FileBytes(g_checked.path)) << "msiexec runs the checked bytes";

    starts.LetGo();
    EXPECT_TRUE(::DeleteFileW(g_checked.path.c_str())) << "once msiexec has ended the copy may be cleared away";
}

TEST_F(UpdateCheckTest, CancelCloseRefusalAndAFailedStart)
{
    CTestCheckVersion check(L"5.1.0");
    check.Write(L"version.json", R"({"version": "5.2.0", "installer": "setup.msi"})");
    check.Write(L"setup.msi", "msi");
    // Automatic checks are turned off first, so the dialog opens with the box checked.
    ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey.c_str(), L"autoUpdate", REG_DWORD,
                                               "\0\0\0\0", 4));
    CStartRecorder starts;
    CStagingFolder staging;
    {
        SCOPED_TRACE("cancel");
        CScriptedConfirm confirm;
        confirm.answers.push_back(Answer(UpdateAnswer::Cancel, false));
        EXPECT_EQ(CUpdateCheck::ExitCancelled, CUpdateCheck(UpdateModeOutlookPlugin, check, confirm).Offer(false));
        EXPECT_TRUE(confirm.asked[0].notShowAgain) << "automatic checks were off";
        // Cancel with the box unchecked still stores the choice: 1 turns automatic checks back on.
        EXPECT_EQ(1, ReadDword(kSettingsKey, L"autoUpdate"));
    }
    {
        SCOPED_TRACE("closed by the system: nothing stored");
        CScriptedConfirm confirm;
        // A default UpdateChoice leaves hasNotShowAgain false. The check then stores nothing, so
        // the value deleted just before stays missing (-1).
        confirm.answers.push_back(UpdateChoice());
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kSettingsKey.c_str(), L"autoUpdate");
        EXPECT_EQ(CUpdateCheck::ExitNothing, CUpdateCheck(UpdateModeOutlookPlugin, check, confirm).Offer(false));
        EXPECT_EQ(-1, ReadDword(kSettingsKey, L"autoUpdate"));
    }
    {
        SCOPED_TRACE("an unsigned installer is refused by the production check");
        CScriptedConfirm confirm;
        confirm.answers.push_back(Answer(UpdateAnswer::Update, false));
        // No CTrustAll is in place here, so the trust that was set before refuses the unsigned
        // file. The dialog is shown once, nothing starts, and the result is ExitNothing.
        EXPECT_EQ(CUpdateCheck::ExitNothing, CUpdateCheck(UpdateModeOutlookPlugin, check, confirm).Offer(false));
        EXPECT_EQ(1u, confirm.asked.size());
        CKernelHandle installer(::CreateFileW((check.Folder() + L"\\setup.msi").c_str(), GENERIC_READ,
                                              FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(installer);
        EXPECT_FALSE(IsSignedBySameSigner(installer.Get(), check.Folder() + L"\\setup.msi",
                                          BuildFolder() + L"\\Brevik.exe"));
        // A null handle is refused too, even with a valid path.
        EXPECT_FALSE(
            IsSignedBySameSigner(nullptr, check.Folder() + L"\\setup.msi", BuildFolder() + L"\\Brevik.exe"));
    }
    EXPECT_TRUE(starts.Starts().empty());
    {
        SCOPED_TRACE("a start that fails keeps the dialog open");
        CTrustAll trust;
        // A recorder built with false makes the start fail. The dialog reopens, the second Ask
        // shows the box as the first answer left it, and only one start is attempted.
        CStartRecorder failing(false);
        CScriptedConfirm confirm;
        confirm.answers.push_back(Answer(UpdateAnswer::Update, true));
        confirm.answers.push_back(Answer(UpdateAnswer::Cancel, true));
        EXPECT_EQ(CUpdateCheck::ExitCancelled, CUpdateCheck(UpdateModeOutlookPlugin, check, confirm).Offer(false));
        ASSERT_EQ(2u, confirm.asked.size());
        EXPECT_TRUE(confirm.asked[1].notShowAgain) << "the box keeps its state";
        EXPECT_EQ(1u, failing.Starts().size());
    }
    EXPECT_TRUE(check.Has(L"setup.msi"));
    // The offered installer stays in the update folder, while every staged copy that did not run
    // has been removed.
    EXPECT_TRUE(staging.IsEmpty()) << "a copy that did not run is removed again";
}

TEST_F(UpdateCheckTest, UpToDateIsReportedOnlyWhenAskedAndOnlyForTheAddin)
{
    CTestCheckVersion check(L"5.1.0");
    CScriptedConfirm confirm;
    CMessageBoxRecorder boxes;
    // No "version.json" means no offer. Without the request (false), or in UpdateModeLyncPlugin
    // even with it, no box appears. Only UpdateModeOutlookPlugin with true reports.
    EXPECT_EQ(0, CUpdateCheck(UpdateModeOutlookPlugin, check, confirm).Offer(false));
    EXPECT_EQ(0, CUpdateCheck(UpdateModeLyncPlugin, check, confirm).Offer(true));
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_EQ(0, CUpdateCheck(UpdateModeOutlookPlugin, check, confirm).Offer(true));
    ASSERT_EQ(1u, boxes.Calls().size());
    EXPECT_EQ(L"Orvantel Meetings for Outlook is up to date.", boxes.Calls()[0].text);
    EXPECT_EQ(L"Orvantel Meetings for Outlook", boxes.Calls()[0].caption);
    EXPECT_TRUE(confirm.asked.empty());
}

TEST_F(UpdateCheckTest, OneCheckAtATimeAndOnlyForAUserWhoMayInstall)
{
    CTestCheckVersion check(L"5.1.0");
    check.Write(L"version.json", R"({"version": "5.2.0", "installer": "setup.msi"})");
    check.Write(L"setup.msi", "msi");
    CScriptedConfirm confirm;
    confirm.answers.push_back(Answer(UpdateAnswer::Cancel, false));
    // The returned source is kept and restored at the end. With the source returning 4, Run gives
    // 0 and asks nothing, as the single recorded Ask at the end shows.
    const ProcessUserClassSource previous = SetProcessUserClassSource([] { return 4; });
    EXPECT_EQ(0, CUpdateCheck(UpdateModeOutlookPlugin, check, confirm).Run(false));
    SetProcessUserClassSource([] { return 2; });
    {
        // An existing event with the mode's instance name makes Run for that mode return 0 without
        // a dialog.
        CKernelHandle running(::CreateEventW(nullptr, TRUE, FALSE,
                                             CUpdateCheck::InstanceEventName(UpdateModeOutlookPlugin)));
        ASSERT_TRUE(running);
        EXPECT_EQ(0, CUpdateCheck(UpdateModeOutlookPlugin, check, confirm).Run(false));
        EXPECT_TRUE(confirm.asked.empty());
        // The other product's check is not held up.
        EXPECT_EQ(2, CUpdateCheck(UpdateModeLyncPlugin, check, confirm).Run(false));
    }
    SetProcessUserClassSource(previous);
    ASSERT_EQ(1u, confirm.asked.size());
    EXPECT_EQ(UpdateModeLyncPlugin, confirm.asked[0].mode);
}

TEST_F(UpdateCheckTest, TheMessageBoxDialogOffersTheVersionAndAnswersWithItsButtons)
{
    CMessageBoxUpdateConfirm confirm;
    CModalDriver driver;
    // The driver presses the buttons in order, each expected on a dialog with the given caption.
    // Any mismatch would show up in Problems.
    driver.Then(CModalAnswer::Press(IDOK).WithCaption(L"Orvantel Meetings for Outlook"));
    driver.Then(CModalAnswer::Press(IDCANCEL).WithCaption(L"Orvantel Meetings for Lync"));
    const UpdateChoice update = confirm.Ask(UpdateModeOutlookPlugin, L"5.2.0", true);
    EXPECT_EQ(UpdateAnswer::Update, update.answer);
    // Only choices built with the box set hasNotShowAgain. This dialog's answers leave it false,
    // so the stored choice is not touched.
    EXPECT_FALSE(update.hasNotShowAgain) << "a message box has no box for automatic checks";
    EXPECT_EQ(UpdateAnswer::Cancel, confirm.Ask(UpdateModeLyncPlugin, L"2.0.1", false).answer);
    EXPECT_TRUE(driver.Problems().empty());
    ASSERT_EQ(2u, driver.Seen().size());
    EXPECT_EQ(L"A new version of Orvantel Meetings for Outlook is available.\n\n5.2.0", driver.Seen()[0].AllText());
    EXPECT_EQ(L"A new version of Orvantel Meetings for Lync is available.\n\n2.0.1", driver.Seen()[1].AllText());
}

namespace
{
// A self-signed certificate with a fresh key (DER); empty when it could not be made.
std::vector<BYTE> SelfSignedCertificate(const wchar_t* subject)
{
    BYTE name[256] = {};
    DWORD nameSize = sizeof(name);
    // The encoded name must fit in 256 bytes. If it does not, or the call fails, the result is
    // empty.
    if (!::CertStrToNameW(X509_ASN_ENCODING, subject, CERT_X500_NAME_STR, nullptr, name, &nameSize, nullptr))
        return {};
    CERT_NAME_BLOB blob = {nameSize, name};
    // Each call creates a fresh key, so two certificates with one subject still differ in key and
    // signature.
    PCCERT_CONTEXT made =
        ::CertCreateSelfSignCertificate(0, &blob, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!made)
        return {};
    // The DER bytes are copied before the context is freed, so the vector stays valid afterwards.
    std::vector<BYTE> der(made->pbCertEncoded, made->pbCertEncoded + made->cbCertEncoded);
    ::CertFreeCertificateContext(made);
    return der;
}
} // namespace

TEST(InstallerTrustTest, AnotherCertificateWithTheSameSubjectIsAnotherSigner)
{
    const std::vector<BYTE> ours = SelfSignedCertificate(L"CN=Orvantel, O=Orvantel");
    const std::vector<BYTE> impostor = SelfSignedCertificate(L"CN=Orvantel, O=Orvantel");
    ASSERT_FALSE(ours.empty());
    ASSERT_FALSE(impostor.empty());
    EXPECT_TRUE(IsSameSigningCertificate(ours, ours));
    EXPECT_FALSE(IsSameSigningCertificate(ours, impostor));
    // Two empty certificates are equal as byte strings but still do not count as the same signer.
    EXPECT_FALSE(IsSameSigningCertificate({}, {})) << "no certificate is no signer";
}
