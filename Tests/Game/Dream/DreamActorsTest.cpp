// The dream level's crabs and props on a small flat level with a real player: the registry's
// kinds and record readers, each kind's answers to the sword and the parry, contact and strike
// blows, the respawn reset, and the props' rules.

#include "Support/DreamTestWorld.h"

#include "Dream/MorvekDreamActorRegistry.h"
#include "Dream/MorvekDreamBoulder.h"
#include "Dream/MorvekDreamCampfire.h"
#include "Dream/MorvekDreamChargerCrab.h"
#include "Dream/MorvekDreamCrab.h"
#include "Dream/MorvekDreamFallRock.h"
#include "Dream/MorvekDreamHealPickup.h"
#include "Dream/MorvekDreamLeafCrab.h"
#include "Dream/MorvekDreamShells.h"
#include "Dream/MorvekDreamSpikedCrab.h"
#include "Player/AttackTiming.h"
#include "Player/CombatComponent.h"
#include "Player/ContractClauses.h"
#include "Player/GhostHealthComponent.h"
#include "Props/MorvekDreamSprite.h"

#include "Framework/ActorIterator.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/BoxComponent.h"

#include <cmath>

namespace
{
using DreamTest::FlatLevel;
using DreamTest::SpawnKind;

// Counts the actors in the world, so that a refused spawn can be shown to leave nothing behind.
size_t CountActors(UWorld* World)
{
    size_t N = 0;
    for (AActor* A : TActorRange<AActor>(World))
        N += A ? 1 : 0;
    return N;
}

// Reads the secure part of the health alone. Ghost health, which can be won back, is kept apart
// and has to be added where a test needs both.
float Secure(const AMorvekPlayerCharacter* P) { return P->Health->SecureHP; }
}

TEST(DreamActors, TheRegistryKnowsEveryKindAndReadsRecords)
{
    for (const char* Kind : {"boulder", "campfire", "charger", "crab", "fallrock", "flask", "leafcrab", "mirror", "shells", "spiked"})
        EXPECT_TRUE(FMorvekDreamActorRegistry::Contains(FName(Kind))) << Kind;

    FDreamTestWorld W(FlatLevel());
    W.BeginPlay();
    const size_t Before = CountActors(W.World);
    // An unknown kind must give null and leave the actor count as it was, with no half-made actor
    // in the level.
    EXPECT_EQ(SpawnKind<AActor>(W, "lantern", 10.0f), nullptr);
    EXPECT_EQ(CountActors(W.World), Before);

    EXPECT_NE(SpawnKind<AMorvekDreamCrab>(W, "Crab", 200.0f), nullptr);   // kinds ignore case
    // Health from a record is at least 1, so a crab cannot start out dead. A fraction is cut off,
    // not rounded: 4.9 gives 4.
    EXPECT_EQ(SpawnKind<AMorvekDreamCrab>(W, "crab", 200.0f, {{"hp", "0"}})->MaxHP, 1);
    EXPECT_EQ(SpawnKind<AMorvekDreamCrab>(W, "crab", 200.0f, {{"hp", "4.9"}})->HP, 4);
    // The flag is trimmed and read without regard to case. The guard's sheet name alone also makes
    // a guard, with no flag in the record.
    EXPECT_TRUE(SpawnKind<AMorvekDreamCrab>(W, "crab", 200.0f, {{"guard", " Yes "}})->bGuard);
    EXPECT_TRUE(SpawnKind<AMorvekDreamCrab>(W, "crab", 200.0f, {{"sheet", "CRAB_GUARD"}})->bGuard);
    EXPECT_FALSE(SpawnKind<AMorvekDreamCrab>(W, "crab", 200.0f, {{"guard", "no"}})->bGuard);
    // The number of pieces is held between 1 and 16. Text that is no number reads as 0 and so
    // gives 1, while an empty value counts as not given and leaves the default of 3.
    for (const auto& [N, Pieces] : std::vector<std::pair<const char*, size_t>>{{"40", 16}, {"20", 16}, {"0", 1}, {"abc", 1}, {"", 3}})
        EXPECT_EQ(SpawnKind<AMorvekDreamShells>(W, "shells", 300.0f, {{"n", N}})->Pieces.size(), Pieces) << N;

    auto* Fire = Cast<AMorvekDreamCampfire>(FMorvekDreamActorRegistry::SpawnAtPixel(W.World, FName("campfire"), 10, 20, {}));
    ASSERT_NE(Fire, nullptr);
    const FVector O = GetDreamOrigin();
    // One pixel is 4 cm, and pixel rows count downward while Z goes up. Pixel (10, 20) is
    // therefore 40 cm to the right of the origin and 80 cm below it.
    EXPECT_EQ(Fire->GetActorLocation(), FVector(O.X + 40.0, O.Y, O.Z - 80.0));

    auto* Crab = SpawnKind<AMorvekDreamCrab>(W, "crab", 200.0f, {{"minX", "150"}, {"maxX", "x"}, {"id", "c1"}});
    // Limits in a record are level pixels and are turned into world X: 150 * 4 = 600 cm from the
    // origin.
    EXPECT_FLOAT_EQ(Crab->MinX, float(150 * 4 + O.X));
    EXPECT_FLOAT_EQ(Crab->MaxX, float(O.X));   // text that is no number reads 0
    EXPECT_EQ(Crab->EnemyId, "c1");
}

