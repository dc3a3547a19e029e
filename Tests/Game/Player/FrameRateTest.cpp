// The player's movement and defence numbers at 30, 60, 100 and 144 fps: the real engine in the
// gray-box room with the shipped movement profiles, the player driven through its own handlers in
// each frame's input phase. Every figure is held to a centimetre, 1 %, or (for the exact model) one
// of its steps; windows stated in seconds are held to the frame that crosses them.

#include "Flow/MorvekConsoleVariables.h"
#include "Game/MorvekGameMode.h"
#include "Player/AttackTiming.h"
#include "Player/CombatComponent.h"
#include "Player/DefenseOutcome.h"
#include "Player/MorvekExactMovement.h"
#include "Player/MorvekMovementProfile.h"
#include "Player/MorvekMovementProfileTable.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/MorvekSuperMove.h"

#include "Core/App.h"
#include "Core/CommandLine.h"
#include "Core/Paths.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/GameEngine.h"
#include "Framework/GameMapsSettings.h"
#include "Framework/World.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <utility>

// Judges a blow on the player from its tick in the pre-physics group, where the boss's blows land.
class ATestPrePhysicsBlow : public AActor
{
    MORVEK_CLASS(ATestPrePhysicsBlow, AActor)
public:
    ATestPrePhysicsBlow()
    {
        PrimaryActorTick.bCanEverTick = true;
        PrimaryActorTick.TickGroup = TG_PrePhysics;
    }
    void Tick(float DeltaSeconds) override
    {
        Super::Tick(DeltaSeconds);
        if (bStrike && Target)
        {
            bStrike = false;
            if (BeforeBlow)
                BeforeBlow();
            Target->Combat->ResolveIncomingBlow(&Blow, this, 1.0f, ContactSecondsAgo);
        }
    }
    AMorvekPlayerCharacter* Target = nullptr;
    FAttackTiming Blow;
    bool bStrike = false;
    float ContactSecondsAgo = 0.0f;   // how long before the frame the blow made contact (s)
    // Runs in the same tick just before the blow (what else the frame does to the player first).
    std::function<void()> BeforeBlow;
};
MORVEK_IMPLEMENT_CLASS(ATestPrePhysicsBlow, CLASS_None) {}

// Runs Then once from its tick in the post-physics group, after the frame's movement.
class ATestPostPhysicsHook : public AActor
{
    MORVEK_CLASS(ATestPostPhysicsHook, AActor)
public:
    ATestPostPhysicsHook()
    {
        PrimaryActorTick.bCanEverTick = true;
        PrimaryActorTick.TickGroup = TG_PostPhysics;
    }
    void Tick(float DeltaSeconds) override
    {
        Super::Tick(DeltaSeconds);
        if (Then)
            std::exchange(Then, nullptr)();
    }
    std::function<void()> Then;
};
MORVEK_IMPLEMENT_CLASS(ATestPostPhysicsHook, CLASS_None) {}

namespace
{
constexpr double Rates[] = {30.0, 60.0, 100.0, 144.0};
constexpr double ExactStep = FMorvekExactMovement::StepSeconds;
constexpr double Slack = 1e-6;
// Frame counts from durations read as floats (0.12f is a hair below 0.12).
constexpr double FrameSlack = 1e-4;

enum class EProfile : int32
{
    Classic2D = 0,   // the exact model
    ThreeD = 1,
    Balanced = 2,
};
constexpr EProfile AllProfiles[] = {EProfile::Classic2D, EProfile::ThreeD, EProfile::Balanced};
constexpr EProfile ClassicProfiles[] = {EProfile::ThreeD, EProfile::Balanced};

// Open floor of the gray-box room (top at z = 0), left of the steps; the left wall's face is at
// x = -4450.
const FVector OpenFloor(-3200.0, 0.0, 0.0);
constexpr double LeftWallX = -4450.0;
// The low step: top at z = 100, its left edge at x = -2075.
const FVector LowStepTop(-1950.0, 0.0, 100.0);

// One engine on the gray-box room at a fixed rate with one shipped profile selected.
class FFrameRateRoom
{
public:
    FFrameRateRoom(double InFps, EProfile InProfile) : Fps(InFps), Dt(1.0 / InFps)
    {
        const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        Root = (std::filesystem::temp_directory_path() /
                (FString("MorvekFrameRate_") + Info->name() + "_" + std::to_string(::getpid())))
                   .string();
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root);
        FPaths::SetSavedDir(Root);
        SavedGameMode = FGameMapsSettings::Get().GlobalDefaultGameMode;
        FGameMapsSettings::Get().GlobalDefaultGameMode = AMorvekGameMode::StaticClass();
        FMorvekMovementProfileTable::Get().LastTimeStamp = FDateTime::MinValue();   // the shipped file
        SavedProfileIndex = CVarMorvekMovementProfile.GetValueOnGameThread();
        const FString URL = "M_Graybox?Graybox";
        FCommandLine::Set(URL);
        FApp::ResetClock();
        Engine = NewObject<UGameEngine>();
        FEngineStartupOptions Options;
        Options.bNullRender = true;
        Options.bNoSound = true;
        Options.FixedFPS = Fps;
        Options.URL = URL;
        bStarted = Engine->Init(Options);
        if (!bStarted)
            return;
        World = Engine->GetWorld();
        World->OnProcessPlayerInput.AddLambda([this](float) {
            if (Input)
                Input();
        });
        Frames(3);
        CVarMorvekMovementProfile->Set(int32(InProfile), ECVF_SetByCode);
        Frames(3);
        Player = AMorvekPlayerCharacter::Get(World);
        Move = Player ? Player->GetCharacterMovement() : nullptr;
        Profile = Player ? Player->GetMovementProfile() : nullptr;
    }

