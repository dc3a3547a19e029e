/*
 * Shows a boss attack's giant form from the snap onward: a posed body, a weapon aimed at the blow
 * and, for the "Dining" giant world, a room that grows around the fight. SetupForm loads a form's
 * meshes and clip marks; Tick then derives pose and weapon from the boss's attack clock. Three
 * flags steer Tick: bDissolving goes before bStaggered, and bStaggered before the normal bShown
 * path. EnterDiningWorld saves camera settings that ExitDiningWorld puts back, so every way out of
 * the room, including Reset and EndPlay, has to go through the latter.
 */
#include "Boss/MorvekBossGiant.h"

#include "Boss/MorvekGiantArena.h"

#include "Boss/MorvekBoss.h"
#include "Boss/MorvekDiningRoom.h"
#include "Effects/MorvekVfxField.h"
#include "Effects/MorvekVfxService.h"
#include "Meshes/MorvekVisualSlot.h"
#include "Meshes/MorvekVisuals.h"
#include "Overlays/MorvekDissolve.h"
#include "Overlays/MorvekPixelLook.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Scenes/MorvekGameViewport.h"

#include "Anim/AnimSequence.h"
#include "Assets/SkeletalMesh.h"
#include "Assets/StaticMesh.h"
#include "Core/Math/RotationMatrix.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/MinimalViewInfo.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/SkeletalMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

MORVEK_IMPLEMENT_CLASS(AMorvekBossGiant, CLASS_None)
{
    MORVEK_PROPERTY(WarmSeconds);
    MORVEK_PROPERTY(WarmDepthCm);
    MORVEK_PROPERTY(WorldGrowSeconds);
    MORVEK_PROPERTY(TableEdgeBehindBossCm);
    MORVEK_PROPERTY(StandBeyondEdgeCm);
    MORVEK_PROPERTY(RoomFloorBelowTableCm);
    MORVEK_PROPERTY(WeaponReachSeconds);
    MORVEK_PROPERTY(MaxLeanCm);
    MORVEK_PROPERTY(WorldStartScale);
    MORVEK_PROPERTY(WorldExposureSpeed);
    MORVEK_PROPERTY(WorldFlash);
    MORVEK_PROPERTY(BackCm);
    MORVEK_PROPERTY(GrowSeconds);
    MORVEK_PROPERTY(WeaponHoverHeight);
    MORVEK_PROPERTY(WeaponReadyHeight);
    MORVEK_PROPERTY(WeaponImpactHeight);
    MORVEK_PROPERTY(WeaponLean);
    MORVEK_PROPERTY(WeaponStabSeconds);
    MORVEK_PROPERTY(WorldDissolveSeconds);
    MORVEK_PROPERTY(WorldDissolveStyle);
    MORVEK_PROPERTY(HandoverSeconds);
    MORVEK_PROPERTY(StaggerRatio);
    MORVEK_PROPERTY(AfterimageSeconds);
    MORVEK_PROPERTY(AfterimageFadeSeconds);
    MORVEK_PROPERTY(AfterimageColor);
    MORVEK_PROPERTY(Root);
    MORVEK_PROPERTY(Body);
    MORVEK_PROPERTY(Weapon);
    MORVEK_PROPERTY(Room);
    MORVEK_PROPERTY(MainMesh);
    MORVEK_PROPERTY(Clip);
    MORVEK_PROPERTY(StaggerMesh);
    MORVEK_PROPERTY(StaggerClip);
}

namespace
{
const FLinearColor WorldTint(1.0f, 0.93f, 0.8f, 1.0f);
float Smooth(float X)
{
    return FMath::SmoothStep(0.0f, 1.0f, X);
}

// Facing flattened to the ground plane. A vector pointing straight up or down has no level part,
// so world X stands in and callers always get a unit vector.
FVector LevelForward(const AActor& Actor)
{
    FVector F = Actor.GetActorForwardVector();
    F.Z = 0.0;
    return F.SizeSquared() > 1e-8 ? F.GetSafeNormal() : FVector(1.0, 0.0, 0.0);
}

// True from the row's snap to the end of the attack, and only for rows that name a giant.
bool IsGiantPhase(const AMorvekBoss* Boss)
{
    return Boss && Boss->IsAttacking() && !Boss->CurrentAttack.Giant.empty() && Boss->AttackClock >= Boss->CurrentAttack.SnapSeconds;
}
}

