// The type library inside the library: identifiers, version, and each interface's methods in slot
// order with their parameter types and directions; the enumerations and classes.
#include "testing/OstrelLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// One parameter as the library must declare it; ExpectMethod compares the name with GetNames, and
// the type, pointee and flags with the parameter's ELEMDESC.
struct Parameter
{
    std::wstring name;
    VARTYPE type;    // for a pointer, the type it points to is in `pointee`
    VARTYPE pointee; // VT_EMPTY when type is no pointer
    USHORT flags;    // PARAMFLAG_*
};

// Parameters are in declaration order: the method's name must be GetNames entry 0, and parameter p
// must be entry p + 1.
struct Method
{
    std::wstring name;
    std::vector<Parameter> parameters;
};

// Flags are compared for equality, not as a mask, so GetActionError's parameter must carry both
// out and retval; a plain Out there fails.
constexpr USHORT In = PARAMFLAG_FIN;
constexpr USHORT Out = PARAMFLAG_FOUT;
constexpr USHORT OutRetval = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;

// What the add-in compiles against: every slot, name, type and direction.
const std::vector<Method> kScheduler = {
    {L"SetMeetingInfo", {{L"kivoInfo", VT_BSTR, VT_EMPTY, In}, {L"apptInfo", VT_BSTR, VT_EMPTY, In}}},
    {L"GetMeetingInfo", {{L"hWndParent", VT_I8, VT_EMPTY, In}, {L"lpbstrMeetingInfo", VT_PTR, VT_BSTR, Out}}},
    {L"Commit", {{L"hWndParent", VT_I8, VT_EMPTY, In}, {L"bDlgShowType", VT_USERDEFINED, VT_EMPTY, In}}},
    {L"Delete", {{L"hWndParent", VT_I8, VT_EMPTY, In}}},
    {L"Advise", {{L"pSink", VT_UNKNOWN, VT_EMPTY, In}}},
    {L"UnAdvise", {}},
    {L"GetActionError", {{L"lpbstrError", VT_PTR, VT_BSTR, OutRetval}}},
    {L"WarningAsNeeded", {{L"msgid", VT_I4, VT_EMPTY, In}}},
};

// Table order is vtable order: entry i must sit in slot 3 + i, so inserting a method anywhere but
// the end shifts every later slot.
const std::vector<Method> kUserProfile = {
    {L"StartGet", {{L"hWndParent", VT_I8, VT_EMPTY, In}, {L"bSilent", VT_BOOL, VT_EMPTY, In}}},
    {L"GetUserConfig", {{L"lpbstrUserProfile", VT_PTR, VT_BSTR, OutRetval}}},
    {L"Advise", {{L"pSink", VT_UNKNOWN, VT_EMPTY, In}}},
    {L"UnAdvise", {}},
    {L"Init", {{L"customInfo", VT_BSTR, VT_EMPTY, In}}},
};

// sinkType's type is only checked as VT_USERDEFINED here; InterfacesAnswerTheirSlots checks which
// enumeration it names.
const std::vector<Method> kSink = {
    {L"Notify", {{L"sinkType", VT_USERDEFINED, VT_EMPTY, In}, {L"more", VT_BSTR, VT_EMPTY, In}}},
};

