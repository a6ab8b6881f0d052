// The ribbons the host loaded for the add-in (the explorer's, an appointment window's), each once.
// The entry object keeps every ribbon the host announces and lets go of them when it disconnects or
// goes; the explorer and appointment services have the host ask the ribbons' controls again when a
// product object asks for a refresh. One list serves the process, as the ribbons belong to the host.
#pragma once

#include <vector>

#include "platform/atl/Atl.h"
#include "platform/host/HostAddinInterfaces.h"

class CLoadedRibbons
{
public:
    // Keeps the ribbon unless it is kept already (the same object announced twice is one ribbon).
    void Add(IRibbonUI* ribbon);
    // Makes the host ask every control of every kept ribbon again.
    void InvalidateAll();
    void Clear() noexcept { m_ribbons.clear(); }

private:
    std::vector<CComPtr<IRibbonUI>> m_ribbons;
};
