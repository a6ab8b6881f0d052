#pragma once

// The COM object behind IKivoScheduler: one per appointment window of the add-in. It keeps the
// meeting key and the appointment the add-in hands over, the meeting's options between calls, the
// last committed meeting and the last error text.

#include "KivoSchedulerLib.h"
#include "platform/atl/Atl.h"
#include "support/MyString.h"

class CKivoScheduler : public CComObjectRootEx<CComSingleThreadModel>,
                       public CComCoClass<CKivoScheduler, &CLSID_KivoScheduler>,
                       public IKivoScheduler
{
public:
    DECLARE_REGISTRY_CLASS(&CLSID_KivoScheduler, L"Ostrel.KivoScheduler", L"Ostrel.KivoScheduler.1",
                           L"KivoScheduler Class", L"Apartment", &LIBID_KivoSchedulerLib, false)

    BEGIN_COM_MAP(CKivoScheduler)
    COM_INTERFACE_ENTRY(IKivoScheduler)
    END_COM_MAP()

    CKivoScheduler();
    virtual ~CKivoScheduler();

    STDMETHOD(SetMeetingInfo)(BSTR kivoInfo, BSTR apptInfo) override;
    STDMETHOD(GetMeetingInfo)(__int64 hWndParent, BSTR* lpbstrMeetingInfo) override;
    STDMETHOD(Commit)(__int64 hWndParent, SETTING_DIALOG_SHOW_TYPE bDlgShowType) override;
    STDMETHOD(Delete)(__int64 hWndParent) override;
    STDMETHOD(Advise)(IUnknown* pSink) override;
    STDMETHOD(UnAdvise)() override;
    STDMETHOD(GetActionError)(BSTR* lpbstrError) override;
    STDMETHOD(WarningAsNeeded)(long msgid) override;

    // What the object holds (compact JSON texts end with a line feed).
    const CMyString& GetMeetingKey() const { return m_meetingKey; }
    const CMyString& GetAppointment() const { return m_appointment; }
    const CMyString& GetOwner() const { return m_owner; }
    const CMyString& GetInvitees() const { return m_invitees; }
    bool HasSink() const { return m_sink != nullptr; }

    // Reads "meetingKey"; a text without it, or one that does not parse, keeps the key.
    void SetKivoInfo(const CMyString& text);
    // Takes "owner" and "invitees" out and keeps the rest as the appointment.
    void SetApptInfo(const CMyString& text);

private:
    CMyString m_settings;
    CMyString m_meetingKey;
    CMyString m_lastCommittedSettings;
    CMyString m_owner;
    CMyString m_invitees;
    bool m_profileFetched = false;
    CMyString m_appointment;
    CMyString m_lastCommittedAppointment;
    CMyString m_actionError;
    CComPtr<IKivoSchedulerSink> m_sink;
    CMyString m_meetingMessage;
    bool m_durationWarningShown = false;
};
