/*
 * Plays the dream level through by feeding input to the player and placing him at set points, and
 * records a pass or fail line for what the scene then holds. Tick finds scene and player, keeps
 * the stall clock and calls RunPhase, which goes from set-up (0) through the 2D run, the Cut to
 * 3D, the 3D run, the return to 2D and the exit door to the mirror (6). Each phase measures its
 * limits from the clocks that SetPhase restarts. Finish closes the run once and writes the
 * collected lines. With bShots set, Tick hands over to TickShots instead and no results file is
 * written.
 */
#include "SelfTests/MorvekDreamTest.h"

#include "SelfTests/MorvekSelfTestRun.h"

#include "Dream/MorvekDreamJungle.h"
#include "Dream/MorvekDreamMirror.h"
#include "Dream/MorvekDreamScene.h"
#include "Dream/MorvekDreamSigns.h"
#include "Flow/MorvekConsoleVariables.h"
#include "Player/MorvekMovementProfile.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekPropDoor.h"

#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Paths.h"
#include "Framework/ActorIterator.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Controller.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"

#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekDreamTest);

MORVEK_IMPLEMENT_CLASS(AMorvekDreamTest, CLASS_None)
{
    MORVEK_PROPERTY(StuckSeconds);
}

namespace
{
// Both limits are compared with the feet position in dream pixels, 16 to a tile: 3680 is the left
// edge of tile column 230, 3392 that of column 212, counted from 0.
constexpr float MirrorEndPx = 3680.0f;     // the 2D run ends here
constexpr float GreenPathEndPx = 3392.0f;  // the 3D run ends here

template <class T>
T* FirstActor(UWorld* World)
{
    for (T* Actor : TActorRange<T>(World))
        return Actor;
    return nullptr;
}
}

AMorvekDreamTest::AMorvekDreamTest()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.TickGroup = TG_PrePhysics;
    SetRootComponent(CreateDefaultSubobject<USceneComponent>("Root"));
}

void AMorvekDreamTest::BeginPlay()
{
    Super::BeginPlay();
    // The shared watchdog ends a run that hangs (no player, a profile that never comes) through here.
    TWeakObjectPtr<AMorvekDreamTest> Weak(this);
    FMorvekSelfTestRun::Get().SetTimeoutHandler([Weak](const FString& Detail) {
        // The handler sits in the shared run object, so it holds the actor weakly. The bFinished
        // test keeps a late timeout from adding a failure to a run that has already been
        // concluded.
        if (AMorvekDreamTest* Test = Weak.Get(); Test && !Test->bFinished)
        {
            Test->ReportCheck(false, FMorvekSelfTestRun::TimeoutSentence, Detail);
            Test->Finish();
        }
    });
}

void AMorvekDreamTest::EndPlay(const EEndPlayReason::Type Reason)
{
    FMorvekSelfTestRun::Get().ClearTimeoutHandler();
    Super::EndPlay(Reason);
}

float AMorvekDreamTest::Now() const
{
    const UWorld* World = GetWorld();
    return World ? float(World->GetTimeSeconds()) : 0.0f;
}

FString AMorvekDreamTest::FormatLine(bool bPass, const FString& Sentence, const FString& Detail)
{
    // The two spaces before the detail are left out when it is empty, so a line has no trailing
    // blanks: "PASS  3D: Cut at the shaft", but "PASS  2D: camp to the mirror  41.2s".
    return Printf("%s  %s%s%s", bPass ? "PASS" : "FAIL", Sentence.c_str(), Detail.empty() ? "" : "  ", Detail.c_str());
}

void AMorvekDreamTest::ReportCheck(bool bPass, const FString& Sentence, const FString& Detail)
{
    Lines.push_back(FormatLine(bPass, Sentence, Detail));
    // The conditional yields the counter itself, so exactly one of the two goes up for each line
    // and their sum is the number of checks reported.
    ++(bPass ? Passed : Failed);
    UE_LOG(LogMorvekDreamTest, Display, "%s", Lines.back().c_str());
}

