#pragma once
// The audio module's log category.

#include "Core/Log.h"

DECLARE_LOG_CATEGORY_EXTERN(LogAudio);
