// The director's tick (camera, weights, player effects, boss effects, then the field), the tally
// of effects and the queries and building blocks the effects share.

#include "EffectsDirector/MorvekVfxDirector.h"

#include "Effects/MorvekVfxConfig.h"
#include "Effects/MorvekVfxField.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/RealityComponent.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Core/Math/MathUtility.h"
#include "Framework/ActorSpawnParameters.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

MORVEK_IMPLEMENT_CLASS(UMorvekVfxDirector, CLASS_None)
{
    MORVEK_PROPERTY(GhostGlowOverlay);
    MORVEK_PROPERTY(BossFlashOverlay);
}

// Points are drawn in the cube from -1 to 1. Those outside the unit ball are thrown away, since
// keeping the cube's corners would crowd directions towards its diagonals. About half the draws
// pass, so the loop usually ends after one or two.
FVector RandomUnitVector()
{
    for (;;)
    {
        const FVector V(FMath::FRandRange(-1.0, 1.0), FMath::FRandRange(-1.0, 1.0), FMath::FRandRange(-1.0, 1.0));
        const double SizeSq = V.SizeSquared();
        // The lower bound drops points within 0.01 of the centre, where dividing by the length
        // would be inexact or divide by zero.
        if (SizeSq <= 1.0 && SizeSq >= 0.0001)
            return V / std::sqrt(SizeSq);
    }
}

// Mesh must not be null. Both outputs are world positions.
void GetMeshSegment(const UStaticMeshComponent* Mesh, FVector& OutBase, FVector& OutTip)
{
    FVector Min;
    FVector Max;
    Mesh->GetLocalBounds(Min, Max);
    const FVector Center = (Min + Max) * 0.5;
    const FVector Half = (Max - Min) * 0.5;
    // The scale serves just to pick the longest axis; Extent stays in local units because the
    // component transform applies the scale again below. Half sizes (10, 2, 4) under scale (1, 1,
    // 5) compare as 10, 2 and 20, so Z wins with a local extent of 4. Absolute values keep a
    // mirrored mesh from comparing as negative.
    const FVector Scale = Mesh->GetComponentScale().GetAbs();
    const double SX = Half.X * Scale.X;
    const double SY = Half.Y * Scale.Y;
    const double SZ = Half.Z * Scale.Z;
    FVector Extent;
    if (SX >= SY && SX >= SZ)
        Extent = FVector(Half.X, 0.0, 0.0);
    else if (SY >= SZ)
        Extent = FVector(0.0, Half.Y, 0.0);
    else
        Extent = FVector(0.0, 0.0, Half.Z);

    const FTransform& ToWorld = Mesh->GetComponentTransform();
    const FVector Plus = ToWorld.TransformPosition(Center + Extent);
    const FVector Minus = ToWorld.TransformPosition(Center - Extent);
    FVector Hand(0.0, 0.0, 0.0);
    if (const USceneComponent* Parent = Mesh->GetAttachParent())
        Hand = Parent->GetSocketLocation(Mesh->GetAttachSocketName());
    else if (const AActor* Owner = Mesh->GetOwner())
        Hand = Owner->GetActorLocation();
    // The end nearer the hand is the base; on a tie the plus end is the tip.
    if ((Minus - Hand).SizeSquared() <= (Plus - Hand).SizeSquared())
    {
        OutBase = Minus;
        OutTip = Plus;
    }
    else
    {
        OutBase = Plus;
        OutTip = Minus;
    }
}

UMorvekVfxDirector* UMorvekVfxDirector::Get(const UObject* WorldContext)
{
    return WorldContext ? GetWorldSubsystem<UMorvekVfxDirector>(WorldContext) : nullptr;
}

const FMorvekVfxTuning& UMorvekVfxDirector::GetTuning() const
{
    return UMorvekVfxConfig::GetTuning(GetWorld());
}

// Counts as not reduced when there is no world or no flow subsystem.
bool UMorvekVfxDirector::IsReducedEffects() const
{
    const UMorvekFlowSubsystem* Flow = GetWorld() ? UMorvekFlowSubsystem::Get(GetWorld()) : nullptr;
    return Flow && Flow->IsReducedEffects();
}

