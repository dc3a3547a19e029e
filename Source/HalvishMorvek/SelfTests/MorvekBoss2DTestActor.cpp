/*
 * Runs the boss's 2D self-test as a chain of numbered steps driven by Tick. Setup waits for the
 * player and the boss, turns off the boss's own behaviour, then enters step 1 for the test or step
 * 100 for the pictures. A step waits on the world time since it began, reads or changes the scene,
 * and hands over through NextStep; steps 1 to 6 run in order, because each leaves the scene as the
 * next one needs it. Verdicts gather in Lines, Passed and Failed until WriteResults saves them,
 * sets Step to 999 and asks for the exit, after which Tick does nothing.
 */
#include "SelfTests/MorvekBoss2DTestActor.h"

#include "SelfTests/FindFightBoss.h"
#include "SelfTests/MorvekSelfTestRun.h"

#include "Boss/MorvekBoss.h"
#include "Boss/MorvekBossSprite.h"
#include "Boss/MorvekBossSpriteData.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Scenes/MorvekGameViewport.h"

#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Log.h"
#include "Core/Paths.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"

#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekBoss2DTest);

MORVEK_IMPLEMENT_CLASS(AMorvekBoss2DTestActor, CLASS_None)
{
}

namespace
{
// Both limits are compared with the world's clock, not with the time since this actor began, so
// seconds the world ran before that count too.
constexpr float RunLimitSeconds = 150.0f;
constexpr float SetupLimitSeconds = 20.0f;
// StepLive waits for the first two hits of this attack; one with fewer than two hits would leave
// bFlagB false and fail the step.
constexpr const char* LiveAttackID = "B01_sheltering_sweep";
}

AMorvekBoss2DTestActor::AMorvekBoss2DTestActor()
{
    PrimaryActorTick.bCanEverTick = true;
    // A late tick group, so that values compared within one tick, such as the sprite's stored
    // weight and the player's weight in step 2, are already those of this frame.
    PrimaryActorTick.TickGroup = TG_PostUpdateWork;
}

void AMorvekBoss2DTestActor::BeginPlay()
{
    Super::BeginPlay();
    // The run object keeps the handler, so it holds a weak pointer: a timeout that comes after the
    // actor is gone finds null and does nothing.
    TWeakObjectPtr<AMorvekBoss2DTestActor> Weak(this);
    FMorvekSelfTestRun::Get().SetTimeoutHandler([Weak](const FString& Detail) {
        if (AMorvekBoss2DTestActor* Test = Weak.Get(); Test && Test->Step != 999)
        {
            Test->Check(false, Printf("%s (%s)", FMorvekSelfTestRun::TimeoutSentence, Detail.c_str()));
            Test->WriteResults();
        }
    });
}

void AMorvekBoss2DTestActor::EndPlay(const EEndPlayReason::Type Reason)
{
    FMorvekSelfTestRun::Get().ClearTimeoutHandler();
    Super::EndPlay(Reason);
}

FString AMorvekBoss2DTestActor::GetFolder() const
{
    return FMorvekSelfTestRun::SavedPath(bShotsOnly ? "Boss2DShots" : "Boss2DTest");
}

void AMorvekBoss2DTestActor::Check(bool bOk, const FString& Text)
{
    Lines.push_back(Printf("%s  %s", bOk ? "PASS" : "FAIL", Text.c_str()));
    // Both counters are int32 members, so the conditional yields the member itself and the
    // increment is not lost on a copy.
    ++(bOk ? Passed : Failed);
}

void AMorvekBoss2DTestActor::Note(const FString& Text)
{
    Lines.push_back(Text);
}

void AMorvekBoss2DTestActor::WriteResults()
{
    if (Step == 999)
        return;
    // Set before the writing starts; with the test above it, this makes a second call, for
    // instance from the timeout handler, return without touching the file.
    Step = 999;
    const FString Folder = GetFolder();
    IFileManager::Get().MakeDirectory(Folder, true);
    FString Text;
    for (const FString& Line : Lines)
        Text += Line + "\n";
    const FString Summary = Printf("RESULT %d passed, %d failed", Passed, Failed);
    Text += Summary + "\n";
    const FString Path = FPaths::Combine(Folder, "results.txt");
    const bool bWritten = FFileHelper::SaveStringToFile(Text, Path);
    if (!bWritten)
        UE_LOG(LogMorvekBoss2DTest, Error, "Boss 2D test: cannot write %s", Path.c_str());
    UE_LOG(LogMorvekBoss2DTest, Display, "Boss 2D test: %s", Summary.c_str());
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    // The write result goes along with the failure count, since a count of 0 alone would not show
    // that the results file is lacking.
    Run.Conclude(bWritten, Failed);
    Run.RequestExit();
}

