/*
 * Keeps one picture per lower-cased name in a function-local static map. GetPicture returns a hit
 * as is; otherwise it loads a picture and stores it only if loading succeeded.
 */
#include "pictures/PictureCache.h"

#include "support/Log.h"

CQXPictureCache& CQXPictureCache::Instance()
{
    static CQXPictureCache cache;
    return cache;
}

IQXUIPicEx* CQXPictureCache::GetPicture(HINSTANCE module, LPCWSTR name, int frameCount, int left, int top,
                                        int right, int bottom)
{
    CAutoFunTrace trace(L"CQXPictureCache::GetPicture");
    if (!name || !*name)
        return nullptr;
    CMyString key(name);
    // Case is folded only in the key; the resource is still looked up by `name` as given.
    key.MakeLower();
    auto found = m_pictures.find(key);
    if (found != m_pictures.end())
        return found->second.get();

    auto picture = std::make_unique<CQXPicture>();
    // A failed load is not inserted, so the same name is tried again on the next call.
    if (!picture->LoadFromResource(module, name, L"QXIMGRES"))
        return nullptr;
    picture->SetCorners(left, top, right, bottom);
    picture->SetFrameCount(frameCount);
    // The raw pointer is taken before ownership moves into the map.
    CQXPicture* cached = picture.get();
    m_pictures.emplace(key, std::move(picture));
    return cached;
}

void CQXPictureCache::Clear()
{
    CAutoFunTrace trace(L"CQXPictureCache::Clear");
    m_pictures.clear();
}
