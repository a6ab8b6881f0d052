/*
 * Tests DecodeResourceText, which turns resource bytes into text by their byte-order mark, and
 * CResourceLoader, which loads a resource library found beside the program and reads strings,
 * texts in several encodings and raw resources from it. The loader tests are parameterised so that
 * each one runs in both load modes. Debug messages are routed through SetDebugTextSink into
 * g_debugTexts, so tests can check what a failure reported; each fixture clears the list and puts
 * the previous sink back. File helpers read and write bytes directly to compare extracted files.
 */
#include "platform/Handles.h"
#include "support/DebugText.h"
#include "support/ResourceLoader.h"
#include "testing/Scratch.h"
#include "testing/quarn/QuarnTestIds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using testing_support::CScratchFolder;

// Shared by all tests; cleared by the fixture's SetUp and by the test without a library.
std::vector<std::wstring> g_debugTexts;

void CaptureDebugText(const wchar_t* text)
{
    g_debugTexts.emplace_back(text);
}

// Decodes bytes with the active code page, as unmarked resource text is decoded. A character takes
// at least one byte, so the byte count bounds the output; the result is cut to the length actually
// produced, which is empty on failure.
std::wstring Ansi(const std::string& bytes)
{
    std::wstring wide(bytes.size(), L'\0');
    const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &wide[0],
                                           static_cast<int>(wide.size()));
    wide.resize(static_cast<size_t>(length));
    return wide;
}

// Returns an empty string when the file cannot be opened, and keeps only the bytes actually read.
std::string FileBytes(const std::wstring& path)
{
    CKernelHandle file(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file)
        return std::string();
    std::string bytes(GetFileSize(file.Get(), nullptr), '\0');
    DWORD read = 0;
    if (!bytes.empty())
        ReadFile(file.Get(), &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
    bytes.resize(read);
    return bytes;
}

void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    // CREATE_ALWAYS truncates a file that already exists.
    CKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_NE(INVALID_HANDLE_VALUE, file.Get());
    DWORD written = 0;
    WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// All 256 byte values three times, then two zero bytes and "end": 3 × 256 + 5 = 773 bytes. The
// zeros and high bytes make any text decoding or stop at a zero visible in the comparison.
std::string Payload()
{
    std::string bytes;
    for (int round = 0; round < 3; ++round)
    {
        for (int value = 0; value < 256; ++value)
            bytes += static_cast<char>(value);
    }
    bytes += std::string("\0\0end", 5);
    return bytes;
}

// Holds characters outside the 8-bit range, so the UTF-8 and UTF-16 resources are checked against
// the same text.
const wchar_t kSampleText[] =
    L"<?xml version=\"1.0\"?>\r\n<Sample name=\"Caf\u00e9 \u4f1a\u8bae\">encoded text</Sample>\r\n";

// --- Decoding by the byte-order mark ---

TEST(DecodeResourceText, TheMarkDecidesTheEncoding)
{
    // Cases with a mark decode by it; those without are 8-bit text. Decoding stops at the first
    // zero character, and an odd last byte after a UTF-16 mark is dropped, so mark plus "a\0b"
    // gives "a".
    const struct
    {
        std::string bytes;
        std::wstring text;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "ab",
         L"ab"},
        {std::string("\xFF\xFE"
                     "a\0",
                     4),
         L"a"},
        {"ab", L"ab"},
        {"\xEF\xBB\xBF", L""},
        {"\xEF\xBB\xBF"
         "\xC3\xA9",
         L"\u00e9"},
        {std::string("\xFF\xFE"
                     "a\0b\0\0\0c\0",
                     10),
         L"ab"}, // ends at the first zero character
        {std::string("\xFF\xFE"
                     "a\0b",
                     5),
         L"a"}, // an odd last byte is no character
        {std::string("\xEF\xBB\xBF"
                     "ab\0cd",
                     8),
         L"ab"},
        {std::string("ab\0cd", 5), L"ab"},
        {"", L""},
    };
    for (const auto& c : cases)
    {
        const CMyString text = DecodeResourceText(reinterpret_cast<const BYTE*>(c.bytes.data()),
                                                  static_cast<DWORD>(c.bytes.size()));
        EXPECT_EQ(c.text, std::wstring(text.GetString())) << "bytes of size " << c.bytes.size();
    }
    // At most two bytes are always 8-bit text, marks included.
    const std::string markOnly("\xFF\xFE");
    EXPECT_EQ(Ansi(markOnly),
              std::wstring(DecodeResourceText(reinterpret_cast<const BYTE*>(markOnly.data()), 2)));
    // A null pointer gives empty text whatever size is passed.
    EXPECT_TRUE(DecodeResourceText(nullptr, 4).IsEmpty());
}

// --- The library itself, in both load modes ---

