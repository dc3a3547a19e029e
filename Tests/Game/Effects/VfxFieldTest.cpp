// The effects field: particle simulation, the look of one quad (size, colour, fade, limits, halo),
// quad orientation per facing, the instance pool rule and the record caps.

#include "Effects/MorvekVfxField.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Core/Math/RotationMatrix.h"
#include "Framework/Components/InstancedStaticMeshComponent.h"
#include "Framework/World.h"
#include "Render/RenderScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <utility>

namespace
{
// A camera at the origin looking down +X (right +Y, up +Z), with no art-pixel minimum.
FMorvekVfxView PlainView()
{
    // Both values at zero switch off the art-pixel minimum size and the shift toward the camera,
    // so sizes and locations come out as the record gives them. Tests that need either one set it
    // on their own copy.
    FMorvekVfxView View;
    View.ArtPixelScale = 0.0f;
    View.TowardCamera = 0.0f;
    return View;
}

// One quad 500 cm in front of PlainView's camera.
FMorvekVfxParticle QuadAhead()
{
    // 500 cm lies beyond the 140 cm where the near-lens fade ends, so alpha reaches the output
    // unreduced. It also puts the width limit of half the depth at 250 cm, above the sizes used
    // with this quad.
    FMorvekVfxParticle Q;
    Q.Location = FVector(500.0, 0.0, 0.0);
    return Q;
}

// Receives the output of one EmitQuad call. With at most one quad per list, Customs can be indexed
// directly: 0 to 2 hold the colour, 3 the alpha, and 5 the thickness share of a ring.
struct FEmitted
{
    FMorvekVfxInstanceLists Glow;
    FMorvekVfxInstanceLists Soft;
};

// Starts from fresh lists on each call, so counts never carry over from an earlier quad. With
// bParticle true the age and lifetime shape the look; with false the quad is drawn as at birth.
FEmitted Emit(const FMorvekVfxParticle& Q, bool bParticle, const FMorvekVfxView& View = PlainView())
{
    FEmitted Out;
    AMorvekVfxField::EmitQuad(Q, bParticle, View, Out.Glow, Out.Soft);
    return Out;
}

// Compares each component with an absolute tolerance. EXPECT rather than ASSERT lets all three
// differences show in one run.
void ExpectVectorNear(const FVector& A, const FVector& B, double Tolerance = 1e-6)
{
    EXPECT_NEAR(A.X, B.X, Tolerance);
    EXPECT_NEAR(A.Y, B.Y, Tolerance);
    EXPECT_NEAR(A.Z, B.Z, Tolerance);
}
}

// ---- Simulation --------------------------------------------------------------------------------

TEST(VfxFieldSimulation, DelayedParticleWaitsUnmovedThenLivesItsLifetime)
{
    // A negative age is a start delay: 0.2 s of waiting followed by 0.5 s of life. StepParticle
    // returns false on the step that ends the particle, so that step is not counted.
    FMorvekVfxParticle P;
    P.Age = -0.2f;
    P.Lifetime = 0.5f;
    P.Velocity = FVector(100.0, 0.0, 0.0);
    int32 Steps = 0;
    int32 StepsDrawnable = 0;
    while (AMorvekVfxField::StepParticle(P, 0.01f))
    {
        ++Steps;
        // Ages 0.00 to 0.49 count as drawable, which makes 50 steps. Adding 0.01f repeatedly
        // rounds, so the age may land just beside zero or the lifetime; hence the tolerance of one
        // step.
        if (P.Age >= 0.0f)
            ++StepsDrawnable;
        if (P.Age <= 0.0f)
        {
            EXPECT_EQ(P.Location.X, 0.0) << "a waiting particle does not move";
        }
    }
    // 0.7 s of 0.01 s steps in all; the last step (age reaching 0.5) removes it.
    EXPECT_NEAR(Steps, 69, 1);
    EXPECT_NEAR(StepsDrawnable, 50, 1);
}

