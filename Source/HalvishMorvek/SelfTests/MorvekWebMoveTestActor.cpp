/*
 * Plays scripted button input on the player and measures how far its path strays from a recorded
 * one. Tick is a state machine: it prepares the world and course once, then for each case places
 * the player, lets it settle, compares, and goes back for the next case until WriteResults ends
 * the run. While a case is compared, a hook on the movement profile feeds the script in fixed
 * steps, whatever the frame rate. CompareStart ties the two together: both the hook and the
 * comparison count steps from it, so it must be set before the hook is installed.
 */
#include "SelfTests/MorvekWebMoveTestActor.h"

#include "Boss/MorvekBoss.h"
#include "Player/MorvekMovementProfile.h"
#include "Player/MorvekPlayerCharacter.h"
#include "SelfTests/MorvekSelfTestRun.h"
#include "SelfTests/MorvekTestReport.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Core/Strings.h"
#include "Framework/ActorIterator.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/BoxComponent.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/PlayerController.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"

#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekWebMoveTest);

MORVEK_IMPLEMENT_CLASS(AMorvekWebMoveTestActor, CLASS_None) {}

std::vector<FString> AMorvekWebMoveTestActor::TraceLines;

AMorvekWebMoveTestActor::AMorvekWebMoveTestActor()
{
    PrimaryActorTick.bCanEverTick = true;
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root.Get());
    // Played in this order; each name is also the stem of the case's two files.
    CaseNames = {"run_right_release", "run_turnaround", "jump_tap_1step", "jump_full_held", "jump_release_0.1s",
                 "jump_release_0.2s", "running_jump", "jump_reverse_at_apex", "landing_full_jump", "dash_ground",
                 "dash_ground_hold_sprint", "dash_air", "dash_then_jump", "fall_10_tiles", "jump_buffer_tap_before_landing",
                 "jump_buffer_hold_before_landing", "wall_slide", "wallkick_chain_same_wall"};
}

FString AMorvekWebMoveTestActor::FormatCaseLine(const FString& Name, int32 InSamples, float InWorstX, int32 InWorstXStep,
                                                float InWorstHeight, int32 InWorstHeightStep)
{
    // Judged on the unrounded values, so 0.996 prints as +1.00 and still counts as under one
    // pixel. Tick counts failures with the same limit; change both together.
    const bool bOver = std::fabs(InWorstX) >= 1.0f || std::fabs(InWorstHeight) >= 1.0f;
    return Printf("%-34s steps %4d  x %+6.2f px (step %d)  height %+6.2f px (step %d)  %s", Name.c_str(), InSamples, InWorstX,
                  InWorstXStep, InWorstHeight, InWorstHeightStep, bOver ? "OVER" : "under one pixel");
}

void AMorvekWebMoveTestActor::KeepWorst(float Difference, int32 Step, float& Worst, int32& WorstStep)
{
    if (std::fabs(Difference) > std::fabs(Worst))
    {
        Worst = Difference;
        WorstStep = Step;
    }
}

void AMorvekWebMoveTestActor::BeginPlay()
{
    Super::BeginPlay();
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    // The handler is set only when the running test is this one. On a timeout, the cases finished
    // so far are still written, followed by the FAIL line; the case in progress gets no line.
    if (Run.IsRunning() && Run.GetFamily().Switch == "MorvekWebMoveTest")
        Run.SetTimeoutHandler([this](const FString& Detail) {
            ResultLines.push_back(Printf("FAIL %s (%s)", FMorvekSelfTestRun::TimeoutSentence, Detail.c_str()));
            ++Failed;
            WriteResults();
        });
}

void AMorvekWebMoveTestActor::EndPlay(const EEndPlayReason::Type Reason)
{
    // The step hook and the timeout handler both capture this actor's plain pointer, so both must
    // be gone before the actor is.
    RemoveStepHook();
    FMorvekSelfTestRun::Get().ClearTimeoutHandler();
    Super::EndPlay(Reason);
}

bool AMorvekWebMoveTestActor::ReadCase(const FString& Name)
{
    const FString Folder = FPaths::Combine(FPaths::ProjectDir(), "SourceAssets/WebMovementRef");
    return FMorvekWebMoveCase::Read(Folder, Name, Case);
}

