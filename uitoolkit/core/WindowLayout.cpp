#include "uitoolkit/core/WindowLayout.h"

#include "support/Log.h"

namespace UiKit
{

bool BuildWindowLayout(CPaintManagerUI& pm, HWND window, const CLayoutSource& source,
                       IDialogBuilderCallback* callback, INotifyUI* notifier)
{
    CAutoFunTrace trace(L"BuildWindowLayout");
    pm.Init(window);
    CDialogBuilder builder;
    CControlUI* root = builder.Create(source.layout, source.type, callback, &pm);
    if (!root)
    {
        LOG_ERROR << L"Failed to parse XML";
        if (notifier)
            pm.AddNotifier(notifier);
        return false;
    }
    // Taking the focus away as the tree is attached is reported, and its handlers may end the window.
    if (!pm.AttachDialog(root))
        return false;
    if (notifier)
        pm.AddNotifier(notifier);
    return true;
}

} // namespace UiKit
