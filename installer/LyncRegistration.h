#pragma once

// Registering the launcher with Lync, as a conversation application that invites the conversation's
// contacts to a meeting and as the handler of sip: links while Lync holds it, and removing both.

#include "installer/ResourceStrings.h"
#include "support/MyString.h"

// The application key below both Lync parents in every view; then, when Lync is the sip: handler,
// the install folder's launcher becomes the handler.
void RegisterLyncApplication(const CMyString& installFolder, const CInstallFolderResources& resources);

// The application keys deleted in every view and the sip: handler given back.
void RemoveLyncApplication();
