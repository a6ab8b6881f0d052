/*
 * Parses markup text into a flat table of elements by rewriting its own heap copy of the text in
 * place. The loaders produce a wide, NUL-terminated copy. Parse then seeds a placeholder element
 * 0, and ParseList walks the text recursively, writing NULs to end names, attribute names and
 * values, and recording each element's name and data offsets with parent, first-child and
 * next-sibling indexes. CMarkupNode is a small handle (owner pointer plus element index) that
 * follows those indexes and, on the first attribute query, maps attribute offsets out of the
 * rewritten text. Nodes read the owner's buffers directly, so they are usable only while that
 * document stays loaded; Release, Load, LoadFromFile and every failed parse free both buffers.
 */
#include "uitoolkit/core/Markup.h"
#include "support/Log.h"

#include "support/FileRead.h"
#include "uitoolkit/core/PaintManagerUI.h"

#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace UiKit
{

namespace
{

// The limit handed to ReadFileBytes; a larger file ends LoadFromFile with "File too large" before
// any conversion.
constexpr DWORD kMaxFileSize = 0x400000; // 4 MiB
constexpr ULONG kMaxConvertedLength = 0x7FFFFFFE;

// Every code unit from 1 to 32 counts, so tabs, line breaks and other control characters are
// skipped like spaces; the terminating NUL never does, which keeps every skip loop inside the
// string.
bool IsWhitespace(wchar_t ch)
{
    return ch > 0 && ch <= L' ';
}

// Letters, digits, underscore and colon, so a prefixed name such as ui:Button is read as one
// identifier.
bool IsIdentifierChar(wchar_t ch)
{
    return iswalnum(ch) || ch == L'_' || ch == L':';
}

// Copies at most cchMax characters and then always writes a terminator, so the target needs room
// for cchMax + 1 characters; Failed passes 99 and 49 for its 100- and 50-character buffers. A null
// target is ignored.
void CopyBounded(LPWSTR target, SIZE_T cchMax, LPCWSTR source)
{
    if (!target)
        return;
    SIZE_T i = 0;
    for (; i < cchMax && source[i]; ++i)
        target[i] = source[i];
    target[i] = L'\0';
}

} // namespace

// --- nodes -----------------------------------------------------------------------------------------

CMarkupNode::CMarkupNode() noexcept : m_iPos(0), m_nAttributes(0), m_aAttributes(), m_pOwner(nullptr)
{
}

// iPos indexes the owner's element table; index 0 is the placeholder, so nodes made by the
// document use 1 or more.
CMarkupNode::CMarkupNode(CMarkup* pOwner, int iPos) noexcept
    : m_iPos(iPos), m_nAttributes(0), m_aAttributes(), m_pOwner(pOwner)
{
}

bool CMarkupNode::IsValid() const noexcept
{
    return m_pOwner != nullptr;
}

// Top-level elements have the placeholder 0 as parent, so the root and its top-level siblings
// report no parent and get an invalid node.
CMarkupNode CMarkupNode::GetParent() noexcept
{
    if (!m_pOwner)
        return CMarkupNode();
    const ULONG iPos = m_pOwner->m_pElements[m_iPos].iParent;
    if (iPos == 0)
        return CMarkupNode();
    return CMarkupNode(m_pOwner, static_cast<int>(iPos));
}

// An iNext of 0 marks the last sibling, since no real element sits at index 0.
CMarkupNode CMarkupNode::GetSibling() noexcept
{
    if (!m_pOwner)
        return CMarkupNode();
    const ULONG iPos = m_pOwner->m_pElements[m_iPos].iNext;
    if (iPos == 0)
        return CMarkupNode();
    return CMarkupNode(m_pOwner, static_cast<int>(iPos));
}

bool CMarkupNode::HasSiblings() const noexcept
{
    return m_pOwner && m_pOwner->m_pElements[m_iPos].iNext > 0;
}

CMarkupNode CMarkupNode::GetChild() noexcept
{
    if (!m_pOwner)
        return CMarkupNode();
    const ULONG iPos = m_pOwner->m_pElements[m_iPos].iChild;
    if (iPos == 0)
        return CMarkupNode();
    return CMarkupNode(m_pOwner, static_cast<int>(iPos));
}

// Walks the child chain through iNext and returns the first child whose name equals pstrName
// exactly (case-sensitive); names were NUL-terminated in place, so iStart reads as a complete
// string.
CMarkupNode CMarkupNode::GetChild(LPCWSTR pstrName) noexcept
{
    if (!m_pOwner || !pstrName)
        return CMarkupNode();
    for (ULONG iPos = m_pOwner->m_pElements[m_iPos].iChild; iPos != 0; iPos = m_pOwner->m_pElements[iPos].iNext)
        if (wcscmp(m_pOwner->m_pstrXML + m_pOwner->m_pElements[iPos].iStart, pstrName) == 0)
            return CMarkupNode(m_pOwner, static_cast<int>(iPos));
    return CMarkupNode();
}

bool CMarkupNode::HasChildren() const noexcept
{
    return m_pOwner && m_pOwner->m_pElements[m_iPos].iChild != 0;
}

LPCWSTR CMarkupNode::GetName() const noexcept
{
    if (!m_pOwner)
        return nullptr;
    return m_pOwner->m_pstrXML + m_pOwner->m_pElements[m_iPos].iStart;
}

// iData points just past the start tag's '>', at text that ParseData has already decoded and
// terminated; for an empty element it points at the NUL written over '/', so the value is an empty
// string.
LPCWSTR CMarkupNode::GetValue() const noexcept
{
    if (!m_pOwner)
        return nullptr;
    return m_pOwner->m_pstrXML + m_pOwner->m_pElements[m_iPos].iData;
}

// Reads the attribute layout left by ParseAttributes: after the element name's NUL come runs of
// name, NUL, optional blanks, the untouched opening quote, and the value ending in NUL, all before
// iData. For a = "1" the text reads a, NUL, blank, quote, 1, NUL, so the name points at a and the
// value at 1. Mapping stops silently at the first piece that does not fit this layout, or after
// MAX_XML_ATTRIBUTES entries.
void CMarkupNode::MapAttributes() noexcept
{
    m_nAttributes = 0;
    LPCWSTR pstrXML = m_pOwner->m_pstrXML;
    LPCWSTR pstr = pstrXML + m_pOwner->m_pElements[m_iPos].iStart;
    LPCWSTR pstrEnd = pstrXML + m_pOwner->m_pElements[m_iPos].iData;
    // Steps over the element name and its NUL; the attributes start after it.
    pstr += wcslen(pstr) + 1;
    while (pstr < pstrEnd)
    {
        CMarkup::SkipWhitespace(pstr);
        if (pstr >= pstrEnd || *pstr == L'\0')
            return;
        const LPCWSTR name = pstr;
        pstr += wcslen(pstr) + 1;
        // The name ran past the start of the data, so it does not belong to this start tag.
        if (pstr > pstrEnd)
            return;
        CMarkup::SkipWhitespace(pstr);
        // ParseAttributes leaves the opening quote in place, and it marks where each value starts.
        if (*pstr++ != L'"')
            return;
        m_aAttributes[m_nAttributes].iName = static_cast<ULONG>(name - pstrXML);
        m_aAttributes[m_nAttributes++].iValue = static_cast<ULONG>(pstr - pstrXML);
        if (m_nAttributes >= MAX_XML_ATTRIBUTES)
            return;
        pstr += wcslen(pstr) + 1;
    }
}

// Maps lazily on the first call; a node with no attributes keeps a count of 0 and so re-reads the
// text on every call, finding none again.
int CMarkupNode::GetAttributeCount()
{
    if (!m_pOwner)
        return 0;
    if (m_nAttributes == 0)
        MapAttributes();
    return m_nAttributes;
}

bool CMarkupNode::HasAttributes()
{
    return GetAttributeCount() > 0;
}

// An out-of-range index gives an empty string, while an invalid node gives nullptr; callers must
// handle both.
LPCWSTR CMarkupNode::GetAttributeName(int iIndex)
{
    if (!m_pOwner)
        return nullptr;
    if (iIndex < 0 || iIndex >= GetAttributeCount())
        return L"";
    return m_pOwner->m_pstrXML + m_aAttributes[iIndex].iName;
}

LPCWSTR CMarkupNode::GetAttributeValue(int iIndex)
{
    if (!m_pOwner)
        return nullptr;
    if (iIndex < 0 || iIndex >= GetAttributeCount())
        return L"";
    return m_pOwner->m_pstrXML + m_aAttributes[iIndex].iValue;
}

// Returns the value of the first attribute with exactly this name, or an empty string when none
// matches.
LPCWSTR CMarkupNode::GetAttributeValue(LPCWSTR pstrName)
{
    if (!m_pOwner || !pstrName)
        return nullptr;
    const int count = GetAttributeCount();
    for (int i = 0; i < count; ++i)
        if (wcscmp(m_pOwner->m_pstrXML + m_aAttributes[i].iName, pstrName) == 0)
            return m_pOwner->m_pstrXML + m_aAttributes[i].iValue;
    return L"";
}

// The copy follows CopyBounded's rule that pstrValue holds cchMax characters plus a terminator; an
// invalid node or index returns false and leaves the buffer untouched.
bool CMarkupNode::GetAttributeValue(int iIndex, LPWSTR pstrValue, SIZE_T cchMax)
{
    if (!m_pOwner || iIndex < 0 || iIndex >= GetAttributeCount())
        return false;
    CopyBounded(pstrValue, cchMax, m_pOwner->m_pstrXML + m_aAttributes[iIndex].iValue);
    return true;
}

bool CMarkupNode::GetAttributeValue(LPCWSTR pstrName, LPWSTR pstrValue, SIZE_T cchMax)
{
    if (!m_pOwner || !pstrName)
        return false;
    const int count = GetAttributeCount();
    for (int i = 0; i < count; ++i)
    {
        if (wcscmp(m_pOwner->m_pstrXML + m_aAttributes[i].iName, pstrName) == 0)
        {
            CopyBounded(pstrValue, cchMax, m_pOwner->m_pstrXML + m_aAttributes[i].iValue);
            return true;
        }
    }
    return false;
}

bool CMarkupNode::HasAttribute(LPCWSTR pstrName)
{
    if (!m_pOwner || !pstrName)
        return false;
    const int count = GetAttributeCount();
    for (int i = 0; i < count; ++i)
        if (wcscmp(m_pOwner->m_pstrXML + m_aAttributes[i].iName, pstrName) == 0)
            return true;
    return false;
}

// --- the document ----------------------------------------------------------------------------------

CMarkup::CMarkup(LPCWSTR pstrXML) noexcept
    : m_pstrXML(nullptr), m_pElements(nullptr), m_nElements(0), m_nReservedElements(0), m_szErrorMsg(),
      m_szErrorXML(), m_bPreserveWhitespace(true)
{
    if (pstrXML)
        Load(pstrXML);
}

CMarkup::~CMarkup()
{
    Release();
}

bool CMarkup::IsValid() const noexcept
{
    return m_pElements != nullptr;
}

void CMarkup::SetPreserveWhitespace(bool bPreserve) noexcept
{
    m_bPreserveWhitespace = bPreserve;
}

// Drops any earlier document first, so a failed load leaves the object empty instead of keeping
// the old tree. The caller's text is copied with its terminator because parsing writes into the
// text.
bool CMarkup::Load(LPCWSTR pstrXML) noexcept
{
    CAutoFunTrace trace(L"CMarkup::Load");
    Release();
    if (!pstrXML)
        return Failed(L"Error loading text");
    const SIZE_T length = wcslen(pstrXML);
    m_pstrXML = static_cast<LPWSTR>(malloc((length + 1) * sizeof(wchar_t)));
    if (!m_pstrXML)
        return Failed(L"Allocate Memory Fail");
    wmemcpy(m_pstrXML, pstrXML, length + 1);
    const bool ok = Parse();
    if (!ok)
        Release();
    return ok;
}

// A null pointer with size 0 is accepted: it parses as empty text, which succeeds but leaves
// GetRoot invalid, since only the placeholder element exists.
bool CMarkup::LoadFromMem(const BYTE* pByte, DWORD dwSize, int) noexcept
{
    CAutoFunTrace trace(L"CMarkup::LoadFromMem");
    if (!pByte && dwSize > 0)
        return Failed(L"Error loading text");
    // The UTF-8 byte-order mark is dropped; kept, it would become U+FEFF, which is above ' ', and
    // ParseList would reject it as not being '<'.
    if (dwSize > 2 && pByte[0] == 0xEF && pByte[1] == 0xBB && pByte[2] == 0xBF)
    {
        pByte += 3;
        dwSize -= 3;
    }
    // The first call only measures. With an explicit source length the count includes no
    // terminator, so one extra character is allocated and the NUL is written by hand.
    const int nWide = dwSize == 0 ? 0
                                  : ::MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<LPCSTR>(pByte),
                                                          static_cast<int>(dwSize), nullptr, 0);
    if (nWide < 0 || static_cast<ULONG>(nWide) > kMaxConvertedLength)
        return Failed(L"File too large");
    m_pstrXML = static_cast<LPWSTR>(malloc((static_cast<SIZE_T>(nWide) + 1) * sizeof(wchar_t)));
    if (!m_pstrXML)
        return Failed(L"Allocate Memory Fail");
    if (nWide > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<LPCSTR>(pByte), static_cast<int>(dwSize), m_pstrXML,
                              nWide);
    m_pstrXML[nWide] = L'\0';
    const bool ok = Parse();
    if (!ok)
        Release();
    return ok;
}