    ~FFrameRateRoom()
    {
        if (bStarted)
            Engine->Shutdown();
        Engine->MarkAsGarbage();
        CollectGarbage();
        FGameMapsSettings::Get().GlobalDefaultGameMode = SavedGameMode;
        CVarMorvekMovementProfile->Set(SavedProfileIndex, ECVF_SetByCode);
        FCommandLine::Set("");
        FPaths::SetSavedDir("");
        FApp::ResetClock();
        std::filesystem::remove_all(Root);
    }

    [[nodiscard]] bool Ready() const
    {
        return Player && Move && Profile && Profile->AppliedIndex == CVarMorvekMovementProfile.GetValueOnGameThread();
    }

    // One frame; InInput runs in its input phase, where the player's handlers run.
    void Frame(const std::function<void()>& InInput = {})
    {
        Input = InInput;
        Engine->Tick();
        Input = nullptr;
    }
    void Frames(int32 Count)
    {
        for (int32 I = 0; I < Count; ++I)
            Frame();
    }
    // Frames for Seconds of game time (rounded to the nearest frame).
    void RunFor(double Seconds) { Frames(int32(std::lround(Seconds * Fps))); }
    // Frames until Done holds after one (at most Limit); the frames run, or -1.
    int32 FramesUntil(const std::function<bool()>& Done, int32 Limit = 2000)
    {
        for (int32 I = 1; I <= Limit; ++I)
        {
            Frame();
            if (Done())
                return I;
        }
        return -1;
    }

    [[nodiscard]] double Now() const { return World->GetTimeSeconds(); }
    [[nodiscard]] FVector At() const { return Player->GetActorLocation(); }
    [[nodiscard]] float Value(const char* Key) const { return Profile->GetValue(Key, -1.0f); }
    [[nodiscard]] bool IsExact() const { return Profile->bExact; }

    // The player at rest with its feet at Feet, facing +X, no stick, settled for Settle seconds.
    void Place(const FVector& Feet, double Settle = 0.3)
    {
        Player->SetMoveInput(FVector2D(0.0, 0.0));
        Player->PlaceAt(Feet + FVector(0.0, 0.0, Player->GetScaledCapsuleHalfHeight() + 2.0), 1.0f);
        RunFor(Settle);
    }

    double Fps;
    double Dt;
    UGameEngine* Engine = nullptr;
    UWorld* World = nullptr;
    AMorvekPlayerCharacter* Player = nullptr;
    UCharacterMovementComponent* Move = nullptr;
    UMorvekMovementProfile* Profile = nullptr;
    bool bStarted = false;

private:
    std::function<void()> Input;
    FString Root;
    UClass* SavedGameMode = nullptr;
    int32 SavedProfileIndex = 0;
};

// Runs Check for every rate and each of Profiles on a fresh room.
template <class TProfiles>
void ForEachRoom(const TProfiles& Profiles, const std::function<void(FFrameRateRoom&)>& Check)
{
    for (const double Fps : Rates)
        for (const EProfile Profile : Profiles)
        {
            SCOPED_TRACE(testing::Message() << Fps << " fps, " << UMorvekMovementProfile::ProfileNames[int32(Profile)]);
            FFrameRateRoom Room(Fps, Profile);
            ASSERT_TRUE(Room.Ready());
            Check(Room);
        }
}

// The exact model's own apex of a jump: its steps apply gravity, then move by the new speed.
double ExactApex(double JumpSpeed, double GravityUp, double GravityDown)
{
    double V = JumpSpeed, Z = 0.0, Best = 0.0;
    while (V > 0.0)
    {
        V -= (V > 0.0 ? GravityUp : GravityDown) * ExactStep;
        Z += V * ExactStep;
        Best = std::max(Best, Z);
    }
    return Best;
}

