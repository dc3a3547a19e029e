/*
 * Runs a list of timed steps against the stage, one at a time, and turns what they report into a
 * results text and an exit status. BeginPlay chooses between checks and screenshots; Tick waits
 * for a player, then calls the current step each frame with its elapsed time until it returns true
 * or runs over its limit, and Advance moves on. The steps share the scratch members, so a step has
 * to set the baselines it needs on its first frame, where the elapsed time is exactly 0. Both the
 * end of the list and the watchdog finish through WriteResults.
 */
#include "SelfTests/MorvekDreamActorsTest.h"

#include "SelfTests/MorvekSelfTestRun.h"

#include "Dream/MorvekDreamBoulder.h"
#include "Dream/MorvekDreamCampfire.h"
#include "Dream/MorvekDreamCrab.h"
#include "Dream/MorvekDreamEnemy.h"
#include "Dream/MorvekDreamFallRock.h"
#include "Dream/MorvekDreamHealPickup.h"
#include "Dream/MorvekDreamLeafCrab.h"
#include "Dream/MorvekDreamShells.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekDreamSprite.h"

#include "Core/CommandLine.h"
#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Core/PlatformTime.h"
#include "Core/Strings.h"
#include "Framework/ActorIterator.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"

DEFINE_LOG_CATEGORY_STATIC(LogMorvekDreamActorsTest);

MORVEK_IMPLEMENT_CLASS(AMorvekDreamActorsTest, CLASS_None)
{
}

namespace
{
constexpr float EnemyShotLimit = 8.0f;
constexpr float PropShotLimit = 9.0f;
}

AMorvekDreamActorsTest::AMorvekDreamActorsTest()
{
    PrimaryActorTick.bCanEverTick = true;
    SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root"));
}

void AMorvekDreamActorsTest::BeginPlay()
{
    Super::BeginPlay();
    bShotsMode = FParse::Param(FCommandLine::Get(), "MorvekDreamActorsShots");
    // The shared watchdog ends a run that hangs (no player, a step that never returns) through here.
    TWeakObjectPtr<AMorvekDreamActorsTest> Weak(this);
    // The handler holds a weak pointer because the run object can outlast this actor. Once
    // bFinished is set it does nothing, so it adds no FAIL line after the results are written.
    FMorvekSelfTestRun::Get().SetTimeoutHandler([Weak](const FString& Detail) {
        if (AMorvekDreamActorsTest* Test = Weak.Get(); Test && !Test->bFinished)
        {
            ReportTestLine(*Test, false, FMorvekSelfTestRun::TimeoutSentence, Detail);
            Test->WriteResults();
        }
    });
    Tests.clear();
    if (bShotsMode)
        BuildShotList();
    else
        BuildTestList();
}

void AMorvekDreamActorsTest::EndPlay(const EEndPlayReason::Type Reason)
{
    FMorvekSelfTestRun::Get().ClearTimeoutHandler();
    Super::EndPlay(Reason);
}

void AMorvekDreamActorsTest::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    if (bFinished)
    {
        // Zeroing the time makes the exit request go out once, though Tick keeps coming here.
        if (ExitAtSeconds > 0.0 && FPlatformTime::Seconds() >= ExitAtSeconds)
        {
            ExitAtSeconds = 0.0;
            Run.RequestExit();
        }
        return;
    }
    UWorld* World = GetWorld();
    if (!World || !GetPlayer())
    {
        Run.SetWaiting("waiting for the player");
        return;
    }
    const double Now = World->GetTimeSeconds();
    if (TestIndex < 0)
    {
        StepStartSeconds = Now;
        TestIndex = 0;
    }
    if (TestIndex >= int32(Tests.size()))
    {
        WriteResults();
        return;
    }
    // The start time is taken on the frame the step first runs, so Elapsed is exactly 0 there. The
    // steps rely on that: their set-up sits behind T == 0.0f and would be skipped if the clock
    // started at Advance, a frame earlier.
    if (bStepStarting)
    {
        StepStartSeconds = Now;
        bStepStarting = false;
    }
    const float Elapsed = float(Now - StepStartSeconds);
    // A reference into Tests, so a step must not add to the list while it runs.
    const FTimedTestStep& Step = Tests[size_t(TestIndex)];
    Run.SetWaiting(Printf("step %d \"%s\"", TestIndex + 1, Step.Name.c_str()));
    // Checked before the step is called, so a step past its limit gets no further frame. With a
    // limit of 2 s, a frame at 1.99 s still runs the step and one at 2.01 s records the time-out.
    // A step with an empty function also ends this way.
    if (Elapsed > Step.TimeLimitSeconds)
    {
        ReportTestLine(*this, false, Step.Name, DescribeTimeOut());
        Advance();
        return;
    }
    if (Step.Step && Step.Step(Elapsed))
        Advance();
}

