// IDispatch from our own type library (the tests' server's dual interface) and the
// late-binding helpers that call an object model by name.
#include <gtest/gtest.h>

#include "testing/TestComServer.h"

namespace
{
class ComDispatchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // COM must be initialized on this thread before the server is loaded and the object
        // created; each assert stops the test before a later step can use what failed.
        ASSERT_TRUE(SUCCEEDED(m_com.Result()));
        ASSERT_TRUE(m_server.Load());
        ASSERT_EQ(S_OK, m_server.Create(CLSID_TestCalc, &m_calc));
    }

    CComInitialize m_com;
    CTestComServer m_server;
    CComPtr<IDispatch> m_calc;
};

TEST_F(ComDispatchTest, TypeInformationComesFromTheEmbeddedLibrary)
{
    UINT count = 0;
    ASSERT_EQ(S_OK, m_calc->GetTypeInfoCount(&count));
    // The dual interface has exactly one type info, at index 0; index 1 is out of range below.
    EXPECT_EQ(1u, count);

    CComPtr<ITypeInfo> info;
    ASSERT_EQ(S_OK, m_calc->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info));
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(S_OK, info->GetTypeAttr(&attributes));
    EXPECT_TRUE(IsEqualIID(IID_ITestCalc, attributes->guid));
    // The attribute block belongs to the type info and is handed back with ReleaseTypeAttr rather
    // than freed.
    info->ReleaseTypeAttr(attributes);
    CComPtr<ITypeInfo> none;
    EXPECT_EQ(DISP_E_BADINDEX, m_calc->GetTypeInfo(1, LOCALE_USER_DEFAULT, &none));

    struct Case
    {
        const wchar_t* name;
        DISPID id;
    };
    // Lookup ignores case: "name" finds Name and "JOIN" finds Join; the expected ids are the ones
    // the type library assigns.
    const Case cases[] = {{L"Sum", 1}, {L"name", 2}, {L"Item", 3}, {L"JOIN", 4}, {L"Child", 6}};
    for (const Case& c : cases)
    {
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(S_OK, DispGetIdOfName(m_calc, c.name, &id)) << c.name;
        EXPECT_EQ(c.id, id) << c.name;
    }
    DISPID id = 0;
    EXPECT_EQ(DISP_E_UNKNOWNNAME, DispGetIdOfName(m_calc, L"Missing", &id));
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Sum")};
    // The riid of GetIDsOfNames is reserved and must be IID_NULL; passing the interface's own IID
    // is rejected.
    EXPECT_EQ(DISP_E_UNKNOWNINTERFACE, m_calc->GetIDsOfNames(IID_ITestCalc, names, 1, 0, &id));
}

TEST_F(ComDispatchTest, CallsMethodsAndPropertiesByName)
{
    CComVariant result;
    ASSERT_EQ(S_OK, DispCallMethod(m_calc, L"Sum", {CComVariant(40), CComVariant(2)}, &result));
    // Sum returns a VT_I4, so 40 + 2 is compared as the long 42.
    EXPECT_TRUE(result == CComVariant(42L));

    // Arguments keep their order: "ab" + "cd", not the reverse.
    ASSERT_EQ(S_OK, DispCallMethod(m_calc, L"Join", {CComVariant(L"ab"), CComVariant(L"cd")}, &result));
    EXPECT_TRUE(result == CComVariant(L"abcd"));

    ASSERT_EQ(S_OK, DispGetProperty(m_calc, L"Name", &result));
    EXPECT_TRUE(result == CComVariant(L"calc"));
    ASSERT_EQ(S_OK, DispPutProperty(m_calc, L"Name", CComVariant(L"renamed")));
    ASSERT_EQ(S_OK, DispGetProperty(m_calc, L"Name", &result));
    EXPECT_TRUE(result == CComVariant(L"renamed"));

    // The index 2 is passed as the property's argument; the getter answers with "item2".
    ASSERT_EQ(S_OK, DispGetIndexedProperty(m_calc, L"Item", CComVariant(2), &result));
    EXPECT_TRUE(result == CComVariant(L"item2"));

    // Numbers given as text are converted by the type information, as script would.
    ASSERT_EQ(S_OK, DispCallMethod(m_calc, L"Sum", {CComVariant(L"1"), CComVariant(2)}, &result));
    EXPECT_TRUE(result == CComVariant(3L));
    EXPECT_EQ(S_OK, DispCallMethod(m_calc, L"Sum", {CComVariant(1), CComVariant(2)}))
        << "the result may be left out";
}

