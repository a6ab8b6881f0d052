// The meeting-number edit in the handler-removal table of the toolkit's controls: a handler that, on
// one of its notifications, removes the edit, removes its container or destroys the window leaves
// nothing touched afterwards, and the rest still answers (testing/HandlerRemovalStage.h).

#include "options/window/controls/OptionsControls.h"
#include "testing/HandlerRemovalStage.h"

#include <gtest/gtest.h>

using namespace handler_removal;

namespace
{

const wchar_t kMeetingNumber[] = L"<MeetingNumberEdit name=\"subject\" height=\"24\" text=\"123\" />";

const TCase kCases[] = {
    {L"MeetingNumberDownArrow", kMeetingNumber, L"win_down_arrow_pressed", L"subject", L"", ERoute::Notifier,
     [](CStage& s) {
         s.Click(L"subject");
         s.KeyToFocus(VK_DOWN);
     }},
    {L"MeetingNumberTextChanged", kMeetingNumber, L"textchanged", L"subject", L"", ERoute::Notifier,
     [](CStage& s) {
         s.Click(L"subject");
         s.Char(L'4');
     }},
};

class HandlerRemovalTest : public CRemovalFixture
{
protected:
    void SetUp() override
    {
        RegisterOptionsControls();
        CRemovalFixture::SetUp();
    }
};

} // namespace

TEST_P(HandlerRemovalTest, NothingIsTouchedAfterwardsAndTheRestAnswers)
{
    RunRemovalCase(*GetParam().test, GetParam().action);
}

INSTANTIATE_TEST_SUITE_P(Table, HandlerRemovalTest, testing::ValuesIn(AllParams(kCases)), ParamName);
