// Puts one of the user's personal audio conferences into an appointment: the conference's
// invitation text and HTML become the body's invitation segment and its dial-in line is appended to
// the location. Nothing goes to the scheduling component; the conferences are those the add-in
// state keeps, which whoever makes the scheduler hands it. The appointment's product object holds
// one for its conference buttons and pre-commands; the operations that concern online meetings do
// nothing here.
#pragma once

#include "addin/appointment/InternalKivoScheduler.h"
#include "addin/core/AddinState.h"

class CPACMeetingScheduler : public IInternalKivoScheduler
{
public:
    CPACMeetingScheduler() = default;
    CPACMeetingScheduler(const CPACMeetingScheduler&) = delete;
    CPACMeetingScheduler& operator=(const CPACMeetingScheduler&) = delete;
    virtual ~CPACMeetingScheduler() = default;

    // The add-in state with the conferences and the texts of the message (none, or gone: no
    // conferences, a message without text).
    void SetAddinState(CAddinStateRef addinState) noexcept { m_addinState = addinState; }

    HRESULT Attach(IAppointmentService* service) override;
    void Detach() override;
    // Conference `index` (0 or 1) into the appointment; a message box tells the user when there is
    // no such conference. S_OK.
    HRESULT OnAttach(int index) override;
    // S_FALSE, nothing done.
    HRESULT OnDetach() override;
    HRESULT OnChangeSetting() override;
    HRESULT OnCommit() override;
    HRESULT ExecutePreCommand(const CMyString& command) override;

    // Has the profile fetched again when the conferences were never read; true.
    bool EnsurePacList();
    // The segment {"html": ..., "txt": ...} as compact JSON, each member only when not empty;
    // "null" when both are.
    static CMyString BuildPacSegment(const CMyString& html, const CMyString& text);
    // Location = its text without trailing white space, a blank and the line, trimmed.
    void AppendToLocation(BSTR line);

private:
    CAddinStateRef m_addinState;
    CComPtr<IAppointmentService> m_service;
};
