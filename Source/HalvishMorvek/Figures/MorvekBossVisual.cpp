/*
 * Builds the boss's visible body out of parts named by visual slots and fits attack clips to the
 * attack's timeline. BeginPlay makes a visual root under the boss, hangs the skinned figure on it
 * and stops there if the figure does not load. After that it adds clips, axes, lights, a strike
 * crack, an umbrella and legs, some of which can be missing on their own. Rest transforms are
 * recorded while building, once the slot has set them, as the base for later movement. Apart from
 * the building, attack clips are cached by id and timeline time is mapped to clip time so that
 * strikes land on hits.
 */
#include "Figures/MorvekBossVisual.h"

#include "Anim/AnimSequence.h"
#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/StaticMesh.h"
#include "Boss/MorvekAttackData.h"
#include "Boss/MorvekAttackShapes.h"
#include "Boss/MorvekBoss.h"
#include "Core/Strings.h"
#include "Figures/MorvekLookAnimInstance.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/SkeletalMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"
#include "Meshes/MorvekVisuals.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include <algorithm>
#include <cmath>

namespace
{
// The light is attached to Root, but its location is absolute, so it does not travel with the boss
// and has to be placed in world space. It lights only what is in channel 1 and casts no shadows.
// Registration comes last, when the settings are complete.
UPointLightComponent* MakeLight(AActor& Owner, USceneComponent* Root, const char* Name, const FLinearColor& Color, float Candelas)
{
    auto* Light = NewObject<UPointLightComponent>(&Owner, FName(Name));
    Light->SetupAttachment(Root);
    Light->SetUsingAbsoluteLocation(true);
    Light->SetIntensityUnits(ELightUnits::Candelas);
    Light->SetIntensity(Candelas);
    Light->SetLightColor(Color, true);
    Light->SetAttenuationRadius(1400.0f);
    Light->SetSourceRadius(40.0f);
    Light->SetCastShadows(false);
    Light->SetLightingChannels(false, true, false);
    Light->RegisterComponent();
    return Light;
}

}

MORVEK_IMPLEMENT_CLASS(UMorvekBossVisual, CLASS_None)
{
    MORVEK_PROPERTY(SideViewTurnDegrees);
    MORVEK_PROPERTY(CanopyTiltDegrees);
    MORVEK_PROPERTY(CanopyLiftCm);
    MORVEK_PROPERTY(TopBlurOpacity);
    MORVEK_PROPERTY(CanopyPivotDropCm);
    MORVEK_PROPERTY(MotionLeanDegrees);
    MORVEK_PROPERTY(MotionStretch);
    MORVEK_PROPERTY(LegEmergeSeconds);
    MORVEK_PROPERTY(LegStaggerSeconds);
    MORVEK_PROPERTY(LegRiseCm);
    MORVEK_PROPERTY(HeadYawLimit);
    MORVEK_PROPERTY(HeadPitchLimit);
    MORVEK_PROPERTY(HeadTurnSpeed);
    MORVEK_PROPERTY(KeyLightCandelas);
    MORVEK_PROPERTY(TopLightCandelas);
    MORVEK_PROPERTY(KeyLightColor);
    MORVEK_PROPERTY(RimLightCandelas);
    MORVEK_PROPERTY(RimLightColor);
    MORVEK_PROPERTY(WeightShiftCm);
    MORVEK_PROPERTY(WeightShiftDegrees);
    MORVEK_PROPERTY(WeightShiftSeconds);
    MORVEK_PROPERTY(FlinchCm);
    MORVEK_PROPERTY(FlinchDegrees);
    MORVEK_PROPERTY(CrouchSquash);
    MORVEK_PROPERTY(AxeGlowStrength);
    MORVEK_PROPERTY(StrikeCueLeadSeconds);
    MORVEK_PROPERTY(StrikeCrackRaiseCm);
    MORVEK_PROPERTY(StrikeCrackForwardCm);
    MORVEK_PROPERTY(StrikeCrackSize);
    MORVEK_PROPERTY(WhirlTiltDegrees);
    MORVEK_PROPERTY(WhirlRingOpacity);
    MORVEK_PROPERTY(Idle);
    MORVEK_PROPERTY(Stagger);
    MORVEK_PROPERTY(Defeat);
    MORVEK_PROPERTY(DefaultAttack);
    MORVEK_PROPERTY(VisualRoot);
    MORVEK_PROPERTY(AxeRight);
    MORVEK_PROPERTY(AxeLeft);
    MORVEK_PROPERTY(AxeGlow);
    MORVEK_PROPERTY(LegPivots);
    MORVEK_PROPERTY(KeyLight);
    MORVEK_PROPERTY(TopLight);
    MORVEK_PROPERTY(RimLight);
    MORVEK_PROPERTY(UmbrellaRoot);
    MORVEK_PROPERTY(Canopy);
    MORVEK_PROPERTY(CanopyPole);
    MORVEK_PROPERTY(StrikeCrack);
    MORVEK_PROPERTY(StrikeCrackGlow);
}

