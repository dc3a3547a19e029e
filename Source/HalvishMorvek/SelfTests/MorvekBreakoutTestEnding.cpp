// The ending test: in the scene "Boss" it watches the false victory (the music, the crabs, the
// music box's notes, the break, the black, her last line and the ribbons over it) by the ending
// director's clock; in "Credits" it walks the player through the words, cuts into 3D and back,
// cuts a word, walks to the far end and watches the hand-over to the end card.

#include "SelfTests/MorvekBreakoutTest.h"

#include "SelfTests/MorvekBreakoutRunState.h"
#include "SelfTests/MorvekRibbonJudge.h"

#include "Audio/MorvekAudio.h"
#include "Boss/MorvekBoss.h"
#include "Cinematics/MorvekEndingDirector.h"
#include "Credits/MorvekCreditWord.h"
#include "Credits/MorvekCreditsScene.h"
#include "Dialogue/MorvekDialogueSubsystem.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Overlays/MorvekDreamShift.h"
#include "Player/CutSeam.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Scenes/MorvekSceneHost.h"
#include "UI/MorvekUIDirector.h"

#include "Core/Strings.h"
#include "Framework/Controller.h"
#include "Framework/ActorIterator.h"
#include "Framework/World.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace
{
// Seconds on the ending director's clock, in rising order because just the next entry is compared.
// Times can be added freely: the count below is worked out from the array.
constexpr float EndingShotSeconds[] = {2.4f,  3.7f,  4.25f, 6.5f, 9.9f, 10.53f, 11.31f, 11.95f, 12.25f, 12.95f, 13.4f,
                                       13.75f, 13.95f, 14.5f, 14.7f, 15.7f, 17.0f, 18.4f, 19.4f, 20.3f, 21.0f};
constexpr int32 EndingShotCount = int32(sizeof(EndingShotSeconds) / sizeof(EndingShotSeconds[0]));
const FName FalseVictoryLine("Boss.FalseVictory");

int32 ShiftCountOf(const UObject* Context)
{
    const UMorvekDreamShift* Shift = UMorvekDreamShift::Get(Context);
    return Shift ? Shift->ShiftCount : 0;
}

// Cues nobody has played and a missing audio object both give 0, so the callers compare against
// zero or an earlier count.
int32 PlayCountOf(const UObject* Context, const char* Cue)
{
    const UMorvekAudio* Audio = UMorvekAudio::Get(Context);
    return Audio ? Audio->GetPlayCount(FName(Cue)) : 0;
}

// A missing UI director gives false, so a check for a hidden HUD fails instead of passing because
// there is no HUD at all.
bool HudHidden(const UObject* Context)
{
    const AMorvekUIDirector* UI = AMorvekUIDirector::Get(Context);
    return UI && !UI->IsHudVisible();
}

// False while a shift is still running. The credits steps that wait on this therefore go on when
// the change is finished, not when it starts.
bool InMode(const AMorvekPlayerCharacter& Player, ERealityMode Mode)
{
    const URealityComponent* Reality = Player.Reality.Get();
    return Reality && Reality->Mode == Mode && !Reality->bShifting;
}

// A null boss gives false. A check that a line is absent must therefore test the boss first, or it
// would pass with nobody there.
bool InLog(const AMorvekBoss* Boss, const char* Line)
{
    return Boss && std::find(Boss->LineLog.begin(), Boss->LineLog.end(), FName(Line)) != Boss->LineLog.end();
}

// The director works out the ribbons for whatever time is passed in, so this can be asked about
// any moment. The brightness and the wiggle are dropped.
float RibbonIn(const AMorvekEndingDirector& Director, float T)
{
    float In = 0.0f, Brightness = 0.0f, Wiggle = 0.0f;
    Director.GetRibbonState(T, In, Brightness, Wiggle);
    return In;
}

// Compares the whole word without regard to case, so "Thank" counts and "Thanks" does not. The
// letters go through unsigned char because toupper is undefined for negative values.
bool IsBigWord(const FString& Text)
{
    FString Upper = Text;
    std::transform(Upper.begin(), Upper.end(), Upper.begin(), [](unsigned char C) { return char(std::toupper(C)); });
    return Upper == "MORVEK" || Upper == "THANK" || Upper == "YOU";
}

AMorvekEndingDirector* FindDirector(UWorld* World)
{
    if (!World)
        return nullptr;
    for (TActorIterator<AMorvekEndingDirector> It(World); It; ++It)
        if (IsValid(*It))
            return *It;
    return nullptr;
}

// Presses attack once at the start of every Period seconds of the step's clock.
bool PressDue(float StepClock, float Period)
{
    // The window is 0.03 s wide at the start of each period: with 0.7 it is open from 0 to 0.03,
    // from 0.70 to 0.73 and so on.
    return std::fmod(StepClock, Period) < 0.03f;
}
}

