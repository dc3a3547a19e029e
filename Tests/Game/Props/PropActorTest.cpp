// The prop actor: spawning, shape parts, glow cards, blockers, pivots and swings, lights, the
// part-wide setters and the visual slot (a mesh or a skinned figure) that replaces the shapes.

#include "Props/MorvekPropActor.h"
#include "Support/PropTestWorld.h"

#include "Anim/AnimSingleNodeInstance.h"
#include "Assets/Material.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/StaticMesh.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/SkeletalMeshComponent.h"
#include "Framework/Components/SpotLightComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/SceneComponent.h"

#include <algorithm>

// A prop kind that counts its slot notifications.
class ATestCountingProp : public AMorvekPropActor
{
    MORVEK_CLASS(ATestCountingProp, AMorvekPropActor)
public:
    // Counts instead of setting a flag, so a test can tell one notification from two: a slot that
    // fails must leave 0, and repeated ApplyVisualSlot calls must leave 1.
    void OnVisualSlotApplied() override { ++SlotApplied; }
    int32 SlotApplied = 0;
};
MORVEK_IMPLEMENT_CLASS(ATestCountingProp, CLASS_None) {}

namespace
{
const FLinearColor Red(1.0f, 0.0f, 0.0f, 1.0f);

// Each row stands for one outcome. Chair is a plain mesh with a scale and an offset; Broken names
// an asset that does not load; Material names one that is no mesh; Figure has a clip under its own
// name plus ".Anim"; Still has a cube in that place. Test.Unknown, which some tests ask for, must
// stay out of this table.
const char* const SlotTable = R"({"slots": [
    {"Slot": "Test.Chair", "Asset": "/Engine/BasicShapes/Cylinder.Cylinder", "Scale": 2, "Offset": {"Z": 30}},
    {"Slot": "Test.Broken", "Asset": "/Game/MorvekDemo/Art/None/SM_None.SM_None"},
    {"Slot": "Test.Material", "Asset": "/Engine/BasicShapes/BasicShapeMaterial.BasicShapeMaterial"},
    {"Slot": "Test.Figure", "Asset": "/Game/MorvekDemo/Art/Figures/SK_MorvekMother.SK_MorvekMother", "Scale": 0.5, "Offset": {"X": 10}},
    {"Slot": "Test.Figure.Anim", "Asset": "/Game/MorvekDemo/Art/Figures/A_MorvekMother_Seated.A_MorvekMother_Seated"},
    {"Slot": "Test.Still", "Asset": "/Game/MorvekDemo/Art/Figures/SK_MorvekMother.SK_MorvekMother"},
    {"Slot": "Test.Still.Anim", "Asset": "/Engine/BasicShapes/Cube.Cube"}
]})";

// Compares pointers, so it finds this very component and not one that merely looks the same.
bool InParts(const AMorvekPropActor* Prop, const UStaticMeshComponent* Part)
{
    return std::find(Prop->Parts.begin(), Prop->Parts.end(), Part) != Prop->Parts.end();
}

// Reads the "Color" parameter of material slot 0. The check is EXPECT because ASSERT cannot be
// used in a function that returns a value; when the parameter is absent the test is marked failed
// but runs on.
FLinearColor ColorOf(UStaticMeshComponent* Mesh)
{
    FLinearColor C;
    EXPECT_TRUE(Mesh->GetMaterial(0)->GetVectorParameterValue("Color", C));
    return C;
}
}

class PropActor : public FPropTestWorld
{
protected:
    // The base fixture is set up first because Visuals is used right after it. The table is parsed
    // before a test body runs, so slots can already be looked up when the first prop is spawned.
    void SetUp() override
    {
        FPropTestWorld::SetUp();
        Visuals->ParseTable(SlotTable);
    }

    // Spawns through the world directly, because SpawnPropActor makes a plain AMorvekPropActor,
    // which has no counter.
    ATestCountingProp* SpawnCounting()
    {
        FActorSpawnParameters Params;
        return World->SpawnActor<ATestCountingProp>(Params);
    }
};

