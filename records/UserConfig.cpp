/*
 * Reads the user profile JSON into UserConfig fields and answers queries about the users the
 * signed-in user schedules for. Parse reads each known member into a fresh object and copies it
 * over the held one only once reading ends without an exception, so a failed read leaves the held
 * profile unchanged. The member readers leave a field as the fresh object set it when its member
 * is absent. GetBosses and FindBossByOwner work from the boss list Parse kept.
 */
#include "records/UserConfig.h"

#include <algorithm>

#include <json/value.h>

#include "records/JsonText.h"
#include "records/RecordUtil.h"
#include "support/Log.h"

namespace
{

// Bits of "userOption".
const int kBothAudioDefaultBit = 35;
const int kHostVideoDefaultBit = 36;
const int kParticipantsVideoDefaultBit = 37;
const int kJbhDefaultBit = 38;

void ReadBoolMember(const Json::Value& root, const char* name, bool& out)
{
    if (const Json::Value* value = FindMember(root, name))
        out = ReadBool(*value);
}

void ReadTextMember(const Json::Value& root, const char* name, CMyString& out)
{
    if (const Json::Value* value = FindMember(root, name))
        out = ReadText(*value);
}

void ReadStringMember(const Json::Value& root, const char* name, CMyString& out)
{
    if (const Json::Value* value = FindMember(root, name))
        ReadString(*value, out);
}

// Appends to out; a missing or non-array member adds nothing, and each item goes through ReadText
// whatever its type.
void ReadTextList(const Json::Value& root, const char* name, std::vector<CMyString>& out)
{
    const Json::Value* list = FindMember(root, name);
    if (!list || !list->isArray())
        return;
    for (const Json::Value& item : *list)
        out.push_back(ReadText(item));
}

// A number is written in decimal, a string taken as it stands; anything else leaves the text empty.
CMyString PersonalMeetingIdFrom(const Json::Value& value)
{
    int64_t number = 0;
    // Only a JSON number is handed to ReadInt64: 4155550123 comes out as the text "4155550123".
    if (value.isNumeric() && ReadInt64(value, number))
        return DecimalText(number);
    CMyString text;
    ReadString(value, text);
    return text;
}

// The option bits of "userOption" lie above bit 31, so only a number outside the 32-bit range carries
// them; a smaller one, or a negative one that fits 32 bits, gives none.
bool ReadUserOption(const Json::Value& value, int64_t& option)
{
    // isUInt covers 0 to 4294967295 and isInt every negative from -2147483648, so 137438953472
    // (bit 37) is read and sets the participants' video default, while 65536 is refused and the
    // four defaults keep their values.
    if (!value.isNumeric() || value.isInt() || value.isUInt())
        return false;
    return ReadInt64(value, option);
}

DialinCountryInfo DialinCountriesFrom(const Json::Value& value)
{
    DialinCountryInfo countries;
    ReadTextMember(value, "hash", countries.hash);
    if (const Json::Value* tollfree = FindMember(value, "includedTollfree"))
        countries.includedTollfree = ReadBool(*tollfree) ? 1 : 0;
    ReadTextList(value, "selectedCountries", countries.selectedCountries);
    ReadTextList(value, "allCountries", countries.allCountries);
    return countries;
}

UpgradeLinkInfo UpgradeInfoFrom(const Json::Value& value)
{
    UpgradeLinkInfo info;
    if (const Json::Value* show = FindMember(value, "isShowUpgradeLink"))
        ReadInt(*show, info.isShowUpgradeLink);
    ReadStringMember(value, "upgradeLink", info.upgradeLink);
    ReadStringMember(value, "contactEmail", info.contactEmail);
    ReadStringMember(value, "contactName", info.contactName);
    return info;
}

BossInfo BossFrom(const Json::Value& entry)
{
    BossInfo boss;
    ReadTextMember(entry, "email", boss.email);
    ReadTextMember(entry, "displayName", boss.displayName);
    ReadTextMember(entry, "pmi", boss.pmi);
    return boss;
}

CMyString SmtpOf(const Json::Value& owner)
{
    CMyString smtp;
    ReadTextMember(owner, "smtp", smtp);
    return smtp;
}

// The entries of a "bosses" value that are objects, in its order; none when it is no array.
std::vector<BossInfo> BossesFrom(const Json::Value& value)
{
    // Non-object entries are skipped without shifting the others, so m_bosses may hold fewer
    // entries than the list kept in m_strBosses.
    std::vector<BossInfo> bosses;
    if (!value.isArray())
        return bosses;
    for (const Json::Value& entry : value)
    {
        if (entry.isObject())
            bosses.push_back(BossFrom(entry));
    }
    return bosses;
}

bool ParseArray(const CMyString& text, Json::Value& array)
{
    return ParseJson(text, array) && array.isArray();
}

} // namespace

UserConfig::UserConfig() = default;

