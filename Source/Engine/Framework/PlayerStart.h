#pragma once
// APlayerStart: marks where the player's pawn begins (its location and yaw). The game mode's
// ChoosePlayerStart picks the first one in the world by default.

#include "Framework/Actor.h"

class APlayerStart : public AActor
{
    MORVEK_CLASS(APlayerStart, AActor)
public:
    APlayerStart();

    // A label the game may match starts by; the engine never reads it.
    FName PlayerStartTag;
};
