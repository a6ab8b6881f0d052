// The ribbons the host loaded for the add-in.
#include "addin/core/LoadedRibbons.h"

#include "support/Log.h"

void CLoadedRibbons::Add(IRibbonUI* ribbon)
{
    CAutoFunTrace trace(L"CLoadedRibbons::Add");
    if (!ribbon)
        return;
    for (const CComPtr<IRibbonUI>& known : m_ribbons)
    {
        if (known.IsEqualObject(ribbon))
            return;
    }
    m_ribbons.push_back(ribbon);
}

void CLoadedRibbons::InvalidateAll()
{
    CAutoFunTrace trace(L"CLoadedRibbons::InvalidateAll");
    for (const CComPtr<IRibbonUI>& ribbon : m_ribbons)
        ribbon->Invalidate();
}
