// The tests' COM server reached the way the add-in reaches its scheduling component:
// loaded by path, class objects from DllGetClassObject, objects from their factories.
#include <gtest/gtest.h>

#include "testing/TestComServer.h"

namespace
{
// Each test loads the server and first requires CanUnloadNow to be S_OK, so any later S_FALSE
// comes from the test's own objects, factories or locks.
class ComServerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(m_com.Result()));
        ASSERT_TRUE(m_server.Load());
        ASSERT_EQ(S_OK, m_server.CanUnloadNow());
    }

    CComInitialize m_com;
    CTestComServer m_server;
};

TEST_F(ComServerTest, CreatesObjectsThroughTheClassFactory)
{
    CComPtr<ITestCounter> counter;
    ASSERT_EQ(S_OK, m_server.Create(CLSID_TestCounter, &counter));
    ASSERT_EQ(S_OK, counter->Add(5));
    ASSERT_EQ(S_OK, counter->Add(-2));
    LONG value = 0;
    ASSERT_EQ(S_OK, counter->Get(&value));
    // Adding 5 and then -2 gives 3, which shows the object keeps a running total between calls.
    EXPECT_EQ(3, value);

    CComPtr<ITestCalc> calc;
    ASSERT_EQ(S_OK, m_server.Create(CLSID_TestCalc, &calc));
    LONG sum = 0;
    EXPECT_EQ(S_OK, calc->Sum(40, 2, &sum));
    EXPECT_EQ(42, sum);
}

TEST_F(ComServerTest, ObjectsAndFactoriesHoldTheModuleUntilReleased)
{
    CComPtr<IClassFactory> factory;
    ASSERT_EQ(S_OK, m_server.GetClassObject(CLSID_TestCounter, IID_IClassFactory,
                                            reinterpret_cast<void**>(&factory)));
    // Holding a class factory alone is enough to keep the module from unloading.
    EXPECT_EQ(S_FALSE, m_server.CanUnloadNow());

    CComPtr<ITestCounter> first;
    CComPtr<ITestCounter> second;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_ITestCounter, reinterpret_cast<void**>(&first)));
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_ITestCounter, reinterpret_cast<void**>(&second)));
    // Each CreateInstance call makes a separate object.
    EXPECT_FALSE(first.IsEqualObject(second));
    factory.Release();
    // Releasing the factory still leaves two live objects holding the module.
    EXPECT_EQ(S_FALSE, m_server.CanUnloadNow());

    // A new object holds exactly the one reference handed out.
    EXPECT_EQ(2u, first->AddRef());
    EXPECT_EQ(1u, first->Release());
    first.Release();
    EXPECT_EQ(S_FALSE, m_server.CanUnloadNow());
    second.Release();
    // The module may unload only once the last object is released.
    EXPECT_EQ(S_OK, m_server.CanUnloadNow());
}

TEST_F(ComServerTest, LockServerKeepsTheModuleLoaded)
{
    CComPtr<IClassFactory> factory;
    ASSERT_EQ(S_OK,
              m_server.GetClassObject(CLSID_TestCalc, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    // The lock taken here outlives the factory that took it.
    ASSERT_EQ(S_OK, factory->LockServer(TRUE));
    factory.Release();
    EXPECT_EQ(S_FALSE, m_server.CanUnloadNow());

    // The unlock goes through a fresh factory object, so the lock count belongs to the module, not
    // to one factory.
    ASSERT_EQ(S_OK,
              m_server.GetClassObject(CLSID_TestCalc, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    ASSERT_EQ(S_OK, factory->LockServer(FALSE));
    factory.Release();
    EXPECT_EQ(S_OK, m_server.CanUnloadNow());
}

TEST_F(ComServerTest, ClassObjectRequestsThatCannotBeServedFail)
{
    EXPECT_EQ(E_POINTER, m_server.GetClassObject(CLSID_TestCounter, IID_IClassFactory, nullptr));

    // out is seeded with a non-null value so the test proves the failure path writes nullptr,
    // rather than finding it already null.
    void* out = reinterpret_cast<void*>(1);
    // An interface identifier passed in place of a class identifier counts as an unknown class.
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, m_server.GetClassObject(IID_ITestCounter, IID_IClassFactory, &out));
    EXPECT_EQ(nullptr, out);

    out = reinterpret_cast<void*>(1);
    // The class exists, but its class object does not provide IDispatch.
    EXPECT_EQ(E_NOINTERFACE, m_server.GetClassObject(CLSID_TestCounter, IID_IDispatch, &out));
    EXPECT_EQ(nullptr, out);
    // The failed requests leave no reference behind.
    EXPECT_EQ(S_OK, m_server.CanUnloadNow());
}

TEST_F(ComServerTest, FactoryRefusesAggregationAndUnknownInterfaces)
{
    CComPtr<IClassFactory> factory;
    ASSERT_EQ(S_OK, m_server.GetClassObject(CLSID_TestCounter, IID_IClassFactory,
                                            reinterpret_cast<void**>(&factory)));

    CComPtr<IUnknown> outer;
    // Any live object can serve as the outer unknown for an aggregation request.
    ASSERT_EQ(S_OK, m_server.Create(CLSID_TestCalc, &outer));
    CComPtr<IUnknown> inner;
    EXPECT_EQ(CLASS_E_NOAGGREGATION,
              factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&inner)));
    EXPECT_EQ(nullptr, inner.p);

    // The counter has a custom interface only: no IDispatch, nothing left behind.
    CComPtr<IDispatch> dispatch;
    EXPECT_EQ(E_NOINTERFACE,
              factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
    EXPECT_EQ(nullptr, dispatch.p);
    // A null output pointer is refused with E_POINTER.
    EXPECT_EQ(E_POINTER, factory->CreateInstance(nullptr, IID_IUnknown, nullptr));

    outer.Release();
    factory.Release();
    EXPECT_EQ(S_OK, m_server.CanUnloadNow());
}

TEST_F(ComServerTest, QueryInterfaceAnswersOnlyTheMappedInterfaces)
{
    CComPtr<ITestCounter> counter;
    ASSERT_EQ(S_OK, m_server.Create(CLSID_TestCounter, &counter));
    CComPtr<IDispatch> dispatch;
    // The counter maps neither IDispatch nor IConnectionPointContainer, and each failed query
    // leaves its output null.
    EXPECT_EQ(E_NOINTERFACE, counter.QueryInterface(&dispatch));
    EXPECT_EQ(nullptr, dispatch.p);
    CComPtr<IConnectionPointContainer> container;
    EXPECT_EQ(E_NOINTERFACE, counter.QueryInterface(&container));

    CComPtr<ITestSource> source;
    ASSERT_EQ(S_OK, m_server.Create(CLSID_TestSource, &source));
    CComQIPtr<IConnectionPointContainer> sourceContainer(source);
    CComQIPtr<IDispatch> sourceDispatch(source);
    EXPECT_NE(nullptr, sourceContainer.p);
    EXPECT_NE(nullptr, sourceDispatch.p);
    // Every interface of one object reaches the same IUnknown.
    EXPECT_TRUE(sourceContainer.IsEqualObject(sourceDispatch));
    EXPECT_EQ(E_POINTER, source->QueryInterface(IID_IUnknown, nullptr));
}
} // namespace
