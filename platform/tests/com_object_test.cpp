// The object model inside one image: creation hooks, interface maps, the module lock,
// and the module's class objects (with its own object map, no server DLL involved).
#include <gtest/gtest.h>

#include "platform/atl/Atl.h"

#include <new>

struct IOvShape : IUnknown
{
    virtual int STDMETHODCALLTYPE Corners() = 0;
};
// Attaches the GUID to the type so __uuidof works; IOvColour has none and is used only through its
// IID constant.
__CRT_UUID_DECL(IOvShape, 0x6c3b2e7a, 0x1d4f, 0x4a8b, 0x9e, 0x21, 0x5f, 0x7d, 0x0c, 0x9a, 0x1b, 0x01)
struct IOvColour : IUnknown
{
    virtual int STDMETHODCALLTYPE Red() = 0;
};
// Two interfaces with a common base, as two dual interfaces share IDispatch.
struct IOvBase : IUnknown
{
    virtual int STDMETHODCALLTYPE Which() = 0;
};
__CRT_UUID_DECL(IOvBase, 0x6c3b2e7a, 0x1d4f, 0x4a8b, 0x9e, 0x21, 0x5f, 0x7d, 0x0c, 0x9a, 0x1b, 0x05)
struct IOvLeft : IOvBase
{
};
__CRT_UUID_DECL(IOvLeft, 0x6c3b2e7a, 0x1d4f, 0x4a8b, 0x9e, 0x21, 0x5f, 0x7d, 0x0c, 0x9a, 0x1b, 0x06)
struct IOvRight : IOvBase
{
};
__CRT_UUID_DECL(IOvRight, 0x6c3b2e7a, 0x1d4f, 0x4a8b, 0x9e, 0x21, 0x5f, 0x7d, 0x0c, 0x9a, 0x1b, 0x07)

namespace
{
const IID IID_IOvShape = __uuidof(IOvShape);
// {6C3B2E7A-1D4F-4A8B-9E21-5F7D0C9A1B02}
const IID IID_IOvColour = {0x6c3b2e7a, 0x1d4f, 0x4a8b, {0x9e, 0x21, 0x5f, 0x7d, 0x0c, 0x9a, 0x1b, 0x02}};
// {6C3B2E7A-1D4F-4A8B-9E21-5F7D0C9A1B03}
const CLSID CLSID_OvShape = {0x6c3b2e7a, 0x1d4f, 0x4a8b, {0x9e, 0x21, 0x5f, 0x7d, 0x0c, 0x9a, 0x1b, 0x03}};
// {6C3B2E7A-1D4F-4A8B-9E21-5F7D0C9A1B04}
const CLSID CLSID_OvNoMemory = {0x6c3b2e7a, 0x1d4f, 0x4a8b, {0x9e, 0x21, 0x5f, 0x7d, 0x0c, 0x9a, 0x1b, 0x04}};

// What the hooks saw, across object lifetimes.
struct CHookLog
{
    int constructs = 0;
    // Stays -1 until FinalConstruct records the reference count it saw.
    LONG countDuringConstruct = -1;
    int releases = 0;
    int destructions = 0;
    // What FinalConstruct returns, so a test can make creation fail.
    HRESULT constructResult = S_OK;
};
CHookLog g_log;

class CShape : public CComObjectRootEx<CComSingleThreadModel>,
               public CComCoClass<CShape, &CLSID_OvShape>,
               public IOvShape,
               public IOvColour
{
public:
    DECLARE_NO_REGISTRY()

    BEGIN_COM_MAP(CShape)
    COM_INTERFACE_ENTRY_IID(IID_IOvShape, IOvShape)
    COM_INTERFACE_ENTRY_IID(IID_IOvColour, IOvColour)
    END_COM_MAP()

    ~CShape() { ++g_log.destructions; }

    HRESULT FinalConstruct()
    {
        ++g_log.constructs;
        // The expected value is 1: the object is held while FinalConstruct runs, and
        // CreateInstance then leaves it at 0.
        g_log.countDuringConstruct = m_dwRef;
        return g_log.constructResult;
    }
    // Runs on the last Release before the destructor; the tests count both.
    void FinalRelease() { ++g_log.releases; }

    int STDMETHODCALLTYPE Corners() override { return 4; }
    int STDMETHODCALLTYPE Red() override { return 255; }
};

// A class whose allocation always fails.
class CNoMemory : public CComObjectRootEx<CComSingleThreadModel>,
                  public CComCoClass<CNoMemory, &CLSID_OvNoMemory>,
                  public IOvShape
{
public:
    DECLARE_NO_REGISTRY()
    BEGIN_COM_MAP(CNoMemory)
    COM_INTERFACE_ENTRY_IID(IID_IOvShape, IOvShape)
    END_COM_MAP()

    static void* operator new(size_t, const std::nothrow_t&) noexcept { return nullptr; }
    static void operator delete(void* p) noexcept { ::operator delete(p); }
    int STDMETHODCALLTYPE Corners() override { return 0; }
};

// A derived class that adds an interface and passes the rest to its base's map.
class CColouredShape : public CShape
{
public:
    // Own rows are searched first, then CShape's map through the chain; an IID found in neither
    // gives E_NOINTERFACE.
    BEGIN_COM_MAP(CColouredShape)
    COM_INTERFACE_ENTRY_IID(IID_IDispatch, IOvShape) // deliberately odd: shows the row is used
    COM_INTERFACE_ENTRY_CHAIN(CShape)
    END_COM_MAP()
};

class CTwoSided : public CComObjectRootEx<CComSingleThreadModel>, public IOvLeft, public IOvRight
{
public:
    // IOvBase is reached through both interfaces, so COM_INTERFACE_ENTRY2 picks the IOvRight path;
    // IUnknown comes from the first row, IOvLeft.
    BEGIN_COM_MAP(CTwoSided)
    COM_INTERFACE_ENTRY(IOvLeft)
    COM_INTERFACE_ENTRY(IOvRight)
    COM_INTERFACE_ENTRY2(IOvBase, IOvRight)
    END_COM_MAP()

