#pragma once

// Helpers of the meeting options window's tests: the signed-in user's profile built from an option
// list, the meeting client's capability flags, the per-user switches and a scratch data folder, each
// put back when its scope ends.

#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "scheduler/ClientCapabilities.h"
#include "scheduler/GlobalInfo.h"
#include "records/JsonText.h"
#include "records/ServiceLimits.h"
#include "support/Registry.h"
#include "testing/PropertyRun.h"
#include "testing/RegistryTable.h"
#include "testing/Scratch.h"
#include "testing/meeting_client/common/ClientText.h"

#include <json/json.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace options_testing
{

namespace pb = com::vandrel::webapp::proto;

constexpr wchar_t kPluginKey[] = L"SOFTWARE\\Orvantel\\OutlookPlugin";

// Bits of the profile's option words and of the configuration's "userOption".
namespace bits
{
constexpr int kAutoRecordingDefault = 5;
constexpr int kCloudRecordingAllowed = 28;
constexpr int kCloudAutoRecordingDefault = 30;
constexpr int kLocalRecordingAllowed = 51;
constexpr int kRequireSignedInUsers = 56;
constexpr int kRestrictJoinDomains = 57;
constexpr int kSignedInUsersDefault = 63;
constexpr int kTelephonyRefused = 31;       // word B
constexpr int kPasswordForJbhPmi = 45;      // word B
constexpr int kBothAudioDefault = 35;       // userOption
constexpr int kHostVideoDefault = 36;       // userOption
constexpr int kParticipantsVideoDefault = 37; // userOption
constexpr int kJbhDefault = 38;             // userOption
} // namespace bits

inline int64_t Bit(int bit)
{
    return static_cast<int64_t>(uint64_t{1} << bit);
}

struct TrackingFieldSetup
{
    std::string id;
    std::string label;
    std::string values;
    bool required = false;
    // The account's value of the field, when it gives one.
    std::string value;
};

// What the profile reply says about the user; every test states all of it, since the component's
// profile keeps fields an incomplete reply leaves out.
struct ProfileSetup
{
    int64_t wordA = 0;
    int64_t wordB = 0;
    bool durationLimited = true;
    std::string joinDomains;
    std::vector<TrackingFieldSetup> trackingFields;
    // Top-level members of the profile JSON (the user configuration).
    Json::Value config = Json::Value(Json::objectValue);
};

inline std::string ProfileProto(const ProfileSetup& setup)
{
    pb::UserProfile profile;
    profile.set_user_options(setup.wordA);
    profile.set_user_options2(setup.wordB);
    profile.set_duration_limit(setup.durationLimited ? 40 : 0);
    profile.set_default_join_domains(setup.joinDomains);
    for (const TrackingFieldSetup& field : setup.trackingFields)
    {
        pb::TrackingField* added = profile.add_tracking_fields();
        added->set_id(field.id);
        added->set_tracking_field(field.label);
        added->set_tracking_value(field.values);
        added->set_required(field.required);
        if (!field.value.empty())
            added->set_mt_value(field.value);
    }
    return meeting_client_testing::Base64Encode(profile.SerializeAsString());
}

// Makes this setup the component's profile and configuration.
inline void UseProfile(const ProfileSetup& setup)
{
    Json::Value text = setup.config;
    text["proto"] = ProfileProto(setup);
    GetGlobalInfo().SetProfile(WriteCompactJsonText(text));
}

// The meeting client reports these capability flags while it lives.
class CCapabilities
{
public:
    explicit CCapabilities(int flags = 0)
    {
        s_flags = flags;
        m_previous = SetClientCapabilitiesFunction(&Report);
    }
    ~CCapabilities() { SetClientCapabilitiesFunction(m_previous); }
    CCapabilities(const CCapabilities&) = delete;
    CCapabilities& operator=(const CCapabilities&) = delete;

    void Set(int flags) { s_flags = flags; }

private:
    static int Report(int* flags)
    {
        *flags = s_flags;
        return 0;
    }

    static inline int s_flags = 0;
    ClientCapabilitiesFunction m_previous = nullptr;
};

// The product's per-user key and the component's data folder, both as they were afterwards.
class COptionsEnvironment
{
public:
    COptionsEnvironment()
        : m_savedKeys({{HKEY_CURRENT_USER, kPluginKey, 0}})
    {
        RegDeleteKeyTree(HKEY_CURRENT_USER, kPluginKey);
        GetGlobalInfo().SetDataFolder(m_folder.Path().c_str());
    }
    ~COptionsEnvironment() { GetGlobalInfo().SetDataFolder(CMyString()); }
    COptionsEnvironment(const COptionsEnvironment&) = delete;
    COptionsEnvironment& operator=(const COptionsEnvironment&) = delete;

    std::wstring Path(const wchar_t* name) const { return m_folder.Path(name); }
    void SetSwitch(const wchar_t* name, DWORD value) const
    {
        RegSetDWORD(HKEY_CURRENT_USER, kPluginKey, name, value);
    }

private:
    testing_support::CSavedRegistryTrees m_savedKeys;
    testing_support::CScratchFolder m_folder;
};

// A meeting's dial-in choice as a fetch may bring it, for generated meetings: none (null), a message
// present but empty, or the hash, a toll-free flag and as many codes as the size generator gives (each
// code made from its place).
inline Json::Value GeneratedDialinChoice(std::mt19937& random, const std::string& hash,
                                         const std::function<std::string(size_t)>& code)
{
    switch (random() % 3)
    {
    case 0:
        return Json::Value();
    case 1:
        return Json::Value(Json::objectValue);
    default:
        break;
    }
    Json::Value choice(Json::objectValue);
    choice["hash"] = hash;
    choice["includedTollfree"] = random() % 2 == 0;
    const size_t count = testing_support::GeneratedSize(random, service_limits::kDialinCountries);
    for (size_t i = 0; i < count; ++i)
        choice["selectedCountries"].append(code(i));
    return choice;
}

inline Json::Value ParsedJson(const CMyString& text)
{
    Json::Value value;
    ParseJson(text, value);
    return value;
}

// Wide text of UTF-8, as texts with non-ASCII characters reach the component.
inline CMyString Utf8Text(const std::string& utf8)
{
    CMyString text;
    text.FromUtf8(utf8.c_str());
    return text;
}

inline std::wstring W(const CMyString& text)
{
    return text.GetString();
}

} // namespace options_testing
