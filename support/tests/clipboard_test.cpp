// The clipboard as Unicode text: what is written is read back, also after the writer's window is
// gone, and a clipboard another thread holds open makes the write fail without touching it.
#include "support/Clipboard.h"

#include "testing/ClipboardHolder.h"

#include <gtest/gtest.h>

namespace
{

using testing_support::CClipboardHolder;

TEST(ClipboardTextTest, WhatIsWrittenIsReadBack)
{
    const std::wstring texts[] = {L"Hello", L"", L"Line 1\r\nLine 2\tend",
                                  L"Gr\u00fc\u00dfe \u4f1a\u8bae \U0001F600"};
    for (const std::wstring& text : texts)
    {
        ASSERT_TRUE(CClipboardText::Write(text));
        std::wstring read;
        ASSERT_TRUE(CClipboardText::Read(read));
        EXPECT_EQ(text, read);
    }
}

TEST(ClipboardTextTest, AHeldClipboardFailsTheWriteAndKeepsItsText)
{
    ASSERT_TRUE(CClipboardText::Write(L"before"));
    {
        CClipboardHolder holder;
        ASSERT_TRUE(holder.IsHolding());
        EXPECT_FALSE(CClipboardText::Write(L"after"));
    }
    std::wstring read;
    ASSERT_TRUE(CClipboardText::Read(read));
    EXPECT_EQ(L"before", read);
}

} // namespace
