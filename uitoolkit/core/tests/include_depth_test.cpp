// Includes between layout files: a chain of includes stops at the depth bound with a logged error,
// while every layout above the bound is built.

#include "support/Log.h"
#include "testing/Scratch.h"
#include "uitoolkit/core/ContainerUI.h"
#include "uitoolkit/core/DialogBuilder.h"
#include "uitoolkit/core/PaintManagerUI.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace UiKit;

namespace
{

int g_errors = 0;

void CountErrors(const std::wstring& entry)
{
    if (entry.find(L"ERROR") != std::wstring::npos)
        ++g_errors;
}

// Layout i holds one control named "level<i>" and includes layout i + 1.
void WriteChain(const testing_support::CScratchFolder& folder, int length)
{
    for (int i = 0; i < length; ++i)
    {
        std::ofstream file(std::filesystem::path(folder.Path((L"chain" + std::to_wstring(i) + L".xml").c_str())),
                           std::ios::binary);
        file << "<Window><Control name=\"level" << i << "\"/><Include source=\"chain" << i + 1
             << ".xml\"/></Window>";
    }
}

} // namespace

TEST(DialogBuilderIncludes, AChainStopsAtTheDepthBound)
{
    testing_support::CScratchFolder folder(L"uikit_includes");
    WriteChain(folder, 40);
    const CUiString oldPath = CPaintManagerUI::GetResourcePath();
    CPaintManagerUI::SetResourcePath((folder.Path() + L"\\").c_str());
    g_errors = 0;
    const LogSink old = SetLogSink(CountErrors);
    CDialogBuilder builder;
    std::unique_ptr<CControlUI> root(builder.Create(L"<Window><Container><Include source=\"chain0.xml\"/>"
                                                    L"</Container></Window>"));
    SetLogSink(old);
    CPaintManagerUI::SetResourcePath(oldPath.GetData());
    ASSERT_TRUE(root);
    auto* container = static_cast<CContainerUI*>(root->GetInterface(L"Container"));
    ASSERT_NE(nullptr, container);
    // The outer layout and fifteen nested includes: sixteen builders in the chain.
    EXPECT_EQ(CDialogBuilder::kMaxIncludeDepth - 1, container->GetCount());
    EXPECT_EQ(std::wstring(L"level14"), container->GetItemAt(container->GetCount() - 1)->GetName().GetData());
    EXPECT_EQ(1, g_errors);
}
