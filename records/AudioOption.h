#pragma once

// A meeting's audio as the one choice the options window offers ("audioOption") and as the three
// switches the meeting client keeps ("enable3rdPartyAudio", "enableTelephony", "enableVoIP"). One
// mapping serves both ways: the meeting record reads the choice from a meeting's switches, and the
// options window sends switches that agree with the choice it sends.
//
//     const int option = AudioOptionOf(AudioSwitches{thirdParty, telephony, voip});
//     WriteAudioSwitches(AudioSwitchesOf(option), json);

#include <json/value.h>

// The audio choices of "audioOption".
enum MeetingAudioOption
{
    kAudioTelephony = 0,
    kAudioVoip = 1,
    kAudioBoth = 2,
    kAudioThirdParty = 3,
};

struct AudioSwitches
{
    bool thirdParty = false;
    bool telephony = false;
    bool voip = false;

    bool operator==(const AudioSwitches& other) const
    {
        return thirdParty == other.thirdParty && telephony == other.telephony && voip == other.voip;
    }
};

// 3rd-party audio when its switch is on; else both when computer and telephone audio are on, computer
// audio only when only it is on, telephone only otherwise.
int AudioOptionOf(const AudioSwitches& switches);
// The switches of a choice: 3rd-party audio has neither the service's telephone nor its computer audio.
// An option outside the four is taken as both.
AudioSwitches AudioSwitchesOf(int option);

// The three switches as members of a meeting's JSON.
void WriteAudioSwitches(const AudioSwitches& switches, Json::Value& json);
// Whether the JSON holds any of the three members.
bool HasAudioSwitches(const Json::Value& json);
// The three switches of the JSON; false unless all three are JSON booleans.
bool ReadAudioSwitches(const Json::Value& json, AudioSwitches& out);
