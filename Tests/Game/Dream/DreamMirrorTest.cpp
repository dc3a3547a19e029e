// The dream mirror on the world's fixed 1/60 s clock, in a flat level with the real player: the hit
// combo and its mend, the topple away from the striker, the fall, roll and bounce, the beat timings
// to the camera moment and to the hero's release, the way out of 3D, and the view modifier it wraps.

#include "Support/DreamTestWorld.h"

#include "Dream/MorvekDreamJungle.h"
#include "Dream/MorvekDreamMirror.h"
#include "Flow/MorvekMoments.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekPropDoor.h"
#include "Props/MorvekPropLadder.h"

#include "Framework/CharacterMovementComponent.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// A flat level 40 tiles wide and 8 high, the floor's top at y 96 px, the mirror at x 400.
FString MirrorLevel()
{
    FString Text = R"({"W": 40, "H": 8, "solid": [)";
    for (int32 Row = 0; Row < 8; ++Row)
        Text += Printf("%s\"%s\"", Row ? ", " : "", Row >= 6 ? FString(40, '#').c_str() : FString(40, '.').c_str());
    return Text + R"(], "start": {"x": 340, "y": 96}, "objects": [{"type": "mirror", "x": 400, "y": 96}]})";
}

struct FMirrorWorld : FDreamTestWorld
{
    FMirrorWorld() : FDreamTestWorld(MirrorLevel())
    {
        Handle = FMorvekMoments::Get().AddLambda([this](FName Moment, UObject*) { Moments.push_back(Moment); });
        BeginPlay();
        Tick();
        Mirror = Cast<AMorvekDreamMirror>(Scene->SpawnedActors.at(0).Get());
    }
    ~FMirrorWorld() { FMorvekMoments::Get().Remove(Handle); }

    [[nodiscard]] int32 Count(const char* Moment) const
    {
        return int32(std::count(Moments.begin(), Moments.end(), FName(Moment)));
    }
    // Ticks until Done or Limit seconds; the seconds it took.
    template <class F>
    double TickUntil(F Done, double Limit)
    {
        double T = 0.0;
        while (!Done() && T < Limit)
        {
            Tick();
            T += Step;
        }
        return T;
    }

    AMorvekDreamMirror* Mirror = nullptr;
    std::vector<FName> Moments;
    FDelegateHandle Handle;
};
}

TEST(DreamMirror, AnUnfinishedComboMendsAfterTheWindowAndAHitCountsAsTheFirstAgain)
{
    FMirrorWorld W;
    ASSERT_NE(W.Mirror, nullptr);
    AMorvekDreamMirror& M = *W.Mirror;
    M.OnSwordHit(W.Player, 1.0f);
    EXPECT_EQ(M.Hits, 1);
    EXPECT_EQ(M.StrikeSide, -1);   // the player stands left of the mirror
    EXPECT_FLOAT_EQ(M.ShakeAmplitude, 1.4f);
    EXPECT_EQ(W.Count("mirror_hit"), 1);
    EXPECT_EQ(M.GetShardsThrown(), 5);
    W.Tick(50);   // 0.83 s: still open
    EXPECT_EQ(M.Mends, 0);
    M.OnSwordHit(nullptr, 1.0f);   // no striker counts as the left side
    EXPECT_EQ(M.Hits, 2);
    EXPECT_FLOAT_EQ(M.ShakeAmplitude, 3.2f);
    EXPECT_EQ(M.GetShardsThrown(), 5 + 8);
    EXPECT_GT(W.TickUntil([&] { return M.Mends > 0; }, 2.0), 0.85);
    EXPECT_EQ(M.Hits, 0);
    EXPECT_EQ(W.Count("mirror_mend"), 1);
    EXPECT_FLOAT_EQ(M.MendFlash, 0.35f);
    M.OnSwordHit(W.Player, 1.0f);
    EXPECT_EQ(M.Hits, 1);
    EXPECT_EQ(M.MirrorBeat, EMorvekMirrorBeat::Standing);
    EXPECT_EQ(M.GetFallProgress(), 0.0f);
    EXPECT_GT(M.PullWeight, 0.99f);   // 60 px away: the full pull
    EXPECT_NEAR(M.PullOffsetPx, 0.45f * 60.0f, 1.0f);
}

