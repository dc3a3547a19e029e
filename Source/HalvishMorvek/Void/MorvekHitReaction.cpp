/*
 * Answers a sword strike on a prop with a sound for its material and one reaction: nothing more,
 * candles going out, meshes flying apart, or sparks. OnSwordHit starts the reaction and
 * TickComponent ends it. For a cut, an AMorvekHitPieces actor stands in for the hidden targets
 * until the tick finds it done, shows them again and destroys it. For candles, SetUpCandles has to
 * run before the first strike, because SetCandles and the tick work on the flame slots and lights
 * it records. Puffs and sparks go to the field held by the effects director and are dropped when
 * there is none.
 */
#include "Void/MorvekHitReaction.h"

#include "Void/MorvekHitPieces.h"

#include "Audio/MorvekAudio.h"
#include "Effects/MorvekVfxField.h"
#include "Effects/MorvekVfxParticle.h"
#include "EffectsDirector/MorvekVfxDirector.h"
#include "Meshes/MorvekRuntimeMaterials.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/StaticMesh.h"
#include "Core/Math/MathUtility.h"
#include "Core/Strings.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

namespace
{
float Rand01()
{
    return float(FMath::Rand15()) / 32767.0f;
}

// Draws points in the cube from -1 to 1 and keeps the first inside the unit ball, so no direction
// is favoured. Points within 0.01 of the centre are refused as well.
FVector RandUnitBallPoint()
{
    for (;;)
    {
        const FVector V(FMath::Rand15() / 16383.5 - 1.0, FMath::Rand15() / 16383.5 - 1.0, FMath::Rand15() / 16383.5 - 1.0);
        const double S = V.SizeSquared();
        if (S >= 1e-4 && S <= 1.0)
            return V;
    }
}

bool NamesFlame(const FString& Name)
{
    return Str::Contains(Name, "flame", true) || Str::Contains(Name, "fire", true);
}
}

// There is no default case; a value outside the list ends at NAME_None.
FName GetVoidHitCue(EMorvekHitMaterial Material)
{
    switch (Material)
    {
    case EMorvekHitMaterial::Wood: return FName("void_hit_wood");
    case EMorvekHitMaterial::Metal: return FName("void_hit_metal");
    case EMorvekHitMaterial::Glass: return FName("void_hit_glass");
    case EMorvekHitMaterial::Ceramic: return FName("void_hit_ceramic");
    case EMorvekHitMaterial::Cloth: return FName("void_hit_cloth");
    case EMorvekHitMaterial::Stone: return FName("void_hit_stone");
    case EMorvekHitMaterial::Paper: return FName("void_hit_paper");
    case EMorvekHitMaterial::Shell: return FName("player_sword_hit_shell");
    }
    return NAME_None;
}

MORVEK_IMPLEMENT_CLASS(UMorvekHitReaction, CLASS_None)
{
    MORVEK_PROPERTY(Material);
    MORVEK_PROPERTY(React);
    MORVEK_PROPERTY(RelightSeconds);
    MORVEK_PROPERTY(HoverSeconds);
    MORVEK_PROPERTY(ReformSeconds);
    MORVEK_PROPERTY(Targets);
    MORVEK_PROPERTY(AlsoHide);
    MORVEK_PROPERTY(FlameMaterials);
    MORVEK_PROPERTY(NoFlame);
    MORVEK_PROPERTY(CandleLights);
}

UMorvekHitReaction::UMorvekHitReaction()
{
    PrimaryComponentTick.bCanEverTick = true;
}

void UMorvekHitReaction::PlayCue(FName Cue, const FVector& At) const
{
    if (UMorvekAudio* Audio = UMorvekAudio::Get(this))
        Audio->PlayCueAtLocation(this, Cue, At);
}

