// Hostile layouts, a table: child layouts that name themselves or each other, includes repeated without
// end or multiplied through each other, deep include chains, nesting without end (also across includes
// and child layouts), floods of controls and fonts, and a huge control tiled with a one-pixel image.
// Each is built, attached and painted in a child run of this program with a time limit; it must stay
// within the build's limits (or be refused), and the same process must then build a normal layout.

#include "testing/Scratch.h"
#include "testing/UiTestWindow.h"
#include "uitoolkit/core/ContainerUI.h"
#include "uitoolkit/core/DialogBuilder.h"
#include "uitoolkit/core/FontTable.h"
#include "uitoolkit/core/LayoutBudget.h"
#include "uitoolkit/core/PaintManagerUI.h"
#include "uitoolkit/core/RenderEngine.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace UiKit;

namespace
{

// Pairs of a file name, relative to the case folder, and its bytes, which are written unchanged in
// binary mode.
typedef std::vector<std::pair<std::wstring, std::string>> TFiles;

// The name is passed on the child's command line and matched against this table there.
struct THostileCase
{
    const wchar_t* name;
    // The layout files, written below the resource path; the first is the one built.
    std::function<TFiles()> files;
    // What must hold in the child once the layout is built, attached and painted.
    std::function<void(CPaintManagerUI&)> check;
};

std::string Repeat(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// Puts depth Container elements around inside; with depth 900 the markup is 900 levels deep before
// any limit applies.
std::string Nested(int depth, const std::string& inside)
{
    return Repeat("<Container>", depth) + inside + Repeat("</Container>", depth);
}

std::string Window(const std::string& body)
{
    return "<Window>" + body + "</Window>";
}

// Counts what FindSubControlsByClass matches for "*" below the root. Going by the tiled case, a
// Container with one child counts 2, so the root is included. Gives 0 when nothing was attached.
int Controls(CPaintManagerUI& manager)
{
    return manager.GetRoot() ? manager.FindSubControlsByClass(manager.GetRoot(), L"*")->GetSize() : 0;
}

// A control without the Container interface counts 1, and a container counts 1 more than its
// deepest child, so a root holding one leaf is 2.
int Depth(CControlUI* control)
{
    int deepest = 0;
    auto* container = static_cast<CContainerUI*>(control->GetInterface(L"Container"));
    for (int i = 0; container && i < container->GetCount(); ++i)
        deepest = std::max(deepest, Depth(container->GetItemAt(i)));
    return deepest + 1;
}

int TreeDepth(CPaintManagerUI& manager)
{
    return manager.GetRoot() ? Depth(manager.GetRoot()) : 0;
}

// A 1 x 1 picture (a 24-bit bitmap) to tile with.
std::string OnePixelBitmap()
{
    const unsigned char bytes[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40,   0,    0,    0, 1, 0,
                                   0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 4,    0,    0,    0, 0, 0,
                                   0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 0x20, 0x40, 0xC0, 0};
    // Built from a pointer and a size, so the zero bytes inside stay in the string.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

// The parent calls files() once to write the folder and the child calls it again for the first
// name, so each lambda must give the same list every time.
const THostileCase kCases[] = {
    {L"ChildLayoutNamingItself",
     [] {
         return TFiles{
             {L"self.xml", Window("<VerticalLayout><ChildLayout xmlfile=\"self.xml\" /></VerticalLayout>")}};
     },
     [](CPaintManagerUI& m) { EXPECT_LE(Controls(m), 8); }},
    {L"ChildLayoutNamingItselfOtherwiseSpelled",
     [] {
         // TWICE.XML differs from twice.xml only in case, which Windows file names ignore, so it
         // names the same file.
         return TFiles{{L"twice.xml", Window("<ChildLayout xmlfile=\"TWICE.XML\" />")}};
     },
     [](CPaintManagerUI& m) { EXPECT_LE(Controls(m), 4); }},
    {L"ChildLayoutsNamingEachOther",
     [] {
         return TFiles{{L"ping.xml", Window("<ChildLayout xmlfile=\"pong.xml\" />")},
                       {L"pong.xml", Window("<ChildLayout xmlfile=\"ping.xml\" />")}};
     },
     [](CPaintManagerUI& m) { EXPECT_LE(Controls(m), 6); }},
    {L"ChildLayoutNamingItselfThroughAnotherPath",
     [] {
         // .\path.xml reaches path.xml through another spelling of the path.
         return TFiles{{L"path.xml", Window("<ChildLayout xmlfile=\".\\path.xml\" />")}};
     },
     [](CPaintManagerUI& m) { EXPECT_LE(TreeDepth(m), CLayoutBudget::kMaxNesting + 1); }},
    {L"ChildLayoutsEachBuildingAFlood",
     [] {
         // Unbounded, 40 child layouts of 3000 controls each would give 120000 controls.
         return TFiles{
             {L"many.xml", Window("<VerticalLayout>" + Repeat("<ChildLayout xmlfile=\"flood.xml\" />", 40) +
                                  "</VerticalLayout>")},
             {L"flood.xml", Window("<VerticalLayout>" + Repeat("<Control />", 3000) + "</VerticalLayout>")}};
     },
     [](CPaintManagerUI& m) { EXPECT_LE(Controls(m), 2 * CLayoutBudget::kMaxControls); }},
    {L"IncludeCountWithoutEnd",
     [] {
         // The include repeats 2000000000 times, and the control after it must still be built.
         return TFiles{
             {L"count.xml", Window("<VerticalLayout><Include source=\"one.xml\" count=\"2000000000\" />"
                                   "<Control name=\"after\" /></VerticalLayout>")},
             {L"one.xml", Window("<Control />")}};
     },
     [](CPaintManagerUI& m) {
         EXPECT_EQ(2, Controls(m));
         EXPECT_NE(nullptr, m.FindControl(L"after"));
     }},
    {L"IncludesMultipliedThroughEachOther",
     [] {
         // Three levels of 100 would multiply to 1000000 leaf controls.
         return TFiles{{L"times.xml", Window("<VerticalLayout><Include source=\"tens.xml\" count=\"100\" />"
                                             "</VerticalLayout>")},
                       {L"tens.xml", Window("<Include source=\"units.xml\" count=\"100\" />")},
                       {L"units.xml", Window("<Include source=\"leaf.xml\" count=\"100\" />")},
                       {L"leaf.xml", Window("<Control />")}};
     },
     [](CPaintManagerUI& m) { EXPECT_LE(Controls(m), CLayoutBudget::kMaxIncludes + 1); }},
    {L"DeepIncludeChain",
     [] {
         // Writes 60 files; chain59 names chain60.xml, which is never written.
         TFiles files;
         for (int i = 0; i < 60; ++i)
             files.push_back({L"chain" + std::to_wstring(i) + L".xml",
                              Window("<VerticalLayout><Control /><Include source=\"chain" +
                                     std::to_string(i + 1) + ".xml\" /></VerticalLayout>")});
         return files;
     },
     [](CPaintManagerUI& m) { EXPECT_LE(TreeDepth(m), CDialogBuilder::kMaxIncludeDepth + 1); }},
    {L"NestingWithoutEnd",
     [] {
         return TFiles{{L"deep.xml", Window(Nested(900, "<Control />"))}};
     },
     [](CPaintManagerUI& m) { EXPECT_EQ(CLayoutBudget::kMaxNesting, TreeDepth(m)); }},
    {L"NestingAddedUpAcrossIncludes",
     [] {
         // 12 files of 10 levels each add up to 120 levels; layer11 names a layer12.xml that is
         // not written.
         TFiles files;
         for (int i = 0; i < 12; ++i)
             files.push_back(
                 {L"layer" + std::to_wstring(i) + L".xml",
                  Window(Nested(10, "<Include source=\"layer" + std::to_string(i + 1) + ".xml\" />"))});
         return files;
     },
     [](CPaintManagerUI& m) { EXPECT_LE(TreeDepth(m), CLayoutBudget::kMaxNesting); }},
    {L"NestingAddedUpAcrossChildLayouts",
     [] {
         TFiles files;
         for (int i = 0; i < 12; ++i)
             files.push_back(
                 {L"floor" + std::to_wstring(i) + L".xml",
                  Window(Nested(10, "<ChildLayout xmlfile=\"floor" + std::to_string(i + 1) + ".xml\" />"))});
         return files;
     },
     [](CPaintManagerUI& m) { EXPECT_LE(TreeDepth(m), CLayoutBudget::kMaxNesting + 2); }},
    {L"FloodOfControls",
     [] {
         // Writes 20000 controls, of which exactly kMaxControls must be counted.
         return TFiles{
             {L"flood.xml", Window("<VerticalLayout>" + Repeat("<Control />", 20000) + "</VerticalLayout>")}};
     },
     [](CPaintManagerUI& m) { EXPECT_EQ(CLayoutBudget::kMaxControls, Controls(m)); }},
    {L"FloodOfFontDefinitions",
     [] {
         // Sizes cycle from 6 to 405, and bold follows the parity of i, which equals the parity of
         // i % 400. The 5000 definitions therefore hold only 400 distinct size and weight pairs.
         std::string fonts;
         for (int i = 0; i < 5000; ++i)
             fonts += "<Font name=\"Arial\" size=\"" + std::to_string(6 + i % 400) + "\" bold=\"" +
                      (i % 2 ? "true" : "false") + "\" />";
         return TFiles{{L"fonts.xml", Window(fonts + "<Control />")}};
     },
     [](CPaintManagerUI& m) {
         EXPECT_EQ(static_cast<DWORD>(CFontTable::kMaxFonts), m.GetCustomFontCount());
     }},
    {L"FloodOfFontsInMarkedUpText",
     [] {
         return TFiles{{L"marked.xml", Window("<Control />")}};
     },
     [](CPaintManagerUI& m) {
         // Builds 3000 tags, each with a different size from 5 to 3004.
         std::wstring text;
         for (int i = 0; i < 3000; ++i)
             text += L"{f Arial " + std::to_wstring(5 + i) + L"}x{/f}";
         // Measured on one line as long as it is: every tag is read.
         RECT rc = {0, 0, 100000000, 100};
         int links = 0;
         // DT_CALCRECT only measures, so the check is about the fonts the tags create, not about
         // what is drawn.
         CRenderEngine::DrawHtmlText(m.GetPaintDC(), &m, rc, text.c_str(), 0xFF000000, nullptr, nullptr,
                                     links, DT_SINGLELINE | DT_CALCRECT);
         EXPECT_EQ(static_cast<DWORD>(CFontTable::kMaxFonts), m.GetCustomFontCount());
     }},
    {L"HugeControlTiledWithOnePixel",
     [] {
         // A 30000 x 30000 area covered with a 1 x 1 image spans 900000000 tile positions.
         return TFiles{{L"tiled.xml", Window("<Container><Control float=\"true\" pos=\"0,0,30000,30000\" "
                                             "bkimage=\"file='one.bmp' xtiled='true' ytiled='true'\" />"
                                             "</Container>")},
                       {L"one.bmp", OnePixelBitmap()}};
     },
     [](CPaintManagerUI& m) { EXPECT_EQ(2, Controls(m)); }},
};

// The child matches both prefixes through Argument; the folder value is quoted because paths may
// hold blanks.
const wchar_t kCaseArgument[] = L"--hostile-case=";
const wchar_t kFolderArgument[] = L"--hostile-folder=";

// The value of an argument of this program's command line: "--name=value" up to a blank, or
// --name="value" up to the closing quote.
std::wstring Argument(const wchar_t* prefix)
{
    // Takes the first place the prefix occurs anywhere in the line. No match gives an empty
    // string, and a value without a closing blank or quote runs to the end. For
    // --hostile-folder="C:\a b" the result is C:\a b.
    const std::wstring line = ::GetCommandLineW();
    const size_t at = line.find(prefix);
    if (at == std::wstring::npos)
        return L"";
    size_t start = at + wcslen(prefix);
    wchar_t end = L' ';
    if (start < line.size() && line[start] == L'"')
    {
        end = L'"';
        ++start;
    }
    const size_t stop = line.find(end, start);
    return line.substr(start, stop == std::wstring::npos ? std::wstring::npos : stop - start);
}

std::wstring ThisProgram()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// A child run of this program for one case, its output going to a file of the case's folder.
class CChild
{
public:
    // The output file is opened as inheritable and passed with inherit set to TRUE, so the child
    // writes through its own copy of the handle, and the parent's copy is closed right after
    // CreateProcessW. The filter plus --gtest_also_run_disabled_tests makes the child run only the
    // disabled test below. CreateProcessW gets a writable buffer because it may change the command
    // line.
    CChild(const THostileCase& test, const std::wstring& folder) : m_output(folder + L"\\output.txt")
    {
        SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
        HANDLE output = ::CreateFileW(m_output.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output;
        startup.hStdError = output;
        std::wstring command = L"\"" + ThisProgram() +
                               L"\" --gtest_also_run_disabled_tests "
                               L"--gtest_filter=HostileLayoutChild.DISABLED_BuildsTheCaseThenANormalLayout " +
                               kCaseArgument + test.name + L" " + kFolderArgument + L"\"" + folder + L"\"";
        m_started = ::CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                     nullptr, &startup, &m_process) != FALSE;
        ::CloseHandle(output);
    }
    CChild(const CChild&) = delete;
    CChild& operator=(const CChild&) = delete;
    // Only closes the handles; a child that is still running is not ended here.
    ~CChild()
    {
        if (!m_started)
            return;
        ::CloseHandle(m_process.hThread);
        ::CloseHandle(m_process.hProcess);
    }

    // The exit code, or -1 when it did not start or did not end by the deadline (it is then ended).
    int Wait(DWORD deadline)
    {
        if (!m_started)
            return -1;
        const DWORD now = ::GetTickCount();
        const DWORD left = deadline > now ? deadline - now : 0;
        if (::WaitForSingleObject(m_process.hProcess, left) != WAIT_OBJECT_0)
        {
            ::TerminateProcess(m_process.hProcess, 1);
            ::WaitForSingleObject(m_process.hProcess, 5000);
            return -1;
        }
        DWORD code = 0;
        ::GetExitCodeProcess(m_process.hProcess, &code);
        return static_cast<int>(code);
    }

    // Reads the whole output file as bytes and gives an empty string when the file cannot be
    // opened.
    std::string Output() const
    {
        std::ifstream file(std::filesystem::path(m_output), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

private:
    std::wstring m_output;
    PROCESS_INFORMATION m_process = {};
    // Guards Wait and the destructor, because m_process holds no handles when the start failed.
    bool m_started = false;
};

} // namespace

// Run only as a child of the table below: builds the case the environment names.
TEST(HostileLayoutChild, DISABLED_BuildsTheCaseThenANormalLayout)
{
    // If names repeated, the last matching entry would be used.
    const std::wstring name = Argument(kCaseArgument);
    const THostileCase* test = nullptr;
    for (const THostileCase& candidate : kCases)
        if (name == candidate.name)
            test = &candidate;
    ASSERT_NE(nullptr, test) << "no case named by " << std::string(name.begin(), name.end());
    // The trailing backslash lets the folder and the case's file names join into full paths.
    CPaintManagerUI::SetResourcePath((Argument(kFolderArgument) + L"\\").c_str());

    testing_support::CUiTestWindow window;
    ASSERT_NE(nullptr, window.CreateShown(200, 100));
    CDialogBuilder builder;
    // files() is rebuilt here only for its first name, the one the case builds.
    const std::wstring first = test->files().front().first;
    CControlUI* root = builder.Create(first.c_str(), nullptr, nullptr, &window.Manager());
    // A refused layout gives null; then nothing is attached, but the window is still painted and
    // the case's check still runs.
    if (root)
        window.Attach(root); // child layouts build here
    window.PaintNow();
    test->check(window.Manager());

    // A fresh window with an ordinary layout shows that the process can still build, lay out and
    // paint after the hostile case.
    testing_support::CUiTestWindow normal;
    ASSERT_NE(nullptr, normal.CreateShown(200, 100));
    CDialogBuilder normalBuilder;
    ASSERT_TRUE(normal.Attach(normalBuilder.Create(
        L"<Window><VerticalLayout><Control name=\"ok\" height=\"30\" /></VerticalLayout></Window>", nullptr,
        nullptr, &normal.Manager())));
    normal.PaintNow();
    ASSERT_NE(nullptr, normal.Manager().FindControl(L"ok"));
    EXPECT_GT(normal.Manager().FindControl(L"ok")->GetHeight(true), 0);
}

// The children run side by side, each within the same time limit.
TEST(HostileLayouts, EachBuildsWithinTheLimitsAndANormalLayoutBuildsAfter)
{
    // The folders are kept until every child has been waited for, so the files exist while the
    // children read them.
    std::vector<std::unique_ptr<testing_support::CScratchFolder>> folders;
    std::vector<std::unique_ptr<CChild>> children;
    for (const THostileCase& test : kCases)
    {
        folders.push_back(std::make_unique<testing_support::CScratchFolder>(L"uikit_hostile"));
        for (const auto& file : test.files())
        {
            std::ofstream out(std::filesystem::path(folders.back()->Path(file.first.c_str())),
                              std::ios::binary);
            out << file.second;
        }
        // Every child is started before any is waited for, so they run side by side.
        children.push_back(std::make_unique<CChild>(test, folders.back()->Path()));
    }
    // One deadline, 60 seconds after the last start, covers all the children together.
    const DWORD deadline = ::GetTickCount() + 60000;
    for (size_t i = 0; i < children.size(); ++i)
    {
        const int code = children[i]->Wait(deadline);
        // The case name is narrowed to char one character at a time, and the child's output is
        // appended to any failure.
        EXPECT_EQ(0, code) << std::string(kCases[i].name, kCases[i].name + wcslen(kCases[i].name))
                           << (code == -1 ? ": did not end within the time limit\n" : "\n")
                           << children[i]->Output();
    }
}
