// The effects self-test's side-view steps: the look and the sprite at rest (0), run (1), jump and
// land (2), dash (3), swings, the combo and the super (4).

#include "SelfTests/MorvekVfxTestActor.h"

#include "Effects/MorvekVfxField.h"
#include "EffectsDirector/MorvekVfxDirector.h"
#include "Overlays/MorvekPixelLook.h"
#include "Player/CombatComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/MorvekPlayerSprite.h"
#include "Player/RealityComponent.h"

#include "Core/PlatformTime.h"
#include "Core/Strings.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/SkeletalMeshComponent.h"
#include "Framework/PlayerController.h"

#include <cmath>

// Plays the side-view part of the script: the sprite at rest, a run, a jump, a dash, and then
// swings, combo and super. Each method is called once per tick with the seconds since its step
// began, keeps its place in Stage, and ends by calling AdvanceStep. Input goes in through the
// player's own press and move calls, and the results are read back from effect counts, the sprite
// and the movement component. Step 0 comes first because it waits for the picture to be ready and
// puts the player in the side view, away from the boss.
void AMorvekVfxTestActor::Step0(AMorvekPlayerCharacter& Player, float InStep)
{
    UMorvekPlayerSprite* Sprite = Player.Sprite.Get();
    const bool bSprite = IsSpriteEnabled(Sprite);
    switch (Stage)
    {
    case 0:
        if (InStep >= 0.5f)
        {
            // The stage clock is left alone, since stage 1 measures its wait with InStep.
            SetStage(1, false);
            if (Player.Reality)
                Player.Reality->bThirdPerson = false;
            Player.PlaceAt(FVector(BossX() - 1250.0, 0.0, Player.GetActorLocation().Z), 1.0f);
            WaitWallStart = FPlatformTime::WallSeconds();
        }
        break;
    case 1:
    {
        // The wait ends in game time, so every later step starts at the same moment of the fight.
        const float Pixel = GetPixelSize();
        // Waits at least 6 s, then up to 14 s for a whole pixel size. A size of 2.4 at 8 s keeps
        // waiting, while 3.0 goes on at once. At 14 s the step goes on regardless, and the
        // whole-number check below reports the miss.
        if (InStep < 6.0f || (!IsWhole(Pixel) && InStep < 14.0f))
            break;
        // The warm-up is the renderer's, so it is timed on the wall clock (a fixed step's game
        // clock reaches its seconds however long the frames took): ready within 150 s.
        const double Wall = FPlatformTime::WallSeconds() - WaitWallStart;
        ReportCheck("Shaders ready", Wall < 150.0, Printf("%.1f s", Wall));
        TakeShot("01_side_idle");
        const UMorvekPixelLook* Look = UMorvekPixelLook::Get(this);
        ReportCheck("Pixel-look material loaded", Look && Look->Material);
        UMorvekVfxDirector* Director = UMorvekVfxDirector::Get(this);
        const AMorvekVfxField* Field = Director ? Director->Field.Get() : nullptr;
        ReportCheck("Effect materials loaded", Field && Field->HasMaterials());
        ReportCheck("Side view is drawn in chunky pixels", Pixel > 1.5f && Look && Look->bLookActive, Printf("pixel size %.2f", Pixel));
        const USkeletalMeshComponent* Body = Player.GetMesh();
        // Passing takes a visible, fully faded-in sprite and a 3D body left out of the main pass;
        // a missing body counts as hidden.
        if (bSprite)
            ReportCheck("Side view shows the 2D sprite, not the 3D model",
                        Sprite->IsVisible() && Sprite->Fade > 0.99f && !(Body && Body->bRenderInMainPass),
                        Sprite->CurrentAnimName.ToString());
        else
            ReportCheck("Side view shows the 2D sprite, not the 3D model", false, "no sprite");
        if (bSprite)
        {
            const float ArtPixel = Sprite->CmPerPixel;
            const float H = Sprite->GetStandingHeightCm();
            // The figure's own box: the bounds without the allowance the renderer adds for posing.
            const float Figure = Body ? 2.0f * float(Body->CalcBounds(Body->GetComponentTransform()).BoxExtent.Z) : 0.0f;
            const FVector Pawn = Player.GetActorLocation();
            const float Half = Player.GetCapsuleComponent() ? Player.GetCapsuleComponent()->GetScaledCapsuleHalfHeight() : 0.0f;
            const FVector Anchor = Sprite->FootPosition;
            const float Dx = float(Anchor.X - Pawn.X);
            // Measured from the bottom of the capsule, half its height below the pawn's centre. A
            // positive value means the sprite's feet float above it.
            const float Dz = float(Anchor.Z - (Pawn.Z - Half));
            const float Dy = float(Anchor.Y - Pawn.Y);
            AddLine(Printf("SPRITE %.2f cm per pixel, standing %.0f cm; 3D figure bounds %.0f cm; feet offset x %.1f z %.1f cm", ArtPixel, H,
                           Figure, Dx, Dz));
            if (const APlayerController* Controller = Cast<APlayerController>(Player.GetController()))
            {
                FVector2D Feet, Head;
                Controller->ProjectWorldLocationToScreen(Anchor, Feet);
                Controller->ProjectWorldLocationToScreen(Anchor + FVector(0.0, 0.0, H), Head);
                AddLine(Printf("SPRITE on screen: feet line x %.1f y %.1f, head top y %.1f, picture pixel %.2f", Feet.X, Feet.Y, Head.Y, Pixel));
            }
            // The tolerance grows with the art pixel: about half a pixel sideways and upwards, 1.6
            // pixels downwards. At 2.5 cm per pixel, x may be off by 1.275 cm and z may lie
            // between -4.0 and 1.275 cm.
            ReportCheck("Sprite stands on the pawn's feet",
                        std::fabs(Dx) <= 0.51f * ArtPixel && Dz <= 0.51f * ArtPixel && Dz >= -1.6f * ArtPixel && std::fabs(Dy) < 1.0f,
                        Printf("x %.1f z %.1f cm", Dx, Dz));
            // The heights may differ by less than 20%: 180 against 160 cm is a ratio of 1.125 and
            // passes. The 1 cm floor avoids dividing by zero when there is no body.
            ReportCheck("Sprite and 3D figure are the same height", std::fabs(H / std::max(Figure, 1.0f) - 1.0f) < 0.2f,
                        Printf("%.0f against %.0f cm", H, Figure));
            ReportCheck("Pixel grid is locked to the sprite's pixel", Pixel > 1.0f);
            ReportCheck("Sprite is shown at a whole-number scale", IsWhole(Pixel), Printf("%.3f screen pixels per sprite pixel", Pixel));
        }
        SetStage(2);
        break;
    }
    case 2:
        if (StageClock() >= 0.2f)
        {
            SetStage(3);
            // The forced pose stays on through stages 3 to 6, so that the sprite and the model are
            // pictured in the same pose.
            if (Sprite)
                Sprite->bForceSwapPose = true;
        }
        break;
    case 3:
        if (StageClock() >= 0.3f)
        {
            SetStage(4);
            TakeShot("01a_swap_pose_sprite");
        }
        break;
    case 4:
        if (StageClock() >= 0.2f)
        {
            SetStage(5);
            if (Sprite)
            {
                // Saved before the overwrite, because stage 6 has to put them back; otherwise the
                // test's window would carry over into the later steps.
                SavedSwapStart = Sprite->SwapStart;
                SavedSwapEnd = Sprite->SwapEnd;
                Sprite->SwapStart = -2.0f;
                Sprite->SwapEnd = -1.0f;
            }
        }
        break;
    case 5:
        if (StageClock() >= 0.3f)
        {
            SetStage(6);
            TakeShot("01b_swap_pose_model");
        }
        break;
    case 6:
        if (StageClock() >= 0.2f)
        {
            SetStage(7);
            if (Sprite)
            {
                Sprite->SwapStart = SavedSwapStart;
                Sprite->SwapEnd = SavedSwapEnd;
                Sprite->bForceSwapPose = false;
            }
        }
        break;
    case 7:
        if (StageClock() >= 0.3f)
        {
            SetStage(8);
            if (bSprite)
            {
                const std::vector<FName> Effects = Sprite->GetEffectNames();
                const float U = Sprite->CmPerPixel;
                const FVector Anchor = Sprite->FootPosition;
                int32 Started = 0;
                for (int32 I = 0; I < int32(Effects.size()); ++I)
                    for (int32 J = 0; J < 2; ++J)
                    {
                        // Lays the effects out in rows of eight, measured in art pixels from the
                        // feet: columns 66 apart, rows 130 apart, with the mirrored copy 62 above
                        // the first. Effect 9 is in column 1, row 1, so it stands at x 136, z 190,
                        // and its mirror at z 252.
                        const FVector At(Anchor.X + (66.0 * (I % 8) + 70.0) * U, Anchor.Y, Anchor.Z + (130.0 * (I / 8) + 60.0 + 62.0 * J) * U);
                        if (Sprite->PlayEffectCard(Effects[I], At, J == 0 ? 1.0f : -1.0f, FVector::ZeroVector) != 0)
                            ++Started;
                    }
                // Both facings of each effect must start, so ten effects need 20 cards. An empty
                // list fails outright.
                ReportCheck("Sprite effects of the data file can be shown", !Effects.empty() && Started == 2 * int32(Effects.size()),
                            Printf("%d", Started));
            }
        }
        break;
    case 8:
        // Short enough to picture the cards while they are still playing.
        if (StageClock() >= 0.09f)
        {
            TakeShot("01c_effect_board");
            if (bBuffers)
            {
                if (Sprite)
                    for (const FString& Line : Sprite->DescribeEffectCards())
                        AddLine("BOARD " + Line);
                SetStage(20);
            }
            else
                SetStage(9);
        }
        break;
    case 20:
        if (StageClock() >= 0.06f)
        {
            // The clock keeps running from the start of stage 20, so the base-colour view lasts
            // from about 0.06 to 0.13 s. Stage 9 inherits the same clock after this detour, and
            // its 1.2 s count from there too.
            SetStage(21, false);
            ConsoleCommand("r.BufferVisualizationTarget BaseColor");
            ConsoleCommand("ShowFlag.VisualizeBuffer 1");
            TakeShot("01c_effect_board_basecolor");
        }
        break;
    case 21:
        if (StageClock() >= 0.13f)
        {
            SetStage(9, false);
            ConsoleCommand("ShowFlag.VisualizeBuffer 0");
        }
        break;
    case 9:
        if (StageClock() >= 1.2f)
        {
            // Clears what is left of the board, so its cards do not show in the pictures of the
            // run.
            if (Sprite)
                Sprite->StopEffectCards();
            AdvanceStep();
        }
        break;
    default: SetStage(0); break;
    }
}