TEST(DreamActors, CrabsAnswerTheSword)
{
    FDreamTestWorld W(FlatLevel());
    AMorvekPlayerCharacter* P = W.BeginPlay();
    // All five stand on the same spot. The blows are handed to each one directly, so neither reach
    // nor overlap decides who is hit.
    auto* Crab = SpawnKind<AMorvekDreamCrab>(W, "crab", 700.0f);
    auto* Strong = SpawnKind<AMorvekDreamCrab>(W, "crab", 700.0f);
    auto* Guard = SpawnKind<AMorvekDreamCrab>(W, "crab", 700.0f, {{"guard", "true"}});
    auto* Spiked = SpawnKind<AMorvekDreamSpikedCrab>(W, "spiked", 700.0f);
    auto* Charger = SpawnKind<AMorvekDreamChargerCrab>(W, "charger", 700.0f);
    W.Tick();

    Crab->OnSwordHit(P, 1.0f);
    EXPECT_EQ(Crab->LastHitResult, EMorvekDreamHit::Hit);
    EXPECT_EQ(Crab->State, FName("Hurt"));
    Crab->OnSwordHit(P, 1.0f);
    EXPECT_FALSE(Crab->bDying);
    // A plain crab has 3 health and a blow of strength 1 takes one, so the third kills it.
    Crab->OnSwordHit(P, 1.0f);
    EXPECT_TRUE(Crab->bDying);
    Strong->OnSwordHit(P, 6.0f);   // a super strike takes three at once
    EXPECT_TRUE(Strong->bDying);
    // The crab is already dying here, and the call must also cope with having no striker.
    Crab->OnSwordHit(nullptr, 1.0f);
    EXPECT_EQ(Crab->LastHitResult, EMorvekDreamHit::Ignored);

    // Five blows are more than its 3 health, so a single one getting past the guard would show in
    // HP.
    for (int32 I = 0; I < 5; ++I)
        Guard->OnSwordHit(P, 1.0f);
    EXPECT_EQ(Guard->LastHitResult, EMorvekDreamHit::Clank);
    EXPECT_EQ(Guard->HP, 3);
    Guard->State = FName("Stun");   // stunned, each hit hurts and it stays stunned
    Guard->OnSwordHit(P, 1.0f);
    EXPECT_EQ(Guard->LastHitResult, EMorvekDreamHit::Hit);
    EXPECT_EQ(Guard->HP, 2);
    EXPECT_EQ(Guard->State, FName("Stun"));

    // Level strikes clank off the spines; two from above on the cap kill it.
    Spiked->OnSwordHit(P, 1.0f);
    EXPECT_EQ(Spiked->LastHitResult, EMorvekDreamHit::Clank);
    EXPECT_EQ(Spiked->HP, 2);
    for (int32 I = 0; I < 2; ++I)
    {
        // The player is put 40 pixels above the ground and set falling before each blow, so both
        // count as strikes from above whatever the blow before did to his movement.
        W.PlaceFeetPx(700.0f, 96.0f - 40.0f);
        P->GetCharacterMovement()->SetMovementMode(MOVE_Falling);
        Spiked->OnSwordHit(P, 1.0f);
        EXPECT_EQ(Spiked->LastHitResult, EMorvekDreamHit::Hit);
    }
    EXPECT_TRUE(Spiked->bDying);

    // Even the strength that kills a plain crab at once only clanks off the charger.
    Charger->OnSwordHit(P, 6.0f);
    EXPECT_EQ(Charger->LastHitResult, EMorvekDreamHit::Clank);
    EXPECT_FALSE(Charger->bDying);

    W.Tick(int32(1.4 / W.Step));   // past the death hold
    EXPECT_TRUE(Crab->bDead);
    // A dead crab is hidden but not destroyed, which is why its pointer can still be read here.
    EXPECT_TRUE(Crab->IsHidden());
}