TEST(DreamMirror, ThreeQuickHitsToppleItAwayFromTheStrikerAndTheBeatsRunToTheVoid)
{
    FMirrorWorld W;
    ASSERT_NE(W.Mirror, nullptr);
    AMorvekDreamMirror& M = *W.Mirror;
    W.PlaceFeetPx(440.0f, 96.0f);   // struck from the right
    W.Player->GetCharacterMovement()->Velocity = FVector(300.0, 0.0, 0.0);
    for (int32 I = 0; I < 3; ++I)
    {
        M.OnSwordHit(W.Player, 1.0f);
        if (I < 2)
            W.Tick(30);
    }
    EXPECT_EQ(M.MirrorBeat, EMorvekMirrorBeat::Falling);
    EXPECT_EQ(M.StrikeSide, 1);
    EXPECT_EQ(M.FallDirection, -1);
    EXPECT_EQ(M.Hits, 3);
    EXPECT_EQ(W.Count("mirror_topple"), 1);
    EXPECT_EQ(W.Player->GetHolder(), &M);
    EXPECT_EQ(W.Player->GetCharacterMovement()->Velocity.X, 0.0);
    M.OnSwordHit(W.Player, 1.0f);   // not standing: nothing
    EXPECT_EQ(W.Count("mirror_hit"), 3);

    W.Tick(18);   // 0.3 s of 0.62
    EXPECT_NEAR(M.GetFallProgress(), std::pow(0.3f / 0.62f, 2.0f), 0.01f);
    EXPECT_NEAR(M.ViewRoll, 90.0f * M.GetFallProgress(), 0.01f);
    const double ToLand = W.TickUntil([&] { return M.MirrorBeat != EMorvekMirrorBeat::Falling; }, 2.0) + 0.3;
    EXPECT_NEAR(ToLand, 0.62, 0.02);
    EXPECT_EQ(W.Count("mirror_land"), 1);
    W.Tick(10);   // inside the bounce: the roll gives back a little
    EXPECT_LT(M.ViewRoll, 90.0f);
    EXPECT_GT(M.ViewRoll, 90.0f * (1.0f - M.Bounce) - 0.1f);
    W.Tick(20);
    EXPECT_FLOAT_EQ(M.ViewRoll, 90.0f);
    EXPECT_FLOAT_EQ(M.GetFallProgress(), 1.0f);

    const double ToMoment = ToLand + 0.5 + W.TickUntil([&] { return W.Count("camera_moment") > 0; }, 5.0);
    EXPECT_NEAR(ToMoment, 3.12, 0.08);   // each beat ends on a whole frame
    EXPECT_FLOAT_EQ(M.ViewRoll, 0.0f);
    EXPECT_EQ(W.Player->Reality->ToMode, ERealityMode::FirstPerson3D);
    EXPECT_EQ(W.Player->GetHolder(), &M);
    // The bars turn out to be two ladder trees; after the dolly zoom a film camera stands at the lens.
    EXPECT_TRUE(M.bBarsDressed);
    ASSERT_NE(M.GetBarLadder(0), nullptr);
    ASSERT_NE(M.GetBarLadder(1), nullptr);
    EXPECT_EQ(M.GetBarLadder(2), nullptr);
    EXPECT_FALSE(M.GetBarLadder(0)->IsHidden());
    EXPECT_NE(M.FilmCamera.Get(), nullptr);
    const double ToFree = W.TickUntil([&] { return M.MirrorBeat >= EMorvekMirrorBeat::Free3D; }, 8.0);
    EXPECT_NEAR(ToFree, 4.5, 0.05);
    EXPECT_FLOAT_EQ(M.TravelAlpha, 1.0f);
    ASSERT_NE(M.FallenCamera.Get(), nullptr);
    EXPECT_NEAR(M.FallenCamera->GetActorLocation().Z + 47.6, M.FilmLensLocation.Z, 1e-6);
    EXPECT_NEAR(M.FallenCamera->GetActorLocation().Y, M.FilmLensLocation.Y + 46.0, 1e-6);
    // This level is too small for the jungle's trick, so there is no door to leave 3D by: the
    // mirror shatters at once rather than strand the hero.
    EXPECT_EQ(M.MirrorBeat, EMorvekMirrorBeat::Shattering);
    EXPECT_EQ(W.Count("dream_shatter"), 1);
    EXPECT_EQ(W.Player->GetHolder(), &M);
    const double ToEnd = W.TickUntil([&] { return M.MirrorBeat == EMorvekMirrorBeat::Finished; }, 3.0);
    EXPECT_NEAR(ToEnd, 0.8 + 0.22, 0.06);
    EXPECT_EQ(W.Count("mirror_shattered"), 1);
    EXPECT_TRUE(W.Scene->bLeaving);
    EXPECT_EQ(W.Scene->MirrorHits, 3);
}

