// The dynamic dispatch base: names, DISPIDs, call kinds, arguments and the failures a real
// automation object reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/host/DynamicDispatch.h"
#include "testing/host/HostIds.h"

namespace
{
using namespace simhost;

// These are the typed interface the thing answers and the event interface its connection point
// offers.
const IID kThingIid = HostIid(0x00063999);
const IID kThingEvents = HostIid(0x00063998);

class CThing : public CDynamicDispatchT<>
{
public:
    CThing()
    {
        // QueryInterface for this IID hands back the dispatch itself.
        AnswerInterface(kThingIid);
        // events is a member initialised before the constructor body runs, so its address is ready
        // to offer here.
        OfferEvents(&events);
        // The getter returns the text and the setter converts the value into name. Registering
        // both makes the member writable.
        AddProperty(
            L"Name",
            [this](CDispCallArgs&, CComVariant& out) {
                out = name.c_str();
                return S_OK;
            },
            [this](CDispCallArgs&, const VARIANT& value) { return CDispCallArgs::ToText(value, name); });
        // Only a getter is registered, so a put is refused with DISP_E_MEMBERNOTFOUND.
        AddProperty(L"Fixed", [](CDispCallArgs&, CComVariant& out) {
            out = 7L;
            return S_OK;
        });
        // Item(i) and a put with an index.
        AddProperty(
            L"Cell",
            [this](CDispCallArgs& args, CComVariant& out) {
                LONG index = 0;
                HRESULT hr = args.ToLong(0, index);
                if (FAILED(hr))
                    return hr;
                // The index is taken modulo 4, so Cell(6) reads cells[2].
                out = cells[index % 4];
                return S_OK;
            },
            [this](CDispCallArgs& args, const VARIANT& value) {
                LONG index = 0;
                LONG number = 0;
                HRESULT hr = args.ToLong(0, index);
                if (SUCCEEDED(hr))
                    hr = CDispCallArgs::ToLong(value, number);
                if (SUCCEEDED(hr))
                    cells[index % 4] = number;
                return hr;
            },
            1, 1);
        // Add(a, [b]) -> a + b
        AddMethod(
            L"Add",
            [](CDispCallArgs& args, CComVariant& out) {
                LONG a = 0;
                // b defaults to 100 when the second argument is left out or passed as missing, so
                // Add(1) gives 101.
                LONG b = 100;
                HRESULT hr = args.ToLong(0, a);
                if (SUCCEEDED(hr) && args.Has(1))
                    hr = args.ToLong(1, b);
                if (SUCCEEDED(hr))
                    out = a + b;
                return hr;
            },
            1, 2);
        // Raise turns the handler's failure into DISP_E_EXCEPTION, with scode and description in
        // the caller's EXCEPINFO.
        AddMethod(L"Fail",
                  [this](CDispCallArgs&, CComVariant&) { return Raise(E_ACCESSDENIED, L"No way."); });
        // The test expects this exception to be caught and reported as E_FAIL.
        AddMethod(L"Throw", [](CDispCallArgs&, CComVariant&) -> HRESULT { throw 1; });
        // Writes its by-reference argument.
        AddMethod(
            L"Answer",
            [](CDispCallArgs& args, CComVariant&) {
                // GetRaw gives the VARIANT unconverted, so the caller's flag can be written
                // through its pointer. Any other type is a type mismatch.
                VARIANT* target = args.GetRaw(0);
                if (!target || V_VT(target) != (VT_BOOL | VT_BYREF))
                    return DISP_E_TYPEMISMATCH;
                *V_BOOLREF(target) = VARIANT_TRUE;
                return S_OK;
            },
            1, 1);
        // Joins its texts in the order given.
        AddMethod(
            L"Join",
            [](CDispCallArgs& args, CComVariant& out) {
                std::wstring joined;
                // Index 0 is the caller's first argument, though DISPPARAMS stores them last
                // first.
                for (UINT i = 0; i < args.Count(); ++i)
                {
                    std::wstring part;
                    HRESULT hr = args.ToText(i, part);
                    if (FAILED(hr))
                        return hr;
                    joined += part;
                }
                out = joined.c_str();
                return S_OK;
            },
            0, 12);
    }

    // The tests read and set these fields directly to check what puts wrote.
    std::wstring name = L"thing";
    LONG cells[4] = {};
    CConnectionPoint events{this, kThingEvents};
};

class DynamicDispatchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(m_com.Result()));
        ASSERT_EQ(S_OK, CComObject<CThing>::CreateInstance(&m_object));
        m_thing = m_object->GetDispatch();
    }

    // An empty list is passed as a null array with count 0.
    HRESULT Invoke(LPCWSTR name, WORD flags, std::initializer_list<CComVariant> args,
                   VARIANT* result = nullptr)
    {
        return DispInvokeName(m_thing, name, flags, args.size() ? args.begin() : nullptr,
                              static_cast<UINT>(args.size()), result);
    }

    CComInitialize m_com;
    CComObject<CThing>* m_object = nullptr;
    CComPtr<IDispatch> m_thing;
};

