// The giant form: its clip and weapon timings, its arena entrance and growth, the dining world it
// carries the fight into and gives back, and its stagger handover and dissolve.

#include "Boss/MorvekBoss.h"
#include "Boss/MorvekBossGiant.h"
#include "Boss/MorvekDiningRoom.h"
#include "Effects/MorvekVfxField.h"
#include "EffectsDirector/MorvekVfxDirector.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Scenes/MorvekGameViewport.h"
#include "Support/MorvekFxTestSupport.h"
#include "Support/PlayerTestTypes.h"

#include "Framework/ActorIterator.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/MinimalViewInfo.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Anim/AnimSequence.h"
#include "Assets/SkeletalMesh.h"
#include "Framework/Components/SkeletalMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"

#include <gtest/gtest.h>

namespace
{
// Starts attack rows on a boss in a world stepped at 0.01 s, runs the attack clock to chosen
// moments and checks the giant's state there. GiantRow supplies the timings that the expected
// numbers rest on: the snap at 0.6 s and one overhead blow at 1.4 s, which is also the end of the
// windup. Naming "Dining" as the world brings the room in as well. Once StartAttack has run, the
// giant is reached through the boss that owns the row. Two tests leave this route: one calls the
// timing functions directly, and one spawns a giant of its own.
FAttackTiming GiantRow(const char* World = "")
{
    FAttackTiming Row;
    Row.AttackID = "giant_test";
    Row.Giant = "Mother";
    Row.GiantWorld = World;
    Row.SnapSeconds = 0.6f;
    Row.WindupSeconds = 1.4f;
    FAttackHit Hit;
    Hit.TimeSeconds = 1.4f;
    // 0.8 s before the blow at 1.4 s is 0.6 s, so the telegraph spans the time from the snap to
    // the impact.
    Hit.TelegraphSeconds = 0.8f;
    Hit.Motion = "Overhead";
    // With no damage the blow can land without costing the player health, so a row can run to its
    // end.
    Hit.DamageHP = 0.0f;
    Row.Hits = {Hit};
    return Row;
}

// The boss stands at X = 2000 with yaw 180, so she faces -X and "behind her" means a larger X. The
// step of 0.01 s sets how closely the tests can place a clock time.
struct FGiantWorld : FPlayerTestWorld
{
    FGiantWorld() : FPlayerTestWorld(1.0 / 100.0, nullptr, true)
    {
        SpawnPlayer();
        Boss = World->SpawnActor<AMorvekBoss>(FVector(2000.0, 0.0, 150.0), FRotator(0.0, 180.0, 0.0));
        // With automatic attacks off, the row a test starts is not followed by one the boss picks
        // herself. The flags are set before the first tick, so she never updates with the
        // defaults.
        Boss->bAutoAttack = false;
        Boss->bSpeaks = false;
        Boss->bForceReality = false;
        Tick();
    }
    // Ticks until the attack clock reaches Seconds, which must lie ahead of it, as the clock is
    // not turned back. It also stops when the attack ends or after 1000 ticks, and reports
    // neither, so the caller's checks have to notice a clock that fell short.
    void RunClockTo(float Seconds)
    {
        // The 1e-4 margin absorbs float rounding: a clock at 1.39999 counts as 1.4, where a plain
        // comparison would run one step too far.
        for (int32 I = 0; I < 1000 && Boss->IsAttacking() && Boss->AttackClock < Seconds - 1e-4f; ++I)
            Tick();
    }
    AMorvekBoss* Boss = nullptr;
};
}

