// The tutorial scene under the game's own game mode: the set it builds around the film camera's
// lens, the lens view and the turn into 3D the mirror starts, the hint, the forest's generator,
// a pawn bound again (or for the first time) after the turn began, and the road out through the
// exit door into the void.

#include "Tutorial/MorvekTutorialScene.h"

#include "Support/MorvekSceneRun.h"

#include "Meshes/MorvekVisuals.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekPropActor.h"
#include "Props/MorvekPropDoor.h"
#include "Props/MorvekPropLadder.h"
#include "Props/MorvekPropMirror.h"

#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/DirectionalLightComponent.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/SpotLightComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/Controller.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
double AtanDegrees(double T)
{
    return std::atan(T) * 180.0 / PI;
}

class TutorialScene : public FMorvekSceneRun
{
protected:
    void TearDown() override
    {
        URealityComponent::ViewportSizeSource = SavedViewport;
        FMorvekSceneRun::TearDown();
    }

    AMorvekTutorialScene* OpenTutorial()
    {
        Open("?Scene=Tutorial");
        Step();
        return Scene<AMorvekTutorialScene>();
    }

    // The player swings at the mirror from beside it until it has taken Hits strikes.
    void StrikeMirror(AMorvekTutorialScene* Tutorial, int32 Hits)
    {
        AMorvekPropMirror* Mirror = Tutorial->Mirror;
        ASSERT_NE(Mirror, nullptr);
        for (int32 Try = 0; Try < 40 && Mirror->GetHitCount() < Hits; ++Try)
        {
            AMorvekPlayerCharacter* Pawn = Player();
            ASSERT_NE(Pawn, nullptr);
            Pawn->PlaceAt(FVector(-70.0, 0.0, 92.0), 1.0f);
            Pawn->PressAttack();
            Step(30);
        }
        ASSERT_GE(Mirror->GetHitCount(), Hits);
    }

    // The view the scene's hook gives for an incoming camera pose.
    struct FView
    {
        FVector Location;
        FRotator Rotation;
        float Fov;
    };
    static FView LensView(AMorvekTutorialScene* Tutorial, const FView& Incoming)
    {
        FView Out = Incoming;
        Tutorial->OverrideLensView(Out.Location, Out.Rotation, Out.Fov);
        return Out;
    }

    // Puts the bound pawn's shift at the point where the turn clock reads Clock seconds.
    static void SetTurnClock(AMorvekTutorialScene* Tutorial, float Clock)
    {
        URealityComponent* Reality = Tutorial->BoundPlayer->Reality;
        const float Total = Reality->CutDurationSeconds;
        const float T = std::clamp(Clock / Total, 0.0f, 1.0f);
        // GetShiftBlend is the smoothstep of the linear blend, which the hook turns back into the clock.
        Reality->RealityBlend = T;
    }

    std::function<FIntPoint()> SavedViewport = URealityComponent::ViewportSizeSource;
};
}

