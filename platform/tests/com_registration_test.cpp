// Registration: the registrar's table semantics in a scratch key, and the tests' server
// registered per machine (through regsvr32) and per user (through DllInstall), created
// by ProgID, called by name and unregistered again.
#include <gtest/gtest.h>

#include "testing/TestComServer.h"
#include "testing/RegistryProbe.h"

#include <string>

namespace
{
using testing_support::RegistryKeyExists;
using testing_support::RegistryText;

// A private key under HKCU for each test, removed afterwards.
class RegistrarTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Appending the process id gives each test process its own key name, so two test processes
        // running at once never write into the same scratch key.
        m_path = L"Software\\OvPlatformTestRegistrar" + std::to_wstring(::GetCurrentProcessId());
        // Deleting first means a tree left behind by an earlier run that had the same process id
        // cannot leak stale values into the assertions.
        CRegKey::DeleteKeyTree(HKEY_CURRENT_USER, m_path.c_str());
        ASSERT_EQ(ERROR_SUCCESS, m_root.Create(HKEY_CURRENT_USER, m_path.c_str()));
        // These two replacements are what the tables' %MODULE% and %APPID% placeholders expand to,
        // and the tests compare registry values against these exact strings.
        m_registrar.AddReplacement(L"MODULE", L"C:\\Some Folder\\thing.dll");
        m_registrar.AddReplacement(L"APPID", L"{00000000-1111-2222-3333-444444444444}");
    }
    void TearDown() override
    {
        m_root.Close();
        // Removing the whole tree undoes everything the test wrote, including keys that Unregister
        // was expected to keep.
        CRegKey::DeleteKeyTree(HKEY_CURRENT_USER, m_path.c_str());
    }

    // Both helpers read relative to the scratch root, so the test paths never name HKCU or the
    // per-process key.
    bool Exists(const std::wstring& path) const { return RegistryKeyExists(m_root, path); }
    std::wstring Value(const std::wstring& path, const wchar_t* name = nullptr) const
    {
        // An absent value comes back as the text "<missing>", and the tests compare against that
        // text to prove a value is gone.
        return RegistryText(m_root, path, name);
    }
    // Writes a value directly, bypassing the registrar, to plant content the table does not own.
    // An ASSERT_EQ inside this void helper returns only from the helper, so a failure is recorded
    // but the calling test goes on.
    void Put(const std::wstring& path, const wchar_t* name, const wchar_t* value)
    {
        CRegKey key;
        ASSERT_EQ(ERROR_SUCCESS, key.Create(m_root, path.c_str()));
        ASSERT_EQ(ERROR_SUCCESS, key.SetStringValue(name, value));
    }

    // m_path is relative to HKEY_CURRENT_USER, and m_root stays open on that key for the whole
    // test.
    std::wstring m_path;
    CRegKey m_root;
    // One registrar serves each test. It carries the MODULE and APPID replacements from SetUp into
    // every Register and Unregister call.
    CRegistrar m_registrar;
};