bool UserConfig::Parse(const CMyString& profileJson)
{
    CAutoFunTrace trace(L"UserConfig::Parse");
    // An empty text returns false without logging, and the held profile stays as it was.
    if (profileJson.IsEmpty())
        return false;
    Json::Value root;
    if (!ParseJson(profileJson, root))
    {
        LOG_ERROR << L"profile JSON does not parse";
        return false;
    }
    try
    {
        UserConfig config;
        ReadBoolMember(root, "enableThirdPartyAudio", config.m_bThirdPartyAudioEnabled);
        ReadBoolMember(root, "use3rdPartyAsDefaultAudio", config.m_bThirdPartyAudioDefault);
        // Option 3 is chosen only when both switches are true; otherwise the field keeps the fresh
        // object's default.
        if (config.m_bThirdPartyAudioEnabled && config.m_bThirdPartyAudioDefault)
            config.m_nDefaultAudioOption = 3;
        ReadBoolMember(root, "useRandomPasswordByDefault", config.m_bRandomPassword);
        ReadTextMember(root, "thirdPartyAudio", config.m_strThirdPartyAudio);
        if (const Json::Value* value = FindMember(root, "roomMeetingId"))
            config.m_strPersonalMeetingId = PersonalMeetingIdFrom(*value);
        if (const Json::Value* value = FindMember(root, "bosses"))
        {
            // The whole value is kept as compact JSON text, non-object entries included, besides
            // the parsed objects.
            config.m_strBosses = WriteCompactJsonText(*value);
            config.m_bosses = BossesFrom(*value);
        }
        int64_t userOption = 0;
        const Json::Value* option = FindMember(root, "userOption");
        if (option && ReadUserOption(*option, userOption))
        {
            config.m_bJbhDefault = IsBitSet(userOption, kJbhDefaultBit);
            config.m_bBothAudioDefault = IsBitSet(userOption, kBothAudioDefaultBit);
            config.m_bHostVideoDefault = IsBitSet(userOption, kHostVideoDefaultBit);
            config.m_bParticipantsVideoDefault = IsBitSet(userOption, kParticipantsVideoDefaultBit);
        }
        if (const Json::Value* value = FindMember(root, "availableDialinCountry"))
            config.m_dialinCountries = DialinCountriesFrom(*value);
        if (const Json::Value* value = FindMember(root, "supportFeatureOptions"))
            ReadInt64(*value, config.m_llFeatureOptions);
        if (const Json::Value* value = FindMember(root, "upgradeInfo"))
            config.m_upgradeInfo = UpgradeInfoFrom(*value);
        *this = config;
        return true;
    }
    catch (...)
    {
        LOG_ERROR << L"profile JSON could not be read";
        return false;
    }
}

void UserConfig::Reset()
{
    *this = UserConfig();
}

bool UserConfig::GetBosses(std::vector<BossInfo>& bosses) const
{
    CAutoFunTrace trace(L"UserConfig::GetBosses");
    // With no bosses it returns false and leaves the caller's vector untouched; otherwise it
    // appends, so entries already in the vector are sorted along with the new ones.
    if (m_bosses.empty())
        return false;
    for (BossInfo boss : m_bosses)
    {
        if (boss.displayName.IsEmpty())
            boss.displayName = boss.email;
        bosses.push_back(boss);
    }
    // The stable sort keeps configuration order among names that differ only in case.
    std::stable_sort(bosses.begin(), bosses.end(), [](const BossInfo& a, const BossInfo& b) {
        return a.displayName.CompareNoCase(b.displayName.GetString()) < 0;
    });
    return true;
}

bool UserConfig::FindBossByOwner(const CMyString& ownerJson, BossInfo& boss) const
{
    CAutoFunTrace trace(L"UserConfig::FindBossByOwner");
    try
    {
        Json::Value owners;
        // Anything but a JSON array of owners, or an empty boss list, gives false.
        if (m_bosses.empty() || !ParseArray(ownerJson, owners))
            return false;
        // Bosses are tried in configuration order, so the first boss holding any owner's address
        // wins, whatever the owners' order.
        for (const BossInfo& candidate : m_bosses)
        {
            std::vector<CMyString> addresses;
            // One boss entry may carry several addresses separated by commas; any of them can
            // match, compared case-insensitively.
            candidate.email.Split(L",", addresses);
            for (const Json::Value& owner : owners)
            {
                const CMyString smtp = SmtpOf(owner);
                if (smtp.IsEmpty())
                    continue;
                for (const CMyString& address : addresses)
                {
                    if (address.CompareNoCase(smtp.GetString()) != 0)
                        continue;
                    boss.email = smtp;
                    boss.displayName = candidate.displayName;
                    boss.pmi = candidate.pmi;
                    return true;
                }
            }
        }
        return false;
    }
    catch (...)
    {
        LOG_ERROR << L"bosses could not be matched";
        return false;
    }
}