TEST(BossGiant, ClipAndArenaWeaponFollowTheBlow)
{
    // The clip's strike frame shows at the impact; the follow-through plays in 0.8 s.
    struct FClip
    {
        float Clock;
        float Seconds;
    };
    // Up to the impact at 1.4 s the clip runs evenly from 0.5 to 2.0, so clock 0.7 gives 0.5 + 1.5
    // * 0.5 = 1.25. After it, 2.0 to 3.0 takes 0.8 s, so clock 1.8 gives 2.0 + 0.4 / 0.8 = 2.5.
    // Clock 3.0 is past that and holds at 3.0.
    for (const FClip& C : {FClip{0.0f, 0.5f}, FClip{0.7f, 1.25f}, FClip{1.4f, 2.0f}, FClip{1.8f, 2.5f}, FClip{3.0f, 3.0f}})
        EXPECT_NEAR(AMorvekBossGiant::GetClipSeconds(C.Clock, 1.4f, 0.5f, 2.0f, 3.0f, 3.2f), C.Seconds, 1e-5f) << C.Clock;
    EXPECT_NEAR(AMorvekBossGiant::GetClipSeconds(3.0f, 1.4f, 0.5f, 2.0f, 3.0f, 2.4f), 2.4f, 1e-5f);   // never past the clip

    // The tip descends from 560 to 330 cm (easing in) until 1.26 s, stabs to 95 by 1.4 s, stays.
    AMorvekBossGiant* Giant = NewObject<AMorvekBossGiant>();
    float Stab = -1.0f;
    struct FTip
    {
        float Clock;
        float Height;
    };
    // The descent lasts 0.66 s from the snap at 0.6 s and goes with the square of the time. At
    // 1.25 s that is 560 - 230 * 0.97, about 336.9 cm.
    const float Ready = 560.0f - 230.0f * (0.65f / 0.66f) * (0.65f / 0.66f);   // 0.01 s before the stab
    // At 0.93 s half the descent time has gone, so a quarter of the drop is done: 502.5 cm. At
    // 1.33 s the stab of 0.14 s is halfway, which gives 95 + (336.9 - 95) / 2, about 216 cm.
    const FTip Tips[] = {{0.6f, 560.0f}, {0.93f, 560.0f - 230.0f * 0.25f}, {1.25f, Ready}, {1.33f, 95.0f + (Ready - 95.0f) * 0.5f},
                         {1.4f, 95.0f},  {2.0f, 95.0f}};
    float Last = 0.0f;
    for (const FTip& T : Tips)
    {
        // The cases must stay in clock order, because each call takes the height the call before
        // it returned. The stab is expected to start from that last height, 336.9, and not from
        // the nominal 330.
        Last = Giant->GetArenaTipHeight(T.Clock, 1.4f, 0.6f, Last, Stab);
        EXPECT_NEAR(Last, T.Height, 0.5f) << T.Clock;
    }
    FAttackTiming Row = GiantRow();
    // The copy goes in front to keep the hits in time order. With the first hit at 0.3 s and the
    // snap at 0.6 s, a search that simply took the first hit would return the wrong one.
    Row.Hits.insert(Row.Hits.begin(), Row.Hits[0]);
    Row.Hits[0].TimeSeconds = 0.3f;   // before the snap: not the giant's
    ASSERT_NE(AMorvekBossGiant::FindGiantBlow(Row), nullptr);
    EXPECT_EQ(AMorvekBossGiant::FindGiantBlow(Row)->TimeSeconds, 1.4f);
}

