#pragma once

// Helpers shared by the files of the simulated host's Extended MAPI only.

#include "testing/host/SimMapi.h"

#include <vector>

namespace simhost
{
class CSimObject;

namespace mapi_detail
{

// The object's entry identifier, from its "EntryID" text.
std::vector<BYTE> EntryIdOf(CSimObject* object);
// The row's own tags, in order: the columns of a table whose columns were not set.
std::vector<ULONG> TagsOf(const SimMapiRow& row);
// The values of `tags` from `row`, a missing one as PT_ERROR MAPI_E_NOT_FOUND; one allocation.
HRESULT CopyProperties(const SimMapiRow& row, const std::vector<ULONG>& tags, SPropValue*& values);

} // namespace mapi_detail
} // namespace simhost
