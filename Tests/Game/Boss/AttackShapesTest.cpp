/*
 * Checks the pooled meshes that draw attack warnings, and the targets a sword can strike. Shapes
 * are asked for between BeginFrame and EndFrame; each request takes a free slot of its mesh kind
 * or adds one, and EndFrame hides the slots nobody asked for. Slots, Components and Materials
 * share one index, which lets the tests go from a slot to its mesh and colour. The last test uses
 * no shapes and drives a target actor through its inactive and active states.
 */
#include "Boss/MorvekAttackShapes.h"
#include "Boss/MorvekAttackTarget.h"
#include "Support/PropTestWorld.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/Components/StaticMeshComponent.h"

#include <cmath>

namespace
{
class AttackShapes : public FPropTestWorld
{
protected:
    void SetUp() override
    {
        FPropTestWorld::SetUp();
        Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FTransform::Identity);
        ASSERT_NE(Owner, nullptr);
        Shapes = NewObject<UMorvekAttackShapes>(Owner);
        Owner->SetRootComponent(Shapes);
        Shapes->RegisterComponent();
    }

    // Hidden slots count too, since only the mesh kind is compared.
    int32 CountKind(EAttackShapeMesh Kind) const
    {
        int32 N = 0;
        for (const auto& Slot : Shapes->Slots)
            N += Slot.MeshKind == Kind ? 1 : 0;
        return N;
    }

    AActor* Owner = nullptr;
    UMorvekAttackShapes* Shapes = nullptr;
};
}

TEST_F(AttackShapes, SlotsAreReusedAndHiddenWhenNotAskedAgain)
{
    const FLinearColor Red(1, 0, 0, 0.5f);
    Shapes->BeginFrame();
    Shapes->ShowBox(FVector(0, 0, 0), FQuat::Identity, FVector(100), Red);
    Shapes->ShowBox(FVector(100, 0, 0), FQuat::Identity, FVector(100), Red);
    Shapes->EndFrame();
    ASSERT_EQ(Shapes->Slots.size(), 2u);
    EXPECT_EQ(Shapes->CountVisible(), 2);

    Shapes->BeginFrame();
    Shapes->ShowBox(FVector(5, 0, 0), FQuat::Identity, FVector(100), Red);
    Shapes->EndFrame();
    EXPECT_EQ(Shapes->Slots.size(), 2u);
    // The single box reuses slot 0; slot 1 is kept for later but hidden, along with its component.
    EXPECT_TRUE(Shapes->Slots[0].bVisible);
    EXPECT_FALSE(Shapes->Slots[1].bVisible);
    EXPECT_FALSE(Shapes->Components[1]->GetVisibleFlag());

    // A box asked for after EndFrame takes a new slot (both are used) and stays until an EndFrame without it.
    Shapes->ShowBox(FVector(9, 0, 0), FQuat::Identity, FVector(100), Red);
    // Two boxes add only one slot: one of them takes slot 1, left unused by the last frame, and
    // the other needs a third.
    Shapes->ShowBox(FVector(9, 0, 0), FQuat::Identity, FVector(100), Red);
    EXPECT_EQ(Shapes->Slots.size(), 3u);
    Shapes->BeginFrame();
    Shapes->EndFrame();
    EXPECT_EQ(Shapes->CountVisible(), 0);

    // Discs and spheres have slots of their own.
    Shapes->BeginFrame();
    Shapes->ShowDisc(FVector::ZeroVector, 200.0f, 10.0f, Red);
    Shapes->ShowSphere(FVector::ZeroVector, 50.0f, Red);
    Shapes->EndFrame();
    EXPECT_EQ(CountKind(EAttackShapeMesh::Cylinder), 1);
    EXPECT_EQ(CountKind(EAttackShapeMesh::Sphere), 1);
    // Component 3 is the disc, as the boxes hold 0 to 2. Scale is size over 100 cm: 2 * 200 / 100
    // = 4 across and 10 / 100 = 0.1 thick.
    EXPECT_EQ(Shapes->Components[3]->GetComponentScale(), FVector(4.0, 4.0, 0.1));
}

TEST_F(AttackShapes, ColourTakesBrightnessAndAlphaIsOpacity)
{
    Shapes->Brightness = 1.4f;
    Shapes->BeginFrame();
    Shapes->ShowBox(FVector::ZeroVector, FQuat::Identity, FVector(100), FLinearColor(0.5f, 0.25f, 1.0f, 0.3f));
    Shapes->EndFrame();
    UMaterialInstanceDynamic* Material = Shapes->Materials[0];
    ASSERT_NE(Material, nullptr);
    FLinearColor Colour;
    ASSERT_TRUE(Material->GetVectorParameterValue("Color", Colour));
    // Red is 0.5 * 1.4 = 0.7, and blue reaches 1.4 without being clamped to 1. Alpha is not
    // brightened: it goes to Opacity as 0.3, while the colour's own alpha is 1.
    EXPECT_NEAR(Colour.R, 0.7f, 1e-5f);
    EXPECT_NEAR(Colour.G, 0.35f, 1e-5f);
    EXPECT_NEAR(Colour.B, 1.4f, 1e-5f);
    EXPECT_FLOAT_EQ(Colour.A, 1.0f);
    float Opacity = 0.0f;
    ASSERT_TRUE(Material->GetScalarParameterValue("Opacity", Opacity));
    EXPECT_NEAR(Opacity, 0.3f, 1e-6f);
}

