#pragma once
// The effects director's memory of one boss (FMorvekVfxBossTrack) and of each of her weapon
// meshes (FMorvekVfxWeaponSample): last frame's values, so effects fire on edges.

#include "CoreMinimal.h"
#include "EffectsDirector/MorvekVfxSources.h"

#include <vector>

class UStaticMeshComponent;

struct FMorvekVfxWeaponSample
{
    TWeakObjectPtr<UStaticMeshComponent> Component;
    FVector Base = FVector(0.0, 0.0, 0.0);   // blade base at the last sample
    FVector Tip = FVector(0.0, 0.0, 0.0);
    bool bValid = false;
};

struct FMorvekVfxBossTrack
{
    EMorvekVfxBossState LastState = EMorvekVfxBossState::Idle;
    float LastHealth = 0.0f;
    float StateSeconds = 0.0f;                // in LastState
    bool bSeen = false;
    FVector TelegraphAnchor = FVector(0.0, 0.0, 0.0);   // ground point of the last telegraph, 4 cm up
    bool bTelegraphVertical = true;
    bool bTelegraphShown = false;
    int32 TelegraphQuadsShown = 0;            // of the last telegraph drawn, those that can be seen
    int32 ImpactGeneration = -1;
    int32 ImpactCursor = 0;                   // impacts already played
    bool bLastShieldUp = false;
    bool bLastTimeHold = false;
    float FlashSeconds = -1.0f;               // age of the running flash; negative: none
    float FlashStrength = 1.0f;
    std::vector<FMorvekVfxWeaponSample> WeaponSamples;
};