bool AMorvekBoss2DTestActor::FeetShareHolds(float FarShare, float NearShare)
{
    // Far 0.80 with near 0.82 holds; near 0.84 has moved too far, and 0.92 with 0.94 fails on the
    // bottom limit although the two are close. The test for a far share above 0 turns away the -1
    // of a failed measurement, as two of those would otherwise agree.
    return FarShare > 0.0f && std::abs(NearShare - FarShare) < 0.03f && NearShare < 0.93f;
}

// Restarts the step's clock: Tick hands each step E = T - StepTime, so a step entered at 12.0 s
// sees an E of 1.5 at 13.5 s.
void AMorvekBoss2DTestActor::NextStep(int32 NewStep, float T)
{
    Step = NewStep;
    StepTime = T;
}

float AMorvekBoss2DTestActor::MeasureFeetShare(const AMorvekPlayerCharacter& Pawn) const
{
    const APlayerController* PC = Cast<APlayerController>(Pawn.GetController());
    const FIntPoint Size = FMorvekGameViewport::GetSize();
    // The height test also keeps the division below from dividing by zero.
    if (!PC || Size.Y < 1)
        return -1.0f;
    // The actor's location is the middle of the capsule, so half its height is taken off to reach
    // the feet. A screen Y of 810 in a view 1080 high gives 0.75, with 0 at the top edge.
    const FVector At = Pawn.GetActorLocation();
    FVector2D Screen(0.0, 0.0);
    if (!PC->ProjectWorldLocationToScreen(FVector(At.X, At.Y, At.Z - Pawn.GetScaledCapsuleHalfHeight()), Size, Screen))
        Screen.Y = 0.0;
    return float(Screen.Y / double(Size.Y));
}

void AMorvekBoss2DTestActor::TakeShot(const FString& FileName) const
{
    // A request that fails is not reported: the pictures are for people, not for the verdict.
    (void)FMorvekSelfTestRun::RequestShot(FPaths::Combine(GetFolder(), FileName), false);
}

void AMorvekBoss2DTestActor::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    UWorld* World = GetWorld();
    if (!World || Step == 999)
        return;
    const float T = float(World->GetTimeSeconds());
    FFound F;
    F.Pawn = AMorvekPlayerCharacter::Get(this);
    F.Reality = F.Pawn ? F.Pawn->Reality.Get() : nullptr;
    F.Boss = FindFightBoss(this);
    F.Sprite = F.Boss ? Cast<UMorvekBossSprite>(F.Boss->FindComponentByClass(UMorvekBossSprite::StaticClass())) : nullptr;
    FMorvekSelfTestRun::Get().SetWaiting(Printf("step %d", Step));
    // Stands before the steps are chosen, so a step whose condition never comes true still ends
    // with a verdict, in both modes.
    if (T > RunLimitSeconds)
    {
        Check(false, Printf("run: finished in time (stuck at step %d)", Step));
        WriteResults();
        return;
    }
    // Setup copes with objects that are not there yet, so it runs ahead of the null test below.
    // Later steps dereference all four pointers and rely on that test.
    if (Step == 0)
    {
        StepSetup(F, T);
        return;
    }
    if (!F.Pawn || !F.Reality || !F.Boss || !F.Sprite)
    {
        // They were there at setup; a world that loses them cannot go on.
        Check(false, Printf("run: the player and Morvek stay in the scene (lost at step %d)", Step));
        WriteResults();
        return;
    }
    const float E = T - StepTime;
    if (Step >= 100)
        RunShotStep(F, T, E);
    else
        RunTestStep(F, T, E);
}