TEST_F(TutorialScene, BuildsTheStageIslandAndCourseAroundTheLens)
{
    AMorvekTutorialScene* Tutorial = OpenTutorial();
    ASSERT_NE(Tutorial, nullptr);
    EXPECT_EQ(CurrentScene(), FName("Tutorial"));

    ASSERT_EQ(Tutorial->Ladders.size(), 2u);
    struct FLadderCase
    {
        double X, Yaw;
    };
    const FLadderCase Ladders[] = {{-69.7, 66.0}, {69.7, 114.0}};
    for (size_t I = 0; I < 2; ++I)
    {
        const AMorvekPropLadder* Ladder = Tutorial->Ladders[I];
        ASSERT_NE(Ladder, nullptr);
        EXPECT_NEAR(Ladder->GetActorLocation().X, Ladders[I].X, 0.1);
        EXPECT_NEAR(Ladder->GetActorLocation().Y, 1911.9, 0.1);
        EXPECT_NEAR(Ladder->GetActorRotation().Yaw, Ladders[I].Yaw, 1e-3);
        EXPECT_FLOAT_EQ(Ladder->Height, 300.0f);
    }
    EXPECT_EQ(Tutorial->BarTrunks.size(), 4u);
    EXPECT_EQ(Tutorial->WalkRoute.size(), 5u);
    ASSERT_EQ(Tutorial->JumpTo.size(), 7u);
    EXPECT_EQ(Tutorial->PlatformCount, 5);

    // The walk follows the pier from t = 1895 to t = 320; its ends (t = 1915 and 300) join the
    // stage to the island.
    const FVector Along = (Tutorial->WalkRoute[2] - Tutorial->WalkRoute[1]) / (1895.0 - 320.0);
    const FVector NearEnd = Tutorial->WalkRoute[1] - Along * 20.0, FarEnd = Tutorial->WalkRoute[2] + Along * 20.0;
    EXPECT_NEAR(NearEnd.X, -770.0, 2.0);
    EXPECT_NEAR(NearEnd.Y, 241.0, 2.0);
    EXPECT_NEAR(FarEnd.X, -228.0, 2.0);
    EXPECT_NEAR(FarEnd.Y, 1763.0, 2.0);

    // Forced perspective: the first and last platforms, seen from the lens, stand as one row.
    struct FPlatformCase
    {
        size_t Index;
        double X, Top;
    };
    for (const FPlatformCase& C : {FPlatformCase{1, -158.05, 243.6}, FPlatformCase{5, 335.0, 396.1}})
    {
        EXPECT_NEAR(Tutorial->JumpTo[C.Index].X, C.X, 0.1) << C.Index;
        EXPECT_NEAR(Tutorial->JumpTo[C.Index].Z, C.Top + 92.0, 0.1) << C.Index;
    }
    EXPECT_EQ(Tutorial->JumpTo[6], FVector(560.0, 45.0, 422.0));
    EXPECT_EQ(Tutorial->LandingPoint, FVector(-60.0, 1847.5, 392.0));

    ASSERT_NE(Tutorial->Door.Get(), nullptr);
    EXPECT_EQ(Tutorial->Door->TargetScene, FName("Void"));
    ASSERT_NE(Tutorial->Hint.Get(), nullptr);
    EXPECT_TRUE(Tutorial->Hint->IsHidden());

    // The film camera is its shipped mesh; the record glow, not a shape part, stays to blink.
    ASSERT_NE(Tutorial->Tripod.Get(), nullptr);
    EXPECT_TRUE(Tutorial->Tripod->IsSlotApplied());
    ASSERT_NE(Tutorial->Tripod->SlotMesh.Get(), nullptr);
    EXPECT_EQ(Tutorial->Tripod->SlotMesh->GetAttachParent(), Tutorial->Tripod->Root.Get()) << "it falls with the tripod";
    ASSERT_NE(Tutorial->RecGlow.Get(), nullptr);
    EXPECT_FALSE(Tutorial->RecGlow->bHiddenInGame);

    // Before the turn the lights that come up with it are all dark.
    ASSERT_NE(Tutorial->WorkLight.Get(), nullptr);
    ASSERT_NE(Tutorial->StageLight.Get(), nullptr);
    ASSERT_NE(Tutorial->CatwalkLight.Get(), nullptr);
    ASSERT_NE(Tutorial->BackstageFill.Get(), nullptr);
    ASSERT_NE(Tutorial->FallenLight.Get(), nullptr);
    for (const ULightComponent* Light : {static_cast<ULightComponent*>(Tutorial->WorkLight.Get()),
                                         static_cast<ULightComponent*>(Tutorial->StageLight.Get()),
                                         static_cast<ULightComponent*>(Tutorial->CatwalkLight.Get()),
                                         static_cast<ULightComponent*>(Tutorial->BackstageFill.Get()),
                                         static_cast<ULightComponent*>(Tutorial->FallenLight.Get())})
        EXPECT_FLOAT_EQ(Light->Intensity, 0.0f);

    AMorvekPlayerCharacter* Pawn = Player();
    ASSERT_NE(Pawn, nullptr);
    EXPECT_NEAR(Pawn->GetActorLocation().X, -520.0, 1.0);
    EXPECT_FALSE(Pawn->bManualCutEnabled) << "the cut button does nothing in the tutorial";
}

