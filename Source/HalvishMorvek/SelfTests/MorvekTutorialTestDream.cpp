// The tutorial self-test's steps in the dream, 0..6: the waterfall and the path in the side view,
// the walk to the mirror, the single hit it mends, the three quick hits that topple it, the fall
// with the world on its side, and the camera moment into the world's first 3D view.

#include "SelfTests/MorvekTutorialTest.h"
#include "SelfTests/MorvekTutorialTestQueries.h"

#include "Dialogue/MorvekDialogueLine.h"
#include "Dialogue/MorvekDialogueSubsystem.h"
#include "Dream/MorvekDreamHealPickup.h"
#include "Dream/MorvekDreamJungle.h"
#include "Dream/MorvekDreamLoops.h"
#include "Dream/MorvekDreamMirror.h"
#include "Dream/MorvekDreamScene.h"
#include "Dream/MorvekDreamSigns.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekPropActor.h"
#include "Props/MorvekPropDoor.h"
#include "Props/MorvekPropLadder.h"
#include "Props/MorvekPropWater.h"

#include "Framework/ActorIterator.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/World.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace
{
using MorvekTutorialTest::CountOf;
using MorvekTutorialTest::OnGround;

// Gives the first actor in the iterator's order, or null when the world has none; callers that
// find null report it or wait.
template <class T>
T* FirstOf(UWorld* World)
{
    for (T* Actor : TActorRange<T>(World))
        if (Actor)
            return Actor;
    return nullptr;
}

// Only the text is lowered, so Word has to be given in lower case. The cast to unsigned char
// matters because tolower is undefined for negative values other than EOF.
bool ContainsNoCase(const FString& Text, const char* Word)
{
    FString Lower = Text;
    std::transform(Lower.begin(), Lower.end(), Lower.begin(), [](unsigned char C) { return char(std::tolower(C)); });
    return Lower.find(Word) != FString::npos;
}

// A missing actor counts as hidden, so a check for "not hidden" also proves that the actor exists.
bool IsHiddenActor(const AActor* Actor)
{
    return !Actor || Actor->IsHidden();
}

// Without a camera the roll reads 0, which fails the quarter-turn check in step 5.
float CameraRoll(const AMorvekPlayerCharacter& Player)
{
    return Player.Camera ? float(Player.Camera->GetComponentRotation().Roll) : 0.0f;
}

// Whether a whole number is within 0.001 of V.
bool IsWhole(double V)
{
    return std::abs(V - std::round(V)) <= 0.001;
}
}

// Runs once per frame from Tick and looks the mirror and the jungle up afresh each time. Until the
// level has loaded it does nothing, so a level that does not load is ended by the runner's 30 s
// step limit.
void AMorvekTutorialTest::RunDreamSteps(AMorvekPlayerCharacter& Player, AMorvekDreamScene& Scene)
{
    if (!Scene.bLevelLoaded)
        return;
    UWorld* World = GetWorld();
    AMorvekDreamMirror* Mirror = FirstOf<AMorvekDreamMirror>(World);
    AMorvekDreamJungle* Jungle = FirstOf<AMorvekDreamJungle>(World);
    if (!Mirror || !Jungle)
    {
        // The two actors get until 4 s on the step clock to appear; after that the run ends with a
        // failure naming the one that is missing, the mirror first.
        if (StepClock() > 4.0f)
        {
            ReportCheck(false, "dream: the real mirror and the jungle's dressing are in the scene", Mirror ? "no jungle" : "no mirror");
            WriteResults();
        }
        return;
    }
    if (StepIndex > 12)
        return;
    if (StepIndex <= 6)
        RunDreamMirrorSteps(Player, Scene, *Mirror, *Jungle);
    else
        RunDreamJungleSteps(Player, Scene, *Mirror, *Jungle);
}