UMorvekBossVisual::UMorvekBossVisual() = default;

// ---- Building ----------------------------------------------------------------------------------

void UMorvekBossVisual::BeginPlay()
{
    UMorvekFigureVisual::BeginPlay();
    auto* Boss = Cast<AMorvekBoss>(GetOwner());
    if (!Boss || !UMorvekVisuals::Get(this) || !Boss->GetRootComponent())
        return;
    USceneComponent* BossRoot = Boss->GetRootComponent();
    // A root of its own between the boss and the figure lets figure, umbrella and legs move as one
    // without moving the boss's root. The lights and the strike crack hang on the boss's root
    // instead.
    VisualRoot = NewObject<USceneComponent>(Boss, FName("BossVisualRoot"));
    VisualRoot->SetupAttachment(BossRoot);
    VisualRoot->RegisterComponent();
    auto* Figure = NewObject<USkeletalMeshComponent>(Boss, FName("BossFigure"));
    Figure->SetupAttachment(VisualRoot.Get());
    Figure->RegisterComponent();
    // On failure the new component is removed and bReady is not set. The boss's own body has not
    // been hidden yet, so it remains as the fallback.
    if (!UseSlotFigure(Figure, FName("Boss.Figure")))
    {
        Figure->DestroyComponent();
        return;
    }
    // Says that the figure is in place, not that every part is: the canopy, crack, glow materials
    // and clips below can still be missing, so each needs its own check.
    bReady = true;
    Body->SetAnimInstanceClass(UMorvekLookAnimInstance::StaticClass());
    // Makes the body tick after this component, so that pose values set here reach the animation
    // in the same frame and not one frame late.
    Body->AddTickPrerequisiteComponent(this);
    // Read after the slot has set up the figure, so these hold its placed location and scale;
    // reading them earlier would lose the slot's values.
    BodyRestLocation = Body->GetRelativeLocation();
    BodyRestScale = Body->GetRelativeScale3D();
    Boss->SetBodyHidden(true);

    Idle = LoadClip(FName("Boss.Anim.Idle"));
    Stagger = LoadClip(FName("Boss.Anim.Stagger"));
    Defeat = LoadClip(FName("Boss.Anim.Defeat"));
    DefaultAttack = LoadClip(FName("Boss.Anim.Attack"));

    UMorvekVisuals* Visuals = UMorvekVisuals::Get(this);
    AxeRight = AttachSlotMesh(FName("Boss.AxeRight"), FName("BossAxeRight"));
    AxeLeft = AttachSlotMesh(FName("Boss.AxeLeft"), FName("BossAxeLeft"));
    FMorvekVisualSlot Entry;
    // Entry is shared by both lookups and read only when a lookup succeeds; otherwise the axe
    // scale keeps its previous value.
    if (Visuals->FindSlot(FName("Boss.AxeRight"), Entry))
        AxeRightScale = FVector(Entry.Scale, Entry.Scale, Entry.Scale);
    if (Visuals->FindSlot(FName("Boss.AxeLeft"), Entry))
        AxeLeftScale = FVector(Entry.Scale, Entry.Scale, Entry.Scale);

    KeyLight = MakeLight(*Boss, BossRoot, "BossKeyLight", KeyLightColor, KeyLightCandelas);
    RimLight = MakeLight(*Boss, BossRoot, "BossRimLight", RimLightColor, RimLightCandelas);
    TopLight = MakeLight(*Boss, BossRoot, "BossTopLight", FLinearColor(1.0f, 0.74f, 0.48f, 1.0f), 0.0f);
    // Unlike the other two lights, this one also reaches channel 0. It has a shorter radius and
    // starts hidden at zero candelas, so it adds nothing until both its intensity and visibility
    // are raised.
    TopLight->SetLightingChannels(true, true, false);
    TopLight->SetAttenuationRadius(900.0f);
    TopLight->SetVisibility(false);

    // The axes and the strike crack each get their own instance of the telegraph material, so a
    // parameter changed on one does not show on the other. AxeGlow stays unset when the material
    // is missing.
    if (UMaterialInterface* Telegraph = LoadAttackMaterial(false))
        AxeGlow = UMaterialInstanceDynamic::Create(Telegraph, this);

    // These builders use the visuals object without testing it, relying on the check at the top of
    // BeginPlay. The umbrella and legs also need VisualRoot to exist already.
    BuildStrikeCrack();
    BuildUmbrella();
    BuildLegs(*VisualRoot);
}

