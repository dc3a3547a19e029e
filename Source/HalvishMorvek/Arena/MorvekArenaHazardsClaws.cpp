// The claw arms: building, poses, blending, rise and sink, the emerge, and the pose pushed to the
// mesh and its bending material.

#include "Arena/MorvekArenaHazards.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/Components/DynamicMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"

#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Core/Math/MathUtility.h"
#include "Core/Math/RotationMatrix.h"
#include "Framework/Components/DynamicMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const TCHAR* ClawArmMeshPath = TEXT("/Game/MorvekDemo/Art/Arena/claw_arm/SM_MorvekArena_ClawArm.SM_MorvekArena_ClawArm");
constexpr const TCHAR* ClawArmMaterialPath = TEXT("/Game/MorvekDemo/Art/Arena/Materials/M_MorvekArena_ClawArm.M_MorvekArena_ClawArm");
// 1 / the arm mesh's length in its own units; its base sits at 47.49 units along.
constexpr double MeshUnitShare = 0.010518565;
constexpr double MeshBaseAlong = 47.49;

constexpr double Deg(double Radians) { return Radians * 180.0 / UE_PI; }
constexpr double Rad(double Degrees) { return Degrees * UE_PI / 180.0; }

// World yaw in degrees, -180 to 180, from an arm's base towards a deck point.
float YawTo(double FromX, double FromY, const FVector2D& To)
{
    return float(Deg(std::atan2(To.Y - FromY, To.X - FromX)));
}
}

// ---- Building ------------------------------------------------------------------------------------

void AMorvekArenaHazards::BuildClawArm(float AngleDegrees, bool bNear)
{
    // Places the base on a circle around the deck centre, so an angle of 90 degrees gives (0,
    // BaseRadiusCm). Without the mesh asset the arm is still added, just with no mesh or material,
    // and the pose code checks for both.
    const FMorvekArenaClawTuning& C = Tuning.Claws;
    FMorvekClawArm Arm;
    Arm.AngleDegrees = AngleDegrees;
    Arm.BaseX = double(C.BaseRadiusCm) * std::cos(Rad(AngleDegrees));
    Arm.BaseY = double(C.BaseRadiusCm) * std::sin(Rad(AngleDegrees));
    Arm.bNear = bNear;
    // A different phase for each arm (1.7, 3.4, 5.1 and so on) keeps them from swaying in step.
    Arm.SwayPhase = float(Arms.size() + 1) * 1.7f;

    UStaticMesh* Mesh = LoadObject<UStaticMesh>(nullptr, ClawArmMeshPath);
    UMaterialInterface* Material = LoadObject<UMaterialInterface>(nullptr, ClawArmMaterialPath);
    if (Mesh)
    {
        UStaticMeshComponent* Comp = NewObject<UStaticMeshComponent>(this);
        Comp->SetupAttachment(GetRootComponent());
        Comp->SetMobility(EComponentMobility::Movable);
        Comp->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        Comp->SetStaticMesh(Mesh);
        // The mesh is only about 95 units long and its material stretches and bends it to full arm
        // size. Without much larger bounds the arm would be culled while still in view.
        Comp->SetBoundsScale(140.0f);
        // Read once from the first mesh that has data; the arms share one mesh and one mapping, so
        // one list serves them all.
        if (ClawRings.empty() && Mesh->GetMeshData())
            ClawRings = FMorvekClawMath::RingReaches(*Mesh->GetMeshData(), ClawMeshMapping());
        Comp->SetCastShadow(false);
        Comp->SetReceivesDecals(false);
        if (Material)
        {
            UMaterialInstanceDynamic* MID = UMaterialInstanceDynamic::Create(Material, this);
            // The material must get the same mapping that the ring reaches and the draw sphere are
            // computed with, or the sphere would no longer fit the arm on screen.
            const FMorvekClawMath::FMeshMapping Map = ClawMeshMapping();
            MID->SetVectorParameterValue("Dim", FLinearColor(float(Map.BaseAlong), float(Map.AlongScale), float(Map.CrossScale), 1.0f));
            MID->SetScalarParameterValue("SelfLight", 0.2f);
            MID->SetScalarParameterValue("RimGlow", 0.28f);
            MID->SetScalarParameterValue("GoldGlow", 0.7f);
            for (int32 Slot = 0; Slot < std::max(Comp->GetNumMaterials(), 1); ++Slot)
                Comp->SetMaterial(Slot, MID);
            Arm.Material = MID;
            ClawMaterials.push_back(MID);
        }
        Comp->RegisterComponent();
        Arm.Mesh = Comp;
        ClawMeshes.push_back(Comp);
    }
    if (!bNear)
    {
        // Only far arms get a solid to stand on. It starts hidden with collision off, and its
        // responses are set so that it blocks nothing but pawns once collision is enabled.
        UDynamicMeshComponent* Solid = NewObject<UDynamicMeshComponent>(this);
        Solid->SetupAttachment(GetRootComponent());
        Solid->SetMobility(EComponentMobility::Movable);
        Solid->SetVisibility(false);
        Solid->SetCastShadow(false);
        Solid->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        Solid->SetCollisionObjectType(ECC_WorldStatic);
        Solid->SetCollisionResponseToAllChannels(ECR_Ignore);
        Solid->SetCollisionResponseToChannel(ECC_Pawn, ECR_Block);
        Solid->SetComplexCollision(true);
        Solid->RegisterComponent();
        Solid->SetWorldLocation(FVector::ZeroVector);
        Arm.SurfaceMesh = Solid;
        ClawSolids.push_back(Solid);
    }
    // The arm must be in the list before its pose is made, since SunkPose and ApplyClawArmPose
    // look it up by index. Adding an arm can move the others in memory, so no reference into Arms
    // may be kept across this call.
    Arms.push_back(std::move(Arm));
    const int32 Index = int32(Arms.size()) - 1;
    Arms.back().Pose = SunkPose(Index);
    ApplyClawArmPose(Index);
}

