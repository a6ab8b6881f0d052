#pragma once

// Loader of the resource library ("Quarn.dll") that holds the user-visible texts, layouts, ribbon XML
// and pictures. The library is taken from the folder of the module that contains this code, so each
// deliverable finds the copy beside itself.
//
//     CResourceLoader loader;
//     loader.Load(L"Quarn.dll");
//     CMyString caption = loader.LoadString(101);
//     CMyString layout = loader.LoadText(101, "XML");

#include "platform/Handles.h"
#include "support/MyString.h"

#include <windows.h>

class CResourceLoader
{
public:
    enum LoadMode
    {
        // An executable image (the launcher and the add-in).
        LoadAsImage,
        // A pure resource file, none of its code runs (the scheduling component).
        LoadAsResourceFile,
    };

    explicit CResourceLoader(LoadMode mode = LoadAsImage);
    CResourceLoader(const CResourceLoader&) = delete;
    CResourceLoader& operator=(const CResourceLoader&) = delete;
    // Frees the library.
    virtual ~CResourceLoader();

    // Loads fileName from the folder of this module (a full path wins over that folder); true at once
    // when a library is already loaded.
    bool Load(const wchar_t* fileName);
    HINSTANCE GetHandle() const;
    // Always 0; the identifiers are used as given.
    int GetLanguageOffset() const;
    // The string of that identifier, cut to 255 characters; "" when missing or nothing is loaded.
    CMyString LoadString(UINT id) const;
    // A text resource of an 8-bit type: UTF-8 after EF BB BF, UTF-16LE after FF FE, otherwise (and for
    // any resource of at most 2 bytes) ANSI; the text ends at the resource's end or its first zero
    // character. "" when missing.
    CMyString LoadText(UINT id, const char* type) const;
    // Writes the raw bytes of the resource into path, replacing an existing file.
    bool ExtractFileFromRes(UINT id, const wchar_t* type, const wchar_t* path) const;

private:
    LoadMode m_mode;
    CLibraryHandle m_hRes;
};

// Decodes the bytes of a text resource by the rules of CResourceLoader::LoadText.
CMyString DecodeResourceText(const BYTE* data, DWORD size);