// The file name is appended to the resource path as it stands, with no separator added. An empty
// file fails here instead of loading as an empty document.
bool CMarkup::LoadFromFile(LPCWSTR pstrFilename, int encoding) noexcept
{
    CAutoFunTrace trace(L"CMarkup::LoadFromFile");
    Release();
    CUiString sFile = CPaintManagerUI::GetResourcePath();
    sFile += pstrFilename;
    std::vector<BYTE> bytes;
    switch (ReadFileBytes(sFile, kMaxFileSize, bytes))
    {
    case FileReadResult::Read:
        break;
    case FileReadResult::TooLarge:
        return Failed(L"File too large", L"");
    case FileReadResult::Unreadable:
        // The thread's last error tells an out-of-memory failure apart from other read failures.
        if (GetLastError() == ERROR_NOT_ENOUGH_MEMORY)
            return Failed(L"Allocate Memory Fail", L"");
        return Failed(L"Could not read file", L"");
    default:
        return Failed(L"Error opening file", L"");
    }
    if (bytes.empty())
        return Failed(L"File is empty", L"");
    return LoadFromMem(bytes.data(), static_cast<DWORD>(bytes.size()), encoding);
}

// The pointers are nulled after freeing, so a later Release or the destructor frees nothing twice.
// The error buffers are kept, so a failure can still be read after a failed load released the
// document.
void CMarkup::Release() noexcept
{
    free(m_pstrXML);
    free(m_pElements);
    m_pstrXML = nullptr;
    m_pElements = nullptr;
    m_nElements = 0;
    m_nReservedElements = 0;
}

