/*
 * Gives the one resource loader, created on the first call and kept until the process ends.
 */
#include "launcher/LauncherResources.h"

CResourceLoader& LauncherResources()
{
    static CResourceLoader loader(CResourceLoader::LoadAsImage);
    return loader;
}