TEST(VfxFieldSimulation, GravityDragAndFloorBounce)
{
    // In 0.01 s the particle falls 5 cm from a height of 1 cm, which would put it at -4. It is set
    // back onto the floor, its fall of 500 turns into a rise of 175, and the sideways speeds keep
    // 60 %: 100 becomes 60 and 50 becomes 30.
    FMorvekVfxParticle P;
    P.Lifetime = 10.0f;
    P.Location = FVector(0.0, 0.0, 1.0);
    P.Velocity = FVector(100.0, 50.0, -500.0);
    P.FloorZ = 0.0f;
    ASSERT_TRUE(AMorvekVfxField::StepParticle(P, 0.01f));
    EXPECT_EQ(P.Location.Z, 0.0);
    EXPECT_NEAR(P.Velocity.Z, 175.0, 1e-9);   // 35 % of the fall, upward
    EXPECT_NEAR(P.Velocity.X, 60.0, 1e-9);
    EXPECT_NEAR(P.Velocity.Y, 30.0, 1e-9);

    // Gravity first adds -100 to Z (1000 x 0.1 s), then drag scales the whole velocity by exp(-2 x
    // 0.1), about 0.819. With drag first, Z would end at -100 instead of about -81.9.
    FMorvekVfxParticle D;
    D.Lifetime = 10.0f;
    D.Velocity = FVector(100.0, 0.0, 0.0);
    D.Gravity = 1000.0f;
    D.Drag = 2.0f;
    ASSERT_TRUE(AMorvekVfxField::StepParticle(D, 0.1f));
    const double Keep = std::exp(-0.2);
    EXPECT_NEAR(D.Velocity.X, 100.0 * Keep, 1e-4);
    EXPECT_NEAR(D.Velocity.Z, -100.0 * Keep, 1e-4);   // gravity before drag
    // The move uses the velocity after drag: about 81.9 x 0.1 s = 8.19 cm. Moving before the drag
    // would give 10 cm.
    EXPECT_NEAR(D.Location.X, 10.0 * Keep, 1e-4);
}

TEST(VfxFieldSimulation, NonPositiveLifetimeIsRemovedBeforeItIsDrawn)
{
    // A step of zero seconds already returns false, so removal does not depend on time passing.
    // Reaching the lifetime counts as expired, which matters here because a lifetime of zero
    // leaves no age at which the particle could be shown.
    FMorvekVfxParticle P;
    P.Lifetime = 0.0f;
    EXPECT_FALSE(AMorvekVfxField::StepParticle(P, 0.0f));
}

// ---- One quad ----------------------------------------------------------------------------------

TEST(VfxFieldEmit, SizeEasesOutAndColourIsLinearInLifeShare)
{
    // Half way through life the size has covered 75 % of its change, while colour and alpha have
    // covered 50 %. The width is therefore 10 + 75 = 85 cm, a scale of 0.85 because scale 1 stands
    // for 100 cm; a linear size would give 0.6. Red and green would be 0.25 and 0.75 if colour
    // followed the size's easing.
    FMorvekVfxParticle Q = QuadAhead();
    Q.StartSize = FVector2D(10.0, 20.0);
    Q.EndSize = FVector2D(110.0, 20.0);
    Q.StartColor = FLinearColor(1.0f, 0.0f, 0.0f, 1.0f);
    Q.EndColor = FLinearColor(0.0f, 1.0f, 0.0f, 0.0f);
    // Power 0 makes the extra fade factor 1, leaving the blend from alpha 1 to 0 as the only
    // influence on the alpha checked below.
    Q.FadePower = 0.0f;
    Q.Lifetime = 1.0f;
    Q.Age = 0.5f;
    const FEmitted E = Emit(Q, true);
    ASSERT_EQ(E.Glow.Num(), 1);
    EXPECT_NEAR(E.Glow.Transforms[0].GetScale3D().X, (10.0 + 100.0 * 0.75) / 100.0, 1e-6);
    EXPECT_NEAR(E.Glow.Transforms[0].GetScale3D().Y, 0.2, 1e-6);
    EXPECT_NEAR(E.Glow.Customs[0], 0.5f, 1e-6);
    EXPECT_NEAR(E.Glow.Customs[1], 0.5f, 1e-6);
    EXPECT_NEAR(E.Glow.Customs[3], 0.5f, 1e-6);   // base alpha, no fade at power 0
    EXPECT_EQ(E.Soft.Num(), 0) << "no halo share, no soft copy";
}

