/*
 * Gives the meeting options window's tests a fixture that builds a CUiSettingWnd from a
 * WindowSpec, creates its window without showing it, and reads its controls back by name through
 * the window's paint manager. m_environment and m_capabilities put back the per-user key, the data
 * folder and the capability reporter when the fixture ends. TearDown first destroys the window and
 * then resets the shared profile, the interface language and the host version, so the next test
 * starts from the defaults. Everything() returns a profile that permits the gated options, for
 * tests that need all of them offered.
 */
#pragma once

// The fixture of the meeting options window's tests: a window opened (not shown) for a profile, a
// meeting's options and an appointment, and its controls looked up by name.

#include "options/window/SettingWindow.h"
#include "options/window/UiLanguage.h"
#include "options/window/tests/OptionsTestSupport.h"
#include "support/ProcessUser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace options_testing
{

// The four capability flags the options data gates members on, combined, for tests that want all
// of those members offered.
constexpr int kAllGates = kCapabilityAutoRecording | kCapabilityMuteOnEntry | kCapabilityAlternateHosts |
                          kCapabilityDialinCountries;

// Inputs to Open. A field a test leaves alone gives an empty settings object, an empty meeting
// key, an appointment of duration "30" and one organizer.
struct WindowSpec
{
    const char* settings = "{}";
    const char* meetingKey = "";
    const char* appointment = "{\"duration\":\"30\"}";
    const char* organizer = "[{\"smtp\":\"me@example.com\"}]";
};

class SettingWindowTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The window is destroyed before the shared profile, language and host version are reset,
        // so the next test does not inherit it.
        m_window.reset();
        UseProfile(ProfileSetup());
        SetUiLanguageForTest(0);
        SetHostVersion(L"16.0");
    }

    CUiSettingWnd& Open(const WindowSpec& setup = WindowSpec())
    {
        // The organizer list goes to the constructor, and settings, meeting key and appointment
        // are handed over before CreateOptionsWindow. A failed create only records a test failure,
        // and the window is returned either way.
        m_window = std::make_unique<CUiSettingWnd>(CMyString(setup.organizer));
        m_window->SetData(CMyString(setup.settings));
        m_window->SetMeetingKey(CMyString(setup.meetingKey));
        m_window->SetApptInfo(CMyString(setup.appointment));
        EXPECT_TRUE(m_window->CreateOptionsWindow(nullptr));
        return *m_window;
    }

    UiKit::CControlUI* Find(const wchar_t* name) { return m_window->GetPaintManager().FindControl(name); }
    // Readers that look up by name: a missing control reads as hidden, disabled or unselected, and
    // Text gives "(missing)". A renamed control therefore fails the check instead of crashing the
    // test.
    bool Shown(const wchar_t* name)
    {
        UiKit::CControlUI* control = Find(name);
        return control && control->IsVisible();
    }
    bool Enabled(const wchar_t* name)
    {
        UiKit::CControlUI* control = Find(name);
        return control && control->IsEnabled();
    }
    bool Selected(const wchar_t* name)
    {
        // A control that is not an option button also reads as unselected.
        auto* option = dynamic_cast<UiKit::COptionUI*>(Find(name));
        return option && option->IsSelected();
    }
    std::wstring Text(const wchar_t* name)
    {
        UiKit::CControlUI* control = Find(name);
        return control ? control->GetText().GetData() : L"(missing)";
    }

    // Members are destroyed in reverse order, so the window is gone before the saved registry
    // tree, data folder and capability reporter are put back.
    COptionsEnvironment m_environment;
    CCapabilities m_capabilities;
    std::unique_ptr<CUiSettingWnd> m_window;
};

inline ProfileSetup Everything()
{
    ProfileSetup profile;
    // Local and cloud recording, required sign-in and join-domain restriction are permitted; no
    // duration limit lets alternate hosts in, supportFeatureOptions lets dial-in countries in, and
    // third-party audio is enabled.
    profile.wordA = Bit(bits::kLocalRecordingAllowed) | Bit(bits::kCloudRecordingAllowed) |
                    Bit(bits::kRequireSignedInUsers) | Bit(bits::kRestrictJoinDomains);
    profile.durationLimited = false;
    profile.config["supportFeatureOptions"] = 1;
    profile.config["enableThirdPartyAudio"] = true;
    profile.config["roomMeetingId"] = Json::Int64(987654321);
    return profile;
}

} // namespace options_testing