TEST_F(TutorialScene, LensViewIsFixedUntilTheSecondStrikeTurnsTheWorld)
{
    AMorvekTutorialScene* Tutorial = OpenTutorial();
    ASSERT_NE(Tutorial, nullptr);
    AMorvekPlayerCharacter* Pawn = Player();
    ASSERT_NE(Pawn, nullptr);
    EXPECT_EQ(Tutorial->BoundPlayer.Get(), Pawn);

    // Whatever the pawn's camera wanted, the lens shows level from (0, 2000, 170).
    const FView Lens = LensView(Tutorial, {FVector(300.0, 40.0, 900.0), FRotator(-30.0, 12.0, 5.0), 70.0f});
    EXPECT_EQ(Lens.Location, FVector(0.0, 2000.0, 170.0));
    EXPECT_EQ(Lens.Rotation, FRotator(0.0, -90.0, 0.0));
    EXPECT_NEAR(Lens.Fov, 50.815, 1e-3);
    EXPECT_NEAR(Tutorial->GetLensFOV(), 50.815, 1e-3);
    // The film camera's own lens, through the standing tripod (turned to face -Y).
    EXPECT_LT(FVector::Dist(Tutorial->GetLensLocation(), FVector(0.0, 2040.0, 170.0)), 1e-6);

    StrikeMirror(Tutorial, 1);
    Step(10);
    EXPECT_FALSE(Tutorial->bTurnStarted) << "the first strike only cracks the glass";
    EXPECT_EQ(Pawn->GetRealityMode(), ERealityMode::Side2D);

    StrikeMirror(Tutorial, 2);
    EXPECT_TRUE(Tutorial->bTurnStarted);
    EXPECT_NEAR(Pawn->GetController()->GetControlRotation().Yaw, 89.9, 1e-3);
    EXPECT_FALSE(Tutorial->Tripod->GetActorEnableCollision());

    // The turn lasts its four phases (4.15 s); then the pawn's own camera and cut duration return.
    const int32 Frames = StepUntil([&] { return Tutorial->bTurnDone; }, 60 * 6);
    EXPECT_GT(Frames, 0);
    EXPECT_EQ(Pawn->GetRealityMode(), ERealityMode::FirstPerson3D);
    EXPECT_FLOAT_EQ(Pawn->Reality->CutDurationSeconds, 0.9f) << "the pawn's own cut duration is back";
    EXPECT_FALSE(Pawn->Reality->ViewOverride.IsBound());
    EXPECT_FLOAT_EQ(Tutorial->TripodFall, 1.0f);
    EXPECT_FLOAT_EQ(Tutorial->Mirror->ReflectionZoom, 1.0f);
    Step(60);
    EXPECT_FLOAT_EQ(Tutorial->LightsUp, 1.0f);
    EXPECT_FLOAT_EQ(Tutorial->WorkLight->Intensity, 170.0f);
    EXPECT_FLOAT_EQ(Tutorial->BackstageFill->Intensity, 2.4f);
}

TEST_F(TutorialScene, StrikesByAnythingButThePlayerNeverTurn)
{
    AMorvekTutorialScene* Tutorial = OpenTutorial();
    ASSERT_NE(Tutorial, nullptr);
    AMorvekPropMirror* Mirror = Tutorial->Mirror;
    ASSERT_NE(Mirror, nullptr);
    for (int32 I = 0; I < 3; ++I)
    {
        Mirror->OnSwordHit(Tutorial->Door, 1.0f);
        Step(30);
    }
    EXPECT_GE(Mirror->GetHitCount(), 2);
    EXPECT_FALSE(Tutorial->bTurnStarted);
    Tutorial->OnMirrorStruck(nullptr, Tutorial->Door);
    EXPECT_FALSE(Tutorial->bTurnStarted);
}