void AMorvekDreamTest::SetPhase(uint8 NewPhase)
{
    Phase = NewPhase;
    // Any feet position beyond 15 px counts as progress again after this reset, so a phase that
    // starts left of where the last one ended is not taken for stuck.
    BestX = -1.0f;
    PhaseStartSeconds = LastProgressSeconds = Now();
}

float AMorvekDreamTest::GetPhaseSeconds() const
{
    return Now() - PhaseStartSeconds;
}

FString AMorvekDreamTest::GetShotsFolder()
{
    return FMorvekSelfTestRun::SavedPath("DreamShots");
}

bool AMorvekDreamTest::TakeShot(const FString& Name) const
{
    return FMorvekSelfTestRun::RequestShot(FPaths::Combine(GetShotsFolder(), Name + ".png"), false);
}

bool AMorvekDreamTest::IsThreeDSettled(const AMorvekPlayerCharacter& Player) const
{
    // During a shift this and IsSideSettled are both false, which the phases read as "wait", not
    // as the other view. A player without a reality component counts as not shifting.
    return Player.GetRealityMode() != ERealityMode::Side2D && !(Player.Reality && Player.Reality->bShifting);
}

bool AMorvekDreamTest::IsSideSettled(const AMorvekPlayerCharacter& Player) const
{
    return Player.GetRealityMode() == ERealityMode::Side2D && !(Player.Reality && Player.Reality->bShifting);
}

void AMorvekDreamTest::SetViewRotation(AMorvekPlayerCharacter& Player, double Pitch) const
{
    // Yaw 0 faces along +X, the way the runs go, and a negative pitch looks down. Without a
    // controller nothing is turned.
    if (AController* Controller = Player.GetController())
        Controller->SetControlRotation(FRotator(Pitch, 0.0, 0.0));
}

void AMorvekDreamTest::Finish()
{
    if (bFinished)
        return;
    // Set before anything else, so a second call, from a phase or from the timeout handler,
    // returns above and the result is concluded once.
    bFinished = true;
    FinishSeconds = Now();
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    // A shots run concludes without a results file and does not ask for the exit here; Tick does
    // that once more than 1.5 s have gone by.
    if (bShots)
    {
        Run.Conclude(true, Failed);
        return;
    }
    Lines.push_back(Printf("RESULT: %d passed, %d failed", Passed, Failed));
    const FString Folder = FMorvekSelfTestRun::SavedPath("DreamTest");
    IFileManager::Get().MakeDirectory(Folder, true);
    // The RESULT line is already in Lines at this point, so it ends the file. A failed write is
    // passed on to Conclude as well as logged, so the run does not depend on the log alone to show
    // it.
    bResultWritten = FFileHelper::SaveStringArrayToFile(Lines, FPaths::Combine(Folder, "dream_results.txt"));
    if (!bResultWritten)
        UE_LOG(LogMorvekDreamTest, Error, "DreamTest: cannot write %s/dream_results.txt", Folder.c_str());
    UE_LOG(LogMorvekDreamTest, Display, "DreamTest: %s", Lines.back().c_str());
    Run.Conclude(bResultWritten, Failed);
    Run.RequestExit();
}

