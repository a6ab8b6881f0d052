#pragma once

// The largest meeting options the options window takes: every member it reads at its limit (the
// longest texts, the most hosts, tracking values and countries), for the tests of the limits and the
// window's benchmark.

#include "options/window/MeetingOptionsCheck.h"

#include <string>

namespace options_testing
{

// UTF-8 JSON. Its texts are made of "Dial " and digits, so that the 3rd-party audio text wraps as
// words do.
inline std::string LargestAcceptedMeetingOptions()
{
    namespace limits = meeting_option_limits;
    auto quoted = [](const std::string& text) { return "\"" + text + "\""; };
    auto words = [](size_t length) {
        std::string text;
        for (size_t i = 0; text.size() < length; ++i)
            text += (i % 6 == 0 ? "Dial " : std::to_string(5550100 + i) + " ");
        return text.substr(0, length);
    };
    std::string hosts;
    for (size_t i = 0; i < limits::kAlternateHosts; ++i)
    {
        std::string local = "host" + std::to_string(i) + ".";
        local += std::string(static_cast<size_t>(limits::kEmail) - local.size() - 12, 'h');
        hosts += (i ? "," : "") + quoted(local + "@example.com");
    }
    std::string countries;
    for (size_t i = 0; i < limits::kDialinCountries; ++i)
        countries += (i ? "," : "") + quoted(std::string(1, static_cast<char>('A' + i % 26)) +
                                             std::string(1, static_cast<char>('A' + i / 26)));
    std::string domains;
    for (size_t i = 0;; ++i)
    {
        const std::string next = (domains.empty() ? "" : ";") + ("dept" + std::to_string(i)) + ".example.com";
        if (domains.size() + next.size() > static_cast<size_t>(limits::kJoinDomains))
            break;
        domains += next;
    }
    return "{\"audioOption\":3,\"enableHostVideo\":true,\"enableParticipantsVideo\":true,\"enableJBH\":true,"
           "\"muteOnEntry\":true,\"usePMI\":false,\"meetingPassword\":" +
           quoted(std::string(static_cast<size_t>(limits::kPassword), '7')) +
           ",\"thirdPartyAudio\":" + quoted(words(static_cast<size_t>(limits::kThirdPartyAudio))) +
           ",\"isSignedInUsersMeetingOn\":true,\"restrictJoinDomains\":" + quoted(domains) +
           ",\"enableAutoRecordingLocal\":false,\"enableAutoRecordingCloud\":true,"
           "\"scheduleFor\":" +
           quoted(std::string(static_cast<size_t>(limits::kEmail) - 12, 'b') + "@example.com") +
           ",\"alternateHosts\":[" + hosts + "],\"trackingFields\":[{\"id\":\"f1\",\"mtValue\":" +
           quoted(words(static_cast<size_t>(limits::kTrackingValue))) +
           "}],\"availableDialinCountry\":{\"hash\":\"h1\",\"includedTollfree\":1,\"selectedCountries\":[" +
           countries + "],\"allCountries\":[" + countries + "]}}";
}

} // namespace options_testing
