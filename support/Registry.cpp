/*
 * Wraps the Win32 registry calls with null checks, fixed name and string limits, buffer zeroing
 * and one key handle per call, and sends HKEY_CURRENT_USER to the desktop user's hive when the
 * process user class calls for it. Each public function builds a CRegRoot and opens through
 * OpenKey and RegOpenKeyAsUser. RegOpenKeyAsUser asks NeedsInteractiveHive and then
 * OpenInteractiveUserHive. That function reuses the hive held in the process-wide CKeptHive, or
 * else runs the opener: the test seam, or OpenDesktopUserHive. A hive is kept only when it comes
 * with a waitable handle. CKeptHive drops it once that handle is signalled, and setting a new
 * opener drops it too.
 */
#include "support/Registry.h"

#include "support/Log.h"
#include "support/ProcessUser.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

namespace
{

// The test opener; null selects OpenDesktopUserHive. It is atomic because SetInteractiveHiveOpener
// may store it while OpenInteractiveUserHive loads it.
std::atomic<InteractiveHiveOpener> g_hiveOpener{nullptr};

// Longest key or value name the enumerations take, in characters.
constexpr DWORD MaxNameLength = 2048;
// RegGetMyString's buffer, in characters.
constexpr int MaxStringLength = 2048;

// Production opener. It impersonates the desktop shell's token around RegOpenCurrentUser, so the
// open maps to that user's hive. Impersonation ends right after the open and before any return.
// Returns false only when RegOpenCurrentUser fails.
bool OpenDesktopUserHive(InteractiveHive& found)
{
    CKernelHandle shell;
    CKernelHandle token = DuplicateExplorerToken(&shell);
    // Without a desktop user (or when the impersonation fails) RegOpenCurrentUser opens the process
    // user's own hive.
    CImpersonation impersonation;
    const bool impersonated = token && impersonation.Begin(token.Get());
    HKEY opened = nullptr;
    LONG result = RegOpenCurrentUser(KEY_ALL_ACCESS, &opened);
    impersonation.End();
    if (result != ERROR_SUCCESS)
    {
        LOG_WARNING << L"RegOpenCurrentUser failed, error " << result;
        return false;
    }
    found.hive.Reset(opened);
    // The desktop user's hive serves while that user's shell runs; a shell that cannot be waited
    // for, or the process user's own hive in place of a desktop user's, serves this call only.
    if (impersonated && shell && WaitForSingleObject(shell.Get(), 0) == WAIT_TIMEOUT)
        found.keptWhile = std::move(shell);
    return true;
}

// The interactive user's hive kept between calls, and what says when it may no longer serve.
class CKeptHive
{
public:
    // Returns the kept hive or null. A zero-timeout wait that does not time out (the handle is
    // signalled or the wait failed) drops the hive before answering. A non-null result therefore
    // had its shell still running when checked.
    std::shared_ptr<const CRegKeyHandle> Find()
    {
        std::lock_guard<std::mutex> lock(m_guard);
        if (m_hive && WaitForSingleObject(m_keptWhile.Get(), 0) != WAIT_TIMEOUT)
            ForgetLocked();
        return m_hive;
    }
    // Replaces any hive already kept. The old one is closed once the last CRegRoot sharing it lets
    // go.
    void Keep(const std::shared_ptr<const CRegKeyHandle>& hive, CKernelHandle&& keptWhile)
    {
        std::lock_guard<std::mutex> lock(m_guard);
        m_hive = hive;
        m_keptWhile = std::move(keptWhile);
    }
    void Forget()
    {
        std::lock_guard<std::mutex> lock(m_guard);
        ForgetLocked();
    }

private:
    // A call still using the hive holds it until it ends.
    void ForgetLocked()
    {
        m_hive.reset();
        m_keptWhile.Reset();
    }