TEST(VfxFieldEmit, FrameQuadDrawsAtBirthWhateverItsAgeAndLifetime)
{
    // As a particle this record would be long dead, at age 5 with a lifetime of 0.01. As a frame
    // quad it keeps its start colour, and the end alpha of 0 has no influence.
    FMorvekVfxParticle Q = QuadAhead();
    Q.Lifetime = 0.01f;
    Q.Age = 5.0f;
    Q.EndColor = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
    FEmitted E = Emit(Q, false);
    ASSERT_EQ(E.Glow.Num(), 1);
    EXPECT_FLOAT_EQ(E.Glow.Customs[3], 1.0f);

    // A quad this faint is dropped before it reaches either list, so it takes up no instance. The
    // sum of both counts covers glow and halo together.
    Q.StartColor.A = 0.001f;
    E = Emit(Q, false);
    EXPECT_EQ(E.Glow.Num() + E.Soft.Num(), 0);
}

TEST(VfxFieldEmit, GlowIsLimitedToThreeAndItsHaloNormalised)
{
    // The limit works per channel: 6 becomes 3, while 3 and 0.5 stay. The halo then divides the
    // limited colour by its largest channel, giving 1, 1 and about 0.167. Dividing the original
    // colour by 6 would leave green at 0.5, so the order of the two steps matters.
    FMorvekVfxParticle Q = QuadAhead();
    Q.StartColor = Q.EndColor = FLinearColor(6.0f, 3.0f, 0.5f, 1.0f);
    Q.HaloShare = 0.5f;
    const FEmitted E = Emit(Q, false);
    ASSERT_EQ(E.Glow.Num(), 1);
    ASSERT_EQ(E.Soft.Num(), 1);
    EXPECT_FLOAT_EQ(E.Glow.Customs[0], 3.0f);
    EXPECT_FLOAT_EQ(E.Glow.Customs[1], 3.0f);
    EXPECT_FLOAT_EQ(E.Glow.Customs[2], 0.5f);
    EXPECT_NEAR(E.Soft.Customs[0], 1.0f, 1e-6);
    EXPECT_NEAR(E.Soft.Customs[1], 1.0f, 1e-6);
    EXPECT_NEAR(E.Soft.Customs[2], 0.5f / 3.0f, 1e-3);
    // The halo's alpha is the quad's alpha times HaloShare, 1 x 0.5.
    EXPECT_NEAR(E.Soft.Customs[3], 0.5f, 1e-6);
}

TEST(VfxFieldEmit, SoftOnlyGoesToTheSoftComponentAlone)
{
    // The full halo share is set on purpose: a normal quad would then fill both lists. Here the
    // soft list gets exactly one entry, so the quad does not add a halo copy of itself.
    FMorvekVfxParticle Q = QuadAhead();
    Q.bSoftOnly = true;
    Q.HaloShare = 1.0f;
    const FEmitted E = Emit(Q, false);
    EXPECT_EQ(E.Glow.Num(), 0);
    EXPECT_EQ(E.Soft.Num(), 1);
}

TEST(VfxFieldEmit, NearTheLensQuadsFadeOutExceptOnTheGround)
{
    // At a depth of 20 cm the fade factor is zero and the quad is left out altogether. The same
    // record with ground facing is exempt and still gives one instance.
    FMorvekVfxParticle Q;
    Q.Location = FVector(20.0, 0.0, 0.0);   // nearer than 25 cm
    EXPECT_EQ(Emit(Q, false).Glow.Num(), 0);
    Q.Facing = EMorvekVfxFacing::Ground;
    EXPECT_EQ(Emit(Q, false).Glow.Num(), 1);
    Q.Facing = EMorvekVfxFacing::Camera;
    // The share of the range is (82.5 - 25) / 115 = 0.5, and smoothstep gives 0.5 x 0.5 x (3 - 2 x
    // 0.5) = 0.5.
    Q.Location = FVector(82.5, 0.0, 0.0);   // halfway between 25 and 140: smoothstep 0.5
    const FEmitted E = Emit(Q, false);
    ASSERT_EQ(E.Glow.Num(), 1);
    EXPECT_NEAR(E.Glow.Customs[3], 0.5f, 1e-5);
}