IMorvekScreenFeedback* UMorvekVfxDirector::GetScreenFeedback() const
{
    const FMorvekVfxSources& Sources = FMorvekVfxSources::Get();
    UWorld* World = GetWorld();
    return World && Sources.ScreenFeedback ? Sources.ScreenFeedback(*World) : nullptr;
}

void UMorvekVfxDirector::Tick(float InDeltaSeconds)
{
    UWorld* World = GetWorld();
    if (!World)
        return;
    const FMorvekVfxSources& Sources = FMorvekVfxSources::Get();
    FMorvekVfxPlayerView Player;
    // Without a player that has begun play, nothing below runs: Time, the view and the boss tracks
    // keep their last values and the field is not ticked.
    if (!Sources.Player || !Sources.Player(*World, Player) || !Player.Pawn || !Player.bHasBegunPlay)
        return;
    AMorvekVfxField* TheField = GetField();
    if (!TheField)
        return;

    const FMorvekVfxTuning& Tuning = GetTuning();
    // These members are filled before any effect runs, because the effects read them directly:
    // DrawStaggerStars uses Time, UpdateWeaponArc uses DeltaSeconds, and the boss effects use
    // SideWeight.
    Time = float(World->GetTimeSeconds());
    DeltaSeconds = InDeltaSeconds;
    CameraLocation = Player.CameraLocation;
    CameraRotation = Player.CameraRotation;
    // 1 is the full side view and 0 the full 3D view. A player without a Reality component counts
    // as side view.
    SideWeight = 1.0f - (Player.Reality ? Player.Reality->GetShiftBlend() : 0.0f);
    const double EyeDistance = (CameraLocation - (Player.Location + FVector(0.0, 0.0, 64.0))).Size();
    // Measured from a point 64 cm above the player's location: 1 up to 90 cm away, 0.5 at 205 cm,
    // 0 from 320 cm on. The second factor holds it at 0 in the full side view.
    FirstPersonWeight = (1.0f - float(FMath::SmoothStep(90.0, 320.0, EyeDistance))) * (1.0f - SideWeight);
    // DrawTelegraph counts this up during TickBossEffects, so it has to be cleared first.
    TelegraphsThisFrame = 0;
    CurrentPlayer = Player;

    if (!bWarmedUp)
    {
        bWarmedUp = true;
        WarmUp(Player);
    }

    TickPlayerEffects(Player, InDeltaSeconds);
    std::vector<FMorvekVfxBossView> Bosses;
    if (Sources.Bosses)
        Sources.Bosses(*World, Bosses);
    TickBossEffects(Player, Bosses, InDeltaSeconds);

    const FIntPoint Viewport = Sources.ViewportSize ? Sources.ViewportSize() : FIntPoint(1280, 720);
    const float Pixel = Sources.ArtPixelSize ? Sources.ArtPixelSize(*World) : 1.0f;
    // The upper limit keeps the half angle below 90 degrees, where the tangent below would run to
    // infinity.
    const float Fov = FMath::Clamp(Player.FieldOfView, 1.0f, 170.0f);
    FMorvekVfxView View;
    View.CameraLocation = CameraLocation;
    View.CameraRotation = CameraRotation;
    // World width of one art pixel per cm of depth. With a 90 degree view, 1280 pixels across and
    // Pixel at 1 this is 2 / 1280 = 0.0015625, so an art pixel covers about 1.6 cm at a depth of
    // 10 m. The floor of 16 avoids dividing by zero for an empty viewport.
    View.ArtPixelScale = std::tan(Fov * float(UE_PI) / 360.0f) * 2.0f * Pixel / float(std::max(Viewport.X, 16));
    View.TowardCamera = Tuning.SideViewTowardCamera * SideWeight;
    View.GlowIntensity = Tuning.GlowIntensity;
    View.FirstPersonWeight = FirstPersonWeight;
    View.FirstPersonGlow = Tuning.FirstPersonGlow;
    LastView = View;
    // The field ticks last, once the player and boss effects have handed over this frame's
    // particles and quads.
    TheField->TickField(InDeltaSeconds, View);
}

