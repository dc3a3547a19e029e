#pragma once
// UMorvekVisualDirector: no scene places the 3D figures. Every frame this gives the first local
// player's pawn its UMorvekPlayerVisual ("PlayerVisual") and every boss that is not harmless its
// UMorvekBossVisual ("BossVisual") once the actor has begun play, and points the player's reality
// focus at the nearest such boss in the horizontal plane (the first found on a tie; cleared when
// there is none). Game and play-in-editor worlds only.

#include "CoreMinimal.h"
#include "Framework/TickableWorldSubsystem.h"

class UMorvekVisualDirector : public UTickableWorldSubsystem
{
    MORVEK_CLASS(UMorvekVisualDirector, UTickableWorldSubsystem)
public:
    [[nodiscard]] bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;
    void Tick(float DeltaTime) override;
};
