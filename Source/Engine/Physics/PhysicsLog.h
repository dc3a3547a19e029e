#pragma once
// Log category of the collision module.

#include "Core/Log.h"

DECLARE_LOG_CATEGORY_EXTERN(LogPhysics);