void AMorvekDreamTest::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    if (bFinished)
    {
        if (Now() - FinishSeconds > 1.5f)
            Run.RequestExit();
        return;
    }
    UWorld* World = GetWorld();
    // The scene is held weakly and looked up again if it goes away. Until scene and player are
    // both there, no phase clock is read, and the waiting text tells which of them is lacking.
    if (!DreamScene.IsValid())
        DreamScene = FirstActor<AMorvekDreamScene>(World);
    AMorvekDreamScene* Scene = DreamScene.Get();
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    if (!Scene || !Player || !Player->HasActorBegunPlay())
    {
        Run.SetWaiting(Scene ? "waiting for the player" : "waiting for the dream scene");
        return;
    }
    if (bShots)
    {
        Run.SetWaiting(Printf("shots place %d, stage %d", ShotIndex, ShotStage));
        TickShots(*Player);
        return;
    }
    Run.SetWaiting(Phase == 0 ? FString("phase 0: the Classic2D profile on the player and 1.8 s of world time")
                              : Printf("phase %d", int32(Phase)));

    const FVector2D Feet = GetFeetPixel(*Scene, *Player);
    // Progress needs more than 16 px beyond the best X: with BestX at 100, 116 is not enough and
    // 117 is. Jittering against a wall therefore lets the stall clock run on. A negative Y
    // restarts the clock too and may set BestX back to a smaller X.
    if (Feet.X > BestX + 16.0f || Feet.Y < 0.0)
    {
        BestX = float(Feet.X);
        LastProgressSeconds = Now();
    }
    // Only the 2D run fills the set, since later phases place the player by hand. The range is
    // half open, so a shared edge belongs to the section on its right, and insert runs only inside
    // it, logging each Id once. This comes before RunPhase, so the tick that ends the run still
    // counts its own section.
    if (Phase == 1)
        for (const FMorvekDreamSection& S : Scene->Level.Sections)
            if (Feet.X >= 16.0 * S.X0Tiles && Feet.X < 16.0 * S.X1Tiles && ReachedSections.insert(S.Id).second)
                Lines.push_back(Printf("      reached %s at %.1fs", S.Id.ToString().c_str(), GetPhaseSeconds()));
    RunPhase(*Scene, *Player, Feet);
}

void AMorvekDreamTest::CheckDark(const FString& Sentence, bool bAfterMove)
{
    const AMorvekDreamSigns* Signs = FirstActor<AMorvekDreamSigns>(GetWorld());
    if (!Signs)
    {
        ReportCheck(false, Sentence, "no signs");
        return;
    }
    // WakeStrength is the dark and WakeProgress its opening. Before the move the dark must be
    // above 0.95 with the opening still at 0; afterwards it must be fully gone, with the opening
    // at 1.
    const bool bPass = bAfterMove ? Signs->bPlayerMoved && Signs->WakeStrength <= 0.0f && Signs->WakeProgress >= 1.0f
                                  : !Signs->bPlayerMoved && Signs->WakeStrength > 0.95f && Signs->WakeProgress <= 0.0f;
    ReportCheck(bPass, Sentence, Printf("dark %.2f, open %.2f", Signs->WakeStrength, Signs->WakeProgress));
}

void AMorvekDreamTest::RunSetUp(AMorvekDreamScene& Scene, AMorvekPlayerCharacter& Player)
{
    static const FName Classic("Classic2D");
    // After the change this returns, and a later tick goes on once the player carries the profile.
    if (UMorvekMovementProfile::GetSelectedIndex() != 0)
    {
        // Set by code, never saved: the player's own setting stays as it is.
        CVarMorvekMovementProfile->Set(0, ECVF_SetByCode);
        return;
    }
    const UMorvekMovementProfile* Profile = UMorvekMovementProfile::FindMovementProfile(&Player);
    // Only a profile with another name holds the set-up back. A missing one passes after 1.8 s, so
    // the check below reports it as a failure instead of waiting for ever.
    if ((Profile && Profile->SelectedProfileName != Classic) || Now() < 1.8f)
        return;

    // This has to come before SetPhase(1): from then on DriveRun moves the player, and the check
    // demands that he has not moved yet.
    CheckDark("the dream begins dark round the sleeper: the dark is whole before he moves", false);
    const AMorvekDreamSigns* Signs = FirstActor<AMorvekDreamSigns>(GetWorld());
    const float Wake = Signs ? Signs->GetSignShownFraction(FName("wake")) : 0.0f;
    ReportCheck(Signs && Wake > 0.9f, "the Wake up sign is lit in it", Signs ? Printf("shown %.2f", Wake) : FString());
    FMorvekSelfTestRun::RequestShot(FPaths::Combine(GetShotsFolder(), "test_wake_dark.png"), true);

    const UCharacterMovementComponent* Move = Player.GetCharacterMovement();
    ReportCheck(Profile != nullptr, "movement profile Classic2D on the player",
                Printf("run %.0f, jump %.0f", Move ? Move->MaxWalkSpeed : 0.0f, Move ? Move->JumpZVelocity : 0.0f));
    ReportCheck(Scene.bLevelLoaded, "dream level loaded",
                Printf("%d x %d tiles", Scene.Level.LevelWidthTiles, Scene.Level.LevelHeightTiles));
    const int32 Blocks = int32(Scene.Blocks.size());
    ReportCheck(Blocks >= 21 && Blocks <= 399, "solid grid merged into few blocks", Printf("%d blocks", Blocks));
    // Objects without a spawner are no failure: 15 spawned and 3 skipped add up to 18 and pass.
    // The total is fixed, so adding or removing a map object in the level means changing it here.
    ReportCheck(Scene.SpawnedCount + Scene.SkippedCount == 18, "every map object offered to the spawners",
                Printf("%d spawned, %d without a spawner", Scene.SpawnedCount, Scene.SkippedCount));
    bool bFrame = false;
    if (const URealityComponent* R = Player.Reality)
        bFrame = std::abs(R->SideDistance - 960.0 / std::tan(FMath::DegreesToRadians(double(R->SideFOV)) / 2.0)) <= 1.0;
    ReportCheck(bFrame, "side view frames 480 art pixels");
    SetPhase(1);
}

