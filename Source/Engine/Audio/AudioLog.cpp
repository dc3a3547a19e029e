/*
 * Defines the LogAudio category object that the header only declares.
 */
#include "Audio/AudioLog.h"

DEFINE_LOG_CATEGORY(LogAudio);