TEST_F(ComDispatchTest, FollowsPropertyPaths)
{
    CComVariant result;
    // A path is split at dots and each segment is a property get on the object the previous one
    // returned: Child, then Name on that child.
    ASSERT_EQ(S_OK, DispGetPath(m_calc, L"Child.Name", &result));
    EXPECT_TRUE(result == CComVariant(L"child"));
    ASSERT_EQ(S_OK, DispGetPath(m_calc, L"Child.Child.Name", &result));
    EXPECT_TRUE(result == CComVariant(L"child"));

    CComPtr<IDispatch> child;
    ASSERT_EQ(S_OK, DispGetDispatch(m_calc, L"Child", &child));
    EXPECT_FALSE(child.IsEqualObject(m_calc));
    CComPtr<IDispatch> notAnObject;
    // Name yields a string, not an object, so it is a type mismatch and the out pointer is left
    // null.
    EXPECT_EQ(DISP_E_TYPEMISMATCH, DispGetDispatch(m_calc, L"Name", &notAnObject));
    EXPECT_EQ(nullptr, notAnObject.p);

    EXPECT_EQ(DISP_E_TYPEMISMATCH, DispGetPath(m_calc, L"Name.Length", &result));
    EXPECT_EQ(DISP_E_UNKNOWNNAME, DispGetPath(m_calc, L"Child.Nothing", &result));
    // An empty segment between two dots is reported as an invalid argument rather than an unknown
    // name.
    EXPECT_EQ(E_INVALIDARG, DispGetPath(m_calc, L"Child..Name", &result));
}

TEST_F(ComDispatchTest, ReportsFailuresAsHResults)
{
    // Starts non-empty so the unknown-name call below can show the result is cleared even when the
    // call fails.
    CComVariant result(L"old");
    // The method's own failure, not the generic exception code.
    EXPECT_EQ(E_ACCESSDENIED, DispCallMethod(m_calc, L"Fail", {}, &result));
    EXPECT_EQ(DISP_E_UNKNOWNNAME, DispCallMethod(m_calc, L"Nothing", {}, &result));
    EXPECT_EQ(VT_EMPTY, V_VT(&result)) << "the result was released before the call";
    // One argument for the two-parameter Sum is a count error; "one", unlike "1" earlier, cannot
    // be converted to a number.
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, DispCallMethod(m_calc, L"Sum", {CComVariant(1)}, &result));
    EXPECT_EQ(DISP_E_TYPEMISMATCH,
              DispCallMethod(m_calc, L"Sum", {CComVariant(L"one"), CComVariant(2)}, &result));
    EXPECT_EQ(DISP_E_BADINDEX, DispGetIndexedProperty(m_calc, L"Item", CComVariant(9), &result));
    // Each of the three pointer arguments, when null, gives E_POINTER.
    EXPECT_EQ(E_POINTER, DispGetProperty(nullptr, L"Name", &result));
    EXPECT_EQ(E_POINTER, DispGetProperty(m_calc, nullptr, &result));
    EXPECT_EQ(E_POINTER, DispGetProperty(m_calc, L"Name", nullptr));

    // No arguments and no named arguments; Invoke also requires IID_NULL, as GetIDsOfNames does.
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    EXPECT_EQ(DISP_E_UNKNOWNINTERFACE,
              m_calc->Invoke(2, IID_ITestCalc, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr));
}
} // namespace