AMorvekBossGiant::AMorvekBossGiant()
{
    PrimaryActorTick.bCanEverTick = true;
    // Ticks after physics, so movement done in the earlier tick groups is already in the boss's
    // position this frame.
    PrimaryActorTick.TickGroup = TG_PostPhysics;
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root);

    Body = CreateDefaultSubobject<USkeletalMeshComponent>("Body");
    Body->SetupAttachment(Root);
    Body->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Body->SetGenerateOverlapEvents(false);
    // Single-node mode lets ShowClip set the clip position by hand.
    Body->SetAnimationMode(EAnimationMode::AnimationSingleNode);
    // Bones must stay current even when the body isn't rendered, because the weapon hand and the
    // spine location are read from them.
    Body->VisibilityBasedAnimTickOption = EVisibilityBasedAnimTickOption::AlwaysTickPoseAndRefreshBones;

    Weapon = CreateDefaultSubobject<UStaticMeshComponent>("Weapon");
    Weapon->SetupAttachment(Root);
    Weapon->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Weapon->SetGenerateOverlapEvents(false);
    // PlaceWeapon works in world space; without absolute transforms the weapon would be dragged
    // along whenever the actor moves, turns or scales.
    Weapon->SetUsingAbsoluteLocation(true);
    Weapon->SetUsingAbsoluteRotation(true);
    Weapon->SetUsingAbsoluteScale(true);
    Root->SetHiddenInGame(true, true);
}

// ---- Form ----

void AMorvekBossGiant::SetupForm(AMorvekBoss* InBoss, const FString& Form)
{
    // Taken over before the form check, so a new boss with the same form still becomes the one
    // that Tick follows.
    Boss = InBoss;
    if (!bShown && !bStaggered)
        Root->SetHiddenInGame(true, true);
    if (Str::EqualsIgnoreCase(Form, FormName))
        return;
    FormName = Form;
    // Cleared first, so a slot the new form lacks ends up null instead of keeping the previous
    // form's asset.
    MainMesh = nullptr;
    Clip = nullptr;
    StaggerMesh = nullptr;
    StaggerClip = nullptr;
    Body->SetSkeletalMesh(nullptr);
    ShownClip = nullptr;
    Weapon->SetStaticMesh(nullptr);
    UMorvekVisuals* Visuals = UMorvekVisuals::Get(this);
    if (!Visuals)
        return;

    const FString Base = "Boss.Giant." + Form;
    FMorvekVisualSlot Slot;
    if (Visuals->FindSlot(FName(Base), Slot))
        if (auto* Mesh = Cast<USkeletalMesh>(Visuals->ResolveSlot(FName(Base))))
        {
            MainMesh = Mesh;
            FormOffset = Slot.Offset;
            FormRotation = Slot.Rotation;
            // The stagger scale starts out equal to the form's; the ".Stagger" slot below replaces
            // it only if its mesh resolves.
            FormScale = StaggerScale = FVector(Slot.Scale);
            Body->SetSkeletalMesh(Mesh, true);
            ShownClip = nullptr;
            Body->SetRelativeLocation(FormOffset);
            Body->SetRelativeRotation(FormRotation);
            Body->SetRelativeScale3D(FormScale);
        }
    if (Visuals->FindSlot(FName(Base + ".Anim"), Slot))
        if (auto* Anim = Cast<UAnimSequence>(Visuals->ResolveSlot(FName(Base + ".Anim"))))
        {
            Clip = Anim;
            const float L = Anim->GetPlayLength();
            // Keeps ClipStart <= ClipStrike <= ClipEnd <= length. For a 4 s clip with Start 0.5,
            // End 0 and Time 1.5, the marks are 0.5, 1.5 and 4. A Time of zero puts the strike at
            // the clip's end.
            ClipStart = std::clamp(Slot.Start, 0.0f, L);
            ClipEnd = Slot.End > 0.0f ? std::max(std::min(Slot.End, L), ClipStart) : L;
            ClipStrike = Slot.Time > 0.0f ? std::max(std::min(ClipEnd, Slot.Time), ClipStart) : ClipEnd;
            ShowClip(Anim, ClipStart);
        }
    if (Visuals->FindSlot(FName(Base + ".Weapon"), Slot))
        if (auto* Mesh = Cast<UStaticMesh>(Visuals->ResolveSlot(FName(Base + ".Weapon"))))
        {
            Weapon->SetStaticMesh(Mesh);
            WeaponScale = Slot.Scale;
            FVector Min, Max;
            Weapon->GetLocalBounds(Min, Max);
            const FVector Half = (Max - Min) * 0.5;
            // The longest side of the unscaled bounds, at least 1 to keep later divisions valid: a
            // mesh of 20 x 30 x 240 gives 240. PlaceWeapon lays the mesh's Z axis along the shaft,
            // so the tip lands right only if Z is that long side.
            WeaponLengthCm = float(std::max(2.0 * std::max({Half.X, Half.Y, Half.Z}), 1.0));
            WeaponTwistDegrees = float(Slot.Rotation.Yaw);
            // A slot without a bone leaves the socket name as it was.
            if (!Slot.Bone.empty())
                WeaponSocket = FName(Slot.Bone);
        }
    if (Visuals->FindSlot(FName(Base + ".Stagger"), Slot))
        if (auto* Mesh = Cast<USkeletalMesh>(Visuals->ResolveSlot(FName(Base + ".Stagger"))))
        {
            StaggerMesh = Mesh;
            StaggerScale = FVector(Slot.Scale);
            StaggerOffset = Slot.Offset;
            StaggerRotation = Slot.Rotation;
        }
    if (Visuals->FindSlot(FName(Base + ".Stagger.Anim"), Slot))
        if (auto* Anim = Cast<UAnimSequence>(Visuals->ResolveSlot(FName(Base + ".Stagger.Anim"))))
        {
            StaggerClip = Anim;
            StaggerStart = Slot.Start;
        }
    Root->SetHiddenInGame(true, true);
}

