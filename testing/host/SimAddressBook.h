// The simulated session's address book: one directory (the default one) holding the entries of the
// session's SimAddressBook data, read when they are used. Entry identifiers have the Exchange
// provider's form (flags, the provider's UID, version 1, the object type, the distinguished name).
//
// What the objects answer (anything else: MAPI_E_NO_SUPPORT):
// - address book: OpenEntry (a user's identifier: IMailUser, MAPI_MAILUSER; the directory's:
//   IABContainer, MAPI_ABCONT), ResolveName (each entry's PR_DISPLAY_NAME_W that equals an entry's
//   display name, distinguished name or SMTP address without regard to case, else begins exactly
//   one of them; its values are replaced by the entry's PR_ENTRYID, PR_DISPLAY_NAME_W,
//   PR_ADDRTYPE_W, PR_EMAIL_ADDRESS_W, PR_OBJECT_TYPE, PR_DISPLAY_TYPE; MAPI_E_NOT_FOUND or
//   MAPI_E_AMBIGUOUS_RECIP when an entry stays unresolved), GetDefaultDir;
// - user: GetProps (the row above plus PR_SMTP_ADDRESS_W and PR_EMS_AB_PROXY_ADDRESSES_W when
//   the entry has them);
// - directory: GetContentsTable (a new table per call, the entries' rows; see SimMapi.h for what
//   tables answer).
#pragma once

#include <string>
#include <vector>

#include "testing/host/SimMapi.h"

namespace simhost
{

constexpr ULONG kAddressBookUserType = 0;
constexpr ULONG kAddressBookContainerType = 0x100;

std::vector<BYTE> AddressBookEntryId(const std::wstring& distinguishedName, ULONG type);
// The distinguished name and type of an identifier of that form; false for any other bytes.
bool ParseAddressBookEntryId(const BYTE* bytes, ULONG size, std::wstring& distinguishedName, ULONG& type);
// The directory row of an entry.
SimMapiRow AddressBookRowOf(const SimAddressBookEntry& entry);

// A new address book object of the session, with one reference for the caller.
HRESULT MakeSimAddressBook(CComObject<CSimMapiSession>* session, IAddrBook** out);

} // namespace simhost
