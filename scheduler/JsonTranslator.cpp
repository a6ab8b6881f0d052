/*
 * Builds the text that commits a meeting to the client. Translate checks the key and then picks
 * version 2 or 1 from the client's install state. Version 2 is an operation digit, empty fields
 * and a compact JSON document with the key, the appointment and a filtered copy of the options.
 * Version 1 is a semicolon-separated field list. Both builders check the key again, so they can
 * also be called directly.
 */
#include "scheduler/JsonTranslator.h"

#include "scheduler/GlobalInfo.h"
#include "scheduler/RequestTexts.h"
#include "records/JsonText.h"
#include "records/RecordUtil.h"
#include "support/Log.h"
#include "support/ProcessUser.h"

#include <cstring>
#include <sstream>

namespace
{

// The options the commit sends, copied unchanged when present.
const char* const kSentSettings[] = {
    "audioOption",
    "enableHostVideo",
    "enableJBH",
    "enableParticipantsVideo",
    "meetingPassword",
    "thirdPartyAudio",
    "usePMI",
    "enable3rdPartyAudio",
    "enableTelephony",
    "enableVoIP",
    "originalMeetingNumber",
    "scheduleFor",
    "isSignedInUsersMeetingOn",
    "restrictJoinDomains",
    "trackingFields",
    "enableAutoRecordingMtgLevelFirst",
    "enableAutoRecordingLocal",
    "enableAutoRecordingCloud",
    "alternateHosts",
    "muteOnEntry",
    "availableDialinCountry",
};

// Fields 1 to 12 stay empty; the document follows the last separator.
constexpr wchar_t kEmptyCommitFields[] = L";;;;;;;;;;;;;";

// Install state of a client that takes the plain field list.
constexpr int kClientStateV1 = 1;
// Install state of a client that takes the JSON document (TranslateV2).
constexpr int kClientStateV2 = 2;

// A text that does not parse gives null.
Json::Value ParseOrNull(const CMyString& text)
{
    Json::Value value;
    if (!ParseJson(text, value))
        return Json::Value();
    return value;
}

// The key the text carries: false for a given key that cannot be used.
bool TakeKey(const CMyString& meetingKey, CMyString& key)
{
    key.Empty();
    // An empty key is accepted and stays empty: the meeting is new.
    if (meetingKey.IsEmpty())
        return true;
    // On success CheckMeetingKey leaves the cleaned key in key.
    return CheckMeetingKey(meetingKey, key);
}

// The number of an existing meeting tells the client which meeting to change: a new meeting carries
// one only on the personal meeting, never one left over in options taken from another meeting.
bool SendsOriginalNumber(const CMyString& meetingKey, const Json::Value& settings)
{
    if (!meetingKey.IsEmpty())
        return true;
    const Json::Value* personal = FindMember(settings, "usePMI");
    // For example, a new meeting with usePMI true keeps its originalMeetingNumber. With usePMI
    // false or absent, the number is dropped.
    if (personal && ReadBool(*personal))
        return true;
    LOG_WARNING << L"a new meeting is not sent with the number of another meeting";
    return false;
}

Json::Value SentSettings(const CMyString& meetingKey, const Json::Value& settings)
{
    Json::Value sent(Json::objectValue);
    for (const char* name : kSentSettings)
    {
        const Json::Value* value = FindMember(settings, name);
        // Only originalMeetingNumber goes through SendsOriginalNumber; every other listed option
        // present is copied as it is.
        if (value &&
            (strcmp(name, "originalMeetingNumber") != 0 || SendsOriginalNumber(meetingKey, settings)))
            sent[name] = *value;
    }
    // A missing password is sent as an empty string, so the sent options always carry
    // meetingPassword.
    if (!FindMember(settings, "meetingPassword"))
        sent["meetingPassword"] = "";
    // Any product type other than Outlook is marked as Notes.
    sent["kvSrc"] = GetProductType() == ProductOutlook ? "msOutlook" : "ibmNotes";
    return sent;
}

// A member as a narrow (UTF-8) text; empty when it is missing or null.
std::string MemberText(const Json::Value& object, const char* name)
{
    const Json::Value* value = FindMember(object, name);
    return value ? ReadText(*value).ToUtf8() : std::string();
}

int MemberFlag(const Json::Value& object, const char* name)
{
    const Json::Value* value = FindMember(object, name);
    return value && ReadBool(*value) ? 1 : 0;
}

int AudioOption(const Json::Value& settings)
{
    // A missing audioOption counts as 0.
    const Json::Value* value = FindMember(settings, "audioOption");
    int64_t option = 0;
    if (value)
        ReadInt64(*value, option);
    return static_cast<int>(option);
}

} // namespace

