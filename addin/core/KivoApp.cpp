// The application's product object.
#include "addin/core/KivoApp.h"

#include "addin/core/AddinState.h"
#include "addin/core/BitmapPicture.h"
#include "addin/core/RibbonControls.h"
#include "support/Log.h"

#include <cwchar>

namespace
{
UINT RibbonXmlOf(const CMyString& ribbonId)
{
    // Matched without case; any other ribbon gets 0, which GetCustomUI treats as nothing to load.
    if (ribbonId.CompareNoCase(kExplorerRibbonId) == 0)
        return kExplorerRibbonXml;
    if (ribbonId.CompareNoCase(kAppointmentRibbonId) == 0)
        return kAppointmentRibbonXml;
    return 0;
}
} // namespace

HRESULT CKivoApp::GetCustomUI(BSTR ribbonId, BSTR* xml)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CKivoApp::GetCustomUI");
        CMyString text;
        const UINT resource = RibbonXmlOf(CMyString(ribbonId));
        CAddinState* addinState = CAddinState::Instance();
        // With no resource or no add-in state the text stays empty, so the host still gets an
        // empty string and S_OK.
        if (resource && addinState)
            text = addinState->Resources().LoadText(resource, "XML");
        if (xml)
            *xml = text.AllocSysString();
        return S_OK;
    });
}

HRESULT CKivoApp::LoadImage(BSTR imageName, IDispatch** picture)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CKivoApp::LoadImage");
        // _wtoi reads leading digits: "12abc" gives 12, "logo" gives 0, and a null name counts as
        // the empty text.
        return GetPictureObject(static_cast<UINT>(_wtoi(imageName ? imageName : L"")), picture);
    });
}

HRESULT CKivoApp::GetPictureObject(UINT resourceId, IDispatch** picture)
{
    CAutoFunTrace trace(L"CKivoApp::GetPictureObject");
    CAddinState* addinState = CAddinState::Instance();
    HMODULE library = addinState ? addinState->GetResourceLibrary() : nullptr;
    // A null out pointer or a missing library skips loading, and LoadBitmapPicture's result is not
    // looked at, so the call returns S_OK either way.
    if (library && picture)
        LoadBitmapPicture(library, resourceId, picture);
    return S_OK;
}

HRESULT CKivoApp::UnAdvise()
{
    return E_NOTIMPL;
}

HRESULT CKivoApp::Advise(IDispatch*)
{
    return E_NOTIMPL;
}