TEST(VfxFieldEmit, ShapeLimitsFollowDepthAndArtPixels)
{
    FMorvekVfxView View = PlainView();
    // An art pixel grows with distance: its size in cm is the depth times this scale, so the same
    // record has a larger minimum size when it is farther away.
    View.ArtPixelScale = 0.004f;

    // A ring 20 cm wide 800 cm away: an art pixel is 3.2 cm, so its thickness share is 0.64.
    FMorvekVfxParticle Ring;
    Ring.Location = FVector(800.0, 0.0, 0.0);
    Ring.Shape = EMorvekVfxShape::Ring;
    Ring.StartSize = FVector2D(20.0, 20.0);
    // The requested 0.1 is below the minimum and gets raised. The expected 0.64 equals two art
    // pixels, 6.4 cm, over the ring's half width of 10 cm.
    Ring.Softness = 0.1f;
    FEmitted E = Emit(Ring, false, View);
    ASSERT_EQ(E.Glow.Num(), 1);
    EXPECT_NEAR(E.Glow.Customs[5], 0.64f, 1e-5);
    EXPECT_FLOAT_EQ(E.Glow.Customs[4], 1.0f);

    // A dot is never wider than half its depth, never smaller than 2.4 art pixels.
    FMorvekVfxParticle Dot;
    Dot.Location = FVector(200.0, 0.0, 0.0);
    // One axis is too large and the other too small, so both limits act on the same quad
    // independently. At a depth of 200 cm the width drops from 500 to 100 cm, and the height rises
    // from 0.5 to 2.4 x 0.8 = 1.92 cm.
    Dot.StartSize = FVector2D(500.0, 0.5);
    E = Emit(Dot, false, View);
    ASSERT_EQ(E.Glow.Num(), 1);
    EXPECT_NEAR(E.Glow.Transforms[0].GetScale3D().X, 1.0, 1e-6);
    EXPECT_NEAR(E.Glow.Transforms[0].GetScale3D().Y, 2.4 * 200.0 * 0.004 / 100.0, 1e-6);

    // A spark's height is capped at 4.5 % of the depth.
    FMorvekVfxParticle Spark;
    Spark.Location = FVector(1000.0, 0.0, 0.0);
    Spark.Shape = EMorvekVfxShape::Spark;
    Spark.StartSize = FVector2D(100.0, 100.0);
    // PlainView has no art-pixel minimum, so only the cap acts: 1000 x 0.045 = 45 cm, a scale of
    // 0.45.
    E = Emit(Spark, false, PlainView());
    ASSERT_EQ(E.Glow.Num(), 1);
    EXPECT_NEAR(E.Glow.Transforms[0].GetScale3D().Y, 0.45, 1e-6);
}

TEST(VfxFieldEmit, EveryQuadIsDrawnTowardTheCameraBySideViewDistance)
{
    FMorvekVfxView View = PlainView();
    View.TowardCamera = 450.0f;
    FMorvekVfxParticle Q;
    // The quad lies on the view axis, so the shift is a plain subtraction along X: 1000 - 450 =
    // 550. Both depths are beyond the near-lens fade.
    Q.Location = FVector(1000.0, 0.0, 0.0);
    const FEmitted E = Emit(Q, false, View);
    ASSERT_EQ(E.Glow.Num(), 1);
    ExpectVectorNear(E.Glow.Transforms[0].GetLocation(), FVector(550.0, 0.0, 0.0));
}

// ---- Facing ------------------------------------------------------------------------------------

