// Registration of the library: regsvr32 per machine, DllInstall per user, the keys each writes and
// removes, creation by ProgID through the system, and what a script client gets.
#include "testing/OstrelLibrary.h"
#include "testing/RegistryProbe.h"
#include "testing/Scratch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using ostrel_testing::OstrelPath;
using ostrel_testing::RunSystemProgram;
using testing_support::RegistryKeyExists;
using testing_support::RegistryText;

const wchar_t kSchedulerKey[] = L"CLSID\\{DB97AFBD-D8EB-4529-AE23-E78E23A5EB8C}";
const wchar_t kProfileKey[] = L"CLSID\\{7B935359-3BEF-494B-988A-0AFE4A46A081}";
const wchar_t kAppIdKey[] = L"AppID\\{682F6753-38F4-491E-9129-4F2F843C750F}";
const wchar_t kTypeLibKey[] = L"TypeLib\\{C4A1D137-666F-493E-8EE3-55BC3B4D66EF}";
// The library's path is kept under the platform of the library's processor.
#if defined(_WIN64)
const wchar_t kTypeLibPlatform[] = L"win64";
#else
const wchar_t kTypeLibPlatform[] = L"win32";
#endif
const wchar_t kLibId[] = L"{C4A1D137-666F-493E-8EE3-55BC3B4D66EF}";

struct Row
{
    std::wstring key;
    const wchar_t* name;
    std::wstring value;
};

// Every value the three registration tables write.
std::vector<Row> RegisteredRows()
{
    const std::wstring module = OstrelPath();
    std::vector<Row> rows = {
        {kAppIdKey, nullptr, L"Ostrel"},
        {L"AppID\\Ostrel.DLL", L"AppID", L"{682F6753-38F4-491E-9129-4F2F843C750F}"},
    };
    struct Class
    {
        std::wstring key;
        std::wstring name;
        std::wstring clsid;
    };
    const Class classes[] = {
        {kSchedulerKey, L"KivoScheduler", L"{DB97AFBD-D8EB-4529-AE23-E78E23A5EB8C}"},
        {kProfileKey, L"KivoUserProfile", L"{7B935359-3BEF-494B-988A-0AFE4A46A081}"},
    };
    for (const Class& c : classes)
    {
        const std::wstring progId = L"Ostrel." + c.name;
        const std::wstring description = c.name + L" Class";
        const std::vector<Row> classRows = {
            {progId + L".1", nullptr, description},
            {progId + L".1\\CLSID", nullptr, c.clsid},
            {progId, nullptr, description},
            {progId + L"\\CLSID", nullptr, c.clsid},
            {progId + L"\\CurVer", nullptr, progId + L".1"},
            {c.key, nullptr, description},
            {c.key + L"\\ProgID", nullptr, progId + L".1"},
            {c.key + L"\\VersionIndependentProgID", nullptr, progId},
            {c.key + L"\\InprocServer32", nullptr, module},
            {c.key + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
            {c.key + L"\\TypeLib", nullptr, kLibId},
        };
        rows.insert(rows.end(), classRows.begin(), classRows.end());
    }
    return rows;
}

// The classes root of one kind of registration.
HKEY OpenClasses(bool perUser, CRegKey& key)
{
    key.Open(perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, L"Software\\Classes", KEY_READ);
    return key;
}

void ExpectRegistered(bool perUser)
{
    CRegKey classes;
    OpenClasses(perUser, classes);
    for (const Row& row : RegisteredRows())
        EXPECT_EQ(row.value, RegistryText(classes, row.key, row.name))
            << row.key << L" " << (row.name ? row.name : L"");
}

// The type library, seen where the system looks for it. Registered per user, Windows keeps it in the
// user's classes (merged into HKEY_CLASSES_ROOT); Wine (8.0) registers it per machine either way.
bool IsTypeLibRegistered()
{
    return RegistryKeyExists(HKEY_CLASSES_ROOT, std::wstring(kTypeLibKey) + L"\\1.0");
}

// After unregistering: no key of ours, but the shared roots.
void ExpectUnregistered(bool perUser)
{
    CRegKey classes;
    OpenClasses(perUser, classes);
    for (const wchar_t* key :
         {kSchedulerKey, kProfileKey, L"Ostrel.KivoScheduler", L"Ostrel.KivoScheduler.1",
          L"Ostrel.KivoUserProfile", L"Ostrel.KivoUserProfile.1", kAppIdKey, L"AppID\\Ostrel.DLL"})
        EXPECT_FALSE(RegistryKeyExists(classes, key)) << key;
    EXPECT_TRUE(RegistryKeyExists(classes, L"CLSID"));
    EXPECT_TRUE(RegistryKeyExists(classes, L"AppID"));
}

class RegistrationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(m_com.Result()));
        ASSERT_TRUE(m_library.Load());
        // A freshly made prefix has no shared roots in the user's classes until something registers
        // there, so whether they are found after unregistering would depend on what ran before. They
        // are made here, and every test checks that unregistering leaves them.
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        {
            for (const wchar_t* shared : {L"Software\\Classes\\CLSID", L"Software\\Classes\\AppID"})
                ASSERT_TRUE(testing_support::EnsureRegistryKey(root, shared)) << shared;
        }
    }
    void TearDown() override
    {
        m_library.Install(FALSE, L"user");
        m_library.UnregisterServer();
    }

    // Creates both classes by ProgID through the system and checks what they answer.
    void ExpectCreatableByProgId()
    {
        for (const wchar_t* progId : {L"Ostrel.KivoScheduler", L"Ostrel.KivoScheduler.1"})
        {
            CLSID clsid = {};
            ASSERT_EQ(S_OK, CLSIDFromProgID(progId, &clsid)) << progId;
            EXPECT_TRUE(IsEqualCLSID(CLSID_KivoScheduler, clsid)) << progId;
            CComPtr<IKivoScheduler> scheduler;
            ASSERT_EQ(S_OK, scheduler.CoCreateInstance(progId, nullptr, CLSCTX_INPROC_SERVER)) << progId;
            CComBSTR error;
            EXPECT_EQ(S_OK, scheduler->GetActionError(&error));
        }
        CComPtr<IKivoUserProfile> profile;
        ASSERT_EQ(S_OK, profile.CoCreateInstance(L"Ostrel.KivoUserProfile", nullptr, CLSCTX_INPROC_SERVER));
        CComBSTR config;
        EXPECT_EQ(S_OK, profile->GetUserConfig(&config));
        CComPtr<IDispatch> dispatch;
        EXPECT_EQ(E_NOINTERFACE,
                  dispatch.CoCreateInstance(L"Ostrel.KivoUserProfile", nullptr, CLSCTX_INPROC_SERVER))
            << "no automation interface";
    }

    CComInitialize m_com;
    ostrel_testing::CUserSettingFileGuard m_settings;
    ostrel_testing::COstrelLibrary m_library;
};

