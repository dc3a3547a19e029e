// The UI self-test in the gray-box room, the fall-back of a scene no builder answers: the room and
// the HUD of play (11), the HUD's health, god mode, the V key in play and the super gauge (12).
#include "SelfTests/MorvekUITest.h"

#include "Flow/MorvekFlowSlotSave.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Game/MorvekGameMode.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "SelfTests/MorvekUITestRun.h"
#include "UI/MorvekUIDirector.h"

#include "Core/Strings.h"
#include "Framework/GameplayStatics.h"
#include "Framework/HUD.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"
#include "Input/Keys.h"

#include <cmath>

namespace
{
// Gives null if the world, its first controller or the HUD is missing; the caller's check then
// fails.
const AHUD* DebugHud(const UWorld* World)
{
    const APlayerController* PC = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    return PC ? PC->GetHUD() : nullptr;
}

// Detail text for the health checks; a missing component reads as 0.0 of 0.0.
FString Secure(const UGhostHealthComponent* Health)
{
    return Printf("secure %.1f of %.1f", Health ? Health->SecureHP : 0.f, Health ? Health->MaxHP : 0.f);
}

// Secure health alone must reach the maximum, so ghost health does not make up for a wound. The
// 0.01 allows for rounding.
bool Whole(const UGhostHealthComponent* Health)
{
    return Health && std::fabs(Health->SecureHP - Health->MaxHP) <= 0.01f;
}
}

// Asks the flow for a scene name without a builder, waits for the room that takes its place, and
// then makes the checks in a single call. The later gray-box steps play in this room and need its
// dummy.
void AMorvekUITest::StepGraybox()
{
    FMorvekUITestRun& R = FMorvekUITestRun::Get();
    if (R.SubStep == 0)
    {
        if (!Dwelt(0.4))
            return;
        F.Flow->StartScene(FName("UITestNoSuchScene"));
        NextSubStep();
        return;
    }
    if (!IsSceneReady(FName("UITestNoSuchScene"), 2.6))
        return;
    const AMorvekGameMode* Mode = F.GameMode;
    // No active scene together with a boss and a dummy is what marks the fall-back room.
    RecordCheck(Mode && !Mode->ActiveScene && Mode->Boss && Mode->ParryDummy,
                "a scene without a builder falls back to the gray-box room and the flow survives");
    RecordCheck(std::fabs(UGameplayStatics::GetGlobalTimeDilation(this) - 1.f) <= 0.001f,
                "leaving a held Prologue through the flow leaves time running normally");
    RecordCheck(F.Screen.IsNone(), "no menu is open in gameplay", F.Screen.ToString());
    RecordCheck(F.Director->IsHudVisible(), "the final HUD is on screen in gameplay");
    const AHUD* Hud = DebugHud(GetWorld());
    RecordCheck(Hud && !Hud->bShowHUD, "the debug HUD is hidden by default");
    const UMorvekFlowSlotSave* Slot = F.Flow->GetSlot(0);
    // The record still has to say Boss, as StepEnding left it; the made-up scene name must not
    // appear in it.
    RecordCheck(Slot && Str::EqualsIgnoreCase(Slot->FurthestScene, "Boss"), "a scene outside the flow's order does not change the record",
                Slot ? Slot->FurthestScene : FString());
    const AMorvekPlayerCharacter* Default = AMorvekPlayerCharacter::StaticClass()->GetDefaultObject<AMorvekPlayerCharacter>();
    const float Look = F.Pawn ? F.Pawn->LookSensitivity : 0.f;
    // Measured against the class default, so the check follows a retuned default: with 0.5 the
    // pawn must have 0.65. The factor 1.3 is the setting expected to be in force; this step does
    // not set it.
    RecordCheck(F.Pawn && Default && std::fabs(Look - 1.3f * Default->LookSensitivity) <= 0.001f, "the mouse sensitivity setting reaches the pawn",
                Printf("%.3f", Look));
    TakeShot("18_graybox_hud");
    NextStep();
}

// Wounds the pawn for the HUD's three kinds of health, then tries god mode, the V key and a full
// gauge. Changes are made in one sub-step and checked in the next, which gives the key presses
// time to act.
void AMorvekUITest::StepHealthHud()
{
    FMorvekUITestRun& R = FMorvekUITestRun::Get();
    AMorvekPlayerCharacter* Pawn = F.Pawn;
    if (!Pawn || !Pawn->Health)
        return;
    UGhostHealthComponent* Health = Pawn->Health;
    UMorvekFlowSubsystem& Flow = *F.Flow;
    switch (R.SubStep)
    {
    case 0:
        if (!Dwelt(0.7))
            return;
        Health->ApplyDamage(3.f, 0.5f, true);
        Health->ApplyDamage(2.f, 0.5f, true);
        break;
    case 1:
        if (!Dwelt(0.35))
            return;
        // Ghost health heals back, so this is read soon after the blows, while some of it is left.
        RecordCheck(Health->SecureHP > 0.f && Health->GhostHP > 0.f && Health->LastingLoss > 0.f,
                    "secure, ghost and lost health are all present for the HUD",
                    Printf("secure %.1f ghost %.1f lost %.1f", Health->SecureHP, Health->GhostHP, Health->LastingLoss));
        Pawn->SetSuperGauge(0.7f);
        // The tolerance is smaller than the gap between neighbouring floats near 0.7, so the value
        // must come back exactly as it was set.
        RecordCheck(std::fabs(Pawn->GetSuperGauge() - 0.7f) <= 1e-8f, "the super's charge is there for the moon gauge");
        TakeShot("19_graybox_health");
        break;
    case 2:
        if (!Dwelt(0.7))
            return;
        PressKey(EKeys::F4);
        break;
    case 3:
        if (!Dwelt(0.4))
            return;
        RecordCheck(Flow.IsGodMode() && Whole(Health), "F4 in play: god mode is on and the health is whole again", Secure(Health));
        // Struck after the check, so the next sub-step can tell whether god mode undid a new blow
        // and not merely the old wound.
        Health->ApplyDamage(4.f, 0.5f, true);
        TakeShot("19b_graybox_god_mode");
        break;
    case 4:
        if (!Dwelt(0.4))
            return;
        RecordCheck(Whole(Health) && !Pawn->IsDead(), "god mode: a blow is undone at once", Secure(Health));
        // The setting is stored as 0 or 1 because the remembered field is a number; it is taken
        // before V is pressed.
        R.RememberedA = Flow.IsDreamVignetteEnabled() ? 1 : 0;
        PressKey(EKeys::F4);
        break;
    case 5:
        if (!Dwelt(0.4))
            return;
        // God mode has to be off from here on, because the dash step later measures lost health
        // that it would give back.
        RecordCheck(!Flow.IsGodMode(), "F4 again switches god mode off");
        Pawn->SetSuperGauge(1.f);
        PressKey(EKeys::V);
        break;
    case 6:
        if (!Dwelt(0.4))
            return;
        RecordCheck((Flow.IsDreamVignetteEnabled() ? 1 : 0) == R.RememberedA,
                    "V in play leaves the dream vignette setting alone (it is the pawn's view key)");
        // A second press to match the first, so that the view key has been used an even number of
        // times.
        PressKey(EKeys::V);
        break;
    case 7:
        if (!Dwelt(0.5))
            return;
        TakeShot("19c_graybox_super_full");
        break;
    default:
        if (!Dwelt(0.6))
            return;
        // Emptied so that the following steps do not begin with a full super.
        Pawn->SetSuperGauge(0.f);
        NextStep();
        return;
    }
    NextSubStep();
}
