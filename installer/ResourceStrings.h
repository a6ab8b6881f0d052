#pragma once

// The resource library of an install folder, for the few texts the custom actions write.

#include "support/MyString.h"
#include "support/ResourceLoader.h"

// Identifiers of the texts in "Quarn.dll".
constexpr UINT AddinFriendlyNameString = 111;
constexpr UINT LyncApplicationNameString = 113;

// "Quarn.dll" of the install folder, read as a resource file (none of its code runs, and a library
// of the other processor reads as well), freed with the object. Missing, every text is empty.
class CInstallFolderResources
{
public:
    explicit CInstallFolderResources(const CMyString& installFolder);
    CInstallFolderResources(const CInstallFolderResources&) = delete;
    CInstallFolderResources& operator=(const CInstallFolderResources&) = delete;

    bool IsLoaded() const;
    CMyString LoadString(UINT id) const;

private:
    CResourceLoader m_loader{CResourceLoader::LoadAsResourceFile};
};