// Plays one frame of steps 0 to 6. Cases 0 to 5 return by themselves, so the code after the switch
// belongs to step 6 alone. Waits are written as early returns that are tried again on the next
// frame, and a check stands next to the change of step or sub-step that keeps it from being
// reported twice.
void AMorvekTutorialTest::RunDreamMirrorSteps(AMorvekPlayerCharacter& Player, AMorvekDreamScene& Scene, AMorvekDreamMirror& Mirror,
                                              AMorvekDreamJungle& Jungle)
{
    UWorld* World = GetWorld();
    URealityComponent* Reality = Player.Reality.Get();
    if (!Reality)
        return;
    AMorvekDreamLoops* Loops = FirstOf<AMorvekDreamLoops>(World);
    // A negative reveal value is read as 0, so the two side view checks need only an upper bound.
    const float Shade = std::max(Jungle.RevealValue, 0.0f);
    // A lambda, so the block is read at the moment of each check and not once at the top of the
    // frame.
    const auto Blocked = [&Player] { return Player.IsInputBlocked(); };

    switch (StepIndex)
    {
    case 0:
        if (SubStep == 0)
        {
            if (StepClock() < 1.5f)
                return;
            // Tick set the first-person view at the start of the run; the dream needs the view
            // over the shoulder, which step 6 checks for.
            Reality->bThirdPerson = true;
            ReportCheck(Mirror.bPicturesLoaded, "dream mirror: the web's own art is loaded (Content/UI/Dream)");
            ReportCheck(Jungle.DressedPieces > 39, "dream jungle: the 3D side of columns 146 to 260 is dressed",
                        Printf("%d pieces", Jungle.DressedPieces));
            ReportCheck(Shade < 0.02f, "dream jungle: in the side view the dressing is not there (the web picture is whole)");
            if (Loops)
            {
                const int32 Waterfall = Loops->GetClipFrame(FName("waterfall"));
                const int32 Lantern = Loops->GetClipFrame(FName("lantern"));
                ReportCheck(Waterfall >= 0 && Lantern < 0, "dream: the default art's waterfall moves, and no pack-skin lantern cards lie over it",
                            Printf("%d cards; waterfall on frame %d, lantern on %d at %.2f s", int32(Loops->Cards.size()), Waterfall, Lantern,
                                   StepClock()));
            }
            else
                ReportCheck(false, "dream: the default art's waterfall moves, and no pack-skin lantern cards lie over it", "no loops actor");
            Player.PlaceAt(Scene.GetWarpPoint(FName("waterfall")), 1.0f);
            SetSubStep(1);
        }
        else if (SubStep == 1)
        {
            // The picture is asked for 1.2 s after he was placed at the waterfall, and he is moved
            // on 0.25 s after that, which keeps the request and the next teleport apart.
            if (SubClock() >= 1.2f)
            {
                TakeShot("dream_00_waterfall_2d");
                SetSubStep(2);
            }
        }
        else if (SubClock() >= 0.25f)
        {
            Player.PlaceAt(Scene.GetWarpPoint(FName("mirror")), 1.0f);
            NextStep();
        }
        return;
    case 1:
    {
        if (StepClock() < 1.2f)
            return;
        TakeShot("dream_01_path_to_the_mirror_2d");
        ReportCheck(Player.GetRealityMode() == ERealityMode::Side2D && !Player.bManualCutEnabled,
                    "dream: before the mirror the dream is the side view only (the Cut key is off)");
        // The counterpart of the check at the end of step 6: the same reveal value, hidden state
        // and path collision are tested there with the opposite outcome.
        ReportCheck(!Jungle.bOpened && Shade < 0.02f && Jungle.IsHidden3D() && !Jungle.bPathCollision && CountOf<AMorvekDreamHealPickup>(World) == 0,
                    "dream jungle: before the camera moment nothing of the 3D part is seen or solid");
        if (const AMorvekDreamSigns* Signs = FirstOf<AMorvekDreamSigns>(World))
        {
            const float Flask = Signs->GetSignShownFraction(FName("flask"));
            const float Move = Signs->GetSignShownFraction(FName("move"));
            const FIntPoint MoveSize = Signs->GetSignPixelSize(FName("move"));
            const int32 Count = int32(Signs->Signs.size());
            // He stands at the mirror's warp point here, and from there the flask panel has to
            // give a negative fraction and the move panel less than 0.05.
            ReportCheck(Count >= 11 && Flask < 0.0f && Move < 0.05f && MoveSize.X >= 61,
                        "dream: the web's lesson panels hang in the world at the web's places and show near the hero",
                        Printf("%d panels; flask shown %.2f, move shown %.2f, move is %d x %d px", Count, Flask, Move, MoveSize.X, MoveSize.Y));
        }
        else
            ReportCheck(false, "dream: the web's lesson panels hang in the world at the web's places and show near the hero", "no signs actor");
        NextStep();
        return;
    }
    case 2:
    {
        // This step lasts many frames while he walks, so the flag lets the pollen be judged once,
        // 0.3 s in.
        if (!bOnceFlag && StepClock() >= 0.3f)
        {
            bOnceFlag = true;
            const char* Sentence = "dream: pollen drifts in the green parts, on whole art pixels (the web's own motes)";
            if (Loops)
                ReportCheck(Loops->PollenCount >= 10 && Loops->bPollenShown && IsWhole(Loops->FirstPollenCentre.X) &&
                                IsWhole(Loops->FirstPollenCentre.Y),
                            Sentence,
                            Printf("%d motes, shown %d, the first at %.2f, %.2f px", Loops->PollenCount, int32(Loops->bPollenShown),
                                   Loops->FirstPollenCentre.X, Loops->FirstPollenCentre.Y));
            else
                ReportCheck(false, Sentence, "no loops actor");
        }
        // World distance in art pixels of 4 cm: he walks right until the mirror is 120 cm away,
        // which is 30 px. The gap is signed, so he also stops if he has gone past it.
        const double GapPx = (Mirror.GetActorLocation().X - Player.GetActorLocation().X) / 4.0;
        if (GapPx > 30.0)
        {
            Player.SetMoveInput(FVector2D(1.0, 0.0));
            return;
        }
        Player.SetMoveInput(FVector2D(0.0, 0.0));
        // The pull and the thought are judged with him at rest. The minimum of 0.5 s also makes
        // sure that the pollen check at 0.3 s has run before the step ends.
        if (Player.GetVelocity().Size2D() >= 5.0 || StepClock() < 0.5f)
            return;
        ReportCheck(Mirror.PullWeight > 0.9f, "dream mirror: the view is drawn to it as he comes close", Printf("pull %.2f", Mirror.PullWeight));
        // The subsystem and the active line may both be missing; the check then fails with "no
        // line" instead of reading through a null pointer.
        const UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this);
        const FMorvekDialogueLine* Line = Dialogue ? Dialogue->GetActiveLine(this) : nullptr;
        ReportCheck(Line && ContainsNoCase(Line->Text, "reflection"), "dream mirror: near it, the thought \"There is no reflection.\"",
                    Line ? Line->Text : FString("no line"));
        TakeShot("dream_03_at_the_mirror");
        NextStep();
        return;
    }
    case 3:
        if (SubStep == 0)
        {
            if (StepClock() >= 0.5f)
            {
                // One press only: this step needs a single hit, followed by a pause long enough
                // for the glass to mend.
                Player.PressAttack();
                SetSubStep(1);
            }
        }
        else if (SubStep == 1)
        {
            // The hit count is polled because the blow lands some time after the press. With no
            // hit after 2 s the run ends, as the later steps build on a cracked mirror.
            if (Mirror.Hits == 1)
            {
                ReportCheck(Mirror.MirrorBeat == EMorvekMirrorBeat::Standing, "dream mirror: the first hit cracks it and it stands");
                ReportCheck(Mirror.GetShardsThrown() == 5, "dream mirror: the hit throws shards of glass (the web's own, five for the first)",
                            Printf("%d thrown", Mirror.GetShardsThrown()));
                SetSubStep(2);
            }
            else if (SubClock() >= 2.0f)
            {
                ReportCheck(false, "dream mirror: the first hit cracks it and it stands", "the sword did not reach it");
                WriteResults();
            }
        }
        else if (SubStep == 2)
        {
            if (SubClock() >= 0.15f)
            {
                TakeShot("dream_04_first_crack");
                SetSubStep(3);
            }
        }
        else if (Mirror.Mends > 0)
        {
            const float Since = SubClock();
            // The sub-step clock started at the picture, about 0.15 s after the hit was seen. A
            // mend 0.9 s after the hit therefore shows up at about 0.75 s, the middle of the
            // accepted range.
            ReportCheck(Mirror.Hits == 0 && Since > 0.5f && Since < 1.0f, "dream mirror: too slow, and the glass mends 0.9 s after the hit",
                        Printf("%.2f s after the picture", Since));
            // Dated back by 1 s so that the spacing test in step 4 is already met and its first
            // blow depends on that step's 0.4 s delay alone.
            SavedSeconds = Now() - 1.0f;
            NextStep();
        }
        else if (SubClock() >= 2.5f)
        {
            ReportCheck(false, "dream mirror: too slow, and the glass mends 0.9 s after the hit");
            WriteResults();
        }
        return;
    case 4:
        // Tested before the attack below, so no further blow is struck once the mirror has left
        // its standing state.
        if (Mirror.MirrorBeat != EMorvekMirrorBeat::Standing)
        {
            ReportCheck(Mirror.Hits == 3, "dream mirror: three hits inside each other's shake topple it", Printf("%d hits", Mirror.Hits));
            ReportCheck(Scene.MirrorHits > 2, "dream: the scene counted the mirror's hits", Printf("%d", Scene.MirrorHits));
            bOnceFlag = false;
            NextStep();
            return;
        }
        // Blows fall at about 0.4, 0.9 and 1.4 s. The spacing of 0.5 s has to stay below the 0.9 s
        // after which the glass mends, or the hits would not add up to three.
        if (StepClock() >= 0.4f && Now() - SavedSeconds >= 0.5f)
        {
            Player.PressAttack();
            SavedSeconds = Now();
        }
        // Reached while the mirror still stands after 8 s; the counts in the detail tell blows
        // that missed from blows that were mended.
        if (StepClock() > 8.0f)
        {
            ReportCheck(false, "dream mirror: three hits inside each other's shake topple it",
                        Printf("%d hits, %d mends", Mirror.Hits, Mirror.Mends));
            WriteResults();
        }
        return;
    case 5:
        // The picture is tied to the fall's progress and not to the clock, so it shows the mirror
        // tilted; the flag keeps it to one.
        if (!bOnceFlag && Mirror.GetFallProgress() > 0.3f)
        {
            bOnceFlag = true;
            TakeShot("dream_05_toppling");
        }
        if (StepClock() >= 1.1f)
        {
            const float Roll = CameraRoll(Player);
            // The inner abs accepts a turn to either side: -90 and 90 both give a difference of 0.
            // This reads the mirror's own roll value, while the next check reads the roll the
            // camera really has, with a wider tolerance of 1 degree.
            ReportCheck(Mirror.GetFallProgress() >= 1.0f && std::abs(std::abs(Mirror.ViewRoll) - 90.0f) <= 0.5f,
                        "dream mirror: it lies fallen and the view has turned a quarter turn with it", Printf("view %.1f", Mirror.ViewRoll));
            ReportCheck(std::abs(std::abs(Roll) - 90.0f) <= 1.0f, "dream mirror: the world is seen on its side", Printf("camera roll %.1f", Roll));
            ReportCheck(Blocked(), "dream mirror: the hero is held while the camera lies fallen");
            TakeShot("dream_06_world_on_its_side");
            bOnceFlag = false;
            NextStep();
        }
        return;
    default:
        break;
    }

    // Step 6: the camera moment.
    if (Mirror.MirrorBeat == EMorvekMirrorBeat::Turning)
    {
        // The sub-steps follow the mirror's own progress values instead of fixed times, so each
        // picture shows its phase whatever the frame rate. They run only while the mirror is in
        // its turning beat; the branch for the free 3D view does not look at the sub-step.
        if (SubStep == 0)
        {
            // The bars are in once the view has righted itself and the camera moment begins.
            if (!Mirror.bCameraMoment || Mirror.BarShare < 1.0f)
                return;
            AMorvekPropLadder* Left = Mirror.GetBarLadder(0);
            AMorvekPropLadder* Right = Mirror.GetBarLadder(1);
            // Both bars have to exist and be seen, the view has to be upright to within half a
            // degree, and the hero must still be held.
            ReportCheck(Left && Right && !IsHiddenActor(Left) && !IsHiddenActor(Right) && std::abs(Mirror.ViewRoll) < 0.5f && Blocked(),
                        "dream mirror: the fallen view rights itself with the two black bars at its sides, the hero still held",
                        Printf("bars %.2f, view %.1f", Mirror.BarShare, Mirror.ViewRoll));
            TakeShot("dream_06a_bars_at_the_sides");
            SetSubStep(1);
        }
        else if (SubStep == 1)
        {
            if (SubClock() >= 0.8f)
            {
                TakeShot("dream_06b_the_lens_widens");
                SetSubStep(2);
            }
        }
        else if (SubStep == 2)
        {
            // The lens arrival is the dolly toward the film camera's lens.
            if (Mirror.RevealAlpha < 1.0f)
                return;
            // Without a camera the distance becomes 1e9, so the 5 cm test fails. The travel value
            // must still be 0, which shows that the view has not yet set off toward the hero.
            const double Off = Player.Camera ? FVector::Dist(Mirror.FilmLensLocation, Player.Camera->GetComponentLocation()) : 1e9;
            ReportCheck(Off < 5.0 && Mirror.TravelAlpha <= 0.0f && Blocked(),
                        "dream mirror: the view stands at the film camera's place, the bars the two ladder trees right beside its lens",
                        Printf("%.0f cm from it, travel %.2f", Off, Mirror.TravelAlpha));
            TakeShot("dream_06c_bars_are_trunks_with_ladders");
            SetSubStep(3);
        }
        else if (SubStep == 3)
        {
            // The reveal is the crane rising off the lens.
            if (Mirror.CraneAlpha < 0.97f)
                return;
            const AMorvekPropLadder* Left = Mirror.GetBarLadder(0);
            const AMorvekPropLadder* Right = Mirror.GetBarLadder(1);
            const char* Sentence = "dream mirror: the two ladder trees stand at the sides of the film camera's lens, a step before it (the old "
                                   "tutorial's places)";
            if (Left && Right)
            {
                const FVector L = Left->GetActorLocation(), R = Right->GetActorLocation(), Lens = Mirror.FilmLensLocation;
                // The lens must lie between the ladders along X, less than 120 cm from both, and
                // up to 160 cm further along Y than the left one. Ladders at X -100 and 100 with
                // the left at Y -90 pass for a lens at 0, 0.
                ReportCheck(Lens.X > L.X && Lens.X < R.X && std::abs(L.X - Lens.X) < 120.0 && std::abs(R.X - Lens.X) < 120.0 && Lens.Y > L.Y &&
                                Lens.Y - L.Y < 160.0,
                            Sentence, Printf("left %s, right %s, lens %s", L.ToString().c_str(), R.ToString().c_str(), Lens.ToString().c_str()));
            }
            else
                ReportCheck(false, Sentence, "missing");
            TakeShot("dream_06d_trees_and_ladders_revealed");
            SetSubStep(4);
        }
        else if (SubStep == 4)
        {
            // Taken a little before the middle of the journey, so the hold is tested while the
            // view is on its way.
            if (Mirror.TravelAlpha > 0.45f)
            {
                ReportCheck(Blocked(), "dream mirror: the hero is held while the view travels from the film camera to over his shoulder");
                TakeShot("dream_06e_travelling_to_the_shoulder");
                SetSubStep(5);
            }
        }
    }
    else if (Mirror.MirrorBeat == EMorvekMirrorBeat::Free3D && !Reality->bShifting)
    {
        // The first frame of the free 3D view only notes the time; the checks follow 0.6 s later.
        // SavedSeconds is used because the sub-step clock started at some earlier phase.
        if (!bOnceFlag)
        {
            bOnceFlag = true;
            SavedSeconds = Now();
        }
        else if (Now() - SavedSeconds >= 0.6f)
        {
            const float Roll = CameraRoll(Player);
            // The mode, the third-person setting from step 0, and both rolls are tested together,
            // so a view that opened in 3D but stayed tilted fails.
            ReportCheck(Player.GetRealityMode() == ERealityMode::FirstPerson3D && Reality->bThirdPerson && std::abs(Roll) < 1.0f &&
                            std::abs(Mirror.ViewRoll) < 0.5f,
                        "dream mirror: the fallen camera's view turns into the 3D view over the shoulder (the world's first 3D)",
                        Printf("camera roll %.1f", Roll));
            // Free means that three things hold at once: input is not blocked, nothing holds him,
            // and the cut that was off in step 1 is now enabled.
            ReportCheck(!Blocked() && !Player.GetHolder() && Player.bManualCutEnabled,
                        "dream mirror: in the third dimension the hero is free (scripted cuts allowed; no Cut key for the player)");
            ReportCheck(Jungle.bOpened && Jungle.RevealValue > 0.98f && !Jungle.IsHidden3D() && Jungle.bPathCollision,
                        "dream jungle: the forest, the two ladder trees and the vine platforms come with the third dimension",
                        Printf("grown %.2f", Jungle.RevealValue));
            ReportCheck(Mirror.MirrorBeat != EMorvekMirrorBeat::Shattering && Mirror.MirrorBeat != EMorvekMirrorBeat::Finished && !Scene.bLeaving,
                        "dream: no shatter at the mirror; the dream goes on in 3D");
            ReportCheck(Jungle.WaterStrip.IsValid(), "dream jungle: water lies under the row of platforms from the camera moment on");
            ReportCheck(!IsHiddenActor(Jungle.BackingWall.Get()) && !IsHiddenActor(Jungle.ExitDoor.Get()),
                        "dream jungle: the way out is the exit door, seen, in the black opening at the right end");
            const AMorvekPropLadder* Ladder = Jungle.FarLadder.Get();
            // Exactly five platforms but at least four stepping tangles are asked for, so more
            // tangles may be added without touching this check.
            ReportCheck(Jungle.FarPadPositions.size() == 5 && Jungle.Stones.size() >= 4 && !IsHiddenActor(Ladder) && Jungle.WaterFloor.IsValid(),
                        "dream jungle: the way round by the film camera is there (stepping tangles over water, a ladder tree, the row over the "
                        "mirror as platforms)",
                        Printf("%d platforms, %d stepping tangles", int32(Jungle.FarPadPositions.size()), int32(Jungle.Stones.size())));
            TakeShot("dream_07_the_third_dimension");
            bOnceFlag = false;
            // Moves on to step 7, from which RunDreamSteps calls the jungle steps instead of this
            // method.
            NextStep();
            return;
        }
    }
    // Covers the frames that get this far, such as those in a beat that neither branch handles.
    // The waits above that return early do not reach it and are bounded by the runner's 30 s
    // limit.
    if (StepClock() > 9.0f)
    {
        ReportCheck(false, "dream mirror: the fallen camera's view turns into the 3D view over the shoulder (the world's first 3D)",
                    "it did not open");
        WriteResults();
    }
}
