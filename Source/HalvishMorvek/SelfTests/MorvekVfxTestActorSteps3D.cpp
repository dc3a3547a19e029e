// The effects self-test's 3D and look steps: the cut into 3D (9), first person (10), over the
// shoulder (11), the dash and super at her (15), the picture styles and the cut back (16), and
// the pixel look's cost (17).

#include "SelfTests/MorvekVfxTestActor.h"

#include "Boss/MorvekBoss.h"
#include "Flow/MorvekConsoleVariables.h"
#include "Overlays/MorvekPixelLook.h"
#include "Player/CombatComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/MorvekPlayerSprite.h"
#include "Player/RealityComponent.h"

#include "Core/ConsoleManager.h"
#include "Core/PlatformTime.h"
#include "Core/Strings.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/EngineDevices.h"
#include "Framework/Components/SkeletalMeshComponent.h"
#include "Framework/PlayerController.h"
#include "Render/Renderer.h"

#include <cmath>

namespace
{
// Picture names in shooting order. Step16 takes the first three in 3D at stages 70, 72 and 74, and
// the last three in the side view at stages 80, 82 and 84, where it reads them at 3 + K.
const char* const StyleShots[6] = {"42b_style_3d_1_ink", "42b_style_3d_2_night", "42b_style_3d_3_tape",
                                   "47_style_2d_1_ink",  "47_style_2d_2_night",  "47_style_2d_3_tape"};

// A two-way toggle: whatever is not the side view goes back to the side view, so two calls in a
// row return a shift to where it began.
ERealityMode Other(ERealityMode Mode)
{
    return Mode == ERealityMode::Side2D ? ERealityMode::FirstPerson3D : ERealityMode::Side2D;
}

bool RendersInMainPass(const UPrimitiveComponent* Mesh)
{
    return Mesh && Mesh->bRenderInMainPass;
}
}

// Stage 30 is the moment of the shift request, and the thresholds of stages 30 and 3 to 8 all
// count from it. That is why these stages change with SetStage(..., false), which leaves the stage
// clock running.
void AMorvekVfxTestActor::Step9(AMorvekPlayerCharacter& Player, float InStep)
{
    URealityComponent* Reality = Player.Reality.Get();
    // Without a reality component the cut length is 0 and nothing counts as cutting, so the stages
    // still run through on the clock and the final "Now in 3D" check reports the failure instead
    // of the step hanging.
    const float Cut = Reality ? Reality->CutDurationSeconds : 0.0f;
    const bool bCutting = Reality && Reality->bShifting;
    if (Stage == 0)
    {
        SetStage(1);
        StandBeforeBoss(Player);
    }
    else if (Stage == 1 && InStep >= 1.0f)
    {
        Stage = 2;
        TakeShot("20_cut_0");
    }
    else if (Stage == 2 && InStep >= 1.2f)
    {
        // 30 lies outside the 3 to 6 range on purpose: the splice picture at 0.07 s has to come
        // before the evenly spaced ones.
        SetStage(30);
        if (Reality)
            Reality->RequestShift(Other(Reality->Mode));
    }
    else if (Stage == 30 && StageClock() >= 0.07f)
    {
        SetStage(3, false);
        TakeShot("20_cut_0_splice");
    }
    else if (Stage >= 3 && Stage <= 6 && StageClock() >= float(Stage - 2) * 0.2f * Cut)
    {
        // Stages 3 to 6 shoot at 20, 40, 60 and 80 percent of the cut. With a cut of 1 s, stage 3
        // fires at 0.2 s and names its picture 21_cut_1, and stage 6 fires at 0.8 s with 24_cut_4.
        TakeShot(Printf("2%d_cut_%d", Stage - 2, Stage - 2));
        SetStage(Stage + 1, false);
    }
    else if (Stage == 7 && !bCutting && StageClock() >= Cut + 0.35f)
    {
        // Reached once the shift has ended and 0.35 s have passed beyond its nominal length, so
        // the checks below read the settled view and not a blend.
        SetStage(8, false);
        TakeShot("25_cut_5");
        const float Pixel = GetPixelSize();
        ReportCheck("3D view keeps the chunky pixels", Pixel > 1.5f, Printf("pixel size %.2f", Pixel));
        const UMorvekPlayerSprite* Sprite = Player.Sprite.Get();
        // Any one of these hides the sprite: no sprite at all, not visible, not enabled, or faded
        // below 0.01. The null test must stay first, since the others dereference the pointer.
        const bool bSpriteGone = !Sprite || !Sprite->IsVisible() || !IsSpriteEnabled(Sprite) || Sprite->Fade < 0.01f;
        // A player without a sprite passes outright. With one, the sprite must be gone and the
        // body mesh must also be drawn in the main pass.
        ReportCheck("3D shows the 3D figure, not the sprite", !Sprite || (bSpriteGone && RendersInMainPass(Player.GetMesh())));
        const UMorvekPixelLook* Look = UMorvekPixelLook::Get(this);
        const float Weight = Look ? Look->Look : 0.0f;
        ReportCheck("The pixel look holds in 3D", Weight > 0.99f, Printf("look %.2f", Weight));
        ReportCheck("Now in 3D", Reality && Reality->Mode == ERealityMode::FirstPerson3D);
    }
    else if (Stage == 8 && StageClock() >= Cut + 0.7f)
        AdvanceStep();
}

