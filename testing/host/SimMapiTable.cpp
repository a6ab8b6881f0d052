// The simulated host's Extended MAPI: tables, their restrictions and notifications.
#include "testing/host/SimMapi.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cwctype>

#include "support/Log.h"
#include "testing/host/SimAddressBook.h"
#include "testing/host/SimHost.h"
#include "testing/host/SimMapiPrivate.h"

using namespace hostmapi;

namespace simhost
{
namespace
{
// -1, 0 or 1.
int CompareValues(const SimMapiValue& a, const SimMapiValue& b)
{
    // `order` serves vectors and strings as well as numbers: binaries and string lists compare
    // lexicographically, and text compares case-sensitively by code unit.
    const auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    // Only the type of `a` (the row's value) picks the field, so a restriction value of another
    // type is compared through whatever that field holds. Unhandled types compare as equal.
    switch (PROP_TYPE(a.tag))
    {
    case PT_BINARY:
        return order(a.binary, b.binary);
    case PT_UNICODE:
        return order(a.text, b.text);
    case PT_SYSTIME:
        return ::CompareFileTime(&a.time, &b.time);
    case PT_LONG:
        return order(a.number, b.number);
    case PT_BOOLEAN:
        return order(a.flag, b.flag);
    case PT_MV_UNICODE:
        return order(a.texts, b.texts);
    default:
        return 0;
    }
}

bool BeginsWithNoCase(const std::wstring& text, const std::wstring& start)
{
    // An empty prefix never matches. Otherwise the comparison is ordinal and ignores case, so
    // "smi" begins "Smith" but "" begins nothing.
    return !start.empty() && text.size() >= start.size() &&
           ::CompareStringOrdinal(text.c_str(), static_cast<int>(start.size()), start.c_str(),
                                  static_cast<int>(start.size()), TRUE) == CSTR_EQUAL;
}

// Ambiguous name resolution as a directory does it, simplified: the text begins a name or address
// of the row.
bool MatchesAnr(const std::wstring& text, const SimMapiRow& row)
{
    // A row matches when any of the display name, e-mail address or SMTP address begins with the
    // text, and rows without these properties never match.
    for (ULONG tag :
         {static_cast<ULONG>(PR_DISPLAY_NAME_W), static_cast<ULONG>(PR_EMAIL_ADDRESS_W), kTagSmtpAddress})
    {
        const SimMapiValue* value = FindMapiValue(row, tag);
        if (value && BeginsWithNoCase(value->text, text))
            return true;
    }
    return false;
}

bool Relates(int comparison, ULONG relation)
{
    switch (relation)
    {
    case RELOP_LT:
        return comparison < 0;
    case RELOP_LE:
        return comparison <= 0;
    case RELOP_GT:
        return comparison > 0;
    case RELOP_GE:
        return comparison >= 0;
    case RELOP_EQ:
        return comparison == 0;
    case RELOP_NE:
        return comparison != 0;
    // Relations not listed here, such as RELOP_RE, match no row.
    default:
        return false;
    }
}

bool Matches(const CSimMapiTable::Condition& condition, const SimMapiRow& row)
{
    switch (condition.type)
    {
    // An AND without parts matches every row (all_of over nothing), while an OR without parts
    // matches none.
    case RES_AND:
        return std::all_of(condition.parts.begin(), condition.parts.end(),
                           [&](const CSimMapiTable::Condition& part) { return Matches(part, row); });
    case RES_OR:
        return std::any_of(condition.parts.begin(), condition.parts.end(),
                           [&](const CSimMapiTable::Condition& part) { return Matches(part, row); });
    case RES_NOT:
        return !condition.parts.empty() && !Matches(condition.parts[0], row);
    case RES_EXIST:
        return FindMapiValue(row, condition.tag) != nullptr;
    case RES_PROPERTY: {
        // ANR is recognised by property id alone, so any type of PR_ANR qualifies. Only RELOP_EQ
        // can match; other relations reject every row.
        if (PROP_ID(condition.tag) == PROP_ID(PR_ANR_W))
            return condition.relation == RELOP_EQ && MatchesAnr(condition.value.text, row);
        // A property the row lacks satisfies no comparison, as in a real store.
        const SimMapiValue* value = FindMapiValue(row, condition.tag);
        return value && Relates(CompareValues(*value, condition.value), condition.relation);
    }
    default:
        return false;
    }
}

bool ReadCondition(const SRestriction& restriction, CSimMapiTable::Condition& condition)
{
    condition.type = restriction.rt;
    switch (restriction.rt)
    {
    case RES_AND:
    // RES_OR is read through the `resAnd` member because the AND and OR restrictions share the
    // same layout of count and array.
    case RES_OR: {
        const SAndRestriction& list = restriction.res.resAnd;
        for (ULONG i = 0; i < list.cRes; ++i)
        {
            CSimMapiTable::Condition part;
            // A null array with a nonzero count, or any unreadable part, fails the whole
            // restriction, which Restrict turns into MAPI_E_TOO_COMPLEX.
            if (!list.lpRes || !ReadCondition(list.lpRes[i], part))
                return false;
            condition.parts.push_back(std::move(part));
        }
        return true;
    }
    case RES_NOT: {
        CSimMapiTable::Condition part;
        if (!restriction.res.resNot.lpRes || !ReadCondition(*restriction.res.resNot.lpRes, part))
            return false;
        condition.parts.push_back(std::move(part));
        return true;
    }
    case RES_EXIST:
        condition.tag = restriction.res.resExist.ulPropTag;
        return true;
    case RES_PROPERTY:
        if (!restriction.res.resProperty.lpProp)
            return false;
        condition.relation = restriction.res.resProperty.relop;
        condition.tag = restriction.res.resProperty.ulPropTag;
        condition.value = MapiValueOf(*restriction.res.resProperty.lpProp);
        return true;
    // Restriction types with no case here (content, bitmask, subrestriction and others) are
    // refused rather than ignored, so an unsupported filter never silently matches all rows.
    default:
        return false;
    }
}
} // namespace

using namespace mapi_detail;

// On a failed creation the returned pointer is null and the source is dropped.
CComPtr<CComObject<CSimMapiTable>> CSimMapiTable::Make(RowSource source)
{
    CComObject<CSimMapiTable>* made = nullptr;
    CComPtr<CComObject<CSimMapiTable>> table;
    if (SUCCEEDED(CComObject<CSimMapiTable>::CreateInstance(&made)))
    {
        table = made;
        table->m_source = std::move(source);
    }
    return table;
}

void CSimMapiTable::FireTableEvent(ULONG tableEvent)
{
    NOTIFICATION notification = {};
    notification.ulEventType = fnevTableModified;
    notification.info.tab.ulTableEvent = tableEvent;
    // PT_NULL index tags tell the sink that no row data comes with the event, so it must query the
    // table again.
    notification.info.tab.propIndex.ulPropTag = PT_NULL;
    notification.info.tab.propPrior.ulPropTag = PT_NULL;
    // A sink may unadvise while it is told.
    const std::vector<Connection> sinks = m_sinks;
    for (const Connection& connection : sinks)
    {
        if (connection.mask & fnevTableModified)
            connection.sink->OnNotify(1, &notification);
    }
}

// After this call most methods fail with MAPI_E_NETWORK_ERROR, the row source is released and
// every advise sink is dropped.
void CSimMapiTable::Disconnect()
{
    m_connected = false;
    m_source = nullptr;
    m_sinks.clear();
}

size_t CSimMapiTable::CountCalls(const std::wstring& prefix) const
{
    // The comparison is a prefix test, so "QueryRows" counts both "QueryRows 10" and "QueryRows 10
    // noadvance", and an empty prefix counts every call.
    return static_cast<size_t>(std::count_if(m_calls.begin(), m_calls.end(), [&](const std::wstring& call) {
        return call.compare(0, prefix.size(), prefix) == 0;
    }));
}

HRESULT CSimMapiTable::Advise(ULONG eventMask, LPMAPIADVISESINK sink, ULONG* connection)
{
    // The call is logged before any check, so rejected calls are counted too.
    m_calls.push_back(L"Advise");
    if (!sink || !connection)
        return MAPI_E_INVALID_PARAMETER;
    if (!m_connected)
        return MAPI_E_NETWORK_ERROR;
    *connection = m_nextConnection++;
    m_sinks.push_back({*connection, eventMask, CComPtr<IMAPIAdviseSink>(sink)});
    return S_OK;
}

HRESULT CSimMapiTable::Unadvise(ULONG connection)
{
    m_calls.push_back(L"Unadvise");
    const auto found = std::find_if(m_sinks.begin(), m_sinks.end(),
                                    [&](const Connection& held) { return held.id == connection; });
    if (found == m_sinks.end())
        return m_connected ? MAPI_E_NOT_FOUND : S_OK;
    m_sinks.erase(found);
    return S_OK;
}

HRESULT CSimMapiTable::SetColumns(LPSPropTagArray columns, ULONG)
{
    m_calls.push_back(L"SetColumns " + std::to_wstring(columns ? columns->cValues : 0));
    if (!columns)
        return MAPI_E_INVALID_PARAMETER;
    if (!m_connected)
        return MAPI_E_NETWORK_ERROR;
    // An empty column set is accepted and behaves like no columns: QueryRows then returns each
    // row's own tags.
    m_columns.assign(columns->aulPropTag, columns->aulPropTag + columns->cValues);
    return S_OK;
}

HRESULT CSimMapiTable::QueryColumns(ULONG, LPSPropTagArray* columns)
{
    if (!columns)
        return MAPI_E_INVALID_PARAMETER;
    void* memory = nullptr;
    // Room for at least one tag is allocated, while `cValues` stays 0 until columns are set.
    // Unlike most calls, this one answers even after Disconnect.
    const size_t size =
        offsetof(SPropTagArray, aulPropTag) + std::max<size_t>(m_columns.size(), 1) * sizeof(ULONG);
    if (FAILED(::MAPIAllocateBuffer(static_cast<ULONG>(size), &memory)))
        return MAPI_E_NOT_ENOUGH_MEMORY;
    SPropTagArray* made = static_cast<SPropTagArray*>(memory);
    made->cValues = static_cast<ULONG>(m_columns.size());
    std::copy(m_columns.begin(), m_columns.end(), made->aulPropTag);
    *columns = made;
    return S_OK;
}

HRESULT CSimMapiTable::GetRowCount(ULONG, ULONG* count)
{
    if (!count)
        return MAPI_E_INVALID_PARAMETER;
    if (!m_connected)
        return MAPI_E_NETWORK_ERROR;
    *count = static_cast<ULONG>(VisibleRows().size());
    return S_OK;
}

HRESULT CSimMapiTable::SeekRow(BOOKMARK origin, LONG rowCount, LONG* sought)
{
    m_calls.push_back(L"SeekRow");
    // Only absolute forward seeks are served. The position may pass the last row, and QueryRows
    // then returns an empty set: with 3 rows, SeekRow(5) followed by QueryRows gives 0 rows.
    if (origin != BOOKMARK_BEGINNING || rowCount < 0)
        return MAPI_E_NO_SUPPORT;
    m_position = static_cast<size_t>(rowCount);
    if (sought)
        *sought = rowCount;
    return S_OK;
}

HRESULT CSimMapiTable::Restrict(LPSRestriction restriction, ULONG)
{
    m_calls.push_back(restriction ? L"Restrict" : L"Restrict none");
    if (!m_connected)
        return MAPI_E_NETWORK_ERROR;
    // Every Restrict call, even one that fails, moves back to the first row. A restriction that
    // cannot be read leaves the previous one in force.
    m_position = 0;
    if (!restriction)
    {
        m_restricted = false;
        m_restriction = Condition();
        return S_OK;
    }
    Condition condition;
    if (!ReadCondition(*restriction, condition))
        return MAPI_E_TOO_COMPLEX;
    m_restriction = std::move(condition);
    m_restricted = true;
    return S_OK;
}

std::vector<SimMapiRow> CSimMapiTable::VisibleRows() const
{
    // Rows are fetched again on every call, so the view always reflects the source's current
    // state. A table without a source is simply empty.
    std::vector<SimMapiRow> rows = m_source ? m_source() : std::vector<SimMapiRow>();
    if (m_restricted)
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&](const SimMapiRow& row) { return !Matches(m_restriction, row); }),
                   rows.end());
    return rows;
}