TEST_F(RegistrarTest, RegistersAndRemovesWhatTheTableWrote)
{
    // The table mixes options: Shared is NoRemove, Shared\Replaced is ForceRemove, and Plain and
    // Kept carry no option. In "100%% %APPID%" the doubled percent is an escaped literal and
    // %APPID% is replaced, which yields "100% " followed by the APPID replacement.
    CRegistrarTable table;
    table.Key(L"Shared", ERegKeyOption::NoRemove)
        .Key(L"Shared\\Replaced", ERegKeyOption::ForceRemove)
        .Default(L"Shared\\Replaced", L"class")
        .Default(L"Shared\\Replaced\\Server", L"%MODULE%")
        .String(L"Shared\\Replaced\\Server", L"Model", L"100%% %APPID%")
        .Dword(L"Plain", L"Count", 7)
        .String(L"Kept", L"Ours", L"x");

    // Each planted value tests a different removal rule: Stale is a leftover subkey under the
    // ForceRemove key, Foreign sits under the NoRemove key, and Theirs shares Kept with the
    // table's own Ours value.
    Put(L"Shared\\Replaced\\Stale", nullptr, L"from an older version");
    Put(L"Shared\\Foreign", nullptr, L"someone else's");
    Put(L"Kept", L"Theirs", L"y");

    ASSERT_EQ(S_OK, m_registrar.Register(m_root, table));
    EXPECT_FALSE(Exists(L"Shared\\Replaced\\Stale")) << "a ForceRemove key starts afresh";
    EXPECT_EQ(L"class", Value(L"Shared\\Replaced"));
    EXPECT_EQ(L"C:\\Some Folder\\thing.dll", Value(L"Shared\\Replaced\\Server"));
    EXPECT_EQ(L"100% {00000000-1111-2222-3333-444444444444}", Value(L"Shared\\Replaced\\Server", L"Model"));
    CRegKey plain;
    DWORD count = 0;
    // Plain holds a DWORD rather than text, so it is read through a CRegKey instead of the text
    // helper.
    ASSERT_EQ(ERROR_SUCCESS, plain.Open(m_root, L"Plain", KEY_READ));
    EXPECT_EQ(ERROR_SUCCESS, plain.QueryDWORDValue(L"Count", count));
    EXPECT_EQ(7u, count);
    // The handle is closed before Unregister runs, so the test is not holding Plain open while
    // Plain is removed.
    plain.Close();

    // Unregister removes only what the table wrote. The NoRemove key and the foreign subkey under
    // it stay, and the ForceRemove key goes entirely. A key left empty is deleted, but a key that
    // still holds another value keeps that value.
    ASSERT_EQ(S_OK, m_registrar.Unregister(m_root, table));
    EXPECT_TRUE(Exists(L"Shared")) << "NoRemove";
    EXPECT_EQ(L"someone else's", Value(L"Shared\\Foreign"));
    EXPECT_FALSE(Exists(L"Shared\\Replaced"));
    EXPECT_FALSE(Exists(L"Plain")) << "nothing else was in it";
    EXPECT_EQ(L"<missing>", Value(L"Kept", L"Ours"));
    EXPECT_EQ(L"y", Value(L"Kept", L"Theirs")) << "a key with foreign content stays";

    EXPECT_EQ(S_OK, m_registrar.Unregister(m_root, table)) << "removing twice is not an error";
}

// Each bad table puts a valid entry first. Finding that First was never created therefore proves
// the whole table is checked before any write.
TEST_F(RegistrarTest, RejectsBadTablesBeforeWritingAnything)
{
    // The inputs are an unknown placeholder, a lone percent sign that is neither escaped nor a
    // placeholder, and a key path that is only a backslash. The first two go into a value, and the
    // third is used as the key path itself.
    const wchar_t* bad[] = {L"%UNKNOWN%", L"100% sure", L"\\"};
    for (const wchar_t* text : bad)
    {
        CRegistrarTable table;
        table.Default(L"First", L"fine");
        if (std::wstring(text) == L"\\")
            table.Default(text, L"no key");
        else
            table.Default(L"Second", text);
        EXPECT_EQ(E_INVALIDARG, m_registrar.Register(m_root, table)) << text;
        EXPECT_FALSE(Exists(L"First")) << text;
        // Unregister checks the table the same way and refuses it with the same code.
        EXPECT_EQ(E_INVALIDARG, m_registrar.Unregister(m_root, table)) << text;
    }
}