void CMarkup::GetLastErrorMessage(LPWSTR pstrMessage, SIZE_T cchMax) const noexcept
{
    CopyBounded(pstrMessage, cchMax, m_szErrorMsg);
}

void CMarkup::GetLastErrorLocation(LPWSTR pstrSource, SIZE_T cchMax) const noexcept
{
    CopyBounded(pstrSource, cchMax, m_szErrorXML);
}

// Element 1 is the first top-level element when any was parsed; further top-level elements are
// reachable as its siblings.
CMarkupNode CMarkup::GetRoot() noexcept
{
    if (m_nElements < 2)
        return CMarkupNode();
    return CMarkupNode(this, 1);
}

// Element 0 is reserved before parsing so that index 0 can mean "none" in iChild, iNext and
// iParent; the top-level list records its first element in element 0's iChild.
bool CMarkup::Parse() noexcept
{
    ReserveElement(); // the placeholder element 0
    if (!m_pElements)
        return Failed(L"Allocate Memory Fail");
    m_szErrorMsg[0] = L'\0';
    m_szErrorXML[0] = L'\0';
    LPWSTR pstrXML = m_pstrXML;
    return ParseList(pstrXML, 0, 0);
}

// Grows the table by half its size plus 500 entries: capacities run 500, 1250, 2375. A failed
// realloc keeps the old table and returns nullptr. Growth moves the table, so callers keep indexes
// rather than pointers across later reservations.
CMarkup::XMLELEMENT* CMarkup::ReserveElement() noexcept
{
    if (m_nElements == 0)
        m_nReservedElements = 0;
    if (m_nElements >= m_nReservedElements)
    {
        const ULONG reserved = m_nReservedElements + m_nReservedElements / 2 + 500;
        auto* elements = static_cast<XMLELEMENT*>(realloc(m_pElements, reserved * sizeof(XMLELEMENT)));
        if (!elements)
            return nullptr;
        m_pElements = elements;
        m_nReservedElements = reserved;
    }
    XMLELEMENT* pEl = &m_pElements[m_nElements++];
    *pEl = XMLELEMENT{0, 0, 0, 0, 0};
    return pEl;
}

