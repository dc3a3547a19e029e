// The crab's body: the shape crab, the art mesh and real claws from the visual slots, the points
// where the player sits or hangs, and the per-tick animation of legs, claws, lights and eyes.

#include "Props/MorvekPropCrab.h"

#include "Player/MorvekPlayerCharacter.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Core/Math/MathUtility.h"
#include "Framework/Components/LightComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"

#include <cmath>

namespace
{
constexpr const TCHAR* GiantCrabMeshPath = TEXT("/Game/MorvekDemo/Art/Arena/giant_crab/StaticMeshes/SM_GiantCrab.SM_GiantCrab");
// Resting height of Body above the root. AnimateGait adds its bob on top of this, and
// GetClawCarryPoint uses it to turn a body-space Z into a height above the root level.
constexpr double BodyHeight = 330.0;

FLinearColor Scaled(const FLinearColor& C, float S)
{
    return FLinearColor(C.R * S, C.G * S, C.B * S, C.A * S);
}

float Smooth(float X)
{
    const float T = FMath::Clamp(X, 0.0f, 1.0f);
    return T * T * (3.0f - 2.0f * T);
}

// Each axis's shortest difference shrinks by the share clamp(Speed * dt, 0, 1); no time, no move.
FRotator InterpRotator(const FRotator& Current, const FRotator& Target, float DeltaSeconds, float Speed)
{
    if (DeltaSeconds <= 0.0f)
        return Current;
    // The clamp keeps a long frame from overshooting: at Speed 10 a frame of 0.1 s or more lands
    // exactly on the target.
    const double A = FMath::Clamp(double(Speed) * DeltaSeconds, 0.0, 1.0);
    return FRotator(Current.Pitch + FMath::FindDeltaAngleDegrees(Current.Pitch, Target.Pitch) * A,
                    Current.Yaw + FMath::FindDeltaAngleDegrees(Current.Yaw, Target.Yaw) * A,
                    Current.Roll + FMath::FindDeltaAngleDegrees(Current.Roll, Target.Roll) * A);
}

// A static mesh body made of its own triangles alone uses the complex shape as the simple one.
bool UsesComplexAsSimple(const UStaticMeshComponent* Mesh)
{
    return Mesh && Mesh->GetStaticMesh() && Mesh->GetCollisionShape().IsLine();
}

// Null without a world, a first player controller or its camera manager, so callers must test the
// result.
const APlayerCameraManager* PlayerCamera(const UWorld* World)
{
    const APlayerController* Controller = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    return Controller ? Controller->GetPlayerCameraManager() : nullptr;
}
}

