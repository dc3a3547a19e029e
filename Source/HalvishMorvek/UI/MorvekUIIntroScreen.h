#pragma once
// SMorvekUIIntroScreen: the short card of the Intro scene, naming the record being played. It
// completes the scene when accepted (not before MinAcceptSeconds) or by itself after
// AutoAdvanceSeconds. Back and any click do the same as Accept.

#include "UI/MorvekUIMenuScreen.h"

class SMorvekUIIntroScreen : public SMorvekUIMenuScreen
{
public:
    using SMorvekUIMenuScreen::SMorvekUIMenuScreen;

    float AutoAdvanceSeconds = 4.5f;
    float MinAcceptSeconds = 1.0f;
    bool bAccepted = false;
    bool bMusicStarted = false;

    [[nodiscard]] FName GetPageName() const override { return FName("Intro"); }
    void Accept() override;
    void Back() override { Accept(); }
    void UpdateScreen() override;
    bool ClickAt(const FVector2f&, const FVector2f&) override
    {
        Accept();
        return true;
    }
    void PaintScreen(FMorvekUIPainter& Painter, const FVector2f& Size, double Now) const override;
    // The active record's name, or "THE NAMELESS".
    [[nodiscard]] FString GetRecordName() const;

private:
    // The pixel-art card on the 384 x 216 canvas; false (nothing drawn) without the UI kit.
    bool PaintKitScreen(FMorvekUIPainter& Painter, double Now) const;
};
