/*
 * Drives a falling rock through a one-way chain of states, from Waiting over Shake and Fall to
 * Shatter and Done. Each tick works out the next position from the current one and applies it once
 * at the end, whichever state ran. Shaking and falling both drift toward the living player, and
 * the fall ends on him or on static world geometry. Nothing leads back to Waiting, so a rock drops
 * once.
 */
#include "Dream/MorvekDreamFallRock.h"

#include "Dream/MorvekDreamActorHelpers.h"
#include "Dream/MorvekDreamActorRegistry.h"
#include "Dream/MorvekDreamCoordinates.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Props/MorvekDreamSprite.h"

#include "Framework/World.h"
#include "Physics/CollisionQueryParams.h"
#include "Physics/HitResult.h"

#include <algorithm>
#include <cmath>

MORVEK_IMPLEMENT_CLASS(AMorvekDreamFallRock, CLASS_None)
{
    MORVEK_PROPERTY(Damage);
    MORVEK_PROPERTY(DamageScale);
    MORVEK_PROPERTY(Root);
    MORVEK_PROPERTY(Sprite);
}

namespace
{
const FName NWaiting("Waiting"), NShake("Shake"), NFall("Fall"), NShatter("Shatter"), NDone("Done");
}

AMorvekDreamFallRock::AMorvekDreamFallRock()
{
    PrimaryActorTick.bCanEverTick = true;
    Root = CreateDefaultSubobject<USceneComponent>("Centre");
    SetRootComponent(Root);
    Sprite = CreateDefaultSubobject<UMorvekDreamSprite>("Sprite");
    Sprite->SetupAttachment(Root);
}

// Should run before BeginPlay, which otherwise fills in its own trigger and ceiling. Dream Y grows
// downward, hence the subtraction: a "ceilY" of 50 is 200 cm below the origin's Z.
void AMorvekDreamFallRock::ReadRecord(const FMorvekDreamSpawnInfo& Info)
{
    const FVector O = GetDreamOrigin();
    const FString X = FindRecordValue(Info, "triggerX");
    TriggerX = X.empty() ? float(Info.Location.X) : float(ParseRecordNumber(X) * 4.0 + O.X);
    const FString Y = FindRecordValue(Info, "ceilY");
    CeilZ = Y.empty() ? float(Info.Location.Z + 600.0) : float(O.Z - ParseRecordNumber(Y) * 4.0);
    const FString D = FindRecordValue(Info, "dmg");
    if (!D.empty())
        Damage = ParseRecordNumber(D);
    bConfigured = true;
}

void AMorvekDreamFallRock::BeginPlay()
{
    AActor::BeginPlay();
    if (!bConfigured)
    {
        TriggerX = float(GetActorLocation().X);
        CeilZ = float(GetActorLocation().Z + 600.0);
    }
    Sprite->SetSheet(FName("fallrock"));
    Sprite->PlayClip(FName("embedded"), true);
    Sprite->Opacity = 0.0f;
}

void AMorvekDreamFallRock::Shatter(FName Cue)
{
    State = NShatter;
    StateTime = 0.0f;
    Sprite->PlayClip(FName("shatter"), true, 0.35f);
    PlayCueAtActor(this, Cue);
}

void AMorvekDreamFallRock::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    StateTime += DeltaSeconds;
    AMorvekPlayerCharacter* Player = GetLivingDreamPlayer(this);
    const FVector Here = GetActorLocation();
    FVector Next = Here;

    if (State == NWaiting)
    {
        // Only the X position is compared, so a player who starts beyond the trigger sets the rock
        // off on the first tick.
        if (Player && Player->GetActorLocation().X >= TriggerX)
        {
            State = NShake;
            StateTime = 0.0f;
            // The rock leaves its placed position here and appears above the player at ceiling
            // height.
            Next = FVector(Player->GetActorLocation().X, Player->GetActorLocation().Y, CeilZ);
            Sprite->Opacity = 1.0f;
            Sprite->PlayClip(FName("shake"), true);
            PlayCueAtActor(this, FName("Dream.Rock.Shake"));
        }
    }
    else if (State == NShake)
    {
        if (Player)
        {
            // Closes a share of the gap each frame, 5 percent at 60 fps; the cap at 1 stops a long
            // frame from overshooting the player.
            const double F = std::min(3.0 * DeltaSeconds, 1.0);
            Next.X += (Player->GetActorLocation().X - Next.X) * F;
            Next.Y += (Player->GetActorLocation().Y - Next.Y) * F;
        }
        if (StateTime > 0.32f)
        {
            State = NFall;
            StateTime = 0.0f;
            Sprite->PlayClip(FName("fall"), true);
        }
    }
    else if (State == NFall)
    {
        // Top speed is reached after 0.4 s.
        FallSpeed = std::min(FallSpeed + 5200.0f * DeltaSeconds, 2080.0f);
        Next.Z -= FallSpeed * DeltaSeconds;
        if (Player)
        {
            // Follows far more tightly than while shaking, about 23 percent of the gap per frame
            // at 60 fps.
            const double F = std::min(14.0 * DeltaSeconds, 1.0);
            Next.X += (Player->GetActorLocation().X - Next.X) * F;
            Next.Y += (Player->GetActorLocation().Y - Next.Y) * F;
        }
        double R = 0.0, H = 0.0;
        GetDreamPlayerCapsule(Player, R, H);
        // Tests the position from the start of the frame, with the rock as a box of 40 cm half
        // size. It comes before the floor trace, so the player is hit even if the rock would land
        // on the same frame.
        if (Player && std::abs(Player->GetActorLocation().X - Here.X) < R + 40.0 &&
            std::abs(Player->GetActorLocation().Z - Here.Z) < H + 40.0)
        {
            bHitPlayer = true;
            if (Player->Health)
                Player->Health->ApplyDamage(Damage * DamageScale, 1.0f, true);
            Shatter(FName("Dream.Rock.Hit"));
        }
        else if (UWorld* World = GetWorld())
        {
            FCollisionQueryParams Params(FName("MorvekDreamRock"), false, this);
            if (Player)
                Params.AddIgnoredActor(Player);
            FHitResult Hit;
            // Tracing the whole path, not just its end, keeps the rock from passing through a thin
            // floor: at full speed it covers about 69 cm in a frame at 30 fps.
            if (World->LineTraceSingleByChannel(Hit, Here, Next - FVector(0.0, 0.0, 40.0), ECC_WorldStatic, Params))
            {
                // Leaves the centre one half size above the surface, so the pieces lie on the
                // floor.
                Next.Z = Hit.ImpactPoint.Z + 40.0;
                Shatter(FName("Dream.Rock.Shatter"));
            }
        }
    }
    else if (State == NShatter)
    {
        if (Sprite->bClipFinished)
        {
            State = NDone;
            StateTime = 0.0f;
            Sprite->Opacity = 0.0f;
        }
    }
    SetActorLocation(Next, false);
}
