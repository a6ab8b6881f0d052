// The markup parser on valid, malformed and hostile text, from text, memory, files and the resource
// library.

#include "testing/Scratch.h"
#include "testing/quarn/QuarnTestIds.h"
#include "uitoolkit/core/Markup.h"
#include "uitoolkit/core/PaintManagerUI.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace UiKit;

namespace
{

// Copies the parser's last error message into a zeroed 100-slot buffer for failure output. The
// limit of 99 leaves the last slot as a terminator even when the message is cut short.
std::wstring Error(const CMarkup& markup)
{
    wchar_t text[100] = {};
    markup.GetLastErrorMessage(text, 99);
    return text;
}

// An invalid node is named "(invalid)" rather than having GetName called on it, so a failed
// expectation prints a readable mismatch.
std::wstring Name(CMarkupNode node)
{
    return node.IsValid() ? std::wstring(node.GetName()) : L"(invalid)";
}

// Collects element names in document order. It starts at the first child and follows siblings
// until an invalid node ends the chain, so an element with no children gives an empty list.
std::vector<std::wstring> ChildNames(CMarkupNode node)
{
    std::vector<std::wstring> names;
    for (CMarkupNode child = node.GetChild(); child.IsValid(); child = child.GetSibling())
        names.push_back(child.GetName());
    return names;
}

} // namespace

TEST(Markup, WindowWithAnEmptyLabelAndAnEntity)
{
    CMarkup markup(L"<Window><Label text=\"a &amp; b\"/></Window>");
    CMarkupNode root = markup.GetRoot();
    ASSERT_TRUE(root.IsValid()) << Error(markup);
    EXPECT_EQ(L"Window", Name(root));
    CMarkupNode label = root.GetChild();
    EXPECT_EQ(L"Label", Name(label));
    EXPECT_FALSE(label.GetSibling().IsValid());
    ASSERT_EQ(1, label.GetAttributeCount());
    // The single attribute is read by index; the value below shows that "&amp;" inside attribute
    // text is decoded to one ampersand.
    EXPECT_EQ(std::wstring(L"text"), label.GetAttributeName(0));
    EXPECT_EQ(std::wstring(L"a & b"), label.GetAttributeValue(0));
    wchar_t value[8] = {};
    // The named lookup copies at most the given count of characters. With 3, "a & b" comes back as
    // "a &", and the zeroed 8-slot buffer keeps it terminated.
    EXPECT_TRUE(label.GetAttributeValue(L"text", value, 3));
    EXPECT_EQ(std::wstring(L"a &"), value);
    EXPECT_FALSE(label.GetAttributeValue(L"Text", value, 7)); // case-sensitive
    // Only index 0 exists, so index 5 is out of range and yields an empty string rather than a
    // failure.
    EXPECT_EQ(std::wstring(L""), label.GetAttributeValue(5));
}

TEST(Markup, EmptyElementsInEveryWrittenForm)
{
    // Covers self-closing tags with and without a space before the slash, with an attribute, an
    // empty open/close pair and a pair holding text. All six must come out as siblings in their
    // written order.
    CMarkup markup(L"<Window><A/><B /><C x=\"1\"/><D x=\"2\" /><E></E><F>text</F></Window>");
    CMarkupNode root = markup.GetRoot();
    ASSERT_TRUE(root.IsValid()) << Error(markup);
    EXPECT_EQ((std::vector<std::wstring>{L"A", L"B", L"C", L"D", L"E", L"F"}), ChildNames(root));
    EXPECT_EQ(0, root.GetChild(L"A").GetAttributeCount());
    EXPECT_EQ(std::wstring(L"1"), root.GetChild(L"C").GetAttributeValue(L"x"));
    EXPECT_EQ(std::wstring(L"2"), root.GetChild(L"D").GetAttributeValue(L"x"));
    EXPECT_EQ(std::wstring(L"text"), root.GetChild(L"F").GetValue());
    EXPECT_EQ(std::wstring(L""), root.GetChild(L"E").GetValue());
}