void UMorvekBossVisual::BuildStrikeCrack()
{
    AActor* Boss = GetOwner();
    StrikeCrack = NewObject<UStaticMeshComponent>(Boss, FName("BossStrikeCrack"));
    StrikeCrack->SetupAttachment(Boss->GetRootComponent());
    // With location, rotation and scale all absolute, a crack placed in the world stays there
    // while the boss moves or turns.
    StrikeCrack->SetUsingAbsoluteLocation(true);
    StrikeCrack->SetUsingAbsoluteRotation(true);
    StrikeCrack->SetUsingAbsoluteScale(true);
    StrikeCrack->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    StrikeCrack->SetCastShadow(false);
    StrikeCrack->RegisterComponent();
    // Without a mesh the component is destroyed and the pointer cleared, so a null StrikeCrack
    // means there is no crack to show.
    if (!UMorvekVisuals::Get(this)->LoadSlotMesh(StrikeCrack.Get(), FName("Boss.Fracture")))
    {
        StrikeCrack->DestroyComponent();
        StrikeCrack = nullptr;
        return;
    }
    // Because the transform is absolute, these relative values are world values and do not include
    // the boss's own scale or rotation.
    StrikeCrackRestScale = StrikeCrack->GetRelativeScale3D();
    StrikeCrackRestRotation = StrikeCrack->GetRelativeRotation();
    if (UMaterialInterface* Telegraph = LoadAttackMaterial(false))
    {
        StrikeCrackGlow = UMaterialInstanceDynamic::Create(Telegraph, this);
        StrikeCrack->SetOverlayMaterial(StrikeCrackGlow.Get());
    }
    StrikeCrack->SetVisibility(false);
}

