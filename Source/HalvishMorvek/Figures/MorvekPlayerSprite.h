#pragma once
// The player's 2D sprite, drawn from a sprite sheet on cards in the side view. This version loads
// no sheet: every caller takes its path for an unloaded sheet (the side-view weight then comes
// from the reality blend, and effect cards are not drawn).

#include "CoreMinimal.h"
#include "Framework/SceneComponent.h"

class UMorvekPlayerSprite : public USceneComponent
{
    MORVEK_CLASS(UMorvekPlayerSprite, USceneComponent)
public:
    UMorvekPlayerSprite();

    // cm per art pixel of the sheet.
    float CmPerPixel = 4.0f;

    [[nodiscard]] bool IsSheetLoaded() const { return false; }
    // 1 = the side-view picture shows fully (meaningful once a sheet is loaded).
    [[nodiscard]] float GetSideViewWeight() const { return 1.0f; }
    // Starts a one-shot effect card; its id, 0 when none is drawn.
    int32 PlayEffectCard(FName Effect, const FVector& Location, float FacingSign, const FVector& Velocity);
    void StopEffectCard(int32 CardId);
    // Moves a playing card; false when it no longer plays.
    bool MoveEffectCard(int32 CardId, const FVector& Location);
};
