/*
 * Drives the player's 3D figure. BeginPlay binds the body, loads the clips and prepares the hand
 * sword, the fade materials and the first-person arm; until it has set bReady, the tick leaves the
 * figure alone. Each tick then updates the view, the fade and the blade, and ends in ChoosePose,
 * which walks a priority list and stops at the first pose that applies. Swings and the super move
 * take their clip time from the gameplay phase, so the picture keeps step with combat. Poses go
 * through Blender, or through single-frame display when there is none.
 */
#include "Figures/MorvekPlayerVisual.h"

#include "Anim/AnimSequence.h"
#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/StaticMesh.h"
#include "Core/Math/RotationMatrix.h"
#include "Figures/MorvekPoseBlendInstance.h"
#include "Player/MorvekPlayerSprite.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/PoseableMeshComponent.h"
#include "Framework/Components/SkeletalMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"
#include "Meshes/MorvekVisuals.h"
#include "Player/CombatComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/MorvekSuperMove.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekPropLadder.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const TCHAR* FadeMaterialPath = TEXT("/Game/MorvekDemo/Art/Player2D/M_MorvekPlayer_Fade.M_MorvekPlayer_Fade");
constexpr float FirstPersonEyeRaise = 64.0f;   // cm above the actor location
constexpr float FirstPersonRange = 70.0f;      // cm from that point: the camera is in the head

float Clamp01(float X) { return std::clamp(X, 0.0f, 1.0f); }
// S isn't limited here, so callers wrap a running time in Clamp01 first.
float Lerp(float A, float B, float S) { return A + (B - A) * S; }

// Every primitive at or below Root.
template <typename FVisit>
void ForEachPrimitive(USceneComponent* Root, FVisit Visit)
{
    if (!Root)
        return;
    // The child list doesn't contain Root itself, so Root gets its own visit.
    if (auto* P = Cast<UPrimitiveComponent>(Root))
        Visit(*P);
    std::vector<USceneComponent*> Children;
    Root->GetChildrenComponents(true, Children);
    for (USceneComponent* C : Children)
        if (auto* P = Cast<UPrimitiveComponent>(C))
            Visit(*P);
}

// A point in Mesh's component space (a scale axis of 1e-8 or less gives 0 on that axis).
FVector ToComponentSpace(const USceneComponent& Mesh, const FVector& World)
{
    const FTransform& T = Mesh.GetComponentTransform();
    // Undoes the transform in reverse order: location, rotation, then scale. With no rotation and
    // a scale of 2, a point 10 cm from the mesh origin becomes 5.
    const FVector Local = T.GetRotation().UnrotateVector(World - T.GetLocation());
    const FVector S = T.GetScale3D();
    return FVector(std::abs(S.X) > 1e-8 ? Local.X / S.X : 0.0, std::abs(S.Y) > 1e-8 ? Local.Y / S.Y : 0.0,
                   std::abs(S.Z) > 1e-8 ? Local.Z / S.Z : 0.0);
}
}

MORVEK_IMPLEMENT_CLASS(UMorvekPlayerVisual, CLASS_None)
{
    MORVEK_PROPERTY(JoinSeconds);
    MORVEK_PROPERTY(SwingJoinSeconds);
    MORVEK_PROPERTY(SettleSeconds);
    MORVEK_PROPERTY(BladeAlongForearm);
    MORVEK_PROPERTY(BladeAimRate);
    MORVEK_PROPERTY(FirstPersonShoulder);
    MORVEK_PROPERTY(FirstPersonElbowPole);
    MORVEK_PROPERTY(FirstPersonArmSize);
    MORVEK_PROPERTY(FirstPersonPalmCm);
    MORVEK_PROPERTY(FirstPersonHandRoll);
    MORVEK_PROPERTY(Blender);
    MORVEK_PROPERTY(Idle);
    MORVEK_PROPERTY(Run);
    MORVEK_PROPERTY(Jump);
    MORVEK_PROPERTY(Attack);
    MORVEK_PROPERTY(Attack1);
    MORVEK_PROPERTY(Attack2);
    MORVEK_PROPERTY(Attack3);
    MORVEK_PROPERTY(AirAttack);
    MORVEK_PROPERTY(Parry);
    MORVEK_PROPERTY(Guard);
    MORVEK_PROPERTY(WallSlide);
    MORVEK_PROPERTY(SuperRaise);
    MORVEK_PROPERTY(SuperStrike);
    MORVEK_PROPERTY(Dash);
    MORVEK_PROPERTY(Hit);
    MORVEK_PROPERTY(Death);
    MORVEK_PROPERTY(FirstPersonArm);
    MORVEK_PROPERTY(FirstPersonPivot);
    MORVEK_PROPERTY(FadeParts);
    MORVEK_PROPERTY(HandSword);
}

