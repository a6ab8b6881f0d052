// The add-in library as a COM server: what regsvr32 and the per-user switch write for its 13
// classes, its application identifier and its type library; what its type library describes; and
// how its lock count decides whether it may be unloaded.
#include "addin/tests/AddinTestSupport.h"

#include "MernowLib.h"
#include "support/Registry.h"

namespace
{
using namespace addin_tests;

// One COM class of the library, with the values its registration must write.
struct ClassRow
{
    const wchar_t* name;
    const CLSID* clsid;
    const wchar_t* clsidText; // as the registration spells it
    // Null means no ThreadingModel value is written, as for AppService.
    const wchar_t* threadingModel;
    // Whether a Programmable subkey is written. Only the two proxies leave it out.
    bool programmable;
};

// Thirteen classes, checked in every root by ExpectRegistered, ExpectUnregistered and the
// type-library test.
const ClassRow kClasses[] = {
    {L"OutlookConnector", &CLSID_OutlookConnector, L"{46626C8C-21D9-403C-B483-59105F72579A}", L"Apartment",
     true},
    {L"ExpEventsMan", &CLSID_ExpEventsMan, L"{4BCFEC08-51E5-4592-ADA9-31BE1D53FD0E}", L"Apartment", true},
    {L"AppService", &CLSID_AppService, L"{F0B68C61-6702-40B7-BDFD-09A43A037CE4}", nullptr, true},
    {L"ExplorerService", &CLSID_ExplorerService, L"{F43E323C-7579-4ACB-B4ED-1E7AA33B34B1}", L"Apartment",
     true},
    {L"MyMailEvents", &CLSID_MyMailEvents, L"{2124FA62-C4BB-4AE4-A12B-1BBD29FEB276}", L"Apartment", true},
    {L"ExpEvents", &CLSID_ExpEvents, L"{197B34A1-5E98-4A69-9B52-67D3A4FAE5FB}", L"Apartment", true},
    {L"KivoApp", &CLSID_KivoApp, L"{CC79F637-137E-40AF-9040-AC6A04793428}", L"Apartment", true},
    {L"MyApptEvents", &CLSID_MyApptEvents, L"{41377378-451A-4F3C-85E5-38DF05560FDA}", L"Apartment", true},
    {L"KivoAppt", &CLSID_KivoAppt, L"{8F303B3A-E297-4491-9793-092900B1D944}", L"Apartment", true},
    {L"KivoExp", &CLSID_KivoExp, L"{F37C3B17-0326-44FF-986D-0CC11B94159E}", L"Apartment", true},
    {L"AppointmentService", &CLSID_AppointmentService, L"{1B495C64-E719-4687-9660-CB98772541B4}",
     L"Apartment", true},
    {L"KivoSchedulerProxy", &CLSID_KivoSchedulerProxy, L"{D53FDC94-422F-40f5-BE32-E40500298592}",
     L"Apartment", false},
    {L"KivoUserProfileProxy", &CLSID_KivoUserProfileProxy, L"{D2F79126-232F-44af-BAB8-356983CBB19F}",
     L"Apartment", false},
};

// Expected under each class's TypeLib key, and as TypeLib\{...}\1.0 under HKEY_CLASSES_ROOT.
const wchar_t kLibId[] = L"{F540BCB3-8308-4495-8A52-81AD5C3BD05A}";
const wchar_t kAppIdKey[] = L"AppID\\{BC72F744-EAAE-4707-8E77-7237F9802AD0}";

bool KeyExists(HKEY root, const std::wstring& path)
{
    return RegKeyExists(root, path.c_str());
}

// A null name reads the key's default value. A missing value reads as "<missing>", so the expected
// text can name absence and a failure prints it.
std::wstring Value(HKEY root, const std::wstring& path, const wchar_t* name = nullptr)
{
    CMyString value;
    return RegGetMyString(root, path.c_str(), name ? name : L"", value) ? value.GetString() : L"<missing>";
}

class RegistrationTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_library.Load()); }

    static void OpenClasses(bool perUser, CRegKey& key)
    {
        // A per-user registration goes to HKCU\Software\Classes and a machine registration to
        // HKLM\Software\Classes. If Open fails, the key stays unopened, which ExpectUnregistered
        // checks for.
        key.Open(perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, L"Software\\Classes", KEY_READ);
    }

    // Every class's ProgIDs and class key, and the application identifier, in one classes root.
    static void ExpectRegistered(bool perUser)
    {
        CRegKey classes;
        OpenClasses(perUser, classes);
        for (const ClassRow& row : kClasses)
        {
            SCOPED_TRACE(row.name);
            // For example, OutlookConnector gets the ProgID with the library's prefix, the
            // versioned form ending in ".1", and the description "OutlookConnector Class".
            const std::wstring progId = std::wstring(L"OVOutlookPlugin.") + row.name;
            const std::wstring description = std::wstring(row.name) + L" Class";
            const std::wstring classKey = std::wstring(L"CLSID\\") + row.clsidText;
            EXPECT_EQ(description, Value(classes, progId + L".1"));
            EXPECT_EQ(row.clsidText, Value(classes, progId + L".1\\CLSID"));
            EXPECT_EQ(description, Value(classes, progId));
            EXPECT_EQ(row.clsidText, Value(classes, progId + L"\\CLSID"));
            // CurVer links the version-independent ProgID to the ".1" one, and both resolve to the
            // same class id.
            EXPECT_EQ(progId + L".1", Value(classes, progId + L"\\CurVer"));
            EXPECT_EQ(description, Value(classes, classKey));
            EXPECT_EQ(progId + L".1", Value(classes, classKey + L"\\ProgID"));
            EXPECT_EQ(progId, Value(classes, classKey + L"\\VersionIndependentProgID"));
            // The in-process server entry must be the loaded library's own path.
            EXPECT_EQ(MernowPath(), Value(classes, classKey + L"\\InprocServer32"));
            EXPECT_EQ(row.threadingModel ? row.threadingModel : L"<missing>",
                      Value(classes, classKey + L"\\InprocServer32", L"ThreadingModel"));
            EXPECT_EQ(row.programmable, KeyExists(classes, classKey + L"\\Programmable"));
            EXPECT_EQ(kLibId, Value(classes, classKey + L"\\TypeLib"));
        }
        EXPECT_EQ(L"OVOutlookPlugin", Value(classes, kAppIdKey));
        // The AppID key named after the DLL points to the application identifier, which has its
        // own key with the name as default value.
        EXPECT_EQ(L"{BC72F744-EAAE-4707-8E77-7237F9802AD0}",
                  Value(classes, L"AppID\\OVOutlookPlugin.DLL", L"AppID"));
    }

    // Nothing of the add-in in that classes root, but the shared roots.
    static void ExpectUnregistered(bool perUser)
    {
        CRegKey classes;
        OpenClasses(perUser, classes);
        for (const ClassRow& row : kClasses)
        {
            SCOPED_TRACE(row.name);
            const std::wstring progId = std::wstring(L"OVOutlookPlugin.") + row.name;
            EXPECT_FALSE(KeyExists(classes, progId));
            EXPECT_FALSE(KeyExists(classes, progId + L".1"));
            EXPECT_FALSE(KeyExists(classes, std::wstring(L"CLSID\\") + row.clsidText));
        }
        EXPECT_FALSE(KeyExists(classes, kAppIdKey));
        EXPECT_FALSE(KeyExists(classes, L"AppID\\OVOutlookPlugin.DLL"));
        // The shared CLSID root is checked only when the classes root could be opened at all.
        if (classes)
        {
            // Unregistering must remove the library's own entries without touching the shared
            // CLSID root.
            EXPECT_TRUE(KeyExists(classes, L"CLSID"));
        }
    }

    CComInitialize m_com;
    CMernowLibrary m_library;
};