void AMorvekPropCrab::BuildBody()
{
    // A second call would add every part again and shift the index order that the gait and the
    // claws rely on.
    if (Body)
        return;
    Body = AddPivot(FVector(0.0, 0.0, BodyHeight));
    const FLinearColor Shell = ShellColor;
    const FLinearColor Dark = Scaled(ShellColor, 0.55f);
    const FRotator Zero(0.0, 0.0, 0.0);

    AddShape(EMorvekPropShape::Sphere, FVector(0, 0, 0), Zero, FVector(440, 640, 230), Shell, false, Body);
    AddShape(EMorvekPropShape::Sphere, FVector(-40, 0, 70), Zero, FVector(330, 470, 150), Scaled(ShellColor, 1.15f), false, Body);

    // Centre -145 with height 370 puts the box's top at 40 and its bottom at -330, the root level.
    // That top is the 40 GetShellTop falls back to, so the two must change together.
    SolidCore = AddShape(EMorvekPropShape::Cube, FVector(0, 0, -145), Zero, FVector(360, 540, 370), Shell, true, Body);
    SolidCore->SetHiddenInGame(true, true);
    // Taken out of Parts so that what is done to the visible shape parts as a group passes the
    // core by; OnVisualSlotApplied decides on its collision separately.
    std::erase(Parts, SolidCore.Get());

    for (const double S : {-1.0, 1.0})
    {
        // The pupil sits on the stalk's +X side, so yawing this pivot is enough to make the eye
        // look somewhere; TurnEyeStalks does that.
        USceneComponent* Stalk = AddPivot(FVector(185, 62 * S, 70), Body);
        AddShape(EMorvekPropShape::Cylinder, FVector(0, 0, 45), Zero, FVector(16, 16, 90), Dark, false, Stalk);
        AddShape(EMorvekPropShape::Sphere, FVector(0, 0, 100), Zero, FVector(46, 46, 46), FLinearColor(0.95f, 0.95f, 0.95f, 1.0f),
                 false, Stalk);
        AddShape(EMorvekPropShape::Sphere, FVector(19, 0, 102), Zero, FVector(18, 18, 18), FLinearColor(0.01f, 0.01f, 0.01f, 1.0f),
                 false, Stalk);
        EyeStalks.push_back(Stalk);
    }

    // Seven small cubes form a curved mouth: the middle one is at Z -28 and the outer ones rise to
    // 2.6 * 9 - 28 = -4.6, while X falls back from 214 to 208 with the shell.
    for (int32 I = -3; I <= 3; ++I)
        AddShape(EMorvekPropShape::Cube, FVector(214 - 2 * std::abs(I), 17 * I, 2.6 * I * I - 28), Zero, FVector(8, 15, 7),
                 FLinearColor(0.05f, 0.01f, 0.01f, 1.0f), false, Body);

    // The order matters: AnimateGait takes indices 4 to 7 as the +Y side and uses the index modulo
    // 4 as the place along the body.
    for (const double S : {-1.0, 1.0})
        for (const double X : {-150.0, -55.0, 45.0, 140.0})
        {
            // The 42 degree roll is the same rest angle AnimateGait swings about. The leg hangs
            // 410 cm from its pivot, so tilted it reaches down about 305 cm, to body Z -325, just
            // above the root level at -330.
            USceneComponent* Leg = AddPivot(FVector(X, 270 * S, -20), Body, FRotator(0.0, 0.0, -42.0 * S));
            AddShape(EMorvekPropShape::Cylinder, FVector(0, 0, -205), Zero, FVector(34, 34, 410), Dark, false, Leg);
            AddShape(EMorvekPropShape::Sphere, FVector(0, 0, 0), Zero, FVector(52, 52, 52), Shell, false, Leg);
            LegPivots.push_back(Leg);
        }

    for (const double S : {-1.0, 1.0})
    {
        // Index 0 is the -Y claw, which AimShapeClaws counts on. The arm and pincer offsets below
        // are only a starting pose, since AimClaw rewrites them.
        USceneComponent* Shoulder = AddPivot(FVector(175, 235 * S, 20), Body);
        ClawShoulders.push_back(Shoulder);
        ClawArms.push_back(AddShape(EMorvekPropShape::Cube, FVector(100, 0, 0), Zero, FVector(200, 38, 38), Shell, false, Shoulder));
        UStaticMeshComponent* Pincer =
            AddShape(EMorvekPropShape::Sphere, FVector(200, 0, 0), Zero, FVector(110, 70, 90), Scaled(ShellColor, 1.2f), false, Shoulder);
        ClawPincers.push_back(Pincer);
        // The tips hang on the pincer rather than the shoulder, so they travel with it when
        // AimClaw changes the reach.
        for (const double Tip : {-34.0, 34.0})
            AddShape(EMorvekPropShape::Cone, FVector(52, 0, Tip), FRotator(-90.0, 0.0, 0.0), FVector(30, 30, 70),
                     FLinearColor(0.95f, 0.8f, 0.7f, 1.0f), false, Pincer);
    }

    // Outside Parts, so the eyes glow on the art crab too.
    for (const double S : {-1.0, 1.0})
        if (UStaticMeshComponent* Eye = AddGlowCard(FVector(EyeOffset.X, S * EyeOffset.Y, EyeOffset.Z),
                                                    FVector2D(EyeGlowSize, EyeGlowSize), EyeColor, 2.4f, 1.0f, false, true, Body))
            Eyes.push_back(Eye);
}

USceneComponent* AMorvekPropCrab::GetSlotParent() const
{
    return Body ? Body.Get() : AMorvekPropActor::GetSlotParent();
}

