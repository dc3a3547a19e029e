// UMorvekPlayerVisual's first-person arm: a second copy of the figure's mesh on the player's
// camera in which only the right arm shows (the rest collapses to a point at the shoulder),
// solved each first-person frame so the palm holds the first-person sword's grip.

#include "Figures/MorvekPlayerVisual.h"

#include "Assets/SkeletalMesh.h"
#include "Assets/StaticMesh.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/PoseableMeshComponent.h"
#include "Framework/Components/SkeletalMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Player/MorvekPlayerCharacter.h"

#include <cmath>
#include <numbers>

namespace
{
bool NonZero(const FVector& V)
{
    return std::abs(V.X) > 0.0001 || std::abs(V.Y) > 0.0001 || std::abs(V.Z) > 0.0001;
}

// Removes from V its part along Axis and normalises what is left. Axis must be unit length,
// because the projection is not divided by its length. A V parallel to Axis leaves a zero vector,
// so ArmBoneRotation tests results with NonZero before measuring an angle between them.
FVector Without(const FVector& V, const FVector& Axis)
{
    return (V - Axis * FVector::DotProduct(V, Axis)).GetSafeNormal();
}

// The elbow for shoulder H and wrist W with bones A and B bending toward Pole; H gives way when W
// is out of reach.
FVector PlaceElbow(FVector& H, const FVector& W, double A, double B, const FVector& Pole)
{
    // Longest stays 1.5% short of a straight arm, so the elbow keeps a slight bend. Shortest keeps
    // E above zero for the division below and above the length difference, where no triangle
    // exists. With A = 30 and B = 25 the range is 5.5 to 54.175.
    const double Longest = (A + B) * 0.985, Shortest = std::abs(A - B) + 0.5;
    if ((W - H).Size() > Longest)
        H = W - (W - H).GetSafeNormal() * Longest;
    const FVector X = (W - H).GetSafeNormal();
    const double E = std::max((W - H).Size(), Shortest);
    // Law of cosines: Along is how far down the shoulder-wrist line the elbow sits, Out how far it
    // stands off toward Pole. With A = 30, B = 25 and E = 40, Along is 1875 / 80 = 23.4 and Out
    // about 18.7.
    const double Along = (E * E + A * A - B * B) / (2.0 * E);
    const double Out = std::sqrt(std::max(A * A - Along * Along, 0.0));
    return H + X * Along + Without(Pole, X) * Out;
}
}

