// Interface identifiers, event DISPIDs and constants of the calendar host's object model, as an
// add-in type-tests its objects, sinks their events and passes values to them. The host's members
// themselves are called by name through IDispatch.
#pragma once

#include <windows.h>

namespace hostmodel
{

// The host's interfaces share one pattern: {000630xx-0000-0000-C000-000000000046}.
constexpr IID HostIid(unsigned long first)
{
    return IID{first, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
}

// Object interfaces.
inline constexpr IID IID_Application = HostIid(0x00063001);
inline constexpr IID IID_Explorer = HostIid(0x00063003);
inline constexpr IID IID_Inspector = HostIid(0x00063005);
inline constexpr IID IID_MAPIFolder = HostIid(0x00063006);
inline constexpr IID IID_AppointmentItem = HostIid(0x00063033);
inline constexpr IID IID_CalendarView = HostIid(0x00063099);
// The inspector's word-processor document and its ranges.
inline constexpr IID IID_WordDocument = HostIid(0x0002096b);
inline constexpr IID IID_WordRange = HostIid(0x0002095e);

// Event (dispatch) interfaces.
inline constexpr IID DIID_ApplicationEvents_11 = HostIid(0x0006304e);
inline constexpr IID DIID_ExplorersEvents = HostIid(0x00063078);
inline constexpr IID DIID_ExplorerEvents_10 = HostIid(0x0006300f);
inline constexpr IID DIID_InspectorsEvents = HostIid(0x00063079);
inline constexpr IID DIID_InspectorEvents = HostIid(0x0006302a);
inline constexpr IID DIID_ItemEvents_10 = HostIid(0x0006302b);
inline constexpr IID DIID_ItemsEvents = HostIid(0x00063077);

// Event DISPIDs, per event interface.
namespace dispid
{
// ApplicationEvents_11
constexpr DISPID Reminder = 0xF004; // (IDispatch* Item)
// ExplorersEvents, InspectorsEvents
constexpr DISPID NewExplorer = 0xF001;  // (IDispatch* Explorer)
constexpr DISPID NewInspector = 0xF001; // (IDispatch* Inspector)
// ExplorerEvents_10
constexpr DISPID FolderSwitch = 0xF002;       // ()
constexpr DISPID BeforeFolderSwitch = 0xF003; // (IDispatch* NewFolder, VARIANT_BOOL* Cancel)
constexpr DISPID ViewSwitch = 0xF004;         // ()
constexpr DISPID SelectionChange = 0xF007;    // ()
constexpr DISPID ExplorerClose = 0xF008;      // ()
constexpr DISPID BeforeItemPaste =
    0xFA10; // (VARIANT* ClipboardContent, IDispatch* Target, VARIANT_BOOL* Cancel)
// InspectorEvents
constexpr DISPID InspectorClose = 0xF008; // ()
// ItemEvents_10
constexpr DISPID Write = 0xF002;          // (VARIANT_BOOL* Cancel)
constexpr DISPID Open = 0xF003;           // (VARIANT_BOOL* Cancel)
constexpr DISPID ItemClose = 0xF004;      // (VARIANT_BOOL* Cancel)
constexpr DISPID Send = 0xF005;           // (VARIANT_BOOL* Cancel)
constexpr DISPID PropertyChange = 0xF009; // (BSTR Name)
constexpr DISPID BeforeDelete = 0xFA75;   // (IDispatch* Item, VARIANT_BOOL* Cancel)
// ItemsEvents
constexpr DISPID ItemAdd = 0xF001; // (IDispatch* Item)
} // namespace dispid

// Object-model constants.
enum OlItemType : long
{
    olMailItem = 0,
    olAppointmentItem = 1,
};
enum OlDefaultFolders : long
{
    olFolderDeletedItems = 3,
    olFolderOutbox = 4,
    olFolderSentMail = 5,
    olFolderInbox = 6,
    olFolderCalendar = 9,
    olFolderDrafts = 16,
};
enum OlMeetingStatus : long
{
    olNonMeeting = 0,
    olMeeting = 1,
    olMeetingReceived = 3,
    olMeetingCanceled = 5,
    olMeetingReceivedAndCanceled = 7,
};
enum OlRecurrenceState : long
{
    olApptNotRecurring = 0,
    olApptMaster = 1,
    olApptOccurrence = 2,
    olApptException = 3,
};
enum OlInspectorClose : long
{
    olSave = 0,
    olDiscard = 1,
    olPromptForSave = 2,
};
enum OlMeetingRecipientType : long
{
    olOrganizer = 0,
    olRequired = 1,
    olOptional = 2,
    olResource = 3,
};
enum OlEditorType : long
{
    olEditorText = 1,
    olEditorHTML = 2,
    olEditorRTF = 3,
    olEditorWord = 4,
};
enum OlObjectClass : long
{
    olAppointment = 26,
    olMail = 43,
};
enum OlUserPropertyType : long
{
    olText = 1,
    olNumber = 3,
    olDateTime = 5,
    olYesNo = 6,
};
enum OlViewType : long
{
    olTableView = 0,
    olCalendarView = 2,
};
// LanguageSettings.LanguageID(n)
constexpr long msoLanguageIDUI = 2;

} // namespace hostmodel