void CMarkup::SkipWhitespace(LPWSTR& pstr) noexcept
{
    while (IsWhitespace(*pstr))
        ++pstr;
}

void CMarkup::SkipWhitespace(LPCWSTR& pstr) noexcept
{
    while (IsWhitespace(*pstr))
        ++pstr;
}

void CMarkup::SkipIdentifier(LPWSTR& pstr) noexcept
{
    while (*pstr != L'\0' && IsIdentifierChar(*pstr))
        ++pstr;
}

void CMarkup::SkipIdentifier(LPCWSTR& pstr) noexcept
{
    while (*pstr != L'\0' && IsIdentifierChar(*pstr))
        ++pstr;
}

// Parses a run of sibling elements under iParent until a "</" (left for the caller to match), the
// end of the text, or an error. At the end of the text it succeeds only for the top-level list and
// for the root's children, so a missing end tag on the root is accepted, while deeper unclosed
// elements fail.
bool CMarkup::ParseList(LPWSTR& pstrText, ULONG iParent, int depth) noexcept
{
    // Depth grows by one for each nested element; the limit keeps deeply nested input from
    // exhausting the stack through this recursion.
    if (depth > MAX_NESTING)
        return Failed(L"Elements nested too deeply", pstrText);
    ULONG iPrevious = 0;
    for (;;)
    {
        SkipWhitespace(pstrText);
        if (*pstrText == L'\0')
        {
            if (iParent <= 1)
                return true;
            return Failed(L"Expected start tag", pstrText);
        }
        if (*pstrText != L'<')
            return Failed(L"Expected start tag", pstrText);
        if (pstrText[1] == L'/')
            return true;
        *pstrText++ = L'\0';
        SkipWhitespace(pstrText);
        // Comments and processing instructions are skipped.
        if (*pstrText == L'!' || *pstrText == L'?')
        {
            // A '!' construct ends at the first "->", so "<!-- x -->" is skipped through its
            // "-->"; a '?' construct ends at "?>". Either one, left unterminated, runs to the end
            // of the text.
            const wchar_t ch = *pstrText == L'!' ? L'-' : L'?';
            while (*pstrText != L'\0' && !(pstrText[0] == ch && pstrText[1] == L'>'))
                ++pstrText;
            if (*pstrText != L'\0')
                pstrText += 2;
            continue;
        }
        XMLELEMENT* pEl = ReserveElement();
        if (!pEl)
            return Failed(L"Allocate Memory Fail", pstrText);
        // The element is addressed by index from here on, because the recursive ParseList below
        // may reallocate the table and leave pEl dangling.
        const ULONG iPos = static_cast<ULONG>(pEl - m_pElements);
        pEl->iStart = static_cast<ULONG>(pstrText - m_pstrXML);
        pEl->iParent = iParent;
        // The first element of a run becomes the parent's iChild; each later one becomes its
        // predecessor's iNext.
        if (iPrevious != 0)
            m_pElements[iPrevious].iNext = iPos;
        else
            m_pElements[iParent].iChild = iPos;
        iPrevious = iPos;

        LPCWSTR pstrName = pstrText;
        SkipIdentifier(pstrText);
        LPWSTR pstrNameEnd = pstrText;
        if (*pstrText == L'\0')
            return Failed(L"Error parsing element name", pstrText);
        if (!ParseAttributes(pstrText))
            return false;
        SkipWhitespace(pstrText);
        if (pstrText[0] == L'/' && pstrText[1] == L'>')
        {
            // An empty element; the "/" ends the name too when it follows the name at once.
            m_pElements[iPos].iData = static_cast<ULONG>(pstrText - m_pstrXML);
            *pstrText = L'\0';
            pstrText += 2;
        }
        else
        {
            if (*pstrText != L'>')
                return Failed(L"Expected start-tag closing", pstrText);
            // iData is taken past '>' before the name is terminated; the name's NUL then goes
            // where the identifier ended, which for "<a>" is the '>' itself.
            m_pElements[iPos].iData = static_cast<ULONG>(++pstrText - m_pstrXML);
            const SIZE_T cchName = static_cast<SIZE_T>(pstrNameEnd - pstrName);
            // The name ends here on every path, also when the text ends before the end tag.
            *pstrNameEnd = L'\0';
            // pstrDest trails pstrText as entity decoding shrinks the data; both start at the
            // first data character.
            LPWSTR pstrDest = pstrText;
            if (!ParseData(pstrText, pstrDest, L'<'))
                return false;
            if (*pstrText == L'\0')
            {
                *pstrDest = L'\0';
                if (iParent <= 1)
                    return true;
                return Failed(L"Expected end-tag start", pstrText);
            }
            // A '<' that is not followed by '/' starts child elements; after them, the text must
            // stand at this element's end tag.
            if (pstrText[1] != L'/')
            {
                if (!ParseList(pstrText, iPos, depth + 1))
                    return false;
                if (*pstrText == L'\0')
                {
                    *pstrDest = L'\0';
                    if (iParent <= 1)
                        return true;
                    return Failed(L"Expected end-tag start", pstrText);
                }
            }
            // At "</": the data ends here.
            *pstrDest = L'\0';
            *pstrText = L'\0';
            pstrText += 2;
            SkipWhitespace(pstrText);
            // Compares cchName characters and then requires '>' after optional blanks, so "</ab>"
            // does not close "a": 'b' is found where '>' must be.
            if (wcsncmp(pstrText, pstrName, cchName) != 0)
                return Failed(L"Unmatched closing tag", pstrText);
            pstrText += cchName;
            SkipWhitespace(pstrText);
            if (*pstrText++ != L'>')
                return Failed(L"Unmatched closing tag", pstrText - 1);
        }
        *pstrNameEnd = L'\0';
    }
}

