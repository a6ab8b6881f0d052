// The update check: what "version.json" offers against the installed version (newer, same, older,
// malformed, missing installer, an installer given with a path or not an .msi), what a clean-up
// deletes, what the dialog's answers start (the system's msiexec on the quoted installer, only when it
// is trusted), the automatic-check choice, the up-to-date box, and the single-instance and user tests.
#include "launcher/CheckVersion.h"
#include "launcher/InstallerTrust.h"
#include "launcher/LauncherResources.h"
#include "launcher/UpdateCheck.h"
#include "launcher/tests/LauncherTestSupport.h"
#include "platform/Handles.h"
#include "support/ProcessUser.h"
#include "testing/MessageBoxRecorder.h"
#include "testing/ModalDriver.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>

namespace
{
using namespace launcher_tests;
using testing_support::CMessageBoxRecorder;
using testing_support::CModalAnswer;
using testing_support::CModalDriver;
using testing_support::CScratchFolder;

const std::wstring kSettingsKey = L"SOFTWARE\\Orvantel\\OutlookPlugin";

// A product installed in a version the test chooses, whose update folder is a scratch folder.
class CTestCheckVersion : public CCheckVersion
{
public:
    explicit CTestCheckVersion(std::wstring installed) : m_installed(std::move(installed))
    {
        std::filesystem::create_directories(Folder());
    }
    bool GetUpdateFolder(CMyString& folder) override
    {
        folder = Folder().c_str();
        return true;
    }
    void GetInstalledVersion(CMyString& version) override { version = m_installed.c_str(); }
    bool IsInstalled() override { return !m_installed.empty(); }

    std::wstring Folder() const { return m_root.Path(L"CheckForUpdate"); }
    std::wstring Root() const { return m_root.Path(); }
    void Write(const wchar_t* name, const std::string& bytes) const
    {
        std::ofstream(std::filesystem::path(Folder()) / name, std::ios::binary) << bytes;
    }
    bool Has(const std::wstring& path) const { return std::filesystem::exists(std::filesystem::path(Folder()) / path); }

private:
    CScratchFolder m_root{L"update"};
    std::wstring m_installed;
};

// Answers the update dialog from a script and records what it was shown.
class CScriptedConfirm : public IUpdateConfirm
{
public:
    UpdateChoice Ask(UpdateMode mode, const CMyString& version, bool notShowAgain) override
    {
        asked.push_back({mode, version.GetString(), notShowAgain});
        UpdateChoice choice = answers.empty() ? UpdateChoice() : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return choice;
    }
    struct Shown
    {
        UpdateMode mode;
        std::wstring version;
        bool notShowAgain;
    };
    std::deque<UpdateChoice> answers;
    std::vector<Shown> asked;
};

UpdateChoice Answer(UpdateAnswer answer, bool notShowAgain)
{
    UpdateChoice choice;
    choice.answer = answer;
    choice.hasNotShowAgain = true;
    choice.notShowAgain = notShowAgain;
    return choice;
}

bool TrustAll(const std::wstring&, const std::wstring&)
{
    return true;
}

// Trusts every installer while it lives.
class CTrustAll
{
public:
    CTrustAll() : m_previous(SetInstallerTrust(&TrustAll)) {}
    ~CTrustAll() { SetInstallerTrust(m_previous); }

private:
    InstallerTrust m_previous;
};

std::wstring SystemMsiexec()
{
    wchar_t folder[MAX_PATH] = {};
    ::GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder) + L"\\msiexec.exe";
}

class UpdateCheckTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { LauncherResources().Load(L"Quarn.dll"); }
    void SetUp() override { DeleteUserKey(kSettingsKey); }

    CSavedRegistryTrees m_settings{UserKey(kSettingsKey)};
};
} // namespace

TEST_F(UpdateCheckTest, TheOfferDependsOnVersionJsonAndTheInstallerBesideIt)
{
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
        {"build 10 against 9", R"({"version": "5.1.10", "installer": "Setup.MSI"})", L"5.1.9", true, L"5.1.10", true},
        {"not installed", R"({"version": "0.0.1", "installer": "setup.msi"})", L"", true, L"0.0.1", true},
        {"comments", "// written by the updater\n{\"version\": \"6\", \"installer\": \"setup.msi\"}", L"5.1.0", true,
         L"6", true},
        {"same", R"({"version": "5.1.0", "installer": "setup.msi"})", L"5.1.0", true, L"", false},
        {"older", R"({"version": "5.0.99", "installer": "setup.msi"})", L"5.1.0", true, L"", false},
        {"malformed", R"({"version": "5.2.0", "installer": )", L"5.1.0", true, L"", true},
        {"no version", R"({"installer": "setup.msi"})", L"5.1.0", true, L"", true},
        {"not a version", R"({"version": "5.2.x", "installer": "setup.msi"})", L"5.1.0", true, L"", true},
        {"version not a text", R"({"version": 6, "installer": "setup.msi"})", L"5.1.0", true, L"", true},
        {"installer missing", R"({"version": "5.2.0", "installer": "setup.msi"})", L"5.1.0", false, L"", true},
        {"installer not named", R"({"version": "5.2.0"})", L"5.1.0", true, L"", true},
        {"not an msi", R"({"version": "5.2.0", "installer": "setup.exe"})", L"5.1.0", true, L"", true},
    };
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
        EXPECT_EQ(std::wstring(c.offered), check.GetNewVersion().GetString());
        EXPECT_EQ(*c.offered != 0, check.IsNewVersionAvailable());
        EXPECT_EQ(c.filesKept, check.Has(L"version.json"));
        if (c.installerPresent)
        {
            EXPECT_EQ(c.filesKept, check.Has(L"setup.msi"));
        }
    }
}