// Every early return leaves FirstPersonArm unset, and SolveFirstPersonArm then does nothing.
void UMorvekPlayerVisual::SetupFirstPersonArm(UStaticMeshComponent* SwordMesh)
{
    auto* Player = Cast<AMorvekPlayerCharacter>(GetOwner());
    USkeletalMesh* Mesh = Body ? Body->GetSkeletalMeshAsset() : nullptr;
    if (!Player || !Mesh || !Player->Camera)
        return;
    for (USceneComponent* C : Player->GetComponentsByClass<USceneComponent>())
        if (C->GetName() == "FirstPersonSwordPivot")
            FirstPersonPivot = C;
    if (!FirstPersonPivot)
        return;
    // Fallback grip and size for a missing sword or one without a mesh; a sword component without
    // a mesh still supplies its scale below.
    GripOffset = FVector(0.0, 0.0, 7.0);
    ArmScale = 0.4f * FirstPersonArmSize;
    if (SwordMesh && SwordMesh->GetStaticMesh())
    {
        const FMeshBounds B = SwordMesh->GetStaticMesh()->GetBounds();
        // The grip lies 80% of the half-height below the bounds' centre, a tenth of the full
        // height above the bottom. With a centre at Z 40 and half-height 50 that is Z 0, with the
        // bottom at -10. SolveFirstPersonArm reads the result in the pivot's space, so the sword's
        // relative transform has to be relative to that pivot.
        GripOffset = SwordMesh->GetRelativeTransform().TransformPosition(FVector(B.Origin.X, B.Origin.Y, B.Origin.Z - 0.8 * B.BoxExtent.Z));
        ArmScale = float(SwordMesh->GetRelativeScale3D().Z) * FirstPersonArmSize;
    }
    else if (SwordMesh)
        ArmScale = float(SwordMesh->GetRelativeScale3D().Z) * FirstPersonArmSize;

    auto* Arm = NewObject<UPoseableMeshComponent>(Player, FName("FirstPersonArm"));
    Arm->SetupAttachment(Player->Camera.Get());
    Arm->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Arm->SetGenerateOverlapEvents(false);
    Arm->SetCastShadow(false);
    Arm->BoundsScale = 150.0f;
    Arm->RegisterComponent();
    Arm->SetSkeletalMesh(Mesh, true);
    for (int32 I = 0; I < Body->GetNumMaterials(); ++I)
        Arm->SetMaterial(I, Body->GetMaterial(I));
    // The arm starts hidden, and SolveFirstPersonArm can only hide it again, so showing it is left
    // to the caller.
    Arm->SetVisibility(false, true);

    const FReferenceSkeleton& S = Mesh->GetRefSkeleton();
    const int32 RArm = S.FindBoneIndex(FName("RightArm")), RFore = S.FindBoneIndex(FName("RightForeArm"));
    const int32 RHand = S.FindBoneIndex(FName("RightHand")), Hips = S.FindBoneIndex(FName("Hips"));
    bool bValid = RArm != INDEX_NONE && RFore != INDEX_NONE && RHand != INDEX_NONE && Hips != INDEX_NONE;
    if (bValid)
    {
        // Lengths, directions and rotations are measured in the reference pose's component space,
        // the common base from which ArmBoneRotation turns each bone.
        const std::vector<FTransform> Ref = S.GetRefComponentPose();
        const FVector PA = Ref[size_t(RArm)].GetLocation(), PF = Ref[size_t(RFore)].GetLocation(), PH = Ref[size_t(RHand)].GetLocation();
        UpperArmLength = float((PF - PA).Size());
        ForeArmLength = float((PH - PF).Size());
        UpperArmRestDir = UpperArmLength > 0.0001f ? (PF - PA) / UpperArmLength : FVector::ZeroVector;
        ForeArmRestDir = ForeArmLength > 0.0001f ? (PH - PF) / ForeArmLength : FVector::ZeroVector;
        // A rest direction square to the forearm, used to measure roll. For a forearm pointing
        // straight down it is zero, and ArmBoneRotation then leaves the twist out.
        RestDown = Without(FVector(0.0, 0.0, -1.0), ForeArmRestDir);
        ArmRestRotation = Ref[size_t(RArm)].GetRotation();
        ForeArmRestRotation = Ref[size_t(RFore)].GetRotation();
        HandRestRotation = Ref[size_t(RHand)].GetRotation();
        ArmRefScale = float(Ref[size_t(RArm)].GetScale3D().Z);
        bValid = UpperArmLength > 0.0001f && ForeArmLength > 0.0001f && ArmRefScale > 0.0f;
    }
    // FirstPersonArm is assigned only after this check, so an arm with missing bones or zero
    // lengths never reaches the solver.
    if (!bValid)
    {
        Arm->DestroyComponent();
        return;
    }
    FirstPersonArm = Arm;
}

// Swings the bone by the shortest arc from its rest direction to NewDir, then twists it about
// NewDir so that the carried RestDown turns toward RollReference. TwistShare sets how much of that
// turn this bone takes.
FQuat UMorvekPlayerVisual::ArmBoneRotation(const FVector& RestDir, const FQuat& RestRotation, const FVector& NewDir, float TwistShare,
                                           const FQuat& ArmWorld, const FVector& RollReference) const
{
    FQuat Swing = FQuat::FindBetweenVectors(ArmWorld.RotateVector(RestDir), NewDir);
    const FVector C = Without(Swing.RotateVector(ArmWorld.RotateVector(RestDown)), NewDir);
    const FVector T = Without(RollReference, NewDir);
    if (NonZero(C) && NonZero(T))
    {
        // Signed angle from C to T about NewDir, plus the tuning roll. An angle of 60 degrees
        // becomes 21 on the upper arm (0.35), 48 on the forearm (0.8) and 60 on the hand, which
        // spreads the twist along the arm.
        const double Angle = std::atan2(FVector::DotProduct(FVector::CrossProduct(C, T), NewDir), FVector::DotProduct(C, T)) +
                             double(FirstPersonHandRoll) * std::numbers::pi / 180.0;
        // The twist is multiplied on the left, so it acts after the swing and about the final
        // direction; the bone's aim does not change.
        Swing = FQuat(NewDir, Angle * TwistShare) * Swing;
    }
    return (Swing * ArmWorld * RestRotation).GetNormalized();
}