TEST(Markup, NamesAreTerminatedWhenEndTagsAreMissingAtTheEnd)
{
    // Open elements left unclosed when the text ends are still accepted, with their names properly
    // terminated. The second document shows that an attribute on such a root is kept too.
    CMarkup markup(L"<Window><Label>");
    CMarkupNode root = markup.GetRoot();
    ASSERT_TRUE(root.IsValid()) << Error(markup);
    EXPECT_EQ(L"Window", Name(root));
    EXPECT_EQ(L"Label", Name(root.GetChild()));
    CMarkup rootOnly(L"<Window size=\"1,2\">");
    ASSERT_TRUE(rootOnly.GetRoot().IsValid());
    EXPECT_EQ(L"Window", Name(rootOnly.GetRoot()));
    EXPECT_EQ(std::wstring(L"1,2"), rootOnly.GetRoot().GetAttributeValue(L"size"));
}

TEST(Markup, CommentsAndDeclarationsAreSkipped)
{
    // An XML declaration and comments, separated by CR LF pairs, come before and inside the root.
    // None of them may become a node.
    CMarkup markup(L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- a comment -->\r\n<Window><!-- inside --><A/></Window>");
    ASSERT_TRUE(markup.GetRoot().IsValid()) << Error(markup);
    EXPECT_EQ(L"Window", Name(markup.GetRoot()));
    EXPECT_EQ((std::vector<std::wstring>{L"A"}), ChildNames(markup.GetRoot()));
}

TEST(Markup, EntitiesTable)
{
    struct
    {
        const wchar_t* raw;
        const wchar_t* decoded;
    } cases[] = {
        {L"&lt;&gt;", L"<>"},         {L"&quot;x&apos;", L"\"x'"}, {L"&nbsp;", L"&nbsp;"},
        {L"a&b", L"a&b"},             {L"&amp;amp;", L"&amp;"},    {L"&", L"&"},
        {L"&am", L"&am"},
    };
    for (const auto& c : cases)
    {
        // Each raw value goes into attribute v, followed by attribute w. Reading w back proves the
        // parser resumed at the right place, however v's entity ended. Unknown "&nbsp;", a bare
        // "&" and a cut-off "&am" are kept literally, and "&amp;amp;" is decoded only once, to
        // "&amp;".
        std::wstring text = std::wstring(L"<A v=\"") + c.raw + L"\" w=\"after\"/>";
        CMarkup markup(text.c_str());
        CMarkupNode node = markup.GetRoot();
        ASSERT_TRUE(node.IsValid()) << Error(markup) << " for " << c.raw;
        EXPECT_EQ(std::wstring(c.decoded), node.GetAttributeValue(L"v")) << c.raw;
        EXPECT_EQ(std::wstring(L"after"), node.GetAttributeValue(L"w")) << c.raw;
    }
}

TEST(Markup, MalformedTextTable)
{
    struct
    {
        const wchar_t* text;
        const wchar_t* error;
    } cases[] = {
        {L"<A v='1'/>", L"Expected attribute value"},
        {L"<A><B></A>", L"Unmatched closing tag"},
        {L"<A></B>", L"Unmatched closing tag"},
        {L"<A v/>", L"Error while parsing attributes"},
        {L"<A v=\"open/>", L"Error while parsing attribute string"},
        {L"<A", L"Error parsing element name"},
        {L"text", L"Expected start tag"},
        {L"<A><B><C>", L"Expected end-tag start"},
        {L"<A><B><C></C>", L"Expected start tag"},
        {L"<A x=\"1\" y>", L"Error while parsing attributes"},
        {L"<A $>", L"Error while parsing attributes"},
        {L"<A x=\"1\"z", L"Error while parsing attributes"},
        {L"<A x=\"1\"/ >", L"Expected start-tag closing"},
    };
    for (const auto& c : cases)
    {
        // A fresh CMarkup for each row. Load must return false, report exactly the listed message
        // and leave no root. Note the contrast with the earlier test: "<A><B><C>" is refused here,
        // while "<Window><Label>" was accepted there.
        CMarkup markup;
        EXPECT_FALSE(markup.Load(c.text)) << c.text;
        EXPECT_EQ(std::wstring(c.error), Error(markup)) << c.text;
        EXPECT_FALSE(markup.GetRoot().IsValid()) << c.text;
    }
}

TEST(Markup, ErrorLocationIsTheTextAtTheFailure)
{
    CMarkup markup;
    // Parsing fails at the unmatched "</A>", so the location text starts at "A>". The 100 trailing
    // spaces make it longer than either buffer. That shows the count is honoured: 49 characters go
    // into 50 slots, and 3 into 4.
    ASSERT_FALSE(markup.Load((L"<A><B></A>" + std::wstring(100, L' ')).c_str()));
    wchar_t location[50] = {};
    markup.GetLastErrorLocation(location, 49);
    EXPECT_EQ(0u, std::wstring(location).find(L"A>"));
    EXPECT_EQ(49u, wcslen(location));
    wchar_t shortBuffer[4] = {};
    markup.GetLastErrorLocation(shortBuffer, 3);
    EXPECT_EQ(3u, wcslen(shortBuffer));
}

TEST(Markup, AttributesBeyondSixtyFourAreNotExposed)
{
    std::wstring text = L"<A";
    // Writes attributes a0 to a69, each with its own index as the value. Only a0 to a63 are kept,
    // the element still parses, and a64 and later cannot be found.
    for (int i = 0; i < 70; ++i)
        text += L" a" + std::to_wstring(i) + L"=\"" + std::to_wstring(i) + L"\"";
    text += L"/>";
    CMarkup markup(text.c_str());
    CMarkupNode node = markup.GetRoot();
    ASSERT_TRUE(node.IsValid()) << Error(markup);
    EXPECT_EQ(64, node.GetAttributeCount());
    EXPECT_EQ(std::wstring(L"63"), node.GetAttributeValue(63));
    EXPECT_FALSE(node.HasAttribute(L"a64"));
}

TEST(Markup, DeepNestingIsBoundedInsteadOfExhaustingTheStack)
{
    std::wstring deep;
    // 100000 unclosed opening tags must fail with a nesting error rather than recursing without
    // end. The same CMarkup object then loads 500 balanced levels, so a failed load does not spoil
    // later ones.
    for (int i = 0; i < 100000; ++i)
        deep += L"<a>";
    CMarkup markup;
    EXPECT_FALSE(markup.Load(deep.c_str()));
    EXPECT_EQ(L"Elements nested too deeply", Error(markup));
    std::wstring fine;
    for (int i = 0; i < 500; ++i)
        fine += L"<a>";
    for (int i = 0; i < 500; ++i)
        fine += L"</a>";
    EXPECT_TRUE(markup.Load(fine.c_str())) << Error(markup);
}

TEST(Markup, OneMegabyteLayoutParses)
{
    std::wstring text = L"<Window size=\"800,600\">";
    int controls = 0;
    // Rows are appended until the text reaches a million characters, and each row is counted.
    // Every row must then appear as a direct child of the root, none lost or merged.
    while (text.size() < 1000000)
    {
        text += L"<HorizontalLayout height=\"20\"><Label text=\"row &amp; " + std::to_wstring(controls) +
                L"\" pos=\"1,2,3,4\"/><Button name=\"b" + std::to_wstring(controls) + L"\"/></HorizontalLayout>";
        ++controls;
    }
    text += L"</Window>";
    CMarkup markup;
    ASSERT_TRUE(markup.Load(text.c_str())) << Error(markup);
    int rows = 0;
    for (CMarkupNode row = markup.GetRoot().GetChild(); row.IsValid(); row = row.GetSibling())
        ++rows;
    EXPECT_EQ(controls, rows);
}

TEST(Markup, MemoryBytesWithAndWithoutTheByteOrderMark)
{
    // The UTF-8 bytes must decode to the same text whether or not the three-byte order mark from
    // the test name comes first.
    const char plain[] = "<Window text=\"\xC3\xA9t\xC3\xA9\"/>";
    const std::string marked = std::string("\xEF\xBB\xBF") + plain;
    for (const std::string& bytes : {std::string(plain), marked})
    {
        CMarkup markup;
        ASSERT_TRUE(markup.LoadFromMem(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())))
            << Error(markup);
        EXPECT_EQ(L"Window", Name(markup.GetRoot()));
        EXPECT_EQ(std::wstring(L"\u00E9t\u00E9"), markup.GetRoot().GetAttributeValue(L"text"));
    }
    CMarkup empty; // no text: nothing to fail on, and no root either
    // A zero-length buffer; the return value is not checked, only that no root appears.
    empty.LoadFromMem(reinterpret_cast<const BYTE*>(""), 0);
    EXPECT_FALSE(empty.GetRoot().IsValid());
}