TEST(VfxFieldFacing, QuadAxesPerFacingMode)
{
    FMorvekVfxView View = PlainView();
    View.CameraRotation = FQuat(FVector(0.0, 0.0, 1.0), 0.5);   // turned, so right and up are not world axes
    const FVector Ahead = View.Forward() * 500.0;

    // Each row gives the record's direction inputs and the resulting width axis. An axis quad uses
    // Axis first, then Velocity if Axis is zero, then the camera's right. A ground quad uses only
    // the horizontal part of Axis, so (2, 2, 7) becomes the flat diagonal and (0, 0, 5), which has
    // no horizontal part, falls back to world X.
    struct FCase
    {
        const char* Name;
        EMorvekVfxFacing Facing;
        FVector Axis;
        FVector Velocity;
        // Expected as a unit vector although the inputs have lengths such as 3 and 50: direction
        // inputs are normalised and never stretch the quad.
        FVector ExpectX;   // the quad's width axis
    };
    const FVector Flat = FVector(1.0, 1.0, 0.0).GetSafeNormal();
    const FCase Cases[] = {
        {"camera", EMorvekVfxFacing::Camera, FVector(0, 0, 0), FVector(0, 0, 0), View.Right()},
        {"axis", EMorvekVfxFacing::Axis, FVector(0, 0, 3), FVector(0, 0, 0), FVector(0, 0, 1)},
        {"axis from velocity", EMorvekVfxFacing::Axis, FVector(0, 0, 0), FVector(0, 0, -50), FVector(0, 0, -1)},
        {"axis fallback", EMorvekVfxFacing::Axis, FVector(0, 0, 0), FVector(0, 0, 0), View.Right()},
        {"ground", EMorvekVfxFacing::Ground, FVector(2, 2, 7), FVector(0, 0, 0), Flat},
        {"ground fallback", EMorvekVfxFacing::Ground, FVector(0, 0, 5), FVector(0, 0, 0), FVector(1, 0, 0)},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FMorvekVfxParticle Q;
        Q.Facing = C.Facing;
        Q.Axis = C.Axis;
        Q.Velocity = C.Velocity;
        // The location and the size in cm are passed in separately, because EmitQuad has already
        // applied its limits and camera shift by then. Sizes of 200 and 50 cm become scales of 2
        // and 0.5.
        const FTransform T = AMorvekVfxField::MakeQuadTransform(Q, Ahead, 200.0, 50.0, View);
        ExpectVectorNear(T.GetRotation().GetAxisX(), C.ExpectX, 1e-6);
        EXPECT_NEAR(T.GetScale3D().X, 2.0, 1e-9);
        EXPECT_NEAR(T.GetScale3D().Y, 0.5, 1e-9);
        ExpectVectorNear(T.GetLocation(), Ahead);
    }

    // Camera: the height runs along the camera's up axis; ground quads lie flat, facing up.
    FMorvekVfxParticle Cam;
    ExpectVectorNear(AMorvekVfxField::MakeQuadTransform(Cam, Ahead, 10, 10, View).GetRotation().GetAxisY(), View.Up());
    FMorvekVfxParticle Ground;
    Ground.Facing = EMorvekVfxFacing::Ground;
    const FVector Normal = AMorvekVfxField::MakeQuadTransform(Ground, Ahead, 10, 10, View).GetRotation().GetAxisZ();
    // Only the line of the normal is checked; either sign passes.
    EXPECT_NEAR(std::fabs(Normal.Z), 1.0, 1e-9);

    // Axis: turned about its axis toward the camera, so the quad faces the viewer.
    FMorvekVfxParticle Streak;
    Streak.Facing = EMorvekVfxFacing::Axis;
    Streak.Axis = FVector(0.0, 0.0, 1.0);
    const FTransform S = AMorvekVfxField::MakeQuadTransform(Streak, Ahead, 10, 10, View);
    // The | operator is the dot product. A full match with the view direction is possible here
    // because the vertical axis is perpendicular to it; a quad turning about a tilted axis could
    // only come as close as that axis allows.
    EXPECT_NEAR(std::fabs(S.GetRotation().GetAxisZ() | View.Forward()), 1.0, 1e-9);

    // Fixed: the record's own rotation.
    FMorvekVfxParticle Fixed;
    Fixed.Facing = EMorvekVfxFacing::Fixed;
    Fixed.Rotation = FQuat(FVector(1.0, 0.0, 0.0), 1.0);
    EXPECT_TRUE(AMorvekVfxField::MakeQuadTransform(Fixed, Ahead, 10, 10, View).GetRotation().Equals(Fixed.Rotation));
}

// ---- Pool rule ---------------------------------------------------------------------------------

