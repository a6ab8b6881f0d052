// The ribbon XML of the resource library and the add-in's reading of it: every control names the
// add-in's callbacks and carries an identifier of the ribbon's prefix and a name the product
// objects know; image names are bitmaps of the library; the application's product object serves
// each ribbon its XML.
#include "addin/tests/AddinTestSupport.h"

#include "addin/core/AddinState.h"
#include "addin/core/KivoApp.h"
#include "addin/core/RibbonControls.h"
#include "testing/host/SimRibbon.h"

#include <algorithm>
#include <cwctype>
#include <set>

namespace
{
using namespace addin_tests;

// One ribbon's expectations: its identifier, its XML resource, the prefix every control identifier
// must start with, and the names the identifiers must reduce to once that prefix is dropped.
struct RibbonCase
{
    const wchar_t* ribbonId;
    UINT resource;
    const wchar_t* prefix;
    std::set<std::wstring> names; // the names the product objects act on
};

// Each prefix is compared with the first kRibbonIdPrefixLength characters of an identifier, so it
// matches only if it is exactly that long. Names are compared case-sensitively, so "PAC" and
// "pac1" are separate entries.
const RibbonCase kRibbons[] = {
    {kExplorerRibbonId,
     kExplorerRibbonXml,
     L"ovExplr_",
     {L"Group", L"ScheduleMeeting", L"ScheduleOnlineMeeting", L"SchedulePAC", L"SchedulePAC1",
      L"SchedulePAC2", L"StartVideoMeeting", L"StartInstantMeeting", L"StartGroupSharing", L"CheckForUpdate",
      L"OpenLogFolder"}},
    {kAppointmentRibbonId,
     kAppointmentRibbonXml,
     L"ovAppnt_",
     {L"Group", L"Add", L"Setting", L"Cancel", L"PAC", L"pac1", L"pac2", L"pacDefault"}},
};

// True only for a non-empty run of digits: "101" passes, while "" and "-1" fail. This keeps
// std::stoi below from being handed a name that is not a number.
bool IsNumber(const std::wstring& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](wchar_t c) { return std::iswdigit(c); });
}

class RibbonTest : public testing::Test
{
protected:
    // Loads a ribbon resource of type "XML" as text through the add-in state; both tests use it as
    // the expected document.
    std::wstring Xml(UINT resource) { return m_addinState.Resources().LoadText(resource, "XML").GetString(); }

    // Declared before m_addinState, so COM is initialized before the state is built and
    // uninitialized only after the state is destroyed, since members are destroyed in reverse
    // order.
    CComInitialize m_com;
    CAddinState m_addinState;
};

TEST_F(RibbonTest, ControlsFollowTheIdentifierSchemeAndNameTheCallbacks)
{
    const HMODULE library = m_addinState.GetResourceLibrary();
    ASSERT_NE(nullptr, library);
    for (const RibbonCase& ribbon : kRibbons)
    {
        SCOPED_TRACE(ribbon.ribbonId);
        const simhost::CRibbonXml xml = simhost::CRibbonXml::Parse(Xml(ribbon.resource));
        EXPECT_EQ(L"OnRibbonLoaded", xml.onLoad);
        EXPECT_EQ(L"OnLoadImage", xml.loadImage);
        // An empty control list would let the loop below pass without checking anything.
        ASSERT_FALSE(xml.controls.empty());
        // Reset for each ribbon, so a name such as "Group" may appear in both ribbons but only
        // once in each.
        std::set<std::wstring> seen;
        for (const simhost::RibbonControlInfo& control : xml.controls)
        {
            SCOPED_TRACE(control.id);
            // RibbonControlName keeps a bare prefix whole ("ovAppnt_" stays "ovAppnt_"), so each
            // identifier needs at least one character after the prefix to yield a name.
            ASSERT_GT(control.id.size(), static_cast<size_t>(kRibbonIdPrefixLength));
            EXPECT_EQ(ribbon.prefix, control.id.substr(0, kRibbonIdPrefixLength));
            // For example "ovExplr_ScheduleMeeting" becomes "ScheduleMeeting", which must be in
            // this ribbon's name set.
            const std::wstring name = RibbonControlName(control.id.c_str()).GetString();
            EXPECT_EQ(1u, ribbon.names.count(name)) << "a name the product object knows";
            EXPECT_TRUE(seen.insert(name).second) << "once per ribbon";
            EXPECT_EQ(L"OnGetVisible", control.getVisible);
            // Only buttons must route clicks to OnDefaultAction, while every element, groups
            // included, must name OnGetVisible.
            if (control.element == L"button")
            {
                EXPECT_EQ(L"OnDefaultAction", control.onAction);
            }
            if (!control.image.empty())
            {
                // The image attribute is a numeric resource identifier: "101" is looked up as
                // bitmap 101 in the resource library. The assertion stops before std::stoi sees
                // anything else.
                ASSERT_TRUE(IsNumber(control.image));
                EXPECT_NE(nullptr,
                          ::FindResourceW(library, MAKEINTRESOURCEW(std::stoi(control.image)), RT_BITMAP));
            }
        }
    }
}