void AMorvekWebMoveTestActor::AddBox(const FVector& Centre, const FVector& HalfExtent)
{
    UBoxComponent* Box = NewObject<UBoxComponent>(this);
    Box->SetupAttachment(Root.Get());
    Box->InitBoxExtent(HalfExtent);
    Box->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
    Box->SetCollisionObjectType(ECC_WorldStatic);
    Box->SetCollisionResponseToAllChannels(ECR_Block);
    Box->SetHiddenInGame(true);
    Box->RegisterComponent();
    Box->SetWorldLocation(Centre);
}

void AMorvekWebMoveTestActor::InstallStepHook(AMorvekPlayerCharacter* Player, UMorvekMovementProfile* Profile)
{
    // Clears the hook on the earlier profile first, as HookedProfile remembers just one.
    RemoveStepHook();
    if (!Player || !Profile)
        return;
    TWeakObjectPtr<AMorvekPlayerCharacter> WeakPlayer(Player);
    Profile->StepHook = [this, WeakPlayer](int64 StepIndex) {
        // With CompareStart at 430, StepIndex 431 is step 1 of the script. Passing the step as
        // both First and Last applies the events of that step alone.
        const int32 Step = int32(StepIndex - CompareStart);
        if (AMorvekPlayerCharacter* P = WeakPlayer.Get())
            ApplyInputs(P, Step, Step);
    };
    HookedProfile = Profile;
}

void AMorvekWebMoveTestActor::RemoveStepHook()
{
    // The weak pointer lets this run after the profile is gone, and a second call finds nothing to
    // clear.
    if (UMorvekMovementProfile* Profile = HookedProfile.Get())
        Profile->StepHook = nullptr;
    HookedProfile = nullptr;
}

void AMorvekWebMoveTestActor::ApplyInputs(AMorvekPlayerCharacter* Player, int32 First, int32 Last)
{
    if (!Player)
        return;
    for (const FMorvekWebMoveEvent& Event : Case.Events)
    {
        // Step 0 and below come before the first step of the comparison: never applied.
        if (Event.Step < First || Event.Step > Last || Event.Step < 1)
            continue;
        // Releases go first so that a name in both lists of an event ends up pressed. Names not
        // listed here are ignored.
        for (const FString& Name : Event.Release)
        {
            if (Name == "left")
                bHeldLeft = false;
            else if (Name == "right")
                bHeldRight = false;
            else if (Name == "jump")
                Player->ReleaseJump();
            else if (Name == "dash")
                Player->ReleaseDash();
        }
        for (const FString& Name : Event.Press)
        {
            if (Name == "left")
                bHeldLeft = true;
            else if (Name == "right")
                bHeldRight = true;
            else if (Name == "jump")
                Player->PressJump();
            else if (Name == "dash")
                Player->PressDash();
            else if (Name == "attack")
                Player->PressAttack();
        }
    }
    // Set on each call, with or without an event, because left and right stay held between events.
    // Both held cancel out to 0; releasing right and pressing left in one event gives -1.
    Player->SetMoveInput(FVector2D((bHeldRight ? 1.0 : 0.0) - (bHeldLeft ? 1.0 : 0.0), 0.0));
}