void AMorvekVfxTestActor::Step1(AMorvekPlayerCharacter& Player, float InStep)
{
    // Set again on each call, so the input has to be zeroed below before the step ends, or the
    // player would go on running.
    Player.SetMoveInput(FVector2D(1.0, 0.0));
    if (Stage == 0 && InStep >= 0.55f)
    {
        Stage = 1;
        TakeShot("02_run_footsteps");
    }
    if (InStep >= 0.8f)
    {
        Player.SetMoveInput(FVector2D(0.0, 0.0));
        const int32 Count = EffectCount("Footstep");
        ReportCheck("Running makes footstep puffs", Count > 0, Printf("%d", Count));
        AdvanceStep();
    }
}

void AMorvekVfxTestActor::Step2(AMorvekPlayerCharacter& Player, float InStep)
{
    const UCharacterMovementComponent* Move = Player.GetCharacterMovement();
    const bool bGround = Move && Move->IsMovingOnGround();
    if (Stage == 0 && InStep >= 0.4f)
    {
        SetStage(1);
        Player.PressJump();
    }
    else if (Stage == 1 && !bGround && StageClock() >= 0.07f)
    {
        // Leaving the ground is required as well as the delay, so a jump that does not happen ends
        // in the 5 s timeout and gives no dust picture.
        SetStage(2);
        TakeShot("03_jump_dust");
    }
    else if (Stage == 2 && bGround)
        SetStage(3);
    else if (Stage == 3 && StageClock() >= 0.06f)
    {
        // Keeping the clock means both the 0.06 s for the picture and the 0.5 s for the checks
        // count from the landing.
        SetStage(4, false);
        TakeShot("04_land_dust");
    }
    else if (Stage == 4 && StageClock() >= 0.5f)
    {
        ReportCheck("Jump makes dust", EffectCount("JumpDust") > 0);
        ReportCheck("Landing makes dust", EffectCount("LandDust") > 0);
        AdvanceStep();
        // AdvanceStep has already moved on, so the timeout below must not run for this step.
        return;
    }
    if (Step == 2 && InStep > 5.0f)
    {
        ReportCheck("Jump and land", false, "timed out");
        AdvanceStep();
    }
}