// Each test loads its own copy of the library file, and REGKIND_NONE leaves the registry
// untouched.
class TypeLibraryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test runs against a null m_library.
        ASSERT_EQ(S_OK, LoadTypeLibEx(ostrel_testing::OstrelPath().c_str(), REGKIND_NONE, &m_library));
    }

    // MEMBERID_NIL asks for the type's own name, and a member id asks for that member's name. The
    // result of GetDocumentation is ignored, so both a failure and a missing name give an empty
    // string.
    std::wstring NameOf(ITypeInfo* info, MEMBERID member = MEMBERID_NIL)
    {
        CComBSTR name;
        info->GetDocumentation(member, &name, nullptr, nullptr, nullptr);
        return name.m_str ? name.m_str : L"";
    }

    std::wstring ReferencedName(ITypeInfo* info, HREFTYPE reference)
    {
        CComPtr<ITypeInfo> referenced;
        if (FAILED(info->GetRefTypeInfo(reference, &referenced)))
            return L"<none>";
        return NameOf(referenced);
    }

    // Checks that the IID resolves to a vtable-only interface with the given name, deriving
    // directly from IUnknown, and that its functions match the table one by one.
    void ExpectInterface(const IID& iid, const wchar_t* name, const std::vector<Method>& methods)
    {
        SCOPED_TRACE(name);
        CComPtr<ITypeInfo> info;
        ASSERT_EQ(S_OK, m_library->GetTypeInfoOfGuid(iid, &info));
        EXPECT_EQ(name, NameOf(info));
        TYPEATTR* attributes = nullptr;
        ASSERT_EQ(S_OK, info->GetTypeAttr(&attributes));
        EXPECT_EQ(TKIND_INTERFACE, attributes->typekind) << "no dispatch interface";
        // Both flags must be clear: a dual or dispatchable interface would fail here even though
        // its typekind is still TKIND_INTERFACE.
        EXPECT_EQ(0, attributes->wTypeFlags & (TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE));
        EXPECT_EQ(1, attributes->cImplTypes);
        // cFuncs is copied out because the attributes must not be read after ReleaseTypeAttr.
        const size_t count = attributes->cFuncs;
        info->ReleaseTypeAttr(attributes);
        HREFTYPE base = 0;
        ASSERT_EQ(S_OK, info->GetRefTypeOfImplType(0, &base));
        EXPECT_EQ(L"IUnknown", ReferencedName(info, base));

        // The count is asserted before the loop so that methods[i] is never indexed past the
        // table's end.
        ASSERT_EQ(methods.size(), count);
        for (size_t i = 0; i < count; ++i)
            ExpectMethod(info, static_cast<UINT>(i), methods[i]);
    }

    void ExpectMethod(ITypeInfo* info, UINT index, const Method& method)
    {
        SCOPED_TRACE(method.name);
        FUNCDESC* function = nullptr;
        ASSERT_EQ(S_OK, info->GetFuncDesc(index, &function));
        // The first own method is slot 3, after IUnknown's three.
        EXPECT_EQ(static_cast<SHORT>((3 + index) * sizeof(void*)), function->oVft);
        EXPECT_EQ(FUNC_PUREVIRTUAL, function->funckind);
        EXPECT_EQ(INVOKE_FUNC, function->invkind);
        EXPECT_EQ(CC_STDCALL, function->callconv);
        // Every method returns HRESULT at the vtable level, including those whose out parameter is
        // marked retval.
        EXPECT_EQ(VT_HRESULT, function->elemdescFunc.tdesc.vt);

        // Room for the method name plus seven parameters; the largest table here has two
        // parameters, so at most three names come back.
        BSTR names[8] = {};
        UINT found = 0;
        ASSERT_EQ(S_OK, info->GetNames(function->memid, names, 8, &found));
        ASSERT_GE(found, 1u);
        EXPECT_EQ(method.name, names[0]);
        ASSERT_EQ(method.parameters.size(), static_cast<size_t>(function->cParams));
        // A parameter without a name in the library makes found smaller than the parameter count
        // plus one, and this fails.
        ASSERT_EQ(method.parameters.size() + 1, found);
        for (size_t p = 0; p < method.parameters.size(); ++p)
        {
            const Parameter& expected = method.parameters[p];
            const ELEMDESC& element = function->lprgelemdescParam[p];
            SCOPED_TRACE(expected.name);
            EXPECT_EQ(expected.name, names[p + 1]);
            EXPECT_EQ(expected.type, element.tdesc.vt);
            // lptdesc is read only for VT_PTR, because the tdesc union holds a pointer description
            // only in that case.
            if (expected.type == VT_PTR)
            {
                EXPECT_EQ(expected.pointee, element.tdesc.lptdesc->vt);
            }
            EXPECT_EQ(expected.flags, element.paramdesc.wParamFlags);
        }
        // GetNames hands over each of the found strings, and they are freed here.
        for (UINT n = 0; n < found; ++n)
            SysFreeString(names[n]);
        info->ReleaseFuncDesc(function);
    }

    // Scans every type by name. This finds the enumerations, which are not looked up by GUID here,
    // and returns null when no type matches.
    CComPtr<ITypeInfo> FindByName(const wchar_t* name)
    {
        for (UINT i = 0; i < m_library->GetTypeInfoCount(); ++i)
        {
            CComPtr<ITypeInfo> info;
            if (SUCCEEDED(m_library->GetTypeInfo(i, &info)) && NameOf(info) == name)
                return info;
        }
        return nullptr;
    }

    CComPtr<ITypeLib> m_library;
};

