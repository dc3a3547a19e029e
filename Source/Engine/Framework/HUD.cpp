/*
 * Draws the player's 2D overlay on a canvas that is lent for a single PostRender call. PostRender
 * stores the canvas, runs the overridable DrawHUD and then the debug messages, and clears it
 * again; the drawing helpers test that pointer, so outside the call they draw nothing. The pawn is
 * looked up through the controller on each query, so a change of pawn shows at once.
 */
#include "Framework/HUD.h"

#include "Core/Math/Color.h"
#include "Core/Math/MathUtility.h"
#include "Framework/EngineGlobals.h"
#include "Framework/GameEngine.h"
#include "Framework/Pawn.h"
#include "Framework/PlayerController.h"
#include "Slate/Canvas.h"

MORVEK_IMPLEMENT_CLASS(AHUD, CLASS_None)
{
    MORVEK_PROPERTY(bShowHUD);
}

AHUD::AHUD() = default;

void AHUD::PostInitializeComponents()
{
    Super::PostInitializeComponents();
    // An owner set earlier is kept. Otherwise the actor's owner is used, and the cast leaves null
    // if that is no player controller.
    if (!PlayerOwner.Get())
        PlayerOwner = Cast<APlayerController>(GetOwner());
}

APlayerController* AHUD::GetOwningPlayerController() const { return PlayerOwner.Get(); }

APawn* AHUD::GetOwningPawn() const
{
    const APlayerController* PC = PlayerOwner.Get();
    return PC ? PC->GetPawn() : nullptr;
}

void AHUD::DrawHUD() {}

void AHUD::PostRender(FCanvas* InCanvas)
{
    if (!InCanvas || IsActorBeingDestroyed())
        return;
    Canvas = InCanvas;
    if (bShowHUD)
        DrawHUD();
    // Outside the bShowHUD test, so debug messages appear even with the HUD hidden, and on top of
    // it otherwise.
    DrawOnScreenDebugMessages();
    // Cleared so that a helper called between frames finds null and not the canvas of a finished
    // frame.
    Canvas = nullptr;
}

void AHUD::DrawOnScreenDebugMessages()
{
    if (!GEngine || !Canvas || !GEngine->bEnableOnScreenDebugMessages)
        return;
    // On a 1920 by 1080 canvas the first line starts at about X 96, Y 140.
    float Y = Canvas->ClipY * 0.13f;
    const float X = Canvas->ClipX * 0.05f;
    for (const UGameEngine::FOnScreenMessage& Message : GEngine->GetOnScreenMessages())
    {
        Canvas->DrawText(Message.Text, FLinearColor::FromSRGBColor(Message.Color), X, Y);
        // A text 16 pixels high moves the next line down 18; an empty one still moves it at least
        // 3.
        Y += FMath::Max(Canvas->TextSize(Message.Text).Y, 1.0f) + 2.0f;
    }
}

// ---- Canvas helpers -----------------------------------------------------------------------------

void AHUD::DrawRect(FLinearColor Color, float ScreenX, float ScreenY, float ScreenW, float ScreenH)
{
    if (Canvas)
        Canvas->DrawRect(Color, ScreenX, ScreenY, ScreenW, ScreenH);
}

void AHUD::DrawText(std::string_view Text, FLinearColor Color, float ScreenX, float ScreenY, const FSlateFontInfo* Font,
                    float Scale, bool bScalePosition)
{
    if (!Canvas)
        return;
    // With the flag set, a Scale of 2 moves (100, 50) to (200, 100) as well as enlarging the text.
    if (bScalePosition)
    {
        ScreenX *= Scale;
        ScreenY *= Scale;
    }
    Canvas->DrawText(Text, Color, ScreenX, ScreenY, Font, Scale);
}

void AHUD::GetTextSize(std::string_view Text, float& OutWidth, float& OutHeight, const FSlateFontInfo* Font, float Scale) const
{
    // Zeroed first so that the caller gets defined sizes even without a canvas.
    OutWidth = 0.0f;
    OutHeight = 0.0f;
    if (Canvas)
        Canvas->TextSize(Text, OutWidth, OutHeight, Font, Scale);
}
