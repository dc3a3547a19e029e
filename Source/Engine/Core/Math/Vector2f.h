#pragma once
// FVector2f: single-precision 2D vector (see TVector2 in Vector2.h); overlay geometry uses it.

#include "Core/Math/Vector2.h"

using FVector2f = TVector2<float>;