TEST(DreamActors, ContactBlowsRepeatWhileInTouchAndCannotBeParried)
{
    FDreamTestWorld W(FlatLevel());
    AMorvekPlayerCharacter* P = W.BeginPlay();
    auto* Spiked = SpawnKind<AMorvekDreamSpikedCrab>(W, "spiked", 400.0f);
    W.Tick();
    const float Start = Secure(P);
    // The parry is pressed once and not released, so it is held through all the contacts below.
    P->Combat->OnParryPressed();
    const int32 Frames = int32(std::lround(2.0 / W.Step));
    for (int32 I = 0; I < Frames; ++I)
    {
        // The crab's world X is turned back into pixels, and the player is put on it again before
        // each tick. Otherwise a push or a step of the crab could end the touch and change the
        // count.
        W.PlaceFeetPx(float((Spiked->GetActorLocation().X - GetDreamOrigin().X) / 4.0), 96.0f);
        W.Tick();
    }
    EXPECT_EQ(Spiked->ContactCount, 3);   // at 0, 0.9 and 1.8 s
    EXPECT_NEAR(Start - Secure(P), 3 * 0.8f, 0.05f);   // the parry press held all along changes nothing

    // A player rising past the top of the shell is not touched.
    W.PlaceFeetPx(float((Spiked->GetActorLocation().X - GetDreamOrigin().X) / 4.0) + 60.0f, 96.0f);
    W.Tick();
    const int32 Count = Spiked->ContactCount;
    W.PlaceFeetPx(float((Spiked->GetActorLocation().X - GetDreamOrigin().X) / 4.0), 96.0f - 8.0f);
    // The last argument makes the launch replace the vertical speed, so the player really rises at
    // 600 cm/s when the contact is tested.
    P->LaunchCharacter(FVector(0, 0, 600), false, true);
    W.Tick();
    EXPECT_EQ(Spiked->ContactCount, Count);
}

