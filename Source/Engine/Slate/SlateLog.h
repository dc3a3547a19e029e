/*
 * Declares the LogSlate category so that several sources can share it.
 */
#pragma once
#include "Core/Log.h"

DECLARE_LOG_CATEGORY_EXTERN(LogSlate);
