/*
 * Prepares the player's health component in listed scenes and turns its mercy event into a glow
 * and sounds. TickMercy waits until the world has begun play and both scene and component exist,
 * then changes the component and binds OnMercy to it. OnMercy restarts GlowClock, which TickMercy
 * advances and the overlay reads through GetGlow.
 */
#include "Overlays/MorvekMercy.h"

#include "Overlays/MorvekFxCues.h"
#include "Overlays/MorvekMercyOverlay.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Scenes/MorvekSceneBuilder.h"
#include "Scenes/MorvekSceneHost.h"

#include "Core/Math/MathUtility.h"
#include "Core/Ticker.h"
#include "Framework/GameInstance.h"
#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(UMorvekMercy, CLASS_None)
{
    MORVEK_PROPERTY(MercyScenes);
    MORVEK_PROPERTY(GlowSeconds);
}

namespace
{
float Smooth(float X)
{
    const float C = FMath::Clamp(X, 0.0f, 1.0f);
    return C * C * (3.0f - 2.0f * C);
}
}

UMorvekMercy::UMorvekMercy()
{
    MercyScenes.emplace(FName("Dream"), 0.25f);
    MercyScenes.emplace(FName("Void"), 1.0f);
}

UMorvekMercy* UMorvekMercy::Get(const UObject* WorldContext)
{
    return GetGameInstanceSubsystem<UMorvekMercy>(WorldContext);
}

bool UMorvekMercy::TickMercy(float DeltaTime)
{
    GlowClock += FMath::Clamp(DeltaTime, 0.0f, 0.1f);

    const UGameInstance* GameInstance = GetGameInstance();
    const UWorld* World = GameInstance ? GameInstance->GetWorld() : nullptr;
    if (!World || !World->HasBegunPlay())
        return true;
    const AMorvekSceneBuilder* Scene = IMorvekSceneHost::FindActiveScene(World);
    const AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(World);
    UGhostHealthComponent* Health = Player ? Player->Health.Get() : nullptr;
    // Prepared stops a second binding to the same component, which would answer one mercy with two
    // glows and doubled sounds.
    if (!Health || !Scene || Health == Prepared.Get())
        return true;
    const auto Listed = MercyScenes.find(Scene->GetSceneName());
    if (Listed == MercyScenes.end())
        return true;

    Prepared = Health;
    Health->bCannotDie = true;
    Health->MercyLowShare = Listed->second >= 1.0f ? 1.01f : Listed->second;
    Health->OnMercy.AddUObject(this, &UMorvekMercy::OnMercy);
    return true;
}

void UMorvekMercy::OnMercy()
{
    OverlayHost.Show<SMorvekMercyOverlay>(this, ZOrder);
    ++GlowCount;
    GlowClock = 0.0f;
    FMorvekFxCues::Play(this, "Dream.Heal.Pickup");
    FMorvekFxCues::Play(this, "reality_glint_triple");
}

float UMorvekMercy::GetGlow() const
{
    const float B = std::max(GlowSeconds, 0.2f);
    const float C = GlowClock;
    // GlowClock starts at 1000, so with the default GlowSeconds nothing glows before the first
    // mercy.
    if (C >= B)
        return 0.0f;
    // With GlowSeconds 1.6 the glow is 0.5 at 0.09 s, 1 from 0.18 to 0.45 s and 0.5 again at 1.025
    // s. The floor of 0.05 keeps the divisor positive when GlowSeconds is below 0.5.
    return Smooth(1.0f - FMath::Clamp((C - 0.45f) / std::max(B - 0.45f, 0.05f), 0.0f, 1.0f)) * Smooth(C / 0.18f);
}

std::shared_ptr<SMorvekMercyOverlay> UMorvekMercy::GetOverlay() const
{
    return OverlayHost.Get<SMorvekMercyOverlay>();
}

void UMorvekMercy::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    OverlayHost.StartTicking(FTickerDelegate::CreateUObject(this, &UMorvekMercy::TickMercy));
}

void UMorvekMercy::Deinitialize()
{
    OverlayHost.Stop();
    Super::Deinitialize();
}