// Checks the compiled-in LIBID, version 1.0, and the library's own name; GetDocumentation with -1
// documents the library rather than one of its types.
TEST_F(TypeLibraryTest, LibraryIdentity)
{
    TLIBATTR* attributes = nullptr;
    ASSERT_EQ(S_OK, m_library->GetLibAttr(&attributes));
    EXPECT_TRUE(IsEqualGUID(LIBID_KivoSchedulerLib, attributes->guid));
    EXPECT_EQ(1, attributes->wMajorVerNum);
    EXPECT_EQ(0, attributes->wMinorVerNum);
    m_library->ReleaseTLibAttr(attributes);
    CComBSTR name;
    ASSERT_EQ(S_OK, m_library->GetDocumentation(-1, &name, nullptr, nullptr, nullptr));
    EXPECT_EQ(std::wstring(L"KivoSchedulerLib"), name.m_str);
    // Comparing against a literal means that changing the header's GUID alone also fails the test.
    const GUID libid = {0xC4A1D137, 0x666F, 0x493E, {0x8E, 0xE3, 0x55, 0xBC, 0x3B, 0x4D, 0x66, 0xEF}};
    EXPECT_TRUE(IsEqualGUID(libid, LIBID_KivoSchedulerLib));
}

TEST_F(TypeLibraryTest, InterfacesAnswerTheirSlots)
{
    ExpectInterface(IID_IKivoScheduler, L"IKivoScheduler", kScheduler);
    ExpectInterface(IID_IKivoUserProfile, L"IKivoUserProfile", kUserProfile);
    ExpectInterface(IID_IKivoSchedulerSink, L"IKivoSchedulerSink", kSink);

    // The enumerated parameters name their enumerations.
    CComPtr<ITypeInfo> scheduler;
    ASSERT_EQ(S_OK, m_library->GetTypeInfoOfGuid(IID_IKivoScheduler, &scheduler));
    FUNCDESC* commit = nullptr;
    // Index 2 is Commit in kScheduler; its parameter 1 is VT_USERDEFINED, so tdesc.hreftype is the
    // valid member of the union.
    ASSERT_EQ(S_OK, scheduler->GetFuncDesc(2, &commit));
    EXPECT_EQ(L"SETTING_DIALOG_SHOW_TYPE",
              ReferencedName(scheduler, commit->lprgelemdescParam[1].tdesc.hreftype));
    scheduler->ReleaseFuncDesc(commit);
    CComPtr<ITypeInfo> sink;
    ASSERT_EQ(S_OK, m_library->GetTypeInfoOfGuid(IID_IKivoSchedulerSink, &sink));
    FUNCDESC* notify = nullptr;
    // Index 0 is Notify; its parameter 0, sinkType, is the user-defined one.
    ASSERT_EQ(S_OK, sink->GetFuncDesc(0, &notify));
    EXPECT_EQ(L"SINK_TYPE", ReferencedName(sink, notify->lprgelemdescParam[0].tdesc.hreftype));
    sink->ReleaseFuncDesc(notify);
}