// Puts the player in the air beside the left wall, pushing into it, until it slides.
void SlideOnLeftWall(FFrameRateRoom& R, double FeetZ)
{
    R.Place(FVector(LeftWallX + R.Player->GetScaledCapsuleRadius() + 3.0, 0.0, FeetZ), 0.0);
    R.Player->SetMoveInput(FVector2D(-1.0, 0.0));
    ASSERT_GT(R.FramesUntil([&] { return R.Player->bWallSliding; }, int32(R.Fps)), 0);
    R.RunFor(0.3);
    ASSERT_TRUE(R.Player->bWallSliding);
}

// Frames, from a drop of the player, until it stands.
int32 FramesToLand(FFrameRateRoom& R, const FVector& Feet)
{
    R.Place(OpenFloor, 0.3);
    R.Place(Feet, 0.0);
    return R.FramesUntil([&] { return R.Move->IsMovingOnGround(); });
}
}

TEST(FrameRate, JumpApexIsTheSameAtEveryRate)
{
    ForEachRoom(AllProfiles, [](FFrameRateRoom& R) {
        R.Place(OpenFloor);
        const double Z0 = R.At().Z;
        double Apex = 0.0;
        R.Frame([&] { R.Player->PressJump(); });
        for (int32 I = 0; I < int32(R.Fps); ++I)
        {
            Apex = std::max(Apex, R.At().Z - Z0);
            R.Frame();
        }
        const double V = R.Value("jumpVel"), Up = R.Value("gravityUp"), Down = R.Value("gravityDown");
        const double Expected = R.IsExact() ? ExactApex(V, Up, Down) : V * V / (2.0 * Up);
        EXPECT_NEAR(Apex, Expected, 1.0);
    });
}

TEST(FrameRate, WallJumpLeavesAtItsSpeedsUnderTheRisingGravity)
{
    ForEachRoom(AllProfiles, [](FFrameRateRoom& R) {
        SlideOnLeftWall(R, 900.0);
        const FVector Start = R.At();
        const double Press = R.Now() + R.Dt;
        R.Frame([&] { R.Player->PressJump(); });
        ASSERT_EQ(R.Player->WallJumpCount, 1);
        // From the start of the take-off frame, through the steering lock (no steering, the air
        // braking alone in the classic layer).
        const double Away = R.Value("wallJumpVx"), Up = R.Value("wallJumpVy"), Gravity = R.Value("gravityUp");
        const double Braking = R.IsExact() ? 0.0 : R.Value("airDecel");
        const double Lock = R.Value("wallJumpLock");
        const double Tolerance = R.IsExact() ? Up * ExactStep : 1.0;
        for (double T = R.Dt; T <= Lock + Slack; T = R.Now() - Press + R.Dt)
        {
            SCOPED_TRACE(T);
            EXPECT_NEAR(R.At().X - Start.X, Away * T - 0.5 * Braking * T * T, Tolerance);
            EXPECT_NEAR(R.At().Z - Start.Z, Up * T - 0.5 * Gravity * T * T, Tolerance);
            R.Frame();
        }
    });
}

TEST(FrameRate, WallSlideFallsAtItsSpeed)
{
    ForEachRoom(AllProfiles, [](FFrameRateRoom& R) {
        SlideOnLeftWall(R, 1000.0);
        const double Z0 = R.At().Z, T0 = R.Now();
        R.RunFor(0.5);
        ASSERT_TRUE(R.Player->bWallSliding);
        const double Speed = (Z0 - R.At().Z) / (R.Now() - T0);
        EXPECT_NEAR(Speed, R.Value("wallSlide"), 0.01 * R.Value("wallSlide"));
    });
}

TEST(FrameRate, SuperMoveHangsStillInTheAir)
{
    ForEachRoom(AllProfiles, [](FFrameRateRoom& R) {
        R.Place(OpenFloor + FVector(0.0, 0.0, 700.0), 0.15);
        ASSERT_FALSE(R.Move->IsMovingOnGround());
        R.Player->SuperGauge = 1.0f;
        const double Z0 = R.At().Z;
        // The exact model has already stepped to the end of the frame: its hold starts a step on.
        const double Tolerance = R.IsExact() ? std::max(1.0, std::fabs(R.Move->Velocity.Z) * ExactStep) : 1.0;
        R.Frame([&] { R.Player->PressSuper(); });
        ASSERT_EQ(R.Player->SuperMove->SuperPhase, ESuperPhase::Raise);
        double Sink = 0.0;
        while (R.Player->SuperMove->bHoldingMovement)
        {
            Sink = std::max(Sink, std::fabs(R.At().Z - Z0));
            R.Frame();
        }
        EXPECT_LT(Sink, Tolerance);
    });
}

