/*
 * Plays one scripted series on the player, driven by a frame counter. Tick waits for the player
 * and the start time, spends one tick taking his input away, then lets Frame choose both his moves
 * and the moments of the pictures. Frame rises at the end of a tick, after the series has used it.
 * The series end through Exit, which hands the list to Shots, and Tick does nothing while
 * Shots.bFinished is set.
 */
#include "SelfTests/MorvekPanCaptureActor.h"

#include "Boss/MorvekBoss.h"
#include "Player/AttackTiming.h"
#include "Player/CombatComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "SelfTests/IsPlainName.h"
#include "SelfTests/MorvekSelfTestRun.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Framework/ActorIterator.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"

DEFINE_LOG_CATEGORY_STATIC(LogMorvekPanCapture);

MORVEK_IMPLEMENT_CLASS(AMorvekPanCaptureActor, CLASS_None) {}

AMorvekPanCaptureActor::AMorvekPanCaptureActor()
{
    PrimaryActorTick.bCanEverTick = true;
}

AMorvekPanCaptureActor::ESeries AMorvekPanCaptureActor::SeriesFor(const FString& CommandLine)
{
    if (FParse::Param(CommandLine, "PanCaptureCut"))
        return ESeries::Cut;
    if (FParse::Param(CommandLine, "PanCaptureMoves"))
        return ESeries::Moves;
    if (FParse::Param(CommandLine, "PanCaptureWalk"))
        return ESeries::Walk;
    return ESeries::Pan;
}

const char* AMorvekPanCaptureActor::DefaultName(ESeries Series)
{
    switch (Series)
    {
    case ESeries::Cut: return "cut";
    case ESeries::Moves: return "moves";
    case ESeries::Walk: return "walk";
    // Pan leaves the switch so that the return below also serves a value outside the enumerators.
    case ESeries::Pan: break;
    }
    return "pan";
}

FString AMorvekPanCaptureActor::SeriesName(const FString& CommandLine, ESeries Series)
{
    FString Given;
    if (!FParse::Value(CommandLine, "PanCaptureName=", Given) || Given.empty())
        return DefaultName(Series);
    if (IsPlainName(Given))
        return Given;
    // Tick asks for the name again on every tick, so without this flag a refused name would fill
    // the log.
    if (!bWarnedName)
    {
        bWarnedName = true;
        UE_LOG(LogMorvekPanCapture, Warning, "PanCaptureName=%s is not one plain name (letters, digits, '_', '.', '-'): using %s",
               Given.c_str(), DefaultName(Series));
    }
    return DefaultName(Series);
}

void AMorvekPanCaptureActor::TakePoseShot(const FString& Pose)
{
    Shots.Take(Printf("PanCapture/%s_%s.png", Name.c_str(), Pose.c_str()), false);
}

void AMorvekPanCaptureActor::Exit()
{
    Shots.Finish("PanCapture/shots.txt");
}

void AMorvekPanCaptureActor::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    const UWorld* World = GetWorld();
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    FMorvekSelfTestRun& Run = FMorvekSelfTestRun::Get();
    if (!World || Shots.bFinished)
        return;
    const FString& CommandLine = FCommandLine::Get();
    float After = 8.0f;
    if (!Run.ReadSwitch("PanCaptureAfter=", 0, 3600, After))
        return;
    if (!Player || World->GetTimeSeconds() < After)
    {
        Run.SetWaiting(Printf("the start: %s and %.1f s of play", Player ? "the player" : "no player character yet", After));
        return;
    }
    const ESeries Series = SeriesFor(CommandLine);
    Name = SeriesName(CommandLine, Series);
    // Frame starts at -1. The first ready tick only disables the input and returns before the
    // increment, so frame 0 of the series falls on the next tick.
    if (Frame < 0)
    {
        Frame = 0;
        if (APlayerController* PC = Player->GetController<APlayerController>())
            Player->DisableInput(PC);
        return;
    }
    Run.SetWaiting(Printf("%s series, frame %d", Name.c_str(), Frame));
    switch (Series)
    {
    case ESeries::Cut:
    {
        URealityComponent* Reality = Player->Reality.Get();
        // Asked for once, on frame 0. Without a Reality component bShifting stays false, and the
        // series ends at frame 31 with no pictures.
        if (Frame == 0 && Reality)
            Reality->RequestShift(ERealityMode::FirstPerson3D);
        const float Weight = AMorvekPlayerCharacter::GetSideViewWeight(this);
        const bool bShifting = Reality && Reality->bShifting;
        // The weight limits leave out the frames close to either view. CutShots rises only with a
        // picture, so the numbers have no gaps, and after number 7 the rest of the shift goes by
        // without pictures.
        if (bShifting && Weight > 0.08f && Weight < 0.92f && CutShots < 8)
            Shots.Take(Printf("PanCapture/%s_%d.png", Name.c_str(), CutShots++), false);
        // The shift counts as over only after frame 30, which gives the request of frame 0 time to
        // show in bShifting.
        if (Frame > 30 && !bShifting)
        {
            Exit();
            return;
        }
        break;
    }
    case ESeries::Moves:
        RunMoves(*Player);
        // RunMoves calls Exit itself at frame 330, so the tick stops here before the counter moves
        // on.
        if (Shots.bFinished)
            return;
        break;
    case ESeries::Walk:
        Player->SetMoveInput(FVector2D(1.0, 0.0));
        // Every fourth frame from 12 to 40 is taken: frame 12 gives number 0, frame 20 number 2
        // and frame 40 number 7.
        if (Frame >= 12 && Frame <= 40 && (Frame - 12) % 4 == 0)
            Shots.Take(Printf("PanCapture/%s_%d.png", Name.c_str(), (Frame - 12) / 4), false);
        if (Frame >= 50)
        {
            Exit();
            return;
        }
        break;
    case ESeries::Pan:
        // Moved directly and without a sweep, before the picture of the same frame. By frame 20
        // this line has run 21 times, 27.3 cm in all, and frames 20 to 27 give numbers 0 to 7.
        Player->SetActorLocation(Player->GetActorLocation() + FVector(1.3, 0.0, 0.0), false, nullptr, ETeleportType::TeleportPhysics);
        if (Frame >= 20 && Frame <= 27)
            Shots.Take(Printf("PanCapture/%s_%d.png", Name.c_str(), Frame - 20), false);
        if (Frame >= 34)
        {
            Exit();
            return;
        }
        break;
    }
    ++Frame;
}