// Leaves the saved time and the counters as the last step left them, which CrabDies needs for its
// hit total; only the once flag starts clean.
void AMorvekDreamActorsTest::Advance()
{
    ++TestIndex;
    bStepStarting = true;
    bOnceFlag = false;
}

FString AMorvekDreamActorsTest::DescribeTimeOut() const
{
    const AMorvekPlayerCharacter* Player = GetPlayer();
    FString Detail = Printf("timed out; player x %.0f", Player ? Player->GetActorLocation().X : 0.0);
    for (const AMorvekDreamEnemy* E : TActorRange<AMorvekDreamEnemy>(GetWorld()))
        Detail += Printf("; %s %s %.2fs x %.0f strikes %d", E->EnemyId.c_str(), E->State.ToString().c_str(), E->StateTime,
                         E->GetActorLocation().X, E->StrikeCount);
    return Detail;
}

FString AMorvekDreamActorsTest::GetFolder()
{
    return FPaths::Combine(FPaths::ProjectSavedDir(), "DreamActors");
}

void AMorvekDreamActorsTest::WriteResults()
{
    // Tick and the watchdog can both get here; the first one wins, so the summary is inserted and
    // the verdict given once.
    if (bFinished)
        return;
    bFinished = true;
    // Comes after the last report, when the counts are final.
    Lines.insert(Lines.begin(), Printf("DreamActors: %d passed, %d failed", PassedCount, FailedCount));
    const FString Folder = GetFolder();
    IFileManager::Get().MakeDirectory(Folder, true);
    // Stays true when a shots run without failures writes no file, so the missing file does not
    // count against that run.
    bool bWritten = true;
    if (!bShotsMode || FailedCount > 0)   // a shots run that failed (a time-out) says why
    {
        FString Text;
        for (const FString& Line : Lines)
            Text += Line + "\n";
        const FString Path = FPaths::Combine(Folder, "results.txt");
        bWritten = FFileHelper::SaveStringToFile(Text, Path);
        if (!bWritten)
            UE_LOG(LogMorvekDreamActorsTest, Error, "DreamActors: cannot write %s", Path.c_str());
    }
    UE_LOG(LogMorvekDreamActorsTest, Display, "%s", Lines.front().c_str());
    FMorvekSelfTestRun::Get().Conclude(bWritten, FailedCount);
    ExitAtSeconds = FPlatformTime::Seconds() + 1.5;
}

// ---- Helpers ----------------------------------------------------------------------------------

AMorvekPlayerCharacter* AMorvekDreamActorsTest::GetPlayer() const
{
    return GetTestPlayer(this);
}

AMorvekDreamEnemy* AMorvekDreamActorsTest::FindEnemy(const FString& Id) const
{
    for (AMorvekDreamEnemy* E : TActorRange<AMorvekDreamEnemy>(GetWorld()))
        if (Str::EqualsIgnoreCase(E->EnemyId, Id))
            return E;
    return nullptr;
}

template <class T>
T* AMorvekDreamActorsTest::FindFirst() const
{
    for (T* Actor : TActorRange<T>(GetWorld()))
        return Actor;
    return nullptr;
}

// The template's body is in this source file, so other source files can link only to the types
// instantiated here. A step elsewhere that looks for a new type needs its line added.
template AMorvekDreamCampfire* AMorvekDreamActorsTest::FindFirst<AMorvekDreamCampfire>() const;
template AMorvekDreamBoulder* AMorvekDreamActorsTest::FindFirst<AMorvekDreamBoulder>() const;
template AMorvekDreamFallRock* AMorvekDreamActorsTest::FindFirst<AMorvekDreamFallRock>() const;
template AMorvekDreamHealPickup* AMorvekDreamActorsTest::FindFirst<AMorvekDreamHealPickup>() const;
template AMorvekDreamLeafCrab* AMorvekDreamActorsTest::FindFirst<AMorvekDreamLeafCrab>() const;
template AMorvekDreamShells* AMorvekDreamActorsTest::FindFirst<AMorvekDreamShells>() const;

