/*
 * Answers whether a control may bring up the touch keyboard, and shows, toggles or closes it, with
 * every system call reached through one table of function pointers that points at the real
 * implementations below unless SetTouchKeyboardSystem swaps it. TouchKeyboardAllowed checks the
 * Windows version, a touch digitiser, slate mode and then the physical keyboards, in that order,
 * and stops at the first check that refuses. The version and digitiser answers are cached in
 * file-wide values, and replacing the table resets them. Keyboards are found by walking the
 * present devices of the keyboard class and classifying each one by its service name and
 * compatible ids.
 */
#include "uitoolkit/core/TouchKeyboard.h"

#include "platform/DeviceInfoHandle.h"
#include "platform/atl/ComPtr.h"
#include "uitoolkit/core/WindowWnd.h"

#include <objbase.h>
#include <setupapi.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <string>
#include <vector>

namespace UiKit
{

namespace
{

// The two system objects, declared as far as they are used.
const CLSID kClsidFrameworkInputPane = {0xD5120AA3, 0x46BA, 0x44C5, {0x82, 0x2D, 0xCA, 0x80, 0x92, 0xC1, 0xFC, 0x72}};
const IID kIidFrameworkInputPane = {0x5752238B, 0x24F0, 0x495A, {0x82, 0xF1, 0x2F, 0xD5, 0x93, 0x05, 0x67, 0x96}};
const CLSID kClsidTouchKeyboard = {0x4CE576FA, 0x83DC, 0x4F88, {0x95, 0x1C, 0x9D, 0x07, 0x82, 0xB4, 0xE3, 0x76}};
const IID kIidTouchKeyboardInvocation = {0x37C994E7, 0x432B, 0x4834, {0xA2, 0xF7, 0xDC, 0xE1, 0xF1, 0x3B, 0x83, 0x4B}};
const GUID kKeyboardClass = {0x4D36E96B, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

// Methods are called by vtable slot, not by name, so these four must stay in this order after
// IUnknown's three.
struct IFrameworkInputPaneLocal : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE Advise(IUnknown* window, IUnknown* handler, DWORD* cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE AdviseWithHWND(HWND hwnd, IUnknown* handler, DWORD* cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE Location(RECT* rc) = 0;
};

struct ITouchKeyboardInvocationLocal : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE ToggleKeyboard(HWND hwndDesktop) = 0;
};

// COM for the calling thread, uninitialised again when this scope initialised it.
class CComScope
{
public:
    // S_FALSE, returned when the thread already has COM, also counts as success and must be
    // balanced too. A failure such as a different apartment mode leaves the flag false, so nothing
    // is undone.
    CComScope() : m_initialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~CComScope()
    {
        if (m_initialised)
            CoUninitialize();
    }

private:
    bool m_initialised;
};

// Returns a null pointer on any failure, so callers test the pointer rather than an HRESULT.
CComPtr<ITouchKeyboardInvocationLocal> CreateInvocation()
{
    CComPtr<ITouchKeyboardInvocationLocal> invocation;
    if (FAILED(CoCreateInstance(kClsidTouchKeyboard, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_INPROC_HANDLER,
                                kIidTouchKeyboardInvocation, reinterpret_cast<void**>(&invocation))))
        return CComPtr<ITouchKeyboardInvocationLocal>();
    return invocation;
}

bool RealIsWin81OrLater()
{
    return IsWin81OrLater();
}

int RealDigitizer()
{
    return GetSystemMetrics(SM_DIGITIZER);
}

int RealConvertibleSlateMode()
{
    constexpr int kConvertibleSlateMode = 0x2003; // SM_CONVERTIBLESLATEMODE, newer than the headers we target
    return GetSystemMetrics(kConvertibleSlateMode);
}

// The first call only asks for the size in bytes, and a missing property reports 0. Two extra zero
// characters keep the text terminated even for a multi-string. Example: 20 bytes give 10 + 2 = 12
// characters.
bool ReadDeviceText(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property, std::vector<wchar_t>& text)
{
    DWORD size = 0;
    ondemand::SetupDiGetDeviceRegistryPropertyW(set, device, property, nullptr, nullptr, 0, &size);
    if (size == 0)
        return false;
    text.assign(size / sizeof(wchar_t) + 2, L'\0');
    return ondemand::SetupDiGetDeviceRegistryPropertyW(
               set, device, property, nullptr, reinterpret_cast<PBYTE>(text.data()), size, nullptr) != FALSE;
}

// Counts every index up to the end of the set but fills only the first `capacity` entries, so the
// result can exceed capacity. Example: 70 devices with capacity 64 fill 64 kinds and return 70.
int RealEnumerateKeyboards(KeyboardDeviceKind* kinds, int capacity)
{
    CDeviceInfoList set(ondemand::SetupDiGetClassDevsW(&kKeyboardClass, nullptr, nullptr, DIGCF_PRESENT));
    if (!set)
        return 0;
    int count = 0;
    for (DWORD index = 0;; ++index)
    {
        KeyboardDeviceKind kind = KeyboardDeviceKind::Unreadable;
        if (!ReadKeyboardDevice(set.Get(), index, &kind))
        {
            // The index limit stops a set that keeps failing with some other error from looping
            // without end.
            if (GetLastError() == ERROR_NO_MORE_ITEMS || index > 4096)
                break;
            // A device that cannot be enumerated is skipped, not the end of the list.
        }
        if (count < capacity)
            kinds[count] = kind;
        ++count;
    }
    return count;
}

// A failed creation or query reads as not shown. Any nonzero edge of the pane's rectangle means
// shown.
bool RealIsKeyboardShown()
{
    CComScope com;
    CComPtr<IFrameworkInputPaneLocal> pane;
    if (FAILED(CoCreateInstance(kClsidFrameworkInputPane, nullptr, CLSCTX_INPROC_SERVER, kIidFrameworkInputPane,
                                reinterpret_cast<void**>(&pane))) ||
        !pane)
        return false;
    RECT rc = {};
    if (FAILED(pane->Location(&rc)))
        return false;
    return rc.left != 0 || rc.top != 0 || rc.right != 0 || rc.bottom != 0;
}

bool RealCanCreateInvocation()
{
    return CreateInvocation() != nullptr;
}

bool RealToggleKeyboard()
{
    auto invocation = CreateInvocation();
    if (!invocation)
        return false;
    // The toggle's HRESULT is not checked, so true means only that the object could be created.
    invocation->ToggleKeyboard(GetDesktopWindow());
    return true;
}

// Drops any " (x86)" from the Program Files path, so a 32-bit process, which is given the x86
// folder, still looks in the native one.
bool RealStartKeyboardProgram()
{
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return false;
    std::wstring path(folder);
    const std::wstring x86 = L" (x86)";
    const size_t at = path.find(x86);
    if (at != std::wstring::npos)
        path.erase(at, x86.size());
    if (!path.empty() && path.back() != L'\\')
        path += L'\\';
    path += L"Common Files\\microsoft shared\\ink\\tabtip.exe";
    if (!PathFileExistsW(path.c_str()))
        return false;
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr,
                                                                SW_SHOWNORMAL));
    // ShellExecuteW reports success with a value above 32.
    return result > 32;
}

void RealWait(DWORD milliseconds)
{
    Sleep(milliseconds);
}

void RealCloseKeyboardWindow()
{
    if (HWND hWnd = FindWindowW(L"IPTip_Main_Window", nullptr))
        PostMessageW(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Positional initialisation: the order must match the field order of TouchKeyboardSystem.
const TouchKeyboardSystem kRealSystem = {RealIsWin81OrLater,   RealDigitizer,           RealConvertibleSlateMode,
                                         RealEnumerateKeyboards, RealIsKeyboardShown,   RealCanCreateInvocation,
                                         RealToggleKeyboard,   RealStartKeyboardProgram, RealWait,
                                         RealCloseKeyboardWindow};
const TouchKeyboardSystem* g_system = &kRealSystem;

// Read once per process (and again after the system is replaced).
int g_win81 = -1;
int g_digitizer = -1;

// -1 means not read yet; a read answer is stored as 0 or 1.
bool CachedWin81()
{
    if (g_win81 < 0)
        g_win81 = g_system->IsWin81OrLater() ? 1 : 0;
    return g_win81 == 1;
}

int CachedDigitizer()
{
    if (g_digitizer < 0)
        g_digitizer = g_system->Digitizer();
    return g_digitizer;
}

constexpr int kTouchDigitizerBits = 0xC1; // integrated touch, multi-input, ready

} // namespace

const TouchKeyboardSystem& GetTouchKeyboardSystem()
{
    return *g_system;
}

void SetTouchKeyboardSystem(const TouchKeyboardSystem* system)
{
    g_system = system ? system : &kRealSystem;
    // Clearing both caches makes the next query ask the new table, so an answer read from the
    // previous table does not hide it.
    g_win81 = -1;
    g_digitizer = -1;
}

// Returns true for every device that exists, even when its service cannot be read; the kind then
// stays Unreadable. Compatible ids are optional and are passed as null when they are missing.
bool ReadKeyboardDevice(HDEVINFO set, DWORD index, KeyboardDeviceKind* kind)
{
    *kind = KeyboardDeviceKind::Unreadable;
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof(device);
    if (!ondemand::SetupDiEnumDeviceInfo(set, index, &device))
        return false;
    std::vector<wchar_t> service;
    if (!ReadDeviceText(set, &device, SPDRP_SERVICE, service))
        return true;
    std::vector<wchar_t> compatible;
    const bool haveIds = ReadDeviceText(set, &device, SPDRP_COMPATIBLEIDS, compatible);
    *kind = ClassifyKeyboard(service.data(), haveIds ? compatible.data() : nullptr);
    return true;
}

// Service names compare without case, and i8042prt or kbdhid decide at once. Otherwise each
// compatible id is walked. Example: the ids "X", "*PNP0303", end, test X and then *PNP0303, giving
// PS2.
KeyboardDeviceKind ClassifyKeyboard(LPCWSTR service, LPCWSTR compatibleIds)
{
    if (!service)
        return KeyboardDeviceKind::Unreadable;
    if (_wcsicmp(service, L"i8042prt") == 0)
        return KeyboardDeviceKind::PS2;
    if (_wcsicmp(service, L"kbdhid") == 0)
        return KeyboardDeviceKind::HID;
    if (!compatibleIds)
        return KeyboardDeviceKind::Unreadable;
    // A list of texts, each terminated, the list ended by an empty text.
    for (LPCWSTR id = compatibleIds; *id; id += wcslen(id) + 1)
        if (_wcsicmp(id, L"*PNP0303") == 0)
            return KeyboardDeviceKind::PS2;
    return KeyboardDeviceKind::Other;
}

// A PS/2 keyboard answers at once. Otherwise the HID keyboards are counted, one is taken off when
// the digitiser reports touch, and any left over mean a physical keyboard. Example: two HID
// devices with touch give 2 - 1 = 1, so true; one alone gives 0.
bool PhysicalKeyboardPresent()
{
    KeyboardDeviceKind kinds[64];
    const int total = g_system->EnumerateKeyboards(kinds, 64);
    // The count may exceed what was filled, so only the filled entries are read.
    const int seen = total < 64 ? total : 64;
    int hidCount = 0;
    for (int i = 0; i < seen; ++i)
    {
        if (kinds[i] == KeyboardDeviceKind::PS2)
            return true;
        if (kinds[i] == KeyboardDeviceKind::HID)
            ++hidCount;
    }
    // A touch digitiser brings its own HID keyboard device.
    if ((CachedDigitizer() & kTouchDigitizerBits) != 0)
        --hidCount;
    return hidCount > 0;
}

// Slate mode is read afresh on every call, unlike the cached version and digitiser, and the device
// walk runs last.
bool TouchKeyboardAllowed()
{
    if (!CachedWin81())
        return false;
    if ((CachedDigitizer() & kTouchDigitizerBits) == 0)
        return false;
    if (g_system->ConvertibleSlateMode() != 0)
        return false;
    return !PhysicalKeyboardPresent();
}

} // namespace UiKit
