// The host's Extended MAPI as the add-in reads it (calendar meeting list, named properties of
// items, the address book) and the simulated host serves it: the interfaces of the system headers,
// the interface identifiers, property sets and property tags they lack, the columns of the
// calendar's contents table, the fields of the Exchange provider's store entry identifiers, and
// owners of the memory MAPI hands out (MAPIAllocateBuffer memory, freed with MAPIFreeBuffer of
// mapi32).
#pragma once

#include <windows.h>

#include <mapix.h>
#include <mapiutil.h>

#include "platform/Handles.h"

namespace hostmapi
{

// MAPI's interfaces share one pattern: {000203xx-0000-0000-C000-000000000046}.
constexpr IID MapiIid(unsigned long first)
{
    return IID{first, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
}

inline constexpr IID kIidMapiSession = MapiIid(0x00020300);
inline constexpr IID kIidMapiTable = MapiIid(0x00020301);
inline constexpr IID kIidMapiAdviseSink = MapiIid(0x00020302);
inline constexpr IID kIidMapiProp = MapiIid(0x00020303);
inline constexpr IID kIidMsgStore = MapiIid(0x00020306);
inline constexpr IID kIidMessage = MapiIid(0x00020307);
inline constexpr IID kIidAddrBook = MapiIid(0x00020309);
inline constexpr IID kIidMailUser = MapiIid(0x0002030a);
inline constexpr IID kIidMapiContainer = MapiIid(0x0002030b);
inline constexpr IID kIidMapiFolder = MapiIid(0x0002030c);
inline constexpr IID kIidAbContainer = MapiIid(0x0002030d);

// Property sets of named properties.
inline constexpr GUID kPsPublicStrings = MapiIid(0x00020329);
inline constexpr GUID kPsetidMeeting = {0x6ed8da90, 0x450b, 0x101b, {0x98, 0xda, 0x00, 0xaa, 0x00, 0x3f, 0x13, 0x05}};
// The meeting's global object identifier in kPsetidMeeting (binary).
constexpr LONG kLidGlobalObjectId = 0x23;

// Address-book properties: an entry's primary SMTP address and its proxy addresses ("SMTP:a@b",
// "smtp:c@d", "X500:/o=...": the address type, a colon, the address).
constexpr ULONG kTagSmtpAddress = PROP_TAG(PT_UNICODE, 0x39FE);
constexpr ULONG kTagProxyAddresses = PROP_TAG(PT_MV_UNICODE, 0x800F);

// The Exchange provider's store entry identifier (a store's PR_ENTRYID, a message's
// PR_STORE_ENTRYID): flags (4 bytes, zero), the store-wrapping provider's UID, version and flag
// (one zero byte each), the provider DLL's name zero-padded to 14 bytes, wrapped flags (4, zero),
// the wrapped provider's UID (mailbox or public folders), the wrapped type (4), then the server's
// short name and the mailbox's distinguished name, each 8-bit text ending in a zero byte.
namespace storeid
{
constexpr size_t kProviderUidOffset = 4;
constexpr size_t kVersionOffset = 20;
constexpr size_t kFlagOffset = 21;
constexpr size_t kDllNameOffset = 22;
constexpr size_t kDllNameSize = 14;
constexpr size_t kWrappedFlagsOffset = 36;
constexpr size_t kWrappedUidOffset = 40;
constexpr size_t kWrappedTypeOffset = 56;
constexpr size_t kServerNameOffset = 60;
constexpr size_t kUidSize = 16;

inline constexpr BYTE kStoreWrapUid[kUidSize] = {0x38, 0xa1, 0xbb, 0x10, 0x05, 0xe5, 0x10, 0x1a,
                                                 0xa1, 0xbb, 0x08, 0x00, 0x2b, 0x2a, 0x56, 0xc2};
inline constexpr BYTE kMailboxStoreUid[kUidSize] = {0x1b, 0x55, 0xfa, 0x20, 0xaa, 0x66, 0x11, 0xcd,
                                                    0x9b, 0xc8, 0x00, 0xaa, 0x00, 0x2f, 0xc4, 0x5a};
inline constexpr BYTE kPublicStoreUid[kUidSize] = {0x1c, 0x83, 0x02, 0x10, 0xaa, 0x66, 0x11, 0xcd,
                                                   0x9b, 0xc8, 0x00, 0xaa, 0x00, 0x2f, 0xc4, 0x5a};
inline constexpr char kExchangeDll[] = "emsmdb.dll";
} // namespace storeid

// The store's entry identifier of its calendar folder (on the Inbox).
constexpr ULONG kTagIpmAppointmentEntryId = PROP_TAG(PT_BINARY, 0x36D0);

// Columns of the calendar folder's contents table (named properties as the store maps them).
constexpr ULONG kTagCalendarStart = PROP_TAG(PT_SYSTIME, 0x8005);     // start, UTC
constexpr ULONG kTagCalendarEnd = PROP_TAG(PT_SYSTIME, 0x8006);       // end, UTC
constexpr ULONG kTagCalendarRecurring = PROP_TAG(PT_BOOLEAN, 0x8002); // a recurring series
constexpr ULONG kTagCalendarBusyStatus = PROP_TAG(PT_LONG, 0x8001);   // 0 free, 1 tentative, 2 busy, 3 away
constexpr ULONG kTagCalendarDuration = PROP_TAG(PT_LONG, 0x8029);     // minutes

// Memory of MAPIAllocateBuffer (with what MAPIAllocateMore linked to it).
template <class T> struct MapiBufferTraits
{
    using Handle = T*;
    static Handle None() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr; }
    static void Close(Handle h) noexcept { ::MAPIFreeBuffer(h); }
};
template <class T> using CMapiBuffer = CHandleOwner<MapiBufferTraits<T>>;

// Frees a row set of QueryRows: every row's values, then the set. This is FreeProws's contract,
// done with MAPIFreeBuffer alone, which every MAPI implementation has.
inline void FreeRowSet(SRowSet* rows) noexcept
{
    if (!rows)
        return;
    for (ULONG i = 0; i < rows->cRows; ++i)
        ::MAPIFreeBuffer(rows->aRow[i].lpProps);
    ::MAPIFreeBuffer(rows);
}

// A row set of QueryRows.
struct MapiRowsTraits
{
    using Handle = SRowSet*;
    static Handle None() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr; }
    static void Close(Handle h) noexcept { FreeRowSet(h); }
};
using CMapiRows = CHandleOwner<MapiRowsTraits>;

// Frees an address list of IAddrBook::ResolveName: every entry's values, then the list (the
// contract of FreePadrlist).
inline void FreeAddressList(ADRLIST* list) noexcept
{
    if (!list)
        return;
    for (ULONG i = 0; i < list->cEntries; ++i)
        ::MAPIFreeBuffer(list->aEntries[i].rgPropVals);
    ::MAPIFreeBuffer(list);
}

// An address list given to IAddrBook::ResolveName.
struct MapiAddressListTraits
{
    using Handle = ADRLIST*;
    static Handle None() noexcept { return nullptr; }
    static bool IsValid(Handle h) noexcept { return h != nullptr; }
    static void Close(Handle h) noexcept { FreeAddressList(h); }
};
using CMapiAddressList = CHandleOwner<MapiAddressListTraits>;

} // namespace hostmapi