TEST(BossGiant, ShowsBehindTheBossAtTheSnapAndGrows)
{
    FGiantWorld W;
    W.Boss->StartAttack(GiantRow());
    AMorvekBossGiant* Giant = W.Boss->Giant;
    ASSERT_NE(Giant, nullptr);
    // 0.55 s and 0.61 s lie on either side of the snap at 0.6 s, which pins the moment of
    // appearance to within a few steps.
    W.RunClockTo(0.55f);
    EXPECT_FALSE(Giant->bShown);
    W.RunClockTo(0.61f);
    ASSERT_TRUE(Giant->bShown);
    EXPECT_FALSE(Giant->Root->bHiddenInGame);
    const FVector Behind = W.Boss->GetActorLocation() - W.Boss->GetActorForwardVector() * 430.0;
    EXPECT_NEAR(Giant->GetActorLocation().X, Behind.X, 1.0);
    EXPECT_NEAR(Giant->GetActorLocation().Z, W.Boss->GetFeetZ(), 1.0);
    const double Full = Giant->FormScale.X;
    // One step after the snap the body must still be under 0.4 of its full scale. By 1.11 s, about
    // half a second after the snap, it must have reached it.
    EXPECT_LT(Giant->Body->GetRelativeScale3D().X, 0.4 * Full);
    W.RunClockTo(1.11f);
    EXPECT_NEAR(Giant->Body->GetRelativeScale3D().X, Full, 1e-3 * Full);
    W.RunClockTo(1.41f);
    EXPECT_NEAR(Giant->WeaponTip.Z - W.Boss->GetFeetZ(), 95.0, 1.0);
    // The row over, it hides.
    W.TickUntil([&] { return !W.Boss->IsAttacking(); });
    // One tick more gives the giant an update after the attack has ended, so the check does not
    // depend on which of the two ticked first.
    W.Tick();
    EXPECT_FALSE(Giant->bShown);
    EXPECT_TRUE(Giant->Root->bHiddenInGame);
}

TEST(BossGiant, TheDiningWorldHidesTheArenaAndGivesTheViewBack)
{
    FGiantWorld W;
    URealityComponent* Reality = W.Player->Reality;
    ASSERT_NE(Reality, nullptr);
    // Unusual values, so that finding 12 and 345 again after the row shows they were saved and put
    // back, not reset to some default.
    Reality->SideNearClipMargin = 12.0f;
    Reality->SidePivotHeight = 345.0f;
    ASSERT_NE(W.Player->Camera, nullptr);
    // A reference, so the later checks read the camera's live settings and not a copy taken before
    // the room came.
    FPostProcessSettings& Post = W.Player->Camera->PostProcessSettings;
    Post.bOverride_AutoExposureSpeedDown = true;   // the camera's own, given back on leaving
    Post.AutoExposureSpeedDown = 0.5f;
    W.Boss->StartAttack(GiantRow("Dining"));
    W.RunClockTo(0.62f);
    AMorvekBossGiant* Giant = W.Boss->Giant;
    ASSERT_NE(Giant, nullptr);
    ASSERT_NE(Giant->Room, nullptr);
    EXPECT_FALSE(Giant->bArenaHidden);
    // In the dining world the eye adapts, at WorldExposureSpeed both ways.
    EXPECT_TRUE(Post.bOverride_AutoExposureMethod);
    EXPECT_EQ(Post.AutoExposureMethod, EAutoExposureMethod::Histogram);
    EXPECT_TRUE(Post.bOverride_AutoExposureSpeedUp);
    EXPECT_EQ(Post.AutoExposureSpeedUp, Giant->WorldExposureSpeed);
    EXPECT_EQ(Post.AutoExposureSpeedDown, 20.0f);
    // This comes to 1.07 s. The arena was still showing at 0.62 s, so it is hidden partway through
    // the entrance and not at the snap.
    W.RunClockTo(0.6f + 0.9f * 0.5f + 0.02f);
    EXPECT_TRUE(Giant->bArenaHidden);
    // Overwriting both values while the room is up proves that leaving restores what was saved on
    // entry. Without this the final checks would pass even if nothing had been restored.
    Reality->SideNearClipMargin = 1500.0f;   // the room sets its own
    Reality->SidePivotHeight = 10.0f;
    W.TickUntil([&] { return !W.Boss->IsAttacking(); });
    W.Tick();
    EXPECT_EQ(Giant->Room, nullptr);
    EXPECT_FALSE(Giant->bArenaHidden);
    EXPECT_EQ(Reality->SideNearClipMargin, 12.0f);
    EXPECT_EQ(Reality->SidePivotHeight, 345.0f);
    EXPECT_FALSE(Post.bOverride_AutoExposureMethod);
    EXPECT_FALSE(Post.bOverride_AutoExposureSpeedUp);
    EXPECT_EQ(Post.AutoExposureSpeedDown, 0.5f);

    // Ended while the room is up: the room goes and the view comes back.
    W.Boss->StartAttack(GiantRow("Dining"));
    W.RunClockTo(0.7f);
    ASSERT_NE(Giant->Room, nullptr);
    // The weak pointer can be asked whether the room still exists, where a raw pointer would
    // dangle once the room is freed.
    const TWeakObjectPtr<AMorvekDiningRoom> Room(Giant->Room);   // freed once it has gone
    // Destroying the giant in the middle of the row skips the normal end of the attack, so its own
    // teardown has to remove the room and restore the view.
    Giant->Destroy();
    W.Tick();
    EXPECT_FALSE(Room.IsValid());
    EXPECT_EQ(Reality->SideNearClipMargin, 12.0f);
}