TEST_F(TutorialScene, TurnPhasesRollWidenCraneAndDiveTheShortWay)
{
    AMorvekTutorialScene* Tutorial = OpenTutorial();
    ASSERT_NE(Tutorial, nullptr);
    ASSERT_NE(Tutorial->BoundPlayer.Get(), nullptr);
    Tutorial->bTurning = true;
    Tutorial->BoundPlayer->Reality->CutDurationSeconds = 4.15f;
    const FView Incoming{FVector(100.0, 1800.0, 250.0), FRotator(5.0, 89.9, 0.0), 90.0f};

    struct FAspectCase
    {
        FIntPoint Viewport;
        double Tangent;   // the tangent the roll widens the lens to
    };
    for (const FAspectCase& C : {FAspectCase{FIntPoint(1920, 1080), 0.475 * 16.0 / 9.0}, FAspectCase{FIntPoint(4000, 1000), 1.9},
                                 FAspectCase{FIntPoint(0, 0), 0.475 * 16.0 / 9.0}})
    {
        URealityComponent::ViewportSizeSource = [V = C.Viewport] { return V; };
        SetTurnClock(Tutorial, 1.1f);   // in the hold
        const FView Hold = LensView(Tutorial, Incoming);
        EXPECT_NEAR(Hold.Fov, 2.0 * AtanDegrees(C.Tangent), 1e-2) << C.Viewport.X;
        EXPECT_NEAR(Hold.Rotation.Roll, 90.0, 1e-3);
        EXPECT_EQ(Hold.Location, FVector(0.0, 2000.0, 170.0));
    }
    URealityComponent::ViewportSizeSource = [] { return FIntPoint(1920, 1080); };
    SetTurnClock(Tutorial, 1.1f);
    EXPECT_NEAR(LensView(Tutorial, Incoming).Fov, 80.36, 0.01);

    // Halfway through the roll: half the roll, the lens half widened.
    SetTurnClock(Tutorial, 0.475f);
    const FView Roll = LensView(Tutorial, Incoming);
    EXPECT_NEAR(Tutorial->TurnClock, 0.475f, 1e-3);
    EXPECT_NEAR(Roll.Rotation.Roll, 45.0, 0.2);

    // The end of the crane: above and behind the lens, pitched down, wide.
    SetTurnClock(Tutorial, 2.449f);
    const FView Crane = LensView(Tutorial, Incoming);
    EXPECT_NEAR(Crane.Location.Y, 2380.0, 1.0);
    EXPECT_NEAR(Crane.Location.Z, 500.0, 1.0);
    EXPECT_NEAR(Crane.Rotation.Pitch, -23.0, 0.05);
    EXPECT_NEAR(Crane.Fov, 96.0, 0.1);

    // Midway through the dive the yaw goes from -90 toward 89.9 the short way (+179.9).
    SetTurnClock(Tutorial, 2.45f + 0.85f);
    const FView Dive = LensView(Tutorial, Incoming);
    EXPECT_NEAR(Dive.Rotation.Yaw, -90.0 + 179.9 * 0.5, 0.5);
    // At its end the view is the pawn's own.
    SetTurnClock(Tutorial, 4.15f);
    const FView End = LensView(Tutorial, Incoming);
    EXPECT_NEAR(FVector::Dist(End.Location, Incoming.Location), 0.0, 1e-3);
    EXPECT_NEAR(End.Rotation.Yaw, 89.9, 1e-3);
    EXPECT_NEAR(End.Fov, 90.0, 1e-3);

    // Once the turn is done the incoming view is left alone.
    Tutorial->bTurning = false;
    Tutorial->bTurnDone = true;
    const FView After = LensView(Tutorial, Incoming);
    EXPECT_EQ(After.Location, Incoming.Location);
    EXPECT_EQ(After.Rotation, Incoming.Rotation);
}

