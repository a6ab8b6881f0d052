// Shared by the appointment service's tests: a simulated host, the recording product objects in place
// of the product's, services over its appointments, and reading the service's texts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <json/value.h>

#include "addin/appointment/AppointmentService.h"
#include "addin/tests/RecordingProducts.h"
#include "records/JsonText.h"
#include "testing/host/SimHost.h"

namespace appointment_tests
{

inline std::wstring Text(const CComBSTR& text)
{
    return text.m_str ? std::wstring(text.m_str) : std::wstring(L"(null)");
}

inline Json::Value Parsed(const CComBSTR& text)
{
    Json::Value value;
    EXPECT_TRUE(ParseJson(CMyString(text.m_str ? text.m_str : L""), value)) << Text(text);
    return value;
}

// One host, services over its appointments.
class CServiceFixture : public testing::Test
{
protected:
    explicit CServiceFixture(const simhost::SimHostOptions& options = Options()) : m_options(options) {}

    static simhost::SimHostOptions Options()
    {
        simhost::SimHostOptions options;
        options.openExplorer = false;
        options.wordEditor = false;
        return options;
    }

    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(m_com.Result()));
        m_host = std::make_unique<simhost::CSimHost>(m_options);
    }
    void TearDown() override
    {
        for (auto& service : m_services)
            service->Uninit();
        m_services.clear();
        m_host.reset();
    }

    // The add-in state the services are handed; none unless a test has one.
    virtual CAddinState* ServiceAddinState() { return nullptr; }

    // A service bound to the item (Init), kept until the test ends.
    CComObject<CAppointmentService>* ServiceOf(simhost::CSimItem* item)
    {
        CComObject<CAppointmentService>* service = nullptr;
        EXPECT_EQ(S_OK, CComObject<CAppointmentService>::CreateInstance(&service));
        if (!service)
            return nullptr;
        m_services.emplace_back(service);
        EXPECT_EQ(S_OK, service->Init(item ? item->GetDispatch() : nullptr, nullptr, ServiceAddinState()));
        return service;
    }
    simhost::CSimAppointment* NewAppointment(const wchar_t* subject = L"Review")
    {
        simhost::CSimAppointment* item = m_host->CreateAppointment();
        item->Write(L"Subject", CComVariant(subject));
        return item;
    }
    simhost::CSimMapiSession* Mapi() { return m_host->Session()->MapiSession(); }

    CComInitialize m_com;
    addin_tests::CProductSeam m_products;
    simhost::SimHostOptions m_options;
    std::unique_ptr<simhost::CSimHost> m_host;
    std::vector<CComPtr<CComObject<CAppointmentService>>> m_services;
};

} // namespace appointment_tests
