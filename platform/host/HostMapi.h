// The host's Extended MAPI as the add-in's calendar meeting list reads it and the simulated host
// serves it: the interfaces of the system headers, the interface identifiers and property tags they
// lack, the columns of the calendar's contents table, and owners of the memory MAPI hands out
// (MAPIAllocateBuffer memory, freed with MAPIFreeBuffer of mapi32).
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
inline constexpr IID kIidMapiContainer = MapiIid(0x0002030b);
inline constexpr IID kIidMapiFolder = MapiIid(0x0002030c);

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

} // namespace hostmapi