TEST(BossGiant, SameFormKeepsItsPartsAndWarmingSpawnsAPreloadRoom)
{
    FGiantWorld W;
    AMorvekBossGiant* Giant = W.World->SpawnActor<AMorvekBossGiant>(FVector::ZeroVector, FRotator::ZeroRotator);
    Giant->SetupForm(W.Boss, "Mother");
    UStaticMesh* Mesh = Giant->Weapon->GetStaticMesh();
    ASSERT_NE(Mesh, nullptr);
    // 2.5 serves as a marker: setting the form up afresh would overwrite it. It survives "MOTHER",
    // so form names are compared without regard to case and a repeated form is left alone.
    Giant->WeaponScale = 2.5f;
    Giant->SetupForm(W.Boss, "MOTHER");
    EXPECT_EQ(Giant->WeaponScale, 2.5f);
    EXPECT_EQ(Giant->Weapon->GetStaticMesh(), Mesh);
    // Another form empties the parts; one without slots has none to show.
    Giant->SetupForm(W.Boss, "Other");
    EXPECT_EQ(Giant->Weapon->GetStaticMesh(), nullptr);
    EXPECT_EQ(Giant->Body->GetSkeletalMeshAsset(), nullptr);
    EXPECT_EQ(Giant->Clip, nullptr);
    EXPECT_EQ(Giant->StaggerMesh, nullptr);
    Giant->SetupForm(W.Boss, "Mother");
    EXPECT_EQ(Giant->Weapon->GetStaticMesh(), Mesh);
    // The marker is gone, so returning from another form really did set the parts up again.
    EXPECT_NE(Giant->WeaponScale, 2.5f);

    Giant->WarmDiningWorld("Dining");
    int32 Rooms = 0;
    for (AMorvekDiningRoom* Room : TActorRange<AMorvekDiningRoom>(W.World))
    {
        ++Rooms;
        EXPECT_TRUE(Room->bPreloadOnly);
        // The preload room must lie more than 500 m below the origin, far from the arena where the
        // fight takes place.
        EXPECT_LT(Room->GetActorLocation().Z, -50000.0);
    }
    EXPECT_EQ(Rooms, 1);
    // After 2.6 s the preload room must have removed itself, since nothing here destroys it.
    W.RunFor(2.6);
    Rooms = 0;
    for (AMorvekDiningRoom* Room : TActorRange<AMorvekDiningRoom>(W.World))
        Rooms += Room ? 1 : 0;
    EXPECT_EQ(Rooms, 0);
}