FMorvekClawMath::FMeshMapping AMorvekArenaHazards::ClawMeshMapping() const
{
    // The values the material gets, in its single precision.
    FMorvekClawMath::FMeshMapping M;
    M.BaseAlong = double(float(MeshBaseAlong));
    // Centimetres of arm per mesh unit: an arm of 3800 cm gives about 39.97.
    M.AlongScale = double(float(Tuning.Claws.ArmLengthCm * MeshUnitShare));
    M.CrossScale = double(Tuning.Claws.CrossScale);
    return M;
}

// ---- Poses ---------------------------------------------------------------------------------------

FVector AMorvekArenaHazards::GetClawArmPoint(int32 Arm, const FMorvekClawPose& Pose, float Along, float Across, float Off) const
{
    if (Arm < 0 || Arm >= int32(Arms.size()))
        return FVector::ZeroVector;
    const FMorvekClawArm& A = Arms[size_t(Arm)];
    return FMorvekClawMath::ArmPoint(A.BaseX, A.BaseY, Pose, Along, Across, Off);
}

void AMorvekArenaHazards::GetClawPoint(FVector& OutPoint, int32 Arm, float Along) const
{
    OutPoint = (Arm < 0 || Arm >= int32(Arms.size())) ? FVector::ZeroVector : GetClawArmPoint(Arm, Arms[size_t(Arm)].Pose, Along);
}

