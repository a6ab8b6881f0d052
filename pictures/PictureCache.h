#pragma once

// The process-wide cache of pictures, keyed by name without regard to case. It owns the pictures:
// callers keep the pointers it hands out and never free them.
//
//     IQXUIPicEx* picture = CQXPictureCache::Instance().GetPicture(AtlGetResourceInstance(),
//                                                                  L"editdefaultbk_new.png", 1, 3, 3, 3, 3);
//     if (picture)
//         picture->DrawFrameAround(0, dc, outer, inner, true, true);
//
// User-interface thread only.

#include <windows.h>

#include <map>
#include <memory>

#include "pictures/Picture.h"
#include "support/MyString.h"

class CQXPictureCache
{
public:
    static CQXPictureCache& Instance();

    CQXPictureCache() = default;
    CQXPictureCache(const CQXPictureCache&) = delete;
    CQXPictureCache& operator=(const CQXPictureCache&) = delete;
    ~CQXPictureCache() = default;

    // The cached picture of `name`, or a new one loaded from resource `name` of type "QXIMGRES" of
    // `module` with the frame count and corners given (a cached picture keeps its own). Null for an
    // empty name or a picture that cannot be loaded; such a name is tried again on the next call.
    IQXUIPicEx* GetPicture(HINSTANCE module, LPCWSTR name, int frameCount, int left, int top, int right,
                           int bottom);

    size_t GetCount() const { return m_pictures.size(); }
    // Destroys every picture; pointers handed out before are invalid afterwards.
    void Clear();

private:
    std::map<CMyString, std::unique_ptr<CQXPicture>> m_pictures;
};
