// The breakout test in the scene "Boss": the axe moment that opens the fight, phase by phase, with
// the parry pressed through the player's own handler (unless "-BreakoutNoParry"), the outcome,
// then one try of the shared full-screen dissolve, which hands over to the assemble cases.

#include "SelfTests/MorvekBreakoutTest.h"

#include "SelfTests/MorvekBreakoutRunState.h"

#include "Audio/MorvekAudio.h"
#include "Boss/MorvekBoss.h"
#include "Cinematics/MorvekBreakoutEntry.h"
#include "Cinematics/MorvekBreakoutWorldSubsystem.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Overlays/MorvekDissolve.h"
#include "Overlays/MorvekDreamShift.h"
#include "Player/DefenseOutcomeLabel.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "UI/MorvekUIDirector.h"

#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Framework/World.h"
#include "Framework/WorldSettings.h"

#include <cmath>

namespace
{
// Seconds since the cut out of black, 0.7 s apart. They must stay in rising order, because the
// shot code looks just at the next entry and a smaller time placed later would be taken late. The
// length 8 is repeated in the test that guards the index.
constexpr float EntryFogShotSeconds[8] = {0.4f, 1.1f, 1.8f, 2.5f, 3.2f, 3.9f, 4.6f, 5.3f};
// Seconds on the entry's AftermathClock, so these count from the outcome of the blow and not from
// the cut. The length 3 is repeated where the index is tested.
constexpr float FogBlownShotSeconds[3] = {0.25f, 0.7f, 1.2f};

// A missing dream shift counts as 0 plays. The checks compare this with a recorded baseline plus
// one or two, so a missing overlay makes them fail instead of crashing the test.
int32 ShiftCountOf(const UObject* Context)
{
    const UMorvekDreamShift* Shift = UMorvekDreamShift::Get(Context);
    return Shift ? Shift->ShiftCount : 0;
}
}