UMorvekPlayerVisual::UMorvekPlayerVisual() = default;

// ---- Building ----------------------------------------------------------------------------------

void UMorvekPlayerVisual::BeginPlay()
{
    UMorvekFigureVisual::BeginPlay();
    auto* Player = Cast<AMorvekPlayerCharacter>(GetOwner());
    // Without a player or a body figure bReady stays false, and TickComponent stops after the base
    // class's work.
    if (!Player || !UseSlotFigure(Player->GetMesh(), FName("Player.Body")))
        return;
    bReady = true;
    AddTickPrerequisiteActor(Player);
    if (Player->Reality)
        AddTickPrerequisiteComponent(Player->Reality.Get());
    // Fixes the order within a frame: player and reality first, then this component, then Body, so
    // Body evaluates the pose chosen from this frame's state.
    Body->AddTickPrerequisiteComponent(this);

    const std::pair<FMorvekClip*, const char*> Clips[] = {
        {&Idle, "Player.Anim.Idle"}, {&Run, "Player.Anim.Run"}, {&Jump, "Player.Anim.Jump"},
        {&Attack, "Player.Anim.Attack"}, {&Attack1, "Player.Anim.Attack1"}, {&Attack2, "Player.Anim.Attack2"},
        {&Attack3, "Player.Anim.Attack3"}, {&AirAttack, "Player.Anim.AirAttack"}, {&Parry, "Player.Anim.Parry"},
        {&Guard, "Player.Anim.Guard"}, {&WallSlide, "Player.Anim.WallSlide"}, {&SuperRaise, "Player.Anim.SuperRaise"},
        {&SuperStrike, "Player.Anim.SuperStrike"}, {&Dash, "Player.Anim.Dash"}, {&Hit, "Player.Anim.Hit"},
        {&Death, "Player.Anim.Death"}};
    // A clip can be left without an Anim. ChoosePose tests for that where another pose can step
    // in, and ShowPose ignores such a clip.
    for (const auto& [Clip, Slot] : Clips)
        *Clip = LoadClip(FName(Slot));

    Body->SetAnimInstanceClass(UMorvekPoseBlendInstance::StaticClass());
    Blender = Cast<UMorvekPoseBlendInstance>(Body->GetAnimInstance());
    // Without Blender, ShowPose falls back to ShowClipFrame, and UpdateClimb reports no climbing
    // because the limb targets need Blender.
    if (!Blender)
        Body->SetAnimationMode(EAnimationMode::AnimationSingleNode);

    // The shape body goes; the figure alone is drawn. The first-person sword stays.
    UMorvekVisuals* Visuals = UMorvekVisuals::Get(this);
    UStaticMeshComponent* FirstPersonSword = nullptr;
    for (UStaticMeshComponent* Mesh : Player->GetComponentsByClass<UStaticMeshComponent>())
    {
        // The sprite and the meshes attached directly to it are kept; they belong to the side
        // view.
        if (Mesh == Player->Sprite.Get() || (Player->Sprite && Mesh->GetAttachParent() == Player->Sprite.Get()))
            continue;
        if (Mesh->GetName() == "FirstPersonSwordMesh")
        {
            FMorvekVisualSlot Entry;
            if (Visuals && Visuals->FindSlot(FName("Player.SwordFirstPerson"), Entry))
                Visuals->LoadSlotMesh(Mesh, FName("Player.SwordFirstPerson"));
            FirstPersonSword = Mesh;
            continue;
        }
        Mesh->SetStaticMesh(nullptr);
    }

    // Attached after the loop above, which would otherwise be able to empty this mesh too.
    HandSword = AttachSlotMesh(FName("Player.Sword"), FName("RealSword"));
    if (HandSword && HandSword->GetStaticMesh())
    {
        // AimHandSword returns to this transform each tick before it turns the blade.
        HandSwordRest = HandSword->GetRelativeTransform();
        const FMeshBounds B = HandSword->GetStaticMesh()->GetBounds();
        // The grip is taken as 80% of the way from the centre to the lower Z end. For a sword
        // centred on 0 with a half length of 50 that is Z = -40, a tenth of the full length above
        // the bottom.
        HandSwordGrip = FVector(B.Origin.X, B.Origin.Y, B.Origin.Z - 0.8 * B.BoxExtent.Z);
    }

    // If the material can't be loaded, FadeParts stays empty and UpdateFade has no meshes to fade
    // or hide, so the figure keeps its own materials.
    if (auto* FadeMaterial = LoadObject<UMaterialInterface>(nullptr, FadeMaterialPath, nullptr, LOAD_Quiet))
    {
        for (UMeshComponent* Mesh : {static_cast<UMeshComponent*>(Body.Get()), static_cast<UMeshComponent*>(HandSword.Get())})
        {
            if (!Mesh)
                continue;
            FMorvekFadePart Part;
            Part.Mesh = Mesh;
            for (int32 I = 0; I < Mesh->GetNumMaterials(); ++I)
            {
                UMaterialInstanceDynamic* Fade = UMaterialInstanceDynamic::Create(FadeMaterial, this);
                UMaterialInterface* Own = Mesh->GetMaterial(I);
                if (Own)
                {
                    UTexture* Texture = nullptr;
                    float Value = 0.0f;
                    // A parameter is copied only if the mesh's own material has it; otherwise the
                    // fade material keeps its default.
                    if (Own->GetTextureParameterValue("BaseColorTexture", Texture))
                        Fade->SetTextureParameterValue("BaseColor", Texture);
                    if (Own->GetScalarParameterValue("RoughnessFactor", Value))
                        Fade->SetScalarParameterValue("Roughness", Value);
                    if (Own->GetScalarParameterValue("MetallicFactor", Value))
                        Fade->SetScalarParameterValue("Metallic", Value);
                }
                Fade->SetScalarParameterValue("Invert", 1.0f);
                Part.Originals.push_back(Own);
                Part.Fades.push_back(Fade);
            }
            FadeParts.push_back(std::move(Part));
        }
    }
    // FirstPersonSword is null here if the player has no mesh of that name.
    SetupFirstPersonArm(FirstPersonSword);
}

