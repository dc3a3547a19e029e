// The skeletal mesh component in a world with the null renderer's scene: the pose reaches the
// skinned primitive's palette each tick, bones answer as sockets and carry what is attached to
// them, a poseable mesh moves bones from code, and characters come with an empty mesh.
#include "FrameworkTestTypes.h"
#include "Anim/AnimSequence.h"
#include "Anim/AnimSingleNodeInstance.h"
#include "Assets/SkeletalMesh.h"
#include "Framework/Character.h"
#include "Framework/Components/PoseableMeshComponent.h"
#include "Framework/Components/RenderSceneSubsystem.h"
#include "Framework/Components/StaticMeshComponent.h"

#include <gtest/gtest.h>

namespace
{
constexpr double Pi = 3.14159265358979;

// A 100 cm stick of two bones: "Base" at the origin and "Top" 50 cm up it.
USkeletalMesh* MakeStick()
{
    FReferenceSkeleton Skeleton;
    Skeleton.AddBone(FName("Base"), INDEX_NONE, FTransform::Identity);
    Skeleton.AddBone(FName("Top"), 0, FTransform(FQuat::Identity, FVector(0, 0, 50)));
    auto Mesh = std::make_shared<FMeshData>();
    Mesh->Positions = {FVector3f(0, 0, 0), FVector3f(5, 0, 0), FVector3f(0, 0, 100)};
    Mesh->Normals.assign(3, FVector3f(0, -1, 0));
    Mesh->Indices = {0, 1, 2};
    FSkinInfluence Lower, Upper;
    Upper.Bones[0] = 1;
    Mesh->Skin = {Lower, Lower, Upper};
    Mesh->EnsureSingleSection();
    Mesh->ComputeBounds();
    auto* Asset = NewObject<USkeletalMesh>();
    Asset->SetMesh(std::move(Skeleton), std::move(Mesh), {});
    return Asset;
}

UAnimSequence* MakeBend()
{
    auto* Anim = NewObject<UAnimSequence>();
    FBoneAnimTrack Track;
    Track.BoneName = FName("Top");
    Track.Times = {0.0f, 1.0f};
    Track.Rotations = {FQuat::Identity, FQuat(FVector(1, 0, 0), Pi / 2)};
    Anim->SetTracks(1.0f, {Track});
    return Anim;
}
}

TEST(SkeletalMeshComponentTest, PoseReachesThePaletteAndBoneSockets)
{
    FTestWorld World;
    auto* Actor = World->SpawnActor<AActor>(FVector(100, 0, 0), FRotator(0.0, 0.0, 0.0));
    auto* Body = NewObject<USkeletalMeshComponent>(Actor, FName("Body"));
    Actor->SetRootComponent(Body);
    Body->RegisterComponent();
    Body->SetSkeletalMesh(MakeStick());
    auto* Held = NewObject<UStaticMeshComponent>(Actor, FName("Held"));
    Held->SetupAttachment(Body, FName("Top"));
    Held->RegisterComponent();

    // The stick's 100 cm, grown once by the bounds scale (the posing allowance by default).
    EXPECT_NEAR(Body->GetBounds().BoxExtent.Z, 50.0 * USkeletalMeshComponent::PosedBoundsScale, 1e-4);
    EXPECT_NEAR(Body->CalcBounds(Body->GetComponentTransform()).BoxExtent.Z, 50.0, 1e-4);
    Body->SetBoundsScale(2.0f);
    EXPECT_NEAR(Body->GetBounds().BoxExtent.Z, 100.0, 1e-4);
    Body->SetBoundsScale(USkeletalMeshComponent::PosedBoundsScale);

    EXPECT_TRUE(Body->DoesSocketExist(FName("top")));
    EXPECT_FALSE(Body->DoesSocketExist(FName("Tail")));
    EXPECT_NEAR(Held->GetComponentLocation().Z, 50.0, 1e-6);

    Body->SetAnimation(MakeBend());
    Body->SetPosition(1.0f, false);
    World.Tick();

    const FRenderScene& Scene = World->GetSubsystem<URenderSceneSubsystem>()->GetScene();
    const FPrimitiveSceneInfo* Info = Scene.FindPrimitive(Body->GetPrimitiveHandle());
    ASSERT_NE(Info, nullptr);
    EXPECT_EQ(Info->Desc.Kind, EPrimitiveKind::SkinnedMesh);
    ASSERT_EQ(Info->BonePalette.size(), 2u);
    // The top bone's palette carries the rest-pose tip (0, 0, 100) to 50 cm up and 50 cm along
    // the bend; the base leaves its vertices alone.
    const FVector Tip = Info->BonePalette[1].TransformPosition(FVector(0, 0, 100));
    EXPECT_NEAR(Tip.Z, 50.0, 1e-4);
    EXPECT_NEAR(std::abs(Tip.Y), 50.0, 1e-4);
    EXPECT_TRUE(Info->BonePalette[0].Equals(FMatrix::Identity));
    // What hangs on the bone turned with it, in world space.
    EXPECT_NEAR(Held->GetComponentRotation().Roll, Body->GetSocketRotation(FName("Top")).Roll, 1e-6);
    EXPECT_NEAR(std::abs(Held->GetComponentRotation().Roll), 90.0, 1e-4);
    EXPECT_NEAR(Body->GetBoneLocation(FName("Top")).X, Body->GetComponentLocation().X, 1e-6);
    EXPECT_NEAR(Body->GetBoneLocation(FName("Top"), true).Z, 50.0, 1e-6);

    // Hidden, the pose is still kept up to date.
    Body->SetVisibility(false);
    Body->SetPosition(0.0f, false);
    World.Tick();
    EXPECT_NEAR(Held->GetComponentRotation().Roll, 0.0, 1e-6);
}