TEST(DreamActors, ACrabStrikesOnceAPerfectParryStunsItAndARespawnMakesItWhole)
{
    FDreamTestWorld W(FlatLevel());
    AMorvekPlayerCharacter* P = W.BeginPlay();
    W.PlaceFeetPx(300.0f, 96.0f);
    auto* Crab = SpawnKind<AMorvekDreamCrab>(W, "crab", 360.0f);
    int32 Frames = 0;
    while (Crab->State != FName("Strike") && Frames++ < 600)
    {
        // The press comes in the last 0.05 s of the windup, close enough to the blow to be
        // perfect. The bParryHeld test keeps it from being pressed again on each tick.
        if (Crab->State == FName("Windup") && Crab->StateTime > Crab->WindupSeconds - 0.05f && !P->Combat->bParryHeld)
            P->Combat->OnParryPressed();
        W.Tick();
    }
    // The strike is followed until it has been counted and its state has ended. Both loops share
    // the frame counter, so a crab that does not strike cannot hang the test.
    while ((Crab->State == FName("Strike") || Crab->StrikeCount == 0) && Frames++ < 700)
        W.Tick();
    EXPECT_EQ(Crab->StrikeCount, 1);
    EXPECT_EQ(Crab->LastDefenseOutcome, EDefenseOutcome::Perfect);
    EXPECT_EQ(Crab->State, FName("Stun"));

    Crab->OnSwordHit(P, 1.0f);
    EXPECT_EQ(Crab->HP, 2);
    const FVector Home = Crab->HomeLocation;
    // This blow is large enough to kill the player, and the three seconds that follow give time
    // for the death and the respawn.
    P->Health->ApplyDamage(100.0f, 0.0f, true);
    W.Tick(int32(3.0 / W.Step));
    ASSERT_FALSE(P->IsDead());
    EXPECT_EQ(Crab->HP, 3);
    // The crab may have walked a little since it was put back, so its place is checked to within
    // 200 cm.
    EXPECT_NEAR(Crab->GetActorLocation().X, Home.X, 200.0);
}

TEST(DreamActors, TheChargerCostsOneHealthPointPerChargeUnlessDashedThrough)
{
    FDreamTestWorld W(FlatLevel());
    AMorvekPlayerCharacter* P = W.BeginPlay();
    W.PlaceFeetPx(300.0f, 96.0f);
    auto* Charger = SpawnKind<AMorvekDreamChargerCrab>(W, "charger", 500.0f, {{"minX", "100"}, {"maxX", "900"}});
    const float Start = Secure(P);
    int32 Frames = 0;
    while (Charger->State != FName("Dizzy") && Frames++ < 600)
        W.Tick();
    // The charger runs through the player over several ticks, yet one charge may count and hurt
    // only once.
    EXPECT_EQ(Charger->StrikeCount, 1);
    EXPECT_NEAR(Start - Secure(P), 1.0f, 0.01f);
    EXPECT_EQ(P->Combat->LastOutcome, EDefenseOutcome::Hit);
    // The run is given in pixels, hence the factor of 4. The limit may be overshot by the distance
    // covered in one tick.
    EXPECT_LE(Charger->RunCm, 4.0f * Charger->MaxRunPx + 4.0f * Charger->SpeedPx * float(W.Step));
}

TEST(DreamActors, TheLeafCrabOpensOnlyToAPerfectParryAfterItsStar)
{
    FDreamTestWorld W(FlatLevel());
    AMorvekPlayerCharacter* P = W.BeginPlay();
    W.PlaceFeetPx(462.0f, 96.0f);
    // The block covers pixels 530 to 546, a bar 64 cm wide on the far side of the crab from the
    // player. It closes the way until the crab is cleared.
    auto* Leaf = SpawnKind<AMorvekDreamLeafCrab>(W, "leafcrab", 500.0f, {{"blockX0", "530"}, {"blockX1", "546"}, {"blockY0", "20"}});
    ASSERT_TRUE(Leaf->BlockBox.IsValid);
    EXPECT_TRUE(Leaf->Block->IsCollisionEnabled());
    const float Start = Secure(P);

    // The first swing is not parried: no damage, the player is pushed and the crab sheds.
    int32 Frames = 0;
    while (Leaf->SwingCount == 0 && Frames++ < 900)
        W.Tick();
    EXPECT_EQ(Leaf->SwingCount, 1);
    EXPECT_NEAR(Secure(P), Start, 0.01f);
    // Both states are accepted, because the swing is counted before it is settled which of the two
    // the loop stops in.
    EXPECT_TRUE(Leaf->State == FName("Shed") || Leaf->State == FName("Miss")) << Leaf->State.ToString();
    Leaf->OnSwordHit(P, 1.0f);
    EXPECT_EQ(Leaf->LastHitResult, EMorvekDreamHit::Clank);
    // The blow is counted although it does no harm.
    EXPECT_EQ(Leaf->SwordHitCount, 1);

    // A press after the star and before the claw lands is perfect.
    while (!Leaf->IsCleared() && Frames++ < 2400)
    {
        // A swing that is not parried pushes the player away, so he is put back each tick to stay
        // within reach for the next one.
        W.PlaceFeetPx(462.0f, 96.0f);
        if (Leaf->State == FName("Windup") && Leaf->WindupStartTime >= 0.0f && !P->Combat->bParryHeld)
            P->Combat->OnParryPressed();
        // Letting go between swings is what makes a new press possible. With the button still
        // held, the test above would not press again.
        if (Leaf->State != FName("Windup") && Leaf->State != FName("Swing") && P->Combat->bParryHeld)
            P->Combat->OnParryReleased();
        W.Tick();
    }
    EXPECT_TRUE(Leaf->IsCleared()) << "swings " << Leaf->SwingCount << ", last outcome " << int(Leaf->LastDefenseOutcome)
                                   << ", strikes " << Leaf->StrikeCount;
    EXPECT_FALSE(Leaf->Block->IsCollisionEnabled());
    W.Tick(int32(2.5 / W.Step));   // the burst's 1.9 s, and the perfect parry's hit-stop
    EXPECT_EQ(Leaf->State, FName("Gone")) << Leaf->State.ToString() << " " << Leaf->StateTime;
    Leaf->OnSwordHit(P, 1.0f);
    EXPECT_EQ(Leaf->LastHitResult, EMorvekDreamHit::Ignored);
}

