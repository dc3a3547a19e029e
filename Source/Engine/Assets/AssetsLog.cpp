/*
 * Defines the log category that the asset code writes to.
 */
#include "Assets/AssetsLog.h"

DEFINE_LOG_CATEGORY(LogAssets);