TEST_F(DynamicDispatchTest, NamesAreCaseInsensitiveWithStableIds)
{
    DISPID first = DISPID_UNKNOWN;
    DISPID again = DISPID_UNKNOWN;
    ASSERT_EQ(S_OK, DispGetIdOfName(m_thing, L"Name", &first));
    ASSERT_EQ(S_OK, DispGetIdOfName(m_thing, L"nAME", &again));
    EXPECT_EQ(first, again);
    DISPID other = DISPID_UNKNOWN;
    ASSERT_EQ(S_OK, DispGetIdOfName(m_thing, L"Fixed", &other));
    EXPECT_NE(first, other);

    // Registering a name again keeps its DISPID.
    m_object->AddProperty(L"NAME", [](CDispCallArgs&, CComVariant& out) {
        out = L"replaced";
        return S_OK;
    });
    // Registering under another case replaces the handler but keeps the member's DISPID.
    EXPECT_EQ(first, m_object->FindMember(L"name"));
    CComVariant value;
    ASSERT_EQ(S_OK, DispGetProperty(m_thing, L"name", &value));
    EXPECT_TRUE(value == CComVariant(L"replaced"));

    DISPID missing = 0;
    // A failed lookup still sets the id to DISPID_UNKNOWN.
    EXPECT_EQ(DISP_E_UNKNOWNNAME, DispGetIdOfName(m_thing, L"Nope", &missing));
    EXPECT_EQ(DISPID_UNKNOWN, missing);
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Add"), const_cast<LPOLESTR>(L"a")};
    DISPID ids[2] = {};
    // The second name would be an argument name, which is not supported. The method name in front
    // of it is still resolved.
    EXPECT_EQ(DISP_E_UNKNOWNNAME, m_thing->GetIDsOfNames(IID_NULL, names, 2, 0, ids)) << "no named arguments";
    EXPECT_NE(DISPID_UNKNOWN, ids[0]);
    // Only IID_NULL is accepted as the interface argument.
    EXPECT_EQ(DISP_E_UNKNOWNINTERFACE, m_thing->GetIDsOfNames(kThingIid, names, 1, 0, ids));
}

TEST_F(DynamicDispatchTest, CallKindsAndArgumentCounts)
{
    constexpr WORD get = DISPATCH_PROPERTYGET;
    constexpr WORD call = DISPATCH_METHOD;
    constexpr WORD both = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    // VT_ERROR holding DISP_E_PARAMNOTFOUND is how automation passes an omitted optional argument.
    const CComVariant missing = [] {
        CComVariant value;
        V_VT(&value) = VT_ERROR;
        V_ERROR(&value) = DISP_E_PARAMNOTFOUND;
        return value;
    }();
    struct Case
    {
        const wchar_t* what;
        const wchar_t* name;
        WORD flags;
        std::vector<CComVariant> args;
        HRESULT hr;
        long result;
    };
    // Example: "40" is converted to 40, plus 2 gives 42, while "forty" cannot convert. A missing
    // value in the first, required place gives DISP_E_PARAMNOTOPTIONAL, not a count error.
    const Case cases[] = {
        {L"get", L"Fixed", get, {}, S_OK, 7},
        {L"get through both flags", L"Fixed", both, {}, S_OK, 7},
        {L"call of a property", L"Fixed", call, {}, DISP_E_MEMBERNOTFOUND, 0},
        {L"too many for a property", L"Fixed", get, {CComVariant(1)}, DISP_E_BADPARAMCOUNT, 0},
        {L"method", L"Add", call, {CComVariant(1), CComVariant(2)}, S_OK, 3},
        {L"method through both flags", L"Add", both, {CComVariant(1), CComVariant(2)}, S_OK, 3},
        {L"optional left out", L"Add", call, {CComVariant(1)}, S_OK, 101},
        {L"optional passed as missing", L"Add", call, {CComVariant(1), missing}, S_OK, 101},
        {L"get of a method", L"Add", get, {CComVariant(1)}, DISP_E_MEMBERNOTFOUND, 0},
        {L"required missing", L"Add", call, {}, DISP_E_BADPARAMCOUNT, 0},
        {L"required passed as missing", L"Add", call, {missing, CComVariant(1)}, DISP_E_PARAMNOTOPTIONAL, 0},
        {L"too many",
         L"Add",
         call,
         {CComVariant(1), CComVariant(2), CComVariant(3)},
         DISP_E_BADPARAMCOUNT,
         0},
        {L"converted argument", L"Add", call, {CComVariant(L"40"), CComVariant(2)}, S_OK, 42},
        {L"wrong type", L"Add", call, {CComVariant(L"forty")}, DISP_E_TYPEMISMATCH, 0},
        {L"indexed get", L"Cell", get, {CComVariant(1)}, S_OK, 0},
        {L"index missing", L"Cell", get, {}, DISP_E_BADPARAMCOUNT, 0},
    };
    for (const Case& c : cases)
    {
        CComVariant result;
        EXPECT_EQ(c.hr, DispInvokeName(m_thing, c.name, c.flags, c.args.empty() ? nullptr : c.args.data(),
                                       static_cast<UINT>(c.args.size()), &result))
            << c.what;
        // The result is only compared when the call should succeed.
        if (SUCCEEDED(c.hr))
        {
            EXPECT_TRUE(result == CComVariant(c.result)) << c.what;
        }
    }
}