class ResourceLoaderTest : public testing::TestWithParam<CResourceLoader::LoadMode>
{
protected:
    // The sink is swapped before Load so messages from loading are captured; a failed load stops
    // the test.
    void SetUp() override
    {
        g_debugTexts.clear();
        m_previousSink = SetDebugTextSink(&CaptureDebugText);
        ASSERT_TRUE(m_loader.Load(L"Quarn.dll"));
    }
    void TearDown() override { SetDebugTextSink(m_previousSink); }

    // Built with the load mode of the current parameter.
    CResourceLoader m_loader{GetParam()};
    DebugTextSink m_previousSink = nullptr;
};

// Gives the two instantiations readable names instead of numbers.
INSTANTIATE_TEST_SUITE_P(Modes, ResourceLoaderTest,
                         testing::Values(CResourceLoader::LoadAsImage, CResourceLoader::LoadAsResourceFile),
                         [](const testing::TestParamInfo<CResourceLoader::LoadMode>& info) {
                             return info.param == CResourceLoader::LoadAsImage ? "Image" : "ResourceFile";
                         });

TEST_P(ResourceLoaderTest, LoadsTheLibraryBesideTheProgramOnce)
{
    HINSTANCE handle = m_loader.GetHandle();
    ASSERT_NE(nullptr, handle);
    // A later Load, with the same name or a different one, succeeds and keeps the first library's
    // handle.
    EXPECT_TRUE(m_loader.Load(L"Quarn.dll"));
    EXPECT_TRUE(m_loader.Load(L"Other.dll"));
    EXPECT_EQ(handle, m_loader.GetHandle());
    EXPECT_EQ(0, m_loader.GetLanguageOffset());
}

TEST_P(ResourceLoaderTest, StringsByIdentifier)
{
    EXPECT_STREQ(L"Orvantel Meetings", m_loader.LoadString(101).GetString());
    EXPECT_STREQ(L"Orvantel Meetings is not installed. Please install Orvantel Meetings and try again.",
                 m_loader.LoadString(105).GetString());
    EXPECT_STREQ(L"%s and %d more", m_loader.LoadString(150).GetString());
    // Unknown identifiers and 0 give empty strings.
    EXPECT_TRUE(m_loader.LoadString(9999).IsEmpty());
    EXPECT_TRUE(m_loader.LoadString(0).IsEmpty());

    std::wstring long300;
    for (int i = 0; i < 30; ++i)
        long300 += L"0123456789";
    // The resource holds 300 characters; only the first 255 come back.
    EXPECT_EQ(long300.substr(0, 255), std::wstring(m_loader.LoadString(QUARN_TEST_LONG_STRING).GetString()));
}

TEST_P(ResourceLoaderTest, TextsInEveryEncoding)
{
    const struct
    {
        UINT id;
        std::wstring text;
    } cases[] = {
        {QUARN_TEST_XML_UTF8, kSampleText},
        {QUARN_TEST_XML_UTF16, kSampleText},
        {QUARN_TEST_XML_ANSI,
         Ansi("<?xml version=\"1.0\"?>\r\n<Sample name=\"Caf\xE9\">encoded text</Sample>\r\n")},
        {QUARN_TEST_BYTES_UTF8_AB, L"ab"},
        {QUARN_TEST_BYTES_UTF16_A, L"a"},
        {QUARN_TEST_BYTES_PLAIN_AB, L"ab"},
        {QUARN_TEST_BYTES_MARK_ONLY, Ansi("\xFF\xFE")},
        {QUARN_TEST_BYTES_ZERO_INSIDE, L"ab"},
        {9999, L""},
    };
    // All texts are read as resource type "XML"; identifier 9999 has none and gives empty text.
    for (const auto& c : cases)
        EXPECT_EQ(c.text, std::wstring(m_loader.LoadText(c.id, "XML").GetString())) << "text " << c.id;
    // The same identifier under another type gives nothing.
    EXPECT_TRUE(m_loader.LoadText(QUARN_TEST_XML_UTF8, "OTHER").IsEmpty());
}

TEST_P(ResourceLoaderTest, ExtractWritesTheRawBytesAndReplacesAnExistingFile)
{
    CScratchFolder scratch;
    const std::wstring path = scratch.Path(L"payload.bin");
    // MAKEINTRESOURCEW(10) is the numeric form of RT_RCDATA, so both spellings name the same
    // resource.
    EXPECT_TRUE(m_loader.ExtractFileFromRes(QUARN_TEST_PAYLOAD, MAKEINTRESOURCEW(10), path.c_str()));
    EXPECT_EQ(Payload(), FileBytes(path));

    // A longer file is written first; the size check shows extraction replaces it rather than
    // writing over its start.
    WriteBytes(path, std::string(4096, 'x'));
    EXPECT_TRUE(m_loader.ExtractFileFromRes(QUARN_TEST_PAYLOAD, RT_RCDATA, path.c_str()));
    EXPECT_EQ(static_cast<size_t>(QUARN_TEST_PAYLOAD_SIZE), FileBytes(path).size());
    EXPECT_EQ(Payload(), FileBytes(path));

    const std::wstring text = scratch.Path(L"sample.xml");
    EXPECT_TRUE(m_loader.ExtractFileFromRes(QUARN_TEST_BYTES_UTF8_AB, L"XML", text.c_str()));
    // Extraction copies raw bytes: the mark stays in the file, unlike in decoded text.
    EXPECT_EQ(std::string("\xEF\xBB\xBF"
                          "ab"),
              FileBytes(text));
    // Successful extractions report nothing.
    EXPECT_TRUE(g_debugTexts.empty());
}

