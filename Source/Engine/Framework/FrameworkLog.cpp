/*
 * Defines the log category that the framework's own messages go to.
 */
#include "Framework/FrameworkLog.h"

DEFINE_LOG_CATEGORY(LogFramework);