void UMorvekVfxDirector::WarmUp(const FMorvekVfxPlayerView& Player)
{
    // Nearly invisible, so the first real effect finds its materials and components ready.
    FMorvekVfxParticle P;
    P.Location = Player.Location;
    P.StartSize = P.EndSize = FVector2D(2.0, 2.0);
    P.StartColor = P.EndColor = FLinearColor(1.0f, 1.0f, 1.0f, 0.004f);
    P.Lifetime = 0.5f;
    P.FadePower = 0.0f;
    AddParticle(P);
    // The second particle differs just in this flag, so both of its settings are exercised.
    P.bSoftOnly = true;
    AddParticle(P);
    if (Field)
        Field->AddGhost(Player.Pawn, FLinearColor(0.0f, 0.0f, 0.0f, 1.0f), 0.5f, 0.0f, 0.0f);
}

void UMorvekVfxDirector::AddParticle(const FMorvekVfxParticle& Particle)
{
    if (Field)
        Field->AddParticle(Particle);
}

void UMorvekVfxDirector::AddFrameQuad(const FMorvekVfxParticle& Quad)
{
    if (Field)
        Field->AddFrameQuad(Quad);
}

void UMorvekVfxDirector::CountEffect(FName Effect)
{
    ++EffectCounts[Effect];
}

int32 UMorvekVfxDirector::GetEffectCount(FName Effect) const
{
    // A lookup with find leaves the map unchanged for an effect that was never counted, where
    // operator[] would insert an entry.
    const auto It = EffectCounts.find(Effect);
    return It == EffectCounts.end() ? 0 : It->second;
}

bool UMorvekVfxDirector::ShouldMuteWebEffects() const
{
    if (SideWeight <= 0.5f)
        return false;
    return GetTuning().SideWebEffects;
}

// Rounds Count * density to the nearest whole number, halved first under reduced effects. K works
// in half units: Count 16 at density 1 gives lrint(32.5) >> 1 = 16, or lrint(16.5) >> 1 = 8 when
// reduced; 5 reduced gives lrint(5.5) >> 1 = 3. The result is at least 1, even for a Count of
// zero.
int32 UMorvekVfxDirector::GetBurstCount(int32 Count) const
{
    const int32 K = IsReducedEffects() ? 1 : 2;
    const long N = std::lrint(double(Count) * GetTuning().ParticleDensity * K + 0.5) >> 1;
    return std::max(int32(N), 1);
}

void UMorvekVfxDirector::SpawnBurst(const FVector& Origin, const FVector& Direction, int32 Count, const FLinearColor& ColorA,
                                    const FLinearColor& ColorB, float Speed, float Spread, float FloorZ)
{
    if (!Field)
        return;
    const int32 N = GetBurstCount(Count);
    for (int32 I = 0; I < N; ++I)
    {
        FMorvekVfxParticle P;
        P.Location = Origin + RandomUnitVector() * 5.0;
        // Spread weighs a random unit vector against Direction: 0 follows Direction exactly, and
        // with a unit Direction a Spread of 1 keeps sparks within 90 degrees of it.
        const FVector Dir = (Direction + RandomUnitVector() * double(Spread)).GetSafeNormal();
        P.Velocity = Dir * double(Speed) * FMath::FRandRange(0.35, 1.0);
        P.Shape = EMorvekVfxShape::Spark;
        P.Facing = EMorvekVfxFacing::Axis;
        const double V = FMath::FRandRange(3.0, 5.5);
        P.StartSize = FVector2D(12.0, V);
        P.EndSize = FVector2D(5.0, 0.6 * V);
        // The colours alternate starting with ColorA, so an odd count has one more spark of
        // ColorA.
        const FLinearColor& Q = (I % 2) ? ColorB : ColorA;
        P.StartColor = FLinearColor(Q.R * 2.6f, Q.G * 2.6f, Q.B * 2.6f, 1.0f);
        P.EndColor = FLinearColor(Q.R * 1.3f, Q.G * 1.3f, Q.B * 1.3f, 0.0f);
        P.Lifetime = FMath::FRandRange(0.3f, 0.7f);
        P.Gravity = 950.0f;
        P.Drag = 1.3f;
        P.FadePower = 0.8f;
        P.StretchBySpeed = 0.04f;
        P.Softness = 0.3f;
        P.HaloShare = 1.0f;
        P.FloorZ = FloorZ;
        Field->AddParticle(P);
    }
}

