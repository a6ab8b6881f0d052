#pragma once

// How the product reads a file. Every file is opened so that other programs may keep it open for
// reading, writing, renaming and deleting meanwhile (a backup tool, an indexer or a virus scanner
// that has a settings file open must not make it unreadable to us), and a read tells apart what
// callers must treat differently:
//
//     std::vector<BYTE> bytes;
//     switch (ReadFileBytes(path, kMaxBytes, bytes))
//     {
//     case FileReadResult::Read:       // judge the content; only bad content may be set aside
//     case FileReadResult::Absent:     // start afresh
//     case FileReadResult::TooLarge:   // no file of ours
//     case FileReadResult::Unreadable: // leave it alone: neither set aside nor written over
//     }

#include "platform/Handles.h"

#include <windows.h>

#include <vector>

enum class FileReadResult
{
    Read,       // the whole content was read (an empty file reads as no bytes)
    Absent,     // no file of that name, or no folder on its way
    TooLarge,   // more bytes than the reader takes; nothing was read
    Unreadable, // the file is there but cannot be read now (another program holds it without
                // sharing or has locked it, access is denied, a read failed or came short, no
                // memory): it is to be read again next time, never set aside or replaced meanwhile
};

// Opens an existing file for reading, sharing it with every other reader, writer and deleter;
// flags are the attributes and flags of CreateFileW. An invalid handle (the last error set) when it
// cannot be opened.
CKernelHandle OpenFileForReading(const wchar_t* path, DWORD flags = FILE_ATTRIBUTE_NORMAL);

// Reads the whole file at path, of at most maxBytes, into bytes (emptied first; left empty unless
// the answer is Read). Throws nothing.
FileReadResult ReadFileBytes(const wchar_t* path, DWORD maxBytes, std::vector<BYTE>& bytes) noexcept;

// Reads as ReadFileBytes does while other programs are kept from writing the file (one that has it
// open for writing makes it Unreadable now): a check that a file holds what was seen of it reads so,
// right before the file is replaced (support/FileFingerprint.h).
FileReadResult ReadFileBytesWithoutWriters(const wchar_t* path, DWORD maxBytes, std::vector<BYTE>& bytes) noexcept;

// Whether the file at path could be read now, without reading it: Read, Absent, or Unreadable (held
// by another program without sharing, part of it locked, access denied). A save asks before it
// replaces a file (support/FileReplace.h).
FileReadResult CheckFileReadable(const wchar_t* path) noexcept;
