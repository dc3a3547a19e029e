// The breakout test in the scene "Breakout": the cinematic is filmed in the world and passes
// through its beats in order; its sky fades and swirls in on time; the cracks run through the
// frozen picture before the crab breaks; pictures of the sequence and of the cracking picture
// from the left and the right eye; the closing checks once the scene has finished.

#include "SelfTests/MorvekBreakoutTest.h"

#include "SelfTests/MorvekBreakoutRunState.h"

#include "Cinematics/MorvekBreakoutScene.h"
#include "Cinematics/MorvekBreakoutStage.h"
#include "Dialogue/MorvekDialogueSubsystem.h"
#include "Flow/MorvekBreakoutSubsystem.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Overlays/MorvekDissolve.h"
#include "Overlays/MorvekDreamShift.h"
#include "Scenes/MorvekSceneHost.h"

#include "Framework/Components/EngineDevices.h"
#include "Framework/World.h"
#include "Render/Renderer.h"

#include <algorithm>

namespace
{
// Times on the scene's own clock, in rising order because just the next one is looked at. The
// length 18 is repeated in RunBreakout where the index is tested.
constexpr float SequenceShotTimes[18] = {0.75f, 1.35f, 2.2f, 3.4f, 4.1f, 4.5f, 5.0f, 5.6f, 6.5f,
                                         7.3f,  8.5f,  9.1f, 10.6f, 12.45f, 12.7f, 13.6f, 15.2f, 16.3f};

// One picture of the cracking glass from a set eye position. FromCrackSeconds is added to the
// scene's CrackSeconds, so a negative value falls before the crack.
struct FEyeShot
{
    const char* Name;
    float FromCrackSeconds;
    FVector2D Eye;
};
// Left and right must stay next to each other as pairs: RunBreakout holds the eye fixed while the
// index is odd and lets go when it is even. Both halves of a pair share one due time, and the
// frame gap in RunBreakout sets them apart.
const FEyeShot EyeShots[4] = {
    {"cracking_eye_left", -0.12f, FVector2D(-0.04, -0.012)},
    {"cracking_eye_right", -0.12f, FVector2D(0.04, 0.012)},
    {"parted_eye_left", 1.25f, FVector2D(-0.04, -0.012)},
    {"parted_eye_right", 1.25f, FVector2D(0.04, 0.012)},
};

// With no renderer there is nothing to wait for, so the answer is false.
bool IsShotPending()
{
    const FRenderer* Renderer = FEngineDevices::GetRenderer();
    return Renderer && Renderer->IsScreenshotPending();
}
}

// Called once by RunBreakout, on the first call that finds the scene. A missing stage gives counts
// of zero and failed checks with no detail, and is not dereferenced.
void AMorvekBreakoutTest::BreakoutFirstFrame(AMorvekBreakoutScene& Scene)
{
    FMorvekBreakoutRunState& Run = FMorvekBreakoutRunState::Get();
    Run.bBreakoutReached = true;
    const AMorvekBreakoutStage* Stage = Scene.Stage.Get();
    const int32 Pieces = Stage ? int32(Stage->Pieces.size()) : 0;
    const int32 Worlds = Stage ? int32(Stage->WorldOrbits.size()) : 0;
    Check(Stage && Stage->bCrabMesh && Stage->bCrystal && Stage->bRuinMeshes && Worlds == 5 && Pieces > 19,
          "the sequence is filmed in the world: the ruined stair in pieces (real models), the crystal crab, five worlds",
          Stage ? Printf("%d pieces of stair, %d worlds", Pieces, Worlds) : FString());
    const int32 Sheets = Stage ? int32(Stage->FogLayers.size()) : 0;
    Check(Stage && Sheets > 3, "space is the black area's sky: its stars, and fog on several sheets at different distances",
          Stage ? Printf("%d sheets of fog", Sheets) : FString());
    // Arriving in this scene is itself the proof, hence the constant true. The second flag keeps
    // it from being counted again.
    if (Run.bVoidExitAsked && !Run.bVoidExitJudged)
    {
        Run.bVoidExitJudged = true;
        Check(true, "the exit of the black area, which asks for the Boss scene, leads into the breakout");
    }
    const UMorvekBreakoutSubsystem* Breakout = UMorvekBreakoutSubsystem::Get(this);
    Check(Breakout && !Breakout->bSeen, "a first viewing cannot be skipped");
    // Skip is really called here. It has to be refused, since the rest of the test needs the
    // sequence at full length.
    Scene.Skip();
    Check(!Scene.bSkipped, "Skip does nothing on a first viewing");
}