TEST_F(UpdateCheckTest, AnInstallerNamedWithAPathIsNeverOfferedNorDeleted)
{
    for (const char* name : {"..\\\\outside.msi", "../outside.msi", "C:\\\\outside.msi", "\\\\\\\\server\\\\outside.msi",
                             "sub\\\\setup.msi", "\\\"setup.msi", "set*.msi"})
    {
        SCOPED_TRACE(name);
        CTestCheckVersion check(L"5.1.0");
        std::filesystem::create_directories(std::filesystem::path(check.Folder()) / L"sub");
        check.Write(L"sub\\setup.msi", "msi");
        std::ofstream(std::filesystem::path(check.Root()) / L"outside.msi") << "msi";
        check.Write(L"version.json", std::string(R"({"version": "5.2.0", "installer": ")") + name + "\"}");
        EXPECT_EQ(L"", std::wstring(check.GetNewVersion().GetString()));
        EXPECT_EQ(L"", std::wstring(check.GetInstallerName().GetString()));
        // An offer that is not newer cleans up: only "version.json" goes.
        check.Write(L"version.json", std::string(R"({"version": "5.0.0", "installer": ")") + name + "\"}");
        EXPECT_EQ(L"", std::wstring(check.GetNewVersion().GetString()));
        EXPECT_FALSE(check.Has(L"version.json"));
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(check.Root()) / L"outside.msi"));
        EXPECT_TRUE(check.Has(L"sub\\setup.msi"));
    }
}

TEST_F(UpdateCheckTest, VersionsCompareAsNumbersAndReadFromTheProductVersion)
{
    EXPECT_EQ(1, CCheckVersion::CompareVersion(L"5.1.10", L"5.1.9"));
    EXPECT_EQ(-1, CCheckVersion::CompareVersion(L"4.99.99", L"5"));
    EXPECT_EQ(0, CCheckVersion::CompareVersion(L"5.1", L"5.1.0"));
    EXPECT_EQ(0, CCheckVersion::CompareVersion(L"5.1.0.7", L"5.1.0.2")) << "the fourth part does not count";
    EXPECT_EQ(1, CCheckVersion::CompareVersion(L"0.0.1", L""));
    EXPECT_FALSE(CCheckVersion::IsWellFormedVersion(L"5..1"));
    EXPECT_FALSE(CCheckVersion::IsWellFormedVersion(L"5.1."));
    EXPECT_FALSE(CCheckVersion::IsWellFormedVersion(L"99999999999"));
    EXPECT_TRUE(CCheckVersion::IsWellFormedVersion(L"5.1.0.7"));

    WORD major = 9, minor = 9, build = 9, revision = 9;
    EXPECT_TRUE(CCheckVersion::GetFileVersion((BuildFolder() + L"\\Brevik.exe").c_str(), major, minor, build,
                                              revision));
    EXPECT_GT(major + minor + build, 0) << "the launcher carries the product version";
    EXPECT_FALSE(CCheckVersion::GetFileVersion((BuildFolder() + L"\\Quarn.dll").c_str(), major, minor, build,
                                               revision));
    EXPECT_EQ(0, major + minor + build + revision);
}