FMorvekClawPose AMorvekArenaHazards::IdlePose(int32 Arm, float T) const
{
    // A joint holds its distance along the arm in cm, its bend in radians and its bend radius.
    // Bends add up from the base, which points straight up. The pose functions index Arms
    // unchecked, so callers must pass a valid arm.
    const FMorvekArenaClawTuning& C = Tuning.Claws;
    const FMorvekClawArm& A = Arms[size_t(Arm)];
    // The sway period is held to at least 0.5 s, so a zero tuning value cannot divide by zero.
    const double P = 2.0 * UE_PI / std::max(double(C.IdleSwaySeconds), 0.5) * T;
    const double Sway = std::sin(P + A.SwayPhase);
    const double E = Rad(C.IdleSwayDegrees);
    const double L = C.ArmLengthCm;
    FMorvekClawPose Pose;
    // Puts the second joint, L - 2350 along the arm, at about the idle height: with L at 3800 the
    // base lies 1450 cm below that height.
    Pose.BaseZ = float(C.IdleHeightCm - (L - 2350.0));
    // Adding 180 degrees turns the arm from its place on the circle to face the deck centre. The
    // yaw sways at its own slower rate, by at most 0.8 of the sway angle.
    Pose.Yaw = float(std::sin(A.SwayPhase * 1.3 + 0.6 * P) * C.IdleSwayDegrees * 0.8 + A.AngleDegrees + 180.0);
    Pose.Joints[0] = {L - 3250.0, 0.6 * E * Sway, 420.0};
    // The fixed parts of the bends are 52, 58 and 26 degrees, 136 in all, so the resting arm
    // arches over and its tip points down.
    Pose.Joints[1] = {L - 2350.0, E * Sway + 0.9075712, 430.0};
    Pose.Joints[2] = {L - C.ClawLengthCm - 120.0, 0.9 * E * std::sin(1.9 * P + 2.3 * A.SwayPhase) + 1.012291, 260.0};
    Pose.Joints[3] = {L - C.FingerLengthCm - 180.0, 0.5 * E * Sway + 0.4537856, 170.0};
    return Pose;
}

FMorvekClawPose AMorvekArenaHazards::SunkPose(int32 Arm) const
{
    FMorvekClawPose Pose = IdlePose(Arm, 0.0f);
    // The idle height cancels out, leaving the base at 50 - ArmLengthCm and the second joint near
    // z -2300 whatever the idle height is.
    Pose.BaseZ -= 2300.0f + Tuning.Claws.IdleHeightCm;
    return Pose;
}

FMorvekClawPose AMorvekArenaHazards::RaisedPose(int32 Arm, float YawDegrees) const
{
    // Keeps the idle joint positions and radii but replaces the bends with -16, 26, 30 and 8
    // degrees. They add up to 48 instead of 136, so the arm reaches up rather than arching over.
    FMorvekClawPose Pose = IdlePose(Arm, 0.0f);
    Pose.BaseZ += 950.0f;
    Pose.Yaw = YawDegrees;
    Pose.Joints[0].Angle = -0.27925268;
    Pose.Joints[1].Angle = 0.4537856;
    Pose.Joints[2].Angle = 0.5235988;
    Pose.Joints[3].Angle = 0.13962634;
    return Pose;
}

FMorvekClawPose AMorvekArenaHazards::SlamPose(int32 Arm, const FVector2D& Target, float HoldHeight, float FingerAngle, float FingerFromTip) const
{
    // The arm runs straight up to RimClearCm, slopes down to HoldHeight, then lies level for F cm
    // with its tip over the target. For a rim of 500, a hold height of 100, a distance of 2000 and
    // a claw length of 1000, F is 1320, the slope covers 680 across and 400 down, Dist is about
    // 789 and Lean about 30 degrees.
    const FMorvekArenaClawTuning& C = Tuning.Claws;
    const FMorvekClawArm& A = Arms[size_t(Arm)];
    const double D = C.RimClearCm - HoldHeight;
    const double E = std::hypot(Target.X - A.BaseX, Target.Y - A.BaseY);
    const double F = std::clamp(E - 420.0, 300.0, double(C.ClawLengthCm) + 320.0);
    // The slope keeps at least 50 cm of run. As F is at least 300, a target closer than 350 cm to
    // the base is overshot.
    const double E2 = std::max(E - F, 50.0);
    const double Lean = std::atan2(D, E2);
    const double Dist = std::sqrt(D * D + E2 * E2);
    FMorvekClawPose Pose;
    Pose.Yaw = YawTo(A.BaseX, A.BaseY, Target);
    // Sinks the base so that upright, slope and level part together use exactly the arm's length.
    // In the example above a 3800 cm arm has its base at about -1191.
    Pose.BaseZ = float(Dist + C.RimClearCm + F - C.ArmLengthCm);
    const double G = FingerFromTip > 0.0f ? FingerFromTip : C.FingerLengthCm + 40.0;
    Pose.Joints[0] = {C.RimClearCm - double(Pose.BaseZ), Lean + UE_HALF_PI, 330.0};
    // Undoing Lean leaves a total bend of 90 degrees, which makes the last part level.
    Pose.Joints[1] = {Dist + C.RimClearCm - double(Pose.BaseZ), -Lean, 170.0};
    Pose.Joints[2] = {C.ArmLengthCm - C.ClawLengthCm - 100.0, 0.0, 100.0};
    Pose.Joints[3] = {C.ArmLengthCm - G, FingerAngle, 110.0};
    return Pose;
}