// Frame is the whole timeline: a press or release sits on a fixed frame and its pictures a few
// frames later. Moving an input means moving its pictures by the same amount. The counts are
// ticks, not seconds, so another frame rate can catch other poses.
void AMorvekPanCaptureActor::RunMoves(AMorvekPlayerCharacter& Player)
{
    if (Frame == 0)
    {
        // The bosses are silenced for the rest of the series, so that no blow of theirs breaks
        // into the script.
        for (AMorvekBoss* Boss : TActorRange<AMorvekBoss>(GetWorld()))
        {
            Boss->bAutoAttack = false;
            Boss->AggroRange = 0.0f;
            Boss->SetActorTickEnabled(false);
        }
        MovesStart = Player.GetActorLocation();
    }
    switch (Frame)
    {
    case 10: Player.PressJump(); break;
    case 14: TakePoseShot("jump_up"); break;
    case 28: TakePoseShot("jump_top"); break;
    case 40: TakePoseShot("fall"); break;
    case 47: TakePoseShot("land"); break;
    case 50: Player.ReleaseJump(); break;
    case 70: Player.PressAttack(); break;
    case 71: TakePoseShot("atk1_windup"); break;
    case 75: TakePoseShot("atk1_live"); break;
    case 80: TakePoseShot("atk1_recover_a"); break;
    case 84: TakePoseShot("atk1_recover_b"); break;
    // The second attack keeps the spacing of the first: pictures 1, 5 and 10 frames after the
    // press, as with 71, 75 and 80 after 70.
    case 92: Player.PressAttack(); break;
    case 93: TakePoseShot("atk2_windup"); break;
    case 97: TakePoseShot("atk2_live"); break;
    case 102: TakePoseShot("atk2_recover_a"); break;
    case 130: Player.PressDash(); break;
    case 132: Player.ReleaseDash(); break;
    case 133: TakePoseShot("dash_a"); break;
    case 137: TakePoseShot("dash_b"); break;
    case 141: TakePoseShot("dash_end"); break;
    // Held for 30 frames: 173 catches the raise, 190 the held guard, and 203 the recovery after
    // the release at 200.
    case 170: Player.PressParry(); break;
    case 173: TakePoseShot("parry_raise"); break;
    case 190: TakePoseShot("guard"); break;
    case 200: Player.ReleaseParry(); break;
    case 203: TakePoseShot("parry_recover"); break;
    case 230:
        if (UCombatComponent* Combat = Player.Combat.Get())
        {
            // With the bosses switched off, the blow is made by hand and has no attacker.
            // Parryable is cleared so that it cannot be answered by a parry.
            FAttackTiming Blow;
            Blow.Parryable = false;
            Combat->ResolveIncomingBlow(&Blow, nullptr, 0.1f);
        }
        break;
    case 236: TakePoseShot("hurt"); break;
    case 260:
        // Only Y comes from where the series began; X and Z are fixed, so the wall pictures need a
        // level with a wall at that place. The input to the right stays on until frame 280,
        // through the slide and the kick.
        Player.PlaceAt(FVector(4413.0, MovesStart.Y, 760.0), 1.0f);
        Player.SetMoveInput(FVector2D(1.0, 0.0));
        break;
    case 272: TakePoseShot("wall_slide"); break;
    case 274: Player.PressJump(); break;
    case 277: TakePoseShot("wall_kick"); break;
    case 280:
        Player.ReleaseJump();
        Player.SetMoveInput(FVector2D(0.0, 0.0));
        break;
    case 330: Exit(); break;
    default: break;
    }
}
