// The dream scene's rules with a real player: taking over the side view, the camera target,
// checkpoints, pits, the kill line, lessons, the super grant and leaving by the pane.

#include "Support/DreamTestWorld.h"

#include "Dream/MorvekDreamMirrorStub.h"
#include "Flow/MorvekMoments.h"
#include "Player/RealityComponent.h"

#include <cmath>

namespace
{
// A flat level 40 tiles wide (2560 px) and 8 high, the floor's top at y 96 px.
FString FlatLevel(const char* Extra = "")
{
    FString Text = R"({"W": 40, "H": 8, "solid": [)";
    for (int32 Row = 0; Row < 8; ++Row)
        Text += Printf("%s\"%s\"", Row ? ", " : "", Row >= 6 ? FString(40, '#').c_str() : FString(40, '.').c_str());
    return Text + R"(], "start": {"x": 40, "y": 96})" + Extra + "}";
}
}

TEST(DreamScenePlay, TakesOverTheSideViewOfThePlayer)
{
    FDreamTestWorld W(FlatLevel());
    AMorvekPlayerCharacter* P = W.BeginPlay();
    P->Reality->bThirdPerson = false;
    W.Tick();
    EXPECT_EQ(W.Scene->GetBoundPlayer(), P);
    EXPECT_FALSE(P->bManualCutEnabled);
    EXPECT_TRUE(P->Reality->bThirdPerson);
    EXPECT_EQ(P->Reality->Mode, ERealityMode::Side2D);
    EXPECT_NEAR(P->Reality->SideDistance, 18317.9, 0.1);   // the view spans 1920 cm
    EXPECT_TRUE(P->Reality->ViewOverride.IsBound());
}

TEST(DreamScenePlay, ASideFieldOfViewOfZeroIsClamped)
{
    FDreamTestWorld W(FlatLevel());
    for (const float Fov : {0.0f, -5.0f, 1.0f, 400.0f})
    {
        W.Scene->SideFOV = Fov;
        const float D = W.Scene->GetSideDistance();
        EXPECT_TRUE(std::isfinite(D)) << Fov;
        EXPECT_GT(D, 0.0f) << Fov;
    }
    W.Scene->SideFOV = 0.0f;
    EXPECT_NEAR(W.Scene->GetSideDistance(), 960.0 / std::tan(0.5 * 3.14159265358979 / 180.0), 0.5);
}

TEST(DreamScenePlay, CameraBoxesHoldOrClampTheTarget)
{
    struct FCase
    {
        int32 BoxWidth;
        float PlayerX;
        double ExpectedX;
    };
    // A box no wider than the view holds the camera at its centre; a wider one keeps it 240 px
    // inside its edges.
    for (const FCase& C : {FCase{480, 100.0f, 240.0}, FCase{480, 400.0f, 240.0}, FCase{481, 100.0f, 240.0}, FCase{481, 600.0f, 241.0},
                           FCase{1000, 500.0f, 536.0}})
    {
        FDreamTestWorld W(FlatLevel(Printf(R"(, "sections": [{"id": "s", "x0": 0, "x1": 40,
            "camPx": {"x0": 0, "y0": 0, "x1": %d, "y1": 200}}])", C.BoxWidth).c_str()));
        W.BeginPlay();
        W.Tick();
        W.PlaceFeetPx(C.PlayerX, 96.0f);
        W.Scene->UpdateCameraTarget(0.0f, true);
        EXPECT_NEAR(W.Scene->CameraTargetPx.X, C.ExpectedX, 0.01) << C.BoxWidth << " at " << C.PlayerX;
        EXPECT_NEAR(W.Scene->CameraTargetPx.Y, 100.0, 0.01);   // 200 px tall: its centre
    }
}

TEST(DreamScenePlay, TheCameraEasesSmallMovesAndSnapsFarOnes)
{
    FDreamTestWorld W(FlatLevel());
    W.BeginPlay();
    W.Tick();
    const FVector2D Before = W.Scene->CameraTargetPx;
    W.PlaceFeetPx(140.0f, 96.0f);   // 100 px on
    W.Scene->UpdateCameraTarget(0.1f, false);
    const double Eased = W.Scene->CameraTargetPx.X - Before.X;
    EXPECT_GT(Eased, 0.0);
    EXPECT_LT(Eased, 100.0);
    W.PlaceFeetPx(2000.0f, 96.0f);   // beyond 600 px: at once
    W.Scene->UpdateCameraTarget(0.1f, false);
    EXPECT_NEAR(W.Scene->CameraTargetPx.X, 2000.0 + W.Scene->LookAheadPx, 1e-6);
}

TEST(DreamScenePlay, CheckpointsOnlyMoveForward)
{
    FDreamTestWorld W(FlatLevel(R"(, "checkpoints": [{"at": 0, "x": 40, "y": 96}, {"at": 10, "x": 170, "y": 96},
        {"at": 20, "x": 330, "y": 96}, {"at": 30, "x": 490, "y": 96}])"));
    AMorvekPlayerCharacter* P = W.BeginPlay();
    W.Tick();
    EXPECT_EQ(W.Scene->CurrentCheckpoint, 0);
    EXPECT_EQ(P->SpawnLocation, DreamPixelToWorld(40, 96, 0) + FVector(0, 0, 90));
    W.PlaceFeetPx(330.0f, 96.0f);   // past the third before the second
    W.Tick();
    EXPECT_EQ(W.Scene->CurrentCheckpoint, 2);
    EXPECT_EQ(P->SpawnLocation, DreamPixelToWorld(330, 96, 0) + FVector(0, 0, 90));
    W.PlaceFeetPx(100.0f, 96.0f);   // walking back keeps it
    W.Tick();
    EXPECT_EQ(W.Scene->CurrentCheckpoint, 2);
}