TEST(DreamActors, TheBoulderCracksUnderTheSwordAndBreaksUnderTheSuperShot)
{
    FDreamTestWorld W(FlatLevel());
    AMorvekPlayerCharacter* P = W.BeginPlay();
    auto* Boulder = SpawnKind<AMorvekDreamBoulder>(W, "boulder", 300.0f, {{"w", "40"}});
    // A width of 40 pixels is 160 cm, so the actor's centre lies 80 cm to the right of the edge
    // given by the record.
    EXPECT_NEAR(Boulder->GetActorLocation().X, 300 * 4 + GetDreamOrigin().X + 80.0, 1e-3);   // x is its left edge
    // Ordinary blows add cracks but do not add up to a break, and the boulder still blocks the way
    // after three. It takes the stronger blow below.
    for (int32 I = 0; I < 3; ++I)
        Boulder->OnSwordHit(P, 1.0f);
    EXPECT_EQ(Boulder->CrackCount, 3);
    EXPECT_TRUE(Boulder->Block->IsCollisionEnabled());
    Boulder->OnSwordHit(P, 6.0f);
    EXPECT_TRUE(Boulder->bBroken);
    EXPECT_FALSE(Boulder->Block->IsCollisionEnabled());
}

TEST(DreamActors, TheFallRockHitsAStillPlayerAndTheHealthComesBack)
{
    FDreamTestWorld W(FlatLevel());
    AMorvekPlayerCharacter* P = W.BeginPlay();
    W.PlaceFeetPx(300.0f, 96.0f);
    auto* Rock = Cast<AMorvekDreamFallRock>(FMorvekDreamActorRegistry::SpawnAtPixel(
        W.World, FName("fallrock"), 280.0f, 10.0f, {{"triggerX", "280"}, {"ceilY", "10"}}));
    ASSERT_NE(Rock, nullptr);
    // The start is the sum of both kinds of health, since the rock's damage moves from secure to
    // ghost.
    const float Start = Secure(P) + P->Health->GhostHP;
    int32 Frames = 0;
    while (Rock->State != FName("Shatter") && Frames++ < 300)
        W.Tick();
    EXPECT_TRUE(Rock->bHitPlayer);
    EXPECT_NEAR(Start - Secure(P), 2.0f, 0.05f);
    // The 2 points lost from secure health are all found here, so nothing is lost for good.
    EXPECT_NEAR(P->Health->GhostHP, 2.0f, 0.05f);   // wholly recoverable
    W.Tick(int32(1.0 / W.Step));
    EXPECT_EQ(Rock->State, FName("Done"));
}