// Entered just after the name. At '>' or '/' there are no attributes and nothing is written;
// otherwise the blank after the name becomes its NUL. In each name="value" pair, '=' turns into a
// blank, the end of the name into NUL, and the end of the decoded value into NUL, which leaves the
// layout that MapAttributes reads.
bool CMarkup::ParseAttributes(LPWSTR& pstrText) noexcept
{
    if (*pstrText == L'>' || *pstrText == L'/')
        return true;
    *pstrText++ = L'\0';
    SkipWhitespace(pstrText);
    while (*pstrText != L'\0' && *pstrText != L'>' && *pstrText != L'/')
    {
        SkipIdentifier(pstrText);
        LPWSTR pstrIdentifierEnd = pstrText;
        SkipWhitespace(pstrText);
        // A name must be followed, after optional blanks, by '='; an attribute without a value
        // fails the parse.
        if (*pstrText != L'=')
            return Failed(L"Error while parsing attributes", pstrText);
        *pstrText++ = L' ';
        *pstrIdentifierEnd = L'\0';
        SkipWhitespace(pstrText);
        if (*pstrText != L'"')
            return Failed(L"Expected attribute value", pstrText);
        ++pstrText;
        LPWSTR pstrDest = pstrText;
        if (!ParseData(pstrText, pstrDest, L'"'))
            return false;
        if (*pstrText == L'\0')
            return Failed(L"Error while parsing attribute string", pstrText);
        *pstrDest = L'\0';
        // When entities shortened the value, the closing quote is turned into a blank so that
        // MapAttributes' whitespace skip passes over it; otherwise the quote position already
        // holds the value's NUL.
        if (pstrText != pstrDest)
            *pstrText = L' ';
        ++pstrText;
        SkipWhitespace(pstrText);
    }
    return true;
}

