#pragma once
// SMorvekUIDialogue: the dialogue box at z-order 150. It types the line of the moment letter by
// letter, styled per speaker, and keeps clear of the HUD's boss bar. The UI director hands it
// every line whose speaker is not "Contract" and collapses it while paused, under the contract
// and on the victory card. Times are UI-clock (platform) seconds. Game thread only.

#include "CoreMinimal.h"
#include "Core/Math/Box2f.h"
#include "Core/Math/IntPoint.h"
#include "Core/Math/LinearColor.h"
#include "Core/Math/Vector2D.h"
#include "Slate/LeafWidget.h"
#include "UIKit/MorvekUIKit.h"

#include <memory>
#include <vector>

class AMorvekPlayerCharacter;
class FMorvekUIPixelCanvas;
class SMorvekUIHUD;
class UMorvekFlowSubsystem;

struct FMorvekDialogueSpeakerStyle
{
    FString SpeakerName;
    int32 BoxWidth = 236;
    bool bMistVeil = false;
    FLinearColor FrameTint = FLinearColor::White;
    FLinearColor NameColor = FLinearColor::White;
    FLinearColor TextColor = FLinearColor::White;
    FLinearColor NewLetterColor = FLinearColor::White;
    EMorvekUIFont TextFont = EMorvekUIFont::SerifWhite;
    float TypeSpeed = 26.f;        // letters per second
    int32 LetterDropPixels = 0;
    int32 LetterWavePixels = 0;
    int32 ShakePixels = 0;
};

class SMorvekUIDialogue : public SLeafWidget
{
public:
    explicit SMorvekUIDialogue(UMorvekFlowSubsystem* InFlow);

    TWeakObjectPtr<UMorvekFlowSubsystem> Flow;
    std::shared_ptr<SMorvekUIHUD> Hud;
    TWeakObjectPtr<AMorvekPlayerCharacter> Player;
    FString LineSpeaker;
    FString LineText;
    std::vector<FVector2D> RevealKeys;   // (seconds from the start, letters shown)
    float LineDuration = 0.3f;
    double LineStart = -1000.0;
    double LineEnd = -1.0;               // below 0: the line runs its full length
    mutable FBox2f BoxRect;
    mutable bool bBoxShown = false;

    // Takes a new line at once (no queue); lines shorter than 0.3 s stay 0.3 s.
    void SetLine(const FString& Speaker, const FString& Text, const std::vector<FVector2D>& Reveal, float Seconds, double Now);
    [[nodiscard]] bool IsLineShowing(double Now) const;
    // Letters typed by Now (a float) and the typing rate in letters per second.
    void GetTypedLetters(double Now, float& OutTyped, float& OutRate) const;
    // The built-in style of "Morvek", "Mother" or "Child" (any case); any other speaker gets the
    // Morvek style with a gold name and no jitter.
    [[nodiscard]] const FMorvekDialogueSpeakerStyle& GetSpeakerStyle(const FString& Speaker) const;
    // Strength of the box: fade-in 0.16 s, fade-out 0.22 s after the line's length.
    [[nodiscard]] float GetAlpha(double Now) const;

    int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
                  FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle,
                  bool bParentEnabled) const override;
    FVector2D ComputeDesiredSize(float) const override { return FVector2D(1920.0, 1080.0); }

    // Where the box mode puts its top-left corner (art pixels of a canvas W x H art pixels, U local
    // units per art pixel, Y its top in local units) before the slide and shake: right of the
    // player cluster near the top, below the boss bar while that sits at the top; centred at the
    // bottom without a player.
    [[nodiscard]] FIntPoint PlaceBox(int32 W, int32 H, int32 B, int32 V, float UnitsPerArtPixel, float CanvasTop) const;
    // Art pixels of Canvas the subtitles rise so their box ends a clear row above the boss bar
    // at the bottom (29 for our bar), 0 with the bar at the top.
    [[nodiscard]] float SubtitleLift(const FMorvekUIPixelCanvas& Canvas) const;

private:
    void PaintSubtitles(FMorvekUIPixelCanvas& Canvas, const FMorvekDialogueSpeakerStyle& Style, int32 Shown, int32 Slide, float Alpha) const;
    void PaintBox(FMorvekUIPixelCanvas& Canvas, const FMorvekDialogueSpeakerStyle& Style, int32 Shown, int32 Slide, float Alpha,
                  float Typed, float Rate, double Now, bool bReduced) const;
    // Text with a one-pixel outline in #05060F at 0.9, then in Colour with its shadow.
    static void DrawOutlinedText(FMorvekUIPixelCanvas& Canvas, EMorvekUIFont Font, std::string_view Text, int32 X, int32 Y,
                                 const FLinearColor& Colour);
    [[nodiscard]] double GetLength() const { return LineEnd >= 0.0 ? LineEnd - LineStart : LineDuration; }
    FMorvekDialogueSpeakerStyle Styles[3];
    mutable FMorvekDialogueSpeakerStyle OtherStyle;
};