// Stage numbers are split into ranges: 0 to 3 for the opening pictures and one swing, 9 to 29 for
// RunCombo, 30 to 32 for the guard, 40 and up for RunSuper. The two helpers are called on every
// tick until they return true, so a new stage here must stay out of their ranges.
void AMorvekVfxTestActor::Step10(AMorvekPlayerCharacter& Player, float InStep)
{
    const UCombatComponent* Combat = Player.Combat.Get();
    if (Stage >= 40)
    {
        if (RunSuper(Player, "31_super_fp", Now(), false))
            AdvanceStep();
        return;
    }
    if (Stage >= 9 && Stage <= 29)
    {
        if (RunCombo(Player, "31_combo_fp", Now()))
        {
            // Parry goes down as the combo ends and stays down through stages 30 and 31. The
            // release on entering 32 is its pair; without it the super would start with the guard
            // still held.
            SetStage(30);
            Player.PressParry();
        }
        return;
    }
    switch (Stage)
    {
    case 0:
        if (InStep >= 0.3f)
        {
            // Stage is set directly because this stage and the next are timed on InStep, the time
            // since the step began, and not on the stage clock.
            Stage = 1;
            TakeShot("30_first_person");
            const APlayerController* Controller = Cast<APlayerController>(Player.GetController());
            const UCameraComponent* Camera = Player.Camera.Get();
            for (UActorComponent* Component : Player.GetComponents())
            {
                UPrimitiveComponent* Part = Cast<UPrimitiveComponent>(Component);
                // The parts are found by component name, so renaming either one drops its line
                // from the report without failing a check.
                if (!Part || (Part->GetName() != "FirstPersonSwordMesh" && Part->GetName() != "FirstPersonArm"))
                    continue;
                // Position and rotation are given relative to the camera, which shows where the
                // arm and sword sit in the view wherever the player stands. With no camera the
                // identity transform leaves them as world values.
                const FTransform Eye = Camera ? Camera->GetComponentTransform() : FTransform::Identity;
                const FVector Local = Eye.InverseTransformPosition(Part->GetComponentLocation());
                const FRotator Turned = (Eye.GetRotation().Inverse() * Part->GetComponentQuat()).Rotator();
                const FBoxSphereBounds& Bounds = Part->GetBounds();
                // Stays at -1, -1 in the report when there is no player controller to project
                // with.
                FVector2D Screen(-1.0, -1.0);
                if (Controller)
                    Controller->ProjectWorldLocationToScreen(Bounds.Origin, Screen);
                AddLine(Printf("FIRSTPERSON %s visible %d hidden %d main pass %d owner-no-see %d, from the eye %s turned %s, bounds "
                               "middle on screen %.0f %.0f radius %.0f cm",
                               Part->GetName().c_str(), Part->GetVisibleFlag() ? 1 : 0, Part->bHiddenInGame ? 1 : 0, Part->bRenderInMainPass ? 1 : 0,
                               Part->bOwnerNoSee ? 1 : 0, Local.ToString().c_str(), Turned.ToString().c_str(), Screen.X, Screen.Y,
                               Bounds.SphereRadius));
            }
        }
        break;
    case 1:
        if (InStep >= 0.5f)
        {
            Stage = 2;
            Player.PressAttack();
        }
        break;
    case 2:
        // The picture waits for the middle of the active phase instead of a fixed time, so it
        // catches the blade in mid-swing even if the wind-up length changes.
        if (Combat && Combat->SwordState == ESwordState::Active && Combat->GetPhaseProgress() >= 0.5f)
        {
            Stage = 3;
            TakeShot("31_fp_sword_trail");
        }
        break;
    case 3:
        if (InStep >= 1.4f)
        {
            SetStage(9);
            // Puts the player 900 units to the low-X side of her at Y 0, keeping the current
            // height: with her at X 1200 the player goes to X 300. The combo starts from there.
            if (const AMorvekBoss* Her = Boss.Get())
                Player.PlaceAt(FVector(Her->GetActorLocation().X - 900.0, 0.0, Player.GetActorLocation().Z), 1.0f);
        }
        break;
    case 30:
        if (StageClock() >= 0.5f)
        {
            SetStage(31);
            TakeShot("31_guard_fp");
        }
        break;
    case 31:
        // The guard is held 0.1 s beyond the picture request so that the release does not show in
        // it.
        if (StageClock() >= 0.1f)
        {
            SetStage(32);
            Player.ReleaseParry();
        }
        break;
    case 32:
        if (StageClock() >= 0.5f)
            SetStage(40);
        break;
    default: break;
    }
    // Only stage 2 waits on the state of the fight, so only it could wait forever. If the swing
    // has not reached its active phase by 4 s, the failure is reported and the rest of this step,
    // combo and super included, is passed over.
    if (Stage < 3 && InStep >= 4.0f)
    {
        ReportCheck("First-person swing", false, "timed out");
        AdvanceStep();
    }
}

