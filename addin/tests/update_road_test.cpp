// The road of an update: the add-in's daily check (due more than a day after the last one) and its
// explicit check start the real launcher from the add-in's folder, which compares the offer in the
// update folder with the registered add-in's version: the same version is cleaned up without a word,
// a newer one is offered in the launcher's update dialog, and an explicit check of an up-to-date
// add-in says so.
#include "addin/tests/AddinTestSupport.h"
#include "addin/tests/GlobalStateTestSupport.h"

#include "addin/core/AddinState.h"
#include "platform/Handles.h"
#include "support/ProcessUser.h"
#include "testing/ForeignDialog.h"
#include "testing/MessagePump.h"
#include "testing/RegistryTable.h"

#include <shlobj.h>

namespace
{
using namespace addin_tests;
using testing_support::CSavedRegistryTrees;
using testing_support::AnswerForeignDialog;
using testing_support::ClickForeignToolkitWindow;
using testing_support::kUpdateDialogClass;
using testing_support::kUpdateDialogLater;
using testing_support::PumpUntil;

// The fixed clock's time in unix seconds; the last-check values below are set relative to it, and
// a check that runs stores exactly this value.
constexpr int64_t kNow = 1900000000;
constexpr wchar_t kConnectorClass[] =
    L"Software\\Classes\\CLSID\\{46626C8C-21D9-403C-B483-59105F72579A}";

// SHGetSpecialFolderPathW with TRUE creates the roaming application-data folder if it is missing,
// but not the product folders beneath it.
std::wstring UpdateFolder()
{
    wchar_t appData[MAX_PATH] = {};
    ::SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, TRUE);
    return std::wstring(appData) + L"\\Orvantel Outlook Plugin\\CheckForUpdate";
}

std::string InstalledAddinVersion()
{
    DWORD ignored = 0;
    std::vector<BYTE> block(::GetFileVersionInfoSizeW(MernowPath().c_str(), &ignored));
    VS_FIXEDFILEINFO* info = nullptr;
    UINT size = 0;
    if (block.empty() || !::GetFileVersionInfoW(MernowPath().c_str(), 0, static_cast<DWORD>(block.size()), block.data()) ||
        !::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &size))
        return std::string();
    return std::to_string(HIWORD(info->dwProductVersionMS)) + "." + std::to_string(LOWORD(info->dwProductVersionMS)) +
           "." + std::to_string(HIWORD(info->dwProductVersionLS));
}

// True for files and folders alike; any failure of GetFileAttributesW counts as absent.
bool Exists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class UpdateRoadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!IsInteractiveUser())
            GTEST_SKIP() << "the launcher checks for updates only for a user who may install";
        ASSERT_TRUE(m_folder.IsReady());
        // FALSE lets each copy overwrite a launcher or DLL left in the folder by an earlier run.
        ASSERT_TRUE(::CopyFileW((ProgramFolder() + L"\\Brevik.exe").c_str(), m_folder.Path(L"Brevik.exe").c_str(), FALSE));
        ASSERT_TRUE(::CopyFileW((ProgramFolder() + L"\\Quarn.dll").c_str(), m_folder.Path(L"Quarn.dll").c_str(), FALSE));
        // The class key is cleared and then given only an InprocServer32 default value naming the
        // add-in's path; the size is in bytes and counts the terminating null. m_registration puts
        // the saved tree back afterwards.
        testing_support::DeleteRegistryPlace({HKEY_CURRENT_USER, kConnectorClass, 0});
        ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, (std::wstring(kConnectorClass) + L"\\InprocServer32").c_str(),
                                                   nullptr, REG_SZ, MernowPath().c_str(),
                                                   static_cast<DWORD>((MernowPath().size() + 1) * sizeof(wchar_t))));
        m_version = InstalledAddinVersion();
        // An empty version would make the same-version offer in the first test meaningless, so
        // setup stops here.
        ASSERT_FALSE(m_version.empty());
        m_info.Init(m_folder.Module());
        // Both levels: on a fresh profile nothing has made the product folder yet.
        std::filesystem::create_directories(std::filesystem::path(UpdateFolder()));
    }
    // Deleting a file the launcher already removed just fails, so this cleans up after tests that
    // pass and tests that fail.
    void TearDown() override
    {
        ::DeleteFileW(VersionFile().c_str());
        ::DeleteFileW(Installer().c_str());
    }

    static std::wstring VersionFile() { return UpdateFolder() + L"\\version.json"; }
    static std::wstring Installer() { return UpdateFolder() + L"\\road-setup.msi"; }
    // Offer("99.0.1") writes {"version": "99.0.1", "installer": "road-setup.msi"} and a small
    // placeholder installer beside it.
    static void Offer(const std::string& version)
    {
        std::ofstream(std::filesystem::path(VersionFile()))
            << R"({"version": ")" << version << R"(", "installer": "road-setup.msi"})";
        std::ofstream(std::filesystem::path(Installer())) << "msi";
    }

    SavedSettings m_settings;
    CSavedRegistryTrees m_registration{{{HKEY_CURRENT_USER, kConnectorClass, 0}}};
    // Every check in these tests sees kNow as the current time.
    CFixedClock m_clock{kNow};
    CAddinFolder m_folder;
    CAddinState m_info;
    std::string m_version;
};
} // namespace

TEST_F(UpdateRoadTest, TheDailyCheckCleansUpAnOfferOfTheInstalledVersion)
{
    Offer(m_version);
    ASSERT_TRUE(m_settings.lastCheck.SetInt64(kNow - 3600));
    m_info.CheckForUpdateIfDue();
    ::Sleep(1000);
    // The one-second sleep gives any launcher that did start time to delete the offer, so the file
    // still existing means no check ran.
    EXPECT_TRUE(Exists(VersionFile())) << "checked an hour ago: not due";

    // 86401 seconds is one more than a day, which makes the check due.
    ASSERT_TRUE(m_settings.lastCheck.SetInt64(kNow - 86401));
    m_info.CheckForUpdateIfDue();
    // The due check writes the current time before the launcher has finished.
    EXPECT_EQ(kNow, m_settings.lastCheck.ReadInt64(-1));
    // Pumps messages for up to 30 seconds until the launcher has removed both the version file and
    // the installer.
    EXPECT_TRUE(PumpUntil([] { return !Exists(VersionFile()) && !Exists(Installer()); }, 30000));
}

TEST_F(UpdateRoadTest, TheExplicitCheckOffersANewerVersionOrSaysItIsUpToDate)
{
    Offer("99.0.1");
    m_info.CheckForUpdate(true);
    EXPECT_EQ(2, ClickForeignToolkitWindow(kUpdateDialogClass, L"Orvantel Meetings for Outlook", kUpdateDialogLater))
        << "the update dialog was answered Later";
    // Answering Later leaves both files in place for the next check.
    EXPECT_TRUE(Exists(VersionFile()) && Exists(Installer())) << "a cancelled offer stays";

    Offer(m_version);
    m_info.CheckForUpdate(true);
    std::wstring text;
    // The up-to-date message is closed with OK, and its text is captured for the next comparison.
    EXPECT_EQ(0, AnswerForeignDialog(L"Orvantel Meetings for Outlook", IDOK, text));
    EXPECT_EQ(L"Orvantel Meetings for Outlook is up to date.", text);
    EXPECT_FALSE(Exists(VersionFile()));
}