// Returns the material's cue, or NAME_None when the strike is ignored because the pieces of an
// earlier one are still out. Ignored strikes make no sound and do not raise HitCount.
FName UMorvekHitReaction::OnSwordHit(const FVector& HitPoint, const FVector& Facing)
{
    if (Pieces.IsValid())
        return NAME_None;
    ++HitCount;
    const FName Cue = GetVoidHitCue(Material);
    PlayCue(Cue, HitPoint);

    switch (React)
    {
    case EMorvekHitReact::Sound:
        break;
    case EMorvekHitReact::CandlesOut:
        if (!bCandlesOut)
            SetCandles(false);
        RelightClock = 0.0f;   // striking dark candles restarts their wait
        break;
    case EMorvekHitReact::Break:
    case EMorvekHitReact::Shatter:
    case EMorvekHitReact::Slice:
    {
        std::vector<UStaticMeshComponent*> Sources;
        for (UPrimitiveComponent* Target : Targets)
            if (UStaticMeshComponent* Mesh = Cast<UStaticMeshComponent>(Target))
                Sources.push_back(Mesh);
        AActor* Owner = GetOwner();
        UWorld* World = Owner ? Owner->GetWorld() : nullptr;
        if (!Sources.empty() && World)
        {
            FActorSpawnParameters Always;
            // The actor appears right where the prop stands, so an overlap must not stop the
            // spawn.
            Always.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
            if (AMorvekHitPieces* Spawned = World->SpawnActor<AMorvekHitPieces>(Sources[0]->GetComponentLocation(), FRotator(0.0, 0.0, 0.0), Always))
            {
                Spawned->HoverSeconds = HoverSeconds;
                Spawned->ReformSeconds = ReformSeconds;
                // HitCount makes each strike break the prop differently, and the unique ID sets
                // apart props struck equally often.
                Spawned->Cut(Sources, React, Facing, uint32(HitCount) * 977u + uint32(GetUniqueID()));
                Pieces = Spawned;
                // Hidden only once the pieces exist. Cut has already placed them at home, and if
                // the spawn fails the prop stays in view.
                SetTargetsVisible(false);
            }
            if (React == EMorvekHitReact::Break)
                for (int32 I = 0; I < 5; ++I)
                    AddPuff(HitPoint + RandomUnitVector() * 20.0, FLinearColor(0.35f, 0.3f, 0.26f, 0.45f), 40.0f, 30.0f, 1.2f);
        }
        // Plays on top of the material cue, even when no pieces were spawned.
        PlayCue(React == EMorvekHitReact::Break ? FName("void_hit_break")
                                                : (React == EMorvekHitReact::Shatter ? FName("void_hit_shatter") : FName("void_hit_slice")),
                HitPoint);
        break;
    }
    case EMorvekHitReact::Sparks:
    {
        const FVector N = Facing.SizeSquared() > 1e-8 ? Facing.GetSafeNormal() : FVector::ZeroVector;
        // The larger burst flies back against Facing and upwards, the smaller one carries on
        // through. For Facing (1, 0, 0) the directions are (-1, 0, 0.5) and (1, 0, 0.3).
        AddSparks(HitPoint, FVector(-N.X, -N.Y, 0.5 - N.Z), 18, FLinearColor(1.0f, 0.9f, 0.6f, 1.0f), FLinearColor(1.0f, 0.6f, 0.15f, 1.0f), 700.0f, 0.9f);
        AddSparks(HitPoint, FVector(N.X, N.Y, N.Z + 0.3), 8, FLinearColor(1.0f, 0.95f, 0.8f, 1.0f), FLinearColor(1.0f, 0.5f, 0.1f, 1.0f), 450.0f, 1.0f);
        ++SparkCount;
        break;
    }
    }
    return Cue;
}

