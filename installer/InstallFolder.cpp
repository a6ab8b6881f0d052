/*
 * Checks and reads the install folder that the custom actions work on. IsUsableInstallFolder looks
 * only at the start of the string, for a drive root or a network path, and rejects any double
 * quote anywhere. GetCustomActionFolder reads the session property with two MsiGetPropertyW calls,
 * one for the length and one for the text. It then applies the same check before it hands the
 * folder out.
 */
#include "installer/InstallFolder.h"

#include "support/DebugText.h"
#include "support/Log.h"

#include <msiquery.h>

#include <cwchar>
#include <vector>

namespace
{

constexpr const wchar_t* CustomActionDataProperty = L"CustomActionData";

bool IsDriveRoot(const wchar_t* folder)
{
    // "C:\App" passes; "C:" and "C:App" fail. An empty string stops at iswalpha before the later
    // characters are read.
    return iswalpha(folder[0]) && folder[1] == L':' && folder[2] == L'\\';
}

bool IsNetworkPath(const wchar_t* folder)
{
    // "\\srv\share" passes; "\\" and "\\\srv" fail.
    return folder[0] == L'\\' && folder[1] == L'\\' && folder[2] != L'\0' && folder[2] != L'\\';
}

} // namespace

bool IsUsableInstallFolder(const wchar_t* folder)
{
    if (!folder || !*folder || std::wcschr(folder, L'"'))
        return false;
    return IsDriveRoot(folder) || IsNetworkPath(folder);
}

bool GetCustomActionFolder(MSIHANDLE install, CMyString& folder)
{
    CAutoFunTrace trace(L"GetCustomActionFolder");
    folder.Empty();
    // The first call only asks for the length (without the terminator).
    wchar_t none[1] = {};
    DWORD length = 0;
    // An empty property fails through the length test, whatever result the call gives.
    UINT result = MsiGetPropertyW(install, CustomActionDataProperty, none, &length);
    if (result != ERROR_MORE_DATA || length == 0)
    {
        DebugTextFormat(L"no install folder in CustomActionData, result %u", result);
        return false;
    }
    // For "C:\App", length is 6, so the buffer and the capacity are 7, leaving room for the
    // terminator.
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
    DWORD capacity = length + 1;
    result = MsiGetPropertyW(install, CustomActionDataProperty, buffer.data(), &capacity);
    if (result != ERROR_SUCCESS)
    {
        DebugTextFormat(L"CustomActionData could not be read, result %u", result);
        return false;
    }
    if (!IsUsableInstallFolder(buffer.data()))
    {
        DebugTextFormat(L"CustomActionData is not an install folder: [%s]", buffer.data());
        return false;
    }
    // Assigned only after every check, so folder stays empty on each failure.
    folder = buffer.data();
    return true;
}
