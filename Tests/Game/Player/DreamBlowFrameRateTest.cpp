// The dream level's blows at 30, 60, 100 and 144 fps: each kind of crab blow, the shells and the
// falling rock against a standing and a moving player on a small flat level, with the outcome and
// the instant it was judged; and the dash's evade judged at the blow's contact instant, not at the
// frame that noticed it.

#include "Support/DreamTestWorld.h"

#include "Dream/MorvekDreamActorHelpers.h"
#include "Dream/MorvekDreamChargerCrab.h"
#include "Dream/MorvekDreamCrab.h"
#include "Dream/MorvekDreamFallRock.h"
#include "Dream/MorvekDreamLeafCrab.h"
#include "Dream/MorvekDreamShells.h"
#include "Dream/MorvekDreamSpikedCrab.h"
#include "Player/CombatComponent.h"
#include "Player/ContractClauses.h"
#include "Player/DefenseOutcome.h"
#include "Props/MorvekDreamSprite.h"

#include "Core/Math/IntRect.h"
#include "Framework/CharacterMovementComponent.h"

#include <cmath>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

namespace
{
constexpr double Rates[] = {30.0, 60.0, 100.0, 144.0};
constexpr float FloorPx = 96.0f;

using DreamTest::FlatLevel;
using DreamTest::SpawnKind;

// The dash clause in force for the guard's life (a dash evades the dream's blows only then).
class FScopedDashClause
{
public:
    FScopedDashClause() : Saved(*GetClauseFlag(1)) { *GetClauseFlag(1) = 1; }
    ~FScopedDashClause() { *GetClauseFlag(1) = Saved; }
    FScopedDashClause(const FScopedDashClause&) = delete;
    FScopedDashClause& operator=(const FScopedDashClause&) = delete;

private:
    uint8 Saved;
};

// What one run saw: the first outcome of a blow on the player (the player's defence, or the
// rock's hit), or the first answer of the enemy to the player's blow, and the world time (s from
// the run's start) of the frame that gave it.
struct FSeen
{
    std::string What = "miss";
    double At = -1.0;
};

std::string Describe(const FSeen& S)
{
    std::ostringstream O;
    O << S.What;
    if (S.At >= 0.0)
        O << " @" << S.At;
    return O.str();
}

const char* HitName(EMorvekDreamHit Hit)
{
    return Hit == EMorvekDreamHit::Hit ? "sword Hit" : (Hit == EMorvekDreamHit::Clank ? "sword Clank" : "sword Ignored");
}

const char* OutcomeName(EDefenseOutcome Outcome)
{
    static const char* const Names[] = {"None", "Perfect", "Guarded", "Evaded", "Hit"};
    return int32(Outcome) < 5 ? Names[int32(Outcome)] : "?";
}

// A charger made to start its charge on the first frame, ChargerPx from the player's feet at 300 px.
AMorvekDreamChargerCrab* ChargeAt(FDreamTestWorld& W, float ChargerPx)
{
    auto* Charger = SpawnKind<AMorvekDreamChargerCrab>(W, "charger", ChargerPx, {{"minX", "100"}, {"maxX", "900"}});
    Charger->Facing = -1.0f;
    Charger->SetState(FName("Windup"));
    Charger->StateTime = Charger->WindupSeconds;
    return Charger;
}
}

