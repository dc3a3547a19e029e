#pragma once
// The player the pixel-look tests drive: the combat tests' stand-in player with a camera 500 cm
// behind it (looking along +X, field of view 90) and one visible mesh.

#include "Support/CombatTestTypes.h"

class UCameraComponent;
class UStaticMeshComponent;

class ATestLookPlayer : public ATestCombatPlayer
{
    MORVEK_CLASS(ATestLookPlayer, ATestCombatPlayer)
public:
    ATestLookPlayer();
    UCameraComponent* Camera = nullptr;
    UStaticMeshComponent* Mesh = nullptr;
};

// An actor whose colours the look keeps (tagged "MorvekKeepColours"), with one mesh.
class ATestKeepColours : public AActor
{
    MORVEK_CLASS(ATestKeepColours, AActor)
public:
    ATestKeepColours();
    UStaticMeshComponent* Mesh = nullptr;
};
