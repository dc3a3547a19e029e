#pragma once
// Log category of the animation layer: unreadable figure files, bad tracks, unknown bones.

#include "Core/Log.h"

DECLARE_LOG_CATEGORY_EXTERN(LogAnim);
