// The per-user data folder is shared with every other user of the profile: the folder
// "Orvantel Outlook Plugin" is created (and left) in the real application-data folder.

#include "support/DebugText.h"
#include "support/Paths.h"
#include "support/ProcessUser.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>
#include <vector>

namespace
{

// Collects every debugger text written during a test, in order; SetUp empties it so each test sees
// only its own texts.
std::vector<std::wstring> g_debugTexts;

void CaptureDebugText(const wchar_t* text)
{
    g_debugTexts.emplace_back(text);
}

// Asks the shell directly for the current user's application-data folder, which gives the tests an
// expected base that does not come from GetAppDataProductPath itself.
std::wstring AppDataFolder()
{
    wchar_t folder[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
    return folder;
}

// Sends debugger texts into g_debugTexts for the test. TearDown puts back the previous sink and
// resets the product type to ProductOutlook, because the tests change that process-wide setting.
class AppDataProductPathTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_debugTexts.clear();
        m_previousSink = SetDebugTextSink(&CaptureDebugText);
    }
    void TearDown() override
    {
        SetDebugTextSink(m_previousSink);
        SetProductType(ProductOutlook);
    }

    DebugTextSink m_previousSink = nullptr;
};

TEST_F(AppDataProductPathTest, BothProductKindsUseTheCreatedProductFolder)
{
    const std::wstring folder = AppDataFolder() + L"\\Orvantel Outlook Plugin";
    // Both known kinds must give the same product folder. The returned length counts only the
    // folder, while the buffer holds the folder, a backslash and the name.
    for (int kind : {ProductOutlook, ProductNotes})
    {
        SetProductType(kind);
        wchar_t path[MAX_PATH] = {};
        const int length = GetAppDataProductPath(L"paths_test_probe.json", path);
        EXPECT_EQ(static_cast<int>(folder.size()), length) << "kind " << kind;
        EXPECT_EQ(folder + L"\\paths_test_probe.json", std::wstring(path)) << "kind " << kind;
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, attributes);
        EXPECT_NE(0u, attributes & FILE_ATTRIBUTE_DIRECTORY);
        // GetAppDataProductPath creates the folder, but it only joins the file name and never
        // creates that file.
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path)) << "the name itself is not created";
    }
    EXPECT_TRUE(g_debugTexts.empty());
}

TEST_F(AppDataProductPathTest, AnUnknownKindSaysSoAndUsesTheApplicationDataFolder)
{
    // A kind outside the known ones falls back to the plain application-data folder and writes
    // exactly one debugger text.
    SetProductType(7);
    wchar_t path[MAX_PATH] = {};
    const int length = GetAppDataProductPath(L"file.json", path);
    EXPECT_EQ(static_cast<int>(AppDataFolder().size()), length);
    EXPECT_EQ(AppDataFolder() + L"\\file.json", std::wstring(path));
    EXPECT_EQ(std::vector<std::wstring>{L"Unknown product type"}, g_debugTexts);
}

TEST_F(AppDataProductPathTest, MissingArgumentsOrANameThatDoesNotFitGiveZero)
{
    wchar_t path[MAX_PATH] = {};
    EXPECT_EQ(0, GetAppDataProductPath(nullptr, path));
    EXPECT_EQ(0, GetAppDataProductPath(L"file.json", nullptr));
    // MAX_PATH characters plus the terminator cannot fit in a MAX_PATH buffer, so this name is
    // refused like the null arguments.
    const std::wstring tooLong(MAX_PATH, L'n');
    EXPECT_EQ(0, GetAppDataProductPath(tooLong.c_str(), path));
}

} // namespace
