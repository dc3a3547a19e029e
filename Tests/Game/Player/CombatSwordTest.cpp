// The sword: phase timing, buffering and the combo, the sweep's box and targets, the down attack's
// pogo and the hit-stop.
#include "Support/CombatTestTypes.h"

#include <gtest/gtest.h>

namespace
{
// One player in a world whose time starts at zero, so the times in the tests count from the first
// press when that is made before the world runs.
class CombatSwordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Player = World.SpawnPlayer();
        Combat = Player->Combat;
    }
    // State after running to world time T.
    ESwordState StateAt(double T)
    {
        World.RunUntil(T);
        return Combat->SwordState;
    }
    ATestSwordTarget* SpawnTarget(const FVector& Location, EMorvekSweepTargetKind Kind = EMorvekSweepTargetKind::Other)
    {
        ATestSwordTarget* Target = World.SpawnAt<ATestSwordTarget>(Location);
        Target->Kind = Kind;
        return Target;
    }
    // Sets what a down attack needs besides the side view: being in the air and holding down. The
    // assert leaves only this helper when it fails, so the calling test still runs on.
    void StartDownAttack()
    {
        Player->bOnGround = false;
        Player->MoveInput = FVector2D(0.0, -1.0);
        Combat->OnAttackPressed();
        ASSERT_TRUE(Combat->bDownAttack);
    }

    FCombatTestWorld World;
    ATestCombatPlayer* Player = nullptr;
    UCombatComponent* Combat = nullptr;
};
}

// Startup ends at about 0.045 s, the active phase at 0.13 s and recovery at 0.26 s. The cooldown
// is counted from the press and outlasts them, to 0.312 s, which leaves a short idle gap where a
// press cannot start a swing yet.
TEST_F(CombatSwordTest, PhasesRunStartupActiveRecoveryThenIdle)
{
    Combat->OnAttackPressed();
    EXPECT_EQ(Combat->SwordState, ESwordState::Startup);
    EXPECT_EQ(Combat->SwingCount, 1);
    EXPECT_NEAR(Combat->NextAttackTime, 0.312f, 1e-4f);

    struct FCase { double T; ESwordState State; };
    // The samples sit 5 ms either side of each change of phase, and must stay in rising order
    // because the world is run forward to each.
    for (const FCase& C : {FCase{0.040, ESwordState::Startup}, FCase{0.050, ESwordState::Active},
                           FCase{0.125, ESwordState::Active}, FCase{0.135, ESwordState::Recovery},
                           FCase{0.255, ESwordState::Recovery}, FCase{0.265, ESwordState::Idle}})
        EXPECT_EQ(StateAt(C.T), C.State) << "at " << C.T;
    // Each phase begins on the frame the previous one reached its length.
    EXPECT_NEAR(Combat->LastRecoveryEndTime, 0.26f, 0.004f);

    // Idle but inside the cooldown: the press is buffered and starts the swing when it ends.
    Combat->OnAttackPressed();
    // Pressed at 0.265 s and kept for 0.14 s, the press lives until 0.405 s, well past the end of
    // the cooldown.
    EXPECT_EQ(Combat->SwordState, ESwordState::Idle);
    EXPECT_EQ(StateAt(0.311), ESwordState::Idle);
    EXPECT_EQ(StateAt(0.313), ESwordState::Startup);
    EXPECT_EQ(Combat->SwingCount, 2);
}

