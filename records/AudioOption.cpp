/*
 * Maps between the single audio choice and the three audio switches, and moves the switches into
 * and out of a meeting's JSON by member name. The mapping does not go both ways for every set of
 * switches: all three switches off give kAudioTelephony, and the switches of that choice have
 * telephony on.
 */
#include "records/AudioOption.h"

#include "records/JsonText.h"

namespace
{

constexpr char kThirdPartyMember[] = "enable3rdPartyAudio";
constexpr char kTelephonyMember[] = "enableTelephony";
constexpr char kVoipMember[] = "enableVoIP";

// Leaves out unchanged when the member is missing or is not a JSON boolean, so a number such as 1
// is refused.
bool ReadSwitch(const Json::Value& json, const char* name, bool& out)
{
    const Json::Value* value = FindMember(json, name);
    if (!value || !value->isBool())
        return false;
    out = value->asBool();
    return true;
}

} // namespace

int AudioOptionOf(const AudioSwitches& switches)
{
    // Third-party audio wins over the other two switches: {true, true, true} gives
    // kAudioThirdParty.
    if (switches.thirdParty)
        return kAudioThirdParty;
    if (switches.voip)
        return switches.telephony ? kAudioBoth : kAudioVoip;
    return kAudioTelephony;
}

AudioSwitches AudioSwitchesOf(int option)
{
    switch (option)
    {
    case kAudioThirdParty:
        return AudioSwitches{true, false, false};
    case kAudioTelephony:
        return AudioSwitches{false, true, false};
    case kAudioVoip:
        return AudioSwitches{false, false, true};
    default:
        return AudioSwitches{false, true, true};
    }
}

void WriteAudioSwitches(const AudioSwitches& switches, Json::Value& json)
{
    json[kThirdPartyMember] = switches.thirdParty;
    json[kTelephonyMember] = switches.telephony;
    json[kVoipMember] = switches.voip;
}

bool HasAudioSwitches(const Json::Value& json)
{
    return FindMember(json, kThirdPartyMember) || FindMember(json, kTelephonyMember) || FindMember(json, kVoipMember);
}

bool ReadAudioSwitches(const Json::Value& json, AudioSwitches& out)
{
    // The switches are read into a local, so out keeps its old value unless all three members
    // read.
    AudioSwitches read;
    if (!ReadSwitch(json, kThirdPartyMember, read.thirdParty) || !ReadSwitch(json, kTelephonyMember, read.telephony) ||
        !ReadSwitch(json, kVoipMember, read.voip))
        return false;
    out = read;
    return true;
}