TEST_F(AttackShapes, RingsAndFansCountTheirSegments)
{
    struct FCase
    {
        const char* Name;
        float Radius;
        int32 Segments;
        bool bDashed;
        float LaneY;
        float LaneClip;
        FVector Axis;
        int32 Expected;
    };
    // The dashed ring leaves out segments 2, 7, 12, 17 and 22, counted from 0, so 24 - 5 = 19
    // remain. A LaneClip of 0 turns lane clipping off.
    const FCase Cases[] = {
        {"two segments draw nothing", 300, 2, false, 0, 0, FVector(0, 0, 1), 0},
        {"a 1 cm ring draws nothing", 1, 24, false, 0, 0, FVector(0, 0, 1), 0},
        {"solid ring", 300, 24, false, 0, 0, FVector(0, 0, 1), 24},
        {"dashed ring skips every fifth from the third", 300, 24, true, 0, 0, FVector(0, 0, 1), 19},
        {"zero axis rings the up axis", 300, 12, false, 0, 0, FVector::ZeroVector, 12},
    };
    for (const FCase& Case : Cases)
    {
        Shapes->BeginFrame();
        Shapes->ShowRing(FVector::ZeroVector, Case.Axis, Case.Radius, 20, 10, FLinearColor(1, 1, 1, 1), Case.Segments, Case.bDashed,
                         Case.LaneY, Case.LaneClip);
        Shapes->EndFrame();
        EXPECT_EQ(Shapes->CountVisible(), Case.Expected) << Case.Name;
    }

    // A floor ring 300 cm off the lane keeps only the segments within 10 cm of it.
    Shapes->BeginFrame();
    Shapes->ShowRing(FVector(0, 300, 0), FVector(0, 0, 1), 300, 20, 10, FLinearColor(1, 1, 1, 1), 24, false, 0.0f, 10.0f);
    Shapes->EndFrame();
    // The ring touches the lane at one point. The neighbouring segments, 15 degrees round, are 300
    // - 300 * cos(15) = 10.2 cm away, just outside the limit.
    EXPECT_EQ(Shapes->CountVisible(), 1);
    for (size_t I = 0; I < Shapes->Slots.size(); ++I)
        if (Shapes->Slots[I].bVisible)
        {
            EXPECT_LE(std::abs(Shapes->Components[I]->GetComponentLocation().Y), 10.0);
        }

    // A 90-degree fan of 7 spokes: yaws -38.57 .. 38.57, each at least 6 cm wide.
    Shapes->BeginFrame();
    Shapes->ShowFan(FVector::ZeroVector, 0.0f, 1.0f, 90.0f, 10.0f, FLinearColor(1, 1, 1, 1), 7);
    Shapes->EndFrame();
    EXPECT_EQ(Shapes->CountVisible(), 0);
    Shapes->BeginFrame();
    Shapes->ShowFan(FVector::ZeroVector, 0.0f, 400.0f, 90.0f, 10.0f, FLinearColor(1, 1, 1, 1), 7);
    Shapes->EndFrame();
    ASSERT_EQ(Shapes->CountVisible(), 7);
    // Each spoke covers 90 / 7 = 12.857 degrees and points along the middle of its share, so the
    // first is at -45 + 6.43 = -38.57. Its centre lies halfway out, at 200 of 400 cm.
    EXPECT_NEAR(Shapes->Components[0]->GetComponentRotation().Yaw, -38.571, 0.01);
    EXPECT_NEAR(Shapes->Components[6]->GetComponentRotation().Yaw, 38.571, 0.01);
    EXPECT_NEAR(Shapes->Components[0]->GetComponentLocation().X, 200.0 * std::cos(FMath::DegreesToRadians(38.571)), 0.1);
    EXPECT_GE(Shapes->Components[0]->GetComponentScale().Y * 100.0, 6.0);
}

TEST_F(AttackShapes, TargetsAnswerOnlyWhileActive)
{
    BeginPlay();
    AMorvekAttackTarget* Target = World->SpawnActor<AMorvekAttackTarget>(FVector::ZeroVector, FRotator::ZeroRotator);
    ASSERT_NE(Target, nullptr);
    Target->Setup(FName("Glint"), FVector(70, 70, 70), FLinearColor(0.3f, 0.72f, 0.83f, 1.0f), FName("Boss.NoSuchSlot"), 0.5f);
    // The scale is the size over 100 cm: 70 / 100 = 0.7.
    EXPECT_EQ(Target->GetActorScale3D(), FVector(0.7));
    EXPECT_NE(Target->Material.Get(), nullptr);   // no slot mesh: the cube glows
    int32 Raised = 0;
    Target->OnStruck.AddLambda([&Raised](AMorvekAttackTarget*, AActor*) { ++Raised; });

    // A hit before SetActive is ignored altogether, so StrikeCount ends at 2, not 3. LastDamage
    // holds the latest hit, not a sum.
    Target->OnSwordHit(nullptr, 1.0f);
    EXPECT_EQ(Raised, 0);
    EXPECT_TRUE(Target->IsHidden());
    Target->SetActive(true);
    EXPECT_FALSE(Target->IsHidden());
    Target->OnSwordHit(nullptr, 2.0f);
    Target->OnSwordHit(nullptr, 3.0f);
    EXPECT_EQ(Raised, 2);
    EXPECT_EQ(Target->StrikeCount, 2);
    EXPECT_FLOAT_EQ(Target->LastDamage, 3.0f);
}