// Used by the credits steps, which expect their clock and SubStep to start from zero.
// RunFalseVictory must not use it: there SubStep counts pictures, and a reset would take them all
// again.
void AMorvekBreakoutTest::NextEndingStep()
{
    ++Step;
    StepClock = 0.0f;
    SubStep = 0;
}

// Steps 0 to 7 follow the director's clock. In each step a return means it is too early and the
// same step is tried on the next call, while a break falls through to the increment at the end. So
// one call finishes at most one step, and the checks come in story order.
void AMorvekBreakoutTest::RunFalseVictory()
{
    UWorld* World = GetWorld();
    FMorvekBreakoutRunState& Run = FMorvekBreakoutRunState::Get();
    AMorvekEndingDirector* Director = FindDirector(World);
    if (!bEndingFirstDone)
    {
        bEndingFirstDone = true;
        Check(Director != nullptr, "the boss scene has the false victory waiting");
        if (!Director)
        {
            WriteResults();
            return;
        }
    }
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    // Nothing is timed until the director has started. A missing director was already reported by
    // the first call.
    if (!Director || !Player || !Director->bStarted || Run.bFinished)
        return;
    const AMorvekEndingDirector& D = *Director;
    const float T = D.ClockSeconds;
    // One picture per call, whatever the step. The padded name keeps the files in order: 2.4 gives
    // ending_02.40s.
    if (SubStep < EndingShotCount && T >= EndingShotSeconds[SubStep])
    {
        TakeShot(Printf("ending_%05.2fs", EndingShotSeconds[SubStep]));
        ++SubStep;
    }
    const int32 Notes = int32(D.NoteSeconds.size());
    const float LineStart = D.BlackSeconds + D.LineAfterBlackSeconds;
    AMorvekBoss* Boss = D.Boss.Get();
    if (Boss && !IsValid(Boss))
        Boss = nullptr;
    const UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this);
    // The boss scene's steps keep their own once-state in Step; SubStep is the shot index here.
    switch (Step)
    {
    case 0:
        if (T < 1.0f)
            return;
        Check(PlayCountOf(this, "music_false_victory") > 0, "the false-victory music plays as she falls");
        Check(Player->GetHolder() == Director, "the player watches: the pawn is held");
        Check(HudHidden(this), "the HUD is away during the false victory");
        // The baseline is taken one second in, ahead of the music box. The later steps expect one
        // more shift for each note and another for the break.
        Run.RecordedShiftCount = ShiftCountOf(this);
        break;
    case 1:
        if (T < D.PlateSeconds - 0.1f)
            return;
        // A count of zero is refused, since 0 of 0 crabs would otherwise pass as all of them.
        Check(D.CrabCount > 0 && D.CrabsUp == D.CrabCount, "every small crab has come up round the player before the picture",
              Printf("%d of %d", D.CrabsUp, D.CrabCount));
        Check(InMode(*Player, ERealityMode::Side2D), "the false victory is watched in the 2D side view");
        break;
    case 2:
    {
        if (T < D.BreakSeconds - 0.15f)
            return;
        // Compared with the length of NoteSeconds, so the check follows the director's own list of
        // notes and not a fixed number.
        Check(D.NotesPlayed == Notes && !D.bBroken, "the three notes of the music box have sounded and nothing has broken yet",
              Printf("%d notes at %.2fs", D.NotesPlayed, T));
        Check(ShiftCountOf(this) == Run.RecordedShiftCount + Notes, "each note brought a flicker of the dream shift: the hint at the lie");
        // The ribbons are judged as a function of time, not by what is on screen now. The judge
        // gets the moments of the notes and the break plus a callback, and can ask for times
        // before or after the present one.
        const std::vector<float> Moments = FMorvekRibbonJudge::Moments(D.NoteSeconds, D.BreakSeconds);
        FString Detail;
        const bool bDarting = FMorvekRibbonJudge::JudgeDarting(
            Moments,
            [&D](float At, float& In, float& Wiggle) {
                float Brightness = 0.0f;
                D.GetRibbonState(At, In, Brightness, Wiggle);
            },
            Detail);
        Check(bDarting, "with each note and crack the 4D ribbons dart further in and writhe harder, and most of all at the break", Detail);
        // Here the callback gives the ribbons' turning clock instead of their reach. The silence,
        // leave and line times are passed along so that the judge can also cover the stretch where
        // they withdraw.
        const bool bTurning = FMorvekRibbonJudge::JudgeTurning(
            Moments, [&D](float At) { return D.GetRibbonClock(At); }, D.RibbonLurchSeconds, D.SilenceSeconds, D.LeaveSeconds, LineStart,
            Detail);
        Check(bTurning,
              "their turning in four dimensions lurches on and speeds up with each note and crack, more each time, never jumps, "
              "and runs backwards while they withdraw",
              Detail);
        break;
    }
    case 3:
        if (T < D.BreakSeconds + 0.1f)
            return;
        Check(D.bBroken, "everything breaks where the music box breaks", Printf("%.2fs, the break is at %.2fs", T, D.BreakSeconds));
        Check(ShiftCountOf(this) == Run.RecordedShiftCount + Notes + 1, "the dream shift plays at the break");
        break;
    case 4:
    {
        // The line must still be unsaid 0.35 s into the black, so LineAfterBlackSeconds has to
        // stay longer than that or this step fails.
        if (T < D.BlackSeconds + 0.35f)
            return;
        Check(InLog(Boss, "Boss.Fall"), "she cried out as she fell (Boss.Fall), as before");
        // The boss is tested first because InLog also gives false for a null boss, which would
        // look like a line not said.
        Check(Boss && !D.bLineSaid && !Boss->bFalseVictoryLineSaid && !InLog(Boss, "Boss.FalseVictory"),
              "she did not say \"There. You won.\" right after her fall: the screen is black and she has not said it yet",
              Printf("%.2fs; black at %.2fs", T, D.BlackSeconds));
        float In = 0.0f, Brightness = 0.0f, Wiggle = 0.0f;
        D.GetRibbonState(T, In, Brightness, Wiggle);
        Check(In >= 1.0f && Brightness > 0.8f && Wiggle > 0.2f, "over the black the 4D ribbons have stayed: large, and still writhing",
              Printf("%.2f in, brightness %.2f, wiggle %.2f", In, Brightness, Wiggle));
        break;
    }
    case 5:
    {
        // A quarter of a second after the line is due, it must be marked as said by both the
        // director and the boss, and also be the one the dialogue shows.
        if (T < LineStart + 0.25f)
            return;
        const UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this);
        const FMorvekDialogueLine* Line = Dialogue ? Dialogue->GetActiveLine(this) : nullptr;
        Check(D.LineAfterBlackSeconds > 0.0f && D.bLineSaid && Boss && Boss->bFalseVictoryLineSaid && Line && Line->Key == FalseVictoryLine,
              "in the black, after everything that cracked has fallen, she says her last line (Boss.FalseVictory)",
              Printf("at %.2fs; black since %.2fs; on screen: %s", T, D.BlackSeconds, Line ? Line->Text.c_str() : "nothing"));
        // Works out when the line leaves the screen, for the next two steps. With no line found 5
        // s is assumed, so those steps still have an end to compare with.
        Run.LineUntil = LineStart + (Line ? Line->Seconds : 5.0f);
        break;
    }
    case 6:
    {
        if (T < LineStart + D.RibbonLeaveSeconds + 0.1f)
            return;
        const float In = RibbonIn(D, T);
        // Two limits at once: the ribbons must be gone shortly after their leaving time, and that
        // must still be before the line is over.
        Check(In <= 0.001f && T < Run.LineUntil, "as she speaks the ribbons draw back into the corners, and are gone before her line is over",
              Printf("%.2f in at %.2fs; the line is up until %.2fs", In, T, Run.LineUntil));
        Check(Flow && !Flow->IsTransitioning(), "the scene waits for her line");
        break;
    }
    case 7:
        // Waits for the flow itself, then checks that it did not move before the line ended. The
        // results are not written here, because the run goes on in the credits.
        if (Flow && Flow->IsTransitioning())
        {
            Check(T >= Run.LineUntil && RibbonIn(D, T) <= 0.001f, "the flow moves on to the credits only once her line is over, out of an empty black",
                  Printf("%.2fs; the line was up until %.2fs", T, Run.LineUntil));
            break;
        }
        // The flow gets 2 s beyond LeaveSeconds. After that the test fails and writes its results,
        // as the credits would not be reached.
        if (T > D.LeaveSeconds + 2.0f)
        {
            Check(false, "the flow moves on after the false victory");
            WriteResults();
        }
        return;
    default:
        return;
    }
    ++Step;   // the screenshot index in SubStep runs on across the steps
}