TEST_F(RegistrationTest, Regsvr32RegistersPerMachineAndUnregisters)
{
    ASSERT_EQ(0, RunSystemProgram(L"regsvr32.exe", L"/s \"" + OstrelPath() + L"\""));
    ExpectRegistered(false);
    ExpectUnregistered(true);
    EXPECT_TRUE(IsTypeLibRegistered());
    const std::wstring typeLibPath =
        RegistryText(HKEY_CLASSES_ROOT, std::wstring(kTypeLibKey) + L"\\1.0\\0\\" + kTypeLibPlatform);
    EXPECT_EQ(OstrelPath(), typeLibPath);
    ExpectCreatableByProgId();

    ASSERT_EQ(0, RunSystemProgram(L"regsvr32.exe", L"/u /s \"" + OstrelPath() + L"\""));
    ExpectUnregistered(false);
    EXPECT_FALSE(IsTypeLibRegistered());
    CComPtr<IKivoScheduler> gone;
    EXPECT_NE(S_OK, gone.CoCreateInstance(L"Ostrel.KivoScheduler", nullptr, CLSCTX_INPROC_SERVER));
}

TEST_F(RegistrationTest, DllInstallUserWritesOnlyPerUserKeys)
{
    ASSERT_EQ(S_OK, m_library.Install(TRUE, L"user"));
    ExpectRegistered(true);
    ExpectUnregistered(false);
    EXPECT_TRUE(IsTypeLibRegistered());
    // Windows merges the user's classes into HKEY_CLASSES_ROOT; Wine shows only the machine's, so
    // there a class registered per user cannot be created by ProgID.
    if (RegistryKeyExists(HKEY_CLASSES_ROOT, L"Ostrel.KivoScheduler"))
        ExpectCreatableByProgId();

    ASSERT_EQ(S_OK, m_library.Install(FALSE, L"USER"));
    ExpectUnregistered(true);
    EXPECT_FALSE(IsTypeLibRegistered());

    // Only the whole word switches: "users" registers per machine.
    ASSERT_EQ(S_OK, m_library.Install(TRUE, L"users"));
    ExpectRegistered(false);
    ExpectUnregistered(true);
    ASSERT_EQ(S_OK, m_library.Install(FALSE, L"users"));
    ExpectUnregistered(false);
}