void AMorvekPropCrab::OnVisualSlotApplied()
{
    // Loaded only for its material. If the asset is missing, the slot meshes keep the materials
    // they have; a slot that already shows this very mesh needs no override.
    UStaticMesh* GiantCrab = LoadObject<UStaticMesh>(nullptr, GiantCrabMeshPath, nullptr, LOAD_Quiet);
    UMaterialInterface* CrabMaterial = GiantCrab ? GiantCrab->GetMaterial(0) : nullptr;
    if (SlotMesh && CrabMaterial && SlotMesh->GetStaticMesh() != GiantCrab)
        SlotMesh->SetMaterial(0, CrabMaterial);

    if (UsesComplexAsSimple(SlotMesh))
    {
        // The art mesh takes over as the surface the player stands on. It ignores the camera
        // channel so that the shell does not block the camera while the player rides. The solid
        // core's collision goes off, or its box would still block alongside the real shell, and
        // bShellCollision makes GetShellTop trace the mesh.
        SlotMesh->SetCollisionObjectType(ECC_WorldDynamic);
        SlotMesh->SetCollisionResponseToAllChannels(ECR_Block);
        SlotMesh->SetCollisionResponseToChannel(ECC_Camera, ECR_Ignore);
        SlotMesh->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
        SlotMesh->CanCharacterStepUpOn = ECB_Yes;
        bShellCollision = true;
        if (SolidCore)
            SolidCore->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    }

    const std::pair<FName, FVector> Claws[] = {{ClawSlotA, ShoulderA}, {ClawSlotB, ShoulderB}};
    for (const auto& [Slot, Shoulder] : Claws)
    {
        // The pivot sits at the shoulder so that PoseRealClaws can swing the claw about that joint
        // with a plain relative rotation.
        USceneComponent* Pivot = AddPivot(Shoulder, Body);
        // At the negated shoulder the claw mesh keeps the body's origin.
        UStaticMeshComponent* Claw = AddSlotMesh(Slot, -Shoulder, FRotator(0.0, 0.0, 0.0), Pivot);
        if (!Claw)
        {
            Pivot->DestroyComponent();
            continue;
        }
        if (CrabMaterial)
            Claw->SetMaterial(0, CrabMaterial);
        RealClawPivots.push_back(Pivot);
    }
    // The real claws work only as a pair.
    if (RealClawPivots.size() != 2)
    {
        for (USceneComponent* Pivot : RealClawPivots)
            if (Pivot)
                Pivot->DestroyComponent();
        RealClawPivots.clear();
    }
}

// The live Body transform carries the bob, rear and roll, so points derived from it move with the
// shell. Before the body is built, the fallback gives its resting place above the root.
FTransform AMorvekPropCrab::GetBodyTransform() const
{
    if (Body)
        return Body->GetComponentTransform();
    return FTransform(GetActorQuat(), GetActorLocation() + GetActorQuat().RotateVector(FVector(0.0, 0.0, BodyHeight)));
}

float AMorvekPropCrab::GetShellTop(const FVector2D& BodyXY) const
{
    if (!bShellCollision || !SlotMesh || !Body)
        return 40.0f;
    const FTransform BodyToWorld = Body->GetComponentTransform();
    // Both ends are given in body space, so the trace follows the body's own up axis even when it
    // is reared or rolled. It runs from 320 down to -200 and so meets the upper side of the shell
    // first.
    const FVector Start = BodyToWorld.TransformPosition(FVector(BodyXY.X, BodyXY.Y, 320.0));
    const FVector End = BodyToWorld.TransformPosition(FVector(BodyXY.X, BodyXY.Y, -200.0));
    FHitResult Hit;
    // Tests this one mesh, so a player standing on the spot cannot be hit instead. The true asks
    // for the complex triangles. A miss, such as a spot beyond the shell's edge, gives the default
    // height.
    if (!SlotMesh->LineTraceComponent(Hit, Start, End, FCollisionQueryParams(FName("CrabShellTop"), true)))
        return 40.0f;
    return float(BodyToWorld.InverseTransformPosition(Hit.ImpactPoint).Z);
}

FVector AMorvekPropCrab::GetBackPoint(const AMorvekPlayerCharacter* Player) const
{
    const double Half = Player ? double(Player->GetScaledCapsuleHalfHeight()) : 88.0;
    // The result is the capsule's centre, hence the half height. With the default top and an 88 cm
    // half height, body Z is 40 + 88 + 4 = 132, which is 462 cm above the root at rest.
    return GetBodyTransform().TransformPosition(FVector(BackSpot.X, BackSpot.Y, GetShellTop(BackSpot) + Half + 4.0));
}

// Swings GripLocal about the line between the shoulders. With the defaults the middle is X 127.5,
// Z -126.7 and the arm is (151.5, 0, -130.8); at 150 degrees the grip moves from (279, -257.5) to
// about (62, 62) in X and Z, which is over the back.
FVector AMorvekPropCrab::GetClawGrip(float LiftDegrees) const
{
    const double MidX = (ShoulderA.X + ShoulderB.X) * 0.5;
    const double MidZ = (ShoulderA.Z + ShoulderB.Z) * 0.5;
    const FVector Arm(GripLocal.X - MidX, GripLocal.Y, GripLocal.Z - MidZ);
    const FVector Lifted = FRotator(LiftDegrees, 0.0, 0.0).RotateVector(Arm);
    return FVector(Lifted.X + MidX, Lifted.Y, Lifted.Z + MidZ);
}