TEST_F(RibbonTest, TheApplicationsProductObjectServesEachRibbonItsXml)
{
    CComObject<CKivoApp>* created = nullptr;
    // CreateInstance returns the object with no reference held; the QueryInterface into the
    // CComPtr takes the reference that keeps it alive until the test ends.
    ASSERT_EQ(S_OK, CComObject<CKivoApp>::CreateInstance(&created));
    CComPtr<ICustApp> application;
    ASSERT_EQ(S_OK, created->QueryInterface(IID_ICustApp, reinterpret_cast<void**>(&application)));

    // Matching is case-insensitive, as the lower-case explorer identifier shows. Other ribbons and
    // the empty identifier get no XML yet still return S_OK, which resource 0 marks.
    const struct
    {
        const wchar_t* ribbonId;
        UINT resource; // 0: none
    } cases[] = {{L"Microsoft.Outlook.Explorer", kExplorerRibbonXml},
                 {L"microsoft.outlook.explorer", kExplorerRibbonXml},
                 {L"Microsoft.Outlook.Appointment", kAppointmentRibbonXml},
                 {L"Microsoft.Outlook.Mail.Read", 0},
                 {L"", 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ribbonId);
        CComBSTR xml;
        EXPECT_EQ(S_OK, application->GetCustomUI(CComBSTR(c.ribbonId), &xml));
        // A ribbon without XML may leave the BSTR null, so null is read here as empty text.
        const std::wstring text = xml.m_str ? xml.m_str : L"";
        EXPECT_EQ(c.resource ? Xml(c.resource) : std::wstring(), text);
        if (c.resource)
        {
            // Keeps the comparison from passing with both sides empty when a resource fails to
            // load.
            EXPECT_FALSE(text.empty());
        }
    }
    // A null output pointer must still yield S_OK.
    EXPECT_EQ(S_OK, application->GetCustomUI(CComBSTR(kExplorerRibbonId), nullptr));
}

// The cases fix the rule: an identifier keeps only what follows its prefix when something follows,
// so "ovAppnt_A" gives "A". A bare prefix, a short identifier like "Add" and empty text stay as
// they are, and null gives empty text.
TEST(RibbonControlName, DropsThePrefixOfLongerIdentifiersOnly)
{
    const struct
    {
        const wchar_t* id;
        const wchar_t* name;
    } cases[] = {{L"ovExplr_ScheduleMeeting", L"ScheduleMeeting"},
                 {L"ovAppnt_Add", L"Add"},
                 {L"ovAppnt_A", L"A"},
                 {L"ovAppnt_", L"ovAppnt_"},
                 {L"Add", L"Add"},
                 {L"", L""},
                 {nullptr, L""}};
    // The failure message substitutes "(null)" because streaming a null wide-string pointer is
    // undefined.
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(c.name), RibbonControlName(c.id).GetString()) << (c.id ? c.id : L"(null)");
}
} // namespace