FMorvekClawPose AMorvekArenaHazards::BarragePose(int32 Arm, const FVector2D& Target, float Height) const
{
    // The arm rises to z 820, runs C2 cm along a slope, then drops its last 1750 cm at 62 degrees
    // below level. That last part spans 821.6 cm across and 1545.2 cm down, and 1545.2 less 820
    // gives the 725.2 added to Height, so the tip ends at Height above the target.
    const FMorvekArenaClawTuning& C = Tuning.Claws;
    const FMorvekClawArm& A = Arms[size_t(Arm)];
    const double B = Height + 725.1583;
    const double Cc = std::hypot(Target.X - A.BaseX, Target.Y - A.BaseY) - 821.57513;
    // Cc turns negative for a target closer than 821.6 cm; atan2 still gives the right angle, and
    // the slope then leans back from the target.
    const double D = std::atan2(B, Cc);
    const double C2 = std::sqrt(B * B + Cc * Cc);
    FMorvekClawPose Pose;
    Pose.Yaw = YawTo(A.BaseX, A.BaseY, Target);
    Pose.BaseZ = float(C2 + 2570.0 - C.ArmLengthCm);
    Pose.Joints[0] = {820.0 - double(Pose.BaseZ), UE_HALF_PI - D, 320.0};
    Pose.Joints[1] = {C2 + 820.0 - double(Pose.BaseZ), D + 1.0821042, 260.0};
    Pose.Joints[2] = {C.ArmLengthCm - 400.0, 0.0, 100.0};
    Pose.Joints[3] = {C.ArmLengthCm - 150.0, 0.0, 100.0};
    return Pose;
}

void AMorvekArenaHazards::BlendClawPose(int32 Arm, const FMorvekClawPose& To, float Seconds, float Accel, EMorvekClawState EndState)
{
    if (Arm < 0 || Arm >= int32(Arms.size()))
        return;
    FMorvekClawArm& A = Arms[size_t(Arm)];
    // Starting from the pose as it is now lets a new blend interrupt a running one without a jump.
    A.FromPose = A.Pose;
    A.ToPose = To;
    A.BlendStart = Now();
    A.BlendSeconds = std::max(Seconds, 0.01f);
    A.BlendAccel = Accel;
    A.BlendEndState = EndState;
    // Leaving Idle also takes the arm out of FindNearestClawArm's choice until it has settled
    // again.
    A.State = EMorvekClawState::Blending;
}

// ---- Per frame -----------------------------------------------------------------------------------

float AMorvekArenaHazards::GetPlayerShiftBlend() const
{
    // With no player or no Reality component the blend is 0, which counts as the side view and
    // keeps near arms down.
    const AMorvekPlayerCharacter* Player = GetPlayer();
    return Player && Player->Reality ? Player->Reality->GetShiftBlend() : 0.0f;
}