TEST_F(TutorialScene, TheDiveEndsInFrontOfTheBackWall)
{
    AMorvekTutorialScene* Tutorial = OpenTutorial();
    ASSERT_NE(Tutorial, nullptr);
    StrikeMirror(Tutorial, 2);
    ASSERT_TRUE(Tutorial->bTurnStarted);
    AMorvekPlayerCharacter* Pawn = Player();
    ASSERT_NE(Pawn, nullptr);

    // The pawn stands on the stage looking back at the rig; 520 cm behind him is the back wall
    // (its face at Y -60). From the dive's second half on, the camera stays in front of it.
    double LeastY = 1e9;
    const int32 Frames = StepUntil(
        [&] {
            if (Tutorial->TurnClock > 2.45f + 0.85f || Tutorial->bTurnDone)
                LeastY = std::min(LeastY, Pawn->Camera->GetComponentLocation().Y);
            return Tutorial->bTurnDone;
        },
        60 * 6);
    ASSERT_GT(Frames, 0);
    Step(30);
    const FVector Camera = Pawn->Camera->GetComponentLocation();
    LeastY = std::min(LeastY, Camera.Y);
    EXPECT_GT(LeastY, -60.0) << "the camera went behind the back wall";
    EXPECT_LT(Pawn->Reality->ThirdPersonFreeShare, 1.0f);
    // Still behind the pawn, looking the way he does.
    EXPECT_LT(Camera.Y, Pawn->GetActorLocation().Y);
    EXPECT_NEAR(Pawn->Camera->GetComponentRotation().Yaw, 89.9, 1e-3);
}

TEST_F(TutorialScene, HintShowsAfterTwentySecondsAndNeverOnceTheTurnStarted)
{
    AMorvekTutorialScene* Tutorial = OpenTutorial();
    ASSERT_NE(Tutorial, nullptr);
    ASSERT_NE(Tutorial->Hint.Get(), nullptr);
    Tutorial->SceneAge = 19.9f;
    Step();
    EXPECT_TRUE(Tutorial->Hint->IsHidden());
    Step(10);
    EXPECT_FALSE(Tutorial->Hint->IsHidden());
    Tutorial->bTurnStarted = true;
    Step();
    EXPECT_TRUE(Tutorial->Hint->IsHidden());
}

TEST_F(TutorialScene, TheForestIsTheSameOnEveryRun)
{
    // Every forest part's place, in spawn order: the generator gives the same canopy each run.
    auto Collect = [&] {
        std::vector<FVector> Places;
        for (TActorIterator<AMorvekPropActor> It(World()); It; ++It)
            for (UStaticMeshComponent* Part : It->GetComponentsByClass<UStaticMeshComponent>())
                Places.push_back(Part->GetComponentLocation());
        return Places;
    };
    ASSERT_NE(OpenTutorial(), nullptr);
    const std::vector<FVector> First = Collect();

    // The first canopy column's sphere lies between X -1110 and -1050, high over the stage.
    bool bFoundColumn = false;
    for (TActorIterator<AMorvekPropActor> It(World()); It; ++It)
        for (UStaticMeshComponent* Part : It->Parts)
            if (Part && Part->GetComponentLocation().Z > 840.0 && Part->GetComponentLocation().Y < 100.0 &&
                Part->GetComponentLocation().X < -1040.0)
            {
                EXPECT_GE(Part->GetComponentLocation().X, -1110.0);
                EXPECT_LE(Part->GetComponentLocation().X, -1050.0);
                bFoundColumn = true;
            }
    EXPECT_TRUE(bFoundColumn);

    TearDown();
    SetUp();
    ASSERT_NE(OpenTutorial(), nullptr);
    const std::vector<FVector> Second = Collect();
    ASSERT_EQ(First.size(), Second.size());
    for (size_t I = 0; I < First.size(); ++I)
        ASSERT_LT(FVector::Dist(First[I], Second[I]), 1e-6) << I;
}

