// A collection of the simulated host: Count, and Item by 1-based position or by the Name of
// an element (compared without regard to case). Concrete collections add their own members
// (Add, Remove, Find) and events.
#pragma once

#include <vector>

#include "testing/host/SimObject.h"

namespace simhost
{

class CSimCollection : public CSimObject
{
public:
    void Setup() override;
    void Shutdown() override;

    size_t Size() const { return m_elements.size(); }
    // 0-based; null beyond the end.
    CSimObject* At(size_t index) const { return index < m_elements.size() ? m_elements[index] : nullptr; }
    bool Contains(const CSimObject* element) const;
    // 1-based position, 0 when absent.
    long PositionOf(const CSimObject* element) const;
    void Append(CSimObject* element);
    bool RemoveElement(const CSimObject* element);
    void Clear() { m_elements.clear(); }
    const std::vector<CSimObject*>& Elements() const { return m_elements; }

protected:
    // Item(index): a number is a 1-based position, a text an element's Name.
    HRESULT ResolveIndex(CDispCallArgs& args, UINT argument, CSimObject*& element);

private:
    std::vector<CSimObject*> m_elements;
};

} // namespace simhost