FVector AMorvekPropCrab::GetClawCarryPoint(const AMorvekPlayerCharacter* Player, float LiftDegrees) const
{
    const double Half = Player ? double(Player->GetScaledCapsuleHalfHeight()) : 88.0;
    const FVector Low = GetClawGrip(0.0f);
    const FVector High = GetClawGrip(ClawLiftDegrees);
    // The correction that puts the feet at the right height at each end of the lift. With the
    // defaults the low grip is 72.5 cm above the root, so LowZ is 88 + 3 - 72.5 = 18.5. With a
    // shell top of 40, HighZ is about 70.
    const double LowZ = Half + 3.0 - (Low.Z + BodyHeight);
    const double HighZ = GetShellTop(FVector2D(High.X, High.Y)) + Half + 4.0 - High.Z;
    const double A = FMath::Clamp(double(LiftDegrees) / FMath::Max(double(ClawLiftDegrees), 1.0), 0.0, 1.0);
    // The correction is blended by the share of the lift done and added along world Z, after the
    // grip has been taken through the body's transform. At half lift the example above gives about
    // 44 cm.
    return GetBodyTransform().TransformPosition(GetClawGrip(LiftDegrees)) + FVector(0.0, 0.0, LowZ + A * (HighZ - LowZ));
}

void AMorvekPropCrab::AimClaw(int32 Index, const FVector& Target, float DeltaSeconds)
{
    if (Index < 0 || Index >= int32(ClawShoulders.size()) || Index >= int32(ClawArms.size()) || Index >= int32(ClawPincers.size()))
        return;
    USceneComponent* Shoulder = ClawShoulders[Index];
    UStaticMeshComponent* Arm = ClawArms[Index];
    UStaticMeshComponent* Pincer = ClawPincers[Index];
    if (!Shoulder || !Arm || !Pincer)
        return;
    const FVector V = Target - Shoulder->GetComponentLocation();
    const FRotator Wanted = V.Rotation();
    // Stops 50 cm short, about the pincer's own half length, so that its front and not its centre
    // meets the target. A target 400 cm away gives a reach of 350, an arm centre at 175 and a
    // length scale of 3.5.
    const double Reach = FMath::Clamp(V.Size() - 50.0, 90.0, 900.0);
    // With no time step the claw snaps to its aim, because InterpRotator would leave it where it
    // is. Only the turning is eased; the reach below follows the target at once.
    Shoulder->SetWorldRotation(DeltaSeconds > 0.0f ? InterpRotator(Shoulder->GetComponentRotation(), Wanted, DeltaSeconds, 10.0f)
                                                   : Wanted);
    Arm->SetRelativeLocation(FVector(Reach * 0.5, 0.0, 0.0));
    Arm->SetRelativeScale3D(FVector(Reach / 100.0, 0.38, 0.38));
    Pincer->SetRelativeLocation(FVector(Reach, 0.0, 0.0));
}

