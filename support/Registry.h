#pragma once

// Registry access of every deliverable. Each function takes the root, the sub-key, the value name,
// the value or the place for it, and the registry view (0 for the process's own view,
// KEY_WOW64_64KEY or KEY_WOW64_32KEY), which is OR'ed into every access mask. Results are true only
// when the whole operation succeeded; every key opened is closed again.
//
//     DWORD autoUpdate = 1; // kept when the value is missing or not a REG_DWORD
//     RegGetDWORD(HKEY_CURRENT_USER, L"SOFTWARE\\Orvantel\\OutlookPlugin", L"autoUpdate", &autoUpdate);
//
// HKEY_CURRENT_USER is redirected to the hive of the interactive (desktop) user when the process runs
// as System, and when it runs as an elevated administrator and the access shares a bit with KEY_WRITE
// (KEY_READ does, through READ_CONTROL; a bare KEY_QUERY_VALUE does not). So the installer, the
// launcher and the add-in read and write the same per-user settings whoever started them. The hive of
// the desktop user is opened once and kept for the life of the process while the desktop shell it
// was found through runs (values are still read from it afresh on every call); without a shell it
// is opened for the one call and closed after it.

#include "platform/Handles.h"
#include "support/MyString.h"

#include <windows.h>

#include <memory>
#include <utility>
#include <vector>

// The root of one registry call: the key the caller gave, or the interactive user's hive that the
// redirection found for this call. The object shares the hive, so a kept hive outlives the call
// even when it is let go meanwhile; a hive opened for the call alone is closed with the object.
class CRegRoot
{
public:
    explicit CRegRoot(HKEY root) noexcept : m_given(root) {}

    HKEY Get() const noexcept { return m_hive ? m_hive->Get() : m_given; }
    bool IsRedirected() const noexcept { return m_hive && m_hive->IsValid(); }
    // The hive becomes the root for the rest of the call.
    void Redirect(std::shared_ptr<const CRegKeyHandle> hive) noexcept { m_hive = std::move(hive); }

private:
    HKEY m_given;
    std::shared_ptr<const CRegKeyHandle> m_hive;
};

// RegOpenKeyExW under root after the redirection rule, which may redirect root for the rest of the
// call. Returns the system's error code; out holds the key on success.
LONG RegOpenKeyAsUser(CRegRoot& root, const wchar_t* subKey, DWORD options, REGSAM access,
                      CRegKeyHandle& out);
// Creates or opens root\subKey with KEY_ALL_ACCESS in the view; none for a null sub-key or on failure.
CRegKeyHandle RegCreateKeyView(HKEY root, const wchar_t* subKey, REGSAM view);
// Only for HKEY_CURRENT_USER: redirects root to the interactive user's hive, or to the process
// user's own when there is no desktop user to impersonate. Always true.
bool OpenInteractiveUserHive(CRegRoot& root);

// True only for a REG_DWORD value of four bytes; out is untouched otherwise.
bool RegGetDWORD(HKEY root, const wchar_t* subKey, const wchar_t* valueName, DWORD* out, REGSAM view = 0);
// Creates the key when it cannot be opened for writing.
bool RegSetDWORD(HKEY root, const wchar_t* subKey, const wchar_t* valueName, DWORD value, REGSAM view = 0);
// True only for a REG_SZ value (REG_EXPAND_SZ is refused) that fits the buffer of capacity characters
// with a terminator; a stored text without terminator counts as if it had one. The buffer is
// zero-filled first and again on failure, so it always holds a terminated text.
bool RegGetString(HKEY root, const wchar_t* subKey, const wchar_t* valueName, wchar_t* buffer, DWORD capacity,
                  REGSAM view = 0);
// Writes the text with its terminator as REG_SZ, creating the key when needed.
bool RegSetString(HKEY root, const wchar_t* subKey, const wchar_t* valueName, const wchar_t* text,
                  REGSAM view = 0);
// A REG_SZ value of up to 2048 characters; out is emptied first. The empty value name reads the
// key's default value.
bool RegGetMyString(HKEY root, const wchar_t* subKey, const wchar_t* valueName, CMyString& out,
                    REGSAM view = 0);
bool RegSetMyString(HKEY root, const wchar_t* subKey, const wchar_t* valueName, const CMyString& text,
                    REGSAM view = 0);
// True only for a REG_BINARY value that fits; the buffer is zero-filled first and again on failure.
bool RegGetBinary(HKEY root, const wchar_t* subKey, const wchar_t* valueName, BYTE* buffer, DWORD size,
                  REGSAM view = 0);
bool RegSetBinary(HKEY root, const wchar_t* subKey, const wchar_t* valueName, const BYTE* data, DWORD size,
                  REGSAM view = 0);
bool RegDeleteValueView(HKEY root, const wchar_t* subKey, const wchar_t* valueName, REGSAM view = 0);
// Deletes every sub-key depth first, then the key; stops at the first failure. An empty sub-key is
// refused (it would empty the root itself).
bool RegDeleteKeyTree(HKEY root, const wchar_t* subKey, REGSAM view = 0);
// Opens with KEY_QUERY_VALUE only, so an administrator tests its own hive.
bool RegKeyExists(HKEY root, const wchar_t* subKey, REGSAM view = 0);
// Append the names (up to 2048 characters each) to out; true when the last step succeeded.
bool RegEnumSubKeys(HKEY root, const wchar_t* subKey, std::vector<CMyString>* out, REGSAM view = 0);
bool RegEnumValueNames(HKEY root, const wchar_t* subKey, std::vector<CMyString>* out, REGSAM view = 0);

// What opening the interactive user's hive found: the hive, and, when it may serve later calls too,
// a waitable handle that is signalled once it may not (in production the desktop shell process whose
// user it is: when that shell ends, its user may have logged off). Without keptWhile the hive serves
// one call and is closed after it.
struct InteractiveHive
{
    CRegKeyHandle hive;
    CKernelHandle keptWhile;
};

// Seam for tests; null in production, which impersonates the desktop shell's token and opens that
// user's hive with RegOpenCurrentUser. The opener fills found and reports whether it did. Setting an
// opener lets go of a kept hive. Returns the previous opener.
using InteractiveHiveOpener = bool (*)(InteractiveHive& found);
InteractiveHiveOpener SetInteractiveHiveOpener(InteractiveHiveOpener opener);
