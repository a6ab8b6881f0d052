#pragma once

// The skin markup reader: a small non-validating parser of the XML-like layout text into a flat table of
// elements, working in place on its own copy of the text, and the light node handle through which the
// dialog builder walks it.

#include <windows.h>

namespace UiKit
{

class CMarkup;

class CMarkupNode
{
    friend class CMarkup;

public:
    enum
    {
        MAX_XML_ATTRIBUTES = 64
    };

    CMarkupNode() noexcept;

    bool IsValid() const noexcept;
    CMarkupNode GetParent() noexcept;
    CMarkupNode GetSibling() noexcept;
    CMarkupNode GetChild() noexcept;
    CMarkupNode GetChild(LPCWSTR pstrName) noexcept;
    bool HasSiblings() const noexcept;
    bool HasChildren() const noexcept;
    LPCWSTR GetName() const noexcept;
    LPCWSTR GetValue() const noexcept;

    bool HasAttributes();
    bool HasAttribute(LPCWSTR pstrName);
    int GetAttributeCount();
    LPCWSTR GetAttributeName(int iIndex);
    LPCWSTR GetAttributeValue(int iIndex);
    LPCWSTR GetAttributeValue(LPCWSTR pstrName);
    bool GetAttributeValue(int iIndex, LPWSTR pstrValue, SIZE_T cchMax);
    bool GetAttributeValue(LPCWSTR pstrName, LPWSTR pstrValue, SIZE_T cchMax);

private:
    CMarkupNode(CMarkup* pOwner, int iPos) noexcept;
    void MapAttributes() noexcept;

    int m_iPos;
    int m_nAttributes;
    struct XMLATTRIBUTE
    {
        ULONG iName;
        ULONG iValue;
    } m_aAttributes[MAX_XML_ATTRIBUTES];
    CMarkup* m_pOwner;
};

class CMarkup
{
    friend class CMarkupNode;

public:
    // The deepest nesting of elements a document may have.
    enum
    {
        MAX_NESTING = 1000
    };

    explicit CMarkup(LPCWSTR pstrXML = nullptr) noexcept;
    CMarkup(const CMarkup&) = delete;
    CMarkup& operator=(const CMarkup&) = delete;
    ~CMarkup();

    bool Load(LPCWSTR pstrXML) noexcept;
    // Bytes of a skin resource or file; encoding 0 is UTF-8 (a leading byte-order mark is skipped).
    bool LoadFromMem(const BYTE* pByte, DWORD dwSize, int encoding = 0) noexcept;
    // A file below the toolkit's resource path.
    bool LoadFromFile(LPCWSTR pstrFilename, int encoding = 0) noexcept;
    void Release() noexcept;
    bool IsValid() const noexcept;

    void SetPreserveWhitespace(bool bPreserve = true) noexcept;
    void GetLastErrorMessage(LPWSTR pstrMessage, SIZE_T cchMax) const noexcept;
    void GetLastErrorLocation(LPWSTR pstrSource, SIZE_T cchMax) const noexcept;

    CMarkupNode GetRoot() noexcept;

private:
    typedef struct tagXMLELEMENT
    {
        ULONG iStart;
        ULONG iChild;
        ULONG iNext;
        ULONG iParent;
        ULONG iData;
    } XMLELEMENT;

    bool Parse() noexcept;
    bool ParseList(LPWSTR& pstrText, ULONG iParent, int depth) noexcept;
    XMLELEMENT* ReserveElement() noexcept;
    static void SkipWhitespace(LPWSTR& pstr) noexcept;
    static void SkipWhitespace(LPCWSTR& pstr) noexcept;
    static void SkipIdentifier(LPWSTR& pstr) noexcept;
    static void SkipIdentifier(LPCWSTR& pstr) noexcept;
    bool ParseData(LPWSTR& pstrText, LPWSTR& pstrData, wchar_t cEnd) noexcept;
    static void ParseMetaChar(LPWSTR& pstrText, LPWSTR& pstrDest) noexcept;
    bool ParseAttributes(LPWSTR& pstrText) noexcept;
    bool Failed(LPCWSTR pstrError, LPCWSTR pstrLocation = nullptr) noexcept;

    LPWSTR m_pstrXML;
    XMLELEMENT* m_pElements;
    ULONG m_nElements;
    ULONG m_nReservedElements;
    wchar_t m_szErrorMsg[100];
    wchar_t m_szErrorXML[50];
    bool m_bPreserveWhitespace;
};

} // namespace UiKit
