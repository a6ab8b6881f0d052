// The appointment side the add-in's core reaches through AppointmentSide.h.
#include "addin/core/AppointmentSide.h"

#include "addin/appointment/ApptEventsMan.h"
#include "addin/appointment/KivoAppt.h"
#include "addin/core/ProductObjects.h"

#include <new>

namespace
{
// A plain pointer, null before the library's code runs; kept until the process ends, like the
// core's process-wide objects.
CApptEventsMan* g_appointmentManager = nullptr;
} // namespace

CApptEventsMan* TheAppointmentManager() noexcept
{
    return g_appointmentManager;
}

CApptEventsMan* EnsureAppointmentManager() noexcept
{
    if (!g_appointmentManager)
        g_appointmentManager = new (std::nothrow) CApptEventsMan();
    return g_appointmentManager;
}

IAppointmentSide* TheAppointmentSide() noexcept
{
    return TheAppointmentManager();
}

IAppointmentSide* EnsureAppointmentSide() noexcept
{
    return EnsureAppointmentManager();
}

HRESULT CreateOwnAppointmentProduct(IUnknown** object) noexcept
{
    return CreateProductAs<CKivoAppt>(object);
}