// Steps 10 to 16, each timed by StepClock from its own start. Most steps that run out of time
// record a failure and still move on, so that one broken part does not hide the rest. Null scenes
// and a finished run end the call early.
void AMorvekBreakoutTest::RunCredits()
{
    AMorvekCreditsScene* Scene = Cast<AMorvekCreditsScene>(IMorvekSceneHost::FindActiveScene(GetWorld()));
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    FMorvekBreakoutRunState& Run = FMorvekBreakoutRunState::Get();
    if (!Scene || !Player || Run.bFinished)
        return;
    const UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this);
    if (!bCreditsFirstDone)
    {
        bCreditsFirstDone = true;
        // The credits use their own range of Step, apart from the 0 to 7 of the false victory.
        // SubStep must be cleared as well, since it was last used there as the picture index.
        Step = 10;
        StepClock = 0.0f;
        SubStep = 0;
        Check(Flow && Flow->GetCurrentScene() == FName("Credits"), "the credits follow the false victory, as a scene of their own");
        Check(Scene->Words.size() > 29 && Scene->Seam, "the credits are words standing in the world, and the blue seam is there",
              Printf("%d words", int32(Scene->Words.size())));
        Check(!Scene->Words.empty() && Scene->Words.front() && Scene->Words.front()->bCards,
              "the letters are the UI kit's pixel font, standing in the world");
        int32 Big = 0, Heading = 0;
        for (const TObjectPtr<AMorvekCreditWord>& Word : Scene->Words)
        {
            if (!Word)
                continue;
            Big += IsBigWord(Word->Text) ? 1 : 0;
            Heading += Word->bHeadingLetters ? 1 : 0;
        }
        // Two separate totals that must both be 3: words whose text is one of the big ones, and
        // words set in heading letters. Null entries were skipped in the loop.
        Check(Big == 3 && Heading == 3, "the big words of the credits are in the Halvish logo's letters", Printf("%d of %d", Heading, Big));
        Check(InMode(*Player, ERealityMode::Side2D), "the credits open as a flat 2D roll");
    }
    const double PlayerX = Player->GetActorLocation().X;
    switch (Step)
    {
    case 10:
        // Looks on each call for the first word that is down and strikes it directly, with no
        // swing by the player. It must refuse to be cut. If none is down yet, the next call looks
        // again.
        if (SubStep == 0)
        {
            for (const TObjectPtr<AMorvekCreditWord>& Word : Scene->Words)
            {
                if (!Word || !Word->bDown)
                    continue;
                // Struck as soon as it is down: it has not stood to be read yet.
                Word->OnSwordHit(Player, 1.0f);
                Check(!Word->bCut && !Word->IsCuttable(), "a word that has only just come down cannot be cut: the credits must be seen first",
                      Word->Text);
                TakeShot("credits_coming_down");
                SubStep = 1;
                break;
            }
        }
        // Needs at least eight words down and three seconds gone, with others still to come. The
        // shift baseline is taken afresh here, before the seam is struck, and serves steps 11 and
        // 13.
        if (Scene->WordsDown >= 8 && StepClock > 3.0f)
        {
            Check(Scene->WordsDown < int32(Scene->Words.size()), "the credits come down one after another, not all at once",
                  Printf("%d of %d down after %.1fs", Scene->WordsDown, int32(Scene->Words.size()), StepClock));
            Check(HudHidden(this), "no HUD over the credits");
            TakeShot("credits_2d");
            Run.RecordedShiftCount = ShiftCountOf(this);
            NextEndingStep();
        }
        break;
    case 11:
    {
        const double SeamX = Scene->Seam ? Scene->Seam->GetActorLocation().X : 0.0;
        // Walks right until 170 cm short of the seam, then stands and strikes every 0.7 s. With
        // the seam at 1000 the pawn stops at about 830.
        if (PlayerX < SeamX - 170.0)
            Player->SetMoveInput(FVector2D(1.0, 0.0));
        else
        {
            Player->SetMoveInput(FVector2D(0.0, 0.0));
            if (PressDue(StepClock, 0.7f))
                Player->PressAttack();
        }
        if (InMode(*Player, ERealityMode::FirstPerson3D))
        {
            // Exactly one use shows that the seam made the change, and that the repeated strikes
            // did not set it off twice.
            Check(Scene->Seam && Scene->Seam->SeamUses == 1, "a strike on the seam opens the credits into 3D",
                  Printf("%d shifts from the seam", Scene->Seam ? Scene->Seam->SeamUses : 0));
            Check(ShiftCountOf(this) == Run.RecordedShiftCount + 1, "the dream shift plays with the change");
            NextEndingStep();
        }
        else if (StepClock > 12.0f)
        {
            Check(false, "a strike on the seam opens the credits into 3D", Printf("pawn at %.0f", PlayerX));
            // The pawn may still be walking when the time runs out, so its input is cleared before
            // the next step.
            Player->SetMoveInput(FVector2D(0.0, 0.0));
            NextEndingStep();
        }
        break;
    }
    case 12:
    {
        AController* Controller = Player->GetController();
        // One entry of a small timetable. A null Shot marks a turn of the view; otherwise a
        // picture is taken and Rotation is not used.
        struct FLook
        {
            float At;
            const char* Shot;
            FRotator Rotation;
        };
        // Each turn comes ahead of the picture it is for, such as the turn at 1.3 s for the shot
        // at 1.9 s, so the view has time to settle. The last row just brings the view back to
        // level.
        const FLook Looks[] = {{0.8f, "credits_3d_boards", {}},        {1.3f, nullptr, FRotator(-4.0, 62.0, 0.0)},
                               {1.9f, "credits_3d_audience", {}},      {2.3f, nullptr, FRotator(24.0, -11.0, 0.0)},
                               {2.9f, "credits_3d_constellation", {}}, {3.3f, nullptr, FRotator(4.0, 0.0, 0.0)}};
        constexpr int32 LookCount = int32(sizeof(Looks) / sizeof(Looks[0]));
        if (SubStep < LookCount && StepClock >= Looks[SubStep].At)
        {
            const FLook& Look = Looks[SubStep];
            if (Look.Shot)
                TakeShot(Look.Shot);
            else if (Controller)
                Controller->SetControlRotation(Look.Rotation);
            // After the last row the player's Cut is pressed, and the next step waits for the
            // world to become flat.
            if (++SubStep == LookCount)
            {
                Player->PressCut();
                NextEndingStep();
            }
        }
        break;
    }
    case 13:
        if (InMode(*Player, ERealityMode::Side2D))
        {
            Check(true, "a second Cut makes the credits a flat roll again");
            // Two above the baseline from step 10: one shift from the seam and one from this Cut.
            Check(ShiftCountOf(this) == Run.RecordedShiftCount + 2, "the dream shift plays again");
            NextEndingStep();
        }
        else if (StepClock > 4.0f)
        {
            Check(false, "a second Cut makes the credits a flat roll again");
            NextEndingStep();
        }
        break;
    case 14:
        RunCreditsWordCut(*Scene, *Player);
        break;
    case 15:
        // Half a second into the walk, so that the picture is taken before the pawn reaches the
        // end.
        if (SubStep == 0 && StepClock >= 0.5f)
        {
            TakeShot("credits_last_board");
            SubStep = 1;
        }
        // The scene itself says when the far end has been reached. Input is cleared, and the
        // departure is noted in the run state and not in this actor, since the end card may be
        // judged in the next world.
        if (Scene->bLeaving)
        {
            Player->SetMoveInput(FVector2D(0.0, 0.0));
            Check(Flow && Flow->IsTransitioning(), "the far end of the stage hands the credits to the flow");
            Run.bCreditsLeft = true;
            NextEndingStep();
        }
        else if (StepClock > 10.0f)
        {
            Player->SetMoveInput(FVector2D(0.0, 0.0));
            Check(false, "the far end of the stage hands the credits to the flow", Printf("pawn at %.0f, exit at %.0f", PlayerX, Scene->EndX));
            // Unlike the earlier steps this one ends the test when it runs out of time: without
            // the hand-over there is no end card to judge.
            WriteResults();
        }
        else
            Player->SetMoveInput(FVector2D(1.0, 0.0));
        break;
    case 16:
        RunEndCard();
        break;
    default:
        break;
    }
}

