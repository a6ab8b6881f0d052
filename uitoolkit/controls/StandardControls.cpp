#include "uitoolkit/controls/StandardControls.h"

#include "uitoolkit/controls/ButtonUI.h"
#include "uitoolkit/controls/LabelUI.h"
#include "uitoolkit/controls/OptionUI.h"
#include "uitoolkit/controls/ProgressUI.h"
#include "uitoolkit/controls/SliderUI.h"
#include "uitoolkit/controls/TextUI.h"
#include "uitoolkit/core/ControlFactory.h"

namespace UiKit
{

namespace
{
template <class T> CControlUI* Make()
{
    return new T;
}
} // namespace

void RegisterStandardControls()
{
    RegisterControlMaker(L"Label", Make<CLabelUI>);
    RegisterControlMaker(L"Text", Make<CTextUI>);
    RegisterControlMaker(L"Button", Make<CButtonUI>);
    RegisterControlMaker(L"Option", Make<COptionUI>);
    // A check box in markup is an option; CCheckBoxUI only adds the check vocabulary.
    RegisterControlMaker(L"CheckBox", Make<COptionUI>);
    RegisterControlMaker(L"Progress", Make<CProgressUI>);
    RegisterControlMaker(L"Slider", Make<CSliderUI>);
}

} // namespace UiKit