void AMorvekDreamActorsTest::PlacePlayer(double X, float Facing, double Y) const
{
    if (AMorvekPlayerCharacter* Player = GetPlayer())
    {
        Player->SetMoveInput(FVector2D::ZeroVector);
        Player->PlaceAt(FVector(X, Y, 92.0), Facing >= 0.0f ? 1.0f : -1.0f);
    }
}

void AMorvekDreamActorsTest::HealPlayer() const
{
    if (AMorvekPlayerCharacter* Player = GetPlayer(); Player && Player->Health)
        Player->Health->HealFull();
}

float AMorvekDreamActorsTest::GetPlayerSecure() const
{
    const AMorvekPlayerCharacter* Player = GetPlayer();
    return Player && Player->Health ? Player->Health->SecureHP : 0.0f;
}

// Without a player or health component both readings are 0, and a check for lost health then
// fails: 0 < 0 - 0.5 is false.
float AMorvekDreamActorsTest::GetPlayerMax() const
{
    const AMorvekPlayerCharacter* Player = GetPlayer();
    return Player && Player->Health ? Player->Health->MaxHP : 0.0f;
}

// Returns true so that a step can end itself with the one return, without waiting out its limit.
bool AMorvekDreamActorsTest::ReportMissing()
{
    const FString Name = TestIndex >= 0 && TestIndex < int32(Tests.size()) ? Tests[size_t(TestIndex)].Name : FString("step");
    ReportTestLine(*this, false, Name, "not found");
    return true;
}

void AMorvekDreamActorsTest::TakeShot(const FString& Name) const
{
    FMorvekSelfTestRun::RequestShot(FPaths::Combine(GetFolder(), "Shots/" + Name + ".png"), false);
}

// ---- Shots ------------------------------------------------------------------------------------

void AMorvekDreamActorsTest::AddEnemyShot(const FString& EnemyId, double OffsetX, const FString& ShotName,
                                          std::function<bool(const AMorvekDreamEnemy*)> Condition)
{
    // The names and the condition are captured by value because the step runs long after the list
    // was built. The player faces the enemy's home: an offset of -150 stands left of it, looking
    // towards +X.
    AddTestStep(*this, ShotName, EnemyShotLimit, [this, EnemyId, OffsetX, ShotName, Condition](float T) {
        const AMorvekDreamEnemy* E = FindEnemy(EnemyId);
        if (!E)
            return ReportMissing();
        // Topped up every frame so that blows do not wear the player down while the step waits for
        // its picture.
        HealPlayer();
        if (T == 0.0f)
            PlacePlayer(E->HomeLocation.X + OffsetX, OffsetX >= 0.0 ? -1.0f : 1.0f);
        // From 0.6 s on the condition is asked each frame until it first holds; if it never does,
        // the limit records a FAIL.
        if (T >= 0.6f && !bOnceFlag && Condition(E))
        {
            bOnceFlag = true;
            SavedSeconds = T;
            TakeShot(ShotName);
        }
        // SavedSeconds counts only once the flag is set, so a stale value from an earlier step
        // does no harm.
        return bOnceFlag && T - SavedSeconds > 0.3f;
    });
}

void AMorvekDreamActorsTest::AddPropShot(const FString& ShotName, std::function<double()> StandX, std::function<bool()> Condition,
                                         double ApproachCm)
{
    AddTestStep(*this, ShotName, PropShotLimit, [this, ShotName, StandX, Condition, ApproachCm](float T) {
        HealPlayer();
        if (T == 0.0f)
        {
            // The 3D shot runs before the props and switches the player to first person, so each
            // prop shot sets the side view itself.
            if (AMorvekPlayerCharacter* Player = GetPlayer(); Player && Player->Reality)
                Player->Reality->SetModeImmediate(ERealityMode::Side2D);
            PlacePlayer(StandX() - ApproachCm);
        }
        // A shot of what the stand itself sets off waits short of it until the view has settled.
        if (ApproachCm != 0.0 && !bOnceFlag && T >= 0.8f)
            PlacePlayer(StandX());
        if (T >= 0.8f && !bOnceFlag && Condition())
        {
            bOnceFlag = true;
            SavedSeconds = T;
            TakeShot(ShotName);
        }
        return bOnceFlag && T - SavedSeconds > 0.3f;
    });
}