// Holds the clip at a given second. The animation is set and stopped only when it changes, and the
// position is then written on each call, so the pose follows the caller's clock and not playback.
void AMorvekBossGiant::ShowClip(UAnimSequence* Anim, float Seconds)
{
    if (!Anim || !Body->GetSkeletalMeshAsset())
        return;
    if (ShownClip.Get() != Anim)
    {
        ShownClip = Anim;
        Body->SetAnimation(Anim);
        Body->Stop();
    }
    Body->SetPosition(std::clamp(Seconds, 0.0f, Anim->GetPlayLength()), false);
}

// Swaps the body between giant and stagger form, with materials, offset and rotation, but only if
// the mesh differs. Scale is left to the callers, which animate it.
void AMorvekBossGiant::SetBodyForm(USkeletalMesh* Mesh, UAnimSequence* InClip, float StartSeconds)
{
    if (Body->GetSkeletalMeshAsset() != Mesh)
    {
        Body->SetSkeletalMesh(Mesh, true);
        // Forgetting the clip makes ShowClip set it again on the new mesh, even if it is the same
        // clip.
        ShownClip = nullptr;
        // Otherwise the materials put on the stagger body would stay on when the giant's own mesh
        // returns.
        Body->EmptyOverrideMaterials();
        const bool bStaggerForm = Mesh && Mesh == StaggerMesh.Get() && MainMesh;
        if (bStaggerForm)
        {
            // The stagger body wears the giant's own materials, slot by slot.
            const int32 Slots = std::min(Body->GetNumMaterials(), int32(MainMesh->GetMaterials().size()));
            // Slots beyond the shorter of the two material lists keep the stagger mesh's own
            // material.
            for (int32 I = 0; I < Slots; ++I)
                Body->SetMaterial(I, MainMesh->GetMaterials()[I].MaterialInterface.Get());
        }
        Body->SetRelativeLocation(bStaggerForm ? StaggerOffset : FormOffset);
        Body->SetRelativeRotation(bStaggerForm ? StaggerRotation : FormRotation);
    }
    ShowClip(InClip, StartSeconds);
}

// Spawns a short-lived dining room WarmDepthCm below the giant, so one has been built before
// EnterDiningWorld needs it. Other world names, or a WarmSeconds of zero or less, do nothing.
void AMorvekBossGiant::WarmDiningWorld(const FString& WorldName)
{
    UWorld* World = GetWorld();
    if (!Str::EqualsIgnoreCase(WorldName, "Dining") || !(WarmSeconds > 0.0f) || !World)
        return;
    ++WarmCount;
    const FTransform Below(FRotator::ZeroRotator, GetActorLocation() - FVector(0.0, 0.0, WarmDepthCm));
    // Deferred, because bPreloadOnly has to be set before the room begins play.
    AMorvekDiningRoom* Warm = World->SpawnActorDeferred<AMorvekDiningRoom>(AMorvekDiningRoom::StaticClass(), Below);
    if (!Warm)
        return;
    Warm->bPreloadOnly = true;   // it must not take over the player's view
    Warm->FinishSpawning(Below);
    Warm->SetActorEnableCollision(false);
    std::vector<UPointLightComponent*> Lights;
    Warm->GetComponents(Lights);
    for (UPointLightComponent* Light : Lights)
        Light->SetVisibility(false);
    // No pointer is kept; the life span alone removes the room.
    Warm->SetLifeSpan(WarmSeconds);
}

FVector AMorvekBossGiant::GetSpineLocation() const
{
    // Without that bone, a point 500 cm above the actor stands in.
    if (Body->GetBoneIndex(FName("Spine02")) != INDEX_NONE)
        return Body->GetBoneLocation(FName("Spine02"));
    return GetActorLocation() + FVector(0.0, 0.0, 500.0);
}

// ---- Timings ----