TEST(FrameRate, LateParryGraceEndsAtItsDeadline)
{
    ForEachRoom(std::array{EProfile::Balanced}, [](FFrameRateRoom& R) {
        R.Place(OpenFloor);
        UCombatComponent* Combat = R.Player->Combat;
        FAttackTiming Blow;
        Blow.Parryable = true;
        // The last frame of the grace still parries; the first at or past it is a hit.
        const int32 Late = int32(std::ceil(Combat->LateParryGraceSeconds * R.Fps - FrameSlack));
        for (const auto& [Frames, Outcome] : {std::pair{Late - 1, EDefenseOutcome::Perfect}, std::pair{Late, EDefenseOutcome::Hit}})
        {
            SCOPED_TRACE(Frames);
            R.RunFor(1.0);
            R.Frame([&] { Combat->ResolveIncomingBlow(&Blow, nullptr, 0.1f); });
            ASSERT_TRUE(Combat->bLateBlowPending);
            R.Frames(Frames - 1);
            R.Frame([&] { R.Player->PressParry(); });
            R.Frame([&] { R.Player->ReleaseParry(); });
            EXPECT_FALSE(Combat->bLateBlowPending);
            EXPECT_EQ(Combat->LastOutcome, Outcome);
        }
    });
}

TEST(FrameRate, DashEvadesForItsDurationFromThePress)
{
    ForEachRoom(AllProfiles, [](FFrameRateRoom& R) {
        R.Place(OpenFloor);
        double Duration = R.Value("dashTime");
        if (!R.IsExact())
        {
            const double A = R.Value("dashStartShare"), B = R.Value("dashEndShare");
            Duration *= std::log(B / A) / (B - A);
        }
        const double Margin = R.IsExact() ? ExactStep : Slack;
        const double Press = R.Now() + R.Dt;
        R.Frame([&] { R.Player->PressDash(); });
        for (double Elapsed = 0.0; Elapsed < Duration + 0.1; Elapsed = R.Now() - Press)
        {
            SCOPED_TRACE(Elapsed);
            if (Elapsed < Duration - Margin)
            {
                EXPECT_TRUE(R.Player->IsDashEvading());
            }
            else if (Elapsed >= Duration + Margin)
            {
                EXPECT_FALSE(R.Player->IsDashEvading());
            }
            R.Frame();
        }
    });
}

TEST(FrameRate, DashEvadesABlowFromThePressFrame)
{
    ForEachRoom(AllProfiles, [](FFrameRateRoom& R) {
        R.Place(OpenFloor);
        auto* Striker = R.World->SpawnActor<ATestPrePhysicsBlow>(FVector(OpenFloor.X + 300.0, 0.0, 100.0), FRotator::ZeroRotator);
        ASSERT_NE(Striker, nullptr);
        Striker->Target = R.Player;
        // Unparryable, so only the dash decides; each frame from the press one blow lands.
        Striker->Blow.Parryable = false;
        const double Duration = R.Value("dashTime") * 0.5;
        // Presses on each frame of a cycle of six: at 144 fps one frame in six runs no step of the
        // exact model, whose dash then starts in the next frame.
        for (int32 Phase = 0; Phase < 6; ++Phase)
        {
            SCOPED_TRACE(testing::Message() << "pressed on frame " << Phase << " of the cycle");
            // Each after a dash cut short by a jump, whose timer stops short of the dash's time.
            R.Frame([&] { R.Player->PressDash(); });
            R.Frame([&] {
                R.Player->ReleaseDash();
                R.Player->PressJump();
            });
            R.Frame([&] { R.Player->ReleaseJump(); });
            R.RunFor(1.0);
            while (std::lround(R.Now() * R.Fps + 1.0) % 6 != Phase)
                R.Frame();
            const double Press = R.Now() + R.Dt;
            int32 Frame = 0;
            for (; R.Now() + R.Dt - Press < Duration - 1e-3; ++Frame)
            {
                SCOPED_TRACE(testing::Message() << "frame " << Frame << " after the press");
                Striker->bStrike = true;
                R.Frame([&] {
                    if (Frame == 0)
                        R.Player->PressDash();
                });
                EXPECT_NEAR(R.Player->Combat->LastOutcomeTime, R.Now(), 1e-3) << "the blow was judged this frame";
                EXPECT_EQ(R.Player->Combat->LastOutcome, EDefenseOutcome::Evaded);
            }
            EXPECT_GT(Frame, 0);
            R.Frame([&] { R.Player->ReleaseDash(); });
        }
        Striker->Destroy();
    });
}