// Does nothing until the active scene is the breakout. After that each call judges whatever the
// scene's clock has reached, and gathers in the run state what can be seen for just a short while,
// so that the closing checks can use it.
void AMorvekBreakoutTest::RunBreakout()
{
    AMorvekBreakoutScene* Scene = Cast<AMorvekBreakoutScene>(IMorvekSceneHost::FindActiveScene(GetWorld()));
    if (!Scene)
        return;
    FMorvekBreakoutRunState& Run = FMorvekBreakoutRunState::Get();
    if (!bBreakoutFirstDone)
    {
        bBreakoutFirstDone = true;
        BreakoutFirstFrame(*Scene);
    }
    const float T = Scene->Clock;
    const AMorvekBreakoutStage* Stage = Scene->Stage.Get();
    if (Stage)
    {
        if (!bTearChecked && T >= Scene->TearSeconds)
        {
            bTearChecked = true;
            Check(Stage->SkyBrightest < 0.12f, "when the stair is torn off, no star and no fog is there yet",
                  Printf("brightest part %.2f", Stage->SkyBrightest));
        }
        if (!bFadeChecked && T >= Scene->TearSeconds + 1.1f)
        {
            bFadeChecked = true;
            // The brightest part must be over one half while the dimmest is still under it. If the
            // whole sky faded as one, both would lie on the same side and this would fail.
            Check(Stage->SkyBrightest > 0.5f && Stage->SkyDimmest < 0.5f, "the stars and the fog fade in, each from its own moment",
                  Printf("after %.2fs: dimmest %.2f, brightest %.2f", T - Scene->TearSeconds, Stage->SkyDimmest, Stage->SkyBrightest));
            Check(Stage->SkySwirl > 0.03f && Stage->SkySwirl < 0.9f, "and they swirl in while they brighten: the sky is still on its way round",
                  Printf("%.2f of the way still to go", Stage->SkySwirl));
        }
        if (!bSkyChecked && T >= Scene->CrabSeconds)
        {
            bSkyChecked = true;
            Check(Stage->SkyDimmest > 0.99f && Stage->SkySwirl < 0.01f, "the whole sky is there, and in its place, before the crab arrives",
                  Printf("dimmest part %.2f, swirl %.2f", Stage->SkyDimmest, Stage->SkySwirl));
        }
    }

    UMorvekDissolve* Dissolve = UMorvekDissolve::Get(this);
    // Counted on every call, with or without a dissolve, because the eye shots below are spaced in
    // frames and not in seconds.
    ++FramesSinceEyeShot;
    if (Dissolve)
    {
        // The style is tested too, so another dissolve running earlier in the sequence cannot set
        // off the crack check or the eye shots.
        const bool bCracking = Dissolve->bRunning && Dissolve->Style == 2;
        if (!bCrackChecked && bCracking && T >= Scene->CrackSeconds - 0.4f)
        {
            bCrackChecked = true;
            const float Progress = Dissolve->GetProgress();
            const float Share = Dissolve->CrackShareNow;
            // Progress below CrackShareNow means the cracking part is still going on. The detail
            // prints one as a percentage of the other: 0.2 of a share of 0.4 reads as 50. The
            // floor of 0.01 avoids dividing by zero.
            Check(T < Scene->CrackSeconds && Progress < Share && Dissolve->bHasFrame,
                  "the cracks run through the frozen picture of the crab before it gives (glass with depth, from the shared dissolve)",
                  Printf("%.2fs before the crack, %.0f%% of the cracking done", Scene->CrackSeconds - T,
                         Progress * 100.0f / std::max(Share, 0.01f)));
        }
        // The eye is set just before the shot is asked for and must stay put until the picture is
        // made. So the next one waits for three calls and for any pending screenshot, or the left
        // picture could show the right eye.
        if (EyeShotIndex < 4 && bCracking && T >= Scene->CrackSeconds + EyeShots[EyeShotIndex].FromCrackSeconds &&
            FramesSinceEyeShot >= 3 && !IsShotPending())
        {
            Dissolve->bFixedEye = true;
            Dissolve->FixedEye = EyeShots[EyeShotIndex].Eye;
            TakeShot(EyeShots[EyeShotIndex].Name);
            ++EyeShotIndex;
            FramesSinceEyeShot = 0;
        }
        else if (Dissolve->bFixedEye && FramesSinceEyeShot >= 3 && EyeShotIndex % 2 == 0)
            Dissolve->bFixedEye = false;
    }

    // One bit for each beat, set again harmlessly on every call. It records which beats were seen;
    // the closing check wants all of the lowest eight bits, 0xFF.
    Run.BeatMask |= 1u << uint32(Scene->GetBeat());
    if (Stage && Stage->bCrabShown && Scene->GetBeat() == EMorvekBreakoutBeat::Crab)
        Run.bCrabStood = true;
    Run.BreakoutClock = T;
    // The line is on screen for a limited time, so seeing it once is remembered for the closing
    // checks.
    if (const UMorvekDialogueSubsystem* Dialogue = UMorvekDialogueSubsystem::Get(this))
        if (const FMorvekDialogueLine* Line = Dialogue->GetActiveLine(this); Line && Line->Key == Scene->LineId)
            Run.bLineSpoken = true;
    if (Run.SequenceShotIndex < 18 && SequenceShotTimes[Run.SequenceShotIndex] <= T)
    {
        // The time is padded to four characters so that the files sort in order: 2.2 gives
        // sequence_02.2s, ahead of 10.6.
        TakeShot(Printf("sequence_%04.1fs", SequenceShotTimes[Run.SequenceShotIndex]));
        ++Run.SequenceShotIndex;
    }

    if (bClosingChecked || !Scene->bFinished)
        return;
    bClosingChecked = true;
    Check((Run.BeatMask & 0xFFu) == 0xFFu,
          "the sequence passed through every beat: black, breaking, tear, constellation, crab, crack, dissolve, black",
          Printf("mask %x", Run.BeatMask));
    // The clock may run a little past the end before this call sees bFinished, so up to half a
    // second over is accepted, but nothing short of the full length.
    Check(Scene->EndSeconds <= T && T < Scene->EndSeconds + 0.5f, "the sequence ran its full length", Printf("%.2fs of %.2fs", T, Scene->EndSeconds));
    Check(Run.bLineSpoken, "she spoke her line (Boss.Breakout) as the worlds cracked");
    Check(Run.bCrabStood, "the crab of worlds stood in the world during its beat");
    const int32 Dissolves = Dissolve ? Dissolve->DissolveCount : 0;
    Check(Dissolves >= 2, "the stair was torn off and the crab cracked through the reusable dissolve", Printf("%d dissolves", Dissolves));
    const UMorvekDreamShift* Shift = UMorvekDreamShift::Get(this);
    // Counted from the start of the run, since the shift's own counter goes on across scenes. A
    // missing overlay gives -1, which shows in the detail and fails the check.
    const int32 Plays = Shift ? Shift->ShiftCount - Run.ShiftCountAtStart : -1;
    Check(Shift && Plays >= 2, "the dream shift played when the black broke and again at the crack", Printf("%d plays", Plays));
    const UMorvekBreakoutSubsystem* Breakout = UMorvekBreakoutSubsystem::Get(this);
    // The same flag had to be false in BreakoutFirstFrame, so this shows that watching the
    // sequence is what set it.
    Check(Breakout && Breakout->bSeen, "the sequence is remembered as seen, so it can be skipped next time");
    const UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this);
    Check(Flow && Flow->IsTransitioning(), "the flow is on its way to the next scene");
}