TEST_F(RegistrarTest, ClassTableWritesTheUsualKeys)
{
    const CLSID clsid = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
    const GUID libid = {0x66666666, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
    // The class key name is written out literally, so the test checks how the registrar formats
    // the identifier instead of reusing that formatting.
    const std::wstring classKey = L"CLSID\\{11111111-2222-3333-4444-555555555555}";
    // The aggregate holds, in order, the class identifier, the version-independent ProgID, the
    // versioned ProgID, the description, the threading model, the type library and the
    // Programmable flag, as the rows below show by where each string lands.
    const CRegistrarTable table = CRegistrarTable::ForClass(
        {&clsid, L"Product.Thing", L"Product.Thing.1", L"Thing Class", L"Apartment", &libid, true});
    // An unrelated class under the same CLSID root is checked at the end, to show that
    // unregistering this class leaves the shared root and its other classes alone.
    Put(L"CLSID\\{99999999-2222-3333-4444-555555555555}", nullptr, L"another class");
    ASSERT_EQ(S_OK, m_registrar.Register(m_root, table));

    struct Row
    {
        // A null name selects the key's default value.
        std::wstring key;
        const wchar_t* name;
        const wchar_t* expected;
    };
    const Row rows[] = {
        {L"Product.Thing.1", nullptr, L"Thing Class"},
        {L"Product.Thing.1\\CLSID", nullptr, L"{11111111-2222-3333-4444-555555555555}"},
        {L"Product.Thing", nullptr, L"Thing Class"},
        {L"Product.Thing\\CLSID", nullptr, L"{11111111-2222-3333-4444-555555555555}"},
        {L"Product.Thing\\CurVer", nullptr, L"Product.Thing.1"},
        {classKey, nullptr, L"Thing Class"},
        {classKey + L"\\ProgID", nullptr, L"Product.Thing.1"},
        {classKey + L"\\VersionIndependentProgID", nullptr, L"Product.Thing"},
        {classKey + L"\\InprocServer32", nullptr, L"C:\\Some Folder\\thing.dll"},
        {classKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {classKey + L"\\TypeLib", nullptr, L"{66666666-2222-3333-4444-555555555555}"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expected, Value(row.key, row.name)) << row.key;
    EXPECT_TRUE(Exists(classKey + L"\\Programmable"));

    // After unregistering, every key that held a row is gone, including both ProgID trees and the
    // class key itself.
    ASSERT_EQ(S_OK, m_registrar.Unregister(m_root, table));
    for (const Row& row : rows)
        EXPECT_FALSE(Exists(row.key)) << row.key;
    EXPECT_EQ(L"another class", Value(L"CLSID\\{99999999-2222-3333-4444-555555555555}"));

    // Without a threading model or Programmable, neither is written.
    const CRegistrarTable bare =
        CRegistrarTable::ForClass({&clsid, nullptr, nullptr, L"Bare", nullptr, nullptr, false});
    // The bare table reuses clsid after the full registration was removed, so anything found below
    // can only have come from this registration.
    ASSERT_EQ(S_OK, m_registrar.Register(m_root, bare));
    EXPECT_EQ(L"<missing>", Value(classKey + L"\\InprocServer32", L"ThreadingModel"));
    EXPECT_FALSE(Exists(classKey + L"\\Programmable"));
    EXPECT_FALSE(Exists(classKey + L"\\TypeLib"));
    // With null ProgIDs, no ProgID key is written.
    EXPECT_FALSE(Exists(L"Product.Thing"));
}

TEST_F(RegistrarTest, ClassTableWritesTheClassIdentifierAsSpelled)
{
    const CLSID clsid = {0xabcdef01, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0xaa}};
    CClassRegistration info{&clsid, L"Product.Mixed", L"Product.Mixed.1", L"Mixed Class", L"Apartment", nullptr,
                            false};
    // clsidText replaces the text the table writes into the ProgIDs' CLSID values. It is given
    // here in mixed case, and the checks below expect it copied through exactly as spelled.
    info.clsidText = L"{abcdef01-2222-3333-4444-5555555555aA}";
    ASSERT_EQ(S_OK, m_registrar.Register(m_root, CRegistrarTable::ForClass(info)));
    EXPECT_EQ(info.clsidText, Value(L"Product.Mixed\\CLSID"));
    EXPECT_EQ(info.clsidText, Value(L"Product.Mixed.1\\CLSID"));
    EXPECT_EQ(L"Mixed Class", Value(L"CLSID\\{ABCDEF01-2222-3333-4444-5555555555AA}")) << "key names ignore case";

    // Unregistering with a table rebuilt from the same info removes the class key, which is looked
    // up here in lower case.
    ASSERT_EQ(S_OK, m_registrar.Unregister(m_root, CRegistrarTable::ForClass(info)));
    EXPECT_FALSE(Exists(L"CLSID\\{abcdef01-2222-3333-4444-5555555555aa}"));
    EXPECT_FALSE(Exists(L"Product.Mixed"));
}

// The server's own classes, as registered in a classes root.
class ServerRegistrationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // COM must be initialised on this thread and the server library loaded before any test
        // creates objects or calls Install.
        ASSERT_TRUE(SUCCEEDED(m_com.Result()));
        ASSERT_TRUE(m_server.Load());
        // The class and type library keys are built from the server's own identifiers through
        // AtlGuidText, while the AppID key is given literally.
        m_calcKey = L"CLSID\\" + AtlGuidText(CLSID_TestCalc);
        m_libKey = L"TypeLib\\" + AtlGuidText(LIBID_OvTestComLib);
        m_appIdKey = L"AppID\\{C34680C3-48C7-4B7A-8358-1B0792E095C9}";
    }

    // Classes returns only a label for failure messages. OpenClasses picks HKCU\Software\Classes
    // for per-user registration and HKLM\Software\Classes for per-machine registration, read-only,
    // since the tests only inspect them.
    static std::wstring Classes(bool perUser) { return perUser ? L"HKCU" : L"HKLM"; }
    static void OpenClasses(bool perUser, CRegKey& key)
    {
        key.Open(perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, L"Software\\Classes", KEY_READ);
    }

    // Checks that the server's keys are all there, or all gone, in one classes root.
    void ExpectRegistered(bool perUser, bool registered)
    {
        CRegKey classes;
        OpenClasses(perUser, classes);
        const std::wstring where = Classes(perUser);
        // The list covers the three class keys, both ProgIDs of TestCalc, one ProgID each of the
        // other two classes, and the AppID under both its GUID and the module name.
        const std::wstring keys[] = {m_calcKey,
                                     L"CLSID\\" + AtlGuidText(CLSID_TestCounter),
                                     L"CLSID\\" + AtlGuidText(CLSID_TestSource),
                                     L"OvTestCom.TestCalc",
                                     L"OvTestCom.TestCalc.1",
                                     L"OvTestCom.TestCounter",
                                     L"OvTestCom.TestSource.1",
                                     m_appIdKey,
                                     L"AppID\\OvTestCom.DLL"};
        for (const std::wstring& key : keys)
            EXPECT_EQ(registered, RegistryKeyExists(classes, key)) << where << "\\" << key;
        if (registered)
        {
            // The registered server path must be the same library the tests loaded.
            EXPECT_EQ(TestComPath(), RegistryText(classes, m_calcKey + L"\\InprocServer32"));
            EXPECT_EQ(L"Apartment", RegistryText(classes, m_calcKey + L"\\InprocServer32", L"ThreadingModel"));
            EXPECT_TRUE(RegistryKeyExists(classes, m_calcKey + L"\\Programmable"));
            // TestSource is registered without a threading model, so that value must be absent.
            EXPECT_EQ(L"<missing>",
                      RegistryText(classes, L"CLSID\\" + AtlGuidText(CLSID_TestSource) + L"\\InprocServer32",
                                  L"ThreadingModel"));
            EXPECT_EQ(AtlGuidText(CLSID_TestCalc), RegistryText(classes, L"OvTestCom.TestCalc\\CLSID"));
            EXPECT_EQ(L"OvTestCom", RegistryText(classes, m_appIdKey));
        }
    }

    // After unregistering: the roots other classes share are still there.
    void ExpectSharedRootsKept(bool perUser)
    {
        // CLSID and AppID are shared by every class in that root, so unregistering must delete
        // only the server's subkeys beneath them.
        CRegKey classes;
        OpenClasses(perUser, classes);
        EXPECT_TRUE(RegistryKeyExists(classes, L"CLSID")) << Classes(perUser);
        EXPECT_TRUE(RegistryKeyExists(classes, L"AppID")) << Classes(perUser);
    }

    // The registered server works through the system: ProgID, class, dispatch by name.
    void ExpectCreatableByProgId()
    {
        // Creation goes through the system by ProgID, so success shows that the registry entries
        // lead COM to the library.
        CComPtr<IDispatch> calc;
        ASSERT_EQ(S_OK, calc.CoCreateInstance(L"OvTestCom.TestCalc", nullptr, CLSCTX_INPROC_SERVER));
        CComVariant sum;
        ASSERT_EQ(S_OK, DispCallMethod(calc, L"Sum", {CComVariant(20), CComVariant(22)}, &sum));
        // The sum of 20 and 22 is compared as a long variant holding 42.
        EXPECT_TRUE(sum == CComVariant(42L));

        CComPtr<ITestCounter> counter;
        // The counter is created by its versioned ProgID and then used through its custom
        // interface.
        ASSERT_EQ(S_OK, counter.CoCreateInstance(L"OvTestCom.TestCounter.1", nullptr, CLSCTX_INPROC_SERVER));
        EXPECT_EQ(S_OK, counter->Add(1));
    }

    CComInitialize m_com;
    CTestComServer m_server;
    std::wstring m_calcKey;
    std::wstring m_libKey;
    std::wstring m_appIdKey;
};

