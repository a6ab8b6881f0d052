// Exchange addresses of the appointment service: the mailbox name in store entry identifiers
// (mailbox, public folders, personal folders, short, malformed and over-long ones), the mailbox
// owner's SMTP addresses through the address book, the address cache (ex2smtp.json of the user's
// data folder) that spares the address book, proxy addresses taken once, the directory search and
// its row limit, and Exchange invitees.
#include "addin/tests/AppointmentServiceTestSupport.h"
#include "addin/tests/GlobalStateTestSupport.h"

#include "addin/core/AddinState.h"

namespace
{
using namespace appointment_tests;
using namespace simhost;

// Builds store entry identifiers byte by byte and reads their mailbox names through the static
// GetExAddressFromEntryID, then checks the static helpers that strip address types and collect
// SMTP addresses. The fixture tests run a service on a simulated MAPI host and read the owner as
// JSON through get_Owner. They use the host's call log to tell address book lookups from cache
// hits, and read ex2smtp.json back from disk, keyed by distinguished name. kOwnerDn is the name
// the simulated user carries, so it appears both in ResolveName calls and as the cache key.
const std::wstring kOwnerDn = L"/o=Sim/ou=Exchange Administrative Group/cn=Recipients/cn=sim.user";

// Two hex digits make one byte and a trailing odd digit is dropped, so "A1B" gives the single byte
// 0xA1; a non-hex pair throws from stoi.
void AppendHex(std::vector<BYTE>& to, const std::string& hex)
{
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        to.push_back(static_cast<BYTE>(std::stoi(hex.substr(i, 2), nullptr, 16)));
}

// A store entry identifier written out field by field.
std::vector<BYTE> StoreId(const std::string& dll, const std::string& wrappedUidHex, const std::string& tail,
                          BYTE version = 0, BYTE firstFlag = 0)
{
    // Layout by offset: four flag bytes, sixteen fixed bytes, then version and a zero at 20–21.
    // The provider name is cut or zero-padded to fourteen bytes at 22–35, followed by four zeros
    // at 36–39. The wrapped uid takes 40–55 for the 32-digit constants below, four more bytes take
    // 56–59, and the tail starts at 60. The 39-, 55- and 59-byte cases stop inside one of these
    // fields, and the 60-byte case stops just before the tail.
    std::vector<BYTE> id = {firstFlag, 0, 0, 0};
    AppendHex(id, "38A1BB1005E5101AA1BB08002B2A56C2");
    id.push_back(version);
    id.push_back(0);
    std::string name = dll;
    name.resize(14, '\0');
    id.insert(id.end(), name.begin(), name.end());
    AppendHex(id, "00000000");
    AppendHex(id, wrappedUidHex);
    AppendHex(id, "0C000000");
    id.insert(id.end(), tail.begin(), tail.end());
    return id;
}

const char kMailboxUid[] = "1B55FA20AA6611CD9BC800AA002FC45A";
const char kPublicUid[] = "1C830210AA6611CD9BC800AA002FC45A";
const char kPersonalUid[] = "4E495441F9BFB80100AA0037D96E0000";

// One zero byte after each name marks where it ends inside the tail.
std::string WithZero(const std::string& text)
{
    return text + std::string(1, '\0');
}

std::wstring MailboxOf(const std::vector<BYTE>& id)
{
    // The result is preset so the cases expecting L"" show that the call clears it rather than
    // leaving the old text; the return value is checked only in the null case.
    CMyString address(L"left over");
    CAppointmentService::GetExAddressFromEntryID(id.data(), id.size(), address);
    return address.GetString();
}

TEST(StoreEntryIdentifier, MailboxNames)
{
    const std::string dn = "/o=Org/ou=Site/cn=Recipients/cn=ann";
    const std::string longName(1500, 'x');
    std::vector<BYTE> mailbox = StoreId("emsmdb.dll", kMailboxUid, WithZero("SRV01") + WithZero(dn));
    // Names are read from the emsmdb.dll layout with kMailboxUid or kPublicUid and with flags and
    // version zero, the provider name matched ignoring case. After the server name's zero, the
    // name runs to its own zero or to the identifier's end, and a 1500-character name comes back
    // cut to 1039.
    const struct
    {
        const char* what;
        std::vector<BYTE> id;
        std::wstring mailbox;
    } cases[] = {
        {"a mailbox", mailbox, CMyString(dn.c_str()).GetString()},
        {"the provider named in upper case", StoreId("EMSMDB.DLL", kMailboxUid, WithZero("SRV01") + WithZero(dn)),
         CMyString(dn.c_str()).GetString()},
        {"public folders with a mailbox", StoreId("emsmdb.dll", kPublicUid, WithZero("SRV01") + WithZero(dn)),
         CMyString(dn.c_str()).GetString()},
        {"public folders without one", StoreId("emsmdb.dll", kPublicUid, WithZero("SRV01")), L""},
        {"a personal folders file", StoreId("mspst.dll", kPersonalUid, WithZero("C:\\mail\\archive.pst")), L""},
        {"another wrapped provider", StoreId("emsmdb.dll", kPersonalUid, WithZero("SRV01") + WithZero(dn)), L""},
        {"flags set", StoreId("emsmdb.dll", kMailboxUid, WithZero("SRV01") + WithZero(dn), 0, 1), L""},
        {"another version", StoreId("emsmdb.dll", kMailboxUid, WithZero("SRV01") + WithZero(dn), 1), L""},
        {"a mailbox name without its zero", StoreId("emsmdb.dll", kMailboxUid, WithZero("SRV01") + dn),
         CMyString(dn.c_str()).GetString()},
        {"a server name that runs to the end", StoreId("emsmdb.dll", kMailboxUid, "SRV01" + dn), L""},
        {"a name that stops at a zero", StoreId("emsmdb.dll", kMailboxUid, WithZero("SRV01") + WithZero("/o=A") + "B"),
         L"/o=A"},
        {"an over-long name, cut to what fits", StoreId("emsmdb.dll", kMailboxUid, WithZero("S") + longName),
         std::wstring(1039, L'x')},
        {"39 bytes", std::vector<BYTE>(mailbox.begin(), mailbox.begin() + 39), L""},
        {"55 bytes", std::vector<BYTE>(mailbox.begin(), mailbox.begin() + 55), L""},
        {"59 bytes", std::vector<BYTE>(mailbox.begin(), mailbox.begin() + 59), L""},
        {"60 bytes", std::vector<BYTE>(mailbox.begin(), mailbox.begin() + 60), L""},
        {"nothing", std::vector<BYTE>(), L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.mailbox, MailboxOf(c.id)) << c.what;
    CMyString untouched;
    // A null buffer with a non-zero size fails.
    EXPECT_TRUE(FAILED(CAppointmentService::GetExAddressFromEntryID(nullptr, 80, untouched)));
}

TEST(StoreEntryIdentifier, ProxyAddressesAreStrippedAndTakenOnce)
{
    // Only the text before the first colon is dropped, so a later colon stays, and an address with
    // no type prefix gives an empty string.
    EXPECT_EQ(L"a@b", std::wstring(CAppointmentService::StripAddressType(L"SMTP:a@b").GetString()));
    EXPECT_EQ(L"/o=x:y", std::wstring(CAppointmentService::StripAddressType(L"X500:/o=x:y").GetString()));
    EXPECT_EQ(L"", std::wstring(CAppointmentService::StripAddressType(L"a@b").GetString()));
    std::vector<CMyString> list;
    // Duplicates are found ignoring case and the first spelling is kept; empty text and text
    // without an at sign are skipped.
    for (const wchar_t* address : {L"Ann@Example.com", L"ann@example.com", L"", L"no at sign", L"bob@example.com"})
        CAppointmentService::AddSmtpAddress(address, list);
    EXPECT_EQ((std::vector<CMyString>{L"Ann@Example.com", L"bob@example.com"}), list);
}

class ApptAddressTest : public CServiceFixture
{
protected:
    // expected is the HRESULT get_Owner must return; in the E_FAIL cases the text compared is
    // "(null)".
    std::wstring Owner(CSimItem* item, HRESULT expected = S_OK)
    {
        CComBSTR owner;
        EXPECT_EQ(expected, ServiceOf(item)->get_Owner(&owner));
        return Text(owner);
    }
    // The front entry of the simulated address book is the user's own.
    SimAddressBookEntry& UserEntry() { return Mapi()->AddressBook().entries.front(); }
    // Reads the file afresh on each call, so a check sees what the service has saved by then.
    Json::Value CacheJson() const
    {
        Json::Value root;
        CMyString text;
        text.ReadFromFile(m_cache.Path().wstring().c_str());
        ParseJson(text, root);
        return root;
    }

    // The service gets the fixture's own addin state, the one that SaveEx2Smtp fills and whose
    // saved file m_cache reads.
    CAddinState* ServiceAddinState() override { return &m_addinState; }

    addin_tests::CSavedDataFile m_cache{L"ex2smtp.json"};
    CAddinState m_addinState;
};

TEST_F(ApptAddressTest, TheOwnerComesFromTheAddressBookOnceAndIsCached)
{
    CSimAppointment* item = NewAppointment();
    EXPECT_EQ(L"[{\"smtp\":\"sim.user@example.com\"}]\n", Owner(item));
    EXPECT_EQ(1u, Mapi()->CountCalls(L"ResolveName " + kOwnerDn));
    // The address book answer is saved under the distinguished name in UTF-8.
    const Json::Value cached = CacheJson()[CMyString(kOwnerDn.c_str()).ToUtf8()];
    ASSERT_TRUE(cached.isArray());
    EXPECT_EQ("sim.user@example.com", cached[0].asString());

    // The entry changes and the call log is cleared, yet the same service answers as before with
    // no MAPI call.
    UserEntry().smtpAddress = L"changed@example.com";
    UserEntry().proxyAddresses.clear();
    Mapi()->Calls().clear();
    CComBSTR again;
    EXPECT_EQ(S_OK, m_services.back()->get_Owner(&again));
    EXPECT_EQ(L"[{\"smtp\":\"sim.user@example.com\"}]\n", Text(again)) << "the first answer stays";
    EXPECT_TRUE(Mapi()->Calls().empty());
}

TEST_F(ApptAddressTest, ACachedAddressMakesNoMapiCall)
{
    std::vector<CMyString> cached = {L"cached@example.com"};
    // With the owner already cached, neither the host nor the item's message is asked, not even
    // for named properties.
    ASSERT_TRUE(m_addinState.SaveEx2Smtp(kOwnerDn.c_str(), cached));
    CSimAppointment* item = NewAppointment();
    EXPECT_EQ(L"[{\"smtp\":\"cached@example.com\"}]\n", Owner(item));
    EXPECT_TRUE(Mapi()->Calls().empty()) << Mapi()->Calls().front();
    EXPECT_EQ(0u, item->MapiMessage()->CountCalls(L"GetIDsFromNames"));
}

TEST_F(ApptAddressTest, ProxyAddressesAreTakenOnceAfterThePrimaryAddress)
{
    UserEntry().smtpAddress = L"Sim.User@example.com";
    // The primary address comes first. smtp: and SMTP: prefixes both count, copies of the primary
    // or of each other are dropped ignoring case, and the X500 and X400 entries are skipped, so
    // two addresses remain.
    UserEntry().proxyAddresses = {L"smtp:alias@example.com", L"SMTP:sim.user@example.com", L"SMTP:Alias@example.com",
                                  L"smtp:ALIAS@example.com", L"X500:/o=Old/cn=sim.user", L"X400:c=US;a= ;p=Sim;"};
    EXPECT_EQ(L"[{\"smtp\":\"Sim.User@example.com\"},{\"smtp\":\"alias@example.com\"}]\n",
              Owner(NewAppointment()));
}

TEST_F(ApptAddressTest, TheOwnerListStopsAtThirtyAddresses)
{
    UserEntry().proxyAddresses.clear();
    // Forty proxies after the primary make 41 candidates; the list keeps the primary and then
    // user1 to user29.
    for (int i = 1; i <= 40; ++i)
        UserEntry().proxyAddresses.push_back(L"smtp:user" + std::to_wstring(i) + L"@example.com");
    const Json::Value owner = Parsed(CComBSTR(Owner(NewAppointment()).c_str()));
    ASSERT_EQ(30u, owner.size());
    EXPECT_EQ("sim.user@example.com", owner[0]["smtp"].asString());
    EXPECT_EQ("user29@example.com", owner[29]["smtp"].asString());
}

TEST_F(ApptAddressTest, AnItemInAPersonalFoldersFileHasNoOwner)
{
    SimHostOptions options = Options();
    // The host is rebuilt with a personal folders store, whose identifier yields no distinguished
    // name.
    options.storeEntryId = StoreId("mspst.dll", kPersonalUid, WithZero("C:\\mail\\archive.pst"));
    m_host = std::make_unique<CSimHost>(options);
    EXPECT_EQ(L"(null)", Owner(NewAppointment(), E_FAIL));
    EXPECT_EQ(0u, Mapi()->CountCalls(L"ResolveName")) << "no distinguished name to look for";
    EXPECT_EQ(std::string(), m_cache.Read()) << "nothing cached";
}

TEST_F(ApptAddressTest, TheDirectorySearchReadsAtMostThirtyTwoRows)
{
    // The owner's own entry is gone; forty entries begin with its name, so resolving it is ambiguous.
    auto& entries = Mapi()->AddressBook().entries;
    entries.clear();
    // Names kOwnerDn followed by 10 to 49 all start with kOwnerDn; 32 rows come back, user10 to
    // user41, read without advancing the table.
    for (int i = 10; i < 50; ++i)
    {
        const std::wstring n = std::to_wstring(i);
        entries.push_back({L"Sim User " + n, kOwnerDn + n, L"user" + n + L"@example.com", {}});
    }
    CSimAppointment* item = NewAppointment();
    CComObject<CAppointmentService>* service = ServiceOf(item);
    std::vector<CMyString> found;
    EXPECT_EQ(S_OK, service->SearchAddressBook(kOwnerDn.c_str(), found));
    ASSERT_EQ(32u, found.size());
    EXPECT_EQ(L"user10@example.com", std::wstring(found.front().GetString()));
    EXPECT_EQ(L"user41@example.com", std::wstring(found.back().GetString()));
    CSimMapiTable* table = Mapi()->LastDirectoryTable();
    ASSERT_NE(nullptr, table);
    EXPECT_EQ((std::vector<std::wstring>{L"SetColumns 3", L"Restrict", L"QueryRows 32 noadvance"}), table->Calls());

    // Of the 32 search results the owner keeps 30, with one ResolveName call in all.
    const Json::Value owner = Parsed(CComBSTR(Owner(item).c_str()));
    EXPECT_EQ(30u, owner.size()) << "the owner falls back to the search";
    EXPECT_EQ(1u, Mapi()->CountCalls(L"ResolveName"));
}

TEST_F(ApptAddressTest, WithoutAddressBookOrDirectoryNothingIsFound)
{
    // Without a default directory the search finds nothing, and with the user's entry under
    // another name the owner cannot be resolved either.
    Mapi()->AddressBook().hasDefaultDirectory = false;
    UserEntry().exchangeAddress = L"/o=Elsewhere/cn=sim.user";
    std::vector<CMyString> found;
    CSimAppointment* item = NewAppointment();
    EXPECT_EQ(S_OK, ServiceOf(item)->SearchAddressBook(kOwnerDn.c_str(), found));
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(L"(null)", Owner(item, E_FAIL));

    // With the address book unavailable the Exchange invitee cannot be turned into SMTP and is
    // left out, while the SMTP invitee is listed as given.
    Mapi()->AddressBook().available = false;
    item->AddRecipient(L"Ann Lee", L"ann@example.com");
    item->AddRecipient(L"Sim User", L"/o=Elsewhere/cn=sim.user", olRequired, L"EX");
    CComBSTR invitees;
    EXPECT_EQ(S_OK, ServiceOf(item)->GetInvitees(&invitees));
    const Json::Value list = Parsed(invitees);
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ("ann@example.com", list[0]["email"].asString());
}

TEST_F(ApptAddressTest, ExchangeInviteesAreResolvedOnceAndMissesAreTriedAgain)
{
    const std::wstring dee = L"/o=Sim/ou=Exchange Administrative Group/cn=Recipients/cn=dee";
    Mapi()->AddressBook().entries.push_back({L"Dee Fox", dee, L"dee@example.com", {L"SMTP:dee@example.com"}});
    CSimAppointment* item = NewAppointment();
    item->AddRecipient(L"Dee Fox", dee, olRequired, L"EX");
    item->AddRecipient(L"Gone", L"/o=Sim/cn=gone", olRequired, L"EX");
    // Both rounds use the same item. The found address is cached after the first round, while the
    // unresolved one is looked up again each time and never written to the file.
    for (int round = 0; round < 2; ++round)
    {
        CComBSTR invitees;
        EXPECT_EQ(S_OK, ServiceOf(item)->GetInvitees(&invitees));
        const Json::Value list = Parsed(invitees);
        ASSERT_EQ(1u, list.size());
        EXPECT_EQ("dee@example.com", list[0]["email"].asString());
    }
    EXPECT_EQ(1u, Mapi()->CountCalls(L"ResolveName " + dee)) << "the second time from the cache";
    EXPECT_EQ(2u, Mapi()->CountCalls(L"ResolveName /o=Sim/cn=gone")) << "a miss is not cached";
    EXPECT_FALSE(CacheJson().isMember("/o=Sim/cn=gone"));
}

} // namespace