void UMorvekBossVisual::BuildUmbrella()
{
    AActor* Boss = GetOwner();
    UMorvekVisuals* Visuals = UMorvekVisuals::Get(this);
    UmbrellaRoot = NewObject<USceneComponent>(Boss, FName("BossUmbrella"));
    UmbrellaRoot->SetupAttachment(VisualRoot.Get());
    UmbrellaRoot->RegisterComponent();
    Canopy = NewObject<UStaticMeshComponent>(Boss, FName("BossCanopy"));
    Canopy->SetupAttachment(UmbrellaRoot.Get());
    Canopy->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Canopy->RegisterComponent();
    // If the mesh is missing, the empty umbrella root remains, but no pole is made and the canopy
    // measurements are not written.
    if (!Visuals->LoadSlotMesh(Canopy.Get(), FName("Boss.Canopy")))
    {
        Canopy->DestroyComponent();
        Canopy = nullptr;
        return;
    }
    // Moves the pivot below the canopy without moving the canopy itself. With the slot at Z 300
    // and a drop of 40, the root goes to 260 and the canopy sits 40 above it, again at 300.
    // Tilting the root then swings the canopy around the lower point.
    const FVector At = Canopy->GetRelativeLocation();
    UmbrellaRootRest = FVector(At.X, At.Y, At.Z - CanopyPivotDropCm);
    UmbrellaRoot->SetRelativeLocation(UmbrellaRootRest);
    CanopyRestLocation = FVector(0.0, 0.0, CanopyPivotDropCm);
    Canopy->SetRelativeLocation(CanopyRestLocation);
    CanopyRestRotation = Canopy->GetRelativeRotation();
    CanopyRestScale = Canopy->GetRelativeScale3D();
    if (UStaticMesh* Mesh = Canopy->GetStaticMesh())
    {
        const FMeshBounds B = Mesh->GetBounds();
        const FTransform Rest(CanopyRestRotation, CanopyRestLocation, CanopyRestScale);
        FVector Min(1e30, 1e30, 1e30), Max(-1e30, -1e30, -1e30);
        // The three low bits of K choose the sign per axis: K = 5 gives +X, -Y, +Z. All eight
        // corners are transformed because under rotation any of them can become the outermost.
        for (int32 K = 0; K < 8; ++K)
        {
            const FVector Corner = B.Origin + FVector((K & 1) ? B.BoxExtent.X : -B.BoxExtent.X,
                                                     (K & 2) ? B.BoxExtent.Y : -B.BoxExtent.Y,
                                                     (K & 4) ? B.BoxExtent.Z : -B.BoxExtent.Z);
            const FVector P = Rest.TransformPosition(Corner);
            Min = FVector(std::min(Min.X, P.X), std::min(Min.Y, P.Y), std::min(Min.Z, P.Z));
            Max = FVector(std::max(Max.X, P.X), std::max(Max.Y, P.Y), std::max(Max.Z, P.Z));
        }
        // Heights are relative to the umbrella root, not the world. The radius is half the wider
        // side, so a canopy 200 by 160 gives 100.
        CanopyTopZ = float(Max.Z);
        CanopyBottomZ = float(Min.Z);
        CanopyRadius = float(std::max(Max.X - Min.X, Max.Y - Min.Y) * 0.5);
    }
    CanopyPole = NewObject<UStaticMeshComponent>(Boss, FName("BossCanopyPole"));
    CanopyPole->SetupAttachment(UmbrellaRoot.Get());
    CanopyPole->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    CanopyPole->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cylinder.Cylinder")));
    CanopyPole->SetMaterial(0, LoadObject<UMaterialInterface>(nullptr, TEXT("/Engine/BasicShapes/BasicShapeMaterial.BasicShapeMaterial")));
    // Absolute scale keeps the pole's thickness and length fixed whatever the scale of its
    // parents; its location still follows the umbrella.
    CanopyPole->SetUsingAbsoluteScale(true);
    CanopyPole->SetWorldScale3D(FVector(0.16, 0.16, 4.2));
    // Puts the pole's origin 55 scaled units under the canopy's: with a drop of 40 and a canopy
    // scale of 1 it lies at -15, just below the pivot.
    CanopyPole->SetRelativeLocation(FVector(0.0, 0.0, CanopyPivotDropCm - 55.0 * CanopyRestScale.Z));
    CanopyPole->RegisterComponent();
    if (UMaterialInstanceDynamic* Pole = CanopyPole->CreateDynamicMaterialInstance(0))
        Pole->SetVectorParameterValue("Color", FLinearColor(1.0f, 0.71f, 0.29f, 1.0f));
}

// Makes up to eight legs, four on each side, each on a pivot at the same offset. The tables give
// pitch, yaw and size for each leg of a side, and Side mirrors the yaw: the first leg has pitch 12
// and yaw -75 on one side, 75 on the other.
void UMorvekBossVisual::BuildLegs(USceneComponent& Root)
{
    UMorvekVisuals* Visuals = UMorvekVisuals::Get(this);
    FMorvekVisualSlot Entry;
    if (!Visuals->FindSlot(FName("Boss.Leg"), Entry))
        return;
    LegOffset = Entry.Offset;
    constexpr float P[4] = {12.0f, -6.0f, 8.0f, -6.0f};
    constexpr float Y[4] = {75.0f, 100.0f, 128.0f, 156.0f};
    constexpr float M[4] = {1.2f, 0.95f, 1.1f, 0.9f};
    int32 Made = 0;
    for (float Side : {-1.0f, 1.0f})
        for (int32 I = 0; I < 4; ++I)
        {
            const FName PivotName(Printf("BossLegPivot%d", Made)), LegName(Printf("BossLeg%d", Made));
            // Counts attempts, not successes, so a leg that fails to load uses up its number and
            // later names stay unique.
            ++Made;
            auto* Pivot = NewObject<USceneComponent>(GetOwner(), PivotName);
            Pivot->SetupAttachment(&Root);
            Pivot->SetRelativeLocation(LegOffset);
            Pivot->SetRelativeRotation(FRotator(P[I], Side * Y[I], 0.0));
            Pivot->RegisterComponent();
            auto* Leg = NewObject<UStaticMeshComponent>(GetOwner(), LegName);
            Leg->SetupAttachment(Pivot);
            Leg->SetCollisionEnabled(ECollisionEnabled::NoCollision);
            Leg->RegisterComponent();
            // Skipping before the pushes below keeps LegPivots, LegRestRotations and LegLeadFlags
            // equally long, so one index means the same leg in all three.
            if (!Visuals->LoadSlotMesh(Leg, FName("Boss.Leg")) || !Leg->GetStaticMesh())
            {
                Leg->DestroyComponent();
                Pivot->DestroyComponent();
                continue;
            }
            const float K = Entry.Scale * M[I];
            const FVector Extent = Leg->GetStaticMesh()->GetBounds().BoxExtent;
            Leg->SetRelativeScale3D(FVector(K, K, K));
            // BoxExtent is half the size, so this shifts the leg outward by half its scaled length
            // and down by half its scaled height. With a slot scale of 2 and a factor of 0.95, K
            // is 1.9, and an extent of 50 gives 95.
            Leg->SetRelativeLocation(FVector(K * Extent.X, 0.0, -K * Extent.Z));
            Leg->SetRelativeRotation(Entry.Rotation);
            Leg->SetLightingChannels(true, true, false);
            LegPivots.push_back(Pivot);
            LegRestRotations.push_back(Pivot->GetRelativeRotation());
            // Marks the first leg of each side, the one with the smallest yaw.
            LegLeadFlags.push_back(I == 0 ? 1.0f : 0.0f);
        }
}

