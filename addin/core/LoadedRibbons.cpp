// The ribbons the host loaded for the add-in.
#include "addin/core/LoadedRibbons.h"

#include <algorithm>

#include "support/Log.h"

void CLoadedRibbons::Add(const void* owner, IRibbonUI* ribbon)
{
    CAutoFunTrace trace(L"CLoadedRibbons::Add");
    // A null ribbon is ignored.
    if (!ribbon)
        return;
    for (const CKeptRibbon& kept : m_ribbons)
    {
        // A ribbon is kept once per owner, compared by COM identity. The same ribbon under another
        // owner gets its own entry, so one owner's release leaves the others' entries in place.
        if (kept.owner == owner && kept.ribbon.IsEqualObject(ribbon))
            return;
    }
    m_ribbons.push_back({owner, CComPtr<IRibbonUI>(ribbon)});
}

void CLoadedRibbons::InvalidateAll()
{
    CAutoFunTrace trace(L"CLoadedRibbons::InvalidateAll");
    // A copy: the host may call back into the add-in while it invalidates.
    std::vector<CComPtr<IRibbonUI>> distinct;
    for (const CKeptRibbon& kept : m_ribbons)
    {
        // Duplicates by COM identity are dropped, so a ribbon kept for several owners is
        // invalidated once.
        const bool seen =
            std::any_of(distinct.begin(), distinct.end(), [&](const CComPtr<IRibbonUI>& earlier) {
                return earlier.IsEqualObject(kept.ribbon);
            });
        if (!seen)
            distinct.push_back(kept.ribbon);
    }
    // The copy holds its own references, so a ribbon removed from m_ribbons during a callback
    // stays alive until the loop ends.
    for (const CComPtr<IRibbonUI>& ribbon : distinct)
        ribbon->Invalidate();
}

void CLoadedRibbons::ReleaseOwnedBy(const void* owner)
{
    CAutoFunTrace trace(L"CLoadedRibbons::ReleaseOwnedBy");
    // Removing an entry releases its ribbon reference.
    m_ribbons.erase(std::remove_if(m_ribbons.begin(), m_ribbons.end(),
                                   [owner](const CKeptRibbon& kept) { return kept.owner == owner; }),
                    m_ribbons.end());
}