TEST_F(RegistrationTest, Regsvr32RegistersEveryClassTheAppIdAndTheTypeLibrary)
{
    // /s keeps regsvr32 silent, and exit code 0 means success.
    ASSERT_EQ(0, RunRegsvr32(L"/s"));
    ExpectRegistered(false);
    // A machine-wide registration writes nothing to the current user's classes.
    ExpectUnregistered(true);
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, std::wstring(L"TypeLib\\") + kLibId + L"\\1.0"));
    CLSID found = {};
    EXPECT_EQ(S_OK, ::CLSIDFromProgID(L"OVOutlookPlugin.OutlookConnector", &found));
    EXPECT_TRUE(IsEqualCLSID(CLSID_OutlookConnector, found));
    EXPECT_EQ(S_OK, ::CLSIDFromProgID(L"OVOutlookPlugin.KivoSchedulerProxy.1", &found));
    // The stored class id uses lower-case hex digits, and the ProgID still resolves to the same
    // class.
    EXPECT_TRUE(IsEqualCLSID(CLSID_KivoSchedulerProxy, found)) << "the lower-case spelling names the class";

    // /u /s removes the registration, including the type library's version key.
    ASSERT_EQ(0, RunRegsvr32(L"/u /s"));
    ExpectUnregistered(false);
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, std::wstring(L"TypeLib\\") + kLibId + L"\\1.0"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, L"AppID")) << "the shared root stays";
}

