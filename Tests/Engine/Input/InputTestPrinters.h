#pragma once
// Readable gtest failure messages for input types.

#include "Input/Key.h"

#include <ostream>

inline void PrintTo(const FKey& Key, std::ostream* Os)
{
    *Os << "FKey(" << (Key.GetFName().IsNone() ? FString("<none>") : Key.ToString()) << ")";
}