void UMorvekPlayerVisual::SolveFirstPersonArm(AMorvekPlayerCharacter* Player)
{
    if (!FirstPersonArm || !FirstPersonPivot || !Player || !Player->Camera || !Body)
        return;
    if (ArmViewScale <= 0.0f)
    {
        // Compares Body's posed upper arm with its reference length, which captures the scale Body
        // is shown at. A length outside 5 to 100 hides the arm and leaves ArmViewScale unset, so
        // the next call measures again.
        const double D = (Body->GetBoneLocation(FName("RightForeArm")) - Body->GetBoneLocation(FName("RightArm"))).Size();
        if (D < 5.0 || D > 100.0)
        {
            FirstPersonArm->SetVisibility(false, true);
            return;
        }
        ArmViewScale = float(D / UpperArmLength);
    }
    // S takes mesh lengths to first-person size. The palm distance is already in centimetres and
    // takes ArmScale alone: 9 cm at 0.48 gives 4.32.
    const double S = double(ArmViewScale) * ArmScale;
    const double A = S * UpperArmLength, B = S * ForeArmLength, Palm = double(ArmScale) * FirstPersonPalmCm;
    const FTransform& Pivot = FirstPersonPivot->GetComponentTransform();
    const FTransform& Camera = Player->Camera->GetComponentTransform();
    const FVector G = Pivot.TransformPosition(GripOffset);
    FVector H = Camera.TransformPosition(FirstPersonShoulder) + Player->BobOffset;
    const FVector Pole = Camera.GetRotation().RotateVector(FirstPersonElbowPole.GetSafeNormal());
    const FVector Forward = Pivot.GetRotation().RotateVector(FVector(1.0, 0.0, 0.0));

    // The wrist sits a palm's length behind the grip along the forearm, but the forearm's
    // direction depends on the elbow, which depends on the wrist. The first guess uses the
    // shoulder-to-grip line, and three passes refine it. PlaceElbow may move H, and that shift
    // carries into the next pass.
    FVector W = G - (G - H).GetSafeNormal() * Palm;
    FVector E = PlaceElbow(H, W, A, B, Pole);
    for (int32 I = 0; I < 3; ++I)
    {
        W = G - (W - E).GetSafeNormal() * Palm;
        E = PlaceElbow(H, W, A, B, Pole);
    }
    const FVector U = (E - H).GetSafeNormal(), D = (W - E).GetSafeNormal();
    // Roll reference square to both forearm and sword forward. When the two are parallel it is
    // zero and no twist is applied.
    const FVector R = FVector::CrossProduct(D, Forward).GetSafeNormal();
    const FQuat Q = FirstPersonArm->GetComponentQuat();
    const double Bone = S * ArmRefScale;
    // Parents are set before children, because a bone's world transform is held relative to its
    // parent. The hips' scale is tiny but not zero, so the arm bones can still divide it out and
    // return to full size.
    FirstPersonArm->SetBoneTransformByName(FName("Hips"), FTransform(Q, H, FVector(0.001 * Bone)), EBoneSpaces::WorldSpace);
    FirstPersonArm->SetBoneTransformByName(FName("RightArm"), FTransform(ArmBoneRotation(UpperArmRestDir, ArmRestRotation, U, 0.35f, Q, R), H, FVector(Bone)),
                                           EBoneSpaces::WorldSpace);
    FirstPersonArm->SetBoneTransformByName(FName("RightForeArm"),
                                           FTransform(ArmBoneRotation(ForeArmRestDir, ForeArmRestRotation, D, 0.8f, Q, R), E, FVector(Bone)),
                                           EBoneSpaces::WorldSpace);
    // The hand reuses the forearm's rest direction and D, so it keeps its rest angle to the
    // forearm and does not bend at the wrist.
    FirstPersonArm->SetBoneTransformByName(FName("RightHand"), FTransform(ArmBoneRotation(ForeArmRestDir, HandRestRotation, D, 1.0f, Q, R), W, FVector(Bone)),
                                           EBoneSpaces::WorldSpace);
}