TEST_F(TypeLibraryTest, Enumerations)
{
    struct Enumeration
    {
        const wchar_t* name;
        std::vector<std::pair<std::wstring, LONG>> values;
    };
    const Enumeration enumerations[] = {
        {L"SETTING_DIALOG_SHOW_TYPE",
         {{L"SHOW_SETTING_ANYWAY", 1}, {L"NOT_SHOW_SETTING", 2}, {L"SHOW_SETTING_AS_NEEDED", 3}}},
        {L"SINK_TYPE", {{L"GET_USER_PROFILE_DONE", 1}}},
    };
    for (const Enumeration& enumeration : enumerations)
    {
        SCOPED_TRACE(enumeration.name);
        CComPtr<ITypeInfo> info = FindByName(enumeration.name);
        ASSERT_NE(nullptr, info.p);
        TYPEATTR* attributes = nullptr;
        ASSERT_EQ(S_OK, info->GetTypeAttr(&attributes));
        EXPECT_EQ(TKIND_ENUM, attributes->typekind);
        // The count is asserted before the loop, so every GetVarDesc index exists and no library
        // value is left unchecked.
        ASSERT_EQ(enumeration.values.size(), static_cast<size_t>(attributes->cVars));
        info->ReleaseTypeAttr(attributes);
        for (UINT i = 0; i < enumeration.values.size(); ++i)
        {
            VARDESC* variable = nullptr;
            ASSERT_EQ(S_OK, info->GetVarDesc(i, &variable));
            EXPECT_EQ(enumeration.values[i].first, NameOf(info, variable->memid));
            // Each constant must be stored as a VT_I4 variant, compared in declaration order with
            // the value the table gives it.
            EXPECT_EQ(VT_I4, V_VT(variable->lpvarValue));
            EXPECT_EQ(enumeration.values[i].second, V_I4(variable->lpvarValue));
            info->ReleaseVarDesc(variable);
        }
    }
    // The header's constants must equal the values the library declares.
    EXPECT_EQ(1, SHOW_SETTING_ANYWAY);
    EXPECT_EQ(2, NOT_SHOW_SETTING);
    EXPECT_EQ(3, SHOW_SETTING_AS_NEEDED);
    EXPECT_EQ(1, GET_USER_PROFILE_DONE);
}

// Each class must be a coclass with exactly one implemented interface, which is marked as its
// default.
TEST_F(TypeLibraryTest, Classes)
{
    struct Class
    {
        const CLSID* clsid;
        const wchar_t* name;
        const wchar_t* defaultInterface;
    };
    const Class classes[] = {
        {&CLSID_KivoScheduler, L"KivoScheduler", L"IKivoScheduler"},
        {&CLSID_KivoUserProfile, L"KivoUserProfile", L"IKivoUserProfile"},
        {&CLSID_KivoSchedulerSink, L"KivoSchedulerSink", L"IKivoSchedulerSink"},
    };
    for (const Class& c : classes)
    {
        SCOPED_TRACE(c.name);
        CComPtr<ITypeInfo> info;
        ASSERT_EQ(S_OK, m_library->GetTypeInfoOfGuid(*c.clsid, &info));
        EXPECT_EQ(c.name, NameOf(info));
        TYPEATTR* attributes = nullptr;
        ASSERT_EQ(S_OK, info->GetTypeAttr(&attributes));
        EXPECT_EQ(TKIND_COCLASS, attributes->typekind);
        EXPECT_EQ(1, attributes->cImplTypes);
        info->ReleaseTypeAttr(attributes);
        HREFTYPE reference = 0;
        ASSERT_EQ(S_OK, info->GetRefTypeOfImplType(0, &reference));
        EXPECT_EQ(c.defaultInterface, ReferencedName(info, reference));
        INT flags = 0;
        ASSERT_EQ(S_OK, info->GetImplTypeFlags(0, &flags));
        // Only the default bit is required; other implementation flags, such as source, are not
        // checked.
        EXPECT_TRUE(flags & IMPLTYPEFLAG_FDEFAULT);
    }
    // Only these two class IDs are compared against literals; the sink class is checked by name
    // and interface alone.
    const CLSID scheduler = {0xDB97AFBD, 0xD8EB, 0x4529, {0xAE, 0x23, 0xE7, 0x8E, 0x23, 0xA5, 0xEB, 0x8C}};
    const CLSID profile = {0x7B935359, 0x3BEF, 0x494B, {0x98, 0x8A, 0x0A, 0xFE, 0x4A, 0x46, 0xA0, 0x81}};
    EXPECT_TRUE(IsEqualGUID(scheduler, CLSID_KivoScheduler));
    EXPECT_TRUE(IsEqualGUID(profile, CLSID_KivoUserProfile));
}

} // namespace