// ---- Each frame --------------------------------------------------------------------------------

void UMorvekPlayerVisual::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    UMorvekFigureVisual::TickComponent(DeltaTime, TickType, ThisTickFunction);
    auto* Player = Cast<AMorvekPlayerCharacter>(GetOwner());
    if (!Player || !bReady || !Body)
        return;
    UpdateFirstPerson(*Player);
    UpdateFade(*Player);
    UCharacterMovementComponent* Movement = Player->GetCharacterMovement();
    // Counts from the moment the ground is left, whatever pose is shown. A player without a
    // movement component counts as airborne.
    AirSeconds = Movement && Movement->IsMovingOnGround() ? 0.0f : AirSeconds + DeltaTime;

    const float Target = SwordAimTarget(*Player);
    // Closes a fraction of the gap per tick: with a rate of 20 and 0.016 s the weight goes 0,
    // 0.32, 0.54 toward 1. The fraction is capped at 1 so a long frame can't overshoot. A gap
    // below 0.0001, or a rate of 0 or less, jumps to the target.
    if (BladeAimRate > 0.0f && (Target - SwordAimWeight) * (Target - SwordAimWeight) >= 1e-8f)
        SwordAimWeight += std::clamp(BladeAimRate * DeltaTime, 0.0f, 1.0f) * (Target - SwordAimWeight);
    else
        SwordAimWeight = Target;
    AimHandSword(SwordAimWeight);
    ChoosePose(*Player, DeltaTime);
}