TEST_F(PropActor, SpawnGivesABareProp)
{
    // Without a world the helper returns null, so a caller has to check the result before building
    // on it.
    EXPECT_EQ(SpawnPropActor(nullptr, FVector(1, 2, 3), FRotator(0, 90, 0)), nullptr);
    AMorvekPropActor* Prop = SpawnPropActor(World, FVector(100, 200, 300), FRotator(0, 90, 0));
    ASSERT_NE(Prop, nullptr);
    EXPECT_EQ(Prop->GetClass(), AMorvekPropActor::StaticClass());
    EXPECT_EQ(Prop->GetActorLocation(), FVector(100, 200, 300));
    EXPECT_NEAR(Prop->GetActorRotation().Yaw, 90.0, 1e-6);
    EXPECT_EQ(Prop->GetRootComponent(), Prop->Root.Get());
    // The root is the single component at first; the shapes, cards, pivots and lights come from
    // later Add calls.
    EXPECT_EQ(Prop->GetComponents().size(), 1u);
    EXPECT_TRUE(Prop->Parts.empty());
    EXPECT_TRUE(Prop->VisualSlot.IsNone());
    EXPECT_EQ(Prop->GetOwner(), nullptr);
    // Ticking stays off until a swing needs it, which SwingsRockPivotsOnWorldTime checks from the
    // other side.
    EXPECT_FALSE(Prop->IsActorTickEnabled());
    EXPECT_FALSE(Prop->HasActorBegunPlay());   // the world has not begun play yet
    ASSERT_NE(Prop->CubeMesh, nullptr);
    EXPECT_EQ(Prop->GetShapeMesh(EMorvekPropShape::Plane), Prop->PlaneMesh.Get());
    // A shape value cast from 9 must give the cube, not null, so a part built from a bad value
    // still has a mesh.
    EXPECT_EQ(Prop->GetShapeMesh(EMorvekPropShape(9)), Prop->CubeMesh.Get());

    // Overlapping props are never refused.
    Prop->AddBox(FVector::ZeroVector, FVector(200, 200, 200), Red, true);
    // The solid 200 cm box above sits exactly where this second prop spawns, so a spawn that gave
    // way to collision would return null here.
    EXPECT_NE(SpawnPropActor(World, FVector(100, 200, 300), FRotator(0, 0, 0)), nullptr);
}