void UMorvekHitReaction::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    // The finished actor must be destroyed here, since it only hides itself. Its location is read
    // first, as the place for the cue when there is no first target, and clearing Pieces lets the
    // next strike through.
    if (AMorvekHitPieces* Current = Pieces.Get(); Current && Current->bDone)
    {
        SetTargetsVisible(true);
        ++ReformCount;
        UPrimitiveComponent* First = Targets.empty() ? nullptr : Targets[0].Get();
        PlayCue(FName("void_hit_reform_lock"), First ? First->GetBounds().Origin : Current->GetActorLocation());
        Current->Destroy();
        Pieces = nullptr;
    }
    if (React != EMorvekHitReact::CandlesOut)
        return;
    if (bCandlesOut)
    {
        RelightClock += DeltaTime;
        if (RelightSeconds <= RelightClock)
            SetCandles(true);
    }
    // Light drops to zero at once but returns at 2.5 a second, so relit candles take 0.4 s to
    // reach full brightness.
    CandleLevel = bCandlesOut ? 0.0f : std::min(1.0f, CandleLevel + 2.5f * DeltaTime);
    for (UPointLightComponent* Light : CandleLights)
        if (Light)
            Light->SetIntensity(0.9f * CandleLevel);
    TickSmoke(DeltaTime);
}

// Puffs from every wick for 1.6 s after SetCandles has zeroed SmokeClock. The first call always
// puffs; later ones do so only when the clock has entered a new step.
void UMorvekHitReaction::TickSmoke(float DeltaSeconds)
{
    if (SmokeClock >= 1.6f)
        return;
    // The step number rises about every 0.09 s: a clock of 0.05 gives 0 and 0.1 gives 1. This
    // keeps the puff rate independent of the frame rate, though a frame spanning several steps
    // still emits one set.
    auto Step = [](float Clock) { return int32(std::floor(std::round(22.222f * Clock - 0.5f) / 2.0f)); };
    const bool bFirst = SmokeClock == 0.0f;
    const int32 Before = Step(SmokeClock);
    SmokeClock += DeltaSeconds;
    if (!bFirst && Step(SmokeClock) == Before)
        return;
    // The starting alpha falls from 0.35 to 0 at 1.6 s, so the trail thins out instead of stopping
    // short.
    for (int32 I = 0; I < WickCount; ++I)
        AddPuff(GetWickPoint(I), FLinearColor(0.55f, 0.55f, 0.58f, 0.35f - 0.21875f * SmokeClock), 7.0f, 38.0f, 1.4f);
}

// Run once, after Targets is filled: it appends to FlameMaterials and CandleLights and remembers
// the lit materials for SetCandles to put back.
void UMorvekHitReaction::SetUpCandles()
{
    if (React != EMorvekHitReact::CandlesOut)
        return;
    NoFlame = MakeVfxMaterial(this, FLinearColor(0.0f, 0.0f, 0.0f, 1.0f), 0.0f, 0.0f, true);
    const UStaticMeshComponent* FirstMesh = Targets.empty() ? nullptr : Cast<UStaticMeshComponent>(Targets[0].Get());
    WickCount = 3;
    if (FirstMesh && FirstMesh->GetStaticMesh())
    {
        const FVector Half = GetMeshLocalBounds(FirstMesh).GetExtent();
        // A holder wider than 16 cm in local X or Y counts as three wicks, a smaller one as one.
        // Without a mesh the count stays 3.
        WickCount = (Half.X > 8.0 || Half.Y > 8.0) ? 3 : 1;
    }
    FlameSlots.assign(Targets.size(), {});
    for (size_t T = 0; T < Targets.size(); ++T)
    {
        UStaticMeshComponent* Mesh = Cast<UStaticMeshComponent>(Targets[T].Get());
        if (!Mesh || !Mesh->GetStaticMesh())
            continue;
        const std::vector<FName> SlotNames = Mesh->GetMaterialSlotNames();
        for (int32 J = 0; J < Mesh->GetNumMaterials(); ++J)
        {
            UMaterialInterface* Current = Mesh->GetMaterial(J);
            // Material and slot name are joined, so either one can mark the slot as a flame.
            const FString Tested = (Current ? Current->GetName() : FString()) +
                                   (size_t(J) < SlotNames.size() ? SlotNames[size_t(J)].ToString() : FString());
            if (!NamesFlame(Tested))
                continue;
            FlameSlots[T].push_back(J);
            // One flat list in target and slot order, parallel to FlameSlots. With slots {1} on
            // target 0 and {0, 2} on target 1, entry 2 belongs to target 1, slot 2.
            FlameMaterials.push_back(Current);
        }
        AActor* Owner = GetOwner();
        if (!Owner)
            continue;
        UPointLightComponent* Light = NewObject<UPointLightComponent>(Owner);
        Light->SetMobility(EComponentMobility::Movable);
        Light->SetupAttachment(Mesh);
        Light->SetIntensity(0.9f);
        Light->SetAttenuationRadius(240.0f);
        Light->SetLightColor(FLinearColor(1.0f, 0.72f, 0.38f, 1.0f));
        Light->SetCastShadows(false);
        const FBox Box = GetMeshLocalBounds(Mesh);
        const FVector C = Box.GetCenter();
        // The light sits at 95% of the box height: for a box from 0 to 20 that is 10 + 9 = 19.
        Light->SetRelativeLocation(FVector(C.X, C.Y, C.Z + 0.45 * (Box.Max.Z - Box.Min.Z)));
        Light->RegisterComponent();
        CandleLights.push_back(Light);
    }
}

