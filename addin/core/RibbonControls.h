// The add-in's ribbon controls as the ribbon XML of the resource library names them: XML 202 is
// the explorer's ribbon, XML 204 an appointment window's. A control identifier is a prefix of
// kRibbonIdPrefixLength characters that names the ribbon ("ovExplr_" or "ovAppnt_"), followed by
// the control's name; the product objects act on the name alone. Image names are the decimal
// numbers of bitmap resources of the same library.
#pragma once

#include <windows.h>

#include "support/MyString.h"

inline constexpr int kRibbonIdPrefixLength = 8;
inline constexpr wchar_t kExplorerRibbonPrefix[] = L"ovExplr_";
inline constexpr wchar_t kAppointmentRibbonPrefix[] = L"ovAppnt_";

inline constexpr wchar_t kExplorerRibbonId[] = L"Microsoft.Outlook.Explorer";
inline constexpr wchar_t kAppointmentRibbonId[] = L"Microsoft.Outlook.Appointment";
inline constexpr UINT kExplorerRibbonXml = 202;
inline constexpr UINT kAppointmentRibbonXml = 204;

// The control's name: the identifier without its prefix when it is longer than the prefix, else
// the whole identifier.
CMyString RibbonControlName(const wchar_t* controlId);
