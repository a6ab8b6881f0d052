/*
 * Escapes profile text for the toolkit markup one character at a time. Plain text swaps each brace
 * or angle bracket for its markup escape, while a link target percent-encodes those characters
 * along with blanks and control characters.
 */
#include "options/window/MarkupText.h"

CMyString EscapeMarkupText(const CMyString& text)
{
    CMyString escaped;
    for (int i = 0; i < text.GetLength(); ++i)
    {
        const wchar_t c = text.GetAt(i);
        switch (c)
        {
        case L'{':
            escaped += L"<{>";
            break;
        case L'}':
            escaped += L"<}>";
            break;
        case L'<':
            escaped += L"{<}";
            break;
        case L'>':
            escaped += L"{>}";
            break;
        default:
            escaped += c;
            break;
        }
    }
    return escaped;
}

CMyString EscapeLinkTarget(const CMyString& target)
{
    CMyString escaped;
    for (int i = 0; i < target.GetLength(); ++i)
    {
        const wchar_t c = target.GetAt(i);
        if (c <= L' ' || c == 0x7F || c == L'{' || c == L'}' || c == L'<' || c == L'>')
        {
            CMyString encoded;
            // Only the low byte is written, as two hex digits: a blank becomes %20 and "{" becomes
            // %7B.
            encoded.Format(L"%%%02X", static_cast<unsigned>(c) & 0xFF);
            escaped += encoded;
        }
        else
        {
            escaped += c;
        }
    }
    return escaped;
}
