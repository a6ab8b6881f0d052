// Everything of our COM layer in one include.
#pragma once

#include "platform/Handles.h"
#include "platform/atl/AtlModule.h"
#include "platform/atl/ComBstr.h"
#include "platform/atl/ComInitialize.h"
#include "platform/atl/ComObject.h"
#include "platform/atl/ComPtr.h"
#include "platform/atl/ComVariant.h"
#include "platform/atl/ConnectionPoint.h"
#include "platform/atl/HResultGuard.h"
#include "platform/atl/DispEventSink.h"
#include "platform/atl/DispatchCall.h"
#include "platform/atl/DispatchImpl.h"
#include "platform/atl/RegKey.h"
#include "platform/atl/Registrar.h"
#include "platform/atl/TypeLib.h"
