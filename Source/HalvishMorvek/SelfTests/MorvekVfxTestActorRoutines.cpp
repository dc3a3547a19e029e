// The effects self-test's shared routines: the three-swing combo and the super move.

#include "SelfTests/MorvekVfxTestActor.h"

#include "Boss/MorvekBoss.h"
#include "EffectsDirector/MorvekVfxDirector.h"
#include "Player/CombatComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/MorvekPlayerSprite.h"
#include "Player/MorvekSuperMove.h"
#include "Player/MorvekSuperShot.h"

#include "Core/Strings.h"
#include "Framework/PlayerController.h"

namespace
{
// Drives the player through a three-swing combo and through the super move, taking shots and
// reporting checks on the way. Both routines are small state machines over the shared Stage and
// its clock: a step calls one of them each tick until it returns true, and each waits for a sword
// state or super phase before it presses the next button. The combo uses stages 9 to 15 and the
// super 40 to 50, so one step can run them in turn. True means finished, whether it passed or got
// stuck.
int32 SpriteCount(const AMorvekPlayerCharacter& Player, const char* Effect)
{
    const UMorvekPlayerSprite* Sprite = Player.Sprite.Get();
    if (!Sprite)
        return 0;
    const auto It = Sprite->EffectPlayCounts.find(Effect);
    return It == Sprite->EffectPlayCounts.end() ? 0 : It->second;
}

// The side view turns the player by placing them on the same spot with a new facing; otherwise the
// controller's look is turned, and without a controller nothing happens.
void Turn(AMorvekPlayerCharacter& Player, float FacingX, const FRotator& Look)
{
    if (Player.GetRealityMode() == ERealityMode::Side2D)
        Player.PlaceAt(Player.GetActorLocation(), FacingX);
    else if (AController* Controller = Player.GetController())
        Controller->SetControlRotation(Look);
}
}

bool AMorvekVfxTestActor::RunCombo(AMorvekPlayerCharacter& Player, const FString& Name, float Now)
{
    (void)Now;
    const UCombatComponent* Combat = Player.Combat.Get();
    // The limit is per stage, because SetStage restarts the clock by default. The caller must
    // therefore enter with a fresh clock.
    if (!Combat || StageClock() > 3.0f)
    {
        ReportCheck(Name + ": three swings in a row", false, Printf("stuck at marker %d", Stage));
        return true;
    }
    const ESwordState Sword = Combat->SwordState;
    const float Progress = Combat->GetPhaseProgress();
    if (Stage <= 9)
    {
        if (Sword == ESwordState::Idle && StageClock() >= 0.6f)
        {
            SetStage(10);
            Player.PressAttack();
        }
        return false;
    }
    if (Stage == 10 || Stage == 12 || Stage == 14)
    {
        if (Sword == ESwordState::Active && Progress >= 0.5f)
        {
            // Stages 10, 12 and 14 give swings 1, 2 and 3. ComboIndex counts from 0, so at stage
            // 12 N is 2 and the index must be 1.
            const int32 N = (Stage - 10) / 2 + 1;
            TakeShot(Printf("%s_%d", Name.c_str(), N));
            ReportCheck(Printf("%s: swing %d is swing %d of the combo", Name.c_str(), N, N), Combat->ComboIndex == N - 1,
                        Printf("%d", Combat->ComboIndex + 1));
            SetStage(Stage + 1);
        }
        return false;
    }
    if (Stage == 11 || Stage == 13)
    {
        // The next press comes during recovery, before the sword is idle again, so that it
        // continues the combo and does not open a new one.
        if (Sword == ESwordState::Recovery && Progress >= 0.6f)
        {
            Player.PressAttack();
            SetStage(Stage + 1);
        }
        return false;
    }
    return Sword == ESwordState::Idle;
}

