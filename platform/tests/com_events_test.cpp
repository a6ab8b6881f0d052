// Dispatch events: a connection-point source fires, sinks advised on it receive the
// arguments in their natural order, and connections end with their sink.
#include <gtest/gtest.h>

#include "testing/TestComServer.h"

#include <string>
#include <vector>

namespace
{
// {9A6E41D2-3C57-4E0B-8F19-2B7C5D3E6A01}
const IID DIID_OvTestEvents = {0x9a6e41d2, 0x3c57, 0x4e0b, {0x8f, 0x19, 0x2b, 0x7c, 0x5d, 0x3e, 0x6a, 0x01}};
// {9A6E41D2-3C57-4E0B-8F19-2B7C5D3E6A02}
const IID DIID_OvOtherEvents = {0x9a6e41d2, 0x3c57, 0x4e0b, {0x8f, 0x19, 0x2b, 0x7c, 0x5d, 0x3e, 0x6a, 0x02}};

// A source test double, as the simulated calendar host builds them.
class CEventSource : public CComObjectRootEx<CComSingleThreadModel>, public CConnectionPointContainerImpl
{
public:
    // The only interface the source answers is the container; its connection points are reached
    // through FindConnectionPoint.
    BEGIN_COM_MAP(CEventSource)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    CEventSource()
    {
        // Points must be added to the container to be found; IID_IDispatch, never added, is not
        // found later on.
        AddConnectionPoint(&m_events);
        AddConnectionPoint(&m_other);
    }

    // Members are built before the constructor body runs, so both points exist when they are
    // added.
    CConnectionPoint m_events{this, DIID_OvTestEvents};
    CConnectionPoint m_other{this, DIID_OvOtherEvents};
};

// The newly created object holds no references; the returned CComPtr takes the first one, and the
// raw pointer in *object stays usable only while that reference lives.
CComPtr<IConnectionPointContainer> MakeSource(CComObject<CEventSource>** object)
{
    CComObject<CEventSource>::CreateInstance(object);
    return CComPtr<IConnectionPointContainer>(*object);
}

// An owner with a sink and its handlers; records what arrives.
class CListener
{
public:
    CListener()
    {
        // Dispatch id 1 goes to OnChanged and 2 to OnClosing; any other id has no handler.
        m_sink.Bind(1, this, &CListener::OnChanged);
        m_sink.Bind(2, this, &CListener::OnClosing);
    }

    HRESULT OnChanged(CDispEventArgs& args)
    {
        LONG number = 0;
        // Indexes follow the order given to Fire, not the reversed order of DISPPARAMS: 0 is 7, 1
        // is "seven"; if the value cannot be read, number stays 0.
        args.GetLong(0, number);
        // GetBstr may return null, which is recorded as "(null)".
        const BSTR text = args.GetBstr(1);
        calls.push_back(L"changed " + std::to_wstring(number) + L" " + (text ? text : L"(null)"));
        return S_OK;
    }
    void OnClosing(CDispEventArgs& args)
    {
        calls.push_back(L"closing " + std::to_wstring(args.Count()));
        // The answer goes into the last argument: with ("item", cancel) Count is 2, so index 1,
        // the by-reference flag.
        args.SetBool(args.Count() - 1, cancelAnswer);
    }

    CDispEventSink m_sink{DIID_OvTestEvents};
    std::vector<std::wstring> calls;
    // What OnClosing writes back; true unless a test changes it.
    VARIANT_BOOL cancelAnswer = VARIANT_TRUE;
};

class ComEventsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(m_com.Result()));
        // m_object gives direct access to the connection points, while m_source holds the
        // reference that keeps the object alive.
        m_source = MakeSource(&m_object);
        ASSERT_NE(nullptr, m_source.p);
    }

    CComInitialize m_com;
    CComObject<CEventSource>* m_object = nullptr;
    CComPtr<IConnectionPointContainer> m_source;
};

TEST_F(ComEventsTest, SinkReceivesArgumentsInTheirOrder)
{
    CListener listener;
    ASSERT_EQ(S_OK, listener.m_sink.Advise(m_source));
    EXPECT_EQ(1u, m_object->m_events.GetConnectionCount());

    EXPECT_EQ(S_OK, m_object->m_events.Fire(1, {CComVariant(7), CComVariant(L"seven")}));
    ASSERT_EQ(1u, listener.calls.size());
    EXPECT_EQ(L"changed 7 seven", listener.calls[0]);
}