// A blow is evaded when it made contact inside the dash's window, whichever frame notices it:
// contacts a few milliseconds either side of the window's start (the press) and of its end answer
// the same at every rate, though the noticing frame lies up to a frame past the contact. A dash cut
// short (a jump out of it, a launch, a freeze, a hold) ends its window where it was cut: a contact
// just before the cut that a later frame notices is evaded, one just after is not. The jump is
// taken by the exact model's next step, so its cut lies up to one step past its press.
TEST(FrameRate, ADashEvadesABlowByItsContactInstant)
{
    enum class ECut
    {
        None,
        Jump,      // the exact model only: the classic dash takes no jump
        Launch,    // the exact model only: the classic dash steers through a launch
        Freeze,
        Hold,
        ShortHold,   // a hold from after the cut frame's movement until 20 ms later
    };
    enum class EFrom
    {
        Press,
        End,   // the window's end
        Cut,   // the cut's instant; for the jump, its press (the cut lies up to a step past it)
    };
    struct FCase
    {
        const char* Name;
        EFrom From;
        double Offset;   // s
        EDefenseOutcome Outcome;
        ECut Cut = ECut::None;
    };
    const FCase Cases[] = {
        {"just before the press", EFrom::Press, -0.004, EDefenseOutcome::Hit},
        {"at the press", EFrom::Press, 0.0, EDefenseOutcome::Evaded},
        {"just after the press", EFrom::Press, 0.004, EDefenseOutcome::Evaded},
        {"just before the window ends", EFrom::End, -0.004, EDefenseOutcome::Evaded},
        {"just after the window ends", EFrom::End, 0.004, EDefenseOutcome::Hit},
        {"just before a jump out of it", EFrom::Cut, -0.004, EDefenseOutcome::Evaded, ECut::Jump},
        {"just after the step that takes the jump", EFrom::Cut, ExactStep + 0.004, EDefenseOutcome::Hit, ECut::Jump},
        {"just before a launch", EFrom::Cut, -0.004, EDefenseOutcome::Evaded, ECut::Launch},
        {"just after a launch", EFrom::Cut, 0.004, EDefenseOutcome::Hit, ECut::Launch},
        {"just before a freeze", EFrom::Cut, -0.004, EDefenseOutcome::Evaded, ECut::Freeze},
        {"just after a freeze", EFrom::Cut, 0.004, EDefenseOutcome::Hit, ECut::Freeze},
        {"just before a hold", EFrom::Cut, -0.004, EDefenseOutcome::Evaded, ECut::Hold},
        {"just after a hold", EFrom::Cut, 0.004, EDefenseOutcome::Hit, ECut::Hold},
        {"just before a short hold", EFrom::Cut, -0.004, EDefenseOutcome::Evaded, ECut::ShortHold},
        {"inside a short hold", EFrom::Cut, 0.004, EDefenseOutcome::Hit, ECut::ShortHold},
        {"just after a short hold", EFrom::Cut, 0.024, EDefenseOutcome::Hit, ECut::ShortHold},
    };
    ForEachRoom(AllProfiles, [&Cases](FFrameRateRoom& R) {
        auto* Striker = R.World->SpawnActor<ATestPrePhysicsBlow>(FVector(OpenFloor.X + 300.0, 0.0, 100.0), FRotator::ZeroRotator);
        ASSERT_NE(Striker, nullptr);
        auto* Hook = R.World->SpawnActor<ATestPostPhysicsHook>(FVector(OpenFloor.X + 300.0, 0.0, 100.0), FRotator::ZeroRotator);
        ASSERT_NE(Hook, nullptr);
        Striker->Target = R.Player;
        Striker->Blow.Parryable = false;
        double Duration = R.Value("dashTime");
        if (!R.IsExact())
        {
            const double A = R.Value("dashStartShare"), B = R.Value("dashEndShare");
            Duration *= std::log(B / A) / (B - A);
        }
        // The cut comes in the input phase of the frame nearest 0.06 s after the press.
        const int32 CutFrame = int32(std::lround(0.06 * R.Fps));
        auto DoCut = [&R, Striker](ECut Cut) {
            switch (Cut)
            {
            case ECut::Jump: R.Player->PressJump(); break;
            case ECut::Launch: R.Player->LaunchCharacter(FVector(0.0, 0.0, 600.0), false, true); break;
            case ECut::Freeze: R.Player->SetFrozen(true); break;
            case ECut::Hold:
            case ECut::ShortHold:
                R.Player->SetHolder(Striker);
                R.Move->StopMovementImmediately();
                R.Move->SetMovementMode(MOVE_None);
                break;
            case ECut::None: break;
            }
        };
        for (const FCase& C : Cases)
        {
            if (!R.IsExact() && (C.Cut == ECut::Jump || C.Cut == ECut::Launch))
                continue;
            SCOPED_TRACE(C.Name);
            R.Place(OpenFloor, 1.0);
            const double Press = R.Now() + R.Dt;
            const double Cut = Press + CutFrame * R.Dt;
            const double Anchor = C.From == EFrom::Press ? Press : (C.From == EFrom::End ? Press + Duration : Cut);
            const double Contact = Anchor + C.Offset;
            Striker->BeforeBlow = [&] { Striker->ContactSecondsAgo = float(R.Now() - Contact); };
            // The blow is noticed on the first frame at or past its contact, after the cut's frame.
            bool bStruck = false;
            for (int32 Frame = 0; !bStruck; ++Frame)
            {
                bStruck = R.Now() + R.Dt >= Contact - Slack && (C.Cut == ECut::None || Frame > CutFrame);
                Striker->bStrike = bStruck;
                if (C.Cut == ECut::ShortHold && Frame == CutFrame)
                    Hook->Then = [&] { DoCut(C.Cut); };
                R.Frame([&] {
                    if (Frame == 0)
                        R.Player->PressDash();
                    else if (Frame == 1)
                        R.Player->ReleaseDash();
                    if (C.Cut == ECut::ShortHold && Frame > CutFrame && R.Player->GetHolder() && R.Now() >= Cut + 0.02 - Slack)
                    {
                        R.Player->SetHolder(nullptr);
                        R.Move->SetMovementMode(MOVE_Walking);
                    }
                    if (C.Cut != ECut::None && C.Cut != ECut::ShortHold && Frame == CutFrame)
                        DoCut(C.Cut);
                    else if (C.Cut == ECut::Jump && Frame == CutFrame + 1)
                        R.Player->ReleaseJump();
                });
                if ((C.Cut == ECut::Hold || C.Cut == ECut::ShortHold) && Frame == CutFrame)
                {
                    EXPECT_NEAR(R.Player->MovementStoppedAt, Cut, Slack) << "the stop is stamped at its instant";
                }
                else if (C.Cut != ECut::None && Frame == CutFrame)
                {
                    EXPECT_FALSE(R.Player->IsDashing()) << "the dash was cut short";
                    EXPECT_GE(R.Player->DashEvadeUntil, Cut - Slack) << "its window ends no earlier than the cut";
                    EXPECT_LE(R.Player->DashEvadeUntil, Cut + (C.Cut == ECut::Jump ? ExactStep : 0.0) + Slack)
                        << "and no later than the step that took it";
                }
            }
            EXPECT_NEAR(R.Player->LastDashTime, Press, 1e-6) << "the dash started at the press";
            EXPECT_NEAR(R.Player->Combat->LastOutcomeTime, R.Now(), 1e-3) << "the blow was judged this frame";
            EXPECT_EQ(R.Player->Combat->LastOutcome, C.Outcome) << "the outcome (3 Evaded, 4 Hit), judged "
                                                                << (R.Now() - Press) << " s after the press";
            R.Frame([&] {
                R.Player->ReleaseDash();
                R.Player->ReleaseJump();
            });
            R.Player->SetFrozen(false);
            if (R.Player->GetHolder())
            {
                R.Player->SetHolder(nullptr);
                R.Move->SetMovementMode(MOVE_Falling);
            }
        }
        Striker->Destroy();
        Hook->Destroy();
    });
}

