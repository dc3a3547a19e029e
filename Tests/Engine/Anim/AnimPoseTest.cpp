// Sampling clips, single-node play heads, pose blends and two-bone IK on a three-bone arm.

#include "Anim/AnimPose.h"
#include "Anim/AnimSequence.h"
#include "Anim/AnimSingleNodeInstance.h"
#include "Anim/FigureFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
constexpr double Pi = 3.14159265358979;

// Root at the origin, an upper arm of 30 cm along +X, a forearm of 20 cm.
FReferenceSkeleton MakeArm()
{
    FReferenceSkeleton S;
    S.AddBone(FName("Root"), INDEX_NONE, FTransform::Identity);
    // Each bone is placed relative to its parent's index, so parents come first. The hand's 20 is
    // counted from the elbow and puts it at X 50 in component space.
    S.AddBone(FName("Elbow"), 0, FTransform(FQuat::Identity, FVector(30, 0, 0)));
    S.AddBone(FName("Hand"), 1, FTransform(FQuat::Identity, FVector(20, 0, 0)));
    return S;
}

// The keys end at 1 second but the clip lasts 2, which lets the tests tell the last key from the
// end of the clip. Over that second the elbow turns from 0 to 90 degrees and moves from X 30 to
// 40.
UAnimSequence* MakeSwing()
{
    auto* Anim = NewObject<UAnimSequence>();
    FBoneAnimTrack Track;
    Track.BoneName = FName("elbow");   // names match without regard to case
    Track.Times = {0.0f, 1.0f};
    Track.Rotations = {FQuat::Identity, FQuat(FVector(0, 0, 1), Pi / 2)};
    Track.Locations = {FVector(30, 0, 0), FVector(40, 0, 0)};
    // The arm has no such bone, so sampling must pass over this track without adding to the pose.
    FBoneAnimTrack Unknown;
    Unknown.BoneName = FName("Tail");
    Unknown.Times = {0.0f};
    Unknown.Rotations = {FQuat(FVector(1, 0, 0), 1.0)};
    Anim->SetTracks(2.0f, {Track, Unknown});
    return Anim;
}
}

TEST(AnimSequenceTest, SamplesBetweenKeysAndHoldsOutsideThem)
{
    const FReferenceSkeleton Arm = MakeArm();
    UAnimSequence* Anim = MakeSwing();
    struct FCase
    {
        float Time;
        double Yaw;     // degrees of the elbow
        double Reach;   // elbow X
    };
    // At 0.5 both channels are half way, 45 degrees and X 35. At 1.7 the time is past the last key
    // but inside the clip, and -1 and 9 lie outside it: sampling holds the nearest key and does
    // not wrap.
    for (const FCase& C : {FCase{0.0f, 0, 30}, FCase{0.5f, 45, 35}, FCase{1.0f, 90, 40}, FCase{1.7f, 90, 40},
                           FCase{-1.0f, 0, 30}, FCase{9.0f, 90, 40}})
    {
        std::vector<FTransform> Pose;
        Anim->SamplePose(C.Time, Arm, Pose);
        ASSERT_EQ(Pose.size(), 3u);
        EXPECT_NEAR(Pose[1].Rotator().Yaw, C.Yaw, 1e-3) << C.Time;
        EXPECT_NEAR(Pose[1].GetLocation().X, C.Reach, 1e-3) << C.Time;
        EXPECT_TRUE(Pose[2].Equals(Arm.GetRefBonePose()[2])) << "a bone without a track keeps its rest pose";
        EXPECT_TRUE(Pose[0].Equals(FTransform::Identity));
    }
}

TEST(AnimSequenceTest, MismatchedTracksAreDropped)
{
    auto* Anim = NewObject<UAnimSequence>();
    FBoneAnimTrack Bad;
    Bad.BoneName = FName("Elbow");
    // Two times with one rotation cannot be paired, so the whole track has to go. The negative
    // length given below must come out as 0.
    Bad.Times = {0.0f, 1.0f};
    Bad.Rotations = {FQuat::Identity};
    Anim->SetTracks(-3.0f, {Bad});
    EXPECT_TRUE(Anim->GetTracks().empty());
    EXPECT_EQ(Anim->GetPlayLength(), 0.0f);
}