// Written to be called again and again: each call reads the entry's phase and clocks, does
// whatever has fallen due, and sets a flag so that no check or picture is repeated. Two clocks
// matter here: the seconds since the cut count up, the seconds to impact count down. Once the
// entry reports Done, DoneTime is set and control passes to RunDissolveTry.
void AMorvekBreakoutTest::RunAxeMoment()
{
    UWorld* World = GetWorld();
    FMorvekBreakoutRunState& Run = FMorvekBreakoutRunState::Get();
    const UMorvekBreakoutWorldSubsystem* EntryWorld = World ? World->GetSubsystem<UMorvekBreakoutWorldSubsystem>() : nullptr;
    AMorvekBreakoutEntry* Entry = EntryWorld ? EntryWorld->Entry.Get() : nullptr;
    if (Entry && !IsValid(Entry))
        Entry = nullptr;   // it goes once the moment is over
    // The first call decides whether there is anything to test. With no entry in the world nothing
    // below could ever fall due, so the results are written at once instead of waiting.
    if (!bAxeFirstDone)
    {
        bAxeFirstDone = true;
        const UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this);
        const FString Current = Flow ? Flow->GetCurrentScene().ToString() : FString();
        Check(Current == "Boss", "the scene after the breakout is the boss fight", Current);
        Check(Entry != nullptr, "the boss scene opens on the axe moment");
        if (!Entry)
        {
            WriteResults();
            return;
        }
    }
    AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this);
    if (Run.bFinished)
        return;
    // Without an entry there are two cases. If DoneTime is set, the moment was judged and the
    // entry has since gone, so the dissolve try carries on without it. If not, this call does
    // nothing.
    if (!Entry || !Player)
    {
        if (DoneTime >= 0.0f)
            RunDissolveTry(nullptr);
        return;
    }
    AMorvekBoss* Boss = Entry->Boss.Get();
    UMorvekDissolve* Dissolve = UMorvekDissolve::Get(this);
    URealityComponent* Reality = Player->Reality.Get();
    const UGhostHealthComponent* Health = Player->Health.Get();
    const AWorldSettings* Settings = World->GetWorldSettings();
    const float Dilation = Settings ? Settings->TimeDilation : 1.0f;
    const EMorvekBreakoutEntryPhase Phase = Entry->Phase;
    const float Distance = Entry->GetBossDistance2D();

    // Baselines are taken here, behind the black, before the cut can change them. The shift count
    // is later expected to be one higher at the cut and two higher after flattening, and the
    // health is compared once the blow has landed.
    if (Phase == EMorvekBreakoutEntryPhase::Windup && !bWindupChecked)
    {
        bWindupChecked = true;
        Check(Dissolve && Dissolve->bCover, "the picture stays black while her swing winds up");
        Check(Player->GetHolder() == Entry, "nothing pressed in the dark counts: the pawn is held until the cut");
        // Either state is accepted, since the call that first sees this phase may find her attack
        // still winding up or already active.
        Check(Boss && (Boss->GetState() == EBossState::Windup || Boss->GetState() == EBossState::Active),
              "her attack is under way behind the black", Boss ? Boss->CurrentAttack.AttackID : FString());
        Check(Distance > Entry->DashLength / 2.0f, "behind the black she has begun her dash from well back", Printf("%.0f cm to go", Distance));
        Run.RecordedShiftCount = ShiftCountOf(this);
        Run.RecordedHealth = Health ? Health->GhostHP + Health->SecureHP : 0.0f;
    }

    const float C = Entry->SecondsSinceCut;
    // These three flags live in the shared run state and not in this actor, so they are cleared
    // just after the cut. That is early enough: the checks they guard fall due later in the
    // approach.
    if (C >= 0.0f && C < 0.05f)
    {
        Run.bFarChecked = false;
        Run.bLastStretchChecked = false;
        Run.bBlowChecked = false;
    }
    if (Phase == EMorvekBreakoutEntryPhase::Check)
    {
        const float T = Entry->GetSecondsToImpact();
        const float Open = Entry->CrackLengthCm;
        const float OpenShare = Entry->CrackOpenValue;
        // Runs on the first call that sees the parry check, so the limits describe the picture
        // right at the cut. The impact time gets 0.05 s of slack above CutLeadSeconds.
        if (!bCheckFirstDone)
        {
            bCheckFirstDone = true;
            Check(Reality && Reality->Mode == ERealityMode::FirstPerson3D && Reality->bThirdPerson, "the cut out of black is into 3D, over the shoulder");
            Check(Dilation < 0.5f, "time is slowed for the parry check", Printf("dilation %.2f", Dilation));
            Check(T > 0.0f && T <= Entry->CutLeadSeconds + 0.05f, "her axe is already on its way down at the cut", Printf("%.2fs to impact", T));
            Check(ShiftCountOf(this) == Run.RecordedShiftCount + 1, "the dream shift plays at the cut");
            Check(Entry->bFogActive && Entry->DensityValue > 0.99f,
                  "from the cut the black is fog in the world (M_Morvek_BlackFog), with no line drawn across it");
            Check(Player->GetHolder() == Entry, "while she is far off in the fog the pawn is still held");
            // Both limits must hold: with the shortest dash allowed, 2000 cm, more than 1600 cm
            // must still be ahead of her.
            Check(Distance > 0.8f * Entry->DashLength && Entry->DashLength >= 2000.0f,
                  "at the cut she is far off: the whole of her dash is seen, in slow motion", Printf("%.0f cm to go", Distance));
            Check(Open < 2.0f, "at first there is only the black and its fog: it has not cracked yet", Printf("%.0f cm open", Open));
            const AMorvekUIDirector* UI = AMorvekUIDirector::Get(this);
            Check(UI && !UI->IsHudVisible(), "the HUD is hidden during the moment");
        }
        // At most one picture per call. The index is tested before the array is read, so after the
        // eighth shot nothing is read past the end. At 0.4 s entry_fog_0.40s is taken, then the
        // next waits for 1.1 s.
        if (Run.EntryFogShotIndex < 8 && C >= EntryFogShotSeconds[Run.EntryFogShotIndex])
        {
            TakeShot(Printf("entry_fog_%.2fs", EntryFogShotSeconds[Run.EntryFogShotIndex]));
            ++Run.EntryFogShotIndex;
        }
        // Half a second after the fog's time alone is over, the crack should be open but still
        // small. The opening is judged twice, in centimetres in the world and as a share of the
        // screen's height, because a distant crack can be wide in the one and tiny in the other.
        if (!Run.bFarChecked && C > Entry->FogAloneSeconds + 0.5f)
        {
            Run.bFarChecked = true;
            Check(Dissolve && !Dissolve->bCover && !Dissolve->bRunning, "the flat black has gone: the black is in the world, with its fog");
            Check(Open > 8.0f && Open < 130.0f && Distance > 800.0f, "the black cracks far off, where her axe is: a small opening, only the axe in it",
                  Printf("%.0f cm open (%.3f of the screen's height) at %.0f cm of her dash to go", Open, OpenShare, Distance));
            Check(OpenShare < 0.08f, "on the screen the crack starts small: it is far off", Printf("%.3f of the screen's height", OpenShare));
            FVector2D Axe(0.0, 0.0);
            const bool bAxe = Entry->GetAxeScreenPosition(Axe);
            Check(bAxe, "her axe is in the picture while she comes", bAxe ? Printf("at %.0f, %.0f", Axe.X, Axe.Y) : FString());
            Check(Entry->AxeShowNow > 1.6f, "far off her axe is shown bigger: it is what comes out of the black first",
                  Printf("%.2f times its size", Entry->AxeShowNow));
            Check(Entry->SaturationValue < 0.05f && Entry->ColourRadiusValue < 150.0f, "the world comes in black and white (her axe keeps its colour)",
                  Printf("colour %.2f everywhere, %.0f cm from the axe", Entry->SaturationValue, Entry->ColourRadiusValue));
            Check(!Entry->bCueShown, "far off there is no cue to parry yet");
        }
        // Starts 0.05 s after the cue is due, which leaves the entry a moment to let go of the
        // pawn and show the star. A negative time to impact is shut out, so this is not judged
        // after the blow.
        if (!Run.bLastStretchChecked && T >= 0.0f && T <= Entry->CueLeadSeconds - 0.05f)
        {
            Run.bLastStretchChecked = true;
            Check(Player->GetHolder() == nullptr, "for the last stretch the parry is in the player's hands");
            Check(Entry->bCueShown, "the cue to parry is the game's own star, on her axe");
            // The cue must be shown as well, so the safe-area flag cannot pass on its own while
            // there is no star.
            Check(Entry->bCueShown && Entry->bCueInSafeArea, "the star is inside the picture, not above its top with the raised axe");
        }
        // Judged in the last 3 percent of the approach. The colour radius was below 150 cm in the
        // far check and must now lie between 200 and 700 cm, while the colour everywhere else
        // stays under 0.05: it has spread, but just around her.
        if (!Run.bBlowChecked && Entry->GetApproachProgress() > 0.97f)
        {
            Run.bBlowChecked = true;
            Check(Open > 420.0f && OpenShare > 0.55f, "as her blow comes down the crack has widened to show all of her",
                  Printf("%.0f cm open, %.2f of the screen's height", Open, OpenShare));
            Check(Entry->AxeShowNow < 1.1f, "as her blow comes down her axe is its own size again, in her hands",
                  Printf("%.2f times its size", Entry->AxeShowNow));
            Check(Entry->ColourRadiusValue > 200.0f && Entry->ColourRadiusValue < 700.0f && Entry->SaturationValue < 0.05f,
                  "the colour has spread from her axe to about her own body by then, no further",
                  Printf("%.0f cm from the axe, %.2f everywhere", Entry->ColourRadiusValue, Entry->SaturationValue));
        }
        if (!bCutShotTaken && C >= 0.2f)
        {
            bCutShotTaken = true;
            TakeShot("entry_axe_cuts_the_black");
        }
        if (!bParryShotTaken && T >= 0.0f && T <= Entry->PromptLeadSeconds / 2.0f)
        {
            bParryShotTaken = true;
            TakeShot("entry_parry_check");
        }
        // Pressed once, on the first call where no more than half of the perfect window is left
        // before impact. Waiting for half keeps the press away from the window's early edge. With
        // BreakoutNoParry on the command line it is not pressed, and the outcome block expects a
        // hit instead.
        if (!bParryPressed && !FParse::Param(FCommandLine::Get(), "BreakoutNoParry") && T >= 0.0f &&
            T <= Entry->GetPerfectParryWindow() / 2.0f)
        {
            bParryPressed = true;
            Player->PressParry();
        }
    }

    const float SinceOutcome = Entry->AftermathClock;
    // AftermathClock is negative until the blow is decided. Clearing the flag until then makes
    // sure the fog is judged for this blow and not skipped because of an earlier one.
    if (SinceOutcome < 0.0f)
        Run.bFogBlownChecked = false;
    // Runs once, on the first call after the outcome is known. The parry is released here
    // whichever way the test was started, so the button does not stay down into the fight.
    if (SinceOutcome >= 0.0f && !bOutcomeChecked)
    {
        bOutcomeChecked = true;
        Player->ReleaseParry();
        Check(Distance < 25.0f, "her dash ends on the spot she strikes from as the blow lands", Printf("%.0f cm to go", Distance));
        const UMorvekAudio* Audio = UMorvekAudio::Get(this);
        Check(Audio && Audio->GetPlayCount(FName("breakout_fog_part")) >= 1, "the fog parting at the axe plays breakout_fog_part");
        const FString Label = DefenseOutcomeLabel(Entry->Outcome);
        const float Secure = Health ? Health->SecureHP : 0.0f;
        if (FParse::Param(FCommandLine::Get(), "BreakoutNoParry"))
        {
            Check(Entry->Outcome == EDefenseOutcome::Hit, "with no parry her blow lands", Label);
            // The baseline is ghost plus secure health, but after the hit just the secure part is
            // read, so whatever is left as ghost health counts as lost here. The perfect-parry
            // branch compares the full sum on both sides.
            Check(Health && Secure < Run.RecordedHealth - 0.01f && !Player->IsDead(),
                  "a missed parry costs health and does not kill: the fight starts at a disadvantage",
                  Printf("%.1f -> %.1f", Run.RecordedHealth, Secure));
        }
        else
        {
            Check(Entry->Outcome == EDefenseOutcome::Perfect, "a parry pressed inside the window is a perfect parry", Label);
            Check(Health && std::abs(Health->GhostHP + Health->SecureHP - Run.RecordedHealth) <= 0.01f, "a perfect parry costs no health");
        }
        TakeShot("entry_outcome");
    }
    if (SinceOutcome >= 0.0f)
    {
        if (Run.FogBlownShotIndex < 3 && SinceOutcome >= FogBlownShotSeconds[Run.FogBlownShotIndex])
        {
            TakeShot(Printf("entry_fog_blown_%.2fs", FogBlownShotSeconds[Run.FogBlownShotIndex]));
            ++Run.FogBlownShotIndex;
        }
        if (!Run.bFogBlownChecked && SinceOutcome >= Entry->FogClearSeconds + 0.3f)
        {
            Run.bFogBlownChecked = true;
            // Once the fog is switched off its density counts as zero, so an old value left in the
            // field cannot fail the check.
            const float Left = Entry->bFogActive ? Entry->DensityValue : 0.0f;
            Check(Left < 0.01f, "the blow breaks what is left of the black and blows the fog away: none is left", Printf("%.2f left", Left));
            Check(Entry->SaturationValue < 0.75f, "the colour comes back very slowly: two seconds after the blow most of it is still to come",
                  Printf("colour %.2f", Entry->SaturationValue));
        }
    }

    // The picture is wanted in the middle of the change, so it waits until the shift is running
    // and its blend is below 0.6.
    if (Phase == EMorvekBreakoutEntryPhase::Flatten && !bFlattenShotTaken && Reality && Reality->bShifting && Reality->GetShiftBlend() < 0.6f)
    {
        bFlattenShotTaken = true;
        TakeShot("entry_flattening");
    }

    // DoneTime is negative until this block has run, which makes it both the once-flag and the
    // start of the dissolve's timeline.
    if (Phase == EMorvekBreakoutEntryPhase::Done && DoneTime < 0.0f)
    {
        // The tolerance is smaller than the gap between 1 and the next float below it, about 6e-8,
        // so the dilation has to be put back to exactly 1 and not eased close to it.
        Check(std::abs(Dilation - 1.0f) <= 1e-8f, "time runs at full speed again");
        const float Now = float(World->GetTimeSeconds());
        // HoldIn3DSeconds picks the expected ending. At zero or less the world must be flat again,
        // with a second dream shift counted from the baseline; above zero the fight must still be
        // in 3D.
        if (Entry->HoldIn3DSeconds <= 0.0f)
        {
            Check(Reality && Reality->Mode == ERealityMode::Side2D && !Reality->bShifting, "the world has flattened to the 2D side view");
            Check(ShiftCountOf(this) == Run.RecordedShiftCount + 2, "the dream shift plays again as the world flattens");
        }
        else
        {
            Check(Reality && Reality->Mode == ERealityMode::FirstPerson3D && Reality->bThirdPerson, "the fight goes on in 3D, over the shoulder");
            // KeepIn3DUntil is a point in world time, not a length. With a hold of 10 s seen at
            // world time 50 it must be 59 or later, the missing second being slack for when this
            // call comes.
            Check(Boss && Boss->KeepIn3DUntil >= Now + Entry->HoldIn3DSeconds - 1.0f, "she keeps the world in 3D for the fight's first seconds",
                  Boss ? Printf("%.1f s", Boss->KeepIn3DUntil - Now) : FString());
        }
        Check(Boss && Boss->bAutoAttack, "she attacks on her own again: the fight goes on");
        Check(Player->GetHolder() == nullptr && !Player->IsDead(), "the pawn is the player's and alive");
        DoneTime = Clock;
    }
    if (DoneTime >= 0.0f)
        RunDissolveTry(Entry);
}

