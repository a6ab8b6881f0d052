/*
 * Wraps Bitmap::FromStream. A bitmap object that exists but reports a failing status is dropped,
 * so Get yields either a decoded bitmap or null.
 */
#include "pictures/PictureImage.h"

#include "support/Log.h"

bool CPictureImage::LoadFromStream(IStream* stream)
{
    CAutoFunTrace trace(L"CPictureImage::LoadFromStream");
    Clear();
    if (!stream)
        return false;
    m_bitmap.reset(Gdiplus::Bitmap::FromStream(stream, FALSE));
    if (m_bitmap && m_bitmap->GetLastStatus() == Gdiplus::Ok)
        return true;
    Clear();
    return false;
}

void CPictureImage::Clear()
{
    m_bitmap.reset();
}