const FAttackHit* AMorvekBossGiant::FindGiantBlow(const FAttackTiming& Row)
{
    // Takes the first match in row order. With a snap at 1.2 and hits at 0.8, 1.5 ("None") and
    // 2.0, it returns the one at 2.0. The pointer goes into Row.Hits, so it holds only while the
    // row stays unchanged.
    for (const FAttackHit& Hit : Row.Hits)
        if (Hit.TimeSeconds >= Row.SnapSeconds && !Str::EqualsIgnoreCase(Hit.Motion, "None"))
            return &Hit;
    return nullptr;
}

// Stretches the clip so that its strike falls exactly on the impact, then plays out the rest in
// 0.8 s. With marks 0.5, 1.5 and 4 and an impact at 2, clock 1 gives 1.0 and clock 2.4 gives 1.5 +
// 2.5 * 0.5 = 2.75. The lead-in counts from clock zero, so at the snap the clip is already under
// way.
float AMorvekBossGiant::GetClipSeconds(float Clock, float Impact, float ClipStart, float ClipStrike, float ClipEnd, float ClipLength)
{
    float T = 0.0f;
    if (Clock < Impact)
        T = ClipStart + (ClipStrike - ClipStart) * std::clamp(Clock / std::max(Impact, 0.0001f), 0.0f, 1.0f);
    else
        T = ClipStrike + (ClipEnd - ClipStrike) * std::clamp(1.25f * (Clock - Impact), 0.0f, 1.0f);
    return std::min(T, ClipLength);
}

// Height of the weapon's tip above the boss's feet: a rise from hover to ready, a straight stab
// down, then rest at impact height. StabStart is the caller's memory between frames and is
// negative while no stab runs.
float AMorvekBossGiant::GetArenaTipHeight(float Clock, float Impact, float Snap, float LastHeight, float& StabStart) const
{
    const float T = Impact - Clock;
    if (T > WeaponStabSeconds)
    {
        StabStart = -1.0f;
        // Squared, so the rise starts slowly. With snap 1, impact 3 and a stab of 0.5 s, clock
        // 1.75 gives K = 0.5, a quarter of the way to ready height.
        const float K = std::clamp((Clock - Snap) / std::max(Impact - Snap - WeaponStabSeconds, 0.0001f), 0.0f, 1.0f);
        return WeaponHoverHeight + (WeaponReadyHeight - WeaponHoverHeight) * K * K;
    }
    if (T > 0.0f)
    {
        // The stab begins where the tip really was last frame, so a long frame that skipped the
        // end of the rise causes no jump.
        if (StabStart < 0.0f)
            StabStart = std::max(LastHeight, WeaponImpactHeight);
        return WeaponImpactHeight + (StabStart - WeaponImpactHeight) * (T / std::max(WeaponStabSeconds, 0.0001f));
    }
    return WeaponImpactHeight;
}

// ---- Tick ----