TEST(DreamScenePlay, PitsAndTheKillLineReturnThePlayer)
{
    FDreamTestWorld Pit(FlatLevel(R"(, "pits": [{"x": 200, "y": 80, "w": 40, "h": 40}])"));
    AMorvekPlayerCharacter* P = Pit.BeginPlay();
    Pit.Tick();
    Pit.PlaceFeetPx(220.0f, 96.0f);
    Pit.Tick();
    // No "respawn": back to dream pixel (0, 0).
    EXPECT_NEAR(P->GetActorLocation().X, DreamPixelToWorld(0, 0, 0).X, 1.0);
    EXPECT_GT(P->GetActorLocation().Z, DreamPixelToWorld(0, 0, 0).Z);

    FDreamTestWorld Kill(FlatLevel(R"(, "killY": 50)"));
    AMorvekPlayerCharacter* K = Kill.BeginPlay();
    Kill.Tick();
    Kill.PlaceFeetPx(300.0f, 96.0f);   // below the kill line, but no checkpoint to go back to
    const FVector Before = K->GetActorLocation();
    Kill.Tick();
    EXPECT_NEAR(K->GetActorLocation().X, Before.X, 5.0);
}

TEST(DreamScenePlay, LessonsAreSaidByOrderAndTheGrantComesOnce)
{
    FDreamTestWorld W(FlatLevel(R"(, "signs": [
        {"id": "move", "order": 2, "x": 60, "y": 96}, {"id": "attack", "order": 1, "x": 70, "y": 96},
        {"id": "wake", "order": 5, "x": 2000, "y": 96, "show": "always"},
        {"id": "grant", "order": 6, "x": 1000, "y": 96}, {"id": "ranged", "order": 7, "x": 1200, "y": 96},
        {"id": "heal", "order": 0, "x": 1500, "y": 96, "variantOf": "move"}])"));
    AMorvekPlayerCharacter* P = W.BeginPlay();
    int32 Grants = 0;
    const FDelegateHandle H = FMorvekMoments::Get().AddLambda([&Grants](FName Moment, UObject*) { Grants += Moment == FName("super_granted"); });
    W.Tick();
    const auto& Signs = W.Scene->Level.Signs;
    EXPECT_TRUE(Signs[2].bTriggered);   // shown always: wherever the player is
    EXPECT_TRUE(Signs[1].bSaid);        // the lowest order first
    EXPECT_FALSE(Signs[0].bSaid);
    W.Tick();
    EXPECT_TRUE(Signs[0].bSaid);
    W.PlaceFeetPx(1300.0f, 96.0f);   // past both grant signs
    W.Tick(4);
    EXPECT_TRUE(W.Scene->bSuperGranted);
    EXPECT_FLOAT_EQ(P->GetSuperGauge(), 1.0f);
    EXPECT_EQ(Grants, 1);
    EXPECT_FALSE(Signs[5].bTriggered);   // a variant takes no part
    FMorvekMoments::Get().Remove(H);

    FMorvekDreamSignEntry Plain;
    Plain.Id = FName("nothing");
    Plain.Text = "Look";
    Plain.Sub = "up";
    EXPECT_EQ(AMorvekDreamScene::GetLessonText(Plain), "Look: up");
    Plain.Id = FName("PARRY");
    EXPECT_EQ(AMorvekDreamScene::GetLessonText(Plain), "Parry: F, just as it strikes.");
}

TEST(DreamScenePlay, ThePaneCountsHitsAFifthOfASecondApart)
{
    const FScopedDreamKindRemoved NoMirror("mirror");
    FDreamTestWorld W(FlatLevel(R"(, "objects": [{"type": "mirror", "x": 400, "y": 96}])"));
    W.BeginPlay();
    W.Tick();
    auto* Stub = Cast<AMorvekDreamMirrorStub>(W.Scene->SpawnedActors.at(0).Get());
    ASSERT_NE(Stub, nullptr);
    // Hits every 0.1 s: only every other one counts.
    for (int32 I = 0; I < 4; ++I)
    {
        Stub->OnSwordHit(W.Player, 1.0f);
        W.Tick(6);
    }
    EXPECT_EQ(W.Scene->MirrorHits, 2);
    EXPECT_FALSE(W.Scene->bLeaving);
    Stub->OnSwordHit(W.Player, 1.0f);
    EXPECT_EQ(W.Scene->MirrorHits, 3);
    EXPECT_TRUE(W.Scene->bLeaving);
    EXPECT_TRUE(W.Scene->HasCompletedScene());
    W.Tick(13);
    Stub->OnSwordHit(W.Player, 1.0f);   // leaving: no more counting
    EXPECT_EQ(W.Scene->MirrorHits, 3);
}