// What happens to the player between the dash press and his movement that frame, before or after
// a blow lands: the blow is evaded exactly when the dash runs.
TEST(FrameRate, ABlowIsEvadedOnlyByADashThatRuns)
{
    struct FCase
    {
        const char* Name;
        std::function<void(FFrameRateRoom&)> AfterPress;   // in the input phase, after the press
        std::function<void(FFrameRateRoom&, AActor&)> BeforeBlow;   // in the blow's tick
        bool bDashes;
    };
    const FCase Cases[] = {
        {"the guard pressed after it", [](FFrameRateRoom& R) { R.Player->PressParry(); }, nullptr, true},
        {"the super pressed after it, refused", [](FFrameRateRoom& R) { R.Player->PressSuper(); }, nullptr, true},
        {"frozen before the blow", nullptr, [](FFrameRateRoom& R, AActor&) { R.Player->SetFrozen(true); }, false},
        {"held still before the blow",
         nullptr,
         [](FFrameRateRoom& R, AActor& Holder) {
             R.Player->SetHolder(&Holder);
             R.Move->StopMovementImmediately();
             R.Move->SetMovementMode(MOVE_None);
         },
         false},
    };
    ForEachRoom(std::array{EProfile::Classic2D}, [&Cases](FFrameRateRoom& R) {
        auto* Striker = R.World->SpawnActor<ATestPrePhysicsBlow>(FVector(OpenFloor.X + 300.0, 0.0, 100.0), FRotator::ZeroRotator);
        ASSERT_NE(Striker, nullptr);
        Striker->Target = R.Player;
        Striker->Blow.Parryable = false;
        for (const FCase& C : Cases)
        {
            SCOPED_TRACE(C.Name);
            R.Place(OpenFloor, 1.0);
            R.Player->SuperGauge = 1.0f;
            Striker->BeforeBlow = C.BeforeBlow ? std::function<void()>([&] { C.BeforeBlow(R, *Striker); }) : nullptr;
            Striker->bStrike = true;
            const double X0 = R.At().X;
            R.Frame([&] {
                R.Player->PressDash();
                if (C.AfterPress)
                    C.AfterPress(R);
            });
            EXPECT_NEAR(R.Player->Combat->LastOutcomeTime, R.Now(), 1e-3) << "the blow was judged this frame";
            EXPECT_EQ(R.Player->IsDashing(), C.bDashes) << "the dash runs";
            EXPECT_EQ(R.Player->Combat->LastOutcome, C.bDashes ? EDefenseOutcome::Evaded : EDefenseOutcome::Hit)
                << "the outcome (3 Evaded, 4 Hit)";
            EXPECT_EQ(R.Player->SuperMove->SuperPhase, ESuperPhase::None) << "a running dash refuses the super";
            R.Frames(3);
            if (C.bDashes)
                EXPECT_GT(R.At().X - X0, 0.5 * R.Value("dashSpeed") * 3.0 * R.Dt) << "the dash carries him";

            Striker->BeforeBlow = nullptr;
            R.Frame([&] {
                R.Player->ReleaseDash();
                R.Player->ReleaseParry();
            });
            R.Player->SetFrozen(false);
            if (R.Player->GetHolder())
            {
                R.Player->SetHolder(nullptr);
                R.Move->SetMovementMode(MOVE_Falling);
            }
            R.Player->SuperGauge = 0.0f;
            R.RunFor(3.0);
        }
        Striker->Destroy();
    });
}

