// What every paint manager of the process shares: the module and the resource module, the resource
// path, the colour adjustment, the list of further control factories, the managers that see messages
// first, and the update-rectangle pen.

#include "uitoolkit/core/PaintManagerUI.h"

#include "platform/OnDemandCalls.h"
#include "support/Log.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/PaintManagerPrivate.h"

#include <commctrl.h>

#include <cwchar>

namespace UiKit
{

namespace
{

// GetInstancePath reads the module path from this handle, and GetResourceDll falls back to it when
// no resource module was set.
HINSTANCE g_hInstance = nullptr;
HINSTANCE g_hResourceInstance = nullptr;

CUiString& ResourcePath()
{
    static CUiString path;
    return path;
}

CUiString& ResourceZip()
{
    static CUiString zip;
    return zip;
}

CStdPtrArray& Plugins()
{
    static CStdPtrArray plugins;
    return plugins;
}

constexpr short kHue = 180;
constexpr short kSaturation = 100;
constexpr short kLightness = 100;

// The update-rectangle pen is shared by every manager and counted, so that one manager's destructor
// never deletes it under the others.
CPenHandle& UpdateRectPen()
{
    static CPenHandle pen;
    return pen;
}
int g_updateRectPenUsers = 0;

} // namespace

void AcquireUpdatePen()
{
    // The pen is created by the first user, and again by any later user that finds it empty
    // because an earlier creation failed. The common-controls classes are registered at the same
    // point. Example: the first manager raises the count from 0 to 1 and creates the pen; a second
    // raises it from 1 to 2 and reuses it.
    if (g_updateRectPenUsers++ == 0 || !UpdateRectPen())
    {
        UpdateRectPen().Reset(::CreatePen(PS_SOLID, CHighDpi::ToPixel(1), RGB(220, 0, 0)));
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
        ondemand::InitCommonControlsEx(&controls);
    }
}

void ReleaseUpdatePen()
{
    // A release with the count already at 0 changes nothing, so surplus releases cannot drive it
    // negative. The pen is freed only when the last user lets go.
    if (g_updateRectPenUsers > 0 && --g_updateRectPenUsers == 0)
        UpdateRectPen().Reset();
}

CStdPtrArray& PreMessageManagers()
{
    static CStdPtrArray managers;
    return managers;
}

HPEN GetUpdateRectPen()
{
    return UpdateRectPen().Get();
}

HINSTANCE CPaintManagerUI::GetInstance()
{
    return g_hInstance;
}

CUiString CPaintManagerUI::GetInstancePath()
{
    if (!g_hInstance)
        return CUiString();
    // MAX_PATH characters are passed to the call while the buffer holds one more, already zeroed,
    // so the text stays terminated.
    wchar_t path[MAX_PATH + 1] = {};
    ::GetModuleFileNameW(g_hInstance, path, MAX_PATH);
    wchar_t* lastSlash = wcsrchr(path, L'\\');
    // The cut falls just after the last backslash, so the separator is kept: "C:\app\x.exe" gives
    // "C:\app\". A path without a backslash is returned whole.
    if (lastSlash)
        lastSlash[1] = L'\0';
    return CUiString(path);
}

void CPaintManagerUI::SetInstance(HINSTANCE hInst)
{
    CAutoFunTrace trace(L"CPaintManagerUI::SetInstance");
    g_hInstance = hInst;
}

HINSTANCE CPaintManagerUI::GetResourceDll()
{
    return g_hResourceInstance ? g_hResourceInstance : g_hInstance;
}

void CPaintManagerUI::SetResourceDll(HINSTANCE hInst)
{
    CAutoFunTrace trace(L"CPaintManagerUI::SetResourceDll");
    g_hResourceInstance = hInst;
}

const CUiString& CPaintManagerUI::GetResourcePath()
{
    return ResourcePath();
}

void CPaintManagerUI::SetResourcePath(LPCWSTR pStrPath)
{
    CAutoFunTrace trace(L"CPaintManagerUI::SetResourcePath");
    CUiString& path = ResourcePath();
    path = pStrPath;
    // An empty path stays empty and gets no separator.
    if (path.IsEmpty())
        return;
    // A separator is added only when neither kind ends the path: "skin" becomes "skin\", while
    // "skin/" is kept as it is.
    const wchar_t last = path[path.GetLength() - 1];
    if (last != L'\\' && last != L'/')
        path += L'\\';
}

const CUiString& CPaintManagerUI::GetResourceZip()
{
    return ResourceZip();
}

bool CPaintManagerUI::IsCachedResourceZip()
{
    return false;
}

HANDLE CPaintManagerUI::GetResourceZipHandle()
{
    return nullptr;
}

// The values are fixed, and any output pointer that is null is skipped.
void CPaintManagerUI::GetHSL(short* H, short* S, short* L)
{
    if (H)
        *H = kHue;
    if (S)
        *S = kSaturation;
    if (L)
        *L = kLightness;
}

CStdPtrArray* CPaintManagerUI::GetPlugins()
{
    // A pointer to the process-wide list is returned, so callers add to the list itself, not to a
    // copy.
    return &Plugins();
}

const CStdPtrArray& CPaintManagerUI::GetPreMessages()
{
    return PreMessageManagers();
}

} // namespace UiKit
