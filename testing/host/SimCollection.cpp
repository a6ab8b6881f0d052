// Collections of the simulated host.
#include "testing/host/SimCollection.h"

#include <algorithm>

namespace simhost
{

// Item resolves its one argument through ResolveIndex; Count reads the list's current size.
void CSimCollection::Setup()
{
    AddProperty(L"Count", [this](CDispCallArgs&, CComVariant& out) {
        out = static_cast<long>(m_elements.size());
        return S_OK;
    });
    AddProperty(
        L"Item",
        [this](CDispCallArgs& args, CComVariant& out) {
            CSimObject* element = nullptr;
            const HRESULT hr = ResolveIndex(args, 0, element);
            if (FAILED(hr))
                return hr;
            SetResult(out, element);
            return S_OK;
        },
        nullptr, 1, 1);
}

void CSimCollection::Shutdown()
{
    // Only the list is cleared; the elements themselves are not shut down here.
    m_elements.clear();
    CSimObject::Shutdown();
}

bool CSimCollection::Contains(const CSimObject* element) const
{
    return PositionOf(element) != 0;
}

long CSimCollection::PositionOf(const CSimObject* element) const
{
    const auto found = std::find(m_elements.begin(), m_elements.end(), element);
    // The position is 1-based; for example, the third element gives 3 and an absent one gives 0,
    // which Contains relies on.
    return found == m_elements.end() ? 0 : static_cast<long>(found - m_elements.begin()) + 1;
}

void CSimCollection::Append(CSimObject* element)
{
    // Null and elements already present are ignored, so each element appears at most once.
    if (element && !Contains(element))
        m_elements.push_back(element);
}

bool CSimCollection::RemoveElement(const CSimObject* element)
{
    const auto found = std::find(m_elements.begin(), m_elements.end(), element);
    if (found == m_elements.end())
        return false;
    m_elements.erase(found);
    return true;
}

HRESULT CSimCollection::ResolveIndex(CDispCallArgs& args, UINT argument, CSimObject*& element)
{
    element = nullptr;
    const VARIANT* index = args.Get(argument);
    if (!index)
        return DISP_E_PARAMNOTOPTIONAL;
    // A text index matches each element's Name without regard to case, and the first match wins. A
    // null BSTR is treated as empty text.
    if (V_VT(index) == VT_BSTR)
    {
        const std::wstring name = V_BSTR(index) ? V_BSTR(index) : L"";
        for (CSimObject* candidate : m_elements)
        {
            if (::CompareStringOrdinal(candidate->ReadText(L"Name").c_str(), -1, name.c_str(), -1, TRUE) ==
                CSTR_EQUAL)
            {
                element = candidate;
                return S_OK;
            }
        }
        return Raise(E_INVALIDARG, L"The object could not be found.");
    }
    LONG position = 0;
    HRESULT hr = args.ToLong(argument, position);
    if (FAILED(hr))
        return hr;
    // For example, with three elements, Item(1) gives the first and Item(0) or Item(4) raises
    // DISP_E_BADINDEX.
    if (position < 1 || static_cast<size_t>(position) > m_elements.size())
        return Raise(DISP_E_BADINDEX, L"Array index out of bounds.");
    element = m_elements[static_cast<size_t>(position) - 1];
    return S_OK;
}

} // namespace simhost
