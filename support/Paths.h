#pragma once

// Where the running module lies and paths next to it, the system's per-user data folder, a few
// well-known Windows folders, tests on folders and listing a folder.

#include "support/MyString.h"

#include <windows.h>

#include <vector>

// The folder of the per-user data files, inside the user's roaming application-data folder.
constexpr const wchar_t* AppDataProductFolderName = L"Orvantel Outlook Plugin";

// Module and paths.

// The module (program or library) that holds this code, without taking a reference.
HMODULE GetThisModuleHandle();
// The folder of module (null: the process's program) joined with name; out is unchanged for a null
// name.
void GetModuleRelativePath(HMODULE module, const wchar_t* name, CMyString& out);
// Joins with exactly one backslash: the name loses its leading "/" and then its leading "\", the path
// its trailing "/" and then its trailing "\". An empty path gives "\" and the name.
void AppendPath(CMyString& path, const wchar_t* name);
// Removes the last path element in place.
void RemoveFileSpec(CMyString& path);
// The extension of the last path element, with or without its dot, case kept; "" when there is none.
CMyString GetFileExtension(const wchar_t* path, bool withDot);

// Folders.

// Fills out (260 characters) with the data folder of the product kind, created when missing, joined
// with name (not created). Returns the length of the folder part, 0 on failure. An unknown product
// kind gets the application-data folder itself.
int GetAppDataProductPath(const wchar_t* name, wchar_t* out);
bool GetAppDataFolder(CMyString& out);
// The application-data folder of the user of a token (TOKEN_QUERY | TOKEN_IMPERSONATE), as the shell
// finds it in that user's registry and environment; a null token is the process's own user
// (GetAppDataFolder). A caller working for another user looks it up while impersonating that user,
// so that the folder is reached with that user's rights.
bool GetUserAppDataFolder(HANDLE user, CMyString& out);
// Below the Windows folder: "Downloaded Program Files" and "Temp".
bool GetDownloadedProgramFilesFolder(CMyString& out);
bool GetWindowsTempFolder(CMyString& out);
// "ProgramData" beside the Windows folder; false before Vista.
bool GetProgramDataFolder(CMyString& out);
// The path (259 characters at most, a trailing backslash ignored) names an existing directory.
bool IsExistingFolder(const wchar_t* path);
// A hidden file can be created in the folder (it is deleted again at once).
bool IsFolderWritable(const wchar_t* folder);
// Appends the names of the entries of folder matching pattern (null: "*"), except "." and "..", in
// the order the system lists them; nothing for a null or missing folder.
void FindFiles(const wchar_t* folder, std::vector<CMyString>& out, const wchar_t* pattern);