// Returns false and leaves the outputs untouched when no usable sword mesh is found.
bool UMorvekVfxDirector::GetSwordSegment(AActor* Actor, FVector& OutBase, FVector& OutTip) const
{
    if (!Actor)
        return false;
    std::vector<UStaticMeshComponent*> Meshes;
    Actor->GetComponents(Meshes);
    const UStaticMeshComponent* Best = nullptr;
    int32 BestRank = 0;
    for (const UStaticMeshComponent* Mesh : Meshes)
    {
        if (!Mesh->GetStaticMesh() || !Mesh->IsVisible() || !Mesh->bRenderInMainPass || Mesh->bOwnerNoSee)
            continue;
        const FName Name = Mesh->GetFName();
        // Several sword meshes may be visible at once, so the name decides: RealSword beats
        // FirstPersonSwordMesh, which beats SwordMesh. Rank 0 never passes the strict comparison
        // below, so other meshes are ignored.
        const int32 Rank = Name == FName("RealSword") ? 3 : Name == FName("FirstPersonSwordMesh") ? 2 : Name == FName("SwordMesh") ? 1 : 0;
        if (Rank > BestRank)
        {
            Best = Mesh;
            BestRank = Rank;
        }
    }
    if (!Best)
        return false;
    GetMeshSegment(Best, OutBase, OutTip);
    return true;
}

// Falls back in steps: the sprite's own tip while the sprite dominates, then the visible sword
// mesh, then a point 130 cm above the player's location, so callers get a usable point even
// without a sword.
FVector UMorvekVfxDirector::GetSwordTip(const FMorvekVfxPlayerView& Player) const
{
    if (Player.bSpriteLoaded && Player.SpriteSideWeight > 0.5f)
        return Player.SpriteSwordTip;
    FVector Base;
    FVector Tip;
    if (GetSwordSegment(Player.Pawn, Base, Tip))
        return Tip;
    return Player.Location + FVector(0.0, 0.0, 130.0);
}

FVector UMorvekVfxDirector::GetHeadPosition(AActor* Actor) const
{
    // No skeletal figures in this engine: the raised root stands in for the head bone.
    if (!Actor || !Actor->GetRootComponent())
        return FVector(0.0, 0.0, 0.0);
    const UCapsuleComponent* Capsule = Actor->FindComponentByClass<UCapsuleComponent>();
    // The 40 cm minimum used below also covers an actor without a capsule. A capsule of half
    // height 88 puts the head 88 cm above the actor's location.
    const float HalfHeight = Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 0.0f;
    return Actor->GetActorLocation() + FVector(0.0, 0.0, std::max(HalfHeight, 40.0f));
}

bool UMorvekVfxDirector::GetWeaponSweep(AActor* Wielder, FVector& OutBase, FVector& OutTip) const
{
    if (!Wielder)
        return false;
    std::vector<UStaticMeshComponent*> Meshes;
    Wielder->GetComponents(Meshes);
    bool bFound = false;
    for (const UStaticMeshComponent* Mesh : Meshes)
    {
        if (!IsAxeOrFork(Mesh))
            continue;
        FVector Base;
        FVector Tip;
        GetMeshSegment(Mesh, Base, Tip);
        // Of several weapons the one whose tip is highest wins. The outputs are written just for a
        // match, so they stay untouched when the result is false.
        if (!bFound || Tip.Z > OutTip.Z)
        {
            OutBase = Base;
            OutTip = Tip;
            bFound = true;
        }
    }
    return bFound;
}

// Goes by the component's name, not by its mesh asset: renaming a weapon component can drop it
// from both GetWeaponSweep and UpdateWeaponArc.
bool UMorvekVfxDirector::IsAxeOrFork(const UStaticMeshComponent* Mesh)
{
    if (!Mesh || !Mesh->GetStaticMesh() || !Mesh->IsVisible())
        return false;
    const FString& Name = Mesh->GetName();
    return Str::Contains(Name, "Axe", true) || Str::Contains(Name, "Fork", true);
}