TEST(AnimSingleNodeTest, PlayHeadLoopsOrStopsAtTheEnd)
{
    const FReferenceSkeleton Arm = MakeArm();
    auto* Instance = NewObject<UAnimSingleNodeInstance>();
    // The skeleton is handed over first, since evaluating the clip needs its bones.
    Instance->InitializeAnimation(&Arm);
    // At a rate of 1.5 each second of update moves the head by 1.5: first to 1.5, then to 3.0,
    // which wraps to 1.0 in the 2 second clip.
    Instance->SetAnimationAsset(MakeSwing(), true, 1.5f);
    Instance->UpdateAnimation(1.0f);
    EXPECT_NEAR(Instance->GetCurrentTime(), 1.5f, 1e-5);
    Instance->UpdateAnimation(1.0f);
    EXPECT_NEAR(Instance->GetCurrentTime(), 1.0f, 1e-5) << "3 s into a 2 s loop";
    // With looping off the next step would reach 2.5, so the head stops at the clip's end and
    // playing ends.
    Instance->SetLooping(false);
    Instance->UpdateAnimation(1.0f);
    EXPECT_FLOAT_EQ(Instance->GetCurrentTime(), 2.0f);
    EXPECT_FALSE(Instance->IsPlaying());

    // The instance has stopped by now, yet setting a position must still decide the pose. The
    // update of 0 seconds moves nothing, so the elbow is read at 0.5 s.
    Instance->SetPosition(0.5f, false);
    FPoseContext Out;
    Instance->UpdateAnimation(0.0f);
    Instance->EvaluateAnimation(Out);
    ASSERT_EQ(Out.GetNumBones(), 3);
    EXPECT_NEAR(Out.Pose[1].Rotator().Yaw, 45.0, 1e-3);
}

TEST(AnimPoseTest, BlendFromMovesPartWayAndSkipsOtherBoneCounts)
{
    std::vector<FTransform> From = {FTransform(FQuat::Identity, FVector(0, 0, 0))};
    std::vector<FTransform> To = {FTransform(FQuat(FVector(0, 0, 1), Pi / 2), FVector(10, 0, 0))};
    // BlendFrom works in place: the last argument goes in as the target pose and comes out
    // blended, so a copy is passed.
    std::vector<FTransform> Half = To;
    AnimPose::BlendFrom(From, 0.5f, Half);
    EXPECT_NEAR(Half[0].GetLocation().X, 5.0, 1e-9);
    EXPECT_NEAR(Half[0].Rotator().Yaw, 45.0, 1e-6);
    // One bone against two cannot be matched up, so the pose must come back unchanged.
    std::vector<FTransform> Two = {To[0], To[0]};
    AnimPose::BlendFrom(From, 0.5f, Two);
    EXPECT_TRUE(Two[0].Equals(To[0]));
}

TEST(AnimPoseTest, TwoBoneIKReachesBendsTowardThePoleAndNeverStretches)
{
    struct FCase
    {
        FVector Effector;
        FVector Pole;
        bool bReachable;
    };
    // The bones are 30 and 20 long, so targets between 10 and 50 from the shoulder can be reached.
    // The first two lie at about 36.1 and 26.9; the last two, at 100 and 200, cannot be reached.
    for (const FCase& C : {FCase{FVector(30, 20, 0), FVector(0, 50, 0), true}, FCase{FVector(25, 0, 10), FVector(10, 0, 50), true},
                           FCase{FVector(100, 0, 0), FVector(0, 50, 0), false}, FCase{FVector(0, 0, -200), FVector(50, 0, 0), false}})
    {
        FTransform Root = FTransform::Identity;
        FTransform Joint(FQuat::Identity, FVector(30, 0, 0));
        FTransform End(FQuat::Identity, FVector(50, 0, 0));
        AnimPose::SolveTwoBoneIK(Root, Joint, End, C.Effector, C.Pole);
        // Bone lengths must hold in all cases, including those where the target is too far.
        EXPECT_NEAR((Joint.GetLocation() - Root.GetLocation()).Size(), 30.0, 1e-6);
        EXPECT_NEAR((End.GetLocation() - Joint.GetLocation()).Size(), 20.0, 1e-6);
        if (C.bReachable)
        {
            EXPECT_NEAR((End.GetLocation() - C.Effector).Size(), 0.0, 1e-6);
            // The elbow lies on the pole's side of the shoulder-hand line.
            const FVector Line = C.Effector.GetSafeNormal();
            // Off is the part of the elbow's position at right angles to the line, and the pole is
            // reduced in the same way; a positive product means the same side. For the first case
            // the pole's part is about (-23.1, 34.6, 0).
            const FVector Off = Joint.GetLocation() - Line * FVector::DotProduct(Joint.GetLocation(), Line);
            EXPECT_GT(FVector::DotProduct(Off, C.Pole - Line * FVector::DotProduct(C.Pole, Line)), 0.0);
        }
        else
        {
            // Out of reach, the arm must lie straight at its full 30 + 20 and point at the target.
            EXPECT_NEAR((End.GetLocation()).Size(), 50.0, 1e-6);
            EXPECT_NEAR(FVector::DotProduct(End.GetLocation().GetSafeNormal(), C.Effector.GetSafeNormal()), 1.0, 1e-9);
        }
        // The root bone turns with the arm: its X axis points at the elbow.
        EXPECT_NEAR(FVector::DotProduct(Root.GetRotation().GetAxisX(), Joint.GetLocation().GetSafeNormal()), 1.0, 1e-6);
    }
}

