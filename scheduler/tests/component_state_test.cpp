// The component's state: the resource library on first use, the profile and conference-list texts,
// the settings files, the registry switch, the client state, and the user-profile objects that start
// and stop it and hold the link.
#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "scheduler/GlobalInfo.h"
#include "scheduler/JsonTranslator.h"
#include "scheduler/KivoService.h"
#include "scheduler/KivoUserProfile.h"
#include "scheduler/OstrelModule.h"
#include "SettingReplies.h"
#include "testing/RecordsTestSupport.h"
#include "support/ProcessUser.h"
#include "support/Registry.h"
#include "testing/FileHolder.h"
#include "testing/FileWriteFaults.h"
#include "platform/Handles.h"
#include "records/JsonText.h"
#include "testing/Scratch.h"
#include "testing/meeting_client/harness/ClientInstallFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

using testing_support::CFileHolder;
using testing_support::CFileWriteFaults;
using testing_support::CScratchFolder;
using scheduler_testing::PacReply;
using scheduler_testing::ProfileReply;
using scheduler_testing::SettingText;
using testing_support::FileHolderMode;
using testing_support::kFileHolderModes;

// Copies the text into a std::wstring so gtest compares the content and prints it on failure.
std::wstring Text(const CMyString& text)
{
    return text.GetString();
}

// The raw bytes of a file; empty when it is missing.
std::string FileBytes(const std::wstring& path)
{
    // Read in binary, 4096 bytes at a time until fread returns zero, so a byte order mark and the
    // encoding are compared exactly as written.
    std::string bytes;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return bytes;
    char buffer[4096];
    size_t read = 0;
    while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.append(buffer, read);
    fclose(file);
    return bytes;
}

std::wstring FileText(const std::wstring& path)
{
    CMyString text;
    // The result of ReadFromFile is not checked; a file that cannot be read gives whatever text
    // the CMyString holds at that point.
    text.ReadFromFile(path.c_str());
    return text.GetString();
}

void WriteText(const std::wstring& path, const wchar_t* text)
{
    // An ASSERT inside a void helper returns only from the helper, so the calling test goes on
    // after a failed write.
    ASSERT_TRUE(CMyString(text).WriteToFile(path.c_str()));
}

void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    FILE* file = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(nullptr, file);
    // bytes.size() bytes are written, so cases with embedded zero bytes reach the file whole.
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

// A file of this many bytes, made without writing them.
void WriteLargeFile(const std::wstring& path, LONGLONG bytes)
{
    // CREATE_ALWAYS truncates any existing file before it is sized.
    CKernelHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file.IsValid());
    LARGE_INTEGER size;
    size.QuadPart = bytes;
    // Moving the pointer past the end and setting the end there gives the file its size without
    // writing data, e.g. 17 * 1024 * 1024 = 17,825,792 bytes.
    ASSERT_TRUE(SetFilePointerEx(file.Get(), size, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file.Get()));
}