TEST(Markup, FilesBelowTheResourcePath)
{
    testing_support::CScratchFolder folder;
    const CUiString oldPath = CPaintManagerUI::GetResourcePath();
    // Points the resource path at the scratch folder so bare file names resolve there. The old
    // path is restored at the end of the test.
    CPaintManagerUI::SetResourcePath(folder.Path().c_str());
    auto write = [&](const wchar_t* name, const std::string& bytes) {
        std::ofstream out(std::filesystem::path(folder.Path(name)), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    write(L"ok.xml", "<Window><Button/></Window>");
    write(L"empty.xml", "");
    // 0x400001 bytes of spaces, which the loader refuses as too large before it parses anything.
    write(L"large.xml", std::string(0x400001, ' '));
    CMarkup markup;
    EXPECT_TRUE(markup.LoadFromFile(L"ok.xml")) << Error(markup);
    EXPECT_EQ((std::vector<std::wstring>{L"Button"}), ChildNames(markup.GetRoot()));
    // A failed load after a good one clears that earlier document, as the check that follows
    // shows.
    EXPECT_FALSE(markup.LoadFromFile(L"empty.xml"));
    EXPECT_EQ(L"File is empty", Error(markup));
    EXPECT_FALSE(markup.GetRoot().IsValid()); // the old document went
    EXPECT_FALSE(markup.LoadFromFile(L"large.xml"));
    EXPECT_EQ(L"File too large", Error(markup));
    EXPECT_FALSE(markup.LoadFromFile(L"missing.xml"));
    EXPECT_EQ(L"Error opening file", Error(markup));
    CPaintManagerUI::SetResourcePath(oldPath);
}

TEST(Markup, LayoutFromTheResourceLibrary)
{
    // The library is loaded only as data. The resource's byte length comes from SizeofResource,
    // since the locked bytes are not terminated.
    HMODULE quarn = LoadLibraryExW(L"Quarn.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, quarn);
    HRSRC found = FindResourceW(quarn, MAKEINTRESOURCEW(QUARN_TEST_UIKIT_LAYOUT), L"XML");
    ASSERT_NE(nullptr, found);
    HGLOBAL loaded = LoadResource(quarn, found);
    const auto* bytes = static_cast<const BYTE*>(LockResource(loaded));
    CMarkup markup;
    ASSERT_TRUE(markup.LoadFromMem(bytes, SizeofResource(quarn, found))) << Error(markup);
    CMarkupNode root = markup.GetRoot();
    EXPECT_EQ(L"Window", Name(root));
    EXPECT_EQ(std::wstring(L"300,200"), root.GetAttributeValue(L"size"));
    EXPECT_EQ((std::vector<std::wstring>{L"Font", L"Default", L"Container"}), ChildNames(root));
    FreeLibrary(quarn);
}

TEST(Markup, HostileBytesNeverReadPastTheEnd)
{
    // Every prefix of a layout is either parsed or refused, never read past its terminator.
    const std::wstring text =
        L"<?x?><!--c--><Window a=\"1&amp;\" b=\"&lt;\"><A/><B x=\"y\">t&gt;</B><C\t/>< D ></ D ></Window>";
    // Tries every prefix, from empty (n = 0) to the whole text. Whether each load succeeds is
    // ignored; it only has to return, and any root it yields must be walkable, with each child's
    // attribute count read. SUCCEED marks reaching the end.
    for (size_t n = 0; n <= text.size(); ++n)
    {
        CMarkup markup;
        markup.Load(text.substr(0, n).c_str());
        CMarkupNode root = markup.GetRoot();
        if (root.IsValid())
        {
            for (CMarkupNode child = root.GetChild(); child.IsValid(); child = child.GetSibling())
                child.GetAttributeCount();
        }
    }
    SUCCEED();
}