TEST(AnimPoseTest, RotatingABoneInComponentSpaceCarriesItsChildren)
{
    const FReferenceSkeleton Arm = MakeArm();
    std::vector<FTransform> Local = Arm.GetRefBonePose(), Component;
    // Component has to be filled first, because the rotation updates it together with Local.
    AnimPose::LocalToComponent(Arm, Local, Component);
    AnimPose::RotateBoneInComponentSpace(Arm, 1, FQuat(FVector(0, 0, 1), Pi / 2), Local, Component);
    EXPECT_NEAR(Component[1].GetLocation().X, 30.0, 1e-9) << "turned about its own position";
    // The hand was at (50, 0), 20 beyond the elbow. A quarter turn about the elbow at (30, 0)
    // brings it to (30, 20).
    EXPECT_NEAR(Component[2].GetLocation().X, 30.0, 1e-6);
    EXPECT_NEAR(Component[2].GetLocation().Y, 20.0, 1e-6);
}

TEST(FigureFileTest, ReadsAMeshAndRefusesBrokenOnes)
{
    // Two bones and three vertices, with four bone indices and four weights per vertex. The second
    // vertex's weights are 2 and 2 on purpose, so normalising must give 0.5 each.
    const FString Good = R"({"Bones": [{"Name": "Root", "Parent": -1, "Location": [0,0,0], "Rotation": [0,0,0,1]},
        {"Name": "Tip", "Parent": 0, "Location": [0,0,10], "Rotation": [0,0,0,1]}],
        "Material": "/Engine/EngineMaterials/DefaultMaterial", "Texture": "",
        "Positions": [0,0,0, 1,0,0, 0,0,10], "Normals": [0,1,0, 0,1,0, 0,1,0], "UVs": [0,0, 1,0, 0,1],
        "SkinBones": [0,0,0,0, 0,0,0,0, 1,0,0,0], "SkinWeights": [1,0,0,0, 2,2,0,0, 1,0,0,0], "Indices": [0,1,2]})";
    FigureFile::FSkeletalMeshFile Out;
    ASSERT_TRUE(FigureFile::ParseSkeletalMesh(Good, "good", Out));
    EXPECT_EQ(Out.Skeleton.GetNum(), 2);
    ASSERT_EQ(Out.Mesh.Skin.size(), 3u);
    EXPECT_FLOAT_EQ(Out.Mesh.Skin[1].Weights[0], 0.5f) << "weights are normalised";
    EXPECT_EQ(Out.Mesh.Skin[2].Bones[0], 1);

    struct FBad
    {
        const char* Find;
        const char* Replace;
    };
    // Each case breaks one thing: a vertex index past the three vertices, a bone index past the
    // two bones, a parent that does not exist, too few UVs, weights that sum to zero and so cannot
    // be normalised, and a missing closing brace.
    for (const FBad& B : {FBad{"\"Indices\": [0,1,2]", "\"Indices\": [0,1,7]"}, FBad{"1,0,0,0], \"SkinWeights", "5,0,0,0], \"SkinWeights"},
                          FBad{"\"Parent\": 0", "\"Parent\": 4"}, FBad{"\"UVs\": [0,0, 1,0, 0,1]", "\"UVs\": [0,0]"},
                          FBad{"[1,0,0,0, 2,2,0,0", "[0,0,0,0, 2,2,0,0"}, FBad{"}", ""}})
    {
        FString Text = Good;
        // Searching from the end matters for the last case, where the brace to remove is the
        // outermost one.
        const size_t At = Text.rfind(B.Find);
        // Without this check, a pattern that no longer matches the text would leave the case
        // without its edit.
        ASSERT_NE(At, FString::npos) << B.Find;
        Text.replace(At, std::strlen(B.Find), B.Replace);
        FigureFile::FSkeletalMeshFile Bad;
        EXPECT_FALSE(FigureFile::ParseSkeletalMesh(Text, "bad", Bad)) << B.Replace;
        // A refused file must leave no bones behind in the output.
        EXPECT_EQ(Bad.Skeleton.GetNum(), 0);
    }

    float Length = 0.0f;
    std::vector<FBoneAnimTrack> Tracks;
    EXPECT_TRUE(FigureFile::ParseAnimation(R"({"Length": 1, "Tracks": [{"Bone": "Tip", "Times": [0, 1],
        "Rotations": [0,0,0,1, 0,0,0,1], "Locations": [0,0,10, 0,0,12]}]})", "clip", Length, Tracks));
    EXPECT_EQ(Tracks.size(), 1u);
    // Two times need eight rotation numbers, and this track has four. The text after it breaks off
    // in the middle of a key.
    EXPECT_FALSE(FigureFile::ParseAnimation(R"({"Length": 1, "Tracks": [{"Bone": "Tip", "Times": [0, 1],
        "Rotations": [0,0,0,1]}]})", "short", Length, Tracks));
    EXPECT_FALSE(FigureFile::ParseAnimation(R"({"Length": 1, "Tra)", "cut", Length, Tracks));
}
