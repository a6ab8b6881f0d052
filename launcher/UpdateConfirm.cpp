/*
 * Asks the update question in an OK/Cancel message box, the fallback when the toolkit dialog
 * cannot be shown.
 */
#include "launcher/UpdateConfirm.h"

#include "launcher/LauncherResources.h"
#include "support/Log.h"
#include "support/MessageBoxSeam.h"

UpdateChoice CMessageBoxUpdateConfirm::Ask(UpdateMode mode, const CMyString& version, bool notShowAgain)
{
    CAutoFunTrace trace(L"CMessageBoxUpdateConfirm::Ask");
    const CResourceLoader& resources = LauncherResources();
    const bool lync = mode == UpdateModeLyncPlugin;
    const CMyString caption = resources.LoadString(lync ? 114 : 111);
    // The new-version string, a blank line, then the version; strings 116 and 114 for the Lync
    // plug-in, 115 and 111 otherwise.
    CMyString text = resources.LoadString(lync ? 116 : 115);
    text += L"\n\n";
    text += version;
    UpdateChoice choice;
    // No box here: hasNotShowAgain stays false and notShowAgain comes back as given.
    choice.notShowAgain = notShowAgain;
    switch (ShowMessageBox(::GetActiveWindow(), text.GetString(), caption.GetString(),
                           MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND))
    {
    case IDOK:
        choice.answer = UpdateAnswer::Update;
        break;
    case IDCANCEL:
        choice.answer = UpdateAnswer::Cancel;
        break;
    // Any other result of the box counts as closed.
    default:
        choice.answer = UpdateAnswer::Closed;
        break;
    }
    return choice;
}