// Uses the same stage ranges as Step10, but takes two guard pictures: one as the parry is raised
// and one when it is held.
void AMorvekVfxTestActor::Step11(AMorvekPlayerCharacter& Player, float InStep)
{
    if (Stage >= 40)
    {
        if (RunSuper(Player, "32_super_3d", Now(), false))
            AdvanceStep();
        return;
    }
    if (Stage >= 9 && Stage <= 29)
    {
        if (RunCombo(Player, "32_combo_3d", Now()))
        {
            SetStage(30);
            Player.PressParry();
        }
        return;
    }
    switch (Stage)
    {
    case 0:
        Stage = 1;
        // The step does not switch this back, so the over-the-shoulder view stays on for whatever
        // 3D step follows.
        if (Player.Reality)
            Player.Reality->bThirdPerson = true;
        break;
    case 1:
        if (InStep >= 1.0f)
        {
            Stage = 2;
            TakeShot("32_over_shoulder");
        }
        break;
    case 2:
        if (InStep >= 1.2f)
            SetStage(9);
        break;
    case 30:
        if (StageClock() >= 0.05f)
        {
            // The clock runs on from the press, so the next picture comes 0.6 s after the parry
            // began, not 0.6 s after this one.
            SetStage(31, false);
            TakeShot("32_parry_raise_3d");
        }
        break;
    case 31:
        if (StageClock() >= 0.6f)
        {
            SetStage(32);
            TakeShot("32_guard_3d");
        }
        break;
    case 32:
        if (StageClock() >= 0.1f)
        {
            SetStage(33);
            Player.ReleaseParry();
        }
        break;
    case 33:
        if (StageClock() >= 0.5f)
            SetStage(40);
        break;
    default: break;
    }
}