void UMorvekPlayerVisual::UpdateFirstPerson(AMorvekPlayerCharacter& Player)
{
    const FVector Eye = Player.GetActorLocation() + FVector(0.0, 0.0, FirstPersonEyeRaise);
    const bool bFirst = Player.Camera && (Eye - Player.Camera->GetComponentLocation()).Size() < FirstPersonRange;
    // The switches are set only when the view changes, whereas the arm below is solved on each
    // tick spent in first person.
    if (bFirst != bFirstPersonView)
    {
        bFirstPersonView = bFirst;
        // This hides the figure and what hangs from it from the owner's view alone.
        ForEachPrimitive(Body.Get(), [bFirst](UPrimitiveComponent& P) { P.SetOwnerNoSee(bFirst); });
        if (FirstPersonArm)
            FirstPersonArm->SetVisibility(bFirst, true);
    }
    if (bFirst && FirstPersonArm)
        SolveFirstPersonArm(&Player);
}

void UMorvekPlayerVisual::UpdateFade(AMorvekPlayerCharacter& Player)
{
    const UMorvekPlayerSprite* Sprite = Player.Sprite.Get();
    // W is the sprite's share of the picture. An unloaded sprite counts as 0, which leaves the
    // figure fully shown.
    const float W = Sprite && Sprite->bLoaded ? Sprite->Fade : 0.0f;
    const bool bShow = W < 0.996f;
    if (bShow != bFigureShown)
    {
        bFigureShown = bShow;
        for (FMorvekFadePart& Part : FadeParts)
            if (UMeshComponent* Mesh = Part.Mesh.Get())
            {
                // Both passes switch together: a mesh left in the depth pass alone would still
                // cover what is behind it. The visibility flag isn't touched, because UpdateClimb
                // uses it for the sword.
                Mesh->SetRenderInMainPass(bShow);
                Mesh->SetRenderInDepthPass(bShow);
            }
    }
    // Gives three ranges: at W = 0.002 the figure has its own materials, at 0.5 the fade materials
    // at half strength, and at 0.998 it is hidden with its own materials put back.
    const bool bFade = bFigureShown && 1.0f - W < 0.996f;
    if (bFade != bFading)
    {
        bFading = bFade;
        for (FMorvekFadePart& Part : FadeParts)
            if (UMeshComponent* Mesh = Part.Mesh.Get())
                for (size_t I = 0; I < Part.Fades.size(); ++I)
                    Mesh->SetMaterial(int32(I), bFade ? static_cast<UMaterialInterface*>(Part.Fades[I].Get()) : Part.Originals[I].Get());
    }
    if (bFading)
        for (FMorvekFadePart& Part : FadeParts)
            for (const TObjectPtr<UMaterialInstanceDynamic>& Fade : Part.Fades)
                if (Fade)
                    Fade->SetScalarParameterValue("Fade", 1.0f - W);
}

float UMorvekPlayerVisual::SwordAimTarget(AMorvekPlayerCharacter& Player) const
{
    const UMorvekPlayerSprite* Sprite = Player.Sprite.Get();
    if (Player.IsDead() || (Sprite && Sprite->bLoaded && Sprite->bSwapPose))
        return 0.0f;
    // The super move overrides the sword state: the blade is aimed from the raise until halfway
    // through the recovery.
    if (const UMorvekSuperMove* Super = Player.SuperMove.Get(); Super && Super->SuperPhase != ESuperPhase::None)
        return Super->SuperPhase == ESuperPhase::Recover && Super->GetPhaseProgress() >= 0.5f ? 0.0f : 1.0f;
    const UCombatComponent* Combat = Player.Combat.Get();
    if (!Combat)
        return 0.0f;
    switch (Combat->SwordState)
    {
    case ESwordState::Startup:
    case ESwordState::Active: return 1.0f;
    // The aim ends a little past the middle of the recovery, so the blade eases back to its rest
    // while the swing plays out.
    case ESwordState::Recovery: return Combat->GetPhaseProgress() < 0.55f ? 1.0f : 0.0f;
    case ESwordState::Idle:
        // The same test as the guard pose in ChoosePose, so blade and pose change together; a
        // parry still inside the perfect window isn't aimed.
        return Guard.Anim && Combat->bParryHeld && Combat->GetTimeSinceParryPress() > Combat->PerfectParryWindowSeconds ? 1.0f : 0.0f;
    }
    return 0.0f;
}

// ---- Poses -------------------------------------------------------------------------------------