TEST_F(TutorialScene, WithoutTheForestMeshesTheCanopyIsTheSameAndVinesFallBackToCords)
{
    AMorvekTutorialScene* Tutorial = OpenTutorial();
    ASSERT_NE(Tutorial, nullptr);
    // The canopy is the prop holding the most spheres; its spheres' places and sizes, in order.
    auto Canopy = [&](int32 SkipProps) {
        std::vector<FVector> Best;
        int32 Seen = 0;
        for (TActorIterator<AMorvekPropActor> It(World()); It; ++It)
        {
            if (Seen++ < SkipProps)
                continue;
            std::vector<FVector> Spheres;
            for (UStaticMeshComponent* Part : It->Parts)
                if (Part && Part->GetStaticMesh() == It->SphereMesh.Get())
                {
                    Spheres.push_back(Part->GetComponentLocation());
                    Spheres.push_back(Part->GetComponentScale());
                }
            if (Spheres.size() > Best.size())
                Best = Spheres;
        }
        return Best;
    };
    auto CountProps = [&] {
        int32 N = 0;
        for (TActorIterator<AMorvekPropActor> It(World()); It; ++It)
            ++N;
        return N;
    };
    const std::vector<FVector> WithMeshes = Canopy(0);
    ASSERT_FALSE(WithMeshes.empty());

    UMorvekVisuals* Visuals = UMorvekVisuals::Get(World());
    ASSERT_NE(Visuals, nullptr);
    Visuals->Slots.clear();
    const int32 Before = CountProps();
    Tutorial->BuildForest(World());
    EXPECT_EQ(Canopy(Before), WithMeshes) << "the generator's draws do not depend on the meshes";

    // A platform without vine meshes hangs one 9 m cord on each side.
    FVector Landing;
    const int32 BeforePiece = CountProps();
    Tutorial->BuildForestPiece(Landing, World(), 0.0f, 440.0f, 800.0f, 150.0f);
    int32 Cords = 0, Seen = 0;
    for (TActorIterator<AMorvekPropActor> It(World()); It; ++It)
        if (Seen++ >= BeforePiece)
            for (UStaticMeshComponent* Part : It->Parts)
                Cords += Part && std::fabs(Part->GetRelativeScale3D().Z - 9.0) < 1e-6 ? 1 : 0;
    EXPECT_EQ(Cords, 2);
}