void AMorvekVfxTestActor::Step3(AMorvekPlayerCharacter& Player, float InStep)
{
    if (Stage == 0)
    {
        Stage = 1;
        // Pressed on the first call, so the 0.12 s and 0.9 s below are close to times since the
        // dash.
        Player.PressDash();
        return;
    }
    if (Stage == 1 && InStep >= 0.12f)
    {
        Stage = 2;
        TakeShot("05_dash_afterimage");
        const UMorvekVfxDirector* Director = UMorvekVfxDirector::Get(this);
        const AMorvekVfxField* Field = Director ? Director->Field.Get() : nullptr;
        const int32 Ghosts = Field ? int32(Field->Ghosts.size()) : 0;
        int32 Trails = 0;
        if (const UMorvekPlayerSprite* Sprite = Player.Sprite.Get())
            if (const auto It = Sprite->EffectPlayCounts.find("dash_trail"); It != Sprite->EffectPlayCounts.end())
                Trails = It->second;
        // Either kind of trail is enough: the field's afterimages present now, or the sprite's
        // count of trails played so far.
        ReportCheck("Dash leaves its trail", Ghosts > 0 || Trails > 0, Printf("%d afterimages, %d web trails", Ghosts, Trails));
    }
    if (InStep >= 0.9f)
    {
        ReportCheck("Dash seen", EffectCount("Dash") > 0);
        AdvanceStep();
    }
}