    // Guards both members, so the hive and the handle that limits it always change together.
    std::mutex m_guard;
    std::shared_ptr<const CRegKeyHandle> m_hive;
    CKernelHandle m_keptWhile;
};

// A function-local static, built on first use and shared by the whole process.
CKeptHive& KeptHive()
{
    static CKeptHive kept;
    return kept;
}

// System is always redirected; an administrator is redirected only when the access shares a bit
// with KEY_WRITE. The elevatable, standard and unknown classes keep the process user's own hive.
bool NeedsInteractiveHive(REGSAM access)
{
    switch (GetProcessUserClass())
    {
    case UserClassSystem:
        return true;
    case UserClassAdministrator:
        return (access & KEY_WRITE) != 0;
    default:
        return false;
    }
}

// The one way the internal helpers enter RegOpenKeyAsUser, always with no options, so each of them
// follows the redirection rule.
LONG OpenKey(CRegRoot& root, const wchar_t* subKey, REGSAM access, CRegKeyHandle& key)
{
    return RegOpenKeyAsUser(root, subKey, 0, access, key);
}

// Opens for writing, or creates the key under the root as the opener left it.
bool OpenOrCreateForWrite(CRegRoot& root, const wchar_t* subKey, REGSAM view, CRegKeyHandle& key)
{
    if (OpenKey(root, subKey, KEY_WRITE | view, key) == ERROR_SUCCESS)
        return true;
    // A key that exists but refused KEY_WRITE is asked for again here with KEY_ALL_ACCESS; a null
    // result fails the write.
    key = RegCreateKeyView(root.Get(), subKey, view);
    return key.IsValid();
}

// Each call opens and closes its own key; size is in bytes and the data is written as given.
bool SetValue(HKEY root, const wchar_t* subKey, const wchar_t* valueName, DWORD type, const BYTE* data,
              DWORD size, REGSAM view)
{
    CRegRoot userRoot(root);
    CRegKeyHandle key;
    if (!OpenOrCreateForWrite(userRoot, subKey, view, key))
        return false;
    return RegSetValueExW(key.Get(), valueName, 0, type, data, size) == ERROR_SUCCESS;
}

// Reads a value of the expected type into data (size bytes at most); the caller clears the buffer
// when this fails. read receives the number of bytes the value held.
bool GetValue(HKEY root, const wchar_t* subKey, const wchar_t* valueName, DWORD expectedType, BYTE* data,
              DWORD size, REGSAM view, DWORD* read = nullptr)
{
    CRegRoot userRoot(root);
    CRegKeyHandle key;
    if (OpenKey(userRoot, subKey, KEY_READ | view, key) != ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE;
    // The query sets type and rewrites size with the value's byte count, also when the buffer was
    // too small (ERROR_MORE_DATA). In that case read reports the needed size, and data may hold
    // partial bytes even when false is returned.
    LONG result = RegQueryValueExW(key.Get(), valueName, nullptr, &type, data, &size);
    if (read)
        *read = size;
    return result == ERROR_SUCCESS && type == expectedType;
}

// Declared ahead because DeleteSubKeys and DeleteTreeUnder call each other.
bool DeleteTreeUnder(HKEY parent, const wchar_t* subKey, REGSAM view);

// Deletes every sub-key of key, always taking the first one again.
bool DeleteSubKeys(HKEY key, REGSAM view)
{
    // One buffer serves every round; length is reset each round because the enumeration overwrites
    // it.
    std::vector<wchar_t> name(MaxNameLength + 1);
    for (;;)
    {
        DWORD length = MaxNameLength + 1;
        // Index 0 every round because deleting a sub-key shifts the rest down, so a rising index
        // would skip keys.
        LONG result = RegEnumKeyExW(key, 0, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            return true;
        // A name longer than MaxNameLength characters fails the enumeration and stops the
        // deletion.
        if (result != ERROR_SUCCESS || !DeleteTreeUnder(key, name.data(), view))
            return false;
    }
}

// Enough to enumerate sub-keys and delete values. The key itself is removed through its parent
// with RegDeleteKeyExW.
constexpr REGSAM DeleteAccess = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;

// The key's own handle is closed in the inner block before RegDeleteKeyExW removes the key from
// the parent. The view goes to RegDeleteKeyExW as well, so the key is deleted in the view it was
// opened in.
bool DeleteTreeUnder(HKEY parent, const wchar_t* subKey, REGSAM view)
{
    {
        HKEY opened = nullptr;
        // The parent is already the final handle (redirected or not), so sub-keys open directly,
        // not through the redirection rule.
        if (RegOpenKeyExW(parent, subKey, 0, DeleteAccess | view, &opened) != ERROR_SUCCESS)
            return false;
        CRegKeyHandle key(opened);
        if (!DeleteSubKeys(key.Get(), view))
            return false;
    }
    return RegDeleteKeyExW(parent, subKey, view, 0) == ERROR_SUCCESS;
}

enum class NameKind
{
    SubKeys,
    Values,
};

// Counts the entries first with RegQueryInfoKeyW, then reads that many by index. A name that fails
// to read is skipped, and the result reflects only the last index. Example: three values where the
// second fails and the third succeeds give two names and true. A key with no entries returns true
// and appends nothing.
bool EnumNames(HKEY root, const wchar_t* subKey, std::vector<CMyString>* out, REGSAM view, NameKind kind)
{
    if (!root || !subKey || !out)
        return false;
    CRegRoot userRoot(root);
    CRegKeyHandle key;
    LONG result = OpenKey(userRoot, subKey, KEY_READ | view, key);
    if (result != ERROR_SUCCESS)
        return false;
    DWORD subKeys = 0;
    DWORD values = 0;
    result = RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                              nullptr, nullptr, nullptr, nullptr);
    if (result != ERROR_SUCCESS)
        return false;
    const DWORD count = kind == NameKind::SubKeys ? subKeys : values;
    std::vector<wchar_t> name(MaxNameLength + 1);
    for (DWORD index = 0; index < count; ++index)
    {
        DWORD length = MaxNameLength + 1;
        if (kind == NameKind::SubKeys)
            result =
                RegEnumKeyExW(key.Get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        else
            result =
                RegEnumValueW(key.Get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_SUCCESS)
            out->emplace_back(name.data());
    }
    return result == ERROR_SUCCESS;
}

} // namespace

// root stays redirected after the call, so a caller that goes on to create through root.Get() uses
// the same hive. out is untouched on failure.
LONG RegOpenKeyAsUser(CRegRoot& root, const wchar_t* subKey, DWORD options, REGSAM access, CRegKeyHandle& out)
{
    CAutoFunTrace trace(L"RegOpenKeyAsUser");
    if (root.Get() == HKEY_CURRENT_USER && NeedsInteractiveHive(access))
        OpenInteractiveUserHive(root);
    HKEY opened = nullptr;
    LONG result = RegOpenKeyExW(root.Get(), subKey, options, access, &opened);
    if (result == ERROR_SUCCESS)
        out.Reset(opened);
    return result;
}

// view is OR'ed into KEY_ALL_ACCESS; an existing key is opened just as a missing one is created.
CRegKeyHandle RegCreateKeyView(HKEY root, const wchar_t* subKey, REGSAM view)
{
    CAutoFunTrace trace(L"RegCreateKeyView");
    if (!subKey)
        return CRegKeyHandle();
    HKEY created = nullptr;
    if (RegCreateKeyExW(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS | view, nullptr,
                        &created, nullptr) != ERROR_SUCCESS)
        return CRegKeyHandle();
    return CRegKeyHandle(created);
}

// A kept hive is used first; otherwise the opener runs. The hive is stored in CKeptHive only when
// the opener gave a keptWhile handle. Otherwise it lives only in root and closes with it. When the
// opener fails, root stays on the given HKEY_CURRENT_USER.
bool OpenInteractiveUserHive(CRegRoot& root)
{
    CAutoFunTrace trace(L"OpenInteractiveUserHive");
    if (root.Get() != HKEY_CURRENT_USER)
        return true;
    if (std::shared_ptr<const CRegKeyHandle> kept = KeptHive().Find())
    {
        root.Redirect(std::move(kept));
        return true;
    }
    // Loaded once, so a swap during the call cannot change the opener midway.
    InteractiveHiveOpener opener = g_hiveOpener.load();
    if (!opener)
        opener = &OpenDesktopUserHive;
    InteractiveHive found;
    if (!opener(found) || !found.hive)
        return true;
    auto hive = std::make_shared<const CRegKeyHandle>(std::move(found.hive));
    if (found.keptWhile)
        KeptHive().Keep(hive, std::move(found.keptWhile));
    root.Redirect(std::move(hive));
    return true;
}

bool RegGetDWORD(HKEY root, const wchar_t* subKey, const wchar_t* valueName, DWORD* out, REGSAM view)
{
    CAutoFunTrace trace(L"RegGetDWORD");
    if (!root || !subKey || !valueName || !out)
        return false;
    DWORD value = 0;
    DWORD read = 0;
    // A value of the type with fewer than four bytes holds no number: the caller's default stands.
    if (!GetValue(root, subKey, valueName, REG_DWORD, reinterpret_cast<BYTE*>(&value), sizeof(value), view,
                  &read) ||
        read != sizeof(value))
        return false;
    *out = value;
    return true;
}

bool RegSetDWORD(HKEY root, const wchar_t* subKey, const wchar_t* valueName, DWORD value, REGSAM view)
{
    CAutoFunTrace trace(L"RegSetDWORD");
    if (!root || !subKey || !valueName)
        return false;
    return SetValue(root, subKey, valueName, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value),
                    view);
}

bool RegGetString(HKEY root, const wchar_t* subKey, const wchar_t* valueName, wchar_t* buffer, DWORD capacity,
                  REGSAM view)
{
    CAutoFunTrace trace(L"RegGetString");
    if (!buffer || capacity == 0)
        return false;
    const size_t bytes = static_cast<size_t>(capacity) * sizeof(wchar_t);
    // This first fill supplies the terminator that a stored text lacks. Example with capacity 4: a
    // stored "abc" without one takes 6 bytes, leaves buffer[3] zero and succeeds. A stored "abcd"
    // fills buffer[3] and is refused.
    std::memset(buffer, 0, bytes);
    if (!root || !subKey || !valueName)
        return false;
    // A stored text without terminator that fills the buffer would be read unterminated: refused.
    if (GetValue(root, subKey, valueName, REG_SZ, reinterpret_cast<BYTE*>(buffer), static_cast<DWORD>(bytes),
                 view) &&
        buffer[capacity - 1] == L'\0')
        return true;
    // Clears a wrong-type, oversized or refused read.
    std::memset(buffer, 0, bytes);
    return false;
}

bool RegSetString(HKEY root, const wchar_t* subKey, const wchar_t* valueName, const wchar_t* text,
                  REGSAM view)
{
    CAutoFunTrace trace(L"RegSetString");
    if (!root || !subKey || !valueName || !text)
        return false;
    // The byte count includes the terminator: a text of length 2 per SafeStrLenW gives (2 + 1) * 2
    // = 6 bytes.
    const DWORD bytes = static_cast<DWORD>((SafeStrLenW(text) + 1) * sizeof(wchar_t));
    return SetValue(root, subKey, valueName, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes, view);
}

bool RegGetMyString(HKEY root, const wchar_t* subKey, const wchar_t* valueName, CMyString& out, REGSAM view)
{
    CAutoFunTrace trace(L"RegGetMyString");
    out.Empty();
    // When no buffer can be had, out stays empty and the read fails.
    wchar_t* buffer = out.GetBuffer(MaxStringLength);
    if (!buffer)
        return false;
    // GetBuffer leaves room for the terminator behind MaxStringLength characters.
    bool read = RegGetString(root, subKey, valueName, buffer, MaxStringLength + 1, view);
    // Runs on both outcomes; after a failure the buffer holds only zeros.
    out.ReleaseBuffer();
    return read;
}

bool RegSetMyString(HKEY root, const wchar_t* subKey, const wchar_t* valueName, const CMyString& text,
                    REGSAM view)
{
    CAutoFunTrace trace(L"RegSetMyString");
    return RegSetString(root, subKey, valueName, text.GetString(), view);
}

bool RegGetBinary(HKEY root, const wchar_t* subKey, const wchar_t* valueName, BYTE* buffer, DWORD size,
                  REGSAM view)
{
    CAutoFunTrace trace(L"RegGetBinary");
    if (!buffer)
        return false;
    std::memset(buffer, 0, size);
    if (!root || !subKey || !valueName)
        return false;
    // A value larger than size fails with ERROR_MORE_DATA, and the buffer may then hold partial
    // bytes, hence the second fill.
    if (GetValue(root, subKey, valueName, REG_BINARY, buffer, size, view))
        return true;
    std::memset(buffer, 0, size);
    return false;
}

bool RegSetBinary(HKEY root, const wchar_t* subKey, const wchar_t* valueName, const BYTE* data, DWORD size,
                  REGSAM view)
{
    CAutoFunTrace trace(L"RegSetBinary");
    // Null data is accepted only with size 0, which writes an empty binary value.
    if (!root || !subKey || !valueName || (!data && size != 0))
        return false;
    return SetValue(root, subKey, valueName, REG_BINARY, data, size, view);
}

// The key opens through the redirection rule. Because DeleteAccess includes KEY_READ and
// KEY_SET_VALUE, an administrator's deletion goes to the desktop user's hive.
bool RegDeleteValueView(HKEY root, const wchar_t* subKey, const wchar_t* valueName, REGSAM view)
{
    CAutoFunTrace trace(L"RegDeleteValueView");
    if (!root || !subKey)
        return false;
    CRegRoot userRoot(root);
    CRegKeyHandle key;
    if (OpenKey(userRoot, subKey, DeleteAccess | view, key) != ERROR_SUCCESS)
        return false;
    return RegDeleteValueW(key.Get(), valueName) == ERROR_SUCCESS;
}

// Unlike DeleteTreeUnder, the top key opens through the redirection rule. userRoot then keeps the
// redirected hive, so the final RegDeleteKeyExW acts in the same hive the sub-keys were removed
// from.
bool RegDeleteKeyTree(HKEY root, const wchar_t* subKey, REGSAM view)
{
    CAutoFunTrace trace(L"RegDeleteKeyTree");
    if (!root || !subKey || !*subKey)
        return false;
    CRegRoot userRoot(root);
    {
        CRegKeyHandle key;
        if (OpenKey(userRoot, subKey, DeleteAccess | view, key) != ERROR_SUCCESS)
            return false;
        if (!DeleteSubKeys(key.Get(), view))
            return false;
    }
    return RegDeleteKeyExW(userRoot.Get(), subKey, view, 0) == ERROR_SUCCESS;
}

// System is still redirected here, because its rule does not depend on the access.
bool RegKeyExists(HKEY root, const wchar_t* subKey, REGSAM view)
{
    CAutoFunTrace trace(L"RegKeyExists");
    if (!root || !subKey)
        return false;
    CRegRoot userRoot(root);
    CRegKeyHandle key;
    return OpenKey(userRoot, subKey, KEY_QUERY_VALUE | view, key) == ERROR_SUCCESS;
}

bool RegEnumSubKeys(HKEY root, const wchar_t* subKey, std::vector<CMyString>* out, REGSAM view)
{
    CAutoFunTrace trace(L"RegEnumSubKeys");
    return EnumNames(root, subKey, out, view, NameKind::SubKeys);
}

bool RegEnumValueNames(HKEY root, const wchar_t* subKey, std::vector<CMyString>* out, REGSAM view)
{
    CAutoFunTrace trace(L"RegEnumValueNames");
    return EnumNames(root, subKey, out, view, NameKind::Values);
}

// Forgetting the kept hive makes the next call run the new opener instead of reusing a hive the
// old opener found.
InteractiveHiveOpener SetInteractiveHiveOpener(InteractiveHiveOpener opener)
{
    const InteractiveHiveOpener previous = g_hiveOpener.exchange(opener);
    KeptHive().Forget();
    return previous;
}