    int STDMETHODCALLTYPE Which() override { return 2; }
};

// DllGetClassObject looks CLSIDs up in this map; an IID passed as a CLSID is not found there.
BEGIN_OBJECT_MAP(g_objects)
OBJECT_ENTRY(CLSID_OvShape, CShape)
OBJECT_ENTRY(CLSID_OvNoMemory, CNoMemory)
END_OBJECT_MAP()

class CTestModule : public CAtlDllModule
{
public:
    // g_module is global, so the map is in place before any test runs.
    CTestModule() { SetObjectMap(g_objects); }
};
CTestModule g_module;

class ComObjectTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts with a fresh log; the lock count is checked here and in TearDown, so
        // every test must release whatever it creates.
        g_log = CHookLog();
        ASSERT_EQ(0, g_module.GetLockCount());
    }
    void TearDown() override { EXPECT_EQ(0, g_module.GetLockCount()); }
};

TEST_F(ComObjectTest, CreateInstanceRunsFinalConstructWithTheObjectHeld)
{
    CComObject<CShape>* shape = nullptr;
    ASSERT_EQ(S_OK, CComObject<CShape>::CreateInstance(&shape));
    ASSERT_NE(nullptr, shape);
    EXPECT_EQ(1, g_log.constructs);
    EXPECT_EQ(1, g_log.countDuringConstruct);
    EXPECT_EQ(0, shape->m_dwRef);
    // A live object holds the module, even at reference count 0.
    EXPECT_EQ(1, g_module.GetLockCount());

    shape->AddRef();
    // AddRef takes it to 1 and Release to 0, which destroys the object: FinalRelease runs first,
    // then the destructor.
    EXPECT_EQ(0u, shape->Release());
    EXPECT_EQ(1, g_log.releases);
    EXPECT_EQ(1, g_log.destructions);
}

TEST_F(ComObjectTest, FailedFinalConstructLeavesNothingBehind)
{
    g_log.constructResult = E_ACCESSDENIED;
    // Seeded with a non-null value so the test shows that CreateInstance sets it to null on
    // failure.
    CComObject<CShape>* shape = reinterpret_cast<CComObject<CShape>*>(1);
    EXPECT_EQ(E_ACCESSDENIED, CComObject<CShape>::CreateInstance(&shape));
    EXPECT_EQ(nullptr, shape);
    // The half-made object is destroyed once, and the module lock is dropped again, as TearDown
    // checks.
    EXPECT_EQ(1, g_log.destructions);
    EXPECT_EQ(E_POINTER, CComObject<CShape>::CreateInstance(nullptr));
}

TEST_F(ComObjectTest, InterfaceMapAnswersItsRowsWithOneIdentity)
{
    CComPtr<IOvShape> shape;
    ASSERT_EQ(S_OK, CShape::CreateInstance(&shape)) << "typed creation through the co-class";
    EXPECT_EQ(4, shape->Corners());

    CComPtr<IOvColour> colour;
    ASSERT_EQ(S_OK, shape->QueryInterface(IID_IOvColour, reinterpret_cast<void**>(&colour)));
    EXPECT_EQ(255, colour->Red());

    CComPtr<IUnknown> viaShape;
    CComPtr<IUnknown> viaColour;
    shape->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaShape));
    colour->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaColour));
    EXPECT_EQ(viaShape.p, viaColour.p);
    EXPECT_EQ(static_cast<IUnknown*>(shape.p), viaShape.p) << "IUnknown is the first row's interface";

    // Seeded so the test shows a failed query clears the out pointer.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, shape->QueryInterface(IID_IDispatch, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(E_POINTER, shape->QueryInterface(IID_IOvColour, nullptr));
}