TEST(BossGiant, ASnapCutWeaponSetsOffFromTheCutLineAndLandsOnTheBlow)
{
    // Declared before the world, so it is built first and outlives the world when the test ends.
    FMorvekFxViewport Viewport;
    FGiantWorld W;
    FAttackTiming Row = GiantRow("Dining");
    Row.SnapCut = true;
    W.Boss->StartAttack(Row);
    // A position in shares of the screen, 70 % across and 30 % down. It has to be in place before
    // the snap at 0.6 s, when the giant appears.
    W.Boss->CutLineStart = FVector2D(0.7, 0.3);
    W.Boss->bCutLineStart = true;
    W.RunClockTo(0.62f);
    AMorvekBossGiant* Giant = W.Boss->Giant;
    ASSERT_TRUE(Giant && Giant->bShown);
    EXPECT_TRUE(Giant->bArenaHidden);            // a snap cut shows the room at full size at once
    W.Tick();                                    // the view settles on the room
    const FVector Early = Giant->WeaponTip;
    // It sets off where her 2D axe was on the screen.
    const APlayerCameraManager* Manager = W.Controller ? W.Controller->GetPlayerCameraManager() : nullptr;
    ASSERT_NE(Manager, nullptr);
    FVector2D OnScreen;
    // Asserted, because OnScreen means something only if the projection succeeded. The point is
    // projected with the camera's cached view, which is why the tick above must come first.
    ASSERT_TRUE(FMorvekGameViewport::ProjectToShares(Manager->GetCameraCachePOV(), Early, OnScreen));
    EXPECT_NEAR(OnScreen.X, 0.7, 0.02);
    EXPECT_NEAR(OnScreen.Y, 0.3, 0.02);
    W.RunClockTo(1.4f);
    const FVector Aim = W.Boss->GetHitCenter(0);
    EXPECT_NEAR(Giant->WeaponTip.X, Aim.X, 5.0);
    EXPECT_NEAR(Giant->WeaponTip.Y, Aim.Y, 5.0);
    EXPECT_NEAR(Giant->WeaponTip.Z, W.Boss->GetFeetZ() + Giant->WeaponImpactHeight, 5.0);
    // Guards against a weapon that never moved: if the start happened to lie on the aim point, the
    // checks above would pass without any swing.
    EXPECT_GT((Early - Giant->WeaponTip).Size(), 10.0);
}

TEST(BossGiant, TheSkinnedBodyStrikesOnTheBlowWithTheWeaponInItsHand)
{
    FGiantWorld W;
    W.Boss->StartAttack(GiantRow());
    W.RunClockTo(0.61f);
    AMorvekBossGiant* Giant = W.Boss->Giant;
    ASSERT_TRUE(Giant && Giant->bShown);
    ASSERT_NE(Giant->Body->GetSkeletalMeshAsset(), nullptr) << "the shipped form is skinned";
    ASSERT_NE(Giant->Clip, nullptr);
    ASSERT_NE(Giant->Weapon->GetStaticMesh(), nullptr);
    EXPECT_GT(Giant->GetSpineLocation().Z, Giant->GetActorLocation().Z) << "a real spine bone";
    W.RunClockTo(1.4f);
    W.Tick();
    // Its weapon runs from its hand's side down to the blow.
    const FVector Hand = Giant->Body->GetSocketTransform(Giant->WeaponSocket).GetLocation();
    const FVector Tip = Giant->WeaponTip;
    EXPECT_GT(Hand.Z, Tip.Z + 100.0);
    // The weapon's length runs along its local Z axis, so turning (0, 0, 1) by the component's
    // rotation gives its direction in the world.
    const FVector Along = Giant->Weapon->GetComponentQuat().RotateVector(FVector(0, 0, 1));
    // A dot product of unit vectors above 0.5 allows up to 60 degrees between the weapon and the
    // line from tip to hand, and rules out a weapon held upside down.
    EXPECT_GT(FVector::DotProduct(Along, (Hand - Tip).GetSafeNormal()), 0.5) << "the weapon's length points up toward the hand";
}