TEST_F(CombatSwordTest, PhaseProgressAndCancel)
{
    EXPECT_EQ(Combat->GetPhaseProgress(), 0.0f);
    Combat->OnAttackPressed();
    // Half of the 0.045 s startup; the tolerance leaves room for the frame step.
    World.RunUntil(0.0225);
    EXPECT_NEAR(Combat->GetPhaseProgress(), 0.5f, 0.03f);
    World.RunUntil(0.2);
    ASSERT_EQ(Combat->SwordState, ESwordState::Recovery);
    Combat->OnAttackPressed();  // buffered
    Combat->CancelAttack();
    EXPECT_EQ(Combat->SwordState, ESwordState::Idle);
    EXPECT_EQ(Combat->BufferedUntil, -1.0f);
    // A cancel counts as the end of recovery.
    EXPECT_NEAR(Combat->LastRecoveryEndTime, 0.2f, 1e-4f);
    EXPECT_NEAR(Combat->NextAttackTime, 0.312f, 1e-4f) << "the cooldown stays";
    // The press at 0.2 s would have lived until 0.34 s, long enough to start a swing at 0.312 s,
    // so a count of 1 shows that the cancel removed it.
    World.RunUntil(0.5);
    EXPECT_EQ(Combat->SwingCount, 1) << "the buffered press went with the cancel";
}

TEST_F(CombatSwordTest, BufferedPressAndComboByTiming)
{
    // A press 0.1 s into a swing expires at 0.24 s, before the cooldown ends at 0.312 s.
    Combat->OnAttackPressed();
    World.RunUntil(0.1);
    Combat->OnAttackPressed();
    World.RunUntil(0.6);
    EXPECT_EQ(Combat->SwingCount, 1);

    // A press 0.2 s into a swing starts the next one at 0.312 s, as the second of the combo.
    FCombatTestWorld Fresh;
    ATestCombatPlayer* P = Fresh.SpawnPlayer();
    UCombatComponent* C = P->Combat;
    C->OnAttackPressed();
    // Pressed at 0.2 s, the press lives until 0.34 s and so outlasts the cooldown, unlike the one
    // in the first world.
    Fresh.RunUntil(0.2);
    C->OnAttackPressed();
    Fresh.RunUntil(0.311);
    EXPECT_EQ(C->SwingCount, 1);
    Fresh.RunUntil(0.313);
    EXPECT_EQ(C->SwingCount, 2);
    EXPECT_EQ(C->ComboIndex, 1);

    // Third and fourth swings in quick succession: 2, then the combo starts over.
    Fresh.RunUntil(0.52);
    C->OnAttackPressed();
    // The second swing began at 0.312 s, so its cooldown ends at 0.624 s and the press from 0.52 s
    // is still alive to start the third. The fourth follows the same way at 0.936 s.
    Fresh.RunUntil(0.63);
    EXPECT_EQ(C->SwingCount, 3);
    EXPECT_EQ(C->ComboIndex, 2);
    Fresh.RunUntil(0.83);
    C->OnAttackPressed();
    Fresh.RunUntil(0.95);
    EXPECT_EQ(C->SwingCount, 4);
    EXPECT_EQ(C->ComboIndex, 0);

    // A swing 0.4 s after the previous recovery ended starts a new combo; 0.3 s continues it.
    auto RunToIdle = [&] {
        // Runs out the current swing and returns when its recovery ended, so the pauses below are
        // measured from that moment. Both outlast the rest of the cooldown, about 0.05 s, so the
        // next press starts a swing at once and the combo index can be read right after it.
        while (C->SwordState != ESwordState::Idle)
            Fresh.Tick();
        return double(C->LastRecoveryEndTime);
    };
    Fresh.RunUntil(RunToIdle() + 0.3);
    C->OnAttackPressed();
    EXPECT_EQ(C->ComboIndex, 1);
    Fresh.RunUntil(RunToIdle() + 0.4);
    C->OnAttackPressed();
    EXPECT_EQ(C->ComboIndex, 0);
}