// Works through Step, timed from DoneTime. Step 0 waits 1.2 s and starts the dissolve, step 1
// watches it, and anything above 1 belongs to the assemble cases. The entry may be null, as it can
// be gone by now.
void AMorvekBreakoutTest::RunDissolveTry(AMorvekBreakoutEntry* Entry)
{
    FMorvekBreakoutRunState& Run = FMorvekBreakoutRunState::Get();
    UMorvekDissolve* Dissolve = UMorvekDissolve::Get(this);
    const float Since = Clock - DoneTime;
    if (Step == 0 && Since > 1.2f)
    {
        Step = 1;
        TakeShot("entry_fight_goes_on_2d");
        // The callback runs later, when the boss may no longer exist, so it holds her weakly. With
        // no entry or no boss the world still counts as changed and just the giant is left out.
        TWeakObjectPtr<AMorvekBoss> WeakBoss(Entry ? Entry->Boss.Get() : nullptr);
        UMorvekDissolve::DissolveScreen(this, 1.6f, FVector2D(0.62, 0.5), FVector2D(0.0, 0.0), [WeakBoss] {
            FMorvekBreakoutRunState::Get().bWorldChanged = true;
            if (AMorvekBoss* Boss = WeakBoss.Get())
                Boss->SetGiantShown(true);
        }, 0);
        // Checked right after the call, in the same frame: the callback must not have run yet, or
        // the changed world would be in the picture that is to be dissolved.
        Check(Dissolve && Dissolve->bWaitingForFrame && !Run.bWorldChanged, "DissolveScreen waits for the frame to be drawn before the world changes");
        return;
    }
    if (Step > 1)
    {
        UpdateAssembleCase(LastClockStep);
        return;
    }
    if (Step != 1)
        return;
    // Subtracting 1.2 gives the time since the dissolve was asked for. Measured from DoneTime, the
    // frozen picture is judged after 2.7 s, photographed after 3.15 s and expected to be gone
    // after 4.3 s.
    if (!bDissolveFrozenChecked && Since - 1.2f > 1.5f)
    {
        bDissolveFrozenChecked = true;
        Check(Dissolve && Dissolve->bRunning && Dissolve->bHasFrame && Run.bWorldChanged,
              "the picture is frozen, the world behind it has changed, and the pieces are going");
    }
    if (!bDissolveShotTaken && Since - 1.2f > 1.95f)
    {
        bDissolveShotTaken = true;
        TakeShot("dissolve_screen_half_way");
    }
    if (Since - 1.2f > 3.1f)
    {
        Check(Dissolve && !Dissolve->bCover && !Dissolve->bRunning, "the dissolve ends by itself and leaves nothing over the picture");
        // Any Step above 1 sends later calls to UpdateAssembleCase, so this is the hand-over from
        // the dissolve try.
        Step = 2;
        StartAssembleCase();
    }
}