void AMorvekBoss2DTestActor::StepSetup(const FFound& F, float T)
{
    // Goes on from 5 s as soon as these three exist, and gives up after 20 s. The sprite is not
    // waited for, because its absence gets a verdict of its own.
    if (T < 5.0f || !F.Pawn || !F.Reality || !F.Boss)
    {
        if (T > SetupLimitSeconds)
        {
            Check(false, "setup: boss scene with a player and Morvek");
            WriteResults();
        }
        return;
    }
    AMorvekBoss& Boss = *F.Boss;
    // She must keep her place and attack only when told to: the player is placed by distances from
    // her, and the live steps time the attack they started themselves.
    Boss.bAutoAttack = false;
    Boss.bHopAround = false;
    Boss.bChasePlayer = false;
    Boss.bSpeaks = false;
    Check(F.Sprite != nullptr, "setup: Morvek carries the 2D sprite component");
    const bool bLoaded = F.Sprite && F.Sprite->bReady;
    Check(bLoaded, "setup: the sprite's data, atlas and material loaded");
    if (!bLoaded)
    {
        WriteResults();
        return;
    }
    F.Reality->SetModeImmediate(ERealityMode::Side2D);
    if (bShotsOnly)
    {
        F.Pawn->PlaceAt(FVector(Boss.GetActorLocation().X - 320.0, 0.0, F.Pawn->GetActorLocation().Z), 1.0f);
        // Without input a stray key cannot walk the player out of the pictures.
        if (APlayerController* PC = Cast<APlayerController>(F.Pawn->GetController()))
            F.Pawn->DisableInput(PC);
        // The player stands in reach of the live attacks for the pictures: she must not die and
        // open the death screen, which slows and then stops the world. Run only, never saved.
        if (UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this))
            Flow->SetGodMode(true);
        BuildShotList();
        NextStep(100, T);
        return;
    }
    RunDataChecks();
    NextStep(1, T);
}

void AMorvekBoss2DTestActor::RunTestStep(const FFound& F, float T, float E)
{
    AMorvekBoss& Boss = *F.Boss;
    UMorvekBossSprite& Sprite = *F.Sprite;
    URealityComponent& Reality = *F.Reality;
    const float Weight = AMorvekPlayerCharacter::GetSideViewWeight(this);
    switch (Step)
    {
    case 1:
    {
        if (E < 1.5f)
            return;
        FString AnimName;
        Sprite.GetCurrentAnimName(AnimName);
        const int32 Cards = Sprite.CountVisibleCards();
        Check(Weight >= 0.999f, Printf("side view: the pixel-art share is 1 (%.3f)", Weight));
        Check(Sprite.IsDrawingFrame() && Cards >= 1,
              Printf("side view: her sprite is drawn (%s frame %d, %d cards)", AnimName.c_str(), Sprite.CurrentFrame, Cards));
        Check(Sprite.bFigureHidden, "side view: her 3D figure is hidden");
        const float FeetZ = Boss.GetFeetZ();
        // The 4.5 cm allowed is just over one sheet pixel of 4 cm.
        Check(std::abs(float(Sprite.Anchor.Z) - FeetZ) <= 4.5f,
              Printf("side view: her feet on the floor (sprite %.1f, floor %.1f)", Sprite.Anchor.Z, FeetZ));
        // At 4 cm per sheet pixel these bounds stand for a picture between 75 and 275 pixels high
        // above her feet.
        Check(Sprite.BodyTopCm > 300.0f && Sprite.BodyTopCm < 1100.0f,
              Printf("side view: drawn at 4 cm per sheet pixel (top of the picture %.0f cm above her feet)", Sprite.BodyTopCm));
        Reality.RequestShift(ERealityMode::FirstPerson3D);
        bFlagA = false;
        NextStep(2, T);
        return;
    }
    case 2:
    case 3:
    {
        // Both cuts share this code, step 2 towards 3D and step 3 back to the side view.
        const ERealityMode Target = Step == 2 ? ERealityMode::FirstPerson3D : ERealityMode::Side2D;
        // Has to be sampled here, ahead of the returns below, because the sprite is no longer
        // drawn once the shift to 3D is over. One tick with matching shares is enough.
        if (Step == 2 && Reality.bShifting && Sprite.IsDrawingFrame() && std::abs(Sprite.SideViewWeight - Weight) <= 0.001f)
            bFlagA = true;
        if (Reality.Mode != Target)
        {
            // Asks again if the shift has neither happened nor begun after a second, so one
            // request without effect does not hold the test up.
            if (E > 1.0f && !Reality.bShifting)
                Reality.RequestShift(Target);
            return;
        }
        if (Reality.bShifting || E < 1.5f)
            return;
        const int32 Cards = Sprite.CountVisibleCards();
        if (Step == 2)
        {
            Check(bFlagA, "cut: the sprite dissolves by the same share as the player's sprite");
            Check(Weight <= 0.001f, "3D: the pixel-art share is 0");
            Check(!Sprite.IsDrawingFrame() && Cards == 0, "3D: no sprite card is drawn");
            Check(!Sprite.bFigureHidden, "3D: her 3D figure is shown");
            Reality.RequestShift(ERealityMode::Side2D);
            NextStep(3, T);
            return;
        }
        Check(Sprite.IsDrawingFrame() && Sprite.bFigureHidden, "side view again: sprite drawn, 3D figure hidden");
        const bool bStarted = Boss.StartAttackByID(LiveAttackID);
        Check(bStarted, Printf("live: B01 starts (%d)", bStarted ? 1 : 0));
        // From here the two flags stand for the first and second hit seen by StepLive.
        bFlagA = false;
        bFlagB = false;
        NextStep(4, T);
        return;
    }
    case 4:
        StepLive(F, T, E);
        return;
    case 5:
    case 6:
    {
        if (E < 4.0f)
            return;
        const float Share = MeasureFeetShare(*F.Pawn);
        // Step 5 measures from the 2200 cm that StepLive left between them, then moves the player
        // to 400 cm; step 6 measures again and compares. Each waits 4 s first so the view can
        // settle.
        if (Step == 5)
        {
            FarFeetShare = Share;
            F.Pawn->PlaceAt(FVector(Boss.GetActorLocation().X - 400.0, 0.0, F.Pawn->GetActorLocation().Z), 1.0f);
            NextStep(6, T);
            return;
        }
        const FIntPoint Size = FMorvekGameViewport::GetSize();
        Check(FeetShareHolds(FarFeetShare, Share),
              Printf("fight view: the player's feet stay where they are as she comes close, clear of the bottom edge "
                     "(22 m off %.2f of the height, 4 m off %.2f, %dx%d)",
                     FarFeetShare, Share, Size.X, Size.Y));
        WriteResults();
        return;
    }
    default:
        Check(false, Printf("run: a step of the test (step %d is none)", Step));
        WriteResults();
        return;
    }
}

