#pragma once

// The scheduling component's COM module and its process-wide objects.
//
// The objects are members of one holder, made when the library loads (DllMain) or on first use
// (programs that link the component directly), in this order, and destroyed in reverse order:
//   1. the support library's own statics: the meeting-client access state, then the host version text;
//   2. the COM module (object map, application identifier, resource instance);
//   3. the component's state (CGlobalInfo), the text source of every resource string.
// Whatever the compiler does with the order of statics across source files, this order holds.

#include "platform/atl/Atl.h"
#include "scheduler/GlobalInfo.h"

// Application identifier of the component.
constexpr wchar_t kOstrelAppId[] = L"{682F6753-38F4-491E-9129-4F2F843C750F}";
constexpr wchar_t kOstrelAppName[] = L"Ostrel";

class COstrelModule : public CAtlDllModule
{
public:
    COstrelModule();
};

class COstrelStatics
{
public:
    COstrelStatics() = default;
    COstrelStatics(const COstrelStatics&) = delete;
    COstrelStatics& operator=(const COstrelStatics&) = delete;

    COstrelModule& Module() { return m_module; }
    CGlobalInfo& GlobalInfo() { return m_globalInfo; }

private:
    // Makes the support library's function-local statics before the members below, so that they
    // outlive them.
    struct CSupportStatics
    {
        CSupportStatics();
    };

    CSupportStatics m_support;
    COstrelModule m_module;
    CGlobalInfo m_globalInfo;
};

COstrelStatics& GetOstrelStatics();
COstrelModule& GetOstrelModule();