void AMorvekDreamTest::RunPhase(AMorvekDreamScene& Scene, AMorvekPlayerCharacter& Player, const FVector2D& Feet)
{
    // Only the two driven runs, phases 1 and 3, act on this; the other timed phases use limits on
    // GetPhaseSeconds.
    const bool bStuck = Now() - LastProgressSeconds > StuckSeconds;
    UCharacterMovementComponent* Move = Player.GetCharacterMovement();
    switch (Phase)
    {
    case 0:
        RunSetUp(Scene, Player);
        return;
    case 1:
    {
        DriveRun(Player, false);
        // The flag makes this a single check, on the first tick at or after 3 s of the run.
        if (!bDarkChecked && GetPhaseSeconds() >= 3.0f)
        {
            bDarkChecked = true;
            CheckDark("when he moves the dark opens and is gone within three seconds", true);
        }
        if (Feet.X >= MirrorEndPx)
        {
            // DriveRun is not called in the next phase, so the input is cleared here.
            Player.SetMoveInput(FVector2D::ZeroVector);
            ReportCheck(true, "2D: camp to the mirror", Printf("%.1fs", GetPhaseSeconds()));
            const int32 Sections = int32(Scene.Level.Sections.size());
            int32 Reached = 0;
            for (const FMorvekDreamSection& S : Scene.Level.Sections)
                Reached += ReachedSections.count(S.Id) ? 1 : 0;
            ReportCheck(Reached == Sections, "2D: every section reached", Printf("%d of %d", Reached, Sections));
            const int32 C = Scene.CurrentCheckpoint;
            // An index outside the list gives an empty name, which makes the checkpoint check fail
            // instead of reading past the array.
            const bool bHasCheckpoint = C >= 0 && C < int32(Scene.Level.Checkpoints.size());
            const FName Current = bHasCheckpoint ? Scene.Level.Checkpoints[size_t(C)].Id : FName();
            ReportCheck(Current == FName("mirror"), "2D: checkpoints passed up to the mirror", Current.ToString());
            const int32 Said = Scene.CountSaidLessons();
            ReportCheck(Said > 7, "2D: lesson signs said on the way", Printf("%d signs", Said));
            bool bRangedDue = false;
            for (const FMorvekDreamSignEntry& Sign : Scene.Level.Signs)
                if (Sign.Id == FName("ranged"))
                {
                    bRangedDue = Sign.bTriggered;
                    break;
                }
            // A super already used on the way also passes, because the gauge need not be full any
            // more by then.
            ReportCheck(bRangedDue && (Player.GetSuperGauge() >= 0.99f || bSuperUsed),
                        "2D: the boulder's sign filled the super gauge (and the light broke the boulder)");
            TakeShot("test_2d_end");
            SetPhase(2);
        }
        else if (bStuck)
        {
            ReportCheck(false, "2D: camp to the mirror", StuckDetail(Feet));
            TakeShot("test_2d_stuck");
            Finish();
        }
        return;
    }
    case 2:
        // The player is put back at the shaft on each tick for 0.2 s, and only then is the Cut
        // tried.
        if (GetPhaseSeconds() < 0.2f)
        {
            Player.PlaceAt(Scene.GetWarpPoint(FName("walljump")), 1.0f);
            return;
        }
        // The press is repeated while the view is still settled in 2D, up to 1 s. Once a shift has
        // begun the condition is false, so a second press cannot disturb it. If 3D has not settled
        // after 4 s the run ends, since the next phase needs it.
        if (IsSideSettled(Player) && GetPhaseSeconds() < 1.0f)
        {
            Player.bManualCutEnabled = true;
            Player.PressCut();
        }
        if (IsThreeDSettled(Player))
        {
            SetViewRotation(Player, -8.0);
            ReportCheck(true, "3D: Cut at the shaft");
            SetPhase(3);
        }
        else if (GetPhaseSeconds() > 4.0f)
        {
            ReportCheck(false, "3D: Cut at the shaft", "no Cut");
            Finish();
        }
        return;
    case 3:
        SetViewRotation(Player, -8.0);
        DriveRun(Player, true);
        if (Feet.X >= GreenPathEndPx)
        {
            Player.SetMoveInput(FVector2D::ZeroVector);
            ReportCheck(true, "3D: up the shaft and along the green path", Printf("%.1fs", GetPhaseSeconds()));
            TakeShot("test_3d_end");
            SetPhase(4);
        }
        else if (bStuck)
        {
            // Unlike a stuck 2D run, this one goes on: the later phases place the player
            // themselves and do not need the end of the green path.
            ReportCheck(false, "3D: up the shaft and along the green path", StuckDetail(Feet));
            TakeShot("test_3d_stuck");
            Player.SetMoveInput(FVector2D::ZeroVector);
            SetPhase(4);
        }
        return;
    case 4:
    {
        if (IsThreeDSettled(Player))
            Player.PressCut();
        // Leaving takes both a settled side view and more than half a second in the phase. Between
        // the Cut and that moment neither press nor failure happens until 5 s are over.
        if (!(IsSideSettled(Player) && GetPhaseSeconds() > 0.5f))
        {
            if (GetPhaseSeconds() > 5.0f)
            {
                ReportCheck(false, "back to 2D");
                Finish();
            }
            return;
        }
        Player.bManualCutEnabled = false;
        const AMorvekDreamJungle* Jungle = FirstActor<AMorvekDreamJungle>(GetWorld());
        if (const AMorvekPropDoor* Door = Jungle ? Jungle->ExitDoor.Get() : nullptr)
        {
            // He is put 30 units in front of the door, his capsule 2 units above its origin. With
            // gravity off here and the velocity cleared on each tick of phase 5, he stays at the
            // door for the half second before the check.
            FVector At = Door->GetActorLocation() + 30.0 * Door->GetActorForwardVector();
            At.Z += Player.GetScaledCapsuleHalfHeight() + 2.0;
            Player.PlaceAt(At, 1.0f);
            if (Move)
            {
                Move->GravityScale = 0.0f;
                Move->Velocity = FVector::ZeroVector;
            }
        }
        SetPhase(5);
        return;
    }
    case 5:
        if (Move)
            Move->Velocity = FVector::ZeroVector;
        if (GetPhaseSeconds() > 0.5f)
        {
            const AMorvekDreamJungle* Jungle = FirstActor<AMorvekDreamJungle>(GetWorld());
            const AMorvekPropDoor* Door = Jungle ? Jungle->ExitDoor.Get() : nullptr;
            ReportCheck(Jungle && Door && Door->IsHidden() && !Jungle->IsExitDoorOpened(),
                        "the 3D part's exit door is not there to be opened before the mirror is broken");
            // Gravity must be back before the mirror phase, where he walks. The start lies 64
            // units, or 16 px, before the warp point.
            if (Move)
                Move->GravityScale = 1.0f;
            Player.PlaceAt(Scene.GetWarpPoint(FName("mirror_near")) - FVector(64.0, 0.0, 0.0), 1.0f);
            SetPhase(6);
        }
        return;
    case 6:
        RunMirror(Scene, Player);
        return;
    default:
        return;
    }
}