TEST_F(RegistrationTest, ExportsRegisterAndUnregisterRepeatedly)
{
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_EQ(S_OK, m_library.RegisterServer());
        ExpectRegistered(false);
    }
    EXPECT_TRUE(IsTypeLibRegistered());
    ASSERT_EQ(S_OK, m_library.UnregisterServer());
    ExpectUnregistered(false);
    EXPECT_FALSE(IsTypeLibRegistered());
    EXPECT_EQ(S_OK, m_library.UnregisterServer()) << "unregistering twice is no error";
}

// A script host resolves the ProgID and creates the object, then needs IDispatch, which the
// interfaces do not offer: creation fails with the script engine's "no automation" error.
TEST_F(RegistrationTest, ScriptClientsCannotUseTheObjects)
{
    ASSERT_EQ(S_OK, m_library.RegisterServer());
    testing_support::CScratchFolder folder;
    const std::wstring jsPath = folder.Path(L"create.js");
    const std::wstring vbsPath = folder.Path(L"create.vbs");
    const std::wstring outputPath = folder.Path(L"output.txt");
    std::ofstream(jsPath.c_str())
        << R"(var names = ["Ostrel.KivoScheduler", "Ostrel.KivoUserProfile.1", "Ostrel.Missing"];
for (var i = 0; i < names.length; i++) {
  try { new ActiveXObject(names[i]); WScript.Echo(names[i] + " created"); }
  catch (e) { WScript.Echo(names[i] + " " + (e.number < 0 ? e.number + 0x100000000 : e.number).toString(16)); }
}
)";
    std::ofstream(vbsPath.c_str()) << "On Error Resume Next\r\n"
                                      "Set o = CreateObject(\"Ostrel.KivoScheduler\")\r\n"
                                      "WScript.Echo \"vbs \" & Hex(Err.Number) & \" \" & TypeName(o)\r\n";

    ASSERT_EQ(0, RunSystemProgram(L"cscript.exe", L"//nologo \"" + jsPath + L"\"", outputPath));
    std::string js;
    {
        std::ifstream output(outputPath.c_str());
        js.assign(std::istreambuf_iterator<char>(output), std::istreambuf_iterator<char>());
    }
    ASSERT_EQ(0, RunSystemProgram(L"cscript.exe", L"//nologo \"" + vbsPath + L"\"", outputPath));
    std::string vbs;
    {
        std::ifstream output(outputPath.c_str());
        vbs.assign(std::istreambuf_iterator<char>(output), std::istreambuf_iterator<char>());
    }

    // An unknown ProgID is "cannot create object"; ours are found and refuse automation. VBScript
    // says "Class doesn't support Automation" (430); Wine's JScript reports E_NOTIMPL for it.
    EXPECT_NE(std::string::npos, js.find("Ostrel.Missing 800a01ad")) << js;
    for (const char* progId : {"Ostrel.KivoScheduler ", "Ostrel.KivoUserProfile.1 "})
    {
        const size_t at = js.find(progId);
        ASSERT_NE(std::string::npos, at) << js;
        const std::string number = js.substr(at + strlen(progId), 8);
        EXPECT_TRUE(number == "800a01ae" || number == "80004001") << js;
    }
    EXPECT_EQ(std::string::npos, js.find("created")) << js;
    EXPECT_NE(std::string::npos, vbs.find("vbs 1AE Empty")) << vbs;
}

} // namespace
