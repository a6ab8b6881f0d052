#pragma once

// The system's windowless rich edit text services as the rich edit control sees them: the services'
// and the host's interfaces from the platform headers, the interface identifiers (defined here, since
// the import libraries do not all carry them) and the host's second interface, which the platform
// headers lack.
//
// Calling convention: the text services call every host method after IUnknown's with the C++ member
// convention of the platform (thiscall on 32-bit x86, `this` in ECX, callee pops), not with stdcall
// like other COM interfaces. The member functions of ITextHost and ITextHost2 below are declared with
// TEXTHOST_CALL, which names that convention explicitly on 32-bit x86, so the host's vtable holds
// entries the services can call directly; no adapter thunks are needed. On x86-64 there is one
// convention and TEXTHOST_CALL is empty.

#include <windows.h>
#include <ole2.h>
#include <richedit.h>
#include <textserv.h>

#if defined(__i386__)
#define TEXTHOST_CALL __attribute__((thiscall))
#else
#define TEXTHOST_CALL
#endif

namespace UiKit
{

// {13E670F4-1A5A-11CF-ABEB-00AA00B65EA1}: the host interface as the services ask for it.
constexpr GUID kIID_ITextHost = {0x13E670F4, 0x1A5A, 0x11CF, {0xAB, 0xEB, 0x00, 0xAA, 0x00, 0xB6, 0x5E, 0xA1}};
// {13E670F5-1A5A-11CF-ABEB-00AA00B65EA1}: the host's second interface.
constexpr GUID kIID_ITextHost2 = {0x13E670F5, 0x1A5A, 0x11CF, {0xAB, 0xEB, 0x00, 0xAA, 0x00, 0xB6, 0x5E, 0xA1}};
// {C5BDD8D0-D26E-11CE-A89E-00AA006CADC5}: an older identifier of the host interface, answered as well.
constexpr GUID kIID_ITextHostOld = {0xC5BDD8D0, 0xD26E, 0x11CE, {0xA8, 0x9E, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};
// {8D33F740-CF58-11CE-A89D-00AA006CADC5}: the services.
constexpr GUID kIID_ITextServices = {0x8D33F740, 0xCF58, 0x11CE, {0xA8, 0x9D, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};

// The host's second interface: twelve methods after ITextHost's.
class ITextHost2 : public ITextHost
{
public:
    virtual BOOL TEXTHOST_CALL TxIsDoubleClickPending() = 0;
    virtual HRESULT TEXTHOST_CALL TxGetWindow(HWND* phwnd) = 0;
    virtual HRESULT TEXTHOST_CALL TxSetForegroundWindow() = 0;
    virtual HPALETTE TEXTHOST_CALL TxGetPalette() = 0;
    virtual HRESULT TEXTHOST_CALL TxGetEastAsianFlags(LONG* pFlags) = 0;
    virtual HCURSOR TEXTHOST_CALL TxSetCursor2(HCURSOR hcur, BOOL bText) = 0;
    virtual void TEXTHOST_CALL TxFreeTextServicesNotification() = 0;
    virtual HRESULT TEXTHOST_CALL TxGetEditStyle(DWORD dwItem, DWORD* pdwData) = 0;
    virtual HRESULT TEXTHOST_CALL TxGetWindowStyles(DWORD* pdwStyle, DWORD* pdwExStyle) = 0;
    virtual HRESULT TEXTHOST_CALL TxShowDropCaret(BOOL fShow, HDC hdc, LPCRECT prc) = 0;
    virtual HRESULT TEXTHOST_CALL TxDestroyCaret() = 0;
    virtual HRESULT TEXTHOST_CALL TxGetHorzExtent(LONG* plHorzExtent) = 0;
};

} // namespace UiKit