void AMorvekDreamTest::RunMirror(AMorvekDreamScene& Scene, AMorvekPlayerCharacter& Player)
{
    const AMorvekDreamMirror* Mirror = FirstActor<AMorvekDreamMirror>(GetWorld());
    bool bAtMirror = false;
    if (Mirror)
    {
        // World units are divided by 4 to get pixels, so he stops within 120 units of the mirror.
        // A player already past it gives a negative distance and counts as there.
        bAtMirror = (Mirror->GetActorLocation().X - Player.GetActorLocation().X) / 4.0 <= 30.0;
    }
    else
    {
        // Without a mirror actor, a wall or a standstill marks the place. The first second is left
        // out because he starts from rest and would seem to have arrived.
        bAtMirror = IsWallAhead(Player, 1.0f) || (Player.GetVelocity().X < 5.0 && GetPhaseSeconds() > 1.0f);
    }
    Player.SetMoveInput(bAtMirror ? FVector2D::ZeroVector : FVector2D(1.0, 0.0));
    const bool bStanding = !Mirror || Mirror->MirrorBeat == EMorvekMirrorBeat::Standing;
    // A strike needs him nearly still, over 0.5 s since the last and the mirror standing, so none
    // is made during its fall. Six presses leave three spare for misses, as the check asks for at
    // least three hits.
    if (bAtMirror && Player.GetVelocity().Size2D() < 5.0 && Now() - LastStrikeSeconds > 0.5f && Strikes < 6 && bStanding)
    {
        Player.PressAttack();
        ++Strikes;
        LastStrikeSeconds = Now();
    }
    static const FString MirrorSentence = "mirror: three strikes, the fall and the quarter turn open the third dimension";
    // A negative value means the camera moment has not come. The first stage returns in each case,
    // so the closing check starts on a later tick at the earliest.
    if (CameraMomentSeconds < 0.0f)
    {
        // Leaving the scene also ends this stage. The final check then fails on the next tick,
        // because it demands that the dream has not been left.
        if ((Mirror && Mirror->MirrorBeat == EMorvekMirrorBeat::Free3D) || Scene.bLeaving)
        {
            ReportCheck(Scene.MirrorHits > 2 && Player.GetRealityMode() != ERealityMode::Side2D, MirrorSentence,
                        Printf("%d hits, %.1fs", Scene.MirrorHits, GetPhaseSeconds()));
            ReportCheck(IsThreeDSettled(Player), "mirror: after the camera moment the view stays in 3D as the scene set it");
            TakeShot("test_camera_moment_3d");
            CameraMomentSeconds = Now();
        }
        else if (GetPhaseSeconds() > 25.0f)
        {
            ReportCheck(false, MirrorSentence, Printf("%d hits after %d strikes", Scene.MirrorHits, Strikes));
            Finish();
        }
        return;
    }
    // The view has 2 s to show that the dream goes on; leaving cuts the wait short and fails the
    // check.
    if (Now() - CameraMomentSeconds > 2.0f || Scene.bLeaving)
    {
        ReportCheck(!Scene.bLeaving && Mirror && Mirror->MirrorBeat == EMorvekMirrorBeat::Free3D,
                    "mirror: after the camera moment the dream goes on in 3D, to its exit door");
        Finish();
    }
}