// The shaped set pieces are code-built meshes that wear their shapes' look: each is stretched onto
// its shapes' box and shows their material, so the forest textures, the dark wood and the turn's
// colour ramp on the ladders reach what is drawn. The ladders' trunks stay as the dark bars.
TEST_F(TutorialScene, EveryShapedSlotIsAMeshWearingItsShapesLook)
{
    AMorvekTutorialScene* Tutorial = OpenTutorial();
    ASSERT_NE(Tutorial, nullptr);
    UMorvekVisuals* Visuals = UMorvekVisuals::Get(World());
    ASSERT_NE(Visuals, nullptr);

    struct FSlotCase
    {
        const char* Slot;
        int32 Props;   // how many of the scene's props carry it
    };
    const FSlotCase Cases[] = {{"Tutorial.Ladder", 2},  {"Tutorial.Stage", 1},     {"Tutorial.Ledge", 1},
                               {"Tutorial.Island", 1},  {"Tutorial.Pier", 1},      {"Tutorial.Wall.Back", 1},
                               {"Tutorial.Wall.Left", 1}, {"Tutorial.Catwalk", 1}, {"Tutorial.Catwalk.Landing", 1}};
    EXPECT_NE(Cast<UStaticMesh>(Visuals->ResolveSlot(FName("Tutorial.TripodCamera"))), nullptr);
    for (const FSlotCase& C : Cases)
    {
        SCOPED_TRACE(C.Slot);
        EXPECT_NE(Cast<UStaticMesh>(Visuals->ResolveSlot(FName(C.Slot))), nullptr);
        int32 Found = 0;
        for (TActorIterator<AMorvekPropActor> It(World()); It; ++It)
        {
            if (It->VisualSlot != FName(C.Slot))
                continue;
            ++Found;
            ASSERT_TRUE(It->IsSlotApplied());
            UStaticMeshComponent* Mesh = It->SlotMesh;
            ASSERT_NE(Mesh, nullptr);
            EXPECT_FALSE(Mesh->bHiddenInGame);
            // Every shape it replaces is hidden and shows what the mesh shows.
            int32 Hidden = 0;
            for (UStaticMeshComponent* Part : It->Parts)
            {
                if (!Part || !Part->bHiddenInGame)
                    continue;
                ++Hidden;
                EXPECT_EQ(Mesh->GetMaterial(0), Part->GetMaterial(0));
                EXPECT_EQ(Mesh->LightingChannels, Part->LightingChannels);
            }
            EXPECT_GT(Hidden, 0);
            // The mesh's stretched bounds are the box it stands in for.
            const FBox Own = Mesh->GetStaticMesh()->GetBoundingBox();
            const FVector Scale = Mesh->GetRelativeScale3D(), At = Mesh->GetRelativeLocation();
            const FBox Fit = It->GetSlotFitBox();
            EXPECT_NEAR(FVector::Dist(Own.Min * Scale + At, Fit.Min), 0.0, 0.01);
            EXPECT_NEAR(FVector::Dist(Own.Max * Scale + At, Fit.Max), 0.0, 0.01);
        }
        EXPECT_EQ(Found, C.Props);
    }

    // A ladder's mesh is its rails' size, not the size of the trunks hung on it, which stay shown.
    for (AMorvekPropLadder* Ladder : Tutorial->Ladders)
    {
        ASSERT_NE(Ladder, nullptr);
        const FBox Fit = Ladder->GetSlotFitBox();
        EXPECT_NEAR(Fit.Max.Z - Fit.Min.Z, 300.0, 1e-6);
        EXPECT_NEAR(Fit.Max.Y - Fit.Min.Y, 72.0, 1e-6);
    }
    ASSERT_EQ(Tutorial->BarTrunks.size(), 4u);
    for (UStaticMeshComponent* Trunk : Tutorial->BarTrunks)
    {
        ASSERT_NE(Trunk, nullptr);
        EXPECT_FALSE(Trunk->bHiddenInGame);
    }

    // The dark wood is on the ladder meshes, and the lights' ramp colours them as it comes up.
    Tutorial->bTurnDone = true;
    Step(20);
    ASSERT_GT(Tutorial->LightsUp, 0.05f);
    ASSERT_LT(Tutorial->LightsUp, 1.0f);
    const float U = Tutorial->LightsUp;
    for (AMorvekPropLadder* Ladder : Tutorial->Ladders)
    {
        UMaterialInterface* Material = Ladder->SlotMesh->GetMaterial(0);
        ASSERT_NE(Material, nullptr);
        float Tile = 0.0f;
        EXPECT_TRUE(Material->GetScalarParameterValue(FName("TileSize"), Tile));
        EXPECT_FLOAT_EQ(Tile, 110.0f);
        FLinearColor Tint;
        ASSERT_TRUE(Material->GetVectorParameterValue(FName("Tint"), Tint));
        EXPECT_NEAR(Tint.R, 0.95f * U, 1e-5);
        EXPECT_NEAR(Tint.G, 0.9f * U, 1e-5);
        EXPECT_NEAR(Tint.B, 0.85f * U, 1e-5);
        EXPECT_FALSE(Ladder->SlotMesh->LightingChannels.bChannel0);
        EXPECT_TRUE(Ladder->SlotMesh->LightingChannels.bChannel1);
    }
}

