#pragma once

// What the scheduler object uses of the meeting options window and of the warning dialog with its
// do-not-show-again choice: exactly these calls, so that the windows can be replaced as a whole.
//
//     IMeetingOptionsUi* ui = GetMeetingOptionsUi();
//     std::unique_ptr<IMeetingOptionsWindow> window = ui->CreateOptionsWindow(owner);
//     CMyString refusal;
//     if (FAILED(window->SetData(settings, refusal)))
//         return E_INVALIDARG;
//     if (window->IsShowSetting() && window->ShowModal(parent) == kOptionsContinue)
//         settings = window->GetData();
//
// The windows live in options/window (which builds on this folder); the library that ships them
// puts them in place before the first object is made (options/window/MeetingOptionsWindows.h).

#include "support/MyString.h"

#include <windows.h>

#include <memory>

// Answers of ShowModal: the options window's continue and cancel, the warning's OK and back.
constexpr int kOptionsContinue = 1;
constexpr int kOptionsCancel = 2;
constexpr int kWarningOk = 1;
constexpr int kWarningBack = 2;

// The duration warning.
constexpr int kDurationWarningId = 151;

// The meeting options window: the options of one meeting (meeting-options JSON) in and out.
class IMeetingOptionsWindow
{
public:
    virtual ~IMeetingOptionsWindow() = default;

    // Takes the options of a meeting-options text; an empty text changes nothing. A text that cannot be
    // a meeting's options (not one JSON object, a member of the wrong type or beyond its limit) changes
    // nothing either and answers E_INVALIDARG with the reason (names and sizes, never a value).
    virtual HRESULT SetData(const CMyString& settingsJson, CMyString& refusal) = 0;
    // The held options as compact meeting-options JSON.
    virtual CMyString GetData() = 0;
    // The appointment's invitees (JSON array of {"displayName", "email"}).
    virtual void SetInvitees(const CMyString& inviteesJson) = 0;
    virtual void SetMeetingKey(const CMyString& meetingKey) = 0;
    // The appointment (JSON with "duration" in minutes as text).
    virtual void SetApptInfo(const CMyString& apptJson) = 0;
    // Whether the user wants the window shown before a meeting is committed.
    virtual bool IsShowSetting() = 0;
    // Whether the held options use the personal meeting.
    virtual bool IsUsePMI() = 0;
    // What Continue would leave out of the meeting's options, as the window says it to the user; empty
    // when nothing. Options that would lose something are sent only after the user saw the window.
    virtual CMyString LeftOutNotice() = 0;
    // Shows the window modally: kOptionsContinue, kOptionsCancel, or another code of a window closed
    // otherwise.
    virtual int ShowModal(HWND parent) = 0;
};

// The warning dialog of one warning number.
class IWarningDialog
{
public:
    virtual ~IWarningDialog() = default;

    // Shows the dialog modally: kWarningOk, kWarningBack, or another code of a dialog closed otherwise.
    virtual int ShowModal() = 0;
};

// Makes the windows and answers their class-level questions.
class IMeetingOptionsUi
{
public:
    virtual ~IMeetingOptionsUi() = default;

    // A window for a meeting of this organizer (compact JSON of the appointment's "owner").
    virtual std::unique_ptr<IMeetingOptionsWindow> CreateOptionsWindow(const CMyString& ownerJson) = 0;
    // Whether two meeting-options texts differ in anything the meeting client keeps; a text that is
    // empty or does not parse counts as a change.
    virtual bool IsSettingChanged(const CMyString& first, const CMyString& second) = 0;
    // Whether the user still wants to see this warning.
    virtual bool IsWarningEnabled(int warningId) = 0;
    virtual std::unique_ptr<IWarningDialog> CreateWarningDialog(int warningId) = 0;
};

// The windows in use; null until some were put in place.
IMeetingOptionsUi* GetMeetingOptionsUi();
// Puts windows in place (null: none); returns the previous ones.
IMeetingOptionsUi* SetMeetingOptionsUi(IMeetingOptionsUi* ui);
