// The service of one explorer window: creates the window's product object, advises it with
// itself, and does the work in the host that the product object asks for.
#pragma once

#include "MernowLib.h"
#include "addin/core/AppointmentSide.h"
#include "addin/core/LoadedRibbons.h"
#include "addin/core/ProductObjects.h"
#include "addin/core/Registration.h"
#include "addin/core/VtableDispatch.h"
#include "platform/atl/Atl.h"

class CExplorerService : public CComObjectRootEx<CComSingleThreadModel>,
                         public CComCoClass<CExplorerService, &CLSID_ExplorerService>,
                         public IDispatchImpl<IExplorerService, &IID_IExplorerService, &LIBID_MernowLib>,
                         public IDispatchVtableOnly<IRibbonCtrlService>
{
public:
    DECLARE_REGISTRY_TABLE(MernowScriptTableOf<ScriptExplorerService>)
    BEGIN_COM_MAP(CExplorerService)
    COM_INTERFACE_ENTRY(IExplorerService)
    COM_INTERFACE_ENTRY2(IDispatch, IExplorerService)
    COM_INTERFACE_ENTRY(IRibbonCtrlService)
    END_COM_MAP()

    // Keeps the explorer and creates and advises its product object; E_FAIL when that cannot be
    // created. The appointment side learns what a new meeting window is to become; the ribbons are
    // refreshed when the product object asks. Both may be null and must outlive the service.
    HRESULT Init(IDispatch* explorer, IAppointmentSide* appointments, CLoadedRibbons* ribbons);
    // Un-advises the product object and lets go of it and of the explorer.
    HRESULT Uninit();
    // The product object with a new reference (null when there is none); E_POINTER for null `out`.
    HRESULT GetCustObj(IUnknown** out);
    // Whether this is the service of that explorer.
    bool IsServing(IDispatch* explorer) const;

    // IExplorerService: opens a new meeting window that the appointment side turns into `asmType`
    // once it opens: by the host's own key combination (Ctrl+Shift+Q) where the user interface is
    // not French and no other program holds it, else by creating the item in the calendar's
    // selected time slot. Always S_OK.
    STDMETHOD(NewMeetingWindow)(AUTO_SCHEDULE_MEETING_TYPE asmType) override;
    // Gives the item the calendar view's selected time slot; nothing outside a calendar view.
    // Always S_OK.
    HRESULT SetSelectedTimeSlot(IDispatch* item);

    // IRibbonCtrlService: has the host ask the ribbon's controls again.
    STDMETHOD(Refresh)() override;

private:
    bool IsKeyboardPathAllowed() const;
    bool OpenByKeyboard(AUTO_SCHEDULE_MEETING_TYPE asmType) const;
    void OpenByNewItem(AUTO_SCHEDULE_MEETING_TYPE asmType);

    IAppointmentSide* m_appointments = nullptr;
    CLoadedRibbons* m_ribbons = nullptr;
    CComPtr<IDispatch> m_explorer;
    CAdvisedProduct<ICustExp> m_product;
};
