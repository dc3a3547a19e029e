#pragma once
// UMorvekHitReaction: what a struck household thing of the void does. The void-hits subsystem
// puts one on each thing it binds and calls OnSwordHit from its own sword sweep: a knock in the
// thing's material, then by React nothing more, candles going out (and relighting after
// RelightSeconds), sparks, or the thing hidden while an AMorvekHitPieces shows it in pieces that
// come back whole (about 3.8 s with the defaults). A thing in pieces ignores the sword.

#include "Void/MorvekHitTypes.h"

#include "Framework/ActorComponent.h"

#include <vector>

class AMorvekHitPieces;
class UMaterialInterface;
class UPointLightComponent;
class UPrimitiveComponent;

class UMorvekHitReaction : public UActorComponent
{
    MORVEK_CLASS(UMorvekHitReaction, UActorComponent)
public:
    UMorvekHitReaction();

    EMorvekHitMaterial Material = EMorvekHitMaterial::Wood;
    EMorvekHitReact React = EMorvekHitReact::Sound;
    float RelightSeconds = 5.0f;
    float HoverSeconds = 2.4f;
    float ReformSeconds = 1.1f;
    std::vector<TObjectPtr<UPrimitiveComponent>> Targets;     // the first decides pieces and wicks
    std::vector<TObjectPtr<UPrimitiveComponent>> AlsoHide;    // hidden with the targets, not cut
    std::vector<TObjectPtr<UMaterialInterface>> FlameMaterials;
    TObjectPtr<UMaterialInterface> NoFlame;
    std::vector<TObjectPtr<UPointLightComponent>> CandleLights;

    FName Tag;
    TWeakObjectPtr<AMorvekHitPieces> Pieces;
    int32 HitCount = 0;
    int32 ReformCount = 0;
    int32 RelightCount = 0;
    int32 SparkCount = 0;
    bool bCandlesOut = false;
    float RelightClock = 0.0f;
    float CandleLevel = 1.0f;
    std::vector<std::vector<int32>> FlameSlots;               // per target
    float SmokeClock = 10.0f;
    int32 WickCount = 3;

    // The sweep's strike: returns the cue played, None while in pieces.
    FName OnSwordHit(const FVector& HitPoint, const FVector& Facing);
    [[nodiscard]] bool IsInPieces() const { return Pieces.IsValid(); }
    // Every target is shown and no pieces actor stands in for it.
    [[nodiscard]] bool IsWhole() const;
    // Once, right after the reaction is made; only candles have anything to set up.
    void SetUpCandles();
    void SetCandles(bool bLit);
    void SetTargetsVisible(bool bVisible);
    // World point of wick Index on top of the first target.
    [[nodiscard]] FVector GetWickPoint(int32 Index) const;
    void AddPuff(const FVector& Location, const FLinearColor& Color, float Size, float RiseSpeed, float Lifetime);
    void AddSparks(const FVector& Location, const FVector& Direction, int32 Count, const FLinearColor& ColorEven,
                   const FLinearColor& ColorOdd, float Speed, float Spread);

    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

private:
    void PlayCue(FName Cue, const FVector& At) const;
    void TickSmoke(float DeltaSeconds);
};
