/*
 * Holds the single definition of the log category TDelegate::Execute writes to.
 */
#include "Core/Delegate.h"

DEFINE_LOG_CATEGORY(LogDelegates);