TEST_F(DynamicDispatchTest, PutsNeedTheNamedValueAndAWritableMember)
{
    EXPECT_EQ(S_OK, DispPutProperty(m_thing, L"name", CComVariant(L"renamed")));
    EXPECT_EQ(L"renamed", m_object->name);
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, DispPutProperty(m_thing, L"Fixed", CComVariant(1))) << "read-only";
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, DispPutProperty(m_thing, L"Add", CComVariant(1))) << "a method";

    // Cell(2) = 9: the value is the named argument, the index the positional one.
    DISPID id = m_object->FindMember(L"Cell");
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    V_VT(&args[0]) = VT_I4;
    V_I4(&args[0]) = 9;
    V_VT(&args[1]) = VT_I4;
    V_I4(&args[1]) = 2;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {args, &named, 2, 1};
    EXPECT_EQ(S_OK,
              m_thing->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr));
    EXPECT_EQ(9, m_object->cells[2]);

    // Without the DISPID_PROPERTYPUT name the put finds no value. A method call refuses any named
    // argument.
    DISPPARAMS unnamed = {args, nullptr, 1, 0};
    EXPECT_EQ(DISP_E_PARAMNOTFOUND,
              m_thing->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &unnamed, nullptr, nullptr, nullptr));
    DISPPARAMS namedCall = {args, &named, 2, 1};
    EXPECT_EQ(DISP_E_NONAMEDARGS, m_thing->Invoke(m_object->FindMember(L"Add"), IID_NULL, 0, DISPATCH_METHOD,
                                                  &namedCall, nullptr, nullptr, nullptr));
}

TEST_F(DynamicDispatchTest, FailuresComeBackAsTheyWouldFromAutomation)
{
    // A handler's own failure is an exception with its scode and text.
    DISPID id = m_object->FindMember(L"Fail");
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    EXCEPINFO exception = {};
    ASSERT_EQ(DISP_E_EXCEPTION,
              m_thing->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, &exception, nullptr));
    EXPECT_EQ(E_ACCESSDENIED, exception.scode);
    EXPECT_STREQ(L"No way.", exception.bstrDescription);
    // The caller owns the BSTRs placed in EXCEPINFO and must free them.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    // DispCallMethod unwraps the exception and returns its scode.
    EXPECT_EQ(E_ACCESSDENIED, DispCallMethod(m_thing, L"Fail"));
    EXPECT_EQ(E_FAIL, DispCallMethod(m_thing, L"Throw")) << "an exception never leaves Invoke";
    // An id no member holds is DISPID_UNKNOWN's counterpart on Invoke: DISP_E_MEMBERNOTFOUND.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND,
              m_thing->Invoke(12345, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr));
    EXPECT_EQ(DISP_E_UNKNOWNINTERFACE,
              m_thing->Invoke(id, kThingIid, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr));

    // The position of a mistyped argument, counted as the callee stores them (last first).
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    V_VT(&args[0]) = VT_I4;
    V_I4(&args[0]) = 1;
    V_VT(&args[1]) = VT_BSTR;
    V_BSTR(&args[1]) = SysAllocString(L"x");
    DISPPARAMS params = {args, nullptr, 2, 0};
    UINT bad = 99;
    EXPECT_EQ(DISP_E_TYPEMISMATCH, m_thing->Invoke(m_object->FindMember(L"Add"), IID_NULL, 0, DISPATCH_METHOD,
                                                   &params, nullptr, nullptr, &bad));
    EXPECT_EQ(1u, bad);
    // The BSTR was allocated here, so it is freed here.
    VariantClear(&args[1]);
}