TEST(VfxFieldPool, PlanSyncParksReusesAndRebuildsOnlyWhenFarTooLarge)
{
    // Need is the number of quads this frame, Have the instances in the pool and Last the number
    // drawn the frame before. In the plan, bClear empties the pool before Add instances are
    // appended, so Count is Add plus whatever was kept: {10, 0, 0} gives 0 + 10, and {100, 600,
    // 600} clears and gives 100.
    struct FCase
    {
        int32 Need, Have, Last;
        bool bUnchanged, bClear;
        int32 Add, Count;
    };
    const FCase Cases[] = {
        {0, 0, 0, true, false, 0, 0},       // nothing before, nothing now
        {0, 50, 0, true, false, 0, 50},     // already parked: later empty frames change nothing
        {0, 50, 30, false, false, 0, 50},   // first empty frame after a busy one: park all once
        {0, 300, 30, false, true, 0, 0},    // ... or remove them all when above 256
        {10, 0, 0, false, false, 10, 10},   // grow
        {10, 50, 50, false, false, 0, 50},  // reuse, 40 parked
        {100, 600, 600, false, true, 100, 100},   // 2 x 100 + 256 < 600: rebuilt
        {200, 600, 600, false, false, 0, 600},    // 656 is not below 600: kept
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(testing::Message() << "need " << C.Need << " have " << C.Have << " last " << C.Last);
        const FMorvekVfxSyncPlan Plan = AMorvekVfxField::PlanSync(C.Need, C.Have, C.Last);
        EXPECT_EQ(Plan.bUnchanged, C.bUnchanged);
        EXPECT_EQ(Plan.bClear, C.bClear);
        EXPECT_EQ(Plan.Add, C.Add);
        EXPECT_EQ(Plan.Count, C.Count);
    }
}

// Gives each test its own running world with one field at the origin. The world owns the field, so
// the plain Field pointer must not be used after the world is destroyed.
class VfxFieldWorld : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = UWorld::CreateWorld(EWorldType::Game, nullptr, FURL("/Game/Test/Maps/M_Vfx"));
        World->BeginPlay();
        Field = World->SpawnActor<AMorvekVfxField>(FVector(0.0, 0.0, 0.0), FRotator());
        // A fatal failure here makes the test framework skip the test body, which can then use
        // Field without a null check. TearDown still runs.
        ASSERT_NE(Field, nullptr);
    }
    void TearDown() override
    {
        if (World)
            World->DestroyWorld(EEndPlayReason::Quit, true);
        // Runs after the world is destroyed, so that its objects can be collected before the next
        // test builds a new world.
        CollectGarbage();
    }

    TObjectPtr<UWorld> World;   // reads null once a test has destroyed the world
    AMorvekVfxField* Field = nullptr;
};

TEST_F(VfxFieldWorld, ComponentsMaterialsAndSortOrder)
{
    ASSERT_NE(Field->GlowInstances.Get(), nullptr);
    ASSERT_NE(Field->SoftInstances.Get(), nullptr);
    // The higher priority is drawn later, which puts the glow quads over the soft ones.
    EXPECT_EQ(Field->GlowInstances->TranslucencySortPriority, 20);
    EXPECT_EQ(Field->SoftInstances->TranslucencySortPriority, 10);
    EXPECT_EQ(Field->GlowInstances->GetNumCustomDataFloats(), 6);
    EXPECT_NE(Field->QuadMesh.Get(), nullptr);
    EXPECT_TRUE(Field->HasMaterials());
    EXPECT_EQ(Field->GlowInstances->GetMaterial(0), static_cast<UMaterialInterface*>(Field->GlowMaterial.Get()));
    // The engine does not tick the field. Its owner has to call TickField with the current view,
    // which also keeps simulation and drawing in one step.
    EXPECT_FALSE(Field->PrimaryActorTick.bCanEverTick);
}

TEST_F(VfxFieldWorld, CapsAndMuteDropNewRecords)
{
    FMorvekVfxParticle P;
    P.Lifetime = 1.0f;
    // One more than the cap: the surplus record is dropped and the existing ones stay, rather than
    // the oldest making room.
    for (int32 I = 0; I < AMorvekVfxField::MaxParticles + 1; ++I)
        Field->AddParticle(P);
    EXPECT_EQ(int32(Field->Particles.size()), AMorvekVfxField::MaxParticles);
    // The 0.01 s step exceeds this lifetime while the others have 1 s, so one place becomes free
    // and the next AddParticle fills the array to its cap again.
    Field->Particles[7].Lifetime = 0.001f;   // one dies in the next step
    Field->TickField(0.01f, PlainView());
    Field->AddParticle(P);
    EXPECT_EQ(int32(Field->Particles.size()), AMorvekVfxField::MaxParticles);

    for (int32 I = 0; I < AMorvekVfxField::MaxFrameQuads + 5; ++I)
        Field->AddFrameQuad(P);
    EXPECT_EQ(int32(Field->FrameQuads.size()), AMorvekVfxField::MaxFrameQuads);
    Field->TickField(0.01f, PlainView());
    EXPECT_TRUE(Field->FrameQuads.empty()) << "frame quads live for one tick";

    Field->bMuted = true;
    // Cleared after muting, so that anything found afterwards could only come from the two add
    // calls. FrameQuads was already emptied by the tick above.
    Field->Particles.clear();
    Field->AddParticle(P);
    Field->AddFrameQuad(P);
    EXPECT_TRUE(Field->Particles.empty());
    EXPECT_TRUE(Field->FrameQuads.empty());
}

