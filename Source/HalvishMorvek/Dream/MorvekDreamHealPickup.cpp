/*
 * Polls the living dream player each tick and heals a hurt one fully, once, when close to the
 * flask. Taking it switches Tick to a second branch that fades the flask and lets the last glint
 * play out; nothing here destroys the actor afterwards. Until then a countdown replays the glint
 * on a second sprite, which goes back to zero opacity when its clip ends.
 */
#include "Dream/MorvekDreamHealPickup.h"

#include "Dream/MorvekDreamActorHelpers.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Props/MorvekDreamSprite.h"

#include <algorithm>
#include <cmath>

MORVEK_IMPLEMENT_CLASS(AMorvekDreamHealPickup, CLASS_None)
{
    MORVEK_PROPERTY(ReachCm);
    MORVEK_PROPERTY(GlintEverySeconds);
    MORVEK_PROPERTY(Root);
    MORVEK_PROPERTY(Flask);
    MORVEK_PROPERTY(Shine);
}

AMorvekDreamHealPickup::AMorvekDreamHealPickup()
{
    PrimaryActorTick.bCanEverTick = true;
    Root = CreateDefaultSubobject<USceneComponent>("Feet");
    SetRootComponent(Root);
    Flask = CreateDefaultSubobject<UMorvekDreamSprite>("Flask");
    Flask->SetupAttachment(Root);
    Shine = CreateDefaultSubobject<UMorvekDreamSprite>("Shine");
    Shine->SetupAttachment(Root);
    Shine->TowardCamera = 3.0f;
}

void AMorvekDreamHealPickup::BeginPlay()
{
    AActor::BeginPlay();
    Flask->SetSheet(FName("flask"));
    Flask->PlayClip(FName("idle"), true);
    Shine->SetSheet(FName("flask"));
    Shine->PlayClip(FName("glint"), true);
    Shine->Opacity = 0.0f;
    Shine->OffsetPixels = FIntPoint(0, -24);
}

void AMorvekDreamHealPickup::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    if (bTaken)
    {
        TakenTime += DeltaSeconds;
        // Gone in 0.2 s: half opacity at 0.1 s, then the max holds it at zero.
        Flask->Opacity = std::max(1.0f - 5.0f * TakenTime, 0.0f);
        if (Shine->bClipFinished)
            Shine->Opacity = 0.0f;
        return;
    }

    GlintTimer -= DeltaSeconds;
    if (GlintTimer <= 0.0f)
    {
        GlintTimer = GlintEverySeconds;
        Shine->Opacity = 1.0f;
        Shine->PlayClip(FName("glint"), true);
    }
    else if (Shine->bClipFinished)
        Shine->Opacity = 0.0f;

    AMorvekPlayerCharacter* Player = GetLivingDreamPlayer(this);
    if (!Player || !Player->Health)
        return;
    const FVector P = Player->GetActorLocation();
    const FVector L = GetActorLocation();
    // The height test compares the player's feet with the flask's origin, so a ledge 64 cm or more
    // above or below is out of reach.
    const bool bNear = std::abs(P.X - L.X) < ReachCm && std::abs(P.Y - L.Y) < ReachCm && std::abs(DreamFeetZ(Player) - L.Z) < 64.0;
    const UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this);
    // A missing flow counts as nothing carried, and so does a negative share.
    const bool bNoCarry = !Flow || Flow->CarriedHealth < 0.0f;
    // The 0.01 margin keeps a practically full player from using up the flask.
    if (bNear && Player->Health->SecureHP < Player->Health->MaxHP - 0.01f && bNoCarry)
    {
        bTaken = true;
        Player->Health->HealFull();
        Shine->Opacity = 1.0f;
        Shine->PlayClip(FName("glint"), true);
        PlayCueAtActor(this, FName("Dream.Heal.Pickup"));
    }
}
