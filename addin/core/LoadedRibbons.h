// The ribbons the host loaded for the add-in (the explorer's, an appointment window's), each kept for
// the entry object it was announced to. The explorer and appointment services have the host ask the
// ribbons' controls again when a product object asks for a refresh. One list serves the process, as
// the ribbons belong to the host and the services outlive any one entry object.
//
// The host may make a new entry object (the add-in turned off and on again) and let go of the old one
// only after the new one has loaded its ribbons: an entry object that goes lets go of its own ribbons
// and of nobody else's.
#pragma once

#include <vector>

#include "platform/atl/Atl.h"
#include "platform/host/HostAddinInterfaces.h"

class CLoadedRibbons
{
public:
    // Keeps the ribbon for `owner` unless that owner keeps it already (the same object announced twice
    // is one ribbon). `owner` only tells the owners apart; it is never called.
    void Add(const void* owner, IRibbonUI* ribbon);
    // Makes the host ask every control of every kept ribbon again, each ribbon once.
    void InvalidateAll();
    // Lets go of the ribbons kept for `owner`; those of other owners stay.
    void ReleaseOwnedBy(const void* owner);

private:
    struct CKeptRibbon
    {
        const void* owner;
        CComPtr<IRibbonUI> ribbon;
    };
    std::vector<CKeptRibbon> m_ribbons;
};