void AMorvekDreamActorsTest::BuildShotList()
{
    // StateTime must pass MoreThan, so the picture falls inside the pose rather than on its first
    // frame.
    const auto InState = [](const char* State, float MoreThan) {
        return [State, MoreThan](const AMorvekDreamEnemy* E) { return E->State == FName(State) && E->StateTime > MoreThan; };
    };
    AddEnemyShot("crab_attack", -150.0, "01_crab_windup_glint", InState("Windup", 0.45f));
    AddEnemyShot("crab_attack", -110.0, "02_crab_pinch", InState("Strike", 0.05f));
    AddEnemyShot("crab_pogo", -170.0, "03_spiked", [](const AMorvekDreamEnemy*) { return true; });
    AddEnemyShot("crab_parry", -150.0, "04_guard_swipe", [](const AMorvekDreamEnemy* E) { return E->State == FName("Strike"); });
    AddEnemyShot("crab_dash", -560.0, "05_charger_windup", InState("Windup", 0.35f));
    AddEnemyShot("crab_dash", -500.0, "06_charger_dash", InState("Charge", 0.15f));

    AddTestStep(*this, "07_3d", 6.0f, [this](float T) {
        const AMorvekDreamEnemy* E = FindEnemy("crab_parry");
        AMorvekPlayerCharacter* Player = GetPlayer();
        if (!E || !Player)
            return ReportMissing();
        HealPlayer();
        if (T == 0.0f)
        {
            if (Player->Reality)
                Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
            PlacePlayer(E->GetActorLocation().X - 260.0, 1.0f, 40.0);
        }
        if (T > 1.5f && !bOnceFlag)
        {
            bOnceFlag = true;
            TakeShot("07_3d");
        }
        return T > 2.0f;
    });

    // Captured by value in the shots below, since it is gone when BuildShotList returns. A null
    // actor gives 0 without the offset.
    const auto XOf = [](const AActor* A, double Offset) { return A ? A->GetActorLocation().X + Offset : 0.0; };
    const auto Always = [] { return true; };
    AddPropShot("09_campfire_shells", [this, XOf] { return XOf(FindFirst<AMorvekDreamShells>(), -300.0); }, Always);
    AddPropShot("10_boulder", [this, XOf] { return XOf(FindFirst<AMorvekDreamBoulder>(), -300.0); }, Always);
    AddPropShot("11_leafcrab_disguised", [this, XOf] { return XOf(FindFirst<AMorvekDreamLeafCrab>(), -800.0); }, Always);
    AddPropShot("12_leafcrab_swipe", [this, XOf] { return XOf(FindFirst<AMorvekDreamLeafCrab>(), -330.0); },
                [this] {
                    const AMorvekDreamLeafCrab* L = FindFirst<AMorvekDreamLeafCrab>();
                    return L && L->State == FName("Swing");
                });
    // The stand lies 30 cm past the trigger and the approach is 130 cm, so the player waits 100 cm
    // short of the trigger until 0.8 s and is then put past it.
    AddPropShot("13_fallrock",
                [this] {
                    const AMorvekDreamFallRock* R = FindFirst<AMorvekDreamFallRock>();
                    return R ? double(R->TriggerX) + 30.0 : 0.0;
                },
                [this] {
                    const AMorvekDreamFallRock* R = FindFirst<AMorvekDreamFallRock>();
                    return R && R->State == FName("Fall");
                },
                130.0);   // the rock shakes loose and falls within 0.7 s of the player passing its trigger
    AddPropShot("14_flask", [this, XOf] { return XOf(FindFirst<AMorvekDreamHealPickup>(), -180.0); }, Always);

    // Last in the list despite its number, because it destroys the crab that the first two shots
    // need alive.
    AddTestStep(*this, "08_defeat", 6.0f, [this](float T) {
        AMorvekDreamEnemy* E = FindEnemy("crab_attack");
        AMorvekPlayerCharacter* Player = GetPlayer();
        if (!E || !Player)
            return ReportMissing();
        HealPlayer();
        if (T == 0.0f)
        {
            if (Player->Reality)
                Player->Reality->SetModeImmediate(ERealityMode::Side2D);
            PlacePlayer(E->GetActorLocation().X - 170.0);
        }
        // The hits are dealt straight to the crab, with no swing by the player; if three do not
        // set it dying, the next frame deals three more.
        if (T > 0.5f && !E->bDying && !E->bDead && !bOnceFlag)
            for (int32 I = 0; I < 3; ++I)
                E->OnSwordHit(Player, 1.0f);
        if (E->bDying && E->StateTime > 0.35f && !bOnceFlag)
        {
            bOnceFlag = true;
            TakeShot("08_defeat");
        }
        return bOnceFlag && T > 1.5f;
    });
}
