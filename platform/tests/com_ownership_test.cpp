// Ownership of the COM value types: CComPtr and CComQIPtr references, CComVariant and
// CComBSTR contents. A counting object shows every AddRef is matched by a Release.
#include <gtest/gtest.h>

#include "platform/atl/Atl.h"

#include <utility>

namespace
{
// An IDispatch that only counts its references; it lives on the test's stack.
class CCountingObject : public IDispatch
{
public:
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch))
        {
            *out = static_cast<IDispatch*>(this);
            // A successful query hands out a reference, so the count rises.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override
    {
        ++adds;
        // adds and releases count every call, so the balance check at each test's end catches an
        // unmatched reference even when count is back at 0.
        return static_cast<ULONG>(++count);
    }
    STDMETHOD_(ULONG, Release)() override
    {
        ++releases;
        return static_cast<ULONG>(--count);
    }
    STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    int count = 0;
    int adds = 0;
    int releases = 0;
};

TEST(ComPtrTest, CopiesCountAndMovesDoNot)
{
    CCountingObject object;
    {
        CComPtr<IDispatch> first(&object);
        EXPECT_EQ(1, object.count);
        CComPtr<IDispatch> copy(first);
        EXPECT_EQ(2, object.count);
        // A move hands the reference over without AddRef and leaves the source null.
        CComPtr<IDispatch> moved(std::move(copy));
        EXPECT_EQ(2, object.count);
        EXPECT_EQ(nullptr, copy.p);
        // moved already points at the object: the new reference is taken and the old one released,
        // so the net count stays 2.
        moved = first; // same object again
        EXPECT_EQ(2, object.count);
        first = first;
        EXPECT_EQ(2, object.count);
        // Releases first's reference; only moved is left, at count 1.
        first = nullptr;
        EXPECT_EQ(1, object.count);
    }
    EXPECT_EQ(0, object.count);
    EXPECT_EQ(object.adds, object.releases);
}

TEST(ComPtrTest, AttachDetachCopyToAndOutParameters)
{
    CCountingObject object;
    {
        // Attach takes a reference without AddRef, so this AddRef is the one owner will release.
        object.AddRef();
        CComPtr<IDispatch> owner;
        owner.Attach(&object); // takes the caller's reference
        EXPECT_EQ(1, object.count);

        IDispatch* copy = nullptr;
        // CopyTo adds a reference the caller owns and must release.
        EXPECT_EQ(S_OK, owner.CopyTo(&copy));
        EXPECT_EQ(2, object.count);
        copy->Release();
        EXPECT_EQ(E_POINTER, owner.CopyTo(nullptr));

        // Detach hands the reference out without releasing it; Attach takes it back unchanged.
        IDispatch* raw = owner.Detach();
        EXPECT_EQ(1, object.count);
        EXPECT_EQ(nullptr, owner.p);
        owner.Attach(raw);

        // Filling an owner through operator& drops what it held first.
        EXPECT_EQ(S_OK, object.QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&owner)));
        // Trace: owner held 1, operator& released it to 0, and the query added one back, giving 1.
        EXPECT_EQ(1, object.count);
    }
    EXPECT_EQ(0, object.count);
    EXPECT_EQ(object.adds, object.releases);
}

TEST(ComPtrTest, QIPtrQueriesAndStaysEmptyOnFailure)
{
    CCountingObject object;
    {
        CComPtr<IUnknown> unknown(static_cast<IUnknown*>(&object));
        // Constructing from unknown queries for IDispatch; the query's AddRef makes the count 2.
        CComQIPtr<IDispatch> dispatch(unknown);
        EXPECT_EQ(static_cast<IDispatch*>(&object), dispatch.p);
        EXPECT_EQ(2, object.count);

        CComQIPtr<IConnectionPointContainer> missing(unknown);
        EXPECT_EQ(nullptr, missing.p);
        // Assigning a raw pointer queries again; the container interface is missing, so missing
        // stays null and no reference is left over.
        missing = dispatch.p;
        EXPECT_EQ(nullptr, missing.p);
        EXPECT_EQ(2, object.count);

        CComQIPtr<IDispatch> again;
        // This query succeeds, adding a third reference.
        again = unknown.p;
        EXPECT_EQ(3, object.count);
        EXPECT_TRUE(again.IsEqualObject(unknown));
    }
    EXPECT_EQ(0, object.count);
    EXPECT_EQ(object.adds, object.releases);
}

