// The update dialog, as the update check sees it: it offers the new version, lets the user choose
// whether automatic checks go on, and answers update, cancel or closed.
#pragma once

#include "support/MyString.h"

// Which product is checked.
enum UpdateMode : int
{
    UpdateModeOutlookPlugin = 0,
    UpdateModeLyncPlugin = 2,
};

enum class UpdateAnswer
{
    Closed, // closed by the system's close command
    Cancel,
    Update,
};

struct UpdateChoice
{
    UpdateAnswer answer = UpdateAnswer::Closed;
    // Whether the dialog has the "do not check automatically" box, and its state when answered.
    bool hasNotShowAgain = false;
    bool notShowAgain = false;
};

class IUpdateConfirm
{
public:
    // Shows the offer of version and waits for the user. notShowAgain is the box's state to begin
    // with. Called again after an installer could not be started (the dialog stays open).
    virtual UpdateChoice Ask(UpdateMode mode, const CMyString& version, bool notShowAgain) = 0;

protected:
    ~IUpdateConfirm() = default;
};

// Asks with a message box: the title and the new-version text of the resource library, the version,
// OK to update and Cancel. It has no box for automatic checks, so that setting stays as it was.
class CMessageBoxUpdateConfirm : public IUpdateConfirm
{
public:
    UpdateChoice Ask(UpdateMode mode, const CMyString& version, bool notShowAgain) override;
};
