#pragma once

// Removing files from a folder of the user's as an installer action, which may run as System while
// the user can write that folder: nothing a link points at is ever deleted. The folder is opened
// once, without following a link, and held so that it cannot be moved or replaced; it must be a
// directory that is no reparse point and whose final path is the one asked for (no junction or link
// above it either). Each matching name is then opened without following a link, held so that it
// cannot be moved, and deleted through that handle only when it is a regular file that is no reparse
// point.
//
//     const int removed = RemoveUserFolderFiles(folder, L"defaultSetting*.json");

#include "support/MyString.h"

#include <windows.h>

#include <string>

// What the system tells of an object opened without following a link.
struct OpenedObjectFacts
{
    DWORD attributes = 0;   // FILE_ATTRIBUTE_*
    std::wstring finalPath; // as GetFinalPathNameByHandleW gives it ("\\?\C:\...")
};

// Reads the facts of an opened object; tests put in what Wine cannot make (links, junctions).
class IOpenedObjectFacts
{
public:
    virtual bool Read(HANDLE opened, OpenedObjectFacts& facts) const = 0;

protected:
    ~IOpenedObjectFacts() = default;
};

// The system's answers.
const IOpenedObjectFacts& SystemObjectFacts();

// Deletes the regular files of folder whose names match pattern, under the rules above. Returns how
// many were deleted; a folder that breaks a rule deletes nothing (-1), a missing one gives 0.
int RemoveUserFolderFiles(const CMyString& folder, const wchar_t* pattern,
                          const IOpenedObjectFacts& facts = SystemObjectFacts());

// Two paths name the same place: equal without regard to case once the "\\?\" and "\\?\UNC\"
// prefixes are read as the plain forms and a trailing backslash is dropped.
bool IsSamePath(const std::wstring& a, const std::wstring& b);
