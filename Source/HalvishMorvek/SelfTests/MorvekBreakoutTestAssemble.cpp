// The breakout test's last stage in the boss scene: the assemble transition three times (the
// game's own view, a picture file, reduced effects), its phases, callbacks, pictures and length.

#include "SelfTests/MorvekBreakoutTest.h"

#include "SelfTests/MorvekBreakoutRunState.h"

#include "Audio/MorvekAudio.h"
#include "Boss/MorvekBoss.h"
#include "Cinematics/MorvekAssemble.h"
#include "Flow/MorvekFlowSubsystem.h"

#include "Framework/ActorIterator.h"
#include "Framework/Components/EngineDevices.h"
#include "Framework/World.h"
#include "Render/Renderer.h"

namespace
{
struct FAssembleShot
{
    EMorvekAssemblePhase Phase;
    float Progress;
    const char* Name;
};
// Kept in phase order with rising progress inside a phase. UpdateAssembleCase walks the rows with
// a single index, so a row out of order would hold back or lose others. The length 8 is repeated
// there.
const FAssembleShot AssembleShots[8] = {
    {EMorvekAssemblePhase::FogIn, 0.45f, "fog_closing"},      {EMorvekAssemblePhase::FogIn, 0.8f, "fog_nearly_closed"},
    {EMorvekAssemblePhase::Shards, 0.2f, "shards_arriving"},  {EMorvekAssemblePhase::Shards, 0.42f, "shards_locking"},
    {EMorvekAssemblePhase::Shards, 0.6f, "shards_most_locked"}, {EMorvekAssemblePhase::Shards, 0.84f, "last_shards"},
    {EMorvekAssemblePhase::Shards, 0.985f, "locked"},         {EMorvekAssemblePhase::Release, 0.5f, "giving_way"},
};

const char* CaseName(int32 Step)
{
    return Step == 2 ? "own_view" : Step == 3 ? "file" : "calm";
}

AMorvekBoss* FirstBoss(UWorld* World)
{
    if (!World)
        return nullptr;
    for (TActorIterator<AMorvekBoss> It(World); It; ++It)
        return *It;
    return nullptr;
}
}

// Starts the case that Step names, so Step must be set before the call. The flags are cleared
// before Start because the callbacks set them, and the check at the end reads bClosedSeen to prove
// that OnClosed did not run inside Start.
void AMorvekBreakoutTest::StartAssembleCase()
{
    FMorvekBreakoutRunState& Run = FMorvekBreakoutRunState::Get();
    StepClock = 0.0f;
    AssembleShotIndex = 0;
    bAssembleClosingChecked = bAssembleShardsChecked = bAssembleMovingChecked = false;
    Run.bClosedSeen = Run.bClosedPhaseOk = Run.bDoneSeen = false;
    AMorvekBoss* Boss = FirstBoss(GetWorld());
    if (Boss)
        Boss->bAutoAttack = false;
    const bool bCalm = Step == 4;
    // Switched only if it was off, and remembered, so that the end of the last case does not turn
    // off a setting that was already on.
    if (bCalm)
        if (UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this); Flow && !Flow->IsReducedEffects())
        {
            bSwitchedReducedOn = true;
            Flow->SetReducedEffects(true);
        }
    UMorvekAssemble* Assemble = UMorvekAssemble::Get(this);
    // The callbacks run later, when the boss or the service may be gone, so they hold weak
    // pointers and not this actor.
    TWeakObjectPtr<AMorvekBoss> WeakBoss(Boss);
    TWeakObjectPtr<UMorvekAssemble> WeakAssemble(Assemble);
    const auto OnClosed = [WeakBoss, WeakAssemble] {
        FMorvekBreakoutRunState& State = FMorvekBreakoutRunState::Get();
        State.bClosedSeen = true;
        const UMorvekAssemble* Service = WeakAssemble.Get();
        // Both phases count as covered, so the check does not depend on whether the phase has
        // already moved on to Shards when the callback runs.
        State.bClosedPhaseOk = Service && (Service->Phase == EMorvekAssemblePhase::Closed || Service->Phase == EMorvekAssemblePhase::Shards);
        // This is the change of reality: it happens under the fog, before the live view is judged
        // in UpdateAssembleCase.
        if (AMorvekBoss* Her = WeakBoss.Get())
            Her->SetGiantShown(false);
    };
    const auto OnDone = [] { FMorvekBreakoutRunState::Get().bDoneSeen = true; };
    // Step 3 alone names a picture file; steps 2 and 4 are later expected to show the live view.
    if (Assemble)
        Assemble->Start(nullptr, Step == 3 ? FString("Assemble/tutorial_2d") : FString(), AssembleSeconds, OnClosed, OnDone);
    const bool bOk = Assemble && Assemble->Phase == EMorvekAssemblePhase::FogIn && !Run.bClosedSeen;
    Check(bOk, Step == 2   ? "Assemble starts with the fog closing; the reality is not changed yet"
               : Step == 3 ? "Assemble with a picture file starts with the fog closing"
                           : "Assemble with reduced effects starts with the fog closing");
}