void AMorvekBossGiant::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (bDissolving)
    {
        // The dissolve's callback resets it; should that never come, five frames on.
        if (++DissolveTicks > 4)
            Reset();
        return;
    }
    AMorvekBoss* Owner = Boss.Get();
    // The handover owns the body until UpdateStagger calls Reset; the attack's phase is not looked
    // at meanwhile.
    if (bStaggered)
    {
        UpdateStagger(Owner, DeltaSeconds);
        return;
    }
    const bool bPhase = IsGiantPhase(Owner) && Body->GetSkeletalMeshAsset() != nullptr;
    // Tried before the normal hide. If a handover starts, bShown stays true and the room stays up
    // until Reset clears both.
    if (bShown && !bPhase && Owner && StartHandover(*Owner))
        return;
    // Runs only on the frame the phase changes. bPhase is true only with a valid Owner, so the
    // dereference below needs no check of its own.
    if (bPhase != bShown)
    {
        bShown = bPhase;
        ShownSeconds = 0.0f;
        StabStartHeight = -1.0f;
        Root->SetHiddenInGame(!bShown, true);
        if (bShown && Str::EqualsIgnoreCase(Owner->CurrentAttack.GiantWorld, "Dining"))
            EnterDiningWorld(*Owner);
        else if (!bShown)
            ExitDiningWorld(true);
    }
    if (!bShown || !Owner)
        return;

    ShownSeconds += DeltaSeconds;
    const FAttackTiming& Row = Owner->CurrentAttack;
    const FAttackHit* Blow = FindGiantBlow(Row);
    // A row with no blow after the snap is treated as striking one second after it.
    const float Impact = Blow ? Blow->TimeSeconds : Row.SnapSeconds + 1.0f;
    const float Clock = Owner->AttackClock;
    const FVector Forward = LevelForward(*Owner);
    const FVector BossLocation = Owner->GetActorLocation();
    const float FeetZ = Owner->GetFeetZ();

    float Grow = 1.0f;
    if (Room)
    {
        // A snap cut shows the room and the giant at full size at once; otherwise both ease in
        // over WorldGrowSeconds.
        Grow = Row.SnapCut ? 1.0f : Smooth(ShownSeconds / std::max(WorldGrowSeconds, 0.0001f));
        SetWorldGrow(Grow);
        SetActorLocationAndRotation(FMath::Lerp(StartLocation, TargetLocation, double(Grow)), WorldRotation);
        Body->SetRelativeScale3D(FMath::Lerp(StaggerScale, FormScale, double(Grow)));
    }
    else
    {
        SetActorLocationAndRotation(FVector(BossLocation.X, BossLocation.Y, FeetZ) - Forward * BackCm, Forward.Rotation());
        // Grows from 0.3 to full size: halfway through GrowSeconds the eased value is 0.5 and the
        // scale 0.65. Grow then carries that factor on to the weapon, so both keep their
        // proportions.
        Grow = Smooth(ShownSeconds / std::max(GrowSeconds, 0.0001f));
        Body->SetRelativeScale3D(FormScale * (0.3 + 0.7 * Grow));
        Grow = float(0.3 + 0.7 * Grow);
    }
    if (UAnimSequence* Anim = Clip)
        ShowClip(Anim, GetClipSeconds(Clock, Impact, ClipStart, ClipStrike, ClipEnd, Anim->GetPlayLength()));
    // The hand bone is posed from this frame's clip time before the weapon is put in it.
    Body->RefreshBoneTransforms();

    if (!Weapon->GetStaticMesh())
        return;
    // GetHitCenter wants an index, so the blow is found again by its address in the same array.
    int32 BlowIndex = INDEX_NONE;
    for (size_t I = 0; Blow && I < Row.Hits.size(); ++I)
        if (&Row.Hits[I] == Blow)
            BlowIndex = int32(I);
    const FVector Target = BlowIndex != INDEX_NONE ? Owner->GetHitCenter(BlowIndex)
                                                   : BossLocation + Forward * 300.0 - FVector(0.0, 0.0, Owner->LiftCm);
    const FVector Hand = Body->GetSocketTransform(WeaponSocket).GetLocation();
    const float Length = WeaponLengthCm * WeaponScale * Grow;
    if (!Room)
    {
        // WeaponTip still holds last frame's value here, which GetArenaTipHeight needs as the
        // stab's starting height.
        const float Last = float(WeaponTip.Z) - FeetZ;
        const float Height = GetArenaTipHeight(Clock, Impact, Row.SnapSeconds, Last, StabStartHeight);
        WeaponTip = FVector(Target.X, Target.Y, FeetZ + Height);
        // WeaponLean blends from upright (0) to pointing at the hand (1). PlaceWeapon takes only
        // the direction from this point.
        const FVector Upper = FMath::Lerp(WeaponTip + FVector(0.0, 0.0, Length), Hand, double(WeaponLean));
        PlaceWeapon(Upper, WeaponTip, WeaponScale * Grow);
        return;
    }
    const FVector Aim(Target.X, Target.Y, FeetZ + WeaponImpactHeight);
    // If the snap-cut placement returns false it has moved nothing, and the usual reach below
    // takes over.
    if (Row.SnapCut && Owner->bCutLineStart && PlaceSnapCutWeapon(*Owner, Aim, Hand, Clock, Impact))
        return;
    FVector D = Aim - Hand;
    const double Distance = D.Size();
    const FVector Dir = Distance >= 1.0 ? D / Distance : FVector(0.0, 0.0, -1.0);
    // Zero until WeaponReachSeconds before the impact, then eases to one and stays there after it.
    const float Reach = Smooth(1.0f - std::clamp((Impact - Clock) / std::max(WeaponReachSeconds, 0.0001f), 0.0f, 1.0f));
    // Moves the whole giant by what the weapon lacks in length: 900 cm to the aim with a 600 cm
    // weapon gives 300 cm at full reach. A negative difference moves it back.
    FVector Lean = Dir * (double(Reach) * (Distance - Length));
    if (Lean.Size() > MaxLeanCm)
        Lean = Lean.GetSafeNormal() * MaxLeanCm;
    // The location was set afresh earlier in this tick, so leans don't add up over frames. The
    // hand moves with the actor, hence the same offset below.
    SetActorLocation(GetActorLocation() + Lean);
    const FVector MovedHand = Hand + Lean;
    WeaponTip = MovedHand + Dir * Length;
    PlaceWeapon(MovedHand, WeaponTip, WeaponScale * Grow);
}