TEST_F(ComObjectTest, ChainedMapFallsBackToTheBaseMap)
{
    CComObject<CColouredShape>* object = nullptr;
    ASSERT_EQ(S_OK, CComObject<CColouredShape>::CreateInstance(&object));
    // holder takes the first reference, so the object is deleted when the test ends.
    CComPtr<IUnknown> holder(object->GetUnknown());
    CComPtr<IOvShape> viaOwnRow;
    CComPtr<IOvColour> viaBase;
    EXPECT_EQ(S_OK, holder->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&viaOwnRow)));
    EXPECT_EQ(S_OK, holder->QueryInterface(IID_IOvColour, reinterpret_cast<void**>(&viaBase)));
    EXPECT_EQ(255, viaBase->Red());
    CComPtr<IUnknown> missing;
    EXPECT_EQ(E_NOINTERFACE,
              holder->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&missing)));
}

TEST_F(ComObjectTest, SharedBaseIsAnsweredThroughTheChosenInterface)
{
    CComObject<CTwoSided>* object = nullptr;
    ASSERT_EQ(S_OK, CComObject<CTwoSided>::CreateInstance(&object));
    CComPtr<IUnknown> holder(object->GetUnknown());
    EXPECT_EQ(static_cast<IUnknown*>(static_cast<IOvLeft*>(object)), holder.p);
    CComQIPtr<IOvBase> base(holder);
    CComQIPtr<IOvRight> right(holder);
    ASSERT_NE(nullptr, base.p);
    // A query for the shared base returns the same pointer as IOvRight, the path chosen in the
    // map.
    EXPECT_EQ(static_cast<IOvBase*>(right.p), base.p);
    EXPECT_EQ(2, base->Which());
}

TEST_F(ComObjectTest, EveryLiveObjectHoldsTheModule)
{
    CComPtr<IOvShape> first;
    CComPtr<IOvShape> second;
    ASSERT_EQ(S_OK, CShape::CreateInstance(&first));
    ASSERT_EQ(S_OK, CShape::CreateInstance(&second));
    EXPECT_EQ(2, g_module.GetLockCount());
    // S_FALSE while any object still holds the module, S_OK once both are released.
    EXPECT_EQ(S_FALSE, g_module.DllCanUnloadNow());
    first.Release();
    second.Release();
    EXPECT_EQ(S_OK, g_module.DllCanUnloadNow());
}

TEST_F(ComObjectTest, ModuleClassObjects)
{
    struct Case
    {
        const CLSID* clsid;
        const IID* iid;
        bool nullOut;
        HRESULT expected;
    };
    // Rows: null out pointer; unknown class; a class object asked for the object's own interface;
    // IClassFactory; IUnknown.
    const Case cases[] = {
        {&CLSID_OvShape, &IID_IClassFactory, true, E_POINTER},
        {&IID_IOvShape, &IID_IClassFactory, false, CLASS_E_CLASSNOTAVAILABLE},
        {&CLSID_OvShape, &IID_IOvShape, false, E_NOINTERFACE},
        {&CLSID_OvShape, &IID_IClassFactory, false, S_OK},
        {&CLSID_OvShape, &IID_IUnknown, false, S_OK},
    };
    for (const Case& c : cases)
    {
        CComPtr<IUnknown> factory;
        const HRESULT hr = g_module.DllGetClassObject(
            *c.clsid, *c.iid, c.nullOut ? nullptr : reinterpret_cast<void**>(&factory));
        EXPECT_EQ(c.expected, hr);
        // The out pointer is filled exactly when the call succeeds.
        EXPECT_EQ(SUCCEEDED(hr), factory != nullptr);
    }
}

TEST_F(ComObjectTest, FactoryReportsAnObjectThatCannotBeAllocated)
{
    CComPtr<IClassFactory> factory;
    ASSERT_EQ(S_OK, g_module.DllGetClassObject(CLSID_OvNoMemory, IID_IClassFactory,
                                               reinterpret_cast<void**>(&factory)));
    CComPtr<IOvShape> shape;
    EXPECT_EQ(E_OUTOFMEMORY,
              factory->CreateInstance(nullptr, IID_IOvShape, reinterpret_cast<void**>(&shape)));
    EXPECT_EQ(nullptr, shape.p);
    factory.Release();
}

TEST_F(ComObjectTest, ResourceInstanceCanBeReplacedAndRestored)
{
    const HINSTANCE own = g_module.GetModuleInstance();
    EXPECT_EQ(own, g_module.GetResourceInstance());
    EXPECT_EQ(own, AtlGetResourceInstance());
    HMODULE other = ::GetModuleHandleW(L"kernel32.dll");
    // SetResourceInstance returns the previous value and changes what AtlGetResourceInstance
    // reports, while the module instance stays the same.
    EXPECT_EQ(own, g_module.SetResourceInstance(other));
    EXPECT_EQ(other, AtlGetResourceInstance());
    EXPECT_EQ(own, g_module.GetModuleInstance());
    // Putting it back keeps later tests on the module's own resources.
    g_module.SetResourceInstance(nullptr);
    EXPECT_EQ(own, g_module.GetResourceInstance()) << "null returns to the module itself";
}
} // namespace
