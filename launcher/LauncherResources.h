// The launcher's resource library ("Quarn.dll" beside it), loaded once at start and used by every
// job for its texts.
#pragma once

#include "support/ResourceLoader.h"

CResourceLoader& LauncherResources();
