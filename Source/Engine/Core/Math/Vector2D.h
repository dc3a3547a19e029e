#pragma once
// FVector2D: double-precision 2D vector (see TVector2 in Vector2.h).

#include "Core/Math/Vector2.h"

using FVector2D = TVector2<double>;