// Swaps the flame slots between their own materials and NoFlame, walking them in the order
// SetUpCandles recorded. The lights are left to TickComponent, which follows bCandlesOut.
void UMorvekHitReaction::SetCandles(bool bLit)
{
    bCandlesOut = !bLit;
    size_t Index = 0;
    for (size_t T = 0; T < Targets.size() && T < FlameSlots.size(); ++T)
        for (const int32 Slot : FlameSlots[T])
        {
            if (Index >= FlameMaterials.size())
                break;
            if (UStaticMeshComponent* Mesh = Cast<UStaticMeshComponent>(Targets[T].Get()))
                Mesh->SetMaterial(Slot, bLit ? FlameMaterials[Index].Get() : NoFlame.Get());
            // Advances even when the mesh is gone, or the remaining slots would get the wrong
            // materials.
            ++Index;
        }
    if (bLit)
    {
        ++RelightCount;
        PlayCue(FName("void_lantern_light"), GetWickPoint(WickCount / 2));
    }
    else
    {
        SmokeClock = 0.0f;
        PlayCue(FName("void_candle_out"), GetWickPoint(WickCount / 2));
    }
}

// Only Targets are checked, not AlsoHide. Null targets are skipped, so a prop without targets
// counts as whole when no pieces are out.
bool UMorvekHitReaction::IsWhole() const
{
    if (Pieces.IsValid())
        return false;
    for (const UPrimitiveComponent* Target : Targets)
        if (Target && !Target->IsVisible())
            return false;
    return true;
}

// AlsoHide holds parts that vanish and return with the targets but are not cut into pieces.
void UMorvekHitReaction::SetTargetsVisible(bool bVisible)
{
    for (UPrimitiveComponent* Target : Targets)
        if (Target)
            Target->SetVisibility(bVisible, true);
    for (UPrimitiveComponent* Other : AlsoHide)
        if (Other)
            Other->SetVisibility(bVisible, true);
}

FVector UMorvekHitReaction::GetWickPoint(int32 Index) const
{
    const UStaticMeshComponent* Mesh = Targets.empty() ? nullptr : Cast<UStaticMeshComponent>(Targets[0].Get());
    if (!Mesh)
    {
        const AActor* Owner = GetOwner();
        return Owner ? Owner->GetActorLocation() : FVector::ZeroVector;
    }
    const FBox Box = GetMeshLocalBounds(Mesh);
    const FVector C = Box.GetCenter(), H = Box.GetExtent();
    FVector Local(C.X, C.Y, Box.Max.Z - 2.0);
    if (WickCount >= 2)
    {
        if (H.X >= H.Y)
            Local.X += (Index - 1) * 0.86 * H.X;
        else
            Local.Y += (Index - 1) * 0.86 * H.Y;
    }
    return Mesh->GetComponentTransform().TransformPosition(Local);
}

