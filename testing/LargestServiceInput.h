#pragma once

// The largest profile and meeting options the limits table admits (records/ServiceLimits.h): every
// list at its longest and every text at its limit, for the tests of the limits and the options
// window's benchmark. The options' tracking fields are first those of the profile, so that the window
// shows a row for each, then those the profile does not define, which the window keeps.
//
//     const std::string profile = service_testing::LargestAcceptedProfile();
//     const std::string options = service_testing::LargestAcceptedMeetingOptions();

#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "records/Base64.h"
#include "records/JsonText.h"
#include "records/ServiceLimits.h"

#include <json/value.h>

#include <string>

namespace service_testing
{

namespace limits = service_limits;

// A text of `length` characters. A fill of 0 gives words of "Dial " and digits, which wrap as words
// do; any other fill repeats that character (a control character is what JSON writes longest).
inline std::string Filled(size_t length, char fill = 0)
{
    if (fill)
        return std::string(length, fill);
    std::string text;
    for (size_t i = 0; text.size() < length; ++i)
        text += (i % 6 == 0 ? "Dial " : std::to_string(5550100 + i) + " ");
    return text.substr(0, length);
}

// A text of `length` characters that starts with the prefix.
inline std::string Padded(const std::string& prefix, size_t length, char fill = 0)
{
    return prefix + Filled(length - prefix.size(), fill ? fill : 'x');
}

// An e-mail address of `length` characters, told apart by its number.
inline std::string Address(size_t number, size_t length)
{
    const std::string domain = "@example.com";
    return Padded("host" + std::to_string(number) + ".", length - domain.size(), 'h') + domain;
}

// A country code of `length` letters, told apart by its number.
inline std::string CountryCode(size_t number, size_t length = 2)
{
    std::string code(length, 'A');
    code[0] = static_cast<char>('A' + number % 26);
    code[length > 1 ? 1 : 0] = static_cast<char>('A' + number / 26 % 26);
    return code;
}

// The id of the profile's tracking field number i.
inline std::string TrackingId(size_t i)
{
    return Padded("field-" + std::to_string(i) + "-", static_cast<size_t>(limits::kTrackingId), 'i');
}

inline Json::Value CountryList(size_t count)
{
    Json::Value list(Json::arrayValue);
    for (size_t i = 0; i < count; ++i)
        list.append(CountryCode(i, static_cast<size_t>(limits::kCountryCode)));
    return list;
}

// The base64 profile message: the most tracking fields, each text at its limit, and the default join
// domains at theirs.
inline std::string LargestProfileMessage(char fill = 0)
{
    com::vandrel::webapp::proto::UserProfile profile;
    profile.set_user_id("ovuser-largest");
    profile.set_duration_limit(0);
    // Local and cloud recording, signed-in users and join domains allowed.
    profile.set_user_options((int64_t{1} << 51) | (int64_t{1} << 28) | (int64_t{1} << 56) | (int64_t{1} << 57));
    profile.set_user_options2(0);
    profile.set_default_join_domains(Filled(static_cast<size_t>(limits::kJoinDomains), fill));
    for (size_t i = 0; i < limits::kTrackingFields; ++i)
    {
        com::vandrel::webapp::proto::TrackingField* field = profile.add_tracking_fields();
        field->set_id(TrackingId(i));
        field->set_required(i % 2 == 0);
        field->set_tracking_field(Filled(static_cast<size_t>(limits::kTrackingLabel), fill));
        std::string offered;
        for (size_t value = 0;; ++value)
        {
            const std::string next = (offered.empty() ? "" : "^^^") + ("Value " + std::to_string(value));
            if (offered.size() + next.size() > static_cast<size_t>(limits::kTrackingOffered))
                break;
            offered += next;
        }
        field->set_tracking_value(Padded(offered, static_cast<size_t>(limits::kTrackingOffered), fill));
        field->set_mt_value(Filled(static_cast<size_t>(limits::kTrackingValue), fill));
    }
    return EncodeBase64Text(profile.SerializeAsString());
}

// UTF-8 JSON of the largest profile reply: the message above, every user to schedule for, every
// country, the texts at their limits.
inline std::string LargestAcceptedProfile(char fill = 0)
{
    Json::Value profile(Json::objectValue);
    profile["enableThirdPartyAudio"] = true;
    profile["thirdPartyAudio"] = Filled(static_cast<size_t>(limits::kThirdPartyAudio), fill);
    profile["roomMeetingId"] = std::string(static_cast<size_t>(limits::kMeetingNumber) - 10, '0') + "4155550100";
    profile["supportFeatureOptions"] = 1;
    Json::Value bosses(Json::arrayValue);
    for (size_t i = 0; i < limits::kBosses; ++i)
    {
        Json::Value boss(Json::objectValue);
        boss["email"] = "boss" + std::to_string(i) + "@example.com";
        boss["displayName"] = "Boss " + std::to_string(i);
        bosses.append(boss);
    }
    // The last one at every limit.
    bosses[static_cast<Json::ArrayIndex>(limits::kBosses - 1)]["email"] =
        Address(limits::kBosses, static_cast<size_t>(limits::kEmail));
    bosses[static_cast<Json::ArrayIndex>(limits::kBosses - 1)]["displayName"] =
        Filled(static_cast<size_t>(limits::kDisplayName), fill);
    profile["bosses"] = bosses;
    profile["availableDialinCountry"]["hash"] = Filled(static_cast<size_t>(limits::kCountryHash), fill);
    profile["availableDialinCountry"]["includedTollfree"] = true;
    profile["availableDialinCountry"]["selectedCountries"] = CountryList(limits::kDialinCountries);
    profile["availableDialinCountry"]["allCountries"] = CountryList(limits::kDialinCountries);
    profile["upgradeInfo"]["isShowUpgradeLink"] = 1;
    profile["upgradeInfo"]["upgradeLink"] = Padded("https://example.com/", static_cast<size_t>(limits::kLink));
    profile["upgradeInfo"]["contactEmail"] = Address(0, static_cast<size_t>(limits::kEmail));
    profile["upgradeInfo"]["contactName"] = Filled(static_cast<size_t>(limits::kDisplayName), fill);
    profile["proto"] = LargestProfileMessage(fill);
    return WriteCompactJson(profile);
}

// UTF-8 JSON of the largest meeting options: every text at its limit, the most alternative hosts and
// countries, a value at its limit for each of the largest profile's tracking fields, and the meeting's
// own fields the profile does not define up to a meeting's room.
inline std::string LargestAcceptedMeetingOptions(char fill = 0)
{
    Json::Value options(Json::objectValue);
    options["audioOption"] = 3;
    options["enableHostVideo"] = true;
    options["enableParticipantsVideo"] = true;
    options["enableJBH"] = true;
    options["muteOnEntry"] = true;
    options["usePMI"] = false;
    options["meetingPassword"] = Filled(static_cast<size_t>(limits::kPassword), fill ? fill : '7');
    options["thirdPartyAudio"] = Filled(static_cast<size_t>(limits::kThirdPartyAudio), fill);
    options["isSignedInUsersMeetingOn"] = true;
    std::string domains;
    for (size_t i = 0;; ++i)
    {
        const std::string next = (domains.empty() ? "" : ";") + ("dept" + std::to_string(i)) + ".example.com";
        if (domains.size() + next.size() > static_cast<size_t>(limits::kJoinDomains))
            break;
        domains += next;
    }
    options["restrictJoinDomains"] = fill ? Filled(static_cast<size_t>(limits::kJoinDomains), fill) : domains;
    options["enableAutoRecordingLocal"] = false;
    options["enableAutoRecordingCloud"] = true;
    options["scheduleFor"] = Address(9999, static_cast<size_t>(limits::kEmail));
    Json::Value hosts(Json::arrayValue);
    for (size_t i = 0; i < limits::kAlternateHosts; ++i)
        hosts.append(Address(i, static_cast<size_t>(limits::kEmail)));
    options["alternateHosts"] = hosts;
    Json::Value fields(Json::arrayValue);
    for (size_t i = 0; i < limits::kTrackingFields; ++i)
    {
        Json::Value field(Json::objectValue);
        field["id"] = TrackingId(i);
        field["mtValue"] = Filled(static_cast<size_t>(limits::kTrackingValue), fill);
        fields.append(field);
    }
    // And as many the account no longer defines as a meeting has room for, every text at its limit.
    for (size_t i = limits::kTrackingFields; i < limits::kMeetingTrackingFields; ++i)
    {
        Json::Value field(Json::objectValue);
        field["id"] = TrackingId(i);
        field["mtValue"] = Filled(static_cast<size_t>(limits::kTrackingValue), fill);
        field["required"] = false;
        field["trackingField"] = Filled(static_cast<size_t>(limits::kTrackingLabel), fill);
        field["trackingValue"] = Filled(static_cast<size_t>(limits::kTrackingOffered), fill);
        fields.append(field);
    }
    options["trackingFields"] = fields;
    options["availableDialinCountry"]["hash"] = Filled(static_cast<size_t>(limits::kCountryHash), fill);
    options["availableDialinCountry"]["includedTollfree"] = 1;
    options["availableDialinCountry"]["selectedCountries"] = CountryList(limits::kDialinCountries);
    options["availableDialinCountry"]["allCountries"] = CountryList(limits::kDialinCountries);
    return WriteCompactJson(options);
}

} // namespace service_testing
