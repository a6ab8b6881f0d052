#pragma once

// Builders of the commit text that creates or updates a meeting through the meeting client. Version 2
// is the operation number, thirteen separators and a JSON document with the appointment and the
// meeting options; version 1 is a plain field list for clients that report install state 1.
//
//     CMyString text;
//     if (!CJsonTranslator::Translate(meetingKey, apptJson, settingsJson, text))
//         error = GetInvalidMeetingKeyText();
//
// An empty key means a new meeting. A key that is given must pass CheckMeetingKey (RequestTexts.h);
// the texts carry its cleaned form.

#include "support/MyString.h"

class CJsonTranslator
{
public:
    virtual ~CJsonTranslator() = default;

    // The commit text of the version the client's install state asks for (2 → version 2, 1 → version
    // 1, anything else → an empty text, which is still sent). False, text empty, for an unusable key.
    static bool Translate(const CMyString& meetingKey, const CMyString& apptJson,
                          const CMyString& settingsJson, CMyString& commitText);
    // Each is empty for an unusable key.
    static CMyString TranslateV2(const CMyString& meetingKey, const CMyString& apptJson,
                                 const CMyString& settingsJson);
    static CMyString TranslateV1(const CMyString& meetingKey, const CMyString& apptJson,
                                 const CMyString& settingsJson);

private:
    CJsonTranslator() = default;
};