void AMorvekWebMoveTestActor::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    LastDelta = DeltaSeconds;
    if (State == 9)
        return;
    UWorld* World = GetWorld();
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    UMorvekMovementProfile* Profile = Player ? Player->GetMovementProfile() : nullptr;
    // Nothing starts before the player, its profile and 3 s of world time are there; until then
    // each tick just reports what it waits for.
    if (!World || !Player || !Profile || World->GetTimeSeconds() < 3.0)
    {
        Run.SetWaiting("the start: a player character with a movement profile and 3 s of play");
        return;
    }
    UCharacterMovementComponent* Move = Player->GetCharacterMovement();
    const UCapsuleComponent* Capsule = Player->GetCapsuleComponent();
    const float Half = Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 0.0f;
    // Still zero during set-up, which is why the code there uses CourseOrigin itself; from the
    // next tick on this copy holds the real origin.
    const FVector O = CourseOrigin;

    if (State == 0)
    {
        UMorvekMovementProfile::SelectProfileByName(FName("Classic2D"));
        // Input from the real controls would mix with the scripted buttons, and an active boss
        // could disturb the player's path.
        if (APlayerController* PC = Player->GetController<APlayerController>())
            Player->DisableInput(PC);
        for (AMorvekBoss* Boss : TActorRange<AMorvekBoss>(World))
        {
            Boss->bAutoAttack = false;
            Boss->AggroRange = 0.0f;
            Boss->SetActorTickEnabled(false);
        }
        // The profile steps after this tick, so a sample's position and step count belong together.
        Profile->AddTickPrerequisiteActor(this);
        if (!bCourseBuilt)
        {
            const FVector P = Player->GetActorLocation();
            CourseOrigin = FVector(P.X - 60000.0, P.Y, P.Z + 9000.0);
            const float R = Capsule ? Capsule->GetScaledCapsuleRadius() : 0.0f;
            // The floor's centre is 100 below the origin and its half height is 100, so its top
            // lies exactly at the origin's height.
            AddBox(CourseOrigin + FVector(4000.0, 0.0, -100.0), FVector(9000.0, 600.0, 100.0));
            // The wall's right face is at 152 - R, so a capsule of radius R touches it with its
            // centre at 152 whatever R is. In art pixels that is a left edge of 152 / 4 - 6 = 32.
            AddBox(CourseOrigin + FVector(152.0 - R - 300.0, 0.0, 3000.0), FVector(300.0, 600.0, 3200.0));
            bCourseBuilt = true;
        }
        State = 1;
        return;
    }

    if (State == 1)
    {
        // The selected profile may not be in force yet, so no case starts until the exact model is
        // on.
        if (!Profile->bExact)
        {
            Run.SetWaiting("the exact movement model of the Classic2D profile");
            return;
        }
        // Starts from -1, so the first case is 0. A case that is filtered out or can't be read
        // leaves State at 1, and the next tick moves on to the one after it.
        ++CaseIndex;
        if (CaseIndex >= int32(CaseNames.size()))
        {
            WriteResults();
            return;
        }
        const FString& Name = CaseNames[size_t(CaseIndex)];
        FString Only;
        if (FParse::Value(FCommandLine::Get(), "WebMoveOnly=", Only) && !Str::EqualsIgnoreCase(Only, Name))
            return;
        Run.SetWaiting(Printf("case %s", Name.c_str()));
        if (!ReadCase(Name))
        {
            ResultLines.push_back(Printf("%-34s NOT READ", Name.c_str()));
            ++Failed;
            UE_LOG(LogMorvekWebMoveTest, Warning, "Case %s could not be read", Name.c_str());
            return;
        }
        // The previous script may have ended with buttons down; they must not leak into this case.
        Player->SetMoveInput(FVector2D(0.0, 0.0));
        Player->ReleaseJump();
        Player->ReleaseDash();
        bHeldLeft = bHeldRight = false;
        // A 26 px box standing on the floor at 336 has its top at 310. A StartY of 150 is thus 160
        // px up, a lift of 640 cm, and the player starts out falling.
        const float Lift = CmPerPixel * (310.0f - Case.StartY);
        // StartX is the left edge of a 12 px box while the actor's location is its centre, hence
        // the 24 cm (6 px). A StartX of 100 places the centre 424 cm from the origin.
        Player->PlaceAt(FVector(O.X + CmPerPixel * Case.StartX + 24.0, O.Y, O.Z + Half + Lift + GroundOffset), Case.Facing);
        if (Move)
            Move->SetMovementMode(Lift > 1.0f ? MOVE_Falling : MOVE_Walking);
        Profile->ResetState();
        SettleStart = Profile->StepCount;
        WorstX = WorstHeight = 0.0f;
        WorstXStep = WorstHeightStep = 0;
        Samples = 0;
        // Without a settle the hook must go in during this tick: the profile steps after it, so
        // waiting for the next tick would lose the inputs of the first steps.
        if (Case.SettleSteps < 1)
        {
            CompareStart = Profile->StepCount;
            State = 3;
            InstallStepHook(Player, Profile);
            return;
        }
        State = 2;
        return;
    }

    if (State == 2)
    {
        if (Profile->StepCount - SettleStart < Case.SettleSteps)
            return;
        // Measured once, from the first case that has settled on the ground, and then used to
        // place and compare the later ones. It replaces the assumed 2 cm, so the gap under the
        // capsule doesn't count as a height difference.
        if (!bGroundMeasured && Move && Move->IsMovingOnGround())
        {
            GroundOffset = float(Player->GetActorLocation().Z - Half - O.Z);
            bGroundMeasured = true;
        }
        // Taken from the present count, not SettleStart + SettleSteps: a frame can run several
        // steps and overshoot the settle, and the script's step 1 must be one the hook still sees.
        CompareStart = Profile->StepCount;
        State = 3;
        InstallStepHook(Player, Profile);
        return;
    }

    // State 3: comparing.
    const int64 D = Profile->StepCount - CompareStart;
    // D is also the index into Frames. At low frame rates it jumps by several steps, so only the
    // steps a tick lands on are compared, and Samples counts those.
    const int64 Count = int64(Case.Frames.size());
    if (D > 0 && D < Count)
    {
        const FVector P = Player->GetActorLocation();
        // Undoes the placement: 424 cm from the origin is 106 - 6 = 100 px.
        const float OursX = float(P.X - O.X) / CmPerPixel - 6.0f;
        // World height grows upward and feetY downward, hence the subtraction: feet 640 cm above
        // the floor give 336 - 160 = 176, the bottom of a 26 px box whose top is at 150.
        const float OursFeetY = FloorFeetY - float(P.Z - O.Z - Half - GroundOffset) / CmPerPixel;
        const FMorvekWebMoveFrame& Ref = Case.Frames[size_t(D)];
        KeepWorst(OursX - Ref.X, int32(D), WorstX, WorstXStep);
        KeepWorst(OursFeetY - Ref.FeetY, int32(D), WorstHeight, WorstHeightStep);
        ++Samples;
        // Columns: step, our x, reference x, our feetY, reference feetY, on wall, on ground,
        // horizontal speed, vertical speed. The factor 0.25 is 1 / CmPerPixel; its minus sign
        // turns the vertical speed to feetY's downward sense.
        if (FParse::Param(FCommandLine::Get(), "WebMoveTrace"))
            TraceLines.push_back(Printf("%d\t%.2f\t%.2f\t%.2f\t%.2f\t%d\t%d\t%.1f\t%.1f", int32(D), OursX, Ref.X, OursFeetY, Ref.FeetY,
                                        Profile->bOnWall ? 1 : 0, Move && Move->IsMovingOnGround() ? 1 : 0,
                                        Profile->Velocity2D.X * 0.25, Profile->VerticalSpeed * -0.25));
    }
    // Not an equality test, since a long frame can carry D past the last index; the case then ends
    // without a sample for that tick.
    if (D >= Count - 1)
    {
        const FString& Name = CaseNames[size_t(CaseIndex)];
        ResultLines.push_back(FormatCaseLine(Name, Samples, WorstX, WorstXStep, WorstHeight, WorstHeightStep));
        if (std::fabs(WorstX) >= 1.0f || std::fabs(WorstHeight) >= 1.0f)
            ++Failed;
        // The overall figures keep sizes only, so their sign is lost.
        OverallWorstX = std::max(OverallWorstX, std::fabs(WorstX));
        OverallWorstHeight = std::max(OverallWorstHeight, std::fabs(WorstHeight));
        // Removed before the next case is read, or the hook would apply that case's events while
        // it settles, counted from the old CompareStart.
        RemoveStepHook();
        Player->SetMoveInput(FVector2D(0.0, 0.0));
        if (!TraceLines.empty())
        {
            const FString Path = FMorvekSelfTestRun::SavedPath(Printf("WebMoveTest/trace_%s.txt", Name.c_str()));
            if (!FMorvekTestReport::WriteLines(TraceLines, "\n", Path))
                UE_LOG(LogMorvekWebMoveTest, Warning, "Could not write %s", Path.c_str());
            // Emptied even when the write failed, so that one case's rows don't end up in the next
            // one's trace.
            TraceLines.clear();
        }
        State = 1;
    }
}

void AMorvekWebMoveTestActor::WriteResults()
{
    // Both the timeout handler and the end of the last case come here; State 9 makes the first
    // call the only one that writes, and stops Tick as well.
    if (State == 9)
        return;
    State = 9;
    RemoveStepHook();
    std::vector<FString> Lines;
    Lines.push_back(Printf("Web movement comparison, profile Classic2D, frame time %.5f s. Differences in art pixels (4 cm), ours "
                           "minus the web's; step = the web step with the largest difference.",
                           LastDelta));
    Lines.insert(Lines.end(), ResultLines.begin(), ResultLines.end());
    Lines.push_back(Printf("WORST x %.2f px, height %.2f px", OverallWorstX, OverallWorstHeight));
    const bool bWritten = FMorvekTestReport::WriteLines(Lines, "\n", FMorvekSelfTestRun::SavedPath("WebMoveTest/results.txt"));
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    // The outcome, made of the file write and the failure count, is handed over before the exit is
    // requested.
    Run.Conclude(bWritten, Failed);
    Run.RequestExit();
}