TEST(FrameRate, DashCooldownHoldsAPressAFrameEarly)
{
    ForEachRoom(AllProfiles, [](FFrameRateRoom& R) {
        R.Place(OpenFloor);
        const double Cooldown = R.Value("dashCooldown");
        const int32 Ready = int32(std::ceil(Cooldown * R.Fps - FrameSlack));
        auto Tap = [&R] {
            R.Frame([&R] { R.Player->PressDash(); });
            R.Frame([&R] { R.Player->ReleaseDash(); });
        };
        Tap();
        const double First = R.Player->LastDashTime;
        ASSERT_GT(First, 0.0);
        R.Frames(Ready - 3);
        Tap();   // pressed a frame before the cooldown has run out
        R.RunFor(0.2);
        // Refused, or (the exact model's press buffer) held until the cooldown is over: its steps
        // end the cooldown inside the frame that dashes, and dash starts carry their frame's time.
        const double Gap = R.Player->LastDashTime - First;
        EXPECT_TRUE(Gap == 0.0 || Gap >= Cooldown - (R.IsExact() ? R.Dt : Slack)) << Gap;
        if (R.IsExact())
            EXPECT_GT(Gap, 0.0) << "the exact model keeps the press for its buffer";
    });
}

TEST(FrameRate, JumpBufferHoldsAgainstTheLandingFrame)
{
    ForEachRoom(ClassicProfiles, [](FFrameRateRoom& R) {
        const FVector Drop = OpenFloor + FVector(0.0, 0.0, 250.0);
        const int32 Landing = FramesToLand(R, Drop);
        // The press counts up to the buffer exactly, in the frame whose move lands.
        const double Buffer = R.Value("jumpBuffer");
        const int32 Kept = int32(std::floor(Buffer * R.Fps + FrameSlack));
        const int32 Lost = Kept + 1;
        for (const auto& [Early, bJumps] : {std::pair{Kept, true}, std::pair{Lost, false}})
        {
            // The same drop with the press Early frames before the landing frame.
            SCOPED_TRACE(Early);
            ASSERT_LT(Early, Landing);
            R.Place(OpenFloor, 0.3);
            const double Standing = R.At().Z;
            R.Place(Drop, 0.0);
            for (int32 Frame = 1; Frame <= Landing; ++Frame)
                R.Frame([&] {
                    if (Frame == Landing - Early)
                        R.Player->PressJump();
                });
            double Rise = 0.0;
            for (int32 I = 0; I < int32(0.25 * R.Fps); ++I)
            {
                R.Frame();
                Rise = std::max(Rise, R.At().Z - Standing);
            }
            EXPECT_EQ(Rise > 10.0, bJumps);
        }
    });
}

