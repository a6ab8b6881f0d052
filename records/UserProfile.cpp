/*
 * Turns the base64 profile reply into a held UserProfile message plus cached values. ParseBase64
 * decodes into a fresh message. TakeProfile then copies out the tracking fields, three texts, two
 * option words and the duration flag, and only after that does the message replace the held one.
 * The bit accessors read the cached words, so before the first successful parse they see 0 and
 * report each permission off. IsTelephonyAllowed and CompareWholeAppointment are the exceptions:
 * they test a refusal bit, so they report true. GetDefaultJoinDomains and GetTrackingFields give
 * empty or false while no message is held.
 */
#include "records/UserProfile.h"

#include <string>

#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "records/MessageParse.h"
#include "records/RecordUtil.h"
#include "support/Log.h"

namespace pb = com::vandrel::webapp::proto;

namespace
{

// Bits of option word A (field 31).
const int kAutoRecordingDefaultBit = 5;
const int kCloudRecordingAllowedBit = 28;
const int kCloudAutoRecordingDefaultBit = 30;
const int kLocalRecordingAllowedBit = 51;
const int kRequireSignedInUsersBit = 56;
const int kRestrictJoinDomainsBit = 57;
const int kSignedInUsersDefaultBit = 63;
// Bits of option word B (field 47).
const int kTelephonyRefusedBit = 31;
const int kCompareMembersBit = 32;
const int kPasswordForJbhPmiBit = 45;

// Each text is copied only when the message has it, so an absent one stays as TrackingFieldInfo
// constructs it. required is read either way and gives the field's default when absent.
TrackingFieldInfo TrackingFieldFrom(const pb::TrackingField& field)
{
    TrackingFieldInfo info;
    if (field.has_id())
        info.id = TextFromUtf8(field.id());
    if (field.has_tracking_field())
        info.trackingField = TextFromUtf8(field.tracking_field());
    if (field.has_tracking_value())
        info.trackingValue = TextFromUtf8(field.tracking_value());
    if (field.has_mt_value())
        info.mtValue = TextFromUtf8(field.mt_value());
    info.required = field.required();
    return info;
}

} // namespace

CUserProfile::CUserProfile() = default;

CUserProfile::~CUserProfile() = default;

// The message is built in a separate object and stored only after TakeProfile returns. A decode
// failure or any exception therefore leaves both m_pProfile and the cached values as they were.
bool CUserProfile::ParseBase64(const CMyString& text)
{
    CAutoFunTrace trace(L"CUserProfile::ParseBase64");
    if (text.IsEmpty())
        return false;
    try
    {
        auto profile = std::make_unique<pb::UserProfile>();
        // On failure nothing has been taken from the fresh message yet, so returning here keeps
        // every held value.
        if (!MergeMessageBase64(*profile, text))
        {
            LOG_WARNING << L"the previous profile stays";
            return false;
        }
        TakeProfile(*profile);
        // Stored after TakeProfile so that a throw inside it leaves the old message in place.
        m_pProfile = std::move(profile);
        return true;
    }
    catch (...)
    {
        // Any exception, from decoding or from building the new values, ends here with the
        // previous profile kept.
        LOG_ERROR << L"profile could not be read";
        return false;
    }
}

// Builds every new value first, so that a failure part-way leaves the held profile as it was.
void CUserProfile::TakeProfile(const pb::UserProfile& profile)
{
    std::vector<TrackingFieldInfo> trackingFields;
    trackingFields.reserve(static_cast<size_t>(profile.tracking_fields_size()));
    for (const pb::TrackingField& field : profile.tracking_fields())
        trackingFields.push_back(TrackingFieldFrom(field));
    // An absent field keeps the held text: a second profile without a personal link leaves the
    // first one's link in place.
    CMyString field14 = profile.has_personal_link() ? TextFromUtf8(profile.personal_link()) : m_strField14;
    CMyString field4 = profile.has_field_4() ? TextFromUtf8(profile.field_4()) : m_strField4;
    CMyString field1 = profile.has_user_id() ? TextFromUtf8(profile.user_id()) : m_strField1;

    if (profile.has_user_options())
        m_llOptionsA = profile.user_options();
    if (profile.has_user_options2())
        m_llOptionsB = profile.user_options2();
    // True only when the limit is present and 0. A limit of 40 gives false, and an absent limit
    // keeps the previous flag.
    if (profile.has_duration_limit())
        m_bNoDurationLimit = profile.duration_limit() == 0;
    // The held texts and list are replaced only here, after every new value has been built.
    m_strField14 = std::move(field14);
    m_strField4 = std::move(field4);
    m_strField1 = std::move(field1);
    m_trackingFields.swap(trackingFields);
}

bool CUserProfile::GetTrackingFields(std::vector<TrackingFieldInfo>& fields) const
{
    CAutoFunTrace trace(L"CUserProfile::GetTrackingFields");
    if (!m_pProfile)
        return false;
    // Copies the cached list, which TakeProfile rebuilt from the message's entries in their order.
    fields = m_trackingFields;
    return true;
}

CMyString CUserProfile::GetDefaultJoinDomains() const
{
    // Empty while no message is held, when the message lacks the field, or when bit 57 of option
    // word A is clear.
    if (!m_pProfile || !m_pProfile->has_default_join_domains() || !CanRestrictJoinDomains())
        return CMyString();
    return TextFromUtf8(m_pProfile->default_join_domains());
}

bool CUserProfile::CanRequireSignedInUsers() const
{
    return IsBitSet(m_llOptionsA, kRequireSignedInUsersBit);
}

bool CUserProfile::CanRestrictJoinDomains() const
{
    return IsBitSet(m_llOptionsA, kRestrictJoinDomainsBit);
}

bool CUserProfile::IsSignedInUsersDefault() const
{
    return IsBitSet(m_llOptionsA, kSignedInUsersDefaultBit);
}

bool CUserProfile::IsTelephonyAllowed() const
{
    // A set bit 31 of word B refuses telephony, so a word of 0 allows it.
    return !IsBitSet(m_llOptionsB, kTelephonyRefusedBit);
}

bool CUserProfile::CompareWholeAppointment() const
{
    // A set bit 32 of word B asks for members to be compared. A clear bit, including before any
    // profile, means the whole appointment.
    return !IsBitSet(m_llOptionsB, kCompareMembersBit);
}

bool CUserProfile::IsLocalRecordingAllowed() const
{
    return IsBitSet(m_llOptionsA, kLocalRecordingAllowedBit);
}

bool CUserProfile::IsCloudRecordingAllowed() const
{
    return IsBitSet(m_llOptionsA, kCloudRecordingAllowedBit);
}

bool CUserProfile::IsAutoRecordingDefault() const
{
    return IsBitSet(m_llOptionsA, kAutoRecordingDefaultBit);
}

bool CUserProfile::IsCloudAutoRecordingDefault() const
{
    return IsBitSet(m_llOptionsA, kCloudAutoRecordingDefaultBit);
}

bool CUserProfile::RequiresPasswordForJbhPmi() const
{
    return IsBitSet(m_llOptionsB, kPasswordForJbhPmiBit);
}