// The dash picture is taken 0.11 s after the press, and the super starts 0.9 s after that same
// press, once the dash has had time to end. RunSuper gets true here and in Step16, where the
// picture names say "at_her", and false in steps 10 and 11.
void AMorvekVfxTestActor::Step15(AMorvekPlayerCharacter& Player, float InStep)
{
    if (Stage >= 40)
    {
        if (RunSuper(Player, "42_super_3d_at_her", Now(), true))
            AdvanceStep();
        return;
    }
    if (Stage == 0)
    {
        SetStage(1);
        StandBeforeBoss(Player);
    }
    else if (Stage == 1 && InStep >= 0.4f)
    {
        SetStage(2);
        Player.PressDash();
    }
    else if (Stage == 2 && StageClock() >= 0.11f)
    {
        SetStage(3, false);
        TakeShot("42_tp_dash");
    }
    else if (Stage == 3 && StageClock() >= 0.9f)
        SetStage(40);
}

// The stages do not run in number order. The path is 0, then 70 to 75 for the styles in 3D, 76 and
// 1 to 5 for the cut back, 40 to 59 for the super, 60 to 64 for her with the look off and on, 80
// to 85 for the styles in the side view, and 86 to finish.
void AMorvekVfxTestActor::Step16(AMorvekPlayerCharacter& Player, float InStep)
{
    URealityComponent* Reality = Player.Reality.Get();
    UMorvekPixelLook* Look = UMorvekPixelLook::Get(this);
    const float Cut = Reality ? Reality->CutDurationSeconds : 0.0f;
    const bool bCutting = Reality && Reality->bShifting;
    // Needs its upper bound, unlike the same test in steps 10, 11 and 15, because this step uses
    // the numbers from 60 up for its own stages.
    if (Stage >= 40 && Stage <= 59)
    {
        if (RunSuper(Player, "45_super_2d_at_her", Now(), true))
        {
            SetStage(60);
            StandBeforeBoss(Player);
        }
        return;
    }
    if (Stage == 0)
    {
        if (InStep >= 0.2f)
        {
            SetStage(70);
            const int32 Style = UMorvekPixelLook::GetVfxStyle();
            ReportCheck("The look of the picture starts as the normal one",
                        Style == 0 && IConsoleManager::Get().FindConsoleVariable("morvek.Vfx.Style") != nullptr, Printf("style %d", Style));
            SetVfxStyle(1);
        }
        return;
    }
    if (Stage >= 70 && Stage <= 75)
    {
        // Each style takes two stages: the even one shoots after 0.3 s, the odd one waits 0.12 s
        // and then sets the next style. Stages 72 and 73 both give K = 1: 72 shoots style 2 and 73
        // sets style 3. Stage 75 has K = 2, so it sets style 0 again.
        const int32 K = (Stage - 70) / 2;
        if (Stage % 2 == 0 && StageClock() >= 0.3f)
        {
            TakeShot(StyleShots[K]);
            ReportCheck(Printf("Look %d of the picture is drawn in 3D", K + 1), Look && Look->bLookActive && UMorvekPixelLook::GetVfxStyle() == K + 1,
                        "the picture's material is off");
            SetStage(Stage + 1);
        }
        else if (Stage % 2 == 1 && StageClock() >= 0.12f)
        {
            SetStage(Stage + 1);
            SetVfxStyle(K < 2 ? K + 2 : 0);
        }
        return;
    }
    if (Stage >= 80 && Stage <= 85)
    {
        // The same pairing as in 3D, now with pictures of her. Stage 80 relies on style 1 having
        // been set by stage 64, and stage 85 leads to 86 with style 0.
        const int32 K = (Stage - 80) / 2;
        if (Stage % 2 == 0 && StageClock() >= 0.3f)
        {
            ShotOfHer(StyleShots[3 + K]);
            SetStage(Stage + 1);
        }
        else if (Stage % 2 == 1 && StageClock() >= 0.12f)
        {
            SetStage(Stage + 1);
            SetVfxStyle(K <= 1 ? K + 2 : 0);
        }
        return;
    }
    switch (Stage)
    {
    case 76:
        if (StageClock() >= 0.2f)
        {
            // The clock starts again with the shift request, and stages 1 to 5 all measure from
            // here.
            SetStage(1);
            if (Reality)
                Reality->RequestShift(Other(Reality->Mode));
        }
        break;
    case 1:
    case 2:
    case 3:
        // Three pictures at a quarter, a half and three quarters of the cut. Stage 2 fires at half
        // the cut and names its picture 43_cutback_1.
        if (StageClock() >= float(Stage) * 0.25f * Cut)
        {
            TakeShot(Printf("43_cutback_%d", Stage - 1));
            SetStage(Stage + 1, false);
        }
        break;
    case 4:
        if (!bCutting && StageClock() >= Cut + 0.35f)
        {
            SetStage(5, false);
            TakeShot("43_cutback_3");
            const float Pixel = GetPixelSize();
            ReportCheck("Back in the side view, pixels again", Reality && Reality->Mode == ERealityMode::Side2D && Pixel > 1.5f,
                        Printf("pixel size %.2f", Pixel));
        }
        break;
    case 5:
        if (StageClock() >= Cut + 0.8f)
        {
            SetStage(40);
            // The counters and the first super left her half dead; this super would end her, and
            // the pictures after it need her standing.
            if (AMorvekBoss* Her = Boss.Get())
                Her->HP = Her->MaxHP;
        }
        break;
    case 60:
        // Waits at least 1.2 s and then for a pixel size that IsWhole accepts, but no longer than
        // 6 s, so a size that never settles cannot hold up the run.
        if (StageClock() >= 1.2f && (IsWhole(GetPixelSize()) || StageClock() >= 6.0f))
        {
            SetStage(61);
            // Her tick stays off until stage 86, so that she changes as little as possible between
            // the pictures compared with each other. A new way out of these stages must turn it on
            // again.
            if (AMorvekBoss* Her = Boss.Get())
                Her->SetActorTickEnabled(false);
            if (Look)
                Look->LookMode = 0;
        }
        break;
    case 61:
        if (StageClock() >= 0.25f)
        {
            SetStage(62);
            ShotOfHer("46_her_look_off");
        }
        break;
    case 62:
        if (StageClock() >= 0.1f)
        {
            SetStage(63);
            // -1 ends the override and gives the look back to its usual control; 0 forces it off.
            if (Look)
                Look->LookMode = -1;
        }
        break;
    case 63:
        if (StageClock() >= 0.25f)
        {
            SetStage(64);
            ShotOfHer("46_her_look_on");
        }
        break;
    case 64:
        if (StageClock() >= 0.1f)
        {
            SetStage(80);
            SetVfxStyle(1);
        }
        break;
    case 86:
        if (StageClock() >= 0.2f)
        {
            const int32 Style = UMorvekPixelLook::GetVfxStyle();
            ReportCheck("The look of the picture is back to the normal one", Style == 0, Printf("style %d", Style));
            if (AMorvekBoss* Her = Boss.Get())
                Her->SetActorTickEnabled(true);
            AdvanceStep();
        }
        break;
    default: break;
    }
}

