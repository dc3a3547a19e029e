/*
 * Defines the LogSlate category that SlateLog.h declares for its includers.
 */
#include "Slate/SlateLog.h"

DEFINE_LOG_CATEGORY(LogSlate);