TEST_F(UpdateCheckTest, UpdateRunsTheSystemsMsiexecOnTheQuotedInstallerAndStoresTheChoice)
{
    CTestCheckVersion check(L"5.1.0");
    check.Write(L"version.json", R"({"version": "5.2.0", "installer": "Orvantel setup %TEMP%.msi"})");
    check.Write(L"Orvantel setup %TEMP%.msi", "msi");
    CScriptedConfirm confirm;
    confirm.answers.push_back(Answer(UpdateAnswer::Update, true));
    CStartRecorder starts;
    CTrustAll trust;

    EXPECT_EQ(CUpdateCheck::ExitInstallerStarted, CUpdateCheck(UpdateModeOutlookPlugin, check, confirm).Offer(false));
    ASSERT_EQ(1u, confirm.asked.size());
    EXPECT_EQ(L"5.2.0", confirm.asked[0].version);
    EXPECT_FALSE(confirm.asked[0].notShowAgain) << "automatic checks are on while the value is missing";
    ASSERT_EQ(1u, starts.Starts().size());
    EXPECT_EQ(SystemMsiexec(), starts.Starts()[0].program);
    EXPECT_EQ(L"/qb /i \"" + check.Folder() + L"\\Orvantel setup %TEMP%.msi\"", starts.Starts()[0].parameters);
    EXPECT_EQ(check.Folder(), starts.Starts()[0].folder);
    EXPECT_EQ(0, ReadDword(kSettingsKey, L"autoUpdate")) << "the box was checked";
    EXPECT_TRUE(check.Has(L"version.json")) << "the installer's files stay for the installer";
}

TEST_F(UpdateCheckTest, CancelCloseRefusalAndAFailedStart)
{
    CTestCheckVersion check(L"5.1.0");
    check.Write(L"version.json", R"({"version": "5.2.0", "installer": "setup.msi"})");
    check.Write(L"setup.msi", "msi");
    ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey.c_str(), L"autoUpdate", REG_DWORD,
                                               "\0\0\0\0", 4));
    CStartRecorder starts;
    {
        SCOPED_TRACE("cancel");
        CScriptedConfirm confirm;
        confirm.answers.push_back(Answer(UpdateAnswer::Cancel, false));
        EXPECT_EQ(CUpdateCheck::ExitCancelled, CUpdateCheck(UpdateModeOutlookPlugin, check, confirm).Offer(false));
        EXPECT_TRUE(confirm.asked[0].notShowAgain) << "automatic checks were off";
        EXPECT_EQ(1, ReadDword(kSettingsKey, L"autoUpdate"));
    }
    {
        SCOPED_TRACE("closed by the system: nothing stored");
        CScriptedConfirm confirm;
        confirm.answers.push_back(UpdateChoice());
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kSettingsKey.c_str(), L"autoUpdate");
        EXPECT_EQ(CUpdateCheck::ExitNothing, CUpdateCheck(UpdateModeOutlookPlugin, check, confirm).Offer(false));
        EXPECT_EQ(-1, ReadDword(kSettingsKey, L"autoUpdate"));
    }
    {
        SCOPED_TRACE("an unsigned installer is refused by the production check");
        CScriptedConfirm confirm;
        confirm.answers.push_back(Answer(UpdateAnswer::Update, false));
        EXPECT_EQ(CUpdateCheck::ExitNothing, CUpdateCheck(UpdateModeOutlookPlugin, check, confirm).Offer(false));
        EXPECT_EQ(1u, confirm.asked.size());
        EXPECT_FALSE(IsSignedBySameSigner(check.Folder() + L"\\setup.msi", BuildFolder() + L"\\Brevik.exe"));
    }
    EXPECT_TRUE(starts.Starts().empty());
    {
        SCOPED_TRACE("a start that fails keeps the dialog open");
        CTrustAll trust;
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
}

TEST_F(UpdateCheckTest, UpToDateIsReportedOnlyWhenAskedAndOnlyForTheAddin)
{
    CTestCheckVersion check(L"5.1.0");
    CScriptedConfirm confirm;
    CMessageBoxRecorder boxes;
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
    const ProcessUserClassSource previous = SetProcessUserClassSource([] { return 4; });
    EXPECT_EQ(0, CUpdateCheck(UpdateModeOutlookPlugin, check, confirm).Run(false));
    SetProcessUserClassSource([] { return 2; });
    {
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
    driver.Then(CModalAnswer::Press(IDOK).WithCaption(L"Orvantel Meetings for Outlook"));
    driver.Then(CModalAnswer::Press(IDCANCEL).WithCaption(L"Orvantel Meetings for Lync"));
    const UpdateChoice update = confirm.Ask(UpdateModeOutlookPlugin, L"5.2.0", true);
    EXPECT_EQ(UpdateAnswer::Update, update.answer);
    EXPECT_FALSE(update.hasNotShowAgain) << "a message box has no box for automatic checks";
    EXPECT_EQ(UpdateAnswer::Cancel, confirm.Ask(UpdateModeLyncPlugin, L"2.0.1", false).answer);
    EXPECT_TRUE(driver.Problems().empty());
    ASSERT_EQ(2u, driver.Seen().size());
    EXPECT_EQ(L"A new version of Orvantel Meetings for Outlook is available.\n\n5.2.0", driver.Seen()[0].AllText());
    EXPECT_EQ(L"A new version of Orvantel Meetings for Lync is available.\n\n2.0.1", driver.Seen()[1].AllText());
}