TEST(DreamActors, ShellsHurtOnceThenCrunchAndADashLeavesThemArmed)
{
    FDreamTestWorld W(FlatLevel());
    AMorvekPlayerCharacter* P = W.BeginPlay();
    auto* Shells = SpawnKind<AMorvekDreamShells>(W, "shells", 300.0f);
    const float Start = Secure(P);
    // Four pixels a tick, 16 cm, bring the player over the whole patch in small steps, so each of
    // the three pieces is trodden on.
    for (float X = 290.0f; X < 460.0f; X += 4.0f)
    {
        W.PlaceFeetPx(X, 96.0f);
        W.Tick();
    }
    EXPECT_FALSE(Shells->IsArmed());
    EXPECT_EQ(Shells->GetCrushedCount(), 3);
    // Only the first contact costs health. If each piece hurt, the loss would be 2.4 and not 0.8.
    EXPECT_NEAR(Start - Secure(P), 0.8f, 0.05f);

    auto* Dashed = SpawnKind<AMorvekDreamShells>(W, "shells", 600.0f);
    W.PlaceFeetPx(600.0f + 30.0f, 96.0f);
    // The flag is shared by the whole process, so its value is kept and put back right after the
    // one tick that needs it. Left at 1 it would change later tests.
    const uint8 SavedClause = *GetClauseFlag(1);
    *GetClauseFlag(1) = 1;   // the dash evades
    // The end of the evasion lies well ahead, so the whole tick counts as part of the dash.
    P->DashEvadeUntil = W.World->GetTimeSeconds() + 10.0;
    W.Tick();
    *GetClauseFlag(1) = SavedClause;
    EXPECT_TRUE(Dashed->IsArmed());
    EXPECT_EQ(Dashed->GetCrushedCount(), 0);
}

TEST(DreamActors, TheFlaskWaitsForAHurtPlayer)
{
    FDreamTestWorld W(FlatLevel());
    AMorvekPlayerCharacter* P = W.BeginPlay();
    W.PlaceFeetPx(300.0f, 96.0f);
    auto* Flask = SpawnKind<AMorvekDreamHealPickup>(W, "flask", 300.0f);
    W.Tick(10);
    // At full health the flask must still be there after ten ticks of standing on it, so it is not
    // wasted.
    EXPECT_FALSE(Flask->bTaken);
    P->Health->ApplyDamage(3.0f, 0.0f, true);
    W.Tick(20);
    EXPECT_TRUE(Flask->bTaken);
    EXPECT_NEAR(P->Health->SecureHP, P->Health->MaxHP, 0.01f);
    EXPECT_LE(Flask->Flask->Opacity, 0.0f);
}

TEST(DreamActors, TheCrabsStarShowsOnlyInTheLastThirdOfASecondOfItsWindup)
{
    struct FCase
    {
        float WindupTime;   // s into the windup
        bool bStar;
        const char* Clip;
    };
    // The windup is 0.62 s: the star from 0.32 s, "full" from 0.38 s to 0.52 s.
    const FCase Cases[] = {{0.1f, false, ""}, {0.34f, true, "small"}, {0.45f, true, "full"}, {0.56f, true, "small"}};
    for (const FCase& C : Cases)
    {
        FDreamTestWorld W(FlatLevel());
        W.BeginPlay();
        // The player stands 760 pixels away, so the crab is not drawn into a windup of its own
        // before the state is set by hand.
        W.PlaceFeetPx(40.0f, 96.0f);
        auto* Crab = SpawnKind<AMorvekDreamCrab>(W, "crab", 800.0f);
        W.Tick();
        Crab->State = FName("Windup");
        // The state is set one step early, because the tick that follows adds that step and so
        // brings the windup to the time in the table.
        Crab->StateTime = C.WindupTime - float(W.Step);
        W.Tick();
        EXPECT_EQ(Crab->Glint->Opacity > 0.5f, C.bStar) << C.WindupTime;
        // The sprite is lifted by one pixel for as long as the star shows.
        EXPECT_EQ(Crab->Sprite->OffsetPixels.Y, C.bStar ? -1 : 0) << C.WindupTime;
        if (C.bStar)
        {
            EXPECT_EQ(Crab->Glint->CurrentClip, FName(C.Clip)) << C.WindupTime;
        }
    }
}