TEST(BossGiant, StaggeredOutOfItsBlowItShrinksIntoTheBoss)
{
    FMorvekFxViewport Viewport;
    FGiantWorld W;
    W.Boss->StartAttack(GiantRow());
    W.RunClockTo(1.2f);
    AMorvekBossGiant* Giant = W.Boss->Giant;
    ASSERT_TRUE(Giant && Giant->bShown);
    ASSERT_NE(Giant->StaggerMesh, nullptr);
    ASSERT_NE(Giant->StaggerClip, nullptr);
    UMorvekVfxDirector* Director = UMorvekVfxDirector::Get(W.World.Get());
    ASSERT_NE(Director, nullptr);
    AMorvekVfxField* Field = Director->GetField();
    ASSERT_NE(Field, nullptr);
    // Three seconds outlast the shrink of half a second, so the handover can finish while the boss
    // is still staggered.
    W.Boss->Stagger(3.0f, "Stagger");
    W.Tick();
    ASSERT_TRUE(Giant->bStaggered);
    EXPECT_TRUE(Giant->bShown) << "still there while it shrinks";
    EXPECT_EQ(Giant->Body->GetSkeletalMeshAsset(), Giant->StaggerMesh.Get());
    EXPECT_FALSE(Giant->Weapon->IsVisible());
    const size_t Ghosts = Field->Ghosts.size();
    EXPECT_GE(Ghosts, 1u) << "an afterimage as it starts";
    // Over half a second it comes in from behind her and down to her size, leaving afterimages.
    const double StartBack = FVector::Dist2D(Giant->GetActorLocation(), W.Boss->GetActorLocation());
    W.RunFor(0.25);
    EXPECT_TRUE(Giant->bStaggered);
    EXPECT_LT(FVector::Dist2D(Giant->GetActorLocation(), W.Boss->GetActorLocation()), StartBack);
    EXPECT_LT(Giant->Body->GetRelativeScale3D().X, Giant->FormScale.X);
    EXPECT_GT(Field->Ghosts.size(), Ghosts);
    // With the 0.25 s before it this makes 0.55 s, just past the half second.
    W.RunFor(0.3);
    EXPECT_FALSE(Giant->bStaggered);
    EXPECT_FALSE(Giant->bShown);
    EXPECT_TRUE(Giant->Root->bHiddenInGame);
    EXPECT_EQ(Giant->Body->GetSkeletalMeshAsset(), Giant->MainMesh.Get()) << "back in its own form for the next time";
    EXPECT_NEAR(Giant->Body->GetRelativeScale3D().X, Giant->FormScale.X, 1e-6);

    // The boss recovering early ends the handover at once.
    W.TickUntil([&] { return W.Boss->State != EBossState::Staggered; });
    W.Boss->StartAttack(GiantRow());
    W.RunClockTo(1.2f);
    // This stagger lasts a tenth of the shrink time, so the boss recovers long before the handover
    // could finish by itself.
    W.Boss->Stagger(0.05f, "Stagger");
    W.Tick();
    ASSERT_TRUE(Giant->bStaggered);
    W.TickUntil([&] { return W.Boss->State != EBossState::Staggered; }, 30);
    W.Tick();
    EXPECT_FALSE(Giant->bStaggered);
    EXPECT_TRUE(Giant->Root->bHiddenInGame);
}

TEST(BossGiant, StaggeredInTheDiningWorldTheScreenDissolvesBack)
{
    FMorvekFxViewport Viewport;
    FGiantWorld W;
    W.Boss->StartAttack(GiantRow("Dining"));
    W.RunClockTo(1.2f);
    AMorvekBossGiant* Giant = W.Boss->Giant;
    ASSERT_TRUE(Giant && Giant->Room);
    W.Boss->Stagger(3.0f, "Stagger");
    W.Tick();
    EXPECT_TRUE(Giant->bDissolving);
    EXPECT_FALSE(Giant->bStaggered) << "no shrink: the dissolve takes it away";
    // The dissolve's callback gives the arena back; at the latest five frames on it goes anyway.
    W.Tick(6);
    EXPECT_FALSE(Giant->bDissolving);
    EXPECT_FALSE(Giant->bShown);
    EXPECT_EQ(Giant->Room, nullptr);
    EXPECT_FALSE(Giant->bArenaHidden);
}