// Install passes the command line to the library's install entry. "user" in any case selects the
// current user, while "username" is not the whole word and goes machine-wide.
TEST_F(RegistrationTest, OnlyTheWholeWordUserRegistersForTheCurrentUser)
{
    struct Case
    {
        const wchar_t* commandLine;
        bool perUser;
    };
    const Case cases[] = {{L"user", true}, {L"USER", true}, {L"username", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.commandLine);
        ASSERT_EQ(S_OK, m_library.Install(TRUE, c.commandLine));
        ExpectRegistered(c.perUser);
        ExpectUnregistered(!c.perUser);
        // Uninstalling with the same command line must clear the same root that installing wrote.
        ASSERT_EQ(S_OK, m_library.Install(FALSE, c.commandLine));
        ExpectUnregistered(c.perUser);
    }
}

TEST_F(RegistrationTest, EveryClassIsServedAndTheLockCountDecidesUnloading)
{
    // Loading the add-in library must not load the resource library by itself.
    EXPECT_EQ(nullptr, ::GetModuleHandleW(L"Quarn.dll"))
        << "loading the add-in leaves the resource library alone";
    // With no objects alive and no lock held, the library may be unloaded.
    EXPECT_EQ(S_OK, m_library.CanUnloadNow());

    std::vector<CComPtr<IDispatch>> objects;
    for (const ClassRow& row : kClasses)
    {
        SCOPED_TRACE(row.name);
        CComPtr<IClassFactory> factory;
        ASSERT_EQ(S_OK, m_library.GetClassObject(*row.clsid, IID_IClassFactory,
                                                 reinterpret_cast<void**>(&factory)));
        CComPtr<IDispatch> object;
        // Every class must be creatable as IDispatch and must give type information at index 0.
        ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object)));
        UINT typeInfoCount = 0;
        EXPECT_EQ(S_OK, object->GetTypeInfoCount(&typeInfoCount));
        CComPtr<ITypeInfo> info;
        EXPECT_EQ(S_OK, object->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info))
            << "described by the type library";
        objects.push_back(object);
    }
    // The live objects keep the library loaded; clearing the vector releases them.
    EXPECT_EQ(S_FALSE, m_library.CanUnloadNow());
    objects.clear();
    EXPECT_EQ(S_OK, m_library.CanUnloadNow());

    CComPtr<IClassFactory> factory;
    ASSERT_EQ(S_OK, m_library.GetClassObject(CLSID_OutlookConnector, IID_IClassFactory,
                                             reinterpret_cast<void**>(&factory)));
    // The lock is counted by the library, not by the factory. After releasing the factory the
    // answer stays S_FALSE, and a second factory object can remove the lock.
    EXPECT_EQ(S_OK, factory->LockServer(TRUE));
    factory.Release();
    EXPECT_EQ(S_FALSE, m_library.CanUnloadNow());
    ASSERT_EQ(S_OK, m_library.GetClassObject(CLSID_OutlookConnector, IID_IClassFactory,
                                             reinterpret_cast<void**>(&factory)));
    EXPECT_EQ(S_OK, factory->LockServer(FALSE));
    factory.Release();
    EXPECT_EQ(S_OK, m_library.CanUnloadNow());

    CComPtr<IClassFactory> none;
    // An interface id used as a class id is not served and gives CLASS_E_CLASSNOTAVAILABLE.
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, m_library.GetClassObject(IID_IRibbonCtrlService, IID_IClassFactory,
                                                                  reinterpret_cast<void**>(&none)));
}