// Runs as step 14, with SubStep as its own small sequence: 0 picks a word and places the pawn, 1
// swings until the cut counts, 2 and 3 take the pictures. StepClock is reset between most of them,
// so each has its own time limit.
void AMorvekBreakoutTest::RunCreditsWordCut(AMorvekCreditsScene& Scene, AMorvekPlayerCharacter& Player)
{
    FMorvekBreakoutRunState& Run = FMorvekBreakoutRunState::Get();
    const FVector At = Player.GetActorLocation();
    if (SubStep == 0)
    {
        AMorvekCreditWord* Target = nullptr;
        // Picks the leftmost word of the first row that can be cut now. Words that have not stood
        // long enough are passed over, so this may take several calls, up to 6 s.
        for (const TObjectPtr<AMorvekCreditWord>& Word : Scene.Words)
            if (Word && Word->BlockIndex == 0 && Word->RowIndex == 0 && Word->IsCuttable()
                && (!Target || Word->GetActorLocation().X < Target->GetActorLocation().X))
                Target = Word.Get();
        if (Target)
        {
            // Both counts are taken before the first swing. The cut is then proved by a rise,
            // whatever was cut or played earlier.
            Run.CutsBefore = Scene.WordsCut;
            Run.CutCuesBefore = PlayCountOf(this, "credits_word_cut");
            // Places the pawn 90 cm to the left of the word's edge: a word 200 wide at 1000 gives
            // 1000 - 100 - 90 = 810. The height is kept from where the pawn already stands.
            Player.PlaceAt(FVector(Target->GetActorLocation().X - Target->Width / 2.0f - 90.0, 0.0, At.Z), 1.0f);
            SubStep = 1;
            StepClock = 0.0f;
        }
        else if (StepClock > 6.0f)
        {
            Check(false, "a sword swing cuts the word it touches", "no word of the first row can be cut");
            // A failure still goes on to the pictures and to the placing near the exit, so the end
            // of the credits is tested all the same.
            SubStep = 2;
            StepClock = 0.0f;
        }
        return;
    }
    if (SubStep == 1)
    {
        // The cut is looked for before the timeout and the next press, so a hit from the last
        // swing ends the step at once and no further swing is made.
        if (Scene.WordsCut > Run.CutsBefore)
        {
            Check(true, "a sword swing cuts the word it touches", Printf("%d cut", Scene.WordsCut - Run.CutsBefore));
            Check(PlayCountOf(this, "credits_word_cut") > Run.CutCuesBefore, "the cut plays credits_word_cut");
            SubStep = 2;
            StepClock = 0.0f;
        }
        else if (StepClock > 6.0f)
        {
            Check(false, "a sword swing cuts the word it touches");
            SubStep = 2;
            // Swings wait until 0.4 s after the placing. With a period of 0.6 the first press
            // therefore falls at about 0.6 s and the next at about 1.2 s.
            StepClock = 0.0f;
        }
        else if (StepClock > 0.4f && PressDue(StepClock, 0.6f))
            Player.PressAttack();
        return;
    }
    if (SubStep == 2 && StepClock >= 0.25f)
    {
        TakeShot("credits_word_cut");
        SubStep = 3;
    }
    else if (SubStep == 3 && StepClock >= 0.25f + 1.3f)
    {
        TakeShot("credits_word_pieces");
        // Puts the pawn 520 cm short of the exit, so that the walk in step 15 fits into its 10 s.
        Player.PlaceAt(FVector(Scene.EndX - 520.0, 0.0, At.Z), 1.0f);
        NextEndingStep();
    }
}

// The last step of the run. StepClock was set to zero when the credits began to leave, so the wait
// is counted from the hand-over. Pass or fail, the results are written here.
void AMorvekBreakoutTest::RunEndCard()
{
    // Judged 1.5 s after the hand-over, in the credits world if it still stands or in the next.
    if (StepClock < 1.5f)
        return;
    const UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this);
    // A missing flow gives an empty name, which fails the check and shows up as an empty detail.
    const FString Current = Flow ? Flow->GetCurrentScene().ToString() : FString();
    Check(Current == "Ending", "the end card follows the credits", Current);
    TakeShot("credits_end_card");
    WriteResults();
}
