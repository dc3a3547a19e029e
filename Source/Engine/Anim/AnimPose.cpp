/*
 * Converts bone poses between parent-relative and component space, and edits them by blending,
 * turning one bone or solving a two-bone chain. Conversion walks the bones in index order,
 * building each from its already converted parent. Turning a bone edits its component transform,
 * derives the local one from that and converts the pose again, so both arrays agree. The IK solver
 * changes just the three component transforms it is given and leaves any local pose for the caller
 * to update.
 */
#include "Anim/AnimPose.h"

#include "Core/Math/MathUtility.h"

#include <cmath>

namespace AnimPose
{
void LocalToComponent(const FReferenceSkeleton& Skeleton, const std::vector<FTransform>& Local,
                      std::vector<FTransform>& OutComponent)
{
    const size_t N = std::min(Local.size(), size_t(Skeleton.GetNum()));
    OutComponent.resize(N);
    const std::vector<FMeshBoneInfo>& Bones = Skeleton.GetBoneInfo();
    for (size_t I = 0; I < N; ++I)
    {
        const int32 Parent = Bones[I].ParentIndex;
        // Reads the parent's finished entry, so parents must come before their children in the
        // skeleton. A root has no parent and its local transform is already in component space.
        OutComponent[I] = Parent == INDEX_NONE ? Local[I] : Local[I] * OutComponent[size_t(Parent)];
    }
}

FTransform ComponentToLocalBone(const FReferenceSkeleton& Skeleton, const std::vector<FTransform>& Component, int32 Bone)
{
    if (Bone < 0 || size_t(Bone) >= Component.size())
        return FTransform::Identity;
    const int32 Parent = Skeleton.GetParentIndex(Bone);
    if (Parent == INDEX_NONE)
        return Component[size_t(Bone)];
    return Component[size_t(Bone)].GetRelativeTransform(Component[size_t(Parent)]);
}

void BlendFrom(const std::vector<FTransform>& From, float Alpha, std::vector<FTransform>& InOut)
{
    if (From.size() != InOut.size())
        return;
    const double A = FMath::Clamp(double(Alpha), 0.0, 1.0);
    for (size_t I = 0; I < InOut.size(); ++I)
    {
        FTransform Result;
        Result.Blend(From[I], InOut[I], A);
        InOut[I] = Result;
    }
}

void RotateBoneInComponentSpace(const FReferenceSkeleton& Skeleton, int32 Bone, const FQuat& Rotation,
                                std::vector<FTransform>& Local, std::vector<FTransform>& Component)
{
    if (Bone < 0 || size_t(Bone) >= Local.size() || size_t(Bone) >= Component.size())
        return;
    Component[size_t(Bone)].SetRotation((Rotation * Component[size_t(Bone)].GetRotation()).GetNormalized());
    // The local transform must be taken before the next call, which rebuilds Component from Local;
    // otherwise the turn would be overwritten. Children keep their local transforms, which is what
    // makes them follow.
    Local[size_t(Bone)] = ComponentToLocalBone(Skeleton, Component, Bone);
    LocalToComponent(Skeleton, Local, Component);
}

void SolveTwoBoneIK(FTransform& Root, FTransform& Joint, FTransform& End, const FVector& Effector, const FVector& JointTarget)
{
    const FVector RootPos = Root.GetLocation();
    const FVector OldJoint = Joint.GetLocation();
    const FVector OldEnd = End.GetLocation();
    const double Upper = (OldJoint - RootPos).Size();
    const double Lower = (OldEnd - OldJoint).Size();
    const double MaxLength = Upper + Lower;
    // A bone without length has no direction to turn, and Upper is a divisor in the cosine below.
    if (Upper < 1e-6 || Lower < 1e-6)
        return;

    const FVector Desired = Effector - RootPos;
    double DesiredLength = Desired.Size();
    // An effector on top of the root gives no direction, so the chain's present direction is used.
    // The floor on the length below keeps the later division away from zero.
    const FVector DesiredDir = DesiredLength > 1e-6 ? Desired / DesiredLength : (OldEnd - RootPos).GetSafeNormal();
    DesiredLength = std::max(DesiredLength, 1e-4);

    FVector NewJoint, NewEnd;
    if (DesiredLength >= MaxLength)
    {
        NewJoint = RootPos + DesiredDir * Upper;
        NewEnd = RootPos + DesiredDir * MaxLength;
    }
    else
    {
        // The bend direction: toward the joint target, square to the root-effector line.
        const FVector ToTarget = JointTarget - RootPos;
        // Subtracting the part along DesiredDir leaves the part square to it. If that is almost
        // nothing, the old joint position decides the side, and failing that an axis that is not
        // nearly parallel to DesiredDir.
        FVector Bend = ToTarget - DesiredDir * FVector::DotProduct(ToTarget, DesiredDir);
        if (Bend.SizeSquared() < 1e-8)
        {
            const FVector ToJoint = OldJoint - RootPos;
            Bend = ToJoint - DesiredDir * FVector::DotProduct(ToJoint, DesiredDir);
        }
        if (Bend.SizeSquared() < 1e-8)
            Bend = FVector::CrossProduct(DesiredDir, std::abs(DesiredDir.Z) < 0.9 ? FVector(0, 0, 1) : FVector(1, 0, 0));
        Bend = Bend.GetSafeNormal();
        // Law of cosines for the angle at the root. With Upper 3, Lower 4 and a distance of 5, Cos
        // is (9 + 25 - 16) / 30 = 0.6 and Sin 0.8, which puts the joint 1.8 along the line and 2.4
        // out toward Bend.
        const double Cos = FMath::Clamp((Upper * Upper + DesiredLength * DesiredLength - Lower * Lower) /
                                            (2.0 * Upper * DesiredLength), -1.0, 1.0);
        const double Sin = std::sqrt(std::max(0.0, 1.0 - Cos * Cos));
        NewJoint = RootPos + (DesiredDir * Cos + Bend * Sin) * Upper;
        NewEnd = RootPos + DesiredDir * DesiredLength;
    }

    const FQuat RootTurn = FQuat::FindBetweenVectors(OldJoint - RootPos, NewJoint - RootPos);
    Root.SetRotation((RootTurn * Root.GetRotation()).GetNormalized());
    const FQuat JointTurn = FQuat::FindBetweenVectors(OldEnd - OldJoint, NewEnd - NewJoint);
    Joint.SetRotation((JointTurn * Joint.GetRotation()).GetNormalized());
    Joint.SetTranslation(NewJoint);
    End.SetTranslation(NewEnd);
}
}
