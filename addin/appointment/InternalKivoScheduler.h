// The schedulers of one appointment, as its product object drives them: the online-meeting
// scheduler (a COM object that talks to the scheduling component) and the personal-audio-conference
// scheduler. Both are bound to the appointment's service by Attach and let go of it by Detach.
//
// The product object makes its online-meeting scheduler through CreateOnlineMeetingScheduler,
// handing on the add-in state; a test puts a scheduler of its own in its place with
// SetOnlineMeetingSchedulerFactory.
//
//     COnlineMeetingSchedulerRef scheduler;
//     if (SUCCEEDED(CreateOnlineMeetingScheduler(scheduler, addinState)))
//         scheduler->Attach(service);
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "MernowLib.h"
#include "addin/core/AddinState.h"
#include "platform/atl/Atl.h"
#include "support/MyString.h"

// A plain interface (no COM identity); whoever made the scheduler decides its lifetime.
class IInternalKivoScheduler
{
public:
    // Keeps the service (one reference) for the later operations; the result is not used.
    virtual HRESULT Attach(IAppointmentService* service) = 0;
    // Lets go of the service and of everything bound with it.
    virtual void Detach() = 0;
    // The user asked for entry `index` (a meeting, a conference) to be put into the appointment.
    virtual HRESULT OnAttach(int index) = 0;
    // The user asked for the appointment's meeting to be cancelled.
    virtual HRESULT OnDetach() = 0;
    // The user asked for the meeting's options.
    virtual HRESULT OnChangeSetting() = 0;
    // The appointment is being saved or sent.
    virtual HRESULT OnCommit() = 0;
    // A command the appointment carried when it opened ("toKivoMeeting", "updateKivoMeeting").
    virtual HRESULT ExecutePreCommand(const CMyString& command) = 0;

protected:
    ~IInternalKivoScheduler() = default;
};

// The online-meeting scheduler also tells the product object about the appointment's meeting.
class IOnlineMeetingScheduler : public IInternalKivoScheduler
{
public:
    // The appointment has a meeting.
    virtual bool HasMeetingKey() const = 0;
    // The appointment is an occurrence of a series whose master carries the meeting.
    virtual bool IsSeriesMeetingOccurrence() = 0;
    // The appointment's Owner JSON as Attach read it (empty when the service reported none), so
    // that whoever attached need not ask the host again.
    virtual CMyString GetOwner() const = 0;

protected:
    ~IOnlineMeetingScheduler() = default;
};

// An online-meeting scheduler and the COM object whose references keep it alive. A copy holds one
// more reference, so a caller that copies it may go on using the scheduler whatever happens to
// the original.
class COnlineMeetingSchedulerRef
{
public:
    COnlineMeetingSchedulerRef() = default;
    // `scheduler` stays valid while `owner` lives.
    COnlineMeetingSchedulerRef(IUnknown* owner, IOnlineMeetingScheduler* scheduler) noexcept
        : m_owner(owner), m_scheduler(owner ? scheduler : nullptr)
    {
    }

    IOnlineMeetingScheduler* Get() const noexcept { return m_scheduler; }
    IOnlineMeetingScheduler* operator->() const noexcept { return m_scheduler; }
    explicit operator bool() const noexcept { return m_scheduler != nullptr; }
    void Reset() noexcept
    {
        m_scheduler = nullptr;
        m_owner.Release();
    }

private:
    CComPtr<IUnknown> m_owner;
    IOnlineMeetingScheduler* m_scheduler = nullptr;
};

// Makes a new scheduler: `owner` receives one reference to the object that keeps `scheduler`
// alive.
using OnlineMeetingSchedulerFactory = HRESULT (*)(IUnknown** owner, IOnlineMeetingScheduler** scheduler);

// A new online-meeting scheduler (the product's own is handed the add-in state).
HRESULT CreateOnlineMeetingScheduler(COnlineMeetingSchedulerRef& scheduler,
                                     CAddinStateRef addinState) noexcept;
// Replaces the factory (null: the product's own); returns the one in use before.
OnlineMeetingSchedulerFactory SetOnlineMeetingSchedulerFactory(OnlineMeetingSchedulerFactory factory) noexcept;