TEST_F(ComEventsTest, ByReferenceArgumentsCarryTheAnswerBack)
{
    CListener listener;
    ASSERT_EQ(S_OK, listener.m_sink.Advise(m_source));

    VARIANT_BOOL cancel = VARIANT_FALSE;
    CComVariant cancelArgument;
    // A by-reference bool that points at the local cancel, so the handler's SetBool writes
    // straight into it.
    V_VT(&cancelArgument) = VT_BOOL | VT_BYREF;
    V_BOOLREF(&cancelArgument) = &cancel;
    EXPECT_EQ(S_OK, m_object->m_events.Fire(2, {CComVariant(L"item"), cancelArgument}));
    EXPECT_EQ(VARIANT_TRUE, cancel);
    // Two arguments were fired, so the handler recorded a count of 2.
    EXPECT_EQ(L"closing 2", listener.calls.back());

    // Some hosts pass a VARIANT by reference instead.
    CComVariant inner(false);
    CComVariant variantArgument;
    V_VT(&variantArgument) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&variantArgument) = &inner;
    // With one argument Count - 1 is 0, so the handler writes through the VARIANT reference and
    // inner goes from false to true.
    EXPECT_EQ(S_OK, m_object->m_events.Fire(2, {variantArgument}));
    EXPECT_TRUE(inner == CComVariant(true));
}

TEST_F(ComEventsTest, EventsWithoutHandlerAreAcceptedAndIgnored)
{
    CListener listener;
    ASSERT_EQ(S_OK, listener.m_sink.Advise(m_source));
    // Id 99 has no binding: the sink still returns S_OK and records nothing.
    EXPECT_EQ(S_OK, m_object->m_events.Fire(99, {CComVariant(1)}));
    EXPECT_TRUE(listener.calls.empty());
}

TEST_F(ComEventsTest, EverySinkReceivesAndUnadvisedOnesStop)
{
    CListener first;
    CListener second;
    ASSERT_EQ(S_OK, first.m_sink.Advise(m_source));
    ASSERT_EQ(S_OK, second.m_sink.Advise(m_source));
    m_object->m_events.Fire(1, {CComVariant(1), CComVariant(L"a")});
    EXPECT_EQ(1u, first.calls.size());
    EXPECT_EQ(1u, second.calls.size());

    EXPECT_EQ(S_OK, first.m_sink.Unadvise());
    // The connection has already ended, so a second Unadvise finds nothing and returns S_FALSE.
    EXPECT_EQ(S_FALSE, first.m_sink.Unadvise());
    m_object->m_events.Fire(1, {CComVariant(2), CComVariant(L"b")});
    EXPECT_EQ(1u, first.calls.size());
    EXPECT_EQ(2u, second.calls.size());
}

TEST_F(ComEventsTest, ConnectionEndsWithTheSinkAndIsNeverDoubled)
{
    {
        CListener listener;
        ASSERT_EQ(S_OK, listener.m_sink.Advise(m_source));
        ASSERT_EQ(S_OK, listener.m_sink.Advise(m_source));
        EXPECT_EQ(1u, m_object->m_events.GetConnectionCount()) << "advising again replaces the connection";
        EXPECT_TRUE(listener.m_sink.IsAdvised());
    }
    // The listener was destroyed at the closing brace, which ended its connection; firing with no
    // sinks still succeeds.
    EXPECT_EQ(0u, m_object->m_events.GetConnectionCount());
    EXPECT_EQ(S_OK, m_object->m_events.Fire(1, {CComVariant(1), CComVariant(L"x")}));
}

TEST_F(ComEventsTest, SinkMayUnadviseWhileTheEventIsFired)
{
    CListener listener;
    // Binding id 1 again replaces OnChanged for this listener, so its only recorded call is
    // "leaving".
    listener.m_sink.Bind(1, [&](CDispEventArgs&) {
        listener.calls.push_back(L"leaving");
        return listener.m_sink.Unadvise();
    });
    CListener other;
    ASSERT_EQ(S_OK, listener.m_sink.Advise(m_source));
    ASSERT_EQ(S_OK, other.m_sink.Advise(m_source));
    EXPECT_EQ(S_OK, m_object->m_events.Fire(1, {CComVariant(3), CComVariant(L"c")}));
    EXPECT_EQ(1u, listener.calls.size());
    EXPECT_EQ(1u, other.calls.size()) << "the others still receive this event";
    // Only the other listener is still connected after the event.
    EXPECT_EQ(1u, m_object->m_events.GetConnectionCount());
}