// Each kind of dream blow against a standing and a moving player, and the player's sword and dash
// strike on the crabs, land or miss alike at every rate; the table printed gives the instant each
// rate noticed it.
TEST(DreamBlowFrameRate, EachBlowLandsOrMissesAlikeAtEveryRate)
{
    enum class EPlayerBlow
    {
        None,
        Sword,        // the sword pressed on the first frame
        DashStrike,   // the dash on the first frame, with the dash strike's clause in force
    };
    struct FCase
    {
        const char* Name;
        float PlayerPx;   // the player's feet, dream px on the floor
        float StickX;     // the player's stick from the first frame (-1 .. 1)
        bool bDash;       // dashes on the first frame (with the dash clause in force)
        std::function<AActor*(FDreamTestWorld&)> Spawn;
        double Seconds;   // how long the run watches
        EPlayerBlow Blow = EPlayerBlow::None;   // watched instead of the blows on the player
    };
    auto Kind = [](const char* Name, float X) {
        return [Name, X](FDreamTestWorld& W) { return SpawnKind<AActor>(W, Name, X); };
    };
    auto Rock = [](FDreamTestWorld& W) {
        return SpawnKind<AActor>(W, "fallrock", 280.0f, {{"triggerX", "280"}, {"ceilY", "10"}}, 10.0f);
    };
    const FCase Cases[] = {
        {"charge, standing", 300.0f, 0.0f, false, [](FDreamTestWorld& W) { return ChargeAt(W, 500.0f); }, 1.5},
        {"charge, walking into it", 300.0f, 1.0f, false, [](FDreamTestWorld& W) { return ChargeAt(W, 500.0f); }, 1.5},
        {"charge, dashing through it", 300.0f, 1.0f, true, [](FDreamTestWorld& W) { return ChargeAt(W, 400.0f); }, 1.5},
        {"pinch, standing", 300.0f, 0.0f, false, Kind("crab", 360.0f), 3.0},
        {"spikes, standing", 300.0f, 0.0f, false, Kind("spiked", 340.0f), 3.0},
        {"spikes, walking into them", 300.0f, 1.0f, false, Kind("spiked", 400.0f), 3.0},
        {"spikes, dashing through them", 300.0f, 1.0f, true, Kind("spiked", 360.0f), 1.0},
        {"shells, walking over", 280.0f, 1.0f, false, Kind("shells", 300.0f), 2.0},
        {"shells, dashing over", 285.0f, 1.0f, true, Kind("shells", 300.0f), 1.0},
        {"claw, standing", 462.0f, 0.0f, false,
         [](FDreamTestWorld& W) {
             return SpawnKind<AActor>(W, "leafcrab", 500.0f, {{"blockX0", "530"}, {"blockX1", "546"}, {"blockY0", "20"}});
         },
         6.0},
        {"rock, standing", 300.0f, 0.0f, false, Rock, 2.0},
        {"rock, running under it", 270.0f, 1.0f, false, Rock, 2.0},
        {"sword, a standing crab", 300.0f, 0.0f, false, Kind("crab", 322.0f), 1.0, EPlayerBlow::Sword},
        {"sword, a crab walking into it", 300.0f, 0.0f, false, Kind("crab", 345.0f), 1.0, EPlayerBlow::Sword},
        {"sword, the charge running into it", 300.0f, 0.0f, false, [](FDreamTestWorld& W) { return ChargeAt(W, 345.0f); }, 1.0,
         EPlayerBlow::Sword},
        {"dash strike through a crab", 300.0f, 1.0f, true, Kind("crab", 340.0f), 1.0, EPlayerBlow::DashStrike},
    };
    std::ostringstream Table;
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        Table << C.Name << ":";
        FSeen First;
        for (const double Fps : Rates)
        {
            SCOPED_TRACE(testing::Message() << Fps << " fps");
            FScopedDashClause Clause;
            const uint8 SavedStrikeClause = *GetClauseFlag(2);
            *GetClauseFlag(2) = C.Blow == EPlayerBlow::DashStrike ? 1 : 0;
            FDreamTestWorld W(FlatLevel(), 1.0 / Fps);
            AMorvekPlayerCharacter* P = W.BeginPlay();
            W.PlaceFeetPx(C.PlayerPx, FloorPx);
            W.Tick(int32(std::lround(0.5 * Fps)));   // settled on the floor
            AActor* Spawned = C.Spawn(W);
            ASSERT_NE(Spawned, nullptr);
            auto* Rock = Cast<AMorvekDreamFallRock>(Spawned);
            auto* Enemy = Cast<AMorvekDreamEnemy>(Spawned);
            const float Before = P->Combat->LastOutcomeTime;
            const double Start = W.World->GetTimeSeconds();
            P->SetMoveInput(FVector2D(C.StickX, 0.0));
            if (C.bDash)
                P->PressDash();
            if (C.Blow == EPlayerBlow::Sword)
                P->PressAttack();
            FSeen Seen;
            const int32 Frames = int32(std::lround(C.Seconds * Fps));
            for (int32 I = 0; I < Frames && Seen.At < 0.0; ++I)
            {
                W.Tick();
                if (I == 0 && C.bDash)
                    P->ReleaseDash();
                const double At = W.World->GetTimeSeconds() - Start;
                if (C.Blow != EPlayerBlow::None)
                {
                    if (Enemy && Enemy->LastHitResult != EMorvekDreamHit::None)
                        Seen = {HitName(Enemy->LastHitResult), At};
                }
                else if (P->Combat->LastOutcomeTime != Before)
                    Seen = {OutcomeName(P->Combat->LastOutcome), At};
                else if (Rock && Rock->bHitPlayer)
                    Seen = {"Hit", At};
            }
            *GetClauseFlag(2) = SavedStrikeClause;
            Table << "  " << Fps << ": " << Describe(Seen);
            if (Fps == Rates[0])
                First = Seen;
            else
                EXPECT_EQ(Seen.What, First.What) << "the outcome differs from 30 fps's";
        }
        Table << "\n";
    }
    std::cout << Table.str();
}