TEST_F(DynamicDispatchTest, ByReferenceArgumentsAndEvents)
{
    VARIANT_BOOL flag = VARIANT_FALSE;
    CComVariant reference;
    // The method writes VARIANT_TRUE through this pointer into flag.
    V_VT(&reference) = VT_BOOL | VT_BYREF;
    V_BOOLREF(&reference) = &flag;
    EXPECT_EQ(S_OK, Invoke(L"Answer", DISPATCH_METHOD, {reference}));
    EXPECT_EQ(VARIANT_TRUE, flag);

    // A VARIANT passed by reference is followed for reading.
    CComVariant inner(5);
    CComVariant outer;
    // The inner 5 is read through the reference, so 5 plus 1 gives 6.
    V_VT(&outer) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&outer) = &inner;
    CComVariant sum;
    EXPECT_EQ(S_OK, Invoke(L"Add", DISPATCH_METHOD, {outer, CComVariant(1)}, &sum));
    EXPECT_TRUE(sum == CComVariant(6));

    // Cancel is handed to every sink, and the last word stands.
    CDispEventSink first(kThingEvents);
    CDispEventSink second(kThingEvents);
    std::vector<std::wstring> seen;
    // Both sinks are bound to DISPID 1, the id fired below. The first sets argument 1, the cancel
    // flag.
    first.Bind(1, [&](CDispEventArgs& args) {
        seen.push_back(args.GetBstr(0));
        args.SetBool(1, VARIANT_TRUE);
        return S_OK;
    });
    second.Bind(1, [&](CDispEventArgs&) {
        seen.push_back(L"second");
        return S_OK;
    });
    ASSERT_EQ(S_OK, first.Advise(m_thing));
    ASSERT_EQ(S_OK, second.Advise(m_thing));
    bool cancelled = false;
    // Sinks run in the order they were advised. The second leaves the flag as the first set it, so
    // cancelled comes back true.
    EXPECT_EQ(S_OK, FireWithCancel(m_object->events, 1, {CComVariant(L"item")}, cancelled));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ((std::vector<std::wstring>{L"item", L"second"}), seen);
    first.Unadvise();
    // Only the second sink remains, and cancelled comes back false though it was true going in.
    EXPECT_EQ(S_OK, FireWithCancel(m_object->events, 1, {CComVariant(L"item")}, cancelled));
    EXPECT_FALSE(cancelled);
}

TEST_F(DynamicDispatchTest, AnswersItsTypedInterfacesWithTheDispatch)
{
    CComPtr<IUnknown> typed;
    // The typed IID gives the same pointer as the dispatch. The container is there because of
    // OfferEvents; an unrelated IID is refused.
    ASSERT_EQ(S_OK, m_thing->QueryInterface(kThingIid, reinterpret_cast<void**>(&typed)));
    EXPECT_EQ(static_cast<IUnknown*>(m_thing.p), typed.p);
    CComQIPtr<IConnectionPointContainer> container(m_thing);
    EXPECT_NE(nullptr, container.p);
    CComPtr<IUnknown> other;
    EXPECT_EQ(E_NOINTERFACE, m_thing->QueryInterface(HostIid(0x00063997), reinterpret_cast<void**>(&other)));
    UINT count = 1;
    // No type information is offered, so the count is 0.
    EXPECT_EQ(S_OK, m_thing->GetTypeInfoCount(&count));
    EXPECT_EQ(0u, count);
}
// The caller's arguments arrive in their order, however many there are.
TEST_F(DynamicDispatchTest, ArgumentsArriveInTheCallersOrder)
{
    const struct
    {
        std::vector<CComVariant> args;
        const wchar_t* joined;
    } cases[] = {
        {{}, L""},
        {{CComVariant(L"a")}, L"a"},
        {{CComVariant(L"a"), CComVariant(L"b"), CComVariant(L"c")}, L"abc"},
        {{CComVariant(L"1"), CComVariant(L"2"), CComVariant(L"3"), CComVariant(L"4"), CComVariant(L"5"),
          CComVariant(L"6"), CComVariant(L"7"), CComVariant(L"8")},
         L"12345678"},
        {{CComVariant(L"1"), CComVariant(L"2"), CComVariant(L"3"), CComVariant(L"4"), CComVariant(L"5"),
          CComVariant(L"6"), CComVariant(L"7"), CComVariant(L"8"), CComVariant(L"9"), CComVariant(L"A"),
          CComVariant(L"B")},
         L"123456789AB"},
    };
    // Counts of 0, 1, 3, 8 and 11 arguments, all within Join's limit of 12, must come back joined
    // in the caller's order.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.joined);
        CComVariant result;
        ASSERT_EQ(S_OK, DispInvokeName(m_thing, L"Join", DISPATCH_METHOD, c.args.data(),
                                       static_cast<UINT>(c.args.size()), &result));
        ASSERT_EQ(VT_BSTR, V_VT(&result));
        EXPECT_STREQ(c.joined, V_BSTR(&result));
    }
}
} // namespace