TEST(SkeletalMeshComponentTest, PoseableMeshMovesBonesFromCode)
{
    FTestWorld World;
    auto* Actor = World->SpawnActor<AActor>(FVector(0, 0, 0), FRotator(0.0, 0.0, 0.0));
    auto* Arm = NewObject<UPoseableMeshComponent>(Actor, FName("Arm"));
    Actor->SetRootComponent(Arm);
    Arm->RegisterComponent();
    Arm->SetSkeletalMesh(MakeStick());
    Arm->SetBoneLocationByName(FName("Base"), FVector(0, 0, 20), EBoneSpaces::ComponentSpace);
    EXPECT_NEAR(Arm->GetBoneTransformByName(FName("Top"), EBoneSpaces::WorldSpace).GetLocation().Z, 70.0, 1e-6)
        << "the child follows its parent";
    Arm->SetBoneLocationByName(FName("Top"), FVector(0, 30, 40), EBoneSpaces::WorldSpace);
    EXPECT_NEAR(Arm->GetBoneTransformByName(FName("Top"), EBoneSpaces::ComponentSpace).GetLocation().Y, 30.0, 1e-6);
    Arm->ResetBoneTransformByName(FName("Top"));
    EXPECT_NEAR(Arm->GetBoneTransformByName(FName("Top"), EBoneSpaces::ComponentSpace).GetLocation().Z, 70.0, 1e-6);
    const FRenderScene& Scene = World->GetSubsystem<URenderSceneSubsystem>()->GetScene();
    EXPECT_EQ(Scene.FindPrimitive(Arm->GetPrimitiveHandle())->BonePalette.size(), 2u);
}

TEST(SkeletalMeshComponentTest, CharactersHaveAnEmptyMeshOnTheCapsule)
{
    FTestWorld World;
    auto* Character = World->SpawnActor<ACharacter>(FVector(0, 0, 0), FRotator(0.0, 0.0, 0.0));
    ASSERT_NE(Character->GetMesh(), nullptr);
    EXPECT_EQ(Character->GetMesh()->GetAttachParent(), Character->GetRootComponent());
    EXPECT_EQ(Character->GetMesh()->GetSkeletalMeshAsset(), nullptr);
    World.Tick();
    EXPECT_EQ(Character->GetMesh()->GetAnimInstance(), nullptr);
}