void UMorvekPlayerVisual::ShowPose(FName Name, const FMorvekClip& Clip, float Seconds, float BlendSeconds)
{
    // With no clip the previous pose and LastPoseName stay as they are.
    if (!Clip.Anim)
        return;
    LastPoseName = Name;
    // Callers may pass a time that runs on, as the death pose does; past the end, the last frame
    // is held.
    const float Clamped = std::clamp(Seconds, 0.0f, Clip.Anim->GetPlayLength());
    if (Blender)
    {
        Blender->SetPose(Name, Clip.Anim.Get(), Clamped, BlendSeconds);
        return;
    }
    ShowClipFrame(Name, Clip, Clamped);
}

void UMorvekPlayerVisual::LoopPose(FName Name, const FMorvekClip& Clip, float DeltaSeconds, float BlendSeconds)
{
    if (!Clip.Anim)
        return;
    // Only loops change LoopPoseName, so a run broken by a jump or a swing resumes where it
    // stopped, while changing between Run and Idle starts at 0. In a 0.8 s clip, 0.75 plus 0.1
    // wraps to 0.05. The lower limit avoids a modulo by zero for an empty range.
    if (Name == LoopPoseName)
        LoopPoseSeconds = std::fmod(LoopPoseSeconds + DeltaSeconds, std::max(Clip.End - Clip.Start, 0.0001f));
    else
        LoopPoseSeconds = 0.0f;
    LoopPoseName = Name;
    ShowPose(Name, Clip, Clip.Start + LoopPoseSeconds, BlendSeconds);
}

float UMorvekPlayerVisual::SwingSeconds(AMorvekPlayerCharacter& Player) const
{
    // Needs Player.Combat and SwingClip to be set; ChoosePose checks both before calling.
    const UCombatComponent& Combat = *Player.Combat;
    const FMorvekClip& C = *SwingClip;
    const float U = Combat.GetPhaseProgress();
    // The wind-up covers Start to Time. The curve gives 0, 0.5 and 1 at U = 0, 0.5 and 1; its
    // slope is 0.6 at both ends and 1.2 in the middle, so the arm is still moving when the active
    // phase begins.
    if (Combat.SwordState == ESwordState::Startup)
        return C.Start + (C.Time - C.Start) * ((1.2f - 0.8f * U) * U * U + 0.6f * U);
    // A is the active phase's share of the follow-through, which keeps the clip time continuous
    // between the phases. With 0.1 s active and 0.3 s recovery, A is 0.25 and both phases give V =
    // 0.25 where they meet. The easing below has then covered 1 - 0.75 * 0.75, about 44% of Time
    // to End.
    const float A = Combat.AttackActiveSeconds / std::max(Combat.AttackActiveSeconds + Combat.AttackRecoverySeconds, 0.0001f);
    const float V = Combat.SwordState == ESwordState::Active ? A * U : A + (1.0f - A) * U;
    return C.Time + (C.End - C.Time) * (1.0f - (1.0f - V) * (1.0f - V));
}