bool AMorvekVfxTestActor::RunSuper(AMorvekPlayerCharacter& Player, const FString& Name, float Now, bool bAtHer)
{
    (void)Now;
    UMorvekSuperMove* Super = Player.SuperMove.Get();
    if (!Super || StageClock() > 5.0f)
    {
        ReportCheck(Name + ": the super plays through", false, Printf("stuck at marker %d", Stage));
        return true;
    }
    // Sampled on each tick while the shot exists, because stage 45 reads these maxima after the
    // shot has gone.
    if (const AMorvekSuperShot* Shot = Super->LastShot.Get())
    {
        MostHits = std::max(MostHits, int32(Shot->HitActors.size()));
        Farthest = std::max(Farthest, Shot->Travelled);
    }
    const bool bSide = Player.GetRealityMode() == ERealityMode::Side2D;
    const ESuperPhase Phase = Super->SuperPhase;
    const float Progress = Super->GetPhaseProgress();
    const UCombatComponent* Combat = Player.Combat.Get();
    // The stages do not run in numeric order: 40, 46, 41, 42, 43, 44, 45, with 47 to 50 put in
    // between 41 and 42 when buffers are wanted. An unknown stage goes back to 40.
    switch (Stage)
    {
    case 40:
        if (StageClock() >= 0.5f && (!Combat || Combat->SwordState == ESwordState::Idle))
        {
            const AMorvekBoss* Her = Boss.Get();
            if (bAtHer && Her)
                Player.PlaceAt(FVector(Her->GetActorLocation().X - 900.0, 0.0, Player.GetActorLocation().Z), 1.0f);
            else
                Turn(Player, -1.0f, FRotator(0.0, 180.0, 0.0));
            MostHits = 0;
            Farthest = 0.0f;
            // Both counts are taken before the start, so stage 43 can tell this shot and its
            // crescent from earlier ones.
            ShotsBefore = Super->ShotCount;
            CrescentsBefore = SpriteCount(Player, "ranged_proj");
            // A gauge of 0.6 must be refused and leave the phase at None; the gauge is then filled
            // for the real start in stage 46.
            Player.SetSuperGauge(0.6f);
            const bool bStarted = Super->TryStart();
            ReportCheck(Name + ": no super without a full gauge", !bStarted && Super->SuperPhase == ESuperPhase::None);
            Player.SetSuperGauge(1.0f);
            SetStage(46);
        }
        break;
    case 46:
        if (StageClock() >= 0.3f)
        {
            Player.PressSuper();
            ReportCheck(Name + ": a full gauge starts the super and is spent",
                        Super->SuperPhase == ESuperPhase::Raise && Player.GetSuperGauge() <= 0.0f);
            SetStage(41);
        }
        break;
    case 41:
        // The buffer detour takes four more ticks before stage 42 watches for the strike, so it
        // sets out earlier in the raise.
        if (Phase == ESuperPhase::Raise && Progress >= (bBuffers ? 0.4f : 0.7f))
        {
            TakeShot(Name + "_1_raise");
            ReportCheck(Name + ": nothing lands on him while he raises", Player.IsInvulnerable());
            SetStage(bBuffers && Cast<APlayerController>(Player.GetController()) ? 47 : 42);
        }
        break;
    case 42:
        if (Phase == ESuperPhase::Strike && Progress >= 0.5f)
        {
            TakeShot(Name + "_2_strike");
            SetStage(43);
        }
        break;
    case 43:
        if (Super->ShotCount > ShotsBefore && Farthest >= 420.0f)
        {
            TakeShot(Name + "_3_shot");
            ReportCheck(Name + ": the shot leaves the blade", Super->LastShot.IsValid() && EffectCount("SuperShot") > 0);
            if (bSide)
                ReportCheck(Name + ": the side view draws the pixel-art crescent", SpriteCount(Player, "ranged_proj") > CrescentsBefore);
            SetStage(44);
        }
        break;
    case 44:
        // Aimed at the boss, the shot must have hit something first; flying free, 0.22 s after the
        // previous picture is enough.
        if (bAtHer ? (MostHits > 0 && StageClock() >= 0.04f) : StageClock() >= 0.22f)
        {
            TakeShot(Printf("%s_4_%s", Name.c_str(), bAtHer ? "impact" : "far"));
            SetStage(45);
        }
        break;
    case 45:
        if (!Super->LastShot.IsValid() && Phase == ESuperPhase::None && StageClock() >= 0.5f)
        {
            // A free shot must cover 90% of its range: with a ShotRange of 2000, at least 1800 cm.
            if (!bAtHer)
                ReportCheck(Name + ": the shot flies a long way", Farthest >= 0.9f * Super->ShotRange, Printf("%.0f cm", Farthest));
            else
            {
                ShotOfHer(Name + "_5_after");
                ReportCheck(Name + ": the shot cuts her", MostHits > 0 && EffectCount("SuperImpact") > 0, Printf("%d hit", MostHits));
            }
            Turn(Player, 1.0f, FRotator(0.0, 0.0, 0.0));
            return true;
        }
        break;
    case 47:
        SetStage(48);
        break;
    case 48:
        ConsoleCommand("r.BufferVisualizationTarget BaseColor");
        ConsoleCommand("ShowFlag.VisualizeBuffer 1");
        TakeShot(Name + "_1_raise_basecolor");
        if (const UMorvekPlayerSprite* Sprite = Player.Sprite.Get())
            for (const FString& Line : Sprite->DescribeEffectCards())
                AddLine(Printf("RAISE %s ", Name.c_str()) + Line);
        SetStage(49);
        break;
    case 49:
        SetStage(50);
        break;
    case 50:
        // The buffer view is switched on in stage 48 and left on through 49, so it must be
        // switched off here before the normal pictures go on.
        ConsoleCommand("ShowFlag.VisualizeBuffer 0");
        SetStage(42);
        break;
    default:
        SetStage(40);
        break;
    }
    return false;
}
