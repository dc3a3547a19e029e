#pragma once
// The play screen's plain read-out on the HUD canvas: the player's health split, the view mode,
// the controls, the last defence outcome, a death notice, a bar per boss and a 3D cross-hair.

#include "CoreMinimal.h"
#include "Framework/HUD.h"

enum class EBossState : uint8;
enum class EDefenseOutcome : uint8;
class UInputMappingContext;

class AMorvekHUD : public AHUD
{
    MORVEK_CLASS(AMorvekHUD, AHUD)
public:
    void DrawHUD() override;

    [[nodiscard]] static const char* GetBossStateLabel(EBossState State);
    [[nodiscard]] static FLinearColor GetDefenseOutcomeColor(EDefenseOutcome Outcome);
    // The controls line from the keyboard and mouse keys the player's mapping context holds now,
    // so a rebinding shows: "Move WASD   Jump Space   ...   View V" (Move, Jump, Dash, Attack,
    // Parry, Cut, View). An action without a key shows only its label.
    [[nodiscard]] static FString BuildControlsLine(const UInputMappingContext* Context);
};