TEST_F(TutorialScene, RebindingListensOnceAndAPawnBoundAfterTheTurnBeganGoesStraightToThreeD)
{
    AMorvekTutorialScene* Tutorial = OpenTutorial();
    ASSERT_NE(Tutorial, nullptr);
    AMorvekPlayerCharacter* Pawn = Player();
    ASSERT_NE(Pawn, nullptr);

    // The same pawn bound again and again (a respawn reusing it) still hears each event once.
    for (int32 I = 0; I < 3; ++I)
    {
        Tutorial->BoundPlayer = nullptr;
        Step();
    }
    EXPECT_EQ(Tutorial->BoundPlayer.Get(), Pawn);
    EXPECT_EQ(Tutorial->Mirror->OnStruck.RemoveAll(Tutorial), 1);
    EXPECT_EQ(Pawn->Reality->OnShiftStarted.RemoveAll(Tutorial), 1);
    EXPECT_EQ(Pawn->Reality->OnShiftFinished.RemoveAll(Tutorial), 1);
    // Back as they were (the mirror is listened to once for the scene, so by hand).
    Tutorial->Mirror->OnStruck.AddUObject(Tutorial, &AMorvekTutorialScene::OnMirrorStruck);
    Tutorial->BoundPlayer = nullptr;
    Step();

    // Mid-turn, the pawn is bound anew: it must not stay at the lens in the side view, and it
    // gets its own cut duration back, not the turn's.
    const float Own = Pawn->Reality->CutDurationSeconds;
    StrikeMirror(Tutorial, 2);
    ASSERT_TRUE(Tutorial->bTurnStarted);
    ASSERT_TRUE(Tutorial->bTurning);
    Tutorial->BoundPlayer = nullptr;
    Step();
    EXPECT_TRUE(Tutorial->bTurnDone);
    EXPECT_FALSE(Tutorial->bTurning);
    EXPECT_EQ(Pawn->GetRealityMode(), ERealityMode::FirstPerson3D);
    EXPECT_FLOAT_EQ(Pawn->Reality->RealityBlend, 1.0f);
    EXPECT_FALSE(Pawn->Reality->ViewOverride.IsBound());
    EXPECT_FLOAT_EQ(Pawn->Reality->CutDurationSeconds, Own);
    EXPECT_NEAR(Pawn->GetController()->GetControlRotation().Yaw, 89.9, 1e-3);
}

TEST_F(TutorialScene, ExitReachesVoid)
{
    AMorvekTutorialScene* Tutorial = OpenTutorial();
    ASSERT_NE(Tutorial, nullptr);
    StrikeMirror(Tutorial, 2);
    ASSERT_GT(StepUntil([&] { return Tutorial->bTurnDone; }, 60 * 6), 0);

    // On the ledge by the exit door, walking toward it (-Y: the right input while facing +X).
    AMorvekPlayerCharacter* Pawn = Player();
    ASSERT_NE(Pawn, nullptr);
    Pawn->PlaceAt(Tutorial->JumpTo.back(), 1.0f);
    const int32 Frames = StepUntil(
        [&] {
            if (AMorvekPlayerCharacter* Current = Player())
                Current->SetMoveInput(FVector2D(-1.0, 0.0));
            return CurrentScene() == FName("Void");
        },
        60 * 20);
    EXPECT_GT(Frames, 0) << "the flow is at " << CurrentScene().ToString();
}

TEST_F(TutorialScene, TheFlowOpensItByName)
{
    Open("?Scene=Credits");
    Step();
    Flow->StartScene(FName("Tutorial"));
    const int32 Frames = StepUntil([&] { return CurrentScene() == FName("Tutorial") && Scene<AMorvekTutorialScene>(); }, 60 * 10);
    ASSERT_GT(Frames, 0) << "the flow is at " << CurrentScene().ToString();
    AMorvekTutorialScene* Tutorial = Scene<AMorvekTutorialScene>();
    EXPECT_EQ(Tutorial->PlatformCount, 5);
    Step(2);
    EXPECT_NE(Tutorial->BoundPlayer.Get(), nullptr);
}