bool CJsonTranslator::Translate(const CMyString& meetingKey, const CMyString& apptJson,
                                const CMyString& settingsJson, CMyString& commitText)
{
    CAutoFunTrace trace(L"CJsonTranslator::Translate");
    // Emptied first so a refused key leaves the caller no text.
    commitText.Empty();
    CMyString key;
    if (!TakeKey(meetingKey, key))
    {
        LOG_ERROR << L"commit refused: the meeting key is not a number";
        return false;
    }
    const int state = GetGlobalInfo().GetClientState();
    // A state other than 1 or 2 leaves the text empty and still returns true.
    if (state == kClientStateV2)
        commitText = TranslateV2(key, apptJson, settingsJson);
    else if (state == kClientStateV1)
        commitText = TranslateV1(key, apptJson, settingsJson);
    else
        LOG_WARNING << L"no commit text for client state " << state;
    return true;
}

CMyString CJsonTranslator::TranslateV2(const CMyString& meetingKey, const CMyString& apptJson,
                                       const CMyString& settingsJson)
{
    CAutoFunTrace trace(L"CJsonTranslator::TranslateV2");
    CMyString key;
    if (!TakeKey(meetingKey, key))
        return CMyString();
    Json::Value document(Json::objectValue);
    if (!key.IsEmpty())
        document["meetingKey"] = key.ToUtf8();
    // An appointment text that does not parse goes into the document as JSON null.
    document["apptInfo"] = ParseOrNull(apptJson);
    document["setting"] = SentSettings(key, ParseOrNull(settingsJson));
    // 1 creates and 2 updates. A new meeting therefore starts "1" followed by the thirteen
    // separators, then the JSON.
    std::string text = key.IsEmpty() ? "1" : "2";
    text += CMyString(kEmptyCommitFields).ToUtf8();
    text += WriteCompactJson(document);
    return TextFromUtf8(text);
}

CMyString CJsonTranslator::TranslateV1(const CMyString& meetingKey, const CMyString& apptJson,
                                       const CMyString& settingsJson)
{
    CAutoFunTrace trace(L"CJsonTranslator::TranslateV1");
    CMyString key;
    if (!TakeKey(meetingKey, key))
        return CMyString();
    const Json::Value appt = ParseOrNull(apptJson);
    const Json::Value settings = ParseOrNull(settingsJson);
    std::ostringstream text;
    // An update writes "2;key;". A new meeting writes "1;;", which keeps the empty key field in
    // place.
    if (!key.IsEmpty())
        text << 2 << ';' << key.ToUtf8() << ';';
    else
        text << 1 << ";;";
    // Recurrence is written as 1 or 0.
    text << MemberFlag(appt, "recurrence") << ';';
    text << MemberText(appt, "startTime") << ';';
    text << MemberText(appt, "duration") << ';';
    text << MemberText(appt, "timezone") << ';';
    const Json::Value* password = FindMember(settings, "meetingPassword");
    // Only a string password is written; any other type leaves the field empty.
    text << (password && password->isString() ? password->asString() : std::string()) << ';';
    text << MemberFlag(settings, "enableJBH") << ';';
    text << MemberFlag(settings, "enableHostVideo") << ';';
    text << MemberFlag(settings, "enableParticipantsVideo") << ';';
    const int audio = AudioOption(settings);
    // The audio option becomes two flags. 0 gives "0;1;", 1 gives "1;0;", 2 gives "1;1;", and any
    // other value gives "0;0;".
    text << (audio == 1 || audio == 2 ? 1 : 0) << ';';
    text << (audio == 0 || audio == 2 ? 1 : 0) << ';';
    const Json::Value* subject = FindMember(appt, "subject");
    // The subject field and its separator are written only for a string subject; otherwise the
    // text ends after the audio flags.
    if (subject && subject->isString())
        text << subject->asString() << ';';
    return TextFromUtf8(text.str());
}
