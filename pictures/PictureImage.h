#pragma once

// Holds the decoded picture of one CQXPicture while its GDI bitmap is made.

#include <windows.h>
#include <objidl.h>

#include <gdiplus.h>

#include <memory>

class CPictureImage
{
public:
    CPictureImage() = default;
    CPictureImage(const CPictureImage&) = delete;
    CPictureImage& operator=(const CPictureImage&) = delete;
    ~CPictureImage() = default;

    // Decodes the stream without colour management; true when the bitmap exists and reports Ok.
    // Whatever was held before is released first. GDI+ must be running.
    bool LoadFromStream(IStream* stream);
    void Clear();

    Gdiplus::Bitmap* Get() const { return m_bitmap.get(); }

private:
    std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
};