TEST_F(VfxFieldWorld, UnusedInstancesAreParkedAtScaleZeroThenLeftAlone)
{
    FMorvekVfxParticle Q = QuadAhead();
    // A halo share above zero gives every quad a soft copy, so both pools grow to three instances.
    Q.HaloShare = 0.5f;
    for (int32 I = 0; I < 3; ++I)
        Field->AddFrameQuad(Q);
    Field->TickField(0.01f, PlainView());
    UInstancedStaticMeshComponent* Glow = Field->GlowInstances.Get();
    ASSERT_EQ(Glow->GetInstanceCount(), 3);
    EXPECT_EQ(Field->SoftInstances->GetInstanceCount(), 3);
    // Instance 2, float 3: the alpha of the last quad.
    EXPECT_FLOAT_EQ(Glow->GetCustomDataValue(2, 3), 1.0f);

    Field->AddFrameQuad(Q);
    Field->TickField(0.01f, PlainView());
    ASSERT_EQ(Glow->GetInstanceCount(), 3) << "the pool is reused, not rebuilt";
    FTransform Parked;
    // Instance 1 was drawn in the frame before and is no longer needed. It keeps its place in the
    // pool with scale and alpha at zero, so it shows nothing and can be reused without an add.
    ASSERT_TRUE(Glow->GetInstanceTransform(1, Parked, true));
    EXPECT_EQ(Parked.GetScale3D().X, 0.0);
    EXPECT_EQ(Glow->GetCustomDataValue(1, 3), 0.0f);
    // Counts the instances drawn, not the pool size of three. PlanSync needs it as Last to tell
    // the first empty frame from later ones.
    EXPECT_EQ(Field->LastGlowCount, 1);

    Field->TickField(0.01f, PlainView());   // empty: all parked once
    EXPECT_EQ(Field->LastGlowCount, 0);
    ASSERT_TRUE(Glow->GetInstanceTransform(0, Parked, true));
    EXPECT_EQ(Parked.GetScale3D().X, 0.0);
    EXPECT_EQ(Glow->GetInstanceCount(), 3);
}