void UMorvekPlayerVisual::ChoosePose(AMorvekPlayerCharacter& Player, float DeltaTime)
{
    const UMorvekPlayerSprite* Sprite = Player.Sprite.Get();
    UCharacterMovementComponent* Movement = Player.GetCharacterMovement();
    const bool bOnGround = Movement && Movement->IsMovingOnGround();
    const bool bDead = Player.IsDead();

    // 1: the swap pose while the view shifts.
    if (Sprite && Sprite->bLoaded && Sprite->bSwapPose && !bDead)
    {
        // The swap pose is a fixed frame with no blend time, so the figure holds still during the
        // view shift.
        if (bOnGround || !Jump.Anim)
            ShowPose(FName("SwapStand"), Idle, Idle.Start, 0.0f);
        else
            ShowPose(FName("SwapAir"), Jump, Jump.Start + (Jump.End - Jump.Start) * 0.5f, 0.0f);
        return;
    }
    // 2: death.
    if (bDead)
    {
        DeathSeconds += DeltaTime;
        ShowPose(FName("Death"), Death, DeathSeconds + Death.Start, JoinSeconds);
        return;
    }
    // Reset while alive, so the next death starts at the beginning of its clip.
    DeathSeconds = 0.0f;

    bool bClimbing = false;
    // Called whether or not the player is on a ladder, because the limb weights have to fade out
    // after the climb ends.
    UpdateClimb(Player, DeltaTime, bClimbing);
    // 3: climbing.
    if (bClimbing)
    {
        // The body holds one frame here; the limb targets set in UpdateClimb move the arms and
        // legs.
        if (WallSlide.Anim)
            ShowPose(FName("Climb"), WallSlide, WallSlide.Time, JoinSeconds);
        else
            ShowPose(FName("Climb"), Idle, Idle.Start, JoinSeconds);
        return;
    }

    const UCombatComponent* Combat = Player.Combat.Get();
    const UWorld* World = GetWorld();
    const float Now = World ? float(World->GetTimeSeconds()) : 0.0f;
    // Without a combat component, 1000 stands for long ago, so the time windows below are closed.
    const float SinceOutcome = Combat ? Now - Combat->LastOutcomeTime : 1000.0f;
    // 4: a landed blow.
    if (Hit.Anim && Combat && Combat->LastOutcome == EDefenseOutcome::Hit && Combat->LastOutcomeDamage > 0.0f && SinceOutcome < 0.35f)
    {
        ShowPose(FName("Hit"), Hit, Lerp(Hit.Start, Hit.End, Clamp01(SinceOutcome / 0.35f)), 0.04f);
        return;
    }
    // 5: the super move.
    const UMorvekSuperMove* Super = Player.SuperMove.Get();
    // Both clips are required. If one is missing the super move gets no pose of its own and the
    // lower priorities decide.
    if (Super && Super->SuperPhase != ESuperPhase::None && SuperRaise.Anim && SuperStrike.Anim)
    {
        const float P = Super->GetPhaseProgress();
        if (Super->SuperPhase == ESuperPhase::Raise)
        {
            // The raise is complete at P = 1 / 1.8, about 0.56, and then holds. It is fast at
            // first: at P = 0.25, U is 0.55 and about 70% of the way is covered.
            const float U = 1.0f - Clamp01(1.8f * P);
            ShowPose(FName("SuperRaise"), SuperRaise, SuperRaise.Start + (SuperRaise.Time - SuperRaise.Start) * (1.0f - U * U), 0.05f);
        }
        else if (Super->SuperPhase == ESuperPhase::Strike)
            ShowPose(FName("SuperStrike"), SuperStrike, SuperStrike.Start + (SuperStrike.Time - SuperStrike.Start) * P, 0.03f);
        else
            ShowPose(FName("SuperStrike"), SuperStrike,
                     SuperStrike.Time + (SuperStrike.End - SuperStrike.Time) * (1.0f - (1.0f - P) * (1.0f - P)), 0.03f);
        return;
    }
    // 6: dashing.
    if (Player.bDashing && Dash.Anim)
    {
        ShowPose(FName("Dash"), Dash, Lerp(Dash.Start, Dash.End, Player.GetDashProgress()), 0.04f);
        return;
    }
    // 7: a sword swing; the clip is chosen once per swing.
    if (Combat && Combat->SwordState != ESwordState::Idle)
    {
        // Choosing once per SwingCount keeps the clip when the player lands or takes off in
        // mid-swing.
        if (Combat->SwingCount != LastSwingSerial)
        {
            LastSwingSerial = Combat->SwingCount;
            // Being airborne outranks the combo step. On the ground, indices 1 and 2 take Attack2
            // and Attack3 and other values take Attack1; a missing clip is replaced by Attack.
            const FMorvekClip* Chosen = !bOnGround ? &AirAttack : Combat->ComboIndex == 1 ? &Attack2 : Combat->ComboIndex == 2 ? &Attack3 : &Attack1;
            SwingClip = Chosen->Anim ? Chosen : &Attack;
            // The count is part of the name, so two swings in a row with the same clip are still
            // two different poses.
            SwingPoseName = FName(Printf("Swing%d", Combat->SwingCount));
        }
        if (SwingClip && SwingClip->Anim)
        {
            ShowPose(SwingPoseName, *SwingClip, SwingSeconds(Player), SwingJoinSeconds);
            return;
        }
    }
    // 8: the deflect after a perfect parry.
    if (Parry.Anim && Combat && Combat->LastOutcome == EDefenseOutcome::Perfect && SinceOutcome >= 0.0f && SinceOutcome < 0.3f)
    {
        // Starts at Parry.Time, where the parry pose below ends, so the deflect carries that
        // movement on.
        ShowPose(FName("Deflect"), Parry, Lerp(Parry.Time, Parry.End, Clamp01(SinceOutcome / 0.3f)), 0.03f);
        return;
    }
    const float SincePress = Combat ? Combat->GetTimeSinceParryPress() : 1000.0f;
    // 9: guarding.
    if (Combat && Combat->bParryHeld && Guard.Anim && SincePress > Combat->PerfectParryWindowSeconds)
    {
        GuardSeconds += DeltaTime;
        const float Top = std::min(Guard.Time + 0.25f, Guard.End);
        // Sways between Guard.Time and Top, one cycle in about 2.9 s, starting near the middle.
        // With Time 1.0 and End 2.0 it moves between 1.0 and 1.25.
        ShowPose(FName("Guard"), Guard, Guard.Time + (std::sin(2.2f * GuardSeconds) + 1.0f) * 0.5f * (Top - Guard.Time), 0.12f);
        return;
    }
    GuardSeconds = 0.0f;
    // 10: the parry itself.
    if (Combat && (Combat->bParryHeld || SincePress < 0.3f) && Parry.Anim)
    {
        ShowPose(FName("Parry"), Parry, Lerp(Parry.Start, Parry.Time, Clamp01(SincePress / 0.06f)), 0.03f);
        return;
    }
    // 11: sliding down a wall.
    if (Player.bWallSliding && WallSlide.Anim)
    {
        ShowPose(FName("WallSlide"), WallSlide, WallSlide.Time, JoinSeconds);
        return;
    }
    // 12, 12b: on the ground, running or standing; 13: in the air.
    if (bOnGround || !Jump.Anim)
    {
        const FVector V = Movement ? Movement->Velocity : FVector::ZeroVector;
        const float Speed = float(FVector(V.X, V.Y, 0.0).Size());
        if (Speed > 30.0f && Run.Anim)
        {
            // Matches the stride to the ground speed: 600 cm/s plays at normal rate and 450 at
            // 0.75, while 900 would give 1.5 and is held at 1.4.
            const float Rate = std::clamp(Speed / 600.0f, 0.5f, 1.4f);
            LoopPose(FName("Run"), Run, DeltaTime * Rate, JoinSeconds);
        }
        else
            LoopPose(FName("Idle"), Idle, DeltaTime, SettleSeconds);
        return;
    }
    // Uses the time since leaving the ground, so after an air attack the jump goes on from the
    // current moment instead of restarting. Its last frame is held on a long fall.
    ShowPose(FName("Jump"), Jump, std::min(Jump.Start + AirSeconds, Jump.End), JoinSeconds);
}