void AMorvekVfxTestActor::Step4(AMorvekPlayerCharacter& Player, float InStep)
{
    const UCombatComponent* Combat = Player.Combat.Get();
    const ESwordState Sword = Combat ? Combat->SwordState : ESwordState::Idle;
    const float Progress = Combat ? Combat->GetPhaseProgress() : 0.0f;
    // Stage picks the routine, tested from the highest band down: 40 and up is the super, 9 and up
    // the combo, below that the single swing. Testing for 9 first would send the super's stages to
    // RunCombo.
    if (Stage >= 40)
    {
        // Passing false for bAtHer makes the player turn away from the boss, so this run checks
        // how far the shot flies.
        if (RunSuper(Player, "07_super_2d", Now(), false))
            AdvanceStep();
        return;
    }
    if (Stage >= 9)
    {
        if (RunCombo(Player, "07_combo_2d", Now()))
            SetStage(40);
        return;
    }
    if (Stage == 0)
    {
        Stage = 1;
        Player.PressAttack();
    }
    else if (Stage == 1 && Sword == ESwordState::Active && Progress >= 0.5f)
    {
        // Set directly, without restarting the clock, because the single swing is timed by InStep
        // and the sword's own progress.
        Stage = 2;
        TakeShot("06_sword_trail");
        const UMorvekVfxDirector* Director = UMorvekVfxDirector::Get(this);
        const UMorvekPlayerSprite* Sprite = Player.Sprite.Get();
        ReportCheck("Swing draws a trail", Director && Director->bTrailRunning, Sprite && Sprite->bSlashVisible ? "2D slash arc" : "3D ribbon");
    }
    else if (Stage == 2 && Sword == ESwordState::Recovery && Progress >= 0.2f)
    {
        Stage = 3;
        TakeShot("07_sword_trail_fade");
    }
    else if (Stage == 3 && InStep >= 1.0f)
    {
        // SetStage is needed here: RunCombo measures its 0.6 s pause and its 3 s limit on the
        // stage clock.
        SetStage(9);
        ReportCheck("Sword trail seen", EffectCount("SwordTrail") > 0);
        return;
    }
    // A swing that gets stuck ends the whole step, so the combo and the super are skipped. A
    // missing combat component ends up here too, since it reads as an idle sword.
    if (Stage < 9 && InStep >= 3.0f)
    {
        ReportCheck("Swing in the open", false, "timed out");
        AdvanceStep();
    }
}
