#include "installer/ResourceStrings.h"

#include "support/Log.h"
#include "support/Paths.h"

CInstallFolderResources::CInstallFolderResources(const CMyString& installFolder)
{
    CAutoFunTrace trace(L"CInstallFolderResources::CInstallFolderResources");
    CMyString path(installFolder);
    AppendPath(path, L"Quarn.dll");
    // A full path: the folder this library was started from does not matter.
    m_loader.Load(path.GetString());
}

bool CInstallFolderResources::IsLoaded() const
{
    return m_loader.GetHandle() != nullptr;
}

CMyString CInstallFolderResources::LoadString(UINT id) const
{
    CAutoFunTrace trace(L"CInstallFolderResources::LoadString");
    return m_loader.LoadString(id);
}