TEST_F(CombatSwordTest, BlockedInputDropsPressesAndDueBufferedPresses)
{
    Player->bInputBlocked = true;
    Combat->OnAttackPressed();
    EXPECT_EQ(Combat->SwordState, ESwordState::Idle);
    EXPECT_EQ(Combat->BufferedUntil, -1.0f) << "dropped, not buffered";

    Player->bInputBlocked = false;
    Combat->OnAttackPressed();
    World.RunUntil(0.2);
    Combat->OnAttackPressed();  // due at 0.312 s
    // The block is set after the press was accepted, so this covers a press already in the buffer
    // when it falls due. Lifting the block at 0.4 s does not bring it back.
    Player->bInputBlocked = true;
    World.RunUntil(0.4);
    EXPECT_EQ(Combat->SwingCount, 1);
    EXPECT_EQ(Combat->BufferedUntil, -1.0f);
    Player->bInputBlocked = false;
    World.RunUntil(0.5);
    EXPECT_EQ(Combat->SwingCount, 1);
}

TEST_F(CombatSwordTest, SweepStrikesEachHittableOncePerSwing)
{
    ATestSwordTarget* Near = SpawnTarget(FVector(150, 0, 0));
    ATestSwordTarget* Behind = SpawnTarget(FVector(-150, 0, 0));
    ATestProp* Prop = World.SpawnAt<ATestProp>(FVector(120, 0, 0));
    // Sets the actors the box query answers with, wherever they stand. The one behind is in the
    // answer and still goes unstruck, so the sweep checks positions against its own box as well.
    FCombatTestWorld::QueryActorsInBox(Combat, {Near, Behind, Prop});

    Combat->OnAttackPressed();
    World.RunUntil(0.4);
    EXPECT_EQ(Near->Hits, 1) << "five sweeps, one hit";
    EXPECT_FLOAT_EQ(Near->Damage, 1.0f);
    EXPECT_EQ(Near->LastStriker, Player);
    EXPECT_EQ(Behind->Hits, 0);
    EXPECT_EQ(Combat->SwordHitCount, 1) << "the prop without the interface is not counted";
    EXPECT_EQ(Player->SuperHitCharges, 1);
    EXPECT_FLOAT_EQ(Player->CustomTimeDilation, 1.0f) << "no hit-stop on ordinary targets";

    // At 0.4 s the cooldown from the first press is over, so this swing starts at once with nobody
    // marked as struck.
    Combat->OnAttackPressed();
    World.RunUntil(0.8);
    EXPECT_EQ(Near->Hits, 2) << "a new swing strikes again";
}