// Swings the weapon from the point on screen where the cut line started to the blow. Returns
// false, before changing anything, when there is no camera manager or viewport or the point can't
// be deprojected.
bool AMorvekBossGiant::PlaceSnapCutWeapon(const AMorvekBoss& InBoss, const FVector& Aim, const FVector& Hand, float Clock, float Impact)
{
    const UWorld* World = GetWorld();
    const APlayerController* Controller = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    const APlayerCameraManager* Manager = Controller ? Controller->GetPlayerCameraManager() : nullptr;
    FVector Eye, Sight;
    if (!Manager || !FMorvekGameViewport::Exists() || !FMorvekGameViewport::DeprojectShares(Manager->GetCameraCachePOV(), InBoss.CutLineStart, Eye, Sight))
        return false;
    const float Snap = InBoss.CurrentAttack.SnapSeconds;
    // Runs from 0 at the snap to 1 at the impact, squared for a slow start: halfway in time is a
    // quarter of the swing.
    const double P = FMath::Square(std::clamp((Clock - Snap) / std::max(Impact - Snap, 0.0001f), 0.0f, 1.0f));
    const double Reach = WeaponLengthCm * WeaponScale;
    FVector Lean = Aim - Hand;
    // Covers only the distance beyond the weapon's reach, and at most MaxLeanCm.
    const double LeanLength = std::min(std::max(Lean.Size() - Reach, 0.0), double(MaxLeanCm));
    Lean = Lean.GetSafeNormal() * LeanLength;
    const FVector MovedHand = Hand + Lean * P;
    SetActorLocation(GetActorLocation() + Lean * P);
    // From where her 2D axe was on the screen, at the hand's distance, toward the blow.
    const FVector StartTip = Eye + Sight.GetSafeNormal() * (MovedHand - Eye).Size();
    const FVector From = StartTip - MovedHand;
    const FVector To = Aim - MovedHand;
    // Direction and length are blended separately, so the tip swings round the hand instead of
    // cutting straight across. At P = 1 it lies on Aim.
    const FQuat Turn = FQuat::Slerp(FQuat::Identity, FQuat::FindBetweenNormals(From.GetSafeNormal(), To.GetSafeNormal()), P);
    const FVector Dir = Turn.RotateVector(From.GetSafeNormal());
    const double Length = FMath::Lerp(From.Size(), To.Size(), P);
    WeaponTip = MovedHand + Dir * Length;
    // Stretches the weapon to span from hand to tip. A 200 cm mesh at WeaponScale 2 that must
    // cover 500 cm gets 2.5, with limits of 0.5 and 6. At a limit the tip stays put and the upper
    // end leaves the hand.
    const double Scale = std::clamp(Length / std::max(double(WeaponLengthCm), 1.0), 0.25 * WeaponScale, 3.0 * WeaponScale);
    PlaceWeapon(MovedHand, WeaponTip, float(Scale));
    return true;
}

// Puts the tip exactly at Tip. Upper gives only the direction of the shaft; the length comes from
// Scale.
void AMorvekBossGiant::PlaceWeapon(const FVector& Upper, const FVector& Tip, float Scale)
{
    FVector Along = Tip - Upper;
    // When both points coincide there is no direction, so the weapon points straight down.
    Along = Along.SizeSquared() > 1e-6 ? Along.GetSafeNormal() : FVector(0.0, 0.0, -1.0);
    FVector TowardCamera(0.0, -1.0, 0.0);
    if (const AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this); Player && Player->Camera)
        TowardCamera = Player->Camera->GetComponentLocation() - Tip;
    FQuat Rotation = FRotationMatrix::MakeFromZX(-Along, TowardCamera).ToQuat();
    // Multiplied on the right, so the twist turns the mesh about its own shaft and leaves the aim
    // alone.
    Rotation = Rotation * FRotator(0.0, WeaponTwistDegrees, 0.0).Quaternion();
    const double Length = WeaponLengthCm * Scale;
    // The mesh is centred: it lies halfway along its length from the tip.
    const FVector Centre = Tip - Along * (Length * 0.5);
    Weapon->SetWorldTransform(FTransform(Rotation, Centre, FVector(Scale)));
}

// ---- Dining world ----