void UMorvekPlayerVisual::UpdateClimb(AMorvekPlayerCharacter& Player, float DeltaTime, bool& bOutClimbing)
{
    auto* Ladder = Cast<AMorvekPropLadder>(Player.GetHolder());
    FVector Grips[4];
    // GetClimbLimbTargets comes last because it fills Grips; they are used only when the whole
    // test holds.
    const bool bClimbing = Ladder && Ladder->bClimbing && !Ladder->bExiting && Blender &&
                           Ladder->GetClimbLimbTargets(Grips[0], Grips[1], Grips[2], Grips[3]);
    bOutClimbing = bClimbing;
    const float Goal = bClimbing ? 1.0f : 0.0f;
    // Moves at 6 per second, so a full change takes about a sixth of a second, and lands exactly
    // on the goal.
    ClimbBlend = std::abs(Goal - ClimbBlend) <= 0.0001f ? Goal : ClimbBlend + std::clamp(Goal - ClimbBlend, -6.0f * DeltaTime, 6.0f * DeltaTime);
    if (bClimbing)
    {
        const USceneComponent* LadderRoot = Ladder->GetRootComponent();
        const FVector F = LadderRoot ? LadderRoot->GetForwardVector() : FVector(1, 0, 0);
        const FVector U(0, 0, 1);
        // For F = (1, 0, 0) this gives (0, -1, 0). The poles set where the limbs bend: elbows out
        // to the sides, along F and down, knees against F.
        const FVector S = FVector::CrossProduct(F, U);
        const FVector Poles[4] = {
            Body->GetBoneLocation(FName("LeftArm")) - S * 40.0 + F * 30.0 - U * 35.0,
            Body->GetBoneLocation(FName("RightArm")) + S * 40.0 + F * 30.0 - U * 35.0,
            Body->GetBoneLocation(FName("LeftUpLeg")) - F * 60.0 - S * 8.0,
            Body->GetBoneLocation(FName("RightUpLeg")) - F * 60.0 + S * 8.0,
        };
        for (int32 I = 0; I < 4; ++I)
        {
            ClimbTargets[I] = ToComponentSpace(*Body, Grips[I]);
            ClimbPoles[I] = ToComponentSpace(*Body, Poles[I]);
        }
        // The hands let go over the 40 cm around the top exit; the feet stay on the rungs.
        const float E = Ladder->Height - Ladder->TopReachCm;
        // X runs from 0 at 30 cm below the exit height to 40 at 10 cm above it. The cubic is a
        // smooth step over X / 40: X = 10 gives 0.16 and X = 20 gives 0.5. For an exit at 300 the
        // hands are half released at 290.
        const float X = Ladder->ClimbDistance - (E - 30.0f);
        const float Let = X <= 0.0f ? 0.0f : X >= 40.0f ? 1.0f : 0.001875f * X * X - 0.00003125f * X * X * X;
        ClimbArmWeight = 1.0f - Let;
    }
    if (Blender)
    {
        // The order is left arm, right arm, left leg, right leg, as in Grips and Poles. Off the
        // ladder the last targets are kept, so the limbs leave them gradually as ClimbBlend falls.
        const float Weights[4] = {ClimbBlend * ClimbArmWeight, ClimbBlend * ClimbArmWeight, ClimbBlend, ClimbBlend};
        Blender->SetLimbTargets(Weights, ClimbTargets, ClimbPoles);
    }
    if (bClimbing != bSwordHiddenForClimb)
    {
        bSwordHiddenForClimb = bClimbing;
        if (HandSword)
            HandSword->SetVisibility(!bClimbing, true);
    }
}