TEST(ComVariantTest, HoldsObjectReferencesLikeAnOwner)
{
    CCountingObject object;
    {
        // Storing the pointer makes a VT_DISPATCH and takes a reference.
        CComVariant held(static_cast<IDispatch*>(&object));
        EXPECT_EQ(VT_DISPATCH, V_VT(&held));
        EXPECT_EQ(1, object.count);
        CComVariant copy(held);
        EXPECT_EQ(2, object.count);
        EXPECT_TRUE(copy == held);
        CComVariant moved(std::move(copy));
        EXPECT_EQ(VT_EMPTY, V_VT(&copy));
        EXPECT_EQ(2, object.count);

        VARIANT raw;
        ::VariantInit(&raw);
        // Detach and Attach move the reference between the variant and raw without touching the
        // count, each leaving its source VT_EMPTY.
        EXPECT_EQ(S_OK, moved.Detach(&raw));
        EXPECT_EQ(VT_EMPTY, V_VT(&moved));
        EXPECT_EQ(2, object.count);
        CComVariant adopted;
        EXPECT_EQ(S_OK, adopted.Attach(&raw));
        EXPECT_EQ(VT_EMPTY, V_VT(&raw));
        EXPECT_EQ(2, object.count);

        adopted = static_cast<IDispatch*>(&object); // the same object again
        EXPECT_EQ(2, object.count);
        // Storing a number releases the object; only held's reference remains.
        adopted = 5;
        EXPECT_EQ(1, object.count);
        held.Clear();
        EXPECT_EQ(0, object.count);
    }
    EXPECT_EQ(object.adds, object.releases);
}

TEST(ComVariantTest, ValuesAndConversions)
{
    struct Case
    {
        CComVariant value;
        VARTYPE type;
    };
    const Case cases[] = {
        {CComVariant(true), VT_BOOL},
        {CComVariant(7), VT_I4},
        {CComVariant(7L), VT_I4},
        {CComVariant(7u), VT_UI4},
        {CComVariant(short(7)), VT_I2},
        {CComVariant(LONGLONG(7)), VT_I8},
        {CComVariant(7.5), VT_R8},
        {CComVariant(L"seven"), VT_BSTR},
        {CComVariant(CComBSTR(L"7")), VT_BSTR},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type, V_VT(&c.value));
    EXPECT_EQ(VARIANT_TRUE, V_BOOL(&cases[0].value));

    CComVariant text(L"seven");
    CComVariant copy(text);
    // Copying a string variant allocates a new string, yet the two compare equal by contents.
    EXPECT_NE(V_BSTR(&text), V_BSTR(&copy)) << "a deep copy";
    EXPECT_TRUE(copy == text);
    EXPECT_FALSE(copy == CComVariant(L"eight"));
    EXPECT_FALSE(CComVariant(7) == CComVariant(7L + 1));

    CComVariant number(42);
    // ChangeType with one argument converts in place: 42 becomes "42".
    ASSERT_EQ(S_OK, number.ChangeType(VT_BSTR));
    EXPECT_TRUE(number == CComVariant(L"42"));
    CComVariant converted;
    // With a source given, the result goes into converted and number is left as it was.
    ASSERT_EQ(S_OK, converted.ChangeType(VT_I4, &number));
    EXPECT_EQ(42, V_I4(&converted));
    EXPECT_EQ(VT_BSTR, V_VT(&number)) << "the source stays as it was";
    // "forty" is not numeric, so the conversion fails.
    EXPECT_NE(S_OK, CComVariant(L"forty").ChangeType(VT_I4));
}