// Follows the running case for one frame. When the transition is idle again it judges the
// callbacks and the length, then starts the next case (2, 3, 4) or ends the run.
void AMorvekBreakoutTest::UpdateAssembleCase(float DeltaSeconds)
{
    FMorvekBreakoutRunState& Run = FMorvekBreakoutRunState::Get();
    UMorvekAssemble* Assemble = UMorvekAssemble::Get(this);
    if (!Assemble)
    {
        // Without the service no phase would ever change, so the run ends here instead of waiting
        // for the time limit.
        WriteResults();
        return;
    }
    StepClock += DeltaSeconds;
    const EMorvekAssemblePhase P = Assemble->Phase;
    const float Q = Assemble->GetPhaseProgress();
    const FString Case = CaseName(Step);

    // Drops rows whose phase has gone by: with row 1 still due when Shards begins, the index moves
    // to row 2. Needs the enum to list the phases in running order; Idle is kept out of the
    // comparison.
    if (P != EMorvekAssemblePhase::Idle)
        while (AssembleShotIndex < 8 && uint8(AssembleShots[AssembleShotIndex].Phase) < uint8(P))
            ++AssembleShotIndex;
    const FRenderer* Renderer = FEngineDevices::GetRenderer();
    // Waits while the transition or the renderer still has a screenshot pending, so two requests
    // do not meet. The row stays due until then, unless its phase ends first.
    if (AssembleShotIndex < 8 && AssembleShots[AssembleShotIndex].Phase == P && Q >= AssembleShots[AssembleShotIndex].Progress &&
        !Assemble->bScreenshotPending && !(Renderer && Renderer->IsScreenshotPending()))
    {
        TakeShot(Printf("assemble_%s_%s", Case.c_str(), AssembleShots[AssembleShotIndex].Name));
        ++AssembleShotIndex;
    }
    // Judged on the first frame seen after FogIn; OnClosed must have run by then.
    if (!bAssembleClosingChecked && uint8(P) > uint8(EMorvekAssemblePhase::FogIn))
    {
        bAssembleClosingChecked = true;
        Check(Run.bClosedSeen && Run.bClosedPhaseOk, "OnClosed ran when the fog had covered the old view, and not before",
              Printf("after %.2fs, fog %.2fs", StepClock, Assemble->FogSeconds));
    }
    if (!bAssembleShardsChecked && P == EMorvekAssemblePhase::Shards && Q > 0.3f)
    {
        bAssembleShardsChecked = true;
        if (Step == 3)
            Check(Assemble->bHasPicture && !Assemble->bLiveView, "the shards hold the picture file: each its own part of the 2D screen");
        else
            Check(Assemble->bHasPicture && Assemble->bLiveView && Assemble->CaptureCount >= 1,
                  "the shards hold the game's own view, taken under the cover after the reality changed",
                  Printf("%d takes", Assemble->CaptureCount));
        if (Step == 4)
            Check(Assemble->bReducedEffects, "reduced effects: the picture fades up through the fog, no shards fly");
        else
            Check(!Assemble->bReducedEffects, "the shards fly in and lock");
    }
    // Asks for a third take at least, where the check at 0.3 was content with one: a still picture
    // would pass that one but not this.
    if (!bAssembleMovingChecked && Step == 2 && P == EMorvekAssemblePhase::Shards && Q > 0.92f)
    {
        bAssembleMovingChecked = true;
        Check(Assemble->CaptureCount > 2, "the game's own view is taken again while the shards fly: a picture that moves",
              Printf("%d takes", Assemble->CaptureCount));
    }
    // On the first update after a start StepClock equals DeltaSeconds, so an Idle seen in that
    // frame is not taken for the end.
    if (P != EMorvekAssemblePhase::Idle || StepClock <= DeltaSeconds)
        return;
    Check(Run.bDoneSeen, "OnDone ran when the last shard had locked and the picture had given way to the real view");
    // With the default 2.6 s the case must last more than 1.3 s and less than 4.1 s.
    Check(StepClock > AssembleSeconds / 2.0f && StepClock < AssembleSeconds + 1.5f, "the assemble took about the time asked for",
          Printf("%.2fs of %.2fs", StepClock, AssembleSeconds));
    // The calm case is left out of the sound check, as no shards fly in it.
    if (Step != 4)
    {
        const UMorvekAudio* Audio = UMorvekAudio::Get(this);
        Check(Audio && Audio->GetPlayCount(FName("breakout_shard_lock")) >= 1, "the last shards locking play breakout_shard_lock");
        // Raised first, because StartAssembleCase reads Step to choose the case.
        ++Step;
        StartAssembleCase();
        return;
    }
    // Gives back the setting only if StartAssembleCase changed it.
    if (bSwitchedReducedOn)
        if (UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this))
            Flow->SetReducedEffects(false);
    bSwitchedReducedOn = false;
    WriteResults();
}