TEST(FrameRate, WindowEdgesCountExactly)
{
    ForEachRoom(ClassicProfiles, [](FFrameRateRoom& R) {
        // A second dash exactly one cooldown after the first dashes; a frame earlier it does not.
        R.Place(OpenFloor);
        const double Cooldown = R.Value("dashCooldown");
        const int32 Ready = int32(std::ceil(Cooldown * R.Fps - FrameSlack));
        R.Frame([&] { R.Player->PressDash(); });
        const double First = R.Player->LastDashTime;
        R.Frames(Ready - 2);
        R.Frame([&] { R.Player->PressDash(); });
        EXPECT_EQ(R.Player->LastDashTime, First);
        R.Frame([&] { R.Player->PressDash(); });
        EXPECT_NEAR(R.Player->LastDashTime - First, Ready * R.Dt, 1e-9);
        R.RunFor(0.5);   // the dash ends

        // Coyote time: walking off the low step, a jump the coyote time later still leaves the air.
        const double Coyote = R.Value("coyote");
        const int32 Last = int32(std::floor(Coyote * R.Fps + FrameSlack));
        for (const auto& [Frames, bJumps] : {std::pair{Last, true}, std::pair{Last + 1, false}})
        {
            SCOPED_TRACE(Frames);
            R.Place(LowStepTop, 0.3);
            ASSERT_TRUE(R.Move->IsMovingOnGround());
            R.Player->SetMoveInput(FVector2D(-1.0, 0.0));
            ASSERT_GT(R.FramesUntil([&] { return !R.Player->IsMovingOnGround(); }), 0);
            R.Player->SetMoveInput(FVector2D(0.0, 0.0));
            const double Grounded = R.Player->LastGroundedTime;
            while (R.Now() + R.Dt < Grounded + Frames * R.Dt - Slack)
                R.Frame();
            R.Frame([&] { R.Player->PressJump(); });
            EXPECT_EQ(R.Player->bJumpedSinceGrounded, bJumps);
        }
    });
}

TEST(FrameRate, AirDashCoversItsDistance)
{
    ForEachRoom(ClassicProfiles, [](FFrameRateRoom& R) {
        R.Place(OpenFloor + FVector(0.0, 0.0, 800.0), 0.1);
        ASSERT_FALSE(R.Move->IsMovingOnGround());
        const FVector Start = R.At();
        R.Frame([&] { R.Player->PressDash(); });
        // A press in the input phase moves the player in its own frame, at the dash's start speed.
        EXPECT_NEAR(R.At().X - Start.X, R.Value("dashStartShare") * R.Value("dashSpeed") * R.Dt, 0.05);
        ASSERT_GT(R.FramesUntil([&] { return R.Player->DashDistanceLeftCm <= 0.0001f; }), 0);
        EXPECT_NEAR(R.At().X - Start.X, R.Value("dashSpeed") * R.Value("dashTime"), 0.05);
        EXPECT_NEAR(R.At().Z, Start.Z, 0.05);
    });
}

TEST(FrameRate, GroundRunAndStopCoverTheirDistances)
{
    ForEachRoom(ClassicProfiles, [](FFrameRateRoom& R) {
        R.Place(OpenFloor + FVector(-300.0, 0.0, 0.0));
        const double Run = R.Value("runSpeed"), Accel = R.Value("groundAccel"), Decel = R.Value("groundDecel");
        // Half a second of running from a stand: accelerating to the run speed, then running.
        const double X0 = R.At().X;
        R.Frame([&] { R.Player->SetMoveInput(FVector2D(1.0, 0.0)); });
        R.Frames(int32(std::lround(0.5 * R.Fps)) - 1);
        const double Reach = Run / Accel;
        EXPECT_NEAR(R.At().X - X0, Run * Reach / 2.0 + Run * (0.5 - Reach), 1.0);
        // Letting go at the run speed: braking to a stop.
        R.RunFor(0.5);
        ASSERT_NEAR(R.Move->Velocity.X, Run, 1e-3);
        const double X1 = R.At().X;
        R.Frame([&] { R.Player->SetMoveInput(FVector2D(0.0, 0.0)); });
        ASSERT_GT(R.FramesUntil([&] { return R.Move->Velocity.IsZero(); }), 0);
        EXPECT_NEAR(R.At().X - X1, Run * Run / (2.0 * Decel), 1.0);
    });
}

TEST(FrameRate, ExactModelHandsOverTheDashWithoutSpikes)
{
    ForEachRoom(std::array{EProfile::Classic2D}, [](FFrameRateRoom& R) {
        R.Place(OpenFloor);
        const double DashSpeed = R.Value("dashSpeed");
        const double X0 = R.At().X;
        double Previous = X0;
        for (int32 I = 0; I < int32(std::lround(0.5 * R.Fps)); ++I)
        {
            R.Frame([&] {
                if (I == 0)
                    R.Player->PressDash();
                else if (I == 1)
                    R.Player->ReleaseDash();
            });
            const double Speed = (R.At().X - Previous) / R.Dt;
            SCOPED_TRACE(I);
            EXPECT_LE(Speed, DashSpeed * 1.01);
            EXPECT_GE(Speed, -1e-3);
            Previous = R.At().X;
        }
        // The whole move: the dash's steps at its speed, then the run speed braking away.
        const double Steps = std::ceil(R.Value("dashTime") / ExactStep - FrameSlack) - 1.0;
        const double Dash = DashSpeed * Steps * ExactStep;
        const double Run = R.Value("runSpeed"), Brake = R.Value("groundDecel") * ExactStep;
        double Tail = Run * ExactStep;
        for (double V = Run - Brake; V > 0.0; V -= Brake)
            Tail += V * ExactStep;
        EXPECT_NEAR(Previous - X0, Dash + Tail, DashSpeed * ExactStep);
    });
}
