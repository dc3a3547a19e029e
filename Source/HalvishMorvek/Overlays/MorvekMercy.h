#pragma once
// UMorvekMercy: makes chosen scenes forgiving. In a scene listed in MercyScenes the player's
// health component is set up so that a blow that would take the secure health below the scene's
// share of the maximum heals the player fully instead (the component's own rule); each such
// mercy is answered with a golden glow around the screen's edges (SMorvekMercyOverlay, z-order
// 8, made at the first glow) and two sounds. A component is prepared once, in the first frame it
// exists in a listed scene, and never reset. Game thread only.

#include "CoreMinimal.h"
#include "Overlays/MorvekOverlayHost.h"
#include "Framework/GameInstanceSubsystem.h"
#include "Player/GhostHealthComponent.h"

#include <memory>

class SMorvekMercyOverlay;

class UMorvekMercy : public UGameInstanceSubsystem
{
    MORVEK_CLASS(UMorvekMercy, UGameInstanceSubsystem)
public:
    static constexpr int32 ZOrder = 8;

    UMorvekMercy();

    [[nodiscard]] static UMorvekMercy* Get(const UObject* WorldContext);

    // One frame (the core ticker calls it); always true.
    bool TickMercy(float DeltaTime);
    // The health component's mercy event.
    void OnMercy();
    // The glow 0..1 at GlowClock: in over 0.18 s, held to 0.45 s, out by max(GlowSeconds, 0.2).
    [[nodiscard]] float GetGlow() const;

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;

    // ---- Reflected ----
    // Scene name -> share of the maximum health below which the player is healed instead; a
    // share of 1 or more is stored on the component as 1.01 (every blow).
    TMap<FName, float> MercyScenes;
    float GlowSeconds = 1.6f;

    // ---- Run-time state ----
    float GlowClock = 1000.0f;
    int32 GlowCount = 0;

    [[nodiscard]] UGhostHealthComponent* GetPrepared() const { return Prepared.Get(); }
    [[nodiscard]] std::shared_ptr<SMorvekMercyOverlay> GetOverlay() const;

private:
    TWeakObjectPtr<UGhostHealthComponent> Prepared;
    FMorvekOverlayHost OverlayHost;
};