TEST(DreamMirror, InThreeDTheHeroIsFreeUntilTheExitDoorOpens)
{
    FMirrorWorld W;
    ASSERT_NE(W.Mirror, nullptr);
    AMorvekDreamMirror& M = *W.Mirror;
    AMorvekPropDoor* Door = W.World->SpawnActor<AMorvekPropDoor>(FVector(0.0, 3000.0, 0.0), FRotator());
    ASSERT_NE(Door, nullptr);
    ASSERT_TRUE(M.Jungle.IsValid());
    M.Jungle->ExitDoor = Door;   // this small level has no trick, so no door of its own
    for (int32 I = 0; I < 3; ++I)
        M.OnSwordHit(W.Player, 1.0f);
    W.TickUntil([&] { return M.MirrorBeat == EMorvekMirrorBeat::Free3D; }, 10.0);
    ASSERT_EQ(M.MirrorBeat, EMorvekMirrorBeat::Free3D);
    EXPECT_EQ(W.Player->GetHolder(), nullptr);
    EXPECT_TRUE(W.Player->bManualCutEnabled);
    W.Tick(120);
    EXPECT_EQ(M.MirrorBeat, EMorvekMirrorBeat::Free3D);
    Door->Open();
    W.Tick();
    EXPECT_EQ(M.MirrorBeat, EMorvekMirrorBeat::Shattering);
    EXPECT_EQ(W.Player->GetHolder(), &M);
}

TEST(DreamMirror, ItWrapsTheScenesViewModifierAndGivesItBackAtEndPlay)
{
    FMirrorWorld W;
    ASSERT_NE(W.Mirror, nullptr);
    AMorvekDreamMirror& M = *W.Mirror;
    URealityComponent& Reality = *W.Player->Reality;
    W.Tick();   // the scene binds its modifier on its first tick, the mirror wraps it on its next
    EXPECT_TRUE(Reality.ViewOverride.IsBoundToObject(&M));
    EXPECT_TRUE(M.ChainedModifier.IsBoundToObject(W.Scene));

    // The scene's modifier runs first, then the pull in whole dream pixels and the roll.
    FVector SceneL(100.0, 5000.0, 50.0), MirrorL = SceneL;
    FRotator SceneR(0.0, -90.0, 0.0), MirrorR = SceneR;
    float SceneFov = 6.0f, MirrorFov = SceneFov;
    W.Scene->ModifySideCamera(SceneL, SceneR, SceneFov);
    M.PullOffsetPx = 10.4f;
    M.ViewRoll = 90.0f;
    M.ShakeOffset = FVector2D::ZeroVector;
    Reality.ViewOverride.Execute(MirrorL, MirrorR, MirrorFov);
    EXPECT_NEAR(MirrorL.X, SceneL.X + 40.0, 1e-6);
    EXPECT_NEAR(MirrorR.Roll, SceneR.Roll + 90.0, 1e-6);
    EXPECT_TRUE(M.bViewCaptured);
    // A quarter-turn roll widens the view so tan of its half angle grows by 16/9.
    const double Tan = std::tan(SceneFov / 2.0 * 3.14159265358979 / 180.0);
    EXPECT_NEAR(std::tan(MirrorFov / 2.0 * 3.14159265358979 / 180.0) / Tan, 16.0 / 9.0, 1e-4);

    M.Destroy();
    EXPECT_TRUE(Reality.ViewOverride.IsBoundToObject(W.Scene));
}

TEST(DreamMirror, TheShatterStartsAroundTheHeroOnScreenKeptOffTheEdges)
{
    FMirrorWorld W;
    ASSERT_NE(W.Mirror, nullptr);
    W.Tick(2);
    FVector2D Screen;
    ASSERT_TRUE(W.Controller->ProjectWorldLocationToScreen(W.Player->GetActorLocation(), FIntPoint(1280, 720), Screen));
    const FVector2D Centre = W.Mirror->GetShatterCentre(W.Player);
    EXPECT_NEAR(Centre.X, std::clamp(Screen.X / 1280.0, 0.1, 0.9), 1e-6);
    EXPECT_NEAR(Centre.Y, std::clamp(Screen.Y / 720.0, 0.1, 0.9), 1e-6);

    // Far to the left of the camera's last view: held at the edge's share, not off screen.
    W.Player->SetActorLocation(W.Player->GetActorLocation() - FVector(20000.0, 0.0, 0.0));
    EXPECT_NEAR(W.Mirror->GetShatterCentre(W.Player).X, 0.1, 1e-6);
    // No hero: the middle of the screen.
    const FVector2D None = W.Mirror->GetShatterCentre(nullptr);
    EXPECT_EQ(None.X, 0.5);
    EXPECT_EQ(None.Y, 0.5);
}
