/*
 * Defines the log category that the animation code writes its warnings to.
 */
#include "Anim/AnimLog.h"

DEFINE_LOG_CATEGORY(LogAnim);