void AMorvekArenaHazards::UpdateClawArm(int32 Index, float T, float DeltaSeconds)
{
    FMorvekClawArm& A = Arms[size_t(Index)];
    const FMorvekArenaClawTuning& C = Tuning.Claws;
    const float Shift = GetPlayerShiftBlend();

    // Under the sea no arm rises, whatever its own flag still says.
    const bool bMayRise = A.bUp && ClawPhase != EMorvekClawPhase::UnderSea;
    // Near arms also need the view shifted past halfway, so they sink again when it turns back to
    // the side.
    const float RiseTarget = (bMayRise && (!A.bNear || Shift > 0.5f)) ? 1.0f : 0.0f;
    const float Diff = RiseTarget - A.Risen;
    if (Diff * Diff >= 1e-8f)
    {
        const float Step = DeltaSeconds / std::max(C.NearRiseSeconds, 0.05f);
        // The step is limited to the remaining difference, so Risen stops exactly on its target.
        // Far arms use NearRiseSeconds too.
        A.Risen += std::clamp(Diff, -Step, Step);
    }
    if (A.bNear && A.Mesh)
    {
        // Hides a near arm while the side view has weight and the shift is below half; its pose
        // goes on being updated.
        const bool bVisible = (Shift >= 0.5f || AMorvekPlayerCharacter::GetSideViewWeight(this) <= 0.02f);
        if (A.Mesh->IsVisible() != bVisible)
            A.Mesh->SetVisibility(bVisible);
    }

    // The idle pose weighted by Risen. Rising and sinking show only through this mix, so an arm in
    // Held or Landed ignores Risen.
    auto IdleMix = [&]() { return FMorvekClawMath::Lerp(SunkPose(Index), IdlePose(Index, T), FMorvekClawMath::Smooth(A.Risen)); };
    switch (A.State)
    {
    case EMorvekClawState::Idle:
        A.Pose = IdleMix();
        break;
    case EMorvekClawState::Blending:
    {
        // A blend that ends in Idle follows the moving idle mix instead of the stored ToPose, so
        // the arm does not jump when the Idle state takes over.
        const FMorvekClawPose Target = A.BlendEndState != EMorvekClawState::Idle ? A.ToPose : IdleMix();
        const float U = std::clamp(float((T - A.BlendStart) / A.BlendSeconds), 0.0f, 1.0f);
        const float V = (3.0f - 2.0f * U) * U * U;
        // With BlendAccel 0 this is the smooth curve V, with 1 it is U cubed: halfway through, 0.5
        // against 0.125. Both reach 1 together, so the landing time does not depend on the curve.
        const float W = (U * U * U - V) * A.BlendAccel + V;
        A.Pose = FMorvekClawMath::Lerp(A.FromPose, Target, W);
        if (U >= 1.0f)
            A.State = A.BlendEndState;
        break;
    }
    // Landed and Held leave the pose alone, which lets the barrage write a landed pose straight
    // into the arm.
    default:
        break;
    }
    // Fades the glow by about 1.5 times its value per second. A hazard that wants it lit must
    // write Warn every frame, as the barrage does.
    A.Warn -= A.Warn * std::clamp(1.5f * DeltaSeconds, 0.0f, 1.0f);
    if (A.Warn * A.Warn < 1e-8f)
        A.Warn = 0.0f;
    ApplyClawArmPose(Index);
}

void AMorvekArenaHazards::UpdateClawShadow(int32 Index)
{
    FMorvekClawArm& A = Arms[size_t(Index)];
    // Outside the warm-up only arms that have left Idle cast a shadow; during it the far arms do
    // and the near ones do not.
    const bool bCast = bWaterWarmUp ? !A.bNear : A.State != EMorvekClawState::Idle;
    if (bCast == A.bCastShadow)
        return;
    A.bCastShadow = bCast;
    if (A.Mesh)
        A.Mesh->SetCastShadow(bCast);
}