// Copies from pstrText to pstrDest until cEnd or the end of the text, decoding entities, and
// leaves pstrText on the stopping character. With whitespace preservation off, a space is kept but
// the whitespace after it is dropped, so "a   b" becomes "a b"; other whitespace characters are
// copied as they are.
bool CMarkup::ParseData(LPWSTR& pstrText, LPWSTR& pstrDest, wchar_t cEnd) noexcept
{
    while (*pstrText != L'\0' && *pstrText != cEnd)
    {
        if (*pstrText == L'&')
        {
            ++pstrText;
            ParseMetaChar(pstrText, pstrDest);
            continue;
        }
        if (*pstrText == L' ')
        {
            *pstrDest++ = *pstrText++;
            if (!m_bPreserveWhitespace)
                SkipWhitespace(pstrText);
            continue;
        }
        *pstrDest++ = *pstrText++;
    }
    // The gap left by decoding is blanked, so that attribute mapping walks over it.
    for (LPWSTR pstrFill = pstrDest + 1; pstrFill < pstrText; ++pstrFill)
        *pstrFill = L' ';
    return true;
}

// Called just past '&'. A known entity name with its ';' becomes one character; anything else
// leaves '&' as a literal and copying resumes at the next character, so "&copy;" stays as written,
// while "&amp;" gives '&'.
void CMarkup::ParseMetaChar(LPWSTR& pstrText, LPWSTR& pstrDest) noexcept
{
    struct Entity
    {
        LPCWSTR name;
        SIZE_T length;
        wchar_t ch;
    };
    static const Entity kEntities[] = {
        {L"amp;", 4, L'&'}, {L"lt;", 3, L'<'}, {L"gt;", 3, L'>'}, {L"quot;", 5, L'"'}, {L"apos;", 5, L'\''},
    };
    for (const Entity& entity : kEntities)
    {
        if (wcsncmp(pstrText, entity.name, entity.length) == 0)
        {
            *pstrDest++ = entity.ch;
            pstrText += entity.length;
            return;
        }
    }
    *pstrDest++ = L'&';
}

// Records the message and up to 49 characters of the text where parsing stopped, then returns
// false so callers can return its result directly. A null location records an empty one.
bool CMarkup::Failed(LPCWSTR pstrError, LPCWSTR pstrLocation) noexcept
{
    CopyBounded(m_szErrorMsg, 99, pstrError);
    CopyBounded(m_szErrorXML, 49, pstrLocation ? pstrLocation : L"");
    return false;
}

} // namespace UiKit