// Runs regsvr32 from the system folder silently; its exit code, or -1.
int RunRegsvr32(const std::wstring& switches)
{
    wchar_t system[MAX_PATH] = {};
    ::GetSystemDirectoryW(system, MAX_PATH);
    // The executable path and the server path are both quoted so spaces in either survive
    // command-line parsing. The switches go between them, for example "/u /s".
    std::wstring commandLine =
        L"\"" + std::wstring(system) + L"\\regsvr32.exe\" " + switches + L" \"" + TestComPath() + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    // CreateProcessW may modify its command-line buffer, so the writable buffer of a std::wstring
    // is passed instead of a literal.
    if (!::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &info))
        return -1;
    // Both handles returned by CreateProcessW are wrapped so they are closed on every return path.
    CKernelHandle process(info.hProcess);
    CKernelHandle thread(info.hThread);
    // The wait is capped at 120000 ms, which is two minutes. A regsvr32 that has not exited by
    // then is killed and reported as -1, the same result as a failed start.
    if (::WaitForSingleObject(process.Get(), 120000) != WAIT_OBJECT_0)
    {
        ::TerminateProcess(process.Get(), 1);
        return -1;
    }
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process.Get(), &exitCode);
    return static_cast<int>(exitCode);
}

TEST_F(ServerRegistrationTest, Regsvr32RegistersPerMachineAndUnregisters)
{
    // "/s" suppresses regsvr32's message boxes, so the run needs no user input, and an exit code
    // of 0 is taken as success.
    ASSERT_EQ(0, RunRegsvr32(L"/s"));
    ExpectRegistered(false, true);
    // Per-machine registration must leave the per-user classes untouched.
    ExpectRegistered(true, false);
    // The type library is checked through HKEY_CLASSES_ROOT rather than one specific classes root.
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, m_libKey)) << "type library registered";
    ExpectCreatableByProgId();

    ASSERT_EQ(0, RunRegsvr32(L"/u /s"));
    ExpectRegistered(false, false);
    ExpectSharedRootsKept(false);
    // After unregistering, the type library's version subkey must be gone.
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, m_libKey + L"\\1.0"));
    CComPtr<IDispatch> gone;
    // With the registration removed, creation by ProgID must fail.
    EXPECT_NE(S_OK, gone.CoCreateInstance(L"OvTestCom.TestCalc", nullptr, CLSCTX_INPROC_SERVER));
}

