#pragma once
// AHUD: the player's 2D read-out drawn over the scene. The game mode's HUD class is spawned for
// the local player controller (APlayerController::ClientSetHUD). Each rendered frame the
// renderer calls PostRender with that frame's canvas; PostRender calls DrawHUD while bShowHUD is
// set and then draws the engine's on-screen debug messages. Canvas is valid only during the
// call. Positions are canvas pixels from the top left; nothing is scaled.

#include "Core/Math/LinearColor.h"
#include "Framework/Actor.h"

#include <string_view>

class APawn;
class APlayerController;
class FCanvas;
struct FSlateFontInfo;

class AHUD : public AActor
{
    MORVEK_CLASS(AHUD, AActor)
public:
    AHUD();

    bool bShowHUD = true;
    // Only during PostRender.
    FCanvas* Canvas = nullptr;

    [[nodiscard]] APlayerController* GetOwningPlayerController() const;
    [[nodiscard]] APawn* GetOwningPawn() const;

    // Override to draw; the base draws nothing.
    virtual void DrawHUD();
    void ShowHUD() { bShowHUD = !bShowHUD; }

    // Engine routing: one frame's drawing on InCanvas (null draws nothing).
    void PostRender(FCanvas* InCanvas);

    // Canvas helpers for DrawHUD; nothing when there is no canvas.
    void DrawRect(FLinearColor Color, float ScreenX, float ScreenY, float ScreenW, float ScreenH);
    // Scale multiplies the font size only (positions are never scaled here).
    void DrawText(std::string_view Text, FLinearColor Color, float ScreenX, float ScreenY, const FSlateFontInfo* Font = nullptr,
                  float Scale = 1.0f, bool bScalePosition = false);
    void GetTextSize(std::string_view Text, float& OutWidth, float& OutHeight, const FSlateFontInfo* Font = nullptr,
                     float Scale = 1.0f) const;

    void PostInitializeComponents() override;

    TObjectPtr<APlayerController> PlayerOwner;

private:
    void DrawOnScreenDebugMessages();
};