// The field writes its quads straight into the render scene. Frame after frame (growing, reusing
// with parking, emptying, rebuilding, moved off the origin) the scene holds exactly the instances
// a field without a scene keeps through the lists and the pool rule.
TEST_F(VfxFieldWorld, SceneInstancesAreWhatTheListsAndThePoolRuleGive)
{
    ASSERT_NE(Field->GlowInstances->GetRenderScene(), nullptr);
    AMorvekVfxField* Reference = World->SpawnActor<AMorvekVfxField>(FVector(0.0, 0.0, 0.0), FRotator());
    ASSERT_NE(Reference, nullptr);
    // Taking the components off the scene before the first tick makes this field keep its
    // instances in the components themselves, which gives an independent result to compare with.
    Reference->GlowInstances->UnregisterComponent();
    Reference->SoftInstances->UnregisterComponent();
    ASSERT_EQ(Reference->GlowInstances->GetRenderScene(), nullptr);

    FMorvekVfxView View = PlainView();
    View.CameraRotation = FQuat(FVector(0.0, 0.0, 1.0), 0.3);
    View.ArtPixelScale = 0.002f;
    const int32 QuadsPerFrame[] = {3, 1, 0, 0, 300, 10, 40, 5};
    for (int32 Frame = 0; Frame < int32(std::size(QuadsPerFrame)); ++Frame)
    {
        SCOPED_TRACE(testing::Message() << "frame " << Frame);
        if (Frame == 6)
        {
            // Both fields move by the same amount, so a mistake in the scene path's handling of
            // the actor's offset would show as a difference from the reference.
            Field->SetActorLocation(FVector(100.0, 50.0, -20.0));
            Reference->SetActorLocation(FVector(100.0, 50.0, -20.0));
        }
        for (int32 I = 0; I < QuadsPerFrame[Frame]; ++I)
        {
            // The remainders mix facing, shape, halo and soft-only in many combinations. Axis
            // facing is tested first, so quad 15 gets it although 15 % 7 is 1. Even quads have a
            // zero Axis and take the velocity fallback.
            FMorvekVfxParticle Q;
            Q.Location = View.Forward() * 500.0 + FVector(0.0, double(I % 40) * 3.0, double(I % 7) * 5.0);
            Q.Velocity = FVector(0.0, 30.0, double(I % 3) * 40.0);
            Q.HaloShare = (I % 2) ? 0.4f : 0.0f;
            Q.Facing = (I % 3 == 0) ? EMorvekVfxFacing::Axis : (I % 7 == 1) ? EMorvekVfxFacing::Ground : EMorvekVfxFacing::Camera;
            Q.Axis = (I % 2) ? FVector(0.0, 1.0, 1.0) : FVector(0.0, 0.0, 0.0);
            Q.Shape = EMorvekVfxShape(I % 6);
            Q.bSoftOnly = I % 5 == 4;
            Q.Lifetime = 0.03f;
            Field->AddFrameQuad(Q);
            Reference->AddFrameQuad(Q);
            // Every fourth record also lives on as a particle. Its 0.03 s outlasts a tick of 0.01
            // s, so frame 2, which adds no quads, still draws the particle from frame 1.
            if (I % 4 == 0)
            {
                Field->AddParticle(Q);
                Reference->AddParticle(Q);
            }
        }
        Field->TickField(0.01f, View);
        Reference->TickField(0.01f, View);
        EXPECT_EQ(Field->LastGlowCount, Reference->LastGlowCount);
        EXPECT_EQ(Field->LastSoftCount, Reference->LastSoftCount);

        const std::pair<UInstancedStaticMeshComponent*, UInstancedStaticMeshComponent*> Pairs[] = {
            {Field->GlowInstances.Get(), Reference->GlowInstances.Get()},
            {Field->SoftInstances.Get(), Reference->SoftInstances.Get()}};
        for (const auto& [InScene, Kept] : Pairs)
        {
            const FPrimitiveSceneInfo* Info = InScene->GetRenderScene()->FindPrimitive(InScene->GetPrimitiveHandle());
            ASSERT_NE(Info, nullptr);
            // Parked instances count too. This check is fatal because the loop below indexes the
            // scene's array by the reference's count.
            ASSERT_EQ(int32(Info->Instances.size()), Kept->GetInstanceCount());
            for (int32 I = 0; I < Kept->GetInstanceCount(); ++I)
            {
                FTransform Expected;
                ASSERT_TRUE(Kept->GetInstanceTransform(I, Expected));
                const FMatrix ExpectedMatrix = Expected.ToMatrixWithScale();
                for (int32 Row = 0; Row < 4; ++Row)
                    for (int32 Column = 0; Column < 4; ++Column)
                        ASSERT_EQ(Info->Instances[size_t(I)].Transform.M[Row][Column], ExpectedMatrix.M[Row][Column])
                            << "instance " << I;
                for (int32 C = 0; C < AMorvekVfxField::CustomFloats; ++C)
                    ASSERT_EQ(Info->Instances[size_t(I)].CustomData[C], Kept->GetCustomDataValue(I, C)) << "instance " << I;
            }
        }
    }
    EXPECT_GT(Field->GlowInstances->GetInstanceCount(), 10) << "the 300-quad frame grew the pool";
}

TEST_F(VfxFieldWorld, GlowIntensityFollowsTheFirstPersonWeight)
{
    ASSERT_TRUE(Field->GlowMaterial);
    FMorvekVfxView View = PlainView();
    View.GlowIntensity = 1.2f;
    View.FirstPersonGlow = 0.25f;
    // Full weight applies the first-person factor completely: 1.2 x 0.25 = 0.3.
    View.FirstPersonWeight = 1.0f;
    // No quads were added, so the intensity has to be written on every tick and not only when
    // something is drawn.
    Field->TickField(0.01f, View);
    float Value = 0.0f;
    ASSERT_TRUE(Field->GlowMaterial->GetScalarParameterValue("Intensity", Value));
    EXPECT_NEAR(Value, 0.3f, 1e-6);
}