TEST_F(ServerRegistrationTest, DllInstallUserRegistersForTheCurrentUser)
{
    // Install takes DllInstall's arguments, an install flag and a command line, and the "user"
    // command line sends the registration to HKCU.
    ASSERT_EQ(S_OK, m_server.Install(TRUE, L"user"));
    ExpectRegistered(true, true);
    ExpectRegistered(false, false);
    EXPECT_TRUE(RegistryKeyExists(HKEY_CLASSES_ROOT, m_libKey));
    // Windows shows the user's classes in HKEY_CLASSES_ROOT; Wine (8.0) shows only the
    // machine's, so COM there cannot find a class registered per user.
    if (RegistryKeyExists(HKEY_CLASSES_ROOT, L"OvTestCom.TestCalc"))
        ExpectCreatableByProgId();

    // Uninstalling with the same command line removes the per-user keys again.
    ASSERT_EQ(S_OK, m_server.Install(FALSE, L"user"));
    ExpectRegistered(true, false);
    ExpectSharedRootsKept(true);
    EXPECT_FALSE(RegistryKeyExists(HKEY_CLASSES_ROOT, m_libKey + L"\\1.0"));
}

TEST_F(ServerRegistrationTest, OnlyTheWholeWordUserSwitchesToPerUser)
{
    struct Case
    {
        const wchar_t* commandLine;
        bool perUser;
    };
    // Matching ignores case but needs the whole word. "users" contains it yet still registers per
    // machine, and so do an empty and a null command line.
    const Case cases[] = {
        {L"USER", true}, {L"User", true}, {L"users", false}, {L"", false}, {nullptr, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.commandLine ? c.commandLine : L"(null)");
        ASSERT_EQ(S_OK, m_server.Install(TRUE, c.commandLine));
        CRegKey classes;
        // Each case checks both roots: the class key must be in the expected one and absent from
        // the other.
        OpenClasses(c.perUser, classes);
        EXPECT_TRUE(RegistryKeyExists(classes, m_calcKey));
        CRegKey other;
        OpenClasses(!c.perUser, other);
        EXPECT_FALSE(RegistryKeyExists(other, m_calcKey));
        // Uninstalling with the same command line must clear the root that was used.
        ASSERT_EQ(S_OK, m_server.Install(FALSE, c.commandLine));
        EXPECT_FALSE(RegistryKeyExists(classes, m_calcKey));
    }
    // The switch lasts for one call: plain registration afterwards is per machine again.
    ASSERT_EQ(S_OK, m_server.RegisterServer());
    ExpectRegistered(false, true);
    ASSERT_EQ(S_OK, m_server.UnregisterServer());
    ExpectRegistered(false, false);
}
} // namespace