TEST(DreamActors, AGuardedPinchSendsTheCrabStraightIntoItsRecovery)
{
    FDreamTestWorld W(FlatLevel());
    W.BeginPlay();
    W.PlaceFeetPx(40.0f, 96.0f);
    auto* Crab = SpawnKind<AMorvekDreamCrab>(W, "crab", 800.0f);
    W.Tick();
    Crab->State = FName("Strike");
    Crab->StrikeId = 4;
    FAttackTiming Attack;
    // A report is matched to the current strike by its number. Here 3 is the strike before and -1
    // stands for a contact, so neither may end strike 4, even when the outcome is a perfect parry.
    Attack.HitIndex = 3;   // an older strike changes nothing
    Crab->OnDefenseOutcome(EDefenseOutcome::Guarded, &Attack);
    EXPECT_EQ(Crab->State, FName("Strike"));
    Attack.HitIndex = -1;   // nor does a contact blow's report
    Crab->OnDefenseOutcome(EDefenseOutcome::Perfect, &Attack);
    EXPECT_EQ(Crab->State, FName("Strike"));
    Attack.HitIndex = 4;
    Crab->OnDefenseOutcome(EDefenseOutcome::Guarded, &Attack);
    EXPECT_EQ(Crab->State, FName("Recover"));
    // The recovery starts with its animation time already used up, so a guarded crab skips that
    // part and only the remainder is left.
    EXPECT_FLOAT_EQ(Crab->StateTime, Crab->RecoverAnimSeconds);
    EXPECT_FLOAT_EQ(Crab->VelocityX, 160.0f);   // pushed back, away from where it faces
    // The time is rounded up to whole ticks and one is added, so the 0.32 s have surely passed
    // whatever the step is.
    W.Tick(int32(std::ceil(0.32 / W.Step)) + 1);
    EXPECT_EQ(Crab->State, FName("Cool"));
}

TEST(DreamActors, AChargeThatMeetsNobodyStopsAndTheChargerWalksHome)
{
    FDreamTestWorld W(FlatLevel());
    W.BeginPlay();
    W.PlaceFeetPx(40.0f, 96.0f);   // outside its lane
    auto* Charger = SpawnKind<AMorvekDreamChargerCrab>(W, "charger", 700.0f, {{"minX", "100"}, {"maxX", "900"}});
    W.Tick();
    const FVector Home = Charger->HomeLocation;
    Charger->State = FName("Windup");
    // The windup is set to its full length, so the charge starts without waiting for a player to
    // come into the lane.
    Charger->StateTime = Charger->WindupSeconds;
    float LongestRun = 0.0f;
    int32 Frames = 0;
    while (Charger->State != FName("Dizzy") && Frames++ < 300)
    {
        W.Tick();
        // The greatest value is kept during the run, since RunCm need not still hold it once the
        // charger has stopped.
        LongestRun = std::max(LongestRun, Charger->RunCm);
    }
    EXPECT_EQ(Charger->State, FName("Dizzy"));
    // The limit is 260 pixels, or 1040 cm. The charge may end up to one tick's travel away from
    // it, and 1 cm is added for rounding.
    EXPECT_NEAR(LongestRun, 1040.0f, 4.0f * Charger->SpeedPx * float(W.Step) + 1.0f);
    EXPECT_EQ(Charger->StrikeCount, 0);
    while (Charger->State != FName("Rest") && Frames++ < 1200)
        W.Tick();
    EXPECT_EQ(Charger->State, FName("Rest"));
    // Coming home allows for 16 cm, which is 4 pixels, as the walk goes in whole ticks and need
    // not end exactly on the spot.
    EXPECT_LT(std::abs(Charger->GetActorLocation().X - Home.X), 16.0);
}