bool FileExists(const std::wstring& path)
{
    // True for anything at the path, a folder included.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The names in a folder.
std::vector<std::wstring> FolderNames(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    // directory_iterator gives no set order, so tests that expect more than one name sort the
    // result first.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().wstring());
    return names;
}

// Saves the settings file of a session that held the profile and conference list; its bytes.
std::string SaveSessionSetting(const std::wstring& folder, const CMyString& profile, const CMyString& pac)
{
    // A state of its own, apart from the fixture's and the process-wide one, so the file can be
    // made without touching either of them.
    CGlobalInfo session;
    session.SetDataFolder(folder.c_str());
    EXPECT_TRUE(session.SetProfile(profile));
    session.SetPacList(pac);
    session.SaveUserSetting();
    // Returned as bytes so that later saves can be compared with it byte for byte.
    return FileBytes(folder + L"\\userSetting.json");
}

// Nesting of arrays this deep.
std::string Nested(int depth)
{
    // Depth 3 gives [[[]]]; the tests use 5000, which is well-formed JSON that the readers refuse.
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

// A JSON string member holding text (quotes and backslashes escaped).
std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text)
    {
        // Only quotes and backslashes are escaped: a"b becomes "a\"b".
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

TEST(ResourceLibraryTest, LoadedOnFirstUseAndMadeTheResourceInstance)
{
    // The module is shared by the whole process, so its resource instance is reset below instead
    // of being taken as left by earlier tests.
    COstrelModule& module = GetOstrelModule();
    {
        CGlobalInfo info;
        EXPECT_EQ(nullptr, info.GetHandle()) << "nothing is loaded before it is needed";
        module.SetResourceInstance(nullptr);
        // With the instance reset, ATL answers with the module's own instance.
        EXPECT_EQ(module.GetModuleInstance(), AtlGetResourceInstance());

        // The first string asked for loads the resource library and makes it ATL's resource
        // instance.
        EXPECT_EQ(L"Orvantel Meetings", Text(info.LoadString(101)));
        HMODULE resources = info.GetHandle();
        ASSERT_NE(nullptr, resources);
        EXPECT_EQ(resources, AtlGetResourceInstance());
        EXPECT_EQ(L"and", Text(info.LoadString(120)));

        // Taken back (as a dialog elsewhere might): the next use sets it again.
        module.SetResourceInstance(nullptr);
        // Asking for the resource module sets ATL's instance again, although the handle itself has
        // not changed.
        EXPECT_EQ(resources, info.GetResourceModule());
        EXPECT_EQ(resources, AtlGetResourceInstance());
    }
    // Once info is destroyed at the brace, ATL's resource instance is the module's own again.
    EXPECT_EQ(module.GetModuleInstance(), AtlGetResourceInstance()) << "no instance outlives its library";
    // GetResourceString still finds the string while no CGlobalInfo is alive.
    EXPECT_FALSE(GetResourceString(101).IsEmpty());
}

// Each test has a scratch folder and a state of its own pointing at it, apart from the
// process-wide GetGlobalInfo(); folder is declared first, so it outlives info.
class ComponentStateTest : public testing::Test
{
protected:
    void SetUp() override { info.SetDataFolder(folder.Path().c_str()); }

    std::wstring UserSettingPath() const { return folder.Path(L"userSetting.json"); }
    std::wstring HostsPath() const { return folder.Path(L"alternateHosts.json"); }

    CScratchFolder folder;
    CGlobalInfo info;
};

TEST_F(ComponentStateTest, ProfileAndConferenceTexts)
{
    // With nothing set, both members are empty strings and the text ends in a newline.
    EXPECT_EQ(L"{\"pac\":\"\",\"profile\":\"\"}\n", Text(info.GetUserSettingJson()));
    info.LoadUserSetting();
    EXPECT_EQ(L"{\"pac\":\"\",\"profile\":\"\"}\n", Text(info.GetUserSettingJson())) << "no file";

    const CMyString ann = ProfileReply("ann-1");
    info.SetProfile(ann);
    EXPECT_EQ(L"ann-1", Text(info.GetUserProfile()->GetUserId()));
    // A profile reply gives both the user record and the configuration, and both are read back
    // here.
    EXPECT_EQ(L"4155550100", Text(info.GetUserConfig()->GetPersonalMeetingId()));

    info.SetPacList(PacReply("Ann's conference"));
    ASSERT_NE(nullptr, info.GetPacMeetingList());
    EXPECT_EQ(L"Ann's conference", Text(info.GetPacMeetingList()->GetName(0)));
    // Setting the same user's profile again keeps the conference list.
    info.SetProfile(ann);
    EXPECT_FALSE(info.GetPacText().IsEmpty()) << "the same profile keeps the list";

    info.SetProfile(ProfileReply("bo-2"));
    EXPECT_TRUE(info.GetPacText().IsEmpty()) << "another user's profile drops the list";
    // The parsed list goes together with its text, so GetPacMeetingList returns null.
    EXPECT_EQ(nullptr, info.GetPacMeetingList());
    EXPECT_EQ(L"bo-2", Text(info.GetUserProfile()->GetUserId()));

    // A profile without "proto" keeps the held user record.
    info.SetProfile(L"{\"roomMeetingId\":1}");
    EXPECT_EQ(L"bo-2", Text(info.GetUserProfile()->GetUserId()));

    info.SetPacList(PacReply("kept"));
    // Text that does not decode clears the list held before; it does not leave it in place.
    info.SetPacList(L"not base64 !");
    EXPECT_TRUE(info.GetPacText().IsEmpty());
    EXPECT_EQ(nullptr, info.GetPacMeetingList());
}

TEST_F(ComponentStateTest, ProfilesThatDoNotFitLeaveTheHeldOne)
{
    const CMyString good = ProfileReply("ann-1");
    ASSERT_TRUE(info.SetProfile(good));
    // Each text is refused for its own reason: empty text, an empty object, an array, a negative
    // meeting number, an option out of range, text after the object, a boss without an address, a
    // proto that is not base64, and text that is not valid UTF-16.
    const wchar_t* const refused[] = {
        L"",
        L"{}",
        L"[]",
        L"{\"roomMeetingId\":-5}",
        L"{\"userOption\":1e300}",
        L"{\"roomMeetingId\":1} trailing",
        L"{\"bosses\":[{\"displayName\":\"no address\"}]}",
        L"{\"proto\":\"!!not base64\"}",
        L"{\"thirdPartyAudio\":\"\xD800\"}",
    };
    for (const wchar_t* text : refused)
    {
        EXPECT_FALSE(info.SetProfile(text)) << text;
        // After every refusal the profile text, the configuration and the user record are all
        // still the good profile's.
        EXPECT_EQ(Text(good), Text(info.GetProfileText()));
        EXPECT_EQ(L"4155550100", Text(info.GetUserConfig()->GetPersonalMeetingId()));
        EXPECT_EQ(L"ann-1", Text(info.GetUserProfile()->GetUserId()));
    }
    // A meeting number given as a string is taken and replaces the held configuration.
    EXPECT_TRUE(info.SetProfile(L"{\"roomMeetingId\":\"77\"}"));
    EXPECT_EQ(L"77", Text(info.GetUserConfig()->GetPersonalMeetingId()));
}

TEST_F(ComponentStateTest, SettingsFilesThatDoNotFitAreTakenForNothing)
{
    const CMyString good = ProfileReply("ann-1");
    // Kept as UTF-8 so that Quoted can embed it in the byte cases.
    const std::string goodProfile = good.ToUtf8();
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // Where the good profile appears, it is not what makes the file bad, so each refusal comes
    // from the one broken part; the byte case is built with an explicit length of 20 because its
    // embedded zero bytes would end a plain C string early.
    const Case cases[] = {
        {"nested", "{\"pac\":\"\",\"profile\":\"\",\"x\":" + Nested(5000) + "}"},
        {"no object", "[" + Quoted(goodProfile) + "]"},
        {"profile is a number", "{\"profile\":5}"},
        {"profile is an object", "{\"profile\":{\"roomMeetingId\":1}}"},
        {"profile is no object", "{\"profile\":\"5\"}"},
        {"empty profile object", "{\"profile\":\"{}\"}"},
        {"conference list is a number", "{\"pac\":7,\"profile\":" + Quoted(goodProfile) + "}"},
        {"meeting number out of range", "{\"profile\":" + Quoted("{\"roomMeetingId\":-5}") + "}"},
        {"user option out of range", "{\"profile\":" + Quoted("{\"userOption\":1e300}") + "}"},
        {"text after the object", "{\"pac\":\"\",\"profile\":" + Quoted(goodProfile) + "} x"},
        {"text after the profile", "{\"profile\":" + Quoted("{\"roomMeetingId\":1} x") + "}"},
        {"bytes that are no text", std::string("\xFF\xFE{\0\"\0p\0\"\0:\0\"\0\x00\xD8\"\0}\0", 20)},
        {"long profile",
         "{\"profile\":" + Quoted("{\"roomMeetingId\":1,\"x\":\"" + std::string(1100000, 'x') + "\"}") + "}"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh state for each case, already holding the good profile, which a refused file must
        // leave in place.
        CGlobalInfo loaded;
        loaded.SetDataFolder(folder.Path().c_str());
        ASSERT_TRUE(loaded.SetProfile(good));
        // Removes the previous case's set-aside file, so the check below sees the file from this
        // case.
        DeleteFileW((UserSettingPath() + L".corrupt").c_str());
        WriteBytes(UserSettingPath(), c.bytes);
        loaded.LoadUserSetting();
        EXPECT_EQ(Text(good), Text(loaded.GetProfileText()));
        EXPECT_EQ(L"4155550100", Text(loaded.GetUserConfig()->GetPersonalMeetingId()));
        EXPECT_TRUE(FileExists(UserSettingPath() + L".corrupt")) << "kept aside for inspection";
        // The bad file is renamed with the .corrupt suffix, and nothing is left at its own path.
        EXPECT_FALSE(FileExists(UserSettingPath()));
        Json::Value saved;
        // Even after a refused file, the state's settings text is JSON that parses.
        EXPECT_TRUE(ParseJsonDocument(loaded.GetUserSettingJson(), saved));
    }

    // A file too large for settings is not read at all.
    WriteLargeFile(UserSettingPath(), 17 * 1024 * 1024);
    // The oversized file gives no profile and, like the bad files, is gone from its path
    // afterwards.
    CGlobalInfo loaded;
    loaded.SetDataFolder(folder.Path().c_str());
    loaded.LoadUserSetting();
    EXPECT_TRUE(loaded.GetProfileText().IsEmpty());
    EXPECT_FALSE(FileExists(UserSettingPath()));
}

TEST_F(ComponentStateTest, ASettingsFileUnreadableAtTheStartIsReadBeforeTheFirstReplyLands)
{
    const CMyString profile = ProfileReply("ann-1");
    const CMyString pac = PacReply("Ann's conference");
    // The bytes a normal save produces; both parts below compare against them.
    const std::string saved = SaveSessionSetting(folder.Path(), profile, pac);

    // A state of its own loads the file while another program holds it without sharing.
    const auto loadWhileHeld = [this](CGlobalInfo& loaded) {
        // The holder is returned so the caller chooses when it lets go; index 0 is the mode the
        // later test names kNoSharing.
        loaded.SetDataFolder(folder.Path().c_str());
        auto holder = std::make_unique<CFileHolder>(UserSettingPath(), testing_support::kFileHolderModes[0]);
        EXPECT_TRUE(holder->IsHolding());
        loaded.LoadUserSetting();
        EXPECT_TRUE(loaded.GetProfileText().IsEmpty());
        return holder;
    };

    // Still held when a reply comes: the reply is taken and stands. The file is not written over while
    // it cannot be read; once it is let go, its older profile is not read back over the reply's, and
    // the next save writes the state the replies made.
    {
        CGlobalInfo loaded;
        auto holder = loadWhileHeld(loaded);
        EXPECT_TRUE(loaded.SetProfile(ProfileReply("bo-2")));
        EXPECT_EQ(L"bo-2", Text(loaded.GetUserProfile()->GetUserId()));
        // Refused while the file is held; the check after letting go shows the bytes unchanged.
        loaded.SaveUserSetting();
        holder->Release();
        EXPECT_EQ(saved, FileBytes(UserSettingPath())) << "not written while held";
        // The first reply after letting go; the held profile stays bo-2's and is not replaced by
        // the file's ann-1.
        loaded.SetPacList(PacReply("Bo's conference"));
        EXPECT_EQ(L"bo-2", Text(loaded.GetUserProfile()->GetUserId()));
        EXPECT_EQ(Text(ProfileReply("bo-2")), Text(loaded.GetProfileText()));
        loaded.SaveUserSetting();
        // This save goes through and writes exactly the state's settings text.
        EXPECT_EQ(Text(loaded.GetUserSettingJson()), FileText(UserSettingPath()));
        EXPECT_EQ(Text(PacReply("Bo's conference")), Text(loaded.GetPacText()));
    }
    // Puts the original file back; the equality shows that saving the same state gives the same
    // bytes.
    ASSERT_EQ(saved, SaveSessionSetting(folder.Path(), profile, pac));

    // Let go before the reply: the file is read first, so the same user's reply keeps the conference
    // list it holds, and the save writes back what it held.
    CGlobalInfo loaded;
    // The returned unique_ptr is a temporary destroyed at the end of the statement, so the holder
    // lets go before the next line.
    loadWhileHeld(loaded); // and let go at once
    // The file is readable now but has not been read yet, so the conference list is still empty.
    EXPECT_TRUE(loaded.GetPacText().IsEmpty());
    EXPECT_TRUE(loaded.SetProfile(profile));
    // The same user's profile takes the conference list the file holds.
    EXPECT_EQ(Text(pac), Text(loaded.GetPacText()));
    loaded.SaveUserSetting();
    EXPECT_EQ(saved, FileBytes(UserSettingPath()));
    // No temporary or set-aside file is left in the folder.
    EXPECT_EQ(std::vector<std::wstring>{L"userSetting.json"}, FolderNames(folder.Path()));
}

TEST_F(ComponentStateTest, UserSettingRoundTrip)
{
    const CMyString profile = ProfileReply("ann-1");
    const CMyString pac = PacReply("Ann's conference");
    info.SetProfile(profile);
    info.SetPacList(pac);
    info.SaveUserSetting();
    const std::string bytes = FileBytes(UserSettingPath());
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ("\xFF\xFE", bytes.substr(0, 2)) << "UTF-16LE with a byte order mark";
    // The file decodes to the same text that GetUserSettingJson gives.
    EXPECT_EQ(Text(info.GetUserSettingJson()), FileText(UserSettingPath()));

    CGlobalInfo loaded;
    loaded.SetDataFolder(folder.Path().c_str());
    loaded.LoadUserSetting();
    EXPECT_EQ(Text(profile), Text(loaded.GetProfileText()));
    EXPECT_EQ(Text(pac), Text(loaded.GetPacText()));
    EXPECT_EQ(L"ann-1", Text(loaded.GetUserProfile()->GetUserId()));
    ASSERT_NE(nullptr, loaded.GetPacMeetingList());
    // The single conference that PacReply makes.
    EXPECT_EQ(1, loaded.GetPacMeetingList()->GetCount());

    // A file that does not parse, or lacks a member, leaves what it does not name.
    WriteText(UserSettingPath(), L"{\"pac\":\"\"");
    // A truncated file leaves the profile loaded before.
    loaded.LoadUserSetting();
    EXPECT_EQ(Text(profile), Text(loaded.GetProfileText()));
    WriteText(UserSettingPath(), L"{\"pac\":\"\"}");
    // A file naming only pac takes its empty list and keeps the profile it does not name.
    loaded.LoadUserSetting();
    EXPECT_EQ(Text(profile), Text(loaded.GetProfileText()));
    EXPECT_TRUE(loaded.GetPacText().IsEmpty());
}

TEST_F(ComponentStateTest, AlternateHostsAreAppendedOnce)
{
    std::vector<BuddyInfo> hosts{{L"old", L"old@example.com"}};
    // A missing file empties the caller's list; "old" does not stay in it.
    info.LoadAlternateHosts(hosts);
    EXPECT_TRUE(hosts.empty()) << "no file reads as an empty list";
    EXPECT_FALSE(info.SaveAlternateHosts()) << "nothing pending";

    info.SetAlternateHosts({{L"Ann Lee", L"ann@example.com"}, {L"Bo Yu", L"bo@example.com"}});
    // Pending hosts and no file: the list is written in compact form with a closing newline.
    EXPECT_TRUE(info.SaveAlternateHosts());
    EXPECT_EQ(L"[{\"displayName\":\"Ann Lee\",\"email\":\"ann@example.com\"},"
              L"{\"displayName\":\"Bo Yu\",\"email\":\"bo@example.com\"}]\n",
              FileText(HostsPath()));

    // The same list again writes nothing: the file keeps a form this object never writes.
    const wchar_t styled[] = L"[ {\"displayName\": \"Ann Lee\", \"email\": \"ann@example.com\"},\r\n"
                             L"  {\"displayName\": \"Bo Yu\", \"email\": \"bo@example.com\"} ]";
    WriteText(HostsPath(), styled);
    // Reported as success although the file stays as written, because every address in the list is
    // already there.
    EXPECT_TRUE(info.SaveAlternateHosts());
    EXPECT_EQ(styled, FileText(HostsPath()));

    // Only hosts whose address is new (ignoring case) are appended.
    info.SetAlternateHosts(
        {{L"ANN", L"ANN@EXAMPLE.COM"}, {L"Cy", L"cy@example.com"}, {L"Cy 2", L"Cy@Example.com"}});
    EXPECT_TRUE(info.SaveAlternateHosts());
    info.LoadAlternateHosts(hosts);
    ASSERT_EQ(3u, hosts.size());
    EXPECT_EQ(L"Cy", Text(hosts[2].displayName));
    EXPECT_EQ(L"cy@example.com", Text(hosts[2].email));

    // A file whose root is an object is never rewritten, and loading leaves the list alone.
    WriteText(HostsPath(), L"{\"email\":\"dee@example.com\"}");
    info.SetAlternateHosts({{L"Dee", L"dee@example.com"}});
    // Refused, and the file keeps its object; loading it then leaves the three hosts held.
    EXPECT_FALSE(info.SaveAlternateHosts());
    EXPECT_EQ(L"{\"email\":\"dee@example.com\"}", FileText(HostsPath()));
    info.LoadAlternateHosts(hosts);
    EXPECT_EQ(3u, hosts.size());

    // An 8-bit file is read as well.
    FILE* file = _wfopen(HostsPath().c_str(), L"wb");
    ASSERT_NE(nullptr, file);
    fputs("[{\"displayName\":\"Eve\",\"email\":\"eve@example.com\"}]", file);
    fclose(file);
    // An 8-bit file replaces the list with its one host.
    info.LoadAlternateHosts(hosts);
    ASSERT_EQ(1u, hosts.size());
    EXPECT_EQ(L"eve@example.com", Text(hosts[0].email));
}

TEST_F(ComponentStateTest, SettingsFilesSurviveFailedWritesAndCutFiles)
{
    info.SetProfile(ProfileReply("ann-1"));
    info.SaveUserSetting();
    const std::string good = FileBytes(UserSettingPath());
    info.SetProfile(ProfileReply("bo-2"));
    // Each fault object lives for one pass of the loop, so every save meets exactly one kind of
    // fault.
    for (auto fault : {CFileWriteFaults::DiskFull, CFileWriteFaults::ReadOnlyFolder, CFileWriteFaults::TargetLocked})
    {
        CFileWriteFaults faults(fault, 40);
        info.SaveUserSetting();
        // After any failed save the file still holds ann-1's whole state and none of bo-2's.
        EXPECT_EQ(good, FileBytes(UserSettingPath())) << "fault " << fault;
    }

    // A file cut short by an older version is kept aside, and the next save writes a whole one.
    WriteText(UserSettingPath(), L"{\"pac\":\"\",\"profile\":\"{\\\"roomMee");
    CGlobalInfo loaded;
    loaded.SetDataFolder(folder.Path().c_str());
    loaded.LoadUserSetting();
    // The cut file loads nothing.
    EXPECT_TRUE(loaded.GetProfileText().IsEmpty());
    EXPECT_EQ(L"{\"pac\":\"\",\"profile\":\"{\\\"roomMee", FileText(UserSettingPath() + L".corrupt"));
    // FileBytes gives empty for a missing or an empty file, so this check holds either way.
    EXPECT_TRUE(FileBytes(UserSettingPath()).empty());
    loaded.SetProfile(L"{\"roomMeetingId\":9}");
    loaded.SaveUserSetting();
    // The next save writes a whole file, with the profile's own quotes escaped inside its member.
    EXPECT_EQ(L"{\"pac\":\"\",\"profile\":\"{\\\"roomMeetingId\\\":9}\"}\n", FileText(UserSettingPath()));

    // The alternative hosts likewise: a cut list no longer refuses every save.
    WriteText(HostsPath(), L"[{\"displayName\":\"Ann Lee\",\"email\":\"ann@exa");
    info.SetAlternateHosts({{L"J\u00f6rg", L"joerg@example.com"}});
    EXPECT_TRUE(info.SaveAlternateHosts());
    // Only the new host is in the written list; Ann's cut entry survives only in the .corrupt
    // file.
    EXPECT_EQ(L"[{\"displayName\":\"J\u00f6rg\",\"email\":\"joerg@example.com\"}]\n", FileText(HostsPath()));
    EXPECT_EQ(L"[{\"displayName\":\"Ann Lee\",\"email\":\"ann@exa", FileText(HostsPath() + L".corrupt"));
    const std::string saved = FileBytes(HostsPath());
    info.SetAlternateHosts({{L"Cy", L"cy@example.com"}});
    {
        // The fault ends at the brace; the file written just before it is the one that must
        // survive.
        CFileWriteFaults full(CFileWriteFaults::DiskFull, 11);
        info.SaveAlternateHosts();
    }
    EXPECT_EQ(saved, FileBytes(HostsPath())) << "a save without room keeps the list";

    // A UTF-8 file without a byte order mark keeps its letters.
    FILE* file = _wfopen(HostsPath().c_str(), L"wb");
    ASSERT_NE(nullptr, file);
    fputs("[{\"displayName\":\"J\xC3\xB6rg\",\"email\":\"joerg@example.com\"}]", file);
    fclose(file);
    std::vector<BuddyInfo> hosts;
    info.LoadAlternateHosts(hosts);
    ASSERT_EQ(1u, hosts.size());
    EXPECT_EQ(L"J\u00f6rg", Text(hosts[0].displayName));
}

TEST_F(ComponentStateTest, AlternateHostsFilesThatDoNotFit)
{
    // Each case starts from this one-host list, so a refused load can be seen to leave it.
    const std::vector<BuddyInfo> kept{{L"kept", L"kept@example.com"}};
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // Files that hold no list of hosts: nothing is read from them and nothing added to them.
    const Case unusable[] = {
        {"nested", Nested(5000)},
        {"object", "{\"email\":\"dee@example.com\"}"},
        {"text after the list", "[{\"displayName\":\"Ann\",\"email\":\"ann@example.com\"}] x"},
        {"two lists", "[][]"},
        {"comment", "// hosts\n[]"},
        {"bytes that are no text", std::string("\xFF\xFE[\0\"\0\x00\xDC\"\0]\0", 12)},
    };
    // A missing file empties the list, but an unusable file returns false and leaves the caller's
    // list as it was.
    for (const Case& c : unusable)
    {
        SCOPED_TRACE(c.name);
        WriteBytes(HostsPath(), c.bytes);
        std::vector<BuddyInfo> hosts = kept;
        EXPECT_FALSE(info.LoadAlternateHosts(hosts));
        ASSERT_EQ(1u, hosts.size());
        EXPECT_EQ(L"kept@example.com", Text(hosts[0].email));
    }
    // Too large to read, and so not replaced by a save either, as the size check below shows.
    WriteLargeFile(HostsPath(), 5 * 1024 * 1024);
    std::vector<BuddyInfo> hosts = kept;
    EXPECT_FALSE(info.LoadAlternateHosts(hosts));
    EXPECT_EQ(1u, hosts.size());
    info.SetAlternateHosts({{L"Cy", L"cy@example.com"}});
    EXPECT_FALSE(info.SaveAlternateHosts());
    EXPECT_EQ(5 * 1024 * 1024, static_cast<long long>(std::filesystem::file_size(HostsPath())));

    // A list whose entries are not all hosts: the others are read, and only they are written back.
    const std::string long256(257, 'n');
    // Ten entries, of which only the first and the last are hosts; dropped are a numeric name, a
    // numeric email, an empty email, no email, a bare string, null, an array, and a name of 257
    // characters.
    WriteBytes(HostsPath(), "[{\"displayName\":\"Ann\",\"email\":\"ann@example.com\"},"
                            "{\"displayName\":7,\"email\":\"x@example.com\"},{\"email\":5},{\"email\":\"\"},"
                            "{\"displayName\":\"no address\"},\"bo@example.com\",null,[1],"
                            "{\"displayName\":\"" +
                                long256 +
                                "\",\"email\":\"y@example.com\"},"
                                "{\"email\":\"bo@example.com\"}]");
    ASSERT_TRUE(info.LoadAlternateHosts(hosts));
    ASSERT_EQ(2u, hosts.size());
    EXPECT_EQ(L"ann@example.com", Text(hosts[0].email));
    EXPECT_EQ(L"bo@example.com", Text(hosts[1].email));
    // An entry with only an address reads with an empty display name.
    EXPECT_EQ(L"", Text(hosts[1].displayName));
    // Of these three pending hosts only Cy is written; the pair with an empty address and the one
    // with a 300-character address are dropped.
    info.SetAlternateHosts(
        {{L"Cy", L"cy@example.com"}, {L"", L""}, {L"Long", CMyString(std::wstring(300, L'z').c_str())}});
    EXPECT_TRUE(info.SaveAlternateHosts());
    EXPECT_EQ(L"[{\"displayName\":\"Ann\",\"email\":\"ann@example.com\"},"
              L"{\"displayName\":\"\",\"email\":\"bo@example.com\"},"
              L"{\"displayName\":\"Cy\",\"email\":\"cy@example.com\"}]\n",
              FileText(HostsPath()));

    // The list keeps the newest thousand.
    std::string many = "[";
    // h0 to h999, exactly 1000 entries.
    for (int i = 0; i < 1000; ++i)
        many += std::string(i ? "," : "") + "{\"displayName\":\"\",\"email\":\"h" + std::to_string(i) +
                "@example.com\"}";
    WriteBytes(HostsPath(), many + "]");
    info.SetAlternateHosts({{L"Dee", L"dee@example.com"}});
    // 1000 read plus Dee makes 1001, so the oldest, h0, is dropped, leaving h1 first and Dee last.
    EXPECT_TRUE(info.SaveAlternateHosts());
    ASSERT_TRUE(info.LoadAlternateHosts(hosts));
    ASSERT_EQ(1000u, hosts.size());
    EXPECT_EQ(L"h1@example.com", Text(hosts.front().email));
    EXPECT_EQ(L"dee@example.com", Text(hosts.back().email));
}

TEST_F(ComponentStateTest, AFailedWriteOfTheHostsIsReportedAndTheHostsStayPending)
{
    info.SetAlternateHosts({{L"Ann Lee", L"ann@example.com"}});
    {
        CFileWriteFaults full(CFileWriteFaults::DiskFull, 11);
        // The failed write is reported, no file is made, and the hosts are still pending.
        EXPECT_FALSE(info.SaveAlternateHosts());
    }
    EXPECT_FALSE(FileExists(HostsPath()));
    EXPECT_TRUE(info.HasPendingAlternateHosts());
    {
        CFileWriteFaults readOnly(CFileWriteFaults::ReadOnlyFolder);
        // A second kind of failure is reported the same way, and the hosts stay pending.
        EXPECT_FALSE(info.SaveAlternateHosts());
    }
    EXPECT_TRUE(info.SaveAlternateHosts()) << "the next save writes them";
    EXPECT_EQ(L"[{\"displayName\":\"Ann Lee\",\"email\":\"ann@example.com\"}]\n", FileText(HostsPath()));
}

TEST(ForceIncludeUrlTest, AbsentCountsAsOn)
{
    const wchar_t key[] = L"SOFTWARE\\Orvantel\\OutlookPlugin";
    const wchar_t name[] = L"forceIncludeUrlInLocation";
    DWORD saved = 0;
    // The user's own value, if there is one, is kept here and put back at the end.
    const bool existed = RegGetDWORD(HKEY_CURRENT_USER, key, name, &saved);
    CGlobalInfo info;

    RegDeleteValueView(HKEY_CURRENT_USER, key, name);
    // With the value absent, the switch reads as on.
    EXPECT_TRUE(info.GetForceIncludeUrlInLocation());
    info.SetForceIncludeUrlInLocation(false);
    DWORD value = 7;
    EXPECT_TRUE(RegGetDWORD(HKEY_CURRENT_USER, key, name, &value));
    // Turning it off writes a DWORD 0; turning it on writes 1.
    EXPECT_EQ(0u, value);
    EXPECT_FALSE(info.GetForceIncludeUrlInLocation());
    info.SetForceIncludeUrlInLocation(true);
    EXPECT_TRUE(RegGetDWORD(HKEY_CURRENT_USER, key, name, &value));
    EXPECT_EQ(1u, value);
    RegSetDWORD(HKEY_CURRENT_USER, key, name, 5);
    // Any nonzero value reads as on, 5 here and not only 1.
    EXPECT_TRUE(info.GetForceIncludeUrlInLocation());

    // Restores the value that was there before, or removes the one the test made.
    if (existed)
        RegSetDWORD(HKEY_CURRENT_USER, key, name, saved);
    else
        RegDeleteValueView(HKEY_CURRENT_USER, key, name);
}

TEST(ClientStateTest, CommitTextFollowsTheInstallState)
{
    meeting_client_testing::CClientInstallFixture install;
    ASSERT_FALSE(install.InstallDefault().empty());
    // The client state reported once the default client is installed.
    EXPECT_EQ(2, GetGlobalInfo().GetClientState());
    CMyString text;
    ASSERT_TRUE(CJsonTranslator::Translate(L"812", L"{}", L"{}", text));
    // With a client installed, Translate gives the text that TranslateV2 makes from the same
    // arguments.
    EXPECT_EQ(Text(CJsonTranslator::TranslateV2(L"812", L"{}", L"{}")), Text(text));

    install.Remove();
    EXPECT_EQ(0, GetGlobalInfo().GetClientState());
    // Seeded so that the emptiness below proves Translate clears the text while still returning
    // true.
    text = L"previous";
    EXPECT_TRUE(CJsonTranslator::Translate(L"812", L"{}", L"{}", text));
    EXPECT_TRUE(text.IsEmpty()) << "no version for a client that is not there";
}

// ---------------------------------------------------------------------------------------------------
// The user-profile objects, made directly (the library's own tests make them through its exports).

class UserProfileObjectTest : public testing::Test
{
protected:
    // Every object in these tests shares the process-wide state, pointed here at a scratch folder;
    // no link may be left over from an earlier test.
    void SetUp() override
    {
        GetGlobalInfo().SetDataFolder(folder.Path().c_str());
        ASSERT_EQ(nullptr, g_KivoService);
    }
    void TearDown() override
    {
        // The objects go before the folder is reset, so the save made when the last one goes lands
        // in the scratch folder.
        first.Release();
        second.Release();
        GetGlobalInfo().SetDataFolder(CMyString());
        // Init changes the process-wide product type and host version, so both are put back for
        // the next test.
        SetProductType(ProductOutlook);
        SetHostVersion(L"");
    }

    // Made through CKivoUserProfile::CreateInstance, not through a class factory.
    HRESULT Create(CComPtr<IKivoUserProfile>& out) { return CKivoUserProfile::CreateInstance(&out); }

    std::wstring UserConfig(IKivoUserProfile* profile)
    {
        CComBSTR text;
        EXPECT_EQ(S_OK, profile->GetUserConfig(&text));
        // A null out string shows as <null>, so it can be told apart from an empty one.
        return text.m_str ? text.m_str : L"<null>";
    }

    CScratchFolder folder;
    CComPtr<IKivoUserProfile> first;
    CComPtr<IKivoUserProfile> second;
};

TEST_F(UserProfileObjectTest, ObjectsShareTheLinkAndTheStartedState)
{
    // Written without a trailing newline, unlike what the state writes, so the file text shows
    // whether a save has happened.
    const CMyString saved(LR"({"pac":"","profile":"{\"roomMeetingId\":7}"})");
    WriteText(folder.Path(L"userSetting.json"), saved.GetString());

    // The first object starts the process-wide state, makes the link and loads the file.
    ASSERT_EQ(S_OK, Create(first));
    CKivoService* link = g_KivoService;
    ASSERT_NE(nullptr, link);
    EXPECT_TRUE(GetGlobalInfo().IsStarted());
    EXPECT_EQ(L"{\"pac\":\"\",\"profile\":\"{\\\"roomMeetingId\\\":7}\"}\n", UserConfig(first));

    ASSERT_EQ(S_OK, Create(second));
    // A second object uses the same link.
    EXPECT_EQ(link, g_KivoService);
    GetGlobalInfo().SetProfile(L"{\"roomMeetingId\":8}");

    // The first one going leaves everything to the second.
    first.Release();
    EXPECT_EQ(link, g_KivoService);
    EXPECT_TRUE(GetGlobalInfo().IsStarted());
    EXPECT_EQ(saved.GetString(), FileText(folder.Path(L"userSetting.json"))) << "not saved yet";
    // The second object sees the profile that was set through the shared state.
    EXPECT_EQ(L"{\"pac\":\"\",\"profile\":\"{\\\"roomMeetingId\\\":8}\"}\n", UserConfig(second));

    second.Release();
    // When the last object goes, the link is cleared, the state is stopped and its settings are
    // saved.
    EXPECT_EQ(nullptr, g_KivoService);
    EXPECT_FALSE(GetGlobalInfo().IsStarted());
    EXPECT_EQ(L"{\"pac\":\"\",\"profile\":\"{\\\"roomMeetingId\\\":8}\"}\n",
              FileText(folder.Path(L"userSetting.json")));
}

TEST_F(UserProfileObjectTest, ASettingsFileHeldByAnotherProgramIsNeitherSetAsideNorWrittenOver)
{
    const std::wstring path = folder.Path(L"userSetting.json");
    const std::string held = SaveSessionSetting(folder.Path(), ProfileReply("ann-1"), PacReply("Ann's conference"));
    const std::wstring heldText = FileText(path);
    // Every holder mode is run twice: once with the object released while the file is held, and
    // once after letting go.
    for (const auto& mode : testing_support::kFileHolderModes)
    {
        for (const bool savedWhileHeld : {false, true})
        {
            SCOPED_TRACE(std::string(mode.name) + (savedWhileHeld ? ", saved while held" : ", saved after"));
            CFileHolder holder(path, mode);
            ASSERT_TRUE(holder.IsHolding());
            ASSERT_EQ(S_OK, Create(first));
            // Only modes that let the file be read can load it.
            if (mode.readable)
                EXPECT_EQ(heldText, UserConfig(first));
            if (!savedWhileHeld)
                holder.Release();
            first.Release();
            holder.Release();
            // The bytes never change: a state loaded from the file saves the same bytes back, and
            // a state that could not read it does not replace it.
            EXPECT_EQ(held, FileBytes(path));
            EXPECT_EQ(std::vector<std::wstring>{L"userSetting.json"}, FolderNames(folder.Path()));
        }
    }
}

// A step of a measured session: a reply, the holder letting go, or the user-profile object going
// (which saves) and a new one coming (which reads the file again).
struct HoldStep
{
    enum Kind
    {
        Profile,
        Pac,
        Release,
        Restart,
    } kind;
    // For Profile and Pac, the user id or conference name given to ProfileReply or PacReply; null
    // for Release and Restart.
    const char* value;
};

// The measured sessions with "userSetting.json" held by a second process, through the user-profile
// object: the newest profile and list are saved once the file can be read and replaced, the older
// file never read back over them, and a bad file kept until it can be set aside. The rule over
// generated sessions: user_setting_file_test.cpp.
TEST_F(UserProfileObjectTest, HeldSettingsFileSessionsKeepTheNewestState)
{
    const std::wstring path = folder.Path(L"userSetting.json");
    const CMyString oldProfile = ProfileReply("ann-1");
    const CMyString oldPac = PacReply("Ann's conference");
    // The file a normal session would have left: ann-1 with her conference.
    const CMyString good = SettingText(oldProfile, oldPac);
    // A setting text cut off inside the profile.
    const CMyString bad = L"{\"pac\":\"\",\"profile\":\"{\\\"roomMee";
    // Indices into kFileHolderModes, each named for the sharing that mode allows.
    constexpr size_t kNoSharing = 0, kRead = 1, kReadWrite = 2, kReadDelete = 3, kEverything = 4, kLocked = 5;
    struct Case
    {
        const char* name;
        bool badFile;
        size_t mode;
        std::vector<HoldStep> steps;
        const char* savedUser; // the profile the file holds in the end
        const char* savedPac;  // its conference list (empty: none)
    };
    // Each case gives the starting file, the holder's mode, the steps in order, and the state the
    // file must hold at the end.
    const Case cases[] = {
        // Held at the start, the profile reply while held, the conference list after letting go: the
        // file's older profile (here another user's) is not read back over the new one.
        {"profile held, list after", false, kNoSharing,
         {{HoldStep::Profile, "bo-2"}, {HoldStep::Release, nullptr}, {HoldStep::Pac, "Bo's conference"}}, "bo-2",
         "Bo's conference"},
        {"profile held, list after", false, kLocked,
         {{HoldStep::Profile, "bo-2"}, {HoldStep::Release, nullptr}, {HoldStep::Pac, "Bo's conference"}}, "bo-2",
         "Bo's conference"},
        {"same user's profile held, list after", false, kNoSharing,
         {{HoldStep::Profile, "ann-1"}, {HoldStep::Release, nullptr}, {HoldStep::Pac, "Ann's new conference"}}, "ann-1",
         "Ann's new conference"},
        {"same user's profile held, list after", false, kLocked,
         {{HoldStep::Profile, "ann-1"}, {HoldStep::Release, nullptr}, {HoldStep::Pac, "Ann's new conference"}}, "ann-1",
         "Ann's new conference"},
        // The mirror: the new list stays when the profile comes after the file is let go.
        {"list held, profile after", false, kNoSharing,
         {{HoldStep::Pac, "Ann's new conference"}, {HoldStep::Release, nullptr}, {HoldStep::Profile, "ann-1"}}, "ann-1",
         "Ann's new conference"},
        {"list held, profile after", false, kLocked,
         {{HoldStep::Pac, "Ann's new conference"}, {HoldStep::Release, nullptr}, {HoldStep::Profile, "ann-1"}}, "ann-1",
         "Ann's new conference"},
        // Held the whole session, let go before the last save.
        {"held until the last save", false, kNoSharing,
         {{HoldStep::Profile, "bo-2"}, {HoldStep::Pac, "Bo's conference"}, {HoldStep::Release, nullptr}}, "bo-2",
         "Bo's conference"},
        // Readable while held: a save made while the holder does not share deleting is refused, and the
        // next save after letting go writes the state. (One made while it shares deleting may replace
        // the file at once; Wine refuses to move a file over one that is open.)
        {"readable, saved while held and after", false, kEverything,
         {{HoldStep::Profile, "bo-2"}, {HoldStep::Pac, "Bo's conference"}, {HoldStep::Restart, nullptr},
          {HoldStep::Release, nullptr}},
         "bo-2", "Bo's conference"},
        {"readable, saved while held and after", false, kRead,
         {{HoldStep::Profile, "bo-2"}, {HoldStep::Restart, nullptr}, {HoldStep::Release, nullptr}}, "bo-2", ""},
        // A bad file held with delete sharing is set aside at once, and the saves write the state.
        {"bad file held", true, kReadDelete, {{HoldStep::Profile, "bo-2"}, {HoldStep::Restart, nullptr}}, "bo-2",
         ""},
        // A bad file held without delete sharing cannot be set aside: it is not written over by the
        // saves while held, and set aside by the first one after.
        {"bad file held", true, kRead,
         {{HoldStep::Profile, "bo-2"}, {HoldStep::Restart, nullptr}, {HoldStep::Release, nullptr}}, "bo-2", ""},
        {"bad file held", true, kReadWrite,
         {{HoldStep::Profile, "bo-2"}, {HoldStep::Pac, "Bo's conference"}, {HoldStep::Restart, nullptr},
          {HoldStep::Restart, nullptr}, {HoldStep::Release, nullptr}},
         "bo-2", "Bo's conference"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + ", held with " + kFileHolderModes[c.mode].name);
        // Empties the folder so that files from the previous case do not count.
        for (const std::wstring& name : FolderNames(folder.Path()))
            ASSERT_TRUE(DeleteFileW(folder.Path(name.c_str()).c_str()));
        // The process-wide state keeps its texts from one session to the next: it starts from none.
        ASSERT_TRUE(SettingText(CMyString(), CMyString()).WriteToFile(path.c_str()));
        // Loading an empty setting clears the profile and list that the process-wide state kept
        // from the case before.
        GetGlobalInfo().LoadUserSetting();
        ASSERT_TRUE(GetGlobalInfo().GetProfileText().IsEmpty() && GetGlobalInfo().GetPacText().IsEmpty());
        const CMyString initial = c.badFile ? bad : good;
        ASSERT_TRUE(initial.WriteToFile(path.c_str()));
        // The starting bytes, against which a save made while the file is held is checked.
        const std::string initialBytes = FileBytes(path);
        const FileHolderMode& mode = kFileHolderModes[c.mode];
        CFileHolder holder(path, mode);
        ASSERT_TRUE(holder.IsHolding());
        // Creating the object loads the file as far as the holder allows.
        ASSERT_EQ(S_OK, Create(first));
        for (const HoldStep& step : c.steps)
        {
            switch (step.kind)
            {
            case HoldStep::Profile:
                // Each reply must be taken, even while the file is held.
                ASSERT_TRUE(GetGlobalInfo().SetProfile(ProfileReply(step.value)));
                break;
            case HoldStep::Pac:
                GetGlobalInfo().SetPacList(PacReply(step.value));
                break;
            case HoldStep::Release:
                holder.Release();
                break;
            case HoldStep::Restart:
                // Releasing the only object saves the state; the new one made below reads the file
                // again.
                first.Release();
                // Checked only while the file is held in a readable mode without delete sharing,
                // where a save must not replace the file.
                if (holder.IsHolding() && mode.readable && !(mode.share & FILE_SHARE_DELETE))
                {
                    EXPECT_EQ(initialBytes, FileBytes(path)) << "written over while held";
                }
                ASSERT_EQ(S_OK, Create(first));
                break;
            }
        }
        // The last save; in cases that never let go it is made while the file is still held.
        first.Release();
        holder.Release();
        const CMyString savedPac = *c.savedPac ? PacReply(c.savedPac) : CMyString();
        EXPECT_EQ(Text(SettingText(ProfileReply(c.savedUser), savedPac)), FileText(path));
        // In bad-file cases the set-aside file holds the bad text; otherwise it must read as
        // empty.
        EXPECT_EQ(c.badFile ? Text(bad) : L"", FileText(path + L".corrupt"));
        std::vector<std::wstring> names = FolderNames(folder.Path());
        // Sorted because directory order is not fixed.
        std::sort(names.begin(), names.end());
        std::vector<std::wstring> expectedNames{L"userSetting.json"};
        if (c.badFile)
            expectedNames.push_back(L"userSetting.json.corrupt");
        EXPECT_EQ(expectedNames, names);
    }
}

TEST_F(UserProfileObjectTest, InitTakesTheHostDescription)
{
    ASSERT_EQ(S_OK, Create(first));
    struct Case
    {
        const wchar_t* customInfo;
        int productType;
        const wchar_t* version;
    };
    // The cases run in order on one object, each starting from the state the one before left:
    // customer names match ignoring case, a description without a version keeps the previous
    // version, an unknown customer gives the default product type but its version is taken, and
    // null or empty text changes nothing.
    const Case cases[] = {
        {LR"({"customer":"Notes","version":"9.0"})", ProductNotes, L"9.0"},
        {LR"({"customer":"outlook","version":"16.0.1"})", ProductOutlook, L"16.0.1"},
        {LR"({"customer":"NOTES"})", ProductNotes, L"16.0.1"},
        {LR"({"customer":"lotus","version":"14.0"})", ProductOutlook, L"14.0"},
        {LR"({"version":"12.0"})", ProductOutlook, L"14.0"}, // without "customer" nothing changes
        {nullptr, ProductOutlook, L"14.0"},
        {L"", ProductOutlook, L"14.0"},
    };
    for (const Case& c : cases)
    {
        CComBSTR info(c.customInfo);
        // The null case passes a null BSTR, not an empty one.
        EXPECT_EQ(S_OK, first->Init(c.customInfo ? info.m_str : nullptr));
        EXPECT_EQ(c.productType, GetProductType()) << (c.customInfo ? c.customInfo : L"null");
        EXPECT_EQ(c.version, Text(GetHostVersion())) << (c.customInfo ? c.customInfo : L"null");
    }
}

TEST_F(UserProfileObjectTest, InitRefusesWhatIsNoHostDescription)
{
    ASSERT_EQ(S_OK, Create(first));
    // Sets a known product type and version, so a refused description can be seen to leave them.
    ASSERT_EQ(S_OK, first->Init(CComBSTR(LR"({"customer":"notes","version":"9.0"})")));
    const std::wstring nested = std::wstring(5000, L'[') + std::wstring(5000, L']');
    // A version of 65 characters, refused for its length alone.
    const std::wstring longVersion =
        LR"({"customer":"outlook","version":")" + std::wstring(65, L'1') + L"\"}";
    // Refused: unclosed or non-JSON text, roots that are not objects, nesting 5000 deep, text
    // after the object or a second object, a comment, a customer or version of the wrong type, a
    // repeated customer key, the long version, and text that is not valid UTF-16.
    const std::wstring refused[] = {
        L"{",
        L"not json",
        L"[]",
        L"\"outlook\"",
        L"5",
        L"null",
        nested,
        LR"({"customer":"outlook"} trailing)",
        LR"({"customer":"outlook"}{})",
        LR"(// host
{"customer":"outlook"})",
        LR"({"customer":5})",
        LR"({"customer":{"name":"outlook"}})",
        LR"({"customer":"outlook","version":16})",
        LR"({"customer":"outlook","version":null})",
        LR"({"customer":"outlook","customer":"notes"})",
        longVersion,
        L"{\"customer\":\"outlook\xD800\"}",
    };
    for (const std::wstring& text : refused)
    {
        // The message is cut to 60 characters because the nested case is 10,000 characters long.
        EXPECT_EQ(E_INVALIDARG, first->Init(CComBSTR(text.c_str()))) << text.substr(0, 60);
        EXPECT_EQ(ProductNotes, GetProductType()) << "nothing is taken from a refused description";
        EXPECT_EQ(L"9.0", Text(GetHostVersion()));
    }
}

TEST_F(UserProfileObjectTest, AnswersThatNeedNoMeetingClient)
{
    ASSERT_EQ(S_OK, Create(first));
    // StartGet answers S_OK both with its flag off and with a nonzero value.
    EXPECT_EQ(S_OK, first->StartGet(0, VARIANT_FALSE));
    EXPECT_EQ(S_OK, first->StartGet(0, 1));
    // A null out pointer is refused with E_INVALIDARG.
    EXPECT_EQ(E_INVALIDARG, first->GetUserConfig(nullptr));
    // Advise with no sink and UnAdvise without an earlier Advise both succeed.
    EXPECT_EQ(S_OK, first->Advise(nullptr));
    EXPECT_EQ(S_OK, first->UnAdvise());
    CComPtr<IDispatch> dispatch;
    // An object made directly has no IDispatch either.
    EXPECT_EQ(E_NOINTERFACE, first->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
}

} // namespace