TEST_F(PropActor, ShapePartsScaleFromCentimetresAndCollideAsAsked)
{
    AMorvekPropActor* Prop = SpawnPropActor(World, FVector::ZeroVector, FRotator(0, 0, 0));
    struct FCase
    {
        FVector Size;
        FVector Scale;
    };
    // The basic shapes measure 100 cm, so the scale is the size divided by 100: 200 x 50 x 10 cm
    // becomes 2, 0.5, 0.1. The location passed to AddBox must not affect it.
    for (const FCase& C : {FCase{{100, 100, 100}, {1, 1, 1}}, FCase{{200, 50, 10}, {2, 0.5, 0.1}}})
    {
        UStaticMeshComponent* Box = Prop->AddBox(FVector(10, 0, 0), C.Size, Red, false);
        EXPECT_TRUE(Box->GetRelativeScale3D().Equals(C.Scale, 1e-9));
    }
    // The last argument chooses collision: true gives the BlockAll profile, false switches
    // collision off. Overlap events stay off either way.
    UStaticMeshComponent* Solid = Prop->AddBox(FVector::ZeroVector, FVector(100, 100, 100), Red, true);
    UStaticMeshComponent* Ghost = Prop->AddSphere(FVector::ZeroVector, FVector(50, 50, 50), Red, false);
    EXPECT_EQ(Solid->GetCollisionProfileName(), FName("BlockAll"));
    EXPECT_EQ(Solid->GetCollisionEnabled(), ECollisionEnabled::QueryAndPhysics);
    EXPECT_EQ(Ghost->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
    EXPECT_FALSE(Solid->GetGenerateOverlapEvents());
    EXPECT_FALSE(Ghost->GetGenerateOverlapEvents());
    EXPECT_EQ(Ghost->GetStaticMesh(), Prop->SphereMesh.Get());
    EXPECT_TRUE(Solid->IsRegistered());
    EXPECT_EQ(Solid->GetAttachParent(), Prop->Root.Get());
    EXPECT_EQ(Solid->GetOwner(), Prop);

    // The cone takes its width and then its height, 30 and 60 cm, hence 0.3, 0.3, 0.6. It is given
    // no collision argument and must come out without collision.
    UStaticMeshComponent* Cone = Prop->AddCone(FVector(0, 0, 50), 30, 60, Red);
    EXPECT_EQ(Cone->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
    EXPECT_TRUE(Cone->GetRelativeScale3D().Equals(FVector(0.3, 0.3, 0.6), 1e-9));
    // Width 40 and height 250 give 0.4, 0.4, 2.5. The scale is along the cylinder's own axes, so
    // the 90 degree roll that lays it down does not change it.
    UStaticMeshComponent* Column = Prop->AddCylinder(FVector::ZeroVector, 40, 250, Red, FRotator(0, 0, 90), true);
    EXPECT_TRUE(Column->GetRelativeScale3D().Equals(FVector(0.4, 0.4, 2.5), 1e-9));
    EXPECT_NEAR(Column->GetRelativeRotation().Roll, 90.0, 1e-9);

    // A beam runs from one end to the other along its X axis, without roll.
    UStaticMeshComponent* Beam = Prop->AddBeam(FVector(0, 0, 0), FVector(100, 0, 100), 10, Red, false);
    // The beam is centred between its ends, (0, 0, 0) and (100, 0, 100). Rising 100 over a run of
    // 100 pitches it 45 degrees, and its length of about 141.4 cm gives an X scale of the square
    // root of 2; the thickness of 10 cm gives 0.1 on the other two axes.
    EXPECT_TRUE(Beam->GetRelativeLocation().Equals(FVector(50, 0, 50), 1e-9));
    EXPECT_NEAR(Beam->GetRelativeRotation().Pitch, 45.0, 1e-6);
    EXPECT_NEAR(Beam->GetRelativeRotation().Roll, 0.0, 1e-9);
    EXPECT_TRUE(Beam->GetRelativeScale3D().Equals(FVector(std::sqrt(2.0), 0.1, 0.1), 1e-9));
    // Two boxes from the loop, then the solid box, the sphere, the cone, the column and the beam.
    EXPECT_EQ(Prop->Parts.size(), 7u);
}

TEST_F(PropActor, PartsTakeTheirColourThroughOneInstanceEach)
{
    AMorvekPropActor* Prop = SpawnPropActor(World, FVector::ZeroVector, FRotator(0, 0, 0));
    UStaticMeshComponent* Box = Prop->AddBox(FVector::ZeroVector, FVector(100, 100, 100), Red, false);
    // The part wears a dynamic instance of its own, so colouring it does not write to the shared
    // ShapeMaterial.
    auto* Instance = dynamic_cast<UMaterialInstanceDynamic*>(Box->GetMaterial(0));
    ASSERT_NE(Instance, nullptr);
    EXPECT_EQ(Instance->GetBaseMaterial(), Prop->ShapeMaterial->GetBaseMaterial());
    EXPECT_EQ(ColorOf(Box), Red);

    const FLinearColor Blue(0.0f, 0.0f, 1.0f, 1.0f);
    Prop->SetPartsColor(Blue);
    EXPECT_EQ(Box->GetMaterial(0), Instance);   // reused, not made again
    EXPECT_EQ(ColorOf(Box), Blue);
    FLinearColor Tint;
    // The colour is written under two names, "Color" and "Tint", so a material that reads either
    // one follows SetPartsColor.
    ASSERT_TRUE(Instance->GetVectorParameterValue("Tint", Tint));
    EXPECT_EQ(Tint, Blue);
    // A null mesh must be ignored; the call passes if it simply returns.
    SetMeshColor(nullptr, Blue);

    // A null material is ignored too, so the parts keep the instance they already wear and its
    // colour.
    Prop->SetPartsMaterial(nullptr);
    EXPECT_EQ(Box->GetMaterial(0), Instance);
    // The arguments are lighting channels 0, 1 and 2, then shadow casting. Here the part moves
    // from channel 0 to channel 1 and stops casting a shadow.
    Prop->SetPartsLighting(false, true, false, false);
    EXPECT_FALSE(Box->LightingChannels.bChannel0);
    EXPECT_TRUE(Box->LightingChannels.bChannel1);
    EXPECT_FALSE(Box->CastShadow);

    // A surface whose texture does not load changes nothing.
    EXPECT_EQ(Prop->ApplySurfaceMaterial("no_folder/no_texture", 100, Blue, 0.5f), nullptr);
    // Comparing the instance shows that the failed call neither swapped the material nor cleared
    // it.
    EXPECT_EQ(Box->GetMaterial(0), Instance);
}

TEST_F(PropActor, GlowCardsAndBlockersStayOutOfTheParts)
{
    AMorvekPropActor* Prop = SpawnPropActor(World, FVector::ZeroVector, FRotator(0, 0, 0));
    // Of the two closing flags the first lays the card flat and the second picks the material:
    // true for M_MorvekVfx_Glow, false for M_MorvekVfx_Soft, as the flat card below shows.
    UStaticMeshComponent* Upright = Prop->AddGlowCard(FVector(0, 0, 60), FVector2D(40, 120), Red, 2.0f, 0.5f, false, true);
    ASSERT_NE(Upright, nullptr);
    EXPECT_FALSE(InParts(Prop, Upright));
    EXPECT_FALSE(Upright->CastShadow);
    EXPECT_EQ(Upright->GetStaticMesh(), Prop->PlaneMesh.Get());
    EXPECT_EQ(Upright->GetMaterial(0)->GetBaseMaterial()->GetName(), "M_MorvekVfx_Glow");
    // 40 cm wide (across Y) and 120 cm high.
    const FVector Extent = Upright->GetBounds().GetBox().GetExtent();
    // GetExtent gives half sizes, hence the doubling. Measuring the bounds covers the card's
    // rotation and scale together, which the scale alone would not.
    EXPECT_NEAR(Extent.Y * 2.0, 40.0, 0.01);
    EXPECT_NEAR(Extent.Z * 2.0, 120.0, 0.01);

    UStaticMeshComponent* Flat = Prop->AddGlowCard(FVector::ZeroVector, FVector2D(40, 120), Red, 1.0f, 1.0f, true, false);
    ASSERT_NE(Flat, nullptr);
    // Lying flat, the card needs no turning: 40 cm runs along X and 120 cm along Y, each divided
    // by the plane's 100 cm, and the flat plane's Z scale stays 1.
    EXPECT_TRUE(Flat->GetRelativeScale3D().Equals(FVector(0.4, 1.2, 1.0), 1e-9));
    EXPECT_EQ(Flat->GetMaterial(0)->GetBaseMaterial()->GetName(), "M_MorvekVfx_Soft");

    // A blocker is a collision box that is never drawn: hidden in game, without a shadow, yet
    // blocking like a solid part. As it is not in Parts, code that walks the parts does not see
    // it.
    UStaticMeshComponent* Wall = Prop->AddBlocker(FVector(0, 0, 100), FVector(400, 20, 200));
    EXPECT_FALSE(InParts(Prop, Wall));
    EXPECT_TRUE(Wall->bHiddenInGame);
    EXPECT_FALSE(Wall->CastShadow);
    EXPECT_EQ(Wall->GetCollisionProfileName(), FName("BlockAll"));
    EXPECT_TRUE(Prop->Parts.empty());

    // Part-wide setters leave them alone.
    const FLinearColor CardColor = ColorOf(Upright);
    // The card's colour was read just before this call, so the check holds whatever AddGlowCard
    // makes of the colour and the two factors it was given.
    Prop->SetPartsColor(FLinearColor(0, 1, 0, 1));
    EXPECT_EQ(ColorOf(Upright), CardColor);
}

TEST_F(PropActor, SwingsRockPivotsOnWorldTime)
{
    AMorvekPropActor* Prop = SpawnPropActor(World, FVector::ZeroVector, FRotator(0, 0, 0));
    USceneComponent* Hinge = Prop->AddPivot(FVector(0, 0, 100), nullptr, FRotator(0, 10, 0));
    USceneComponent* Fast = Prop->AddPivot(FVector::ZeroVector);
    EXPECT_EQ(Prop->GetComponents().size(), 3u);
    EXPECT_TRUE(Prop->Parts.empty());
    // A swing without a pivot is dropped, and it must not switch ticking on either.
    Prop->AddSwing(nullptr, FRotator(0, 30, 0), 2.0f, 0.0f);
    EXPECT_TRUE(Prop->Swings.empty());
    EXPECT_FALSE(Prop->IsActorTickEnabled());

    // The arguments are the pivot, how far it swings to each side, the period in seconds and the
    // phase. Adding the first valid swing turns the actor's tick on.
    Prop->AddSwing(Hinge, FRotator(0, 30, 0), 2.0f, 0.0f);
    Prop->AddSwing(Fast, FRotator(10, 0, 0), 0.0f, 0.25f);
    ASSERT_EQ(Prop->Swings.size(), 2u);
    EXPECT_TRUE(Prop->IsActorTickEnabled());
    // The pivot's rotation at the time of AddSwing is kept as the rest pose, and the swing is
    // added to it. A pivot therefore has to be turned before its swing is added.
    EXPECT_EQ(Prop->Swings[0].BaseRotation, FRotator(0, 10, 0));
    // The period of 0 passed above is raised to 0.05 s, which keeps the time divided by the period
    // finite.
    EXPECT_FLOAT_EQ(Prop->Swings[1].PeriodSeconds, 0.05f);

    BeginPlay();
    // Fifty steps make 0.5 s, so one step is 10 ms. A quarter of the 2 s period has passed and the
    // sine is 1: yaw 10 + 30 = 40.
    Step(50);   // t = 0.5 s: the sine's peak
    EXPECT_NEAR(Hinge->GetRelativeRotation().Yaw, 40.0, 0.01);
    // The steps add up to 1.5 s, three quarters of the period, where the sine is -1: yaw 10 - 30 =
    // -20.
    Step(100);  // t = 1.5 s: its trough
    EXPECT_NEAR(Hinge->GetRelativeRotation().Yaw, -20.0, 0.01);
    EXPECT_NEAR(Hinge->GetRelativeRotation().Pitch, 0.0, 1e-9);
}

TEST_F(PropActor, LightsAreMovableWithTheirUnitsAndCones)
{
    AMorvekPropActor* Prop = SpawnPropActor(World, FVector::ZeroVector, FRotator(0, 0, 0));
    // The numbers are the intensity in candelas and the attenuation radius in centimetres; the
    // last flag is shadow casting.
    UPointLightComponent* Point = Prop->AddPointLight(FVector(0, 0, 80), 30.0f, 900.0f, FLinearColor(1.0f, 0.62f, 0.32f, 1.0f), false);
    ASSERT_NE(Point, nullptr);
    EXPECT_EQ(Point->IntensityUnits, ELightUnits::Candelas);
    EXPECT_FLOAT_EQ(Point->Intensity, 30.0f);
    EXPECT_FLOAT_EQ(Point->AttenuationRadius, 900.0f);
    EXPECT_FALSE(Point->CastShadows);
    EXPECT_EQ(Point->GetMobility(), EComponentMobility::Movable);
    EXPECT_EQ(Point->GetRelativeLocation(), FVector(0, 0, 80));
    EXPECT_TRUE(Point->IsRegistered());

    USpotLightComponent* Spot = Prop->AddSpotLight(FVector(0, 0, 300), FRotator(-90, 0, 0), 500.0f, 40.0f, 1200.0f,
                                                   FLinearColor(1, 1, 1, 1), true);
    EXPECT_FLOAT_EQ(Spot->OuterConeAngle, 40.0f);
    // The caller passes just the outer angle. AddSpotLight works out the inner one itself, 22
    // degrees for an outer cone of 40.
    EXPECT_FLOAT_EQ(Spot->InnerConeAngle, 22.0f);
    EXPECT_TRUE(Spot->CastShadows);
    EXPECT_NEAR(Spot->GetRelativeRotation().Pitch, -90.0, 1e-6);
}

TEST_F(PropActor, SlotSetByTheBuilderReplacesEveryShapeAtBeginPlay)
{
    AMorvekPropActor* Prop = SpawnPropActor(World, FVector::ZeroVector, FRotator(0, 0, 0));
    UStaticMeshComponent* Before = Prop->AddBox(FVector::ZeroVector, FVector(100, 100, 100), Red, true);
    UStaticMeshComponent* Card = Prop->AddGlowCard(FVector::ZeroVector, FVector2D(10, 10), Red, 1.0f, 1.0f, false, true);
    // The lower-case name still finds the "Test.Chair" row, since names compare without regard to
    // case. Writing the field, unlike calling SetVisualSlot in play, applies nothing by itself;
    // BeginPlay does that.
    Prop->VisualSlot = "test.chair";   // set right after the spawn, during the build
    EXPECT_FALSE(Prop->IsSlotApplied());

    BeginPlay();
    ASSERT_TRUE(Prop->IsSlotApplied());
    ASSERT_NE(Prop->SlotMesh, nullptr);
    // The row's asset is the same engine cylinder that the prop holds for its own shapes, so the
    // two pointers must match.
    EXPECT_EQ(Prop->SlotMesh->GetStaticMesh(), Prop->CylinderMesh.Get());
    EXPECT_EQ(Prop->SlotMesh->GetAttachParent(), Prop->Root.Get());
    // The slot mesh is for looks: the hidden shapes go on carrying the collision, and a second set
    // of colliding surfaces would get in their way.
    EXPECT_EQ(Prop->SlotMesh->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
    EXPECT_EQ(Prop->SlotMesh->GetRelativeLocation(), FVector(0, 0, 30));
    EXPECT_TRUE(Before->bHiddenInGame);
    EXPECT_TRUE(Before->IsCollisionEnabled());   // hidden shapes keep colliding
    EXPECT_FALSE(Card->bHiddenInGame);

    // Parts added afterwards start hidden; glow cards stay visible.
    UStaticMeshComponent* After = Prop->AddSphere(FVector::ZeroVector, FVector(10, 10, 10), Red, false);
    UStaticMeshComponent* LateCard = Prop->AddGlowCard(FVector::ZeroVector, FVector2D(10, 10), Red, 1.0f, 1.0f, true, true);
    EXPECT_TRUE(After->bHiddenInGame);
    ASSERT_NE(LateCard, nullptr);
    EXPECT_FALSE(LateCard->bHiddenInGame);

    // A slot is applied once.
    UStaticMeshComponent* Applied = Prop->SlotMesh;
    // Naming another slot and then applying by hand must neither replace the mesh nor clear it,
    // even though the new name leads to no mesh.
    Prop->SetVisualSlot("Test.Material");
    Prop->ApplyVisualSlot();
    EXPECT_EQ(Prop->SlotMesh.Get(), Applied);
    EXPECT_EQ(Prop->SlotMesh->GetStaticMesh(), Prop->CylinderMesh.Get());
}

TEST_F(PropActor, SkinnedSlotBecomesAFigurePlayingItsClip)
{
    // Test.Figure loops its ".Anim" clip (the seated pose lowers the hips from 96 to 46 cm);
    // Test.Still's ".Anim" is no clip, so it keeps the reference pose.
    struct FCase
    {
        const char* Slot;
        double Scale;
        double HipsCm;   // above the figure's origin once posed, before the scale
        bool bClip;
    };
    // Play begins before the props are spawned, so SetVisualSlot below applies the slot at once
    // instead of waiting for BeginPlay.
    BeginPlay();
    for (const FCase& C : {FCase{"Test.Figure", 0.5, 46.0, true}, FCase{"Test.Still", 1.0, 96.0, false}})
    {
        SCOPED_TRACE(C.Slot);
        ATestCountingProp* Prop = SpawnCounting();
        ASSERT_NE(Prop, nullptr);
        UStaticMeshComponent* Box = Prop->AddBox(FVector::ZeroVector, FVector(100, 100, 100), Red, true);
        Prop->SetVisualSlot(C.Slot);
        ASSERT_TRUE(Prop->IsSlotApplied());
        // By the time SetVisualSlot returns the notification has been sent, exactly once.
        EXPECT_EQ(Prop->SlotApplied, 1);
        // A slot fills either SlotMesh or SlotFigure. Code that needs the visual has to ask for
        // both, or use IsSlotApplied.
        EXPECT_EQ(Prop->SlotMesh, nullptr);
        USkeletalMeshComponent* Figure = Prop->SlotFigure;
        ASSERT_NE(Figure, nullptr);
        EXPECT_NE(Figure->GetSkeletalMeshAsset(), nullptr);
        EXPECT_TRUE(Figure->IsRegistered());
        EXPECT_EQ(Figure->GetAttachParent(), Prop->Root.Get());
        EXPECT_EQ(Figure->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
        EXPECT_EQ(Figure->GetRelativeScale3D(), FVector(C.Scale, C.Scale, C.Scale));
        EXPECT_TRUE(Box->bHiddenInGame);
        EXPECT_TRUE(Box->IsCollisionEnabled());
        const UAnimSingleNodeInstance* Instance = Figure->GetSingleNodeInstance();
        ASSERT_NE(Instance, nullptr);
        // The animation instance exists with or without a clip; what differs is whether it holds
        // an asset. The cube named by Test.Still.Anim must be turned down and not end up here.
        EXPECT_EQ(Instance->GetAnimationAsset() != nullptr, C.bClip);
        if (C.bClip)
            EXPECT_TRUE(Instance->IsPlaying() && Instance->IsLooping());

        // The bones take their pose when the world ticks, so a few steps must pass before their
        // positions mean anything.
        Step(5);
        // The height is measured in the figure's own space, before its scale: Test.Figure must
        // read 46 although its scale of 0.5 puts the hips at 23 cm in the world.
        EXPECT_NEAR(Figure->GetBoneLocation(FName("Hips"), true).Z, C.HipsCm, 0.5) << "the pose reaches the bones";
        Prop->ApplyVisualSlot();
        EXPECT_EQ(Prop->SlotFigure.Get(), Figure) << "applied once";
    }
}

TEST_F(PropActor, SlotThatDoesNotLoadKeepsTheShapes)
{
    BeginPlay();
    // Three ways to fail: a row whose asset does not load, a row whose asset is no mesh, and a
    // name without a row. The shapes must stay visible in each case, or the prop would vanish.
    for (const char* Slot : {"Test.Broken", "Test.Material", "Test.Unknown"})
    {
        ATestCountingProp* Prop = SpawnCounting();
        ASSERT_NE(Prop, nullptr);
        UStaticMeshComponent* Box = Prop->AddBox(FVector::ZeroVector, FVector(100, 100, 100), Red, true);
        Prop->SetVisualSlot(Slot);   // in play: applied at once
        EXPECT_FALSE(Prop->IsSlotApplied()) << Slot;
        EXPECT_FALSE(Box->bHiddenInGame) << Slot;
        EXPECT_EQ(Prop->SlotApplied, 0) << Slot;

        // A later slot that resolves still applies, once.
        Prop->SetVisualSlot("Test.Chair");
        EXPECT_TRUE(Prop->IsSlotApplied());
        EXPECT_TRUE(Box->bHiddenInGame);
        EXPECT_EQ(Prop->SlotApplied, 1);
        // The failed attempt does not use up the slot, but the successful one does, so this
        // further call must not notify again.
        Prop->ApplyVisualSlot();
        EXPECT_EQ(Prop->SlotApplied, 1);
    }
}

TEST_F(PropActor, SlotMeshesHangOnTheirOwnPivotOrLeaveNothing)
{
    AMorvekPropActor* Prop = SpawnPropActor(World, FVector::ZeroVector, FRotator(0, 0, 0));
    // Counted before the failing calls, so that a pivot left behind by one of them would show up
    // as an extra component.
    const size_t Components = Prop->GetComponents().size();
    for (const char* Slot : {"Test.Unknown", "Test.Broken", "Test.Material"})
    {
        EXPECT_EQ(Prop->AddSlotMesh(Slot, FVector(10, 0, 0), FRotator(0, 0, 0)), nullptr) << Slot;
        EXPECT_EQ(Prop->GetComponents().size(), Components) << Slot;
    }
    EXPECT_EQ(Prop->AddSlotMesh(NAME_None, FVector::ZeroVector, FRotator(0, 0, 0)), nullptr);

    // The null parent means the prop's root, and the closing true mirrors the mesh.
    UStaticMeshComponent* Mesh = Prop->AddSlotMesh("Test.Chair", FVector(10, 20, 30), FRotator(0, 45, 0), nullptr, true);
    ASSERT_NE(Mesh, nullptr);
    USceneComponent* Pivot = Mesh->GetAttachParent();
    ASSERT_NE(Pivot, nullptr);
    EXPECT_EQ(Pivot->GetAttachParent(), Prop->Root.Get());
    EXPECT_EQ(Pivot->GetRelativeLocation(), FVector(10, 20, 30));
    EXPECT_NEAR(Pivot->GetRelativeRotation().Yaw, 45.0, 1e-9);
    // The mirroring is a Y scale of -1 on the pivot. The mesh below it keeps the row's own scale
    // of 2, so place and mirror stay apart from what the table says.
    EXPECT_EQ(Pivot->GetRelativeScale3D(), FVector(1, -1, 1));
    EXPECT_EQ(Mesh->GetRelativeScale3D(), FVector(2, 2, 2));
    EXPECT_EQ(Mesh->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
    // Outside Parts, the mesh is not hidden when a visual slot replaces the shapes, and the
    // part-wide setters pass it by.
    EXPECT_FALSE(InParts(Prop, Mesh));
}

// A slot mesh that only reshapes the parts: stretched onto their box, wearing their material,
// lighting and shadow, and reached by the part-wide setters afterwards. Without the switch the
// mesh keeps its row's place and its own material, and the setters leave it alone.
TEST_F(PropActor, SlotMeshWearingThePartsLookFillsTheirBoxAndFollowsTheSetters)
{
    AMorvekPropActor* Props[2] = {};
    for (const bool bWears : {true, false})
    {
        // The prop stands away from the origin and is turned by 30 degrees, so a parts' box
        // measured along the world's axes would give a wrong scale and centre below.
        AMorvekPropActor* Prop = SpawnPropActor(World, FVector(500, 0, 0), FRotator(0, 30, 0));
        Prop->bSlotMeshWearsPartsLook = bWears;
        Prop->AddBox(FVector::ZeroVector, FVector(200, 100, 50), Red, true);
        Prop->AddBox(FVector(100, 0, 50), FVector(50, 50, 50), Red, false);
        // Set before the slot is applied: the mesh has to take over the lighting the parts already
        // have, not just follow later changes.
        Prop->SetPartsLighting(false, true, false, false);
        Prop->VisualSlot = "Test.Chair";
        // Index 0 holds the prop whose mesh wears the parts' look, index 1 the one whose mesh
        // keeps its own.
        Props[bWears ? 0 : 1] = Prop;
    }
    BeginPlay();

    for (AMorvekPropActor* Prop : Props)
    {
        const bool bWears = Prop->bSlotMeshWearsPartsLook;
        SCOPED_TRACE(bWears ? "wears the parts' look" : "keeps its own look");
        ASSERT_TRUE(Prop->IsSlotApplied());
        UStaticMeshComponent* Mesh = Prop->SlotMesh;
        ASSERT_NE(Mesh, nullptr);

        UMaterialInstanceDynamic* Wood = UMaterialInstanceDynamic::Create(Prop->ShapeMaterial, Prop);
        // The material goes on before the colour, so the colour lands in Wood. That is why the
        // wearing mesh must show Wood itself as well as the new colour.
        Prop->SetPartsMaterial(Wood);
        Prop->SetPartsColor(FLinearColor(0.2f, 0.4f, 0.6f, 1.0f));
        if (bWears)
        {
            // The parts span X -100..125, Y -50..50, Z -25..75; the cylinder's bounds are 100 cm.
            EXPECT_NEAR(Mesh->GetRelativeScale3D().X, 2.25, 1e-6);
            // The scale is the span divided by 100: 225 gives 2.25 along X, and 100 gives 1 along
            // Y and Z. The row's scale of 2 plays no part here.
            EXPECT_NEAR(Mesh->GetRelativeScale3D().Y, 1.0, 1e-6);
            EXPECT_NEAR(Mesh->GetRelativeScale3D().Z, 1.0, 1e-6);
            // The middle of the parts' box: (-100 + 125) / 2 = 12.5 along X and (-25 + 75) / 2 =
            // 25 along Z. The row's offset of 30 is left out as well.
            EXPECT_NEAR(FVector::Dist(Mesh->GetRelativeLocation(), FVector(12.5, 0, 25)), 0.0, 1e-6);
            EXPECT_FALSE(Mesh->LightingChannels.bChannel0);
            EXPECT_TRUE(Mesh->LightingChannels.bChannel1);
            EXPECT_FALSE(Mesh->CastShadow);
            EXPECT_EQ(Mesh->GetMaterial(0), Wood);
            EXPECT_EQ(ColorOf(Mesh), FLinearColor(0.2f, 0.4f, 0.6f, 1.0f));
            // Called once the slot is in place, this shows that the setter reaches the mesh
            // directly and does not rely on the copy made when the slot was applied.
            Prop->SetPartsLighting(true, false, true, true);
            EXPECT_TRUE(Mesh->LightingChannels.bChannel2);
            EXPECT_TRUE(Mesh->CastShadow);
        }
        else
        {
            EXPECT_EQ(Mesh->GetRelativeScale3D(), FVector(2, 2, 2));
            EXPECT_EQ(Mesh->GetRelativeLocation(), FVector(0, 0, 30));
            EXPECT_NE(Mesh->GetMaterial(0), Wood);
            // The parts were moved off channel 0 before play began, so a mesh still lit by it has
            // not taken over their lighting.
            EXPECT_TRUE(Mesh->LightingChannels.bChannel0);
        }
    }
}