// Compares frame and GPU times with the pixel look off in stages 1, 3, 5 and 7 and on in 2, 4, 6
// and 8. Alternating spreads any slow drift over both sums instead of letting it count against one
// of them.
void AMorvekVfxTestActor::Step17(AMorvekPlayerCharacter& Player, float InStep)
{
    (void)InStep;
    UMorvekPixelLook* Look = UMorvekPixelLook::Get(this);
    // Frame times come from the wall clock: under a fixed step the game's clock reads one step a frame.
    const double Wall = FPlatformTime::WallSeconds();
    const FRenderer* Renderer = FEngineDevices::GetRenderer();
    const double Gpu = Renderer ? Renderer->GetLastFrame().Stats.GpuMilliseconds : 0.0;
    if (Stage == 0)
    {
        SetStage(1);
        StandBeforeBoss(Player);
        // Sent a second time when the timing ends; the two calls must stay paired.
        ConsoleCommand("stat unit");
        if (Look)
            Look->LookMode = 0;
        // A frame the offscreen renderer leaves undrawn costs nothing: time drawn frames only.
        if (FRenderer* Drawing = FEngineDevices::GetRenderer())
        {
            // The old setting is kept so that the end of the step can put it back.
            bSkippedUnread = Drawing->GetSkipUnreadFrames();
            Drawing->SetSkipUnreadFrames(false);
        }
        UndrawnFrames = 0;
        // The counter starts below zero so that 20 frames pass unmeasured after each switch. GPU
        // times come from the last frame, so the first ones after a switch could still belong to
        // the other mode.
        FrameCounter = -20;
        FrameOffMs = GpuOffMs = FrameOnMs = GpuOnMs = 0.0;
        LastWallTime = Wall;
        return;
    }
    if (Stage >= 1 && Stage <= 8)
    {
        const bool bOn = Stage % 2 == 0;
        if (FrameCounter >= 0)
        {
            (bOn ? FrameOnMs : FrameOffMs) += (Wall - LastWallTime) * 1000.0;
            (bOn ? GpuOnMs : GpuOffMs) += Gpu;
            if (Renderer && Renderer->GetLastFrame().bMainViewSkipped)
                ++UndrawnFrames;
        }
        // Counter values 0 to 59 are added up, which makes exactly 60 measured frames a stage
        // before the switch.
        if (++FrameCounter > 59)
        {
            SetStage(Stage + 1);
            FrameCounter = -20;
            // Sets the mode for the stage about to begin, hence the reverse of bOn.
            if (Look)
                Look->LookMode = bOn ? 0 : 1;
        }
        LastWallTime = Wall;
        return;
    }
    // Four stages of 60 frames for each mode. This must follow any change to the stage count or
    // the frames per stage, or the averages will be wrong.
    constexpr double Frames = 240.0;
    FrameOffMs /= Frames;
    GpuOffMs /= Frames;
    FrameOnMs /= Frames;
    GpuOnMs /= Frames;
    if (Look)
        Look->LookMode = -1;
    ConsoleCommand("stat unit");
    if (FRenderer* Drawing = FEngineDevices::GetRenderer())
        Drawing->SetSkipUnreadFrames(bSkippedUnread);
    ReportCheck("The cost of the pixel look is timed on frames that were drawn", UndrawnFrames == 0,
                Printf("%d of %d frames undrawn", UndrawnFrames, int32(2.0 * Frames)));
    const FIntPoint Size = Renderer ? Renderer->GetViewportSize() : FIntPoint(0, 0);
    AddLine(Printf("PERF window %dx%d, %d frames each, off and on alternating", Size.X, Size.Y, int32(Frames)));
    AddLine(Printf("PERF pixel look off: frame %.3f ms, GPU %.3f ms", FrameOffMs, GpuOffMs));
    AddLine(Printf("PERF pixel look on : frame %.3f ms, GPU %.3f ms", FrameOnMs, GpuOnMs));
    // On minus off, with the sign always printed: 16.9 ms on and 16.6 ms off gives +0.300, and a
    // negative number means the frames with the look on were quicker.
    AddLine(Printf("PERF cost: frame %+.3f ms, GPU %+.3f ms", FrameOnMs - FrameOffMs, GpuOnMs - GpuOffMs));
    AdvanceStep();
}