void UMorvekPlayerVisual::AimHandSword(float Weight)
{
    if (!HandSword || !Body)
        return;
    // Start from the rest pose each tick; otherwise the turn below would add to that of the
    // previous tick.
    HandSword->SetRelativeTransform(HandSwordRest);
    if (Weight <= 0.002f || Body->GetBoneIndex(FName("RightArm")) == INDEX_NONE ||
        Body->GetBoneIndex(FName("RightForeArm")) == INDEX_NONE || Body->GetBoneIndex(FName("RightHand")) == INDEX_NONE)
        return;
    const FVector Hand = Body->GetBoneLocation(FName("RightHand"));
    const FVector F = (Hand - Body->GetBoneLocation(FName("RightForeArm"))).GetSafeNormal();
    const FVector A = (Hand - Body->GetBoneLocation(FName("RightArm"))).GetSafeNormal();
    // A BladeAlongForearm of 1 follows the forearm, 0 the line from shoulder to hand. Opposite
    // directions can cancel out, hence the zero test below.
    const FVector D = (A * (1.0 - BladeAlongForearm) + F * BladeAlongForearm).GetSafeNormal();
    if (D.IsNearlyZero())
        return;
    const FQuat Current = HandSword->GetComponentQuat();
    // Puts the sword's Z axis exactly on D and keeps X as close as possible to its present
    // direction, so the blade doesn't roll needlessly.
    const FQuat Target = FRotationMatrix::MakeFromZX(D, Current.GetAxisX()).ToQuat();
    const FQuat New = FQuat::Slerp(Current, Target, Clamp01(Weight)).GetNormalized();
    const FVector G = HandSwordGrip * HandSword->GetComponentScale();
    // Shifts the sword so that the grip stays in the hand while it turns. With G = (0, 0, -40) and
    // a turn of Z onto X, the sword moves by (40, 0, -40) and the grip ends where it was.
    const FVector Location = HandSword->GetComponentLocation() + Current.RotateVector(G) - New.RotateVector(G);
    HandSword->SetWorldLocationAndRotation(Location, New);
}