void AMorvekBoss2DTestActor::StepLive(const FFound& F, float T, float E)
{
    AMorvekBoss& Boss = *F.Boss;
    UMorvekBossSprite& Sprite = *F.Sprite;
    FMorvekBossAnimTimeline Timeline;
    if (Boss.GetAnimTimeline(Timeline, false))
    {
        const std::vector<FAttackHit>& Hits = Boss.CurrentAttack.Hits;
        const float Now = Timeline.TimeSeconds;
        for (int32 I = 0; I < 2 && I < int32(Hits.size()); ++I)
        {
            bool& bSeen = I == 0 ? bFlagA : bFlagB;
            const float H = Hits[size_t(I)].TimeSeconds;
            // A hit at 1.20 s is judged on the first tick from 1.20 s up to, but not including,
            // 1.25 s. If no tick falls in that window, the flag stays false and the check at the
            // end of the step fails.
            if (bSeen || Now < H || Now >= H + 0.05f)
                continue;
            FString AnimName;
            Sprite.GetCurrentAnimName(AnimName);
            Check(Sprite.bCurrentOnStrikeFrame && Sprite.IsDrawingFrame(),
                  Printf("live: B01 hit %d at %.2f s shows its strike frame (%s %d at %.3f s)", I, H, AnimName.c_str(),
                         Sprite.CurrentFrame, Now));
            // Set whatever the verdict was, so each hit is counted once.
            bSeen = true;
        }
    }
    // Idle counts only after the first second, which gives the attack time to leave that state;
    // the 8 s limit ends the step if she does not return to it.
    if ((Boss.GetState() == EBossState::Idle && E > 1.0f) || E > 8.0f)
    {
        Check(bFlagA && bFlagB, "live: both B01 hits were seen");
        F.Pawn->PlaceAt(FVector(Boss.GetActorLocation().X - 2200.0, 0.0, F.Pawn->GetActorLocation().Z), 1.0f);
        NextStep(5, T);
    }
}