HRESULT CSimMapiTable::QueryRows(LONG rowCount, ULONG flags, LPSRowSet* rows)
{
    m_calls.push_back(L"QueryRows " + std::to_wstring(rowCount) +
                      ((flags & TBL_NOADVANCE) ? L" noadvance" : L""));
    if (!rows || rowCount < 0)
        return MAPI_E_INVALID_PARAMETER;
    if (!m_connected)
        return MAPI_E_NETWORK_ERROR;
    const std::vector<SimMapiRow> visible = VisibleRows();
    // The position is clamped so it never lies past the end. For example, with position 2, 5
    // visible rows and rowCount 10: first is 2, count is 3, and the position ends at 5.
    const size_t first = std::min(m_position, visible.size());
    const size_t count = std::min(visible.size() - first, static_cast<size_t>(rowCount));
    void* memory = nullptr;
    const size_t size = offsetof(SRowSet, aRow) + std::max<size_t>(count, 1) * sizeof(SRow);
    if (FAILED(::MAPIAllocateBuffer(static_cast<ULONG>(size), &memory)))
        return MAPI_E_NOT_ENOUGH_MEMORY;
    // Zeroing the set means it holds no rows and null pointers until each row is fully copied.
    // `cRows` grows only after a row succeeds, so the set never counts a half-built row.
    std::memset(memory, 0, size);
    CMapiRows made(static_cast<SRowSet*>(memory));
    for (size_t i = 0; i < count; ++i)
    {
        const SimMapiRow& row = visible[first + i];
        // Set columns apply to every row, and a column the row lacks comes back as a PT_ERROR
        // entry. Without columns, each row lists its own tags, so rows can differ in length.
        const std::vector<ULONG> columns = m_columns.empty() ? TagsOf(row) : m_columns;
        SPropValue* values = nullptr;
        HRESULT hr = CopyProperties(row, columns, values);
        if (FAILED(hr))
            return hr;
        made.Get()->aRow[i].cValues = static_cast<ULONG>(columns.size());
        made.Get()->aRow[i].lpProps = values;
        made.Get()->cRows = static_cast<ULONG>(i + 1);
    }
    // With TBL_NOADVANCE the same rows can be read again, and the next call starts where this one
    // did.
    if (!(flags & TBL_NOADVANCE))
        m_position = first + count;
    *rows = made.Release();
    return S_OK;
}
} // namespace simhost
