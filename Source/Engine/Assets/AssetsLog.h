#pragma once
// Log category of the asset layer: missing assets, refused paths, failed imports.

#include "Core/Log.h"

DECLARE_LOG_CATEGORY_EXTERN(LogAssets);
