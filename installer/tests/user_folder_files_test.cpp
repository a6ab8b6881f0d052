// Removing the user's files as an installer action that may run as System: only regular files that
// match, never through a link, in a folder that is no link and lies behind none, and each file held
// from its check to its deletion. Wine makes no links or junctions, so the tests put them in through
// the facts the removal reads of what it opened.

#include "installer/UserFolderFiles.h"
#include "testing/Scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// The system's facts, with links and junctions put in by name, and an action run when a name is
// examined (what another process might try at that moment).
class CPretendedFacts : public IOpenedObjectFacts
{
public:
    bool Read(HANDLE opened, OpenedObjectFacts& facts) const override
    {
        if (failAll || !SystemObjectFacts().Read(opened, facts))
            return false;
        const std::wstring name = fs::path(facts.finalPath).filename().wstring();
        if (std::find(links.begin(), links.end(), name) != links.end())
            facts.attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        if (name == folderName && !folderFinalPath.empty())
            facts.finalPath = folderFinalPath;
        if (onExamine)
            onExamine(name);
        return true;
    }

    std::vector<std::wstring> links;
    std::wstring folderName;
    std::wstring folderFinalPath; // where a junction above the folder would lead
    bool failAll = false;
    std::function<void(const std::wstring&)> onExamine;
};

class UserFolderFilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(Folder());
        for (const wchar_t* name : {L"defaultSetting.json", L"defaultSetting_user@example.com.json",
                                    L"defaultSetting_link.json", L"userSetting.json", L"alternateHosts.json",
                                    L"defaultSetting.json.bak", L"mydefaultSetting.json"})
            std::ofstream(fs::path(Folder()) / name) << "{}";
        fs::create_directories(fs::path(Folder()) / L"defaultSetting_folder.json");
        m_facts.links = {L"defaultSetting_link.json"};
        m_facts.folderName = fs::path(Folder()).filename().wstring();
    }

    std::wstring Folder() const { return m_scratch.Path(L"Orvantel Outlook Plugin"); }
    std::vector<std::wstring> Left() const
    {
        std::vector<std::wstring> names;
        for (const auto& entry : fs::directory_iterator(Folder()))
            names.push_back(entry.path().filename().wstring());
        std::sort(names.begin(), names.end());
        return names;
    }
    int Remove() const
    {
        return RemoveUserFolderFiles(CMyString(Folder().c_str()), L"defaultSetting*.json", m_facts);
    }

    testing_support::CScratchFolder m_scratch{L"userfiles"};
    CPretendedFacts m_facts;
};

const std::vector<std::wstring> kAll = {L"alternateHosts.json",      L"defaultSetting.json",
                                        L"defaultSetting.json.bak",  L"defaultSetting_folder.json",
                                        L"defaultSetting_link.json", L"defaultSetting_user@example.com.json",
                                        L"mydefaultSetting.json",    L"userSetting.json"};

TEST_F(UserFolderFilesTest, OnlyMatchingRegularFilesAreDeletedNeverALinkOrAFolder)
{
    EXPECT_EQ(2, Remove());
    EXPECT_EQ((std::vector<std::wstring>{L"alternateHosts.json", L"defaultSetting.json.bak",
                                         L"defaultSetting_folder.json", L"defaultSetting_link.json",
                                         L"mydefaultSetting.json", L"userSetting.json"}),
              Left());
    EXPECT_EQ(0, Remove());
}

TEST_F(UserFolderFilesTest, AFolderThatIsALinkOrLiesBehindOneLosesNothing)
{
    {
        SCOPED_TRACE("the folder is a link or a junction");
        m_facts.links.push_back(m_facts.folderName);
        EXPECT_EQ(-1, Remove());
        m_facts.links.pop_back();
    }
    {
        SCOPED_TRACE("a junction above the folder leads elsewhere");
        m_facts.folderFinalPath = L"\\\\?\\C:\\Users\\Other\\AppData\\Roaming\\Orvantel Outlook Plugin";
        EXPECT_EQ(-1, Remove());
        m_facts.folderFinalPath.clear();
    }
    {
        SCOPED_TRACE("nothing can be examined");
        m_facts.failAll = true;
        EXPECT_EQ(-1, Remove());
        m_facts.failAll = false;
    }
    EXPECT_EQ(kAll, Left());
    EXPECT_EQ(0, RemoveUserFolderFiles(CMyString((Folder() + L"\\missing").c_str()), L"defaultSetting*.json",
                                       m_facts));
}

TEST_F(UserFolderFilesTest, WhatWasExaminedCannotBeSwappedBeforeItIsDeleted)
{
    bool fileMoved = false;
    bool folderMoved = false;
    m_facts.onExamine = [&](const std::wstring& name) {
        if (name != L"defaultSetting.json")
            return;
        // Another process tries to put something else under the name, or the folder elsewhere.
        const fs::path file = fs::path(Folder()) / name;
        fileMoved = ::MoveFileW(file.c_str(), (file.wstring() + L".away").c_str()) != FALSE;
        folderMoved = ::MoveFileW(Folder().c_str(), (Folder() + L".away").c_str()) != FALSE;
    };
    EXPECT_EQ(2, Remove());
    EXPECT_FALSE(fileMoved);
    EXPECT_FALSE(folderMoved);
    EXPECT_FALSE(fs::exists(fs::path(Folder()) / L"defaultSetting.json"));
    EXPECT_FALSE(fs::exists(fs::path(Folder() + L".away")));
}

TEST(UserFolderPaths, TheFinalPathOfAFolderIsComparedInItsPlainForm)
{
    EXPECT_TRUE(IsSamePath(L"\\\\?\\C:\\Users\\me\\AppData", L"c:\\users\\ME\\AppData\\"));
    EXPECT_TRUE(IsSamePath(L"\\\\?\\UNC\\server\\share\\me", L"\\\\server\\share\\me"));
    EXPECT_TRUE(IsSamePath(L"C:\\", L"\\\\?\\C:\\"));
    EXPECT_FALSE(IsSamePath(L"\\\\?\\C:\\Users\\other\\AppData", L"C:\\Users\\me\\AppData"));
    EXPECT_FALSE(IsSamePath(L"\\\\?\\D:\\Users\\me\\AppData", L"C:\\Users\\me\\AppData"));
    EXPECT_FALSE(IsSamePath(L"C:\\Users\\me\\AppData\\x", L"C:\\Users\\me\\AppData"));
}

} // namespace