TEST_F(ComEventsTest, AdviseFailures)
{
    CListener listener;
    CComPtr<IConnectionPoint> point;
    ASSERT_EQ(S_OK, m_source->FindConnectionPoint(DIID_OvTestEvents, &point));
    EXPECT_EQ(E_NOINTERFACE, listener.m_sink.Advise(point)) << "a point is no container";
    EXPECT_EQ(E_POINTER, listener.m_sink.Advise(nullptr));
    EXPECT_FALSE(listener.m_sink.IsAdvised());

    CComPtr<IConnectionPoint> missing;
    EXPECT_EQ(CONNECT_E_NOCONNECTION, m_source->FindConnectionPoint(IID_IDispatch, &missing));
    // A sink for an interface the source has no point for cannot find one to join.
    CDispEventSink wrongInterface(IID_ITestCalc);
    EXPECT_EQ(CONNECT_E_NOCONNECTION, wrongInterface.Advise(m_source));

    // A sink that does not answer the event interface cannot connect.
    CDispEventSink otherSink(DIID_OvOtherEvents);
    // Seeded with a nonzero value so the refusal can show that the cookie is reset to 0.
    DWORD cookie = 1;
    // The point checks that the sink answers the point's interface; this sink answers
    // DIID_OvOtherEvents instead, so it is refused.
    EXPECT_EQ(CONNECT_E_CANNOTCONNECT, point->Advise(static_cast<IDispatch*>(&otherSink), &cookie));
    EXPECT_EQ(0u, cookie);
    // A cookie that was never issued ends no connection.
    EXPECT_EQ(CONNECT_E_NOCONNECTION, point->Unadvise(12345));

    CComPtr<IConnectionPointContainer> back;
    EXPECT_EQ(S_OK, point->GetConnectionPointContainer(&back));
    EXPECT_TRUE(back.IsEqualObject(m_source));
    IID iid = IID_NULL;
    EXPECT_EQ(S_OK, point->GetConnectionInterface(&iid));
    EXPECT_TRUE(IsEqualIID(DIID_OvTestEvents, iid));
}

// Events of an object in the server DLL, fired through its type-library dispatch.
TEST_F(ComEventsTest, ServerObjectFiresToOurSink)
{
    CTestComServer server;
    ASSERT_TRUE(server.Load());
    CComPtr<IDispatch> source;
    ASSERT_EQ(S_OK, server.Create(CLSID_TestSource, &source));

    CDispEventSink sink(DIID__ITestSourceEvents);
    std::vector<std::wstring> received;
    sink.Bind(1, [&](CDispEventArgs& args) {
        LONG number = 0;
        args.GetLong(0, number);
        received.push_back(std::to_wstring(number) + L":" + args.GetBstr(1));
        // The third event argument is the answer Raise reads back; setting it true makes Raise
        // return true.
        args.SetBool(2, VARIANT_TRUE);
        return S_OK;
    });
    ASSERT_EQ(S_OK, sink.Advise(source));

    CComVariant cancelled;
    ASSERT_EQ(S_OK, DispCallMethod(source, L"Raise", {CComVariant(7), CComVariant(L"seven")}, &cancelled));
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ(L"7:seven", received[0]);
    EXPECT_TRUE(cancelled == CComVariant(true));

    EXPECT_EQ(S_OK, sink.Unadvise());
    ASSERT_EQ(S_OK, DispCallMethod(source, L"Raise", {CComVariant(8), CComVariant(L"eight")}, &cancelled));
    EXPECT_EQ(1u, received.size());
    // With no sink connected nobody sets the answer, so Raise returns false.
    EXPECT_TRUE(cancelled == CComVariant(false));
    // Dropping the last object reference must come before CanUnloadNow, which the test expects to
    // report S_OK.
    source.Release();
    EXPECT_EQ(S_OK, server.CanUnloadNow());
}
} // namespace