void AMorvekPropCrab::AnimateGait(float DeltaSeconds, bool bWalking)
{
    const float Target = bWalking ? 1.0f : 0.0f;
    const float Diff = Target - WalkBlend;
    // Eases toward the target and snaps once within 0.0001, so the blend really arrives at 0 or 1.
    WalkBlend = Diff * Diff < 1e-8f ? Target : WalkBlend + Diff * FMath::Clamp(6.0f * DeltaSeconds, 0.0f, 1.0f);
    // The phase never stops: it runs at 1.2 rad/s while standing, for a slight idle sway, and at 9
    // rad/s in a full walk.
    GaitPhase += (7.8f * WalkBlend + 1.2f) * DeltaSeconds;

    for (int32 I = 0; I < int32(LegPivots.size()) && I < 8; ++I)
    {
        if (!LegPivots[I])
            continue;
        const bool bRight = I >= 4;
        const double Q = bRight ? 1.0 : -1.0;
        // Neighbouring legs are 1.7 rad apart and the two sides half a cycle apart, so the legs do
        // not move in step.
        const double Angle = 1.7 * (I % 4) + GaitPhase + (bRight ? UE_PI : 0.0);
        const double F = std::sin(Angle) * (11.0 * WalkBlend + 2.0);
        // Only the positive half of the cosine counts, so a leg is raised for half of its cycle
        // and by at most 9 degrees at full walk.
        const double Lift = FMath::Max(std::cos(Angle), 0.0) * (8.0 * WalkBlend + 1.0);
        LegPivots[I]->SetRelativeRotation(FRotator(0.4 * F, 0.0, Q * (-42.0 - F - Lift)));
    }
    if (Body)
    {
        // Body's relative location and rotation are overwritten on each call, so rearing has to go
        // through RearAngle. The bob is upward only, up to 4 cm standing and 16 cm walking; the
        // roll fades out entirely at rest.
        Body->SetRelativeLocation(FVector(0.0, 0.0, BodyHeight + std::abs(std::sin(GaitPhase)) * (12.0 * WalkBlend + 4.0)));
        Body->SetRelativeRotation(FRotator(RearAngle, 0.0, std::sin(GaitPhase) * 3.5 * WalkBlend));
    }

    if (!bWalking)
    {
        StepTimer = StepSoundSeconds;   // the first step of a walk sounds at once
        return;
    }
    StepTimer += DeltaSeconds;
    if (StepTimer >= StepSoundSeconds)
    {
        // Set to zero rather than reduced by the interval, so a long frame plays one step and
        // leaves no backlog.
        StepTimer = 0.0f;
        PlayCrabCue("world_crab_step");
    }
}

void AMorvekPropCrab::UpdateWake(const AMorvekPlayerCharacter* Player, float DeltaSeconds)
{
    // Without a player the distance is far beyond WakeDistance, so an idle crab goes back to
    // sleep.
    const double Distance = Player ? FVector::Dist2D(Player->GetActorLocation(), GetActorLocation()) : 1.0e9;
    const float Target = (State != EMorvekCrabState::Idle || Distance <= WakeDistance) ? 1.0f : 0.0f;
    // A constant 0.6 per second, so waking fully takes about 1.7 s, and so does going dark.
    Wake = float(FMath::FInterpConstantTo(Wake, Target, DeltaSeconds, 0.6));
}

void AMorvekPropCrab::PoseRealClaws(AMorvekPlayerCharacter* Player, float DeltaSeconds)
{
    if (GetClawMode() != EClawMode::RealClaws)
        return;
    // No table set the claws this tick, so they return by themselves: a full 150 degree lift comes
    // down in one second. They open while above 12 degrees and close only below that.
    if (!Pose.bClawPoseSet)
    {
        ClawLift = float(FMath::FInterpConstantTo(ClawLift, 0.0, DeltaSeconds, 150.0));
        ClawOpen = float(FMath::FInterpConstantTo(ClawOpen, ClawLift > 12.0f ? 1.0 : 0.0, DeltaSeconds, 3.0));
    }
    for (USceneComponent* Pivot : RealClawPivots)
    {
        if (!Pivot)
            continue;
        // The side is read from the pivot's Y, not its index, so the two claws open in mirrored
        // directions.
        const double Sigma = Pivot->GetRelativeLocation().Y >= 0.0 ? 1.0 : -1.0;
        // Opened about the claw's own up axis, then lifted.
        const FQuat Open = FRotator(0.0, ClawOpenDegrees * ClawOpen * Sigma, 0.0).Quaternion();
        const FQuat Lift = FRotator(ClawLift, 0.0, 0.0).Quaternion();
        Pivot->SetRelativeRotation(FRotator(Lift * Open));
    }
    // Runs after ClawLift is final, so player and claws use the same angle in the same tick. The
    // Holder test leaves a player alone whom the crab no longer holds.
    if (Pose.bClawCarry && Player && Player->GetHolder() == this)
        Player->SetActorLocation(GetClawCarryPoint(Player, ClawLift), false, nullptr, ETeleportType::TeleportPhysics);
}

void AMorvekPropCrab::HoldAtArtGrip(AMorvekPlayerCharacter* Player)
{
    if (!Pose.bArtHold || !Player)
        return;
    const FVector Grip = GetBodyTransform().TransformPosition(GripLocal);
    // The offset is taken once and then kept, so the player moves rigidly with the grip as the
    // body rears. Grabbed 50 cm above the grip it stays 50; 90 above becomes 60, and below becomes
    // 0. It is reused until bGripOffsetSet is cleared.
    if (!bGripOffsetSet)
    {
        // The player keeps up to 60 cm of its own height above the grip.
        GripOffset = FVector(0.0, 0.0, FMath::Clamp(GrabLocation.Z - Grip.Z, 0.0, 60.0));
        bGripOffsetSet = true;
    }
    Player->SetActorLocation(Grip + GripOffset, false, nullptr, ETeleportType::TeleportPhysics);
}

