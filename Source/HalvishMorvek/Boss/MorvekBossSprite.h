#pragma once
// UMorvekBossSprite: the boss's 2D side-view sprite ("BossSprite2D"). For now a stand-in that
// draws nothing: it reports no frame, so the boss's streaks and warnings use her 3D parts, and it
// watches the attack data's load count so that a cached row would be refreshed after a reload.

#include "CoreMinimal.h"
#include "Framework/SceneComponent.h"

class UMorvekBossSprite : public USceneComponent
{
    MORVEK_CLASS(UMorvekBossSprite, USceneComponent)
public:
    // Drawing a frame this tick (never, for now).
    [[nodiscard]] bool IsDrawingFrame() const { return false; }
    // The world points of the front axe and hand of the current frame; false when not drawn.
    bool GetWeaponSegment(FVector& OutAxe, FVector& OutHand) const;
};
