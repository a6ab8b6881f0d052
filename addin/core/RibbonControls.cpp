// Control names from ribbon control identifiers.
#include "addin/core/RibbonControls.h"

CMyString RibbonControlName(const wchar_t* controlId)
{
    const CMyString id(controlId);
    return id.GetLength() > kRibbonIdPrefixLength ? id.Mid(kRibbonIdPrefixLength) : id;
}