void AMorvekArenaHazards::ApplyClawArmPose(int32 Index)
{
    FMorvekClawArm& A = Arms[size_t(Index)];
    if (A.Mesh)
    {
        const double Q = Rad(A.Pose.Yaw);
        // The component carries only the base position and the yaw, with the mesh's Z axis
        // straight down. All bending is done by the material from the joints sent below.
        const FQuat Rotation = FRotationMatrix::MakeFromZX(FVector(0.0, 0.0, -1.0), FVector(std::cos(Q), std::sin(Q), 0.0)).ToQuat();
        A.Mesh->SetWorldLocationAndRotation(FVector(A.BaseX, A.BaseY, A.Pose.BaseZ), Rotation);
        // The bent arm's own sphere: the scaled mesh bounds around its base reach every lamp near it.
        if (!ClawRings.empty())
        {
            FVector Centre;
            double Radius = 0.0;
            FMorvekClawMath::BentSphere(A.BaseX, A.BaseY, A.Pose, ClawRings, ClawMeshMapping(), Centre, Radius);
            A.Mesh->SetDrawSphere(Centre, Radius);
        }
    }
    if (A.Material)
    {
        static const FName BendNames[4] = {"Bend0", "Bend1", "Bend2", "Bend3"};
        for (size_t J = 0; J < 4; ++J)
        {
            const FMorvekClawJoint& Joint = A.Pose.Joints[J];
            // The radius is kept at 1 or more, so the material never receives a zero bend radius.
            A.Material->SetVectorParameterValue(BendNames[J], FLinearColor(float(Joint.At), float(Joint.Angle), float(std::max(Joint.Radius, 1.0)), 1.0f));
        }
        A.Material->SetScalarParameterValue("Warn", A.Warn);
    }
}

// ---- Emerge --------------------------------------------------------------------------------------

void AMorvekArenaHazards::UpdateClawsEmerge(float T)
{
    const FMorvekArenaClawTuning& C = Tuning.Claws;
    const int32 N = int32(Arms.size());
    // Arms half the list apart share a slot and come up together: with eight arms, 1 and 5 are
    // both second. The minimum of 1 keeps the remainder below valid for a single arm.
    const int32 Pairs = std::max(N / 2, 1);
    const float Shift = GetPlayerShiftBlend();
    bool bBusy = false;
    for (int32 I = 0; I < N; ++I)
    {
        FMorvekClawArm& A = Arms[size_t(I)];
        const int32 K = I % Pairs;
        const float Due = EmergeStartSeconds + float(K) * C.EmergeStaggerSeconds;
        if (A.EmergeStage == 0)
        {
            bBusy = true;
            if (T < Due)
                continue;
            // Set even for a near arm that stays down in the side view. That arm skips to stage 2
            // and rises later through UpdateClawArm, once the view shifts.
            A.bUp = true;
            if (!A.bNear || Shift > 0.5f)
            {
                A.EmergeStage = 1;
                BlendClawPose(I, RaisedPose(I, A.AngleDegrees + 180.0f), C.EmergeRiseSeconds, 0.0f, EMorvekClawState::Held);
                const FVector Splash(0.95 * A.BaseX, 0.95 * A.BaseY, 60.0);
                SpawnSpray(Splash, 2.4f, int32(EMorvekSprayKind::Water));
                if (K % 2 == 0)
                    PlayHazardCue("arena_claw_rise", Splash);
            }
            else
                A.EmergeStage = 2;
        }
        else if (A.EmergeStage == 1)
        {
            bBusy = true;
            // Measured from the slot's due time, so the hold begins when the rise is planned to
            // end.
            if (T >= Due + C.EmergeRiseSeconds + C.EmergeHoldSeconds)
            {
                A.EmergeStage = 2;
                BlendClawPose(I, IdlePose(I, T), 0.9f, 0.0f, EMorvekClawState::Idle);
            }
        }
        else if (!A.bNear && A.State != EMorvekClawState::Idle)
            bBusy = true;
    }
    // The emerge is over once every arm is in stage 2 and the far ones are back in Idle, where
    // hazards can pick them. Near arms are not waited for beyond stage 2.
    if (bBusy)
        return;
    // Set before the queue is started, so hazards started from it already find the claws out.
    ClawPhase = EMorvekClawPhase::Out;
    StartQueuedHazards();
}