// In the side view the box reaches 600 cm to each side of the plane, so depth hardly matters: 500
// is struck, 650 is not. In 3D the same 500 to the side is a miss.
TEST_F(CombatSwordTest, SideViewBoxReachesAcrossTheScreenPlaneButNot3D)
{
    struct FCase { const char* Name; ERealityMode Mode; FVector Location; bool bStruck; };
    const std::vector<FCase> Cases = {
        {"side, 500 in front of the plane", ERealityMode::Side2D, FVector(150, 500, 0), true},
        {"side, 500 behind the plane", ERealityMode::Side2D, FVector(150, -500, 0), true},
        {"side, 650 off the plane", ERealityMode::Side2D, FVector(150, 650, 0), false},
        {"side, past the reach", ERealityMode::Side2D, FVector(260, 0, 0), false},
        {"3D, 500 to the side", ERealityMode::FirstPerson3D, FVector(150, 500, 0), false},
        {"3D, 60 to the side", ERealityMode::FirstPerson3D, FVector(150, 60, 0), true},
        {"side, 95 up", ERealityMode::Side2D, FVector(150, 0, 95), false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FCombatTestWorld W;
        ATestCombatPlayer* P = W.SpawnPlayer();
        P->Reality->SetModeImmediate(Case.Mode);
        ATestSwordTarget* Target = W.SpawnAt<ATestSwordTarget>(Case.Location);
        // The query returns the target in every case, so a miss comes from the sweep's own box
        // check.
        FCombatTestWorld::QueryActorsInBox(P->Combat, {Target});
        P->Combat->OnAttackPressed();
        W.RunUntil(0.3);
        EXPECT_EQ(Target->Hits, Case.bStruck ? 1 : 0);
    }
}

TEST_F(CombatSwordTest, BossStrikeHitStopUsesTheComboEndLengthAndExtends)
{
    ATestSwordTarget* Boss = SpawnTarget(FVector(150, 0, 0), EMorvekSweepTargetKind::Boss);
    Combat->SwordHitStopSeconds = 0.05f;
    Combat->ComboEndHitStopSeconds = 0.2f;
    FCombatTestWorld::QueryActorsInBox(Combat, {Boss});

    Combat->OnAttackPressed();
    World.RunUntil(0.03);  // startup runs at full speed
    World.RunUntil(0.06);  // struck at 0.045 s
    ASSERT_EQ(Boss->Hits, 1);
    EXPECT_FLOAT_EQ(Player->CustomTimeDilation, 0.05f);
    EXPECT_FLOAT_EQ(Boss->CustomTimeDilation, 0.05f);
    // Struck at 0.045 s, the stop ends at 0.095 s. Counted in the slowed time of the actors, 0.05
    // s at a rate of 0.05 would last a whole second.
    World.RunUntil(0.097);
    EXPECT_FLOAT_EQ(Boss->CustomTimeDilation, 1.0f) << "0.05 s of world time, not of dilated time";
    EXPECT_FLOAT_EQ(Player->CustomTimeDilation, 1.0f);

    // The third swing of a combo on the boss stops for the combo-end length.
    World.RunUntil(2.0);
    // Stands in for two swings just finished. Without a recent recovery end the press at 2.0 s
    // would start a new combo at 0 and never reach the combo-end length.
    Combat->LastRecoveryEndTime = float(World.Now());
    Combat->ComboIndex = 1;
    Combat->OnAttackPressed();
    ASSERT_EQ(Combat->ComboIndex, 2);
    World.RunUntil(World.Now() + 0.05);
    ASSERT_EQ(Boss->Hits, 2);
    // Taken up to a few milliseconds after the strike itself, so a stop of 0.2 s is over by
    // StruckAt + 0.21.
    const double StruckAt = World.Now();
    // A shorter hit-stop during the running one never shortens it.
    Combat->StartHitStop(nullptr, 0.01f);
    World.RunUntil(StruckAt + 0.15);
    EXPECT_FLOAT_EQ(Boss->CustomTimeDilation, 0.05f);
    World.RunUntil(StruckAt + 0.21);
    EXPECT_FLOAT_EQ(Boss->CustomTimeDilation, 1.0f);

    // A longer one extends it; a destroyed target is skipped when the time runs out.
    Combat->StartHitStop(Boss, 0.05f);
    // No target is given, yet the player's stop grows from 0.05 s to 0.1 s: still slowed after
    // 0.08 s, free again after 0.11 s.
    Combat->StartHitStop(nullptr, 0.1f);
    Boss->Destroy();
    World.RunUntil(World.Now() + 0.08);
    EXPECT_FLOAT_EQ(Player->CustomTimeDilation, 0.05f);
    World.RunUntil(World.Now() + 0.03);
    EXPECT_FLOAT_EQ(Player->CustomTimeDilation, 1.0f);
    EXPECT_TRUE(Combat->StoppedActors.empty());
}

// The center lies 40 below the feet, at -130, with a half height of 64, so the box runs from -194
// to -66. Along X it is centered on the player rather than pushed forward.
TEST_F(CombatSwordTest, DownAttackBoxHangsBelowTheFeet)
{
    StartDownAttack();
    const FSwordSweepBox Box = Combat->GetSweepBox();
    // Feet at -90: the box spans 104 below to 24 above them.
    EXPECT_NEAR(Box.Center.Z, -90.0 - 40.0, 1e-6);
    EXPECT_NEAR(Box.HalfExtent.Z, 64.0, 1e-6);
    EXPECT_NEAR(Box.HalfExtent.X, 56.0, 1e-6);
    EXPECT_NEAR(Box.HalfExtent.Y, 600.0, 1e-6);
    EXPECT_NEAR(Box.Center.X, 0.0, 1e-6);

    // Only in the side view, in the air, holding down.
    FCombatTestWorld W;
    ATestCombatPlayer* P = W.SpawnPlayer();
    P->bOnGround = false;
    // The player is in the air and in the side view, so the weak downward input of -0.4 is what
    // keeps this an ordinary swing.
    P->MoveInput = FVector2D(0.0, -0.4);
    P->Combat->OnAttackPressed();
    EXPECT_FALSE(P->Combat->bDownAttack);
}

// Both targets lie inside the down box. The first in the query's order takes the hit and gives the
// bounce, which cuts the swing short before the second is reached.
TEST_F(CombatSwordTest, PogoBouncesOncePerSwingAndEndsTheStrike)
{
    ATestSwordTarget* First = SpawnTarget(FVector(0, 0, -150));
    ATestSwordTarget* Second = SpawnTarget(FVector(20, 0, -150));
    FCombatTestWorld::QueryActorsInBox(Combat, {First, Second});
    Player->Velocity = FVector(300, 0, -500);

    StartDownAttack();
    World.RunUntil(0.046);
    EXPECT_EQ(First->Hits, 1);
    EXPECT_EQ(Second->Hits, 0) << "the rest of the box is skipped after the pogo";
    ASSERT_EQ(Player->PogoLaunches.size(), 1u);
    // The sideways speed of 300 is kept and the fall is replaced, not added to: the result is
    // 1080, not -500 + 1080 = 580.
    EXPECT_EQ(Player->PogoLaunches[0], FVector(300, 0, 1080));
    EXPECT_EQ(Combat->SwordState, ESwordState::Recovery) << "a pogo ends the strike at once";
    EXPECT_EQ(Combat->PogoCount, 1);
    World.RunUntil(0.4);
    EXPECT_EQ(Player->PogoLaunches.size(), 1u);
}

// For a dream enemy the answer to the hit decides the bounce: Hit and Clank give one, Ignored does
// not, though the enemy was struck. Shells are never struck; they give a bounce only while armed.
TEST_F(CombatSwordTest, DownAttackOnDreamEnemiesAndShells)
{
    struct FCase
    {
        const char* Name;
        EMorvekSweepTargetKind Kind;
        EMorvekDreamHit Answer;
        bool bArmed;
        int32 Hits;
        bool bPogo;
    };
    const std::vector<FCase> Cases = {
        {"enemy answers Hit", EMorvekSweepTargetKind::DreamEnemy, EMorvekDreamHit::Hit, false, 1, true},
        {"enemy answers Clank", EMorvekSweepTargetKind::DreamEnemy, EMorvekDreamHit::Clank, false, 1, true},
        {"enemy answers Ignored", EMorvekSweepTargetKind::DreamEnemy, EMorvekDreamHit::Ignored, false, 1, false},
        {"armed shells", EMorvekSweepTargetKind::DreamShells, EMorvekDreamHit::None, true, 0, true},
        {"unarmed shells", EMorvekSweepTargetKind::DreamShells, EMorvekDreamHit::None, false, 0, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FCombatTestWorld W;
        ATestCombatPlayer* P = W.SpawnPlayer();
        ATestSwordTarget* Target = W.SpawnAt<ATestSwordTarget>(FVector(0, 0, -150));
        Target->Kind = Case.Kind;
        Target->AnswerOnHit = Case.Answer;
        Target->bArmed = Case.bArmed;
        FCombatTestWorld::QueryActorsInBox(P->Combat, {Target});
        P->bOnGround = false;
        P->MoveInput = FVector2D(0.0, -1.0);
        P->Combat->OnAttackPressed();
        W.RunUntil(0.3);
        EXPECT_EQ(Target->Hits, Case.Hits);
        EXPECT_EQ(P->PogoLaunches.size(), Case.bPogo ? 1u : 0u);
    }

    // An ignoring enemy gives no pogo, so a second enemy in the same box still may.
    ATestSwordTarget* Ignoring = SpawnTarget(FVector(0, 0, -150), EMorvekSweepTargetKind::DreamEnemy);
    Ignoring->AnswerOnHit = EMorvekDreamHit::Ignored;
    ATestSwordTarget* Hitting = SpawnTarget(FVector(10, 0, -150), EMorvekSweepTargetKind::DreamEnemy);
    // The ignoring enemy comes first in the answer, so a hit on the other one shows that the sweep
    // went on past it.
    FCombatTestWorld::QueryActorsInBox(Combat, {Ignoring, Hitting});
    StartDownAttack();
    World.RunUntil(0.3);
    EXPECT_EQ(Ignoring->Hits, 1);
    EXPECT_EQ(Hitting->Hits, 1);
    EXPECT_EQ(Player->PogoLaunches.size(), 1u);
}

// The boss itself is far out of reach at 2000, so the bounce can come only from one of its
// weapons. The clash reports the weapon's own number, 2, not its place in the list, which is 1.
TEST_F(CombatSwordTest, DownAttackClashesWithAThrownWeaponInReach)
{
    ATestSwordTarget* Boss = SpawnTarget(FVector(2000, 0, 0), EMorvekSweepTargetKind::Boss);
    FCombatTestWorld::QueryActorsInBox(Combat, {Boss});
    // The down box reaches 56 + 50 along X; a weapon at 150 is out, one at 100 is in.
    Boss->Thrown = {{0, FVector(150, 0, -130)}, {2, FVector(100, 0, -130)}};
    StartDownAttack();
    World.RunUntil(0.3);
    EXPECT_EQ(Boss->Clashes, std::vector<int32>{2});
    EXPECT_EQ(Player->PogoLaunches.size(), 1u);
    EXPECT_EQ(Boss->Hits, 0);
}

// The component sits on an actor that is not the player, so a press must be dropped without
// starting a swing.
TEST_F(CombatSwordTest, NoPlayerOwnerDoesNothing)
{
    ATestProp* NotAPlayer = World.SpawnAt<ATestProp>(FVector::ZeroVector);
    UCombatComponent* Stray = NewObject<UCombatComponent>(NotAPlayer);
    Stray->RegisterComponent();
    Stray->OnAttackPressed();
    World.RunUntil(0.2);
    EXPECT_EQ(Stray->SwordState, ESwordState::Idle);
    EXPECT_EQ(Stray->SwingCount, 0);
}

TEST_F(CombatSwordTest, WorldOverlapQueryFindsBodiesInTheBox)
{
    // No answer set: the world's collision scene is asked, the player's own body ignored.
    ATestSolidTarget* Front = World.SpawnAt<ATestSolidTarget>(FVector(150, 0, 0));
    ATestSolidTarget* Deep = World.SpawnAt<ATestSolidTarget>(FVector(150, 580, 0));
    ATestSolidTarget* Behind = World.SpawnAt<ATestSolidTarget>(FVector(-150, 0, 0));
    ATestSolidTarget* Disabled = World.SpawnAt<ATestSolidTarget>(FVector(200, 0, 0));
    // At 200 it stands well inside the box, so its disabled collision is the one reason it is not
    // found.
    Disabled->SetActorEnableCollision(false);
    // Reaching in from past the box's far end (250 cm) by its own half size.
    ATestSolidTarget* Edge = World.SpawnAt<ATestSolidTarget>(FVector(265, 0, 0));

    Combat->OnAttackPressed();
    World.RunUntil(0.3);
    EXPECT_EQ(Front->Hits, 1);
    EXPECT_EQ(Deep->Hits, 1) << "the side view's box reaches 600 cm across the plane";
    EXPECT_EQ(Behind->Hits, 0);
    EXPECT_EQ(Disabled->Hits, 0);
    EXPECT_EQ(Edge->Hits, 1);
    // Front, Deep and Edge; the one behind and the one without collision add nothing.
    EXPECT_EQ(Combat->SwordHitCount, 3);
}