// A dream blow noticed a frame or two after its box met the player is judged at that meeting: a
// dash whose evade ends just after it evades the blow, one that ends just before does not, at
// every rate. The player's evade window is set around the contact instant the shapes' own motion
// gives; each blow is the kind's own box and motion.
TEST(DreamBlowFrameRate, ADashEvadesADreamBlowByItsContactInstant)
{
    // Sets the blow up in W at this frame (the player standing at 300 px) and returns the world
    // time its box will meet the player, from the shapes' speeds.
    using FSetup = std::function<double(FDreamTestWorld&, AMorvekPlayerCharacter*)>;
    auto Radius = [](const AMorvekPlayerCharacter* P) {
        double R = 0.0, H = 0.0;
        GetDreamPlayerCapsule(P, R, H);
        return R;
    };
    auto FarEdge = [](const AMorvekDreamEnemy* E, float PadPx) {
        FIntRect Rect;
        FVector2D X(0.0, 0.0), Z(0.0, 0.0);
        EXPECT_TRUE(E->FindSheetRect(FName("attack"), Rect));
        E->Sprite->RectToLocalCm(Rect, X, Z, PadPx);
        return X.Y;
    };
    // A strike state entered at this frame, the enemy facing the player on its left.
    auto Strike = [](AMorvekDreamEnemy* E, const char* State) {
        E->Facing = -1.0f;
        E->SetState(FName(State));
        ++E->StrikeId;
        E->bStrikeLanded = false;
    };
    const FSetup Charge = [&](FDreamTestWorld& W, AMorvekPlayerCharacter* P) {
        auto* C = SpawnKind<AMorvekDreamChargerCrab>(W, "charger", 360.0f, {{"minX", "100"}, {"maxX", "900"}});
        Strike(C, "Charge");
        C->RunCm = 0.0f;
        const double Gap = C->GetActorLocation().X - P->GetActorLocation().X - FarEdge(C, 0.0f) - Radius(P);
        return W.World->GetTimeSeconds() + Gap / (4.0 * C->SpeedPx);
    };
    const FSetup Pinch = [&](FDreamTestWorld& W, AMorvekPlayerCharacter* P) {
        auto* C = SpawnKind<AMorvekDreamCrab>(W, "crab", 332.0f);
        Strike(C, "Strike");
        const double Gap = C->GetActorLocation().X - P->GetActorLocation().X - FarEdge(C, 2.0f) - Radius(P);
        return W.World->GetTimeSeconds() + Gap / (4.0 * C->LungePx);
    };
    const FSetup Spikes = [&](FDreamTestWorld& W, AMorvekPlayerCharacter* P) {
        // It walks left, at its near pace, into the player: its touch box, not a strike.
        auto* C = SpawnKind<AMorvekDreamSpikedCrab>(W, "spiked", 300.0f);
        const double Reach = 2.0 * C->WidthPx - 8.0 + Radius(P);
        C->SetActorLocation(C->GetActorLocation() + FVector(Reach + 30.0, 0.0, 0.0), false);
        return W.World->GetTimeSeconds() + 30.0 / (4.0 * C->NearWalkPx);
    };
    const FSetup Shells = [&](FDreamTestWorld& W, AMorvekPlayerCharacter* P) {
        // The player walks onto the first shell at his running speed.
        auto* S = SpawnKind<AMorvekDreamShells>(W, "shells", 340.0f);
        P->SetMoveInput(FVector2D(1.0, 0.0));
        const double Edge = S->GetActorLocation().X + 8.0 - (Radius(P) - 4.0);
        for (int32 I = 0; I < 600 && Edge - P->GetActorLocation().X > 60.0; ++I)
            W.Tick();
        const double Speed = P->GetCharacterMovement()->Velocity.X;
        EXPECT_GT(Speed, 100.0) << "he runs";
        return W.World->GetTimeSeconds() + (Edge - P->GetActorLocation().X) / Speed;
    };
    struct FCase
    {
        const char* Name;
        const FSetup* Setup;
        double WindowEnd;   // s after the contact instant the evade stops
        EDefenseOutcome Outcome;
    };
    const FCase Cases[] = {
        {"charge, the evade ends just before it", &Charge, -0.004, EDefenseOutcome::Hit},
        {"charge, the evade ends just after it", &Charge, 0.004, EDefenseOutcome::Evaded},
        {"pinch, the evade ends just before it", &Pinch, -0.004, EDefenseOutcome::Hit},
        {"pinch, the evade ends just after it", &Pinch, 0.004, EDefenseOutcome::Evaded},
        {"spikes, the evade ends just before them", &Spikes, -0.004, EDefenseOutcome::Hit},
        {"spikes, the evade ends just after them", &Spikes, 0.004, EDefenseOutcome::Evaded},
        {"shells, the evade ends just before them", &Shells, -0.004, EDefenseOutcome::Hit},
        {"shells, the evade ends just after them", &Shells, 0.004, EDefenseOutcome::Evaded},
    };
    for (const double Fps : Rates)
        for (const FCase& C : Cases)
        {
            SCOPED_TRACE(testing::Message() << Fps << " fps, " << C.Name);
            FScopedDashClause Clause;
            FDreamTestWorld W(FlatLevel(), 1.0 / Fps);
            AMorvekPlayerCharacter* P = W.BeginPlay();
            W.PlaceFeetPx(C.Setup == &Shells ? 240.0f : 300.0f, FloorPx);
            W.Tick(int32(std::lround(0.5 * Fps)));
            const float Before = P->Combat->LastOutcomeTime;
            const double Contact = (*C.Setup)(W, P);
            ASSERT_GT(Contact, W.World->GetTimeSeconds()) << "the box has not met him yet";
            P->LastDashTime = W.World->GetTimeSeconds() - 1.0;
            P->DashEvadeUntil = Contact + C.WindowEnd;
            const int32 Frames = int32(std::lround(1.5 * Fps));
            for (int32 I = 0; I < Frames && P->Combat->LastOutcomeTime == Before; ++I)
                W.Tick();
            ASSERT_NE(P->Combat->LastOutcomeTime, Before) << "the blow was judged";
            EXPECT_EQ(P->Combat->LastOutcome, C.Outcome) << "the outcome (3 Evaded, 4 Hit), the blow noticed "
                                                         << (W.World->GetTimeSeconds() - Contact) << " s after the contact";
        }
}