void AMorvekBossGiant::EnterDiningWorld(AMorvekBoss& InBoss)
{
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    UWorld* World = GetWorld();
    // A second entry with a room up would save the room's camera settings over the player's own.
    if (!Player || Room || !World)
        return;
    const FVector B(InBoss.GetActorLocation().X, InBoss.GetActorLocation().Y, InBoss.GetFeetZ());
    FVector Dir = Player->GetActorLocation() - B;
    Dir.Z = 0.0;
    Dir = Dir.Size() >= 0.01 ? Dir.GetSafeNormal() : LevelForward(InBoss);
    // Turning by -90 degrees points the room's Y axis from the boss to the player, which is why
    // the table's depth is measured along Y.
    AMorvekDiningRoom* NewRoom = World->SpawnActor<AMorvekDiningRoom>(B, FRotator(0.0, Dir.Rotation().Yaw - 90.0, 0.0));
    if (!NewRoom)
        return;
    Room = NewRoom;
    NewRoom->SetActorEnableCollision(false);
    std::vector<UPointLightComponent*> Lights;
    NewRoom->GetComponents(Lights);
    for (UPointLightComponent* Light : Lights)
        Light->SetCastShadows(false);
    // Stands in when the room has no "Tabletop" component with a mesh.
    double HalfDepth = 1100.0;
    std::vector<UStaticMeshComponent*> Meshes;
    NewRoom->GetComponents(Meshes);
    for (UStaticMeshComponent* Mesh : Meshes)
        if (Mesh->GetFName() == FName("Tabletop") && Mesh->GetStaticMesh())
        {
            FVector Min, Max;
            Mesh->GetLocalBounds(Min, Max);
            HalfDepth = (Max.Y - Min.Y) * 0.5 * Mesh->GetRelativeScale3D().Y;
        }
    StartLocation = B;
    WorldRotation = Dir.Rotation();
    RoomStartPoint = B + FVector(0.0, 0.0, 2.0);
    // With a half depth of 1100 and TableEdgeBehindBossCm at 300, the room's centre ends 800 cm
    // toward the player, which leaves the table's edge 300 cm behind the boss. The giant's target
    // is StandBeyondEdgeCm past that edge, down at the room's floor.
    RoomEndPoint = RoomStartPoint + Dir * std::max(HalfDepth - TableEdgeBehindBossCm, 0.0);
    TargetLocation = B - Dir * (TableEdgeBehindBossCm + StandBeyondEdgeCm) - FVector(0.0, 0.0, RoomFloorBelowTableCm);
    if (Player->Camera)
    {
        SavedPostProcess = Player->Camera->PostProcessSettings;
        // The eye adapts to the lit room, quickly; leaving gives the saved settings back.
        FPostProcessSettings& Post = Player->Camera->PostProcessSettings;
        Post.bOverride_AutoExposureMethod = true;
        Post.AutoExposureMethod = EAutoExposureMethod::Histogram;
        Post.bOverride_AutoExposureSpeedUp = true;
        Post.AutoExposureSpeedUp = WorldExposureSpeed;
        Post.bOverride_AutoExposureSpeedDown = true;
        Post.AutoExposureSpeedDown = WorldExposureSpeed;
    }
    if (Player->Reality)
    {
        // ExitDiningWorld writes both values back, whatever was set in between.
        SavedSideNearClipMargin = Player->Reality->SideNearClipMargin;
        SavedSidePivotHeight = Player->Reality->SidePivotHeight;
    }
    // Marks the saved values as valid; ExitDiningWorld restores nothing without it.
    bWorldEntered = true;
    if (UMorvekPixelLook* Look = UMorvekPixelLook::Get(this))
        Look->Tint(WorldTint, WorldFlash, WorldGrowSeconds);
    SetWorldGrow(0.0f);
}

// Sets the room's size from 0 (WorldStartScale) to 1 (full). The location is blended by the scale
// S and not by X, so the spot of the room that lies at RoomStartPoint stays there while the rest
// spreads around it.
void AMorvekBossGiant::SetWorldGrow(float X)
{
    AMorvekDiningRoom* Current = Room;
    if (!Current)
        return;
    const float Start = std::max(WorldStartScale, 0.001f);
    const float S = Start + (1.0f - Start) * std::clamp(X, 0.0f, 1.0f);
    Current->SetActorLocation(FMath::Lerp(RoomStartPoint, RoomEndPoint, double(S)));
    Current->SetActorScale3D(FVector(S));
    // The arena goes at half growth, and comes back when a handover shrinks the room below that.
    SetArenaHidden(X >= 0.5f);
}

void AMorvekBossGiant::SetArenaHidden(bool bHidden)
{
    // Callers ask each frame; this keeps the walk over all actors to the frames where the state
    // flips.
    if (bHidden == bArenaHidden)
        return;
    bArenaHidden = bHidden;
    if (UWorld* World = GetWorld())
        for (AActor* Actor : TActorRange<AActor>(World))
            if (IMorvekGiantArena* Arena = Cast<IMorvekGiantArena>(Actor))
                Arena->SetHiddenForDiningWorld(bHidden);
}

// Does nothing without a room, so Reset and EndPlay can call it at any time. bFlash adds the
// screen tint of a normal exit.
void AMorvekBossGiant::ExitDiningWorld(bool bFlash)
{
    AMorvekDiningRoom* Current = Room;
    if (!Current)
        return;
    SetArenaHidden(false);
    Current->Destroy();
    Room = nullptr;
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    if (Player && bWorldEntered)
    {
        if (Player->Camera)
            Player->Camera->PostProcessSettings = SavedPostProcess;
        if (Player->Reality)
        {
            Player->Reality->SideNearClipMargin = SavedSideNearClipMargin;
            Player->Reality->SidePivotHeight = SavedSidePivotHeight;
        }
    }
    bWorldEntered = false;
    if (bFlash)
        if (UMorvekPixelLook* Look = UMorvekPixelLook::Get(this))
            Look->Tint(WorldTint, WorldFlash, 0.4f);
}