TEST_P(ResourceLoaderTest, ExtractFailuresSayWhy)
{
    CScratchFolder scratch;
    // A null target path fails without any message.
    EXPECT_FALSE(m_loader.ExtractFileFromRes(QUARN_TEST_PAYLOAD, RT_RCDATA, nullptr));
    EXPECT_TRUE(g_debugTexts.empty());

    EXPECT_FALSE(m_loader.ExtractFileFromRes(9999, L"XML", scratch.Path(L"a").c_str()));
    EXPECT_FALSE(m_loader.ExtractFileFromRes(9999, RT_RCDATA, scratch.Path(L"b").c_str()));
    EXPECT_FALSE(
        m_loader.ExtractFileFromRes(QUARN_TEST_PAYLOAD, RT_RCDATA, scratch.Path(L"missing\\c").c_str()));
    // The three failures above each report once, in order: the type named as text, the numeric
    // type as "#10", then the file that could not be created.
    ASSERT_EQ(3u, g_debugTexts.size());
    EXPECT_EQ(0u,
              g_debugTexts[0].find(L"CResourceLoader::ExtractFileFromRes: cannot find XML resource! Error="));
    EXPECT_EQ(0u,
              g_debugTexts[1].find(L"CResourceLoader::ExtractFileFromRes: cannot find #10 resource! Error="));
    EXPECT_EQ(L"CResourceLoader::ExtractFileFromRes:: Create File Failed!\n", g_debugTexts[2]);
    // The failed extraction left no file behind.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(scratch.Path(L"a").c_str()));
}

// --- Without a library ---

TEST(ResourceLoaderWithoutLibrary, GivesEmptyTextsAndExtractsNothing)
{
    // Not a fixture test, so the list and the sink are handled here.
    g_debugTexts.clear();
    DebugTextSink previous = SetDebugTextSink(&CaptureDebugText);
    CResourceLoader loader;
    EXPECT_EQ(nullptr, loader.GetHandle());
    EXPECT_TRUE(loader.LoadString(101).IsEmpty());
    EXPECT_TRUE(loader.LoadText(QUARN_TEST_XML_UTF8, "XML").IsEmpty()) << "the program holds no such text";
    CScratchFolder scratch;
    // With no library loaded, extraction fails and reports only the null-handle message.
    EXPECT_FALSE(loader.ExtractFileFromRes(QUARN_TEST_PAYLOAD, RT_RCDATA, scratch.Path(L"x").c_str()));
    EXPECT_EQ(std::vector<std::wstring>{L"CResourceLoader::ExtractFileFromRes: m_hRes is NULL!\n"},
              g_debugTexts);

    // Failed loads, including a null name, leave the loader without a library.
    EXPECT_FALSE(loader.Load(L"NoSuchLibrary.dll"));
    EXPECT_FALSE(loader.Load(nullptr));
    EXPECT_EQ(nullptr, loader.GetHandle());
    SetDebugTextSink(previous);
}

TEST(ResourceLoaderLifetime, TheLibraryIsFreedWithTheLoader)
{
    // The library must not be loaded beforehand, or the check after the loader is gone would prove
    // nothing.
    ASSERT_EQ(nullptr, GetModuleHandleW(L"Quarn.dll"));
    {
        CResourceLoader loader(CResourceLoader::LoadAsImage);
        ASSERT_TRUE(loader.Load(L"Quarn.dll"));
        ASSERT_TRUE(loader.Load(L"Quarn.dll"));
        EXPECT_EQ(loader.GetHandle(), GetModuleHandleW(L"Quarn.dll"));
    }
    // One reference was taken, however often Load ran.
    EXPECT_EQ(nullptr, GetModuleHandleW(L"Quarn.dll"));
}

TEST(ResourceLoaderLifetime, AFullPathWinsOverTheProgramFolder)
{
    // Builds the full path of the library in the program's folder by cutting the program path
    // after its last backslash.
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring path(program);
    path.erase(path.find_last_of(L'\\') + 1);
    path += L"Quarn.dll";
    CResourceLoader loader(CResourceLoader::LoadAsResourceFile);
    EXPECT_TRUE(loader.Load(path.c_str()));
    EXPECT_STREQ(L"Orvantel Meetings", loader.LoadString(101).GetString());
}

} // namespace