const FMorvekClip* UMorvekBossVisual::FindOrLoadAttackClip(const FString& AttackId)
{
    auto It = AttackClips.find(AttackId);
    // A failed load is stored too, as an entry without Anim, so a missing clip is looked up once
    // and afterwards gives null straight from the cache.
    if (It == AttackClips.end())
        It = AttackClips.emplace(AttackId, LoadClip(FName("Boss.Anim." + AttackId))).first;
    return It->second.Anim ? &It->second : nullptr;
}

// ---- The attack clock --------------------------------------------------------------------------

float UMorvekBossVisual::WarpClipTime(const FMorvekBossAnimTimeline& Span, const FMorvekClip& Clip)
{
    // Anchors (timeline time, clip time): the telegraph start on the clip's start, each hit on a
    // strike of the clip (missing strikes spread evenly toward the end), the end on the end.
    const size_t M = Span.HitTimes.size();
    const size_t N = Clip.StrikeTimes.size();
    std::vector<std::pair<float, float>> Anchors;
    Anchors.reserve(M + 2);
    Anchors.emplace_back(Span.TelegraphStartSeconds, Clip.Start);
    const float Last = N > 0 ? Clip.StrikeTimes.back() : Clip.Start;
    for (size_t K = 0; K < M; ++K)
    {
        // The test K < N also protects the unsigned subtraction. With three hits, one strike at
        // 1.0 and a clip end of 2.5, the second and third hits land on 1.5 and 2.0. Strikes beyond
        // the number of hits get no anchor.
        const float C = K < N ? Clip.StrikeTimes[K] : Last + float(K - N + 1) / float(M - N + 1) * (Clip.End - Last);
        Anchors.emplace_back(Span.HitTimes[K], C);
    }
    Anchors.emplace_back(Span.LengthSeconds, Clip.End);
    // Raising each anchor to at least the one before keeps both times from running backwards, even
    // when hits are out of order or lie past the timeline's end.
    for (size_t I = 1; I < Anchors.size(); ++I)
    {
        Anchors[I].first = std::max(Anchors[I].first, Anchors[I - 1].first);
        Anchors[I].second = std::max(Anchors[I].second, Anchors[I - 1].second);
    }
    const float T = Span.TimeSeconds;
    // Starting at the last anchor covers a time past the end: no anchor is found, and the clamp
    // below holds the clip at its final time.
    size_t At = Anchors.size() - 1;
    for (size_t I = 0; I < Anchors.size(); ++I)
        if (Anchors[I].first >= T)
        {
            At = I;
            break;
        }
    // At the first anchor there is no earlier one: the clip stands at that anchor's time.
    if (At == 0)
        return Anchors[0].second;
    const auto [T0, C0] = Anchors[At - 1];
    const auto [T1, C1] = Anchors[At];
    // Anchors at practically the same time would mean dividing by almost zero, so the later clip
    // time is taken directly.
    if (T1 - T0 <= 0.0001f)
        return C1;
    // Between anchors (0.0, 0.2) and (1.0, 0.8), a time of 0.25 gives 0.2 + 0.6 * 0.25 = 0.35.
    return C0 + (C1 - C0) * std::clamp((T - T0) / (T1 - T0), 0.0f, 1.0f);
}