// The interfaces the type library describes, and those it leaves out.
TEST(MernowTypeLibrary, DescribesTheAddinsInterfacesAndClasses)
{
    CComPtr<ITypeLib> library;
    // REGKIND_NONE loads the type library from the file without registering it, so this test does
    // not depend on regsvr32.
    ASSERT_EQ(S_OK, ::LoadTypeLibEx(MernowPath().c_str(), REGKIND_NONE, &library));
    TLIBATTR* attributes = nullptr;
    ASSERT_EQ(S_OK, library->GetLibAttr(&attributes));
    EXPECT_TRUE(IsEqualGUID(LIBID_MernowLib, attributes->guid));
    // Version 1.0 matches the TypeLib\{...}\1.0 key the registration writes.
    EXPECT_EQ(1, attributes->wMajorVerNum);
    EXPECT_EQ(0, attributes->wMinorVerNum);
    library->ReleaseTLibAttr(attributes);

    for (const ClassRow& row : kClasses)
    {
        CComPtr<ITypeInfo> info;
        // Each class in the table must have a coclass description in the library.
        EXPECT_EQ(S_OK, library->GetTypeInfoOfGuid(*row.clsid, &info)) << row.name;
    }

    struct InterfaceRow
    {
        const IID* iid;
        const wchar_t* name;
        bool dual;
    };
    // Each described interface, with whether it must carry the dual flag.
    const InterfaceRow described[] = {
        {&IID_IOutlookConnector, L"IOutlookConnector", false},
        {&IID_IAppService, L"IAppService", false},
        {&IID_IKivoApp, L"IKivoApp", false},
        {&IID_IExpEventsMan, L"IExpEventsMan", false},
        {&IID_IExpEvents, L"IExpEvents", false},
        {&IID_IExplorerService, L"IExplorerService", true},
        {&IID_IKivoExp, L"IKivoExp", false},
        {&IID_IAppointmentService, L"IAppointmentService", true},
        {&IID_IMyApptEvents, L"IMyApptEvents", true},
        {&IID_IMyMailEvents, L"IMyMailEvents", true},
        {&IID_IKivoAppt, L"IKivoAppt", true},
        {&IID_IKivoSchedulerProxy, L"IKivoSchedulerProxy", true},
        {&IID_IKivoUserProfileProxy, L"IKivoUserProfileProxy", true},
    };
    for (const InterfaceRow& row : described)
    {
        SCOPED_TRACE(row.name);
        CComPtr<ITypeInfo> info;
        ASSERT_EQ(S_OK, library->GetTypeInfoOfGuid(*row.iid, &info));
        TYPEATTR* type = nullptr;
        ASSERT_EQ(S_OK, info->GetTypeAttr(&type));
        EXPECT_EQ(row.dual, (type->wTypeFlags & TYPEFLAG_FDUAL) != 0);
        info->ReleaseTypeAttr(type);
        CComBSTR name;
        // MEMBERID_NIL asks for the interface's own name rather than a member's.
        ASSERT_EQ(S_OK, info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr));
        EXPECT_EQ(CComBSTR(row.name), name);
    }

    // These interfaces must be absent from the type library.
    const IID* vtableOnly[] = {&IID_ICustApp,  &IID_ICustAdviser, &IID_ICustCtrl,
                               &IID_ICustAppt, &IID_ICustExp,     &IID_IRibbonCtrlService};
    for (const IID* iid : vtableOnly)
    {
        CComPtr<ITypeInfo> info;
        EXPECT_NE(S_OK, library->GetTypeInfoOfGuid(*iid, &info));
    }

    // The ribbon callbacks, by name and DISPID.
    CComPtr<ITypeInfo> connector;
    ASSERT_EQ(S_OK, library->GetTypeInfoOfGuid(IID_IOutlookConnector, &connector));
    const wchar_t* callbacks[] = {L"OnGetVisible", L"OnLoadImage", L"OnDefaultAction", L"OnRibbonLoaded"};
    // The DISPIDs 1 to 4 are expected in the order of the callbacks array, so id - 1 indexes the
    // name.
    for (DISPID id = 1; id <= 4; ++id)
    {
        // GetIDsOfNames takes a non-const LPOLESTR, hence the cast; the name is only read.
        LPOLESTR name = const_cast<LPOLESTR>(callbacks[id - 1]);
        MEMBERID found = DISPID_UNKNOWN;
        EXPECT_EQ(S_OK, connector->GetIDsOfNames(&name, 1, &found)) << callbacks[id - 1];
        EXPECT_EQ(id, found) << callbacks[id - 1];
    }
}
} // namespace