TEST(ComBstrTest, CopiesAppendsAndCompares)
{
    CComBSTR empty;
    // An empty CComBSTR compares equal to both "" and null, and copying it yields null.
    EXPECT_TRUE(empty == L"");
    EXPECT_TRUE(empty == nullptr);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(nullptr, empty.Copy());

    CComBSTR text(L"meet");
    CComBSTR copy(text);
    EXPECT_NE(text.m_str, copy.m_str);
    EXPECT_TRUE(copy == text);
    EXPECT_EQ(S_OK, copy.Append(L"ing"));
    copy += CComBSTR(L" ");
    EXPECT_EQ(S_OK, copy.Append(L'!'));
    EXPECT_TRUE(copy == L"meeting !");
    // Appending a string to itself doubles it: "meet" becomes "meetmeet".
    EXPECT_EQ(S_OK, text.Append(text));
    EXPECT_TRUE(text == L"meetmeet");
    EXPECT_FALSE(text == L"meet");

    // The explicit length of 5 keeps the embedded zero and "cd" in the string.
    CComBSTR withZero(5, L"ab\0cd");
    EXPECT_EQ(5u, withZero.Length());
    EXPECT_FALSE(withZero == L"ab") << "compares by length, not up to the first zero";

    CComBSTR upper(L"MiXeD");
    upper.ToUpper();
    EXPECT_TRUE(upper == L"MIXED");
    upper.ToLower();
    EXPECT_TRUE(upper == L"mixed");
}

TEST(ComBstrTest, OutParametersAndTransfers)
{
    CComBSTR owner(L"first");
    // Taking the address frees the held string and hands out the emptied slot for an out
    // parameter.
    BSTR* slot = &owner;
    EXPECT_EQ(nullptr, *slot) << "the held string is freed before it is filled again";
    *slot = ::SysAllocString(L"second");
    EXPECT_TRUE(owner == L"second");

    BSTR out = nullptr;
    EXPECT_EQ(S_OK, owner.CopyTo(&out));
    // CopyTo allocates a separate string that the caller frees.
    EXPECT_NE(out, owner.m_str);
    ::SysFreeString(out);
    EXPECT_EQ(E_POINTER, owner.CopyTo(static_cast<BSTR*>(nullptr)));

    VARIANT value;
    ::VariantInit(&value);
    // The VARIANT receives its own BSTR copy and is cleared with VariantClear.
    EXPECT_EQ(S_OK, owner.CopyTo(&value));
    EXPECT_EQ(VT_BSTR, V_VT(&value));
    ::VariantClear(&value);

    // Detach transfers ownership to the caller and leaves m_str null.
    BSTR taken = owner.Detach();
    EXPECT_EQ(nullptr, owner.m_str);
    owner.Attach(taken);
    EXPECT_TRUE(owner == L"second");

    // The load fails here, returns false and leaves the owner empty.
    EXPECT_FALSE(owner.LoadString(::GetModuleHandleW(nullptr), 0xBEEF));
    EXPECT_EQ(nullptr, owner.m_str);
}

TEST(HandleTest, OwnersCloseAndFree)
{
    // A manual-reset event, created unsignaled.
    HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    {
        CKernelHandle owner(event);
        EXPECT_TRUE(owner.IsValid());
        // Moving transfers the handle, so only moved closes it.
        CKernelHandle moved(std::move(owner));
        EXPECT_FALSE(owner.IsValid());
    }
    EXPECT_FALSE(::SetEvent(event)) << "closed with its owner";

    CKernelHandle invalid(INVALID_HANDLE_VALUE);
    // INVALID_HANDLE_VALUE counts as not valid.
    EXPECT_FALSE(invalid.IsValid());

    CLibraryHandle library(::LoadLibraryW(L"oleaut32.dll"));
    ASSERT_TRUE(library.IsValid());
    EXPECT_NE(nullptr, library.GetProc<void*>("SysAllocString"));
    // A missing export gives null, which CTestComServer::Load relies on to report failure.
    EXPECT_EQ(nullptr, library.GetProc<void*>("NoSuchExport"));
}
} // namespace