void UMorvekHitReaction::AddPuff(const FVector& Location, const FLinearColor& Color, float Size, float RiseSpeed, float Lifetime)
{
    UMorvekVfxDirector* Director = UMorvekVfxDirector::Get(this);
    AMorvekVfxField* Field = Director ? Director->GetField() : nullptr;
    if (!Field)
        return;
    FMorvekVfxParticle P;
    P.Location = Location;
    // Scales the 15-bit random value to a sideways drift between -6 and 6.
    const float U1 = FMath::Rand15() * 0.000366222f - 6.0f;
    const float U2 = FMath::Rand15() * 0.000366222f - 6.0f;
    P.Velocity = FVector(U1, U2, RiseSpeed);
    // A puff grows from half its nominal size to 1.6 times it while fading out: Size 40 goes from
    // 20 to 64.
    P.StartSize = FVector2D(Size / 2.0, Size / 2.0);
    P.EndSize = FVector2D(1.6 * Size, 1.6 * Size);
    P.StartColor = Color;
    P.EndColor = FLinearColor(Color.R, Color.G, Color.B, 0.0f);
    P.Lifetime = Lifetime;
    P.Drag = 0.6f;
    P.FadePower = 1.3f;
    P.FadeIn = 0.08f;
    P.Shape = EMorvekVfxShape::Dot;
    P.bSoftOnly = true;
    Field->AddParticle(P);
}

// Direction is not normalised first, so its length counts against Spread: the longer it is, the
// tighter the cone.
void UMorvekHitReaction::AddSparks(const FVector& Location, const FVector& Direction, int32 Count, const FLinearColor& ColorEven,
                                   const FLinearColor& ColorOdd, float Speed, float Spread)
{
    UMorvekVfxDirector* Director = UMorvekVfxDirector::Get(this);
    AMorvekVfxField* Field = Director ? Director->GetField() : nullptr;
    if (!Field)
        return;
    for (int32 I = 0; I < Count; ++I)
    {
        FMorvekVfxParticle P;
        P.Location = Location + RandUnitBallPoint() * 5.0;
        const FVector Heading = (Direction + RandUnitBallPoint() * double(Spread)).GetSafeNormal();
        // Each spark gets 35 to 100% of Speed, so 700 gives 245 to 700 and the burst does not
        // spread as an even shell.
        P.Velocity = Heading * double(Speed * (0.35f + 0.65f * Rand01()));
        const float L = 3.0f + 2.5f * Rand01();
        P.StartSize = FVector2D(12.0, L);
        P.EndSize = FVector2D(5.0, 0.6 * L);
        const FLinearColor& Base = I % 2 == 0 ? ColorEven : ColorOdd;
        // The colour is pushed above 1 to start overbright, then falls to half that strength as
        // the alpha fades to 0.
        P.StartColor = FLinearColor(2.6f * Base.R, 2.6f * Base.G, 2.6f * Base.B, 1.0f);
        P.EndColor = FLinearColor(1.3f * Base.R, 1.3f * Base.G, 1.3f * Base.B, 0.0f);
        P.Lifetime = 0.3f + 0.4f * Rand01();
        P.Gravity = 950.0f;
        P.Drag = 1.3f;
        P.FadePower = 0.8f;
        P.StretchBySpeed = 0.04f;
        P.FloorZ = 2.0f;
        P.Softness = 0.3f;
        P.Shape = EMorvekVfxShape::Spark;
        P.bSoftOnly = false;
        Field->AddParticle(P);
    }
}