// ---- Stagger handover ----

bool AMorvekBossGiant::StartHandover(AMorvekBoss& InBoss)
{
    // If any of these is missing, the caller hides the giant at once instead.
    if (InBoss.State != EBossState::Staggered || !StaggerMesh || !StaggerClip || !(HandoverSeconds > 0.0f))
        return false;
    // With a room up and a dissolve time set, the screen dissolve replaces the shrinking stagger,
    // and Reset clears the scene behind it.
    if (Room && WorldDissolveSeconds > 0.0f)
    {
        bDissolving = true;
        DissolveTicks = 0;
        const TWeakObjectPtr<AMorvekBossGiant> Self(this);
        UMorvekDissolve::DissolveScreen(this, WorldDissolveSeconds, FVector2D(0.5, 0.42), FVector2D(0.0, 0.0),
                                        [Self] {
                                            // The giant may be gone when the callback comes, and
                                            // Tick may already have reset it; the weak pointer and
                                            // the flag cover both.
                                            if (AMorvekBossGiant* Giant = Self.Get(); Giant && Giant->bDissolving)
                                                Giant->Reset();
                                        },
                                        uint8(WorldDissolveStyle));
        return true;
    }
    // Added before SetBodyForm, while the giant still wears its own form.
    AddAfterimage(1.5f * AfterimageFadeSeconds, 1.6f, 0.7f);
    bStaggered = true;
    StaggerSeconds = 0.0f;
    AfterimageTimer = 0.0f;
    Weapon->SetVisibility(false);
    SetBodyForm(StaggerMesh, StaggerClip, StaggerStart);
    return true;
}

void AMorvekBossGiant::UpdateStagger(AMorvekBoss* InBoss, float DeltaSeconds)
{
    StaggerSeconds += DeltaSeconds;
    const float R = StaggerSeconds / std::max(HandoverSeconds, 0.0001f);
    // At R = 0.5 the giant is halfway: with BackCm at 400 it stands 200 cm behind the boss. The
    // branch also ends early when the boss leaves its stagger or is gone, and Reset then hides the
    // giant.
    if (InBoss && InBoss->State == EBossState::Staggered && R < 1.0f)
    {
        const float E = R < 0.0f ? 0.0f : Smooth(R);
        if (Room)
        {
            SetWorldGrow(1.0f - E);
            SetActorLocationAndRotation(FMath::Lerp(TargetLocation, StartLocation, double(E)), WorldRotation);
        }
        else
        {
            const FVector Forward = LevelForward(*InBoss);
            const FVector At = InBoss->GetActorLocation();
            SetActorLocationAndRotation(FVector(At.X, At.Y, InBoss->GetFeetZ()) - Forward * ((1.0 - E) * BackCm), Forward.Rotation());
        }
        // Starts at the form's scale times StaggerRatio and ends at the stagger scale.
        Body->SetRelativeScale3D(FMath::Lerp(FormScale * double(StaggerRatio), StaggerScale, double(E)));
        // Plays in real time from StaggerStart and holds the last frame if the clip is shorter
        // than the handover.
        if (UAnimSequence* Anim = StaggerClip)
            ShowClip(Anim, std::min(StaggerStart + StaggerSeconds, Anim->GetPlayLength()));
        AfterimageTimer += DeltaSeconds;
        if (AfterimageTimer >= AfterimageSeconds)
        {
            AfterimageTimer = 0.0f;
            // Later images are fainter: 0.3 opacity halfway through.
            AddAfterimage(AfterimageFadeSeconds, 1.4f, 0.6f * (1.0f - R));
        }
        return;
    }
    Reset();
}

void AMorvekBossGiant::AddAfterimage(float FadeSeconds, float Intensity, float Opacity)
{
    if (UMorvekVfxService* Director = UMorvekVfxService::Get(this))
        if (AMorvekVfxField* Field = Director->GetField())
            Field->AddGhost(this, AfterimageColor, FadeSeconds, Intensity, Opacity);
}

// Returns to the hidden resting state from a shown, staggered or dissolving giant. The scale is
// set here because SetBodyForm leaves it alone, and the room goes without a flash.
void AMorvekBossGiant::Reset()
{
    bDissolving = false;
    DissolveTicks = 0;
    bShown = bStaggered = false;
    Root->SetHiddenInGame(true, true);
    Body->SetRelativeScale3D(FormScale);
    Weapon->SetVisibility(true);
    SetBodyForm(MainMesh, Clip, ClipStart);
    ExitDiningWorld(false);
}

void AMorvekBossGiant::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // Without this, a giant removed while its room is up would leave the room standing, the arena
    // hidden and the player's camera changed.
    ExitDiningWorld(false);
    Super::EndPlay(EndPlayReason);
}