void AMorvekPropCrab::AimShapeClaws(const AMorvekPlayerCharacter* Player, float DeltaSeconds)
{
    const FTransform RootToWorld(GetActorQuat(), GetActorLocation());
    const bool bReaching = Player && (State == EMorvekCrabState::Lifting || State == EMorvekCrabState::Lowering);
    for (int32 I = 0; I < 2; ++I)
    {
        // The rest pose is set in root space, ahead and to each side, so the aim point does not
        // bob with the body.
        FVector Target = RootToWorld.TransformPositionNoScale(FVector(360.0, I == 0 ? -300.0 : 300.0, 190.0));
        // Only the claw named by ClawSide reaches, toward a point 40 cm below the player's centre;
        // the other keeps its rest aim.
        if (bReaching && I == ClawSide)
            Target = Player->GetActorLocation() - FVector(0.0, 0.0, 40.0);
        AimClaw(I, Target, DeltaSeconds);
    }
}

void AMorvekPropCrab::UpdateLightsAndEyes()
{
    const float Glow = Smooth(Wake);
    for (size_t I = 0; I < BodyLights.size(); ++I)
    {
        ULightComponent* Light = BodyLights[I];
        if (!Light)
            continue;
        // Nearly dark lights are switched off altogether, not just dimmed. A light without a
        // stored intensity stays at 0.
        Light->SetVisibility(Wake > 0.01f, true);
        Light->SetIntensity(I < BodyLightIntensities.size() ? BodyLightIntensities[I] * Glow : 0.0f);
    }

    const UWorld* World = GetWorld();
    const APlayerCameraManager* Camera = PlayerCamera(World);
    const double Time = World ? World->GetTimeSeconds() : 0.0;
    // A blink: the first 0.12 s of every 4.3 s.
    const double Scale = std::fmod(Time, 4.3) < 0.12 ? 0.1 : 1.0;
    // The eyes pulse slowly and grow dimmer as the crab wakes: 2.34 plus or minus 0.26 asleep,
    // 1.26 plus or minus 0.14 fully awake. A blink cuts this to a tenth.
    const double Intensity =
        Scale * (std::sin(2.1 * Time) * (0.26 - 0.12 * Wake) + 2.34 - 1.08 * Wake);
    for (UStaticMeshComponent* Eye : Eyes)
    {
        if (!Eye)
            continue;
        // Without a camera, or with the camera right at the eye, the card keeps its last rotation,
        // as there is no direction to face.
        if (Camera)
        {
            const FVector ToCamera = Camera->GetCameraLocation() - Eye->GetComponentLocation();
            if (!ToCamera.IsNearlyZero(1e-4))
            {
                // The plane faces +Z; pitched up first, its face then looks along the look-at axis.
                const FQuat Look = ToCamera.Rotation().Quaternion();
                Eye->SetWorldRotation(Look * FRotator(90.0, 0.0, 0.0).Quaternion());
            }
        }
        if (UMaterialInstanceDynamic* Material = Cast<UMaterialInstanceDynamic>(Eye->GetMaterial(0)))
            Material->SetScalarParameterValue("Intensity", float(Intensity));
    }
}

void AMorvekPropCrab::TurnEyeStalks(const AMorvekPlayerCharacter* Player, float DeltaSeconds)
{
    if (!Player)
        return;
    const FQuat CrabRotation = GetActorQuat();
    for (USceneComponent* Stalk : EyeStalks)
    {
        if (!Stalk)
            continue;
        // Only the actor's rotation is undone, not the body's rear or roll. A player straight out
        // along +Y gives 90 degrees; one directly behind gives 180, which is held at 100 so the
        // eyes do not turn fully backwards.
        const FVector Local = CrabRotation.UnrotateVector(Player->GetActorLocation() - Stalk->GetComponentLocation());
        const double Yaw = FMath::Clamp(FMath::RadiansToDegrees(std::atan2(Local.Y, Local.X)), -100.0, 100.0);
        Stalk->SetRelativeRotation(InterpRotator(Stalk->GetRelativeRotation(), FRotator(0.0, Yaw, 0.0), DeltaSeconds, 4.0f));
    }
}
