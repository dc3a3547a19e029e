#pragma once
// The play screen's plain read-out on the HUD canvas: the player's health split, the view mode,
// the controls, the last defence outcome, a death notice, a bar per boss and a 3D cross-hair.

#include "CoreMinimal.h"
#include "Framework/HUD.h"

enum class EBossState : uint8;
enum class EDefenseOutcome : uint8;

class AMorvekHUD : public AHUD
{
    MORVEK_CLASS(AMorvekHUD, AHUD)
public:
    void DrawHUD() override;

    [[nodiscard]] static const char* GetBossStateLabel(EBossState State);
    // Empty text for None.
    [[nodiscard]] static const char* GetDefenseOutcomeText(EDefenseOutcome Outcome);
    [[nodiscard]] static FLinearColor GetDefenseOutcomeColor(EDefenseOutcome Outcome);
};
