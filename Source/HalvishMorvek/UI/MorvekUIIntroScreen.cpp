/*
 * Shows the Intro card and completes the scene at most once per screen. UpdateScreen drives the
 * timed steps, and its automatic advance goes through the same Accept gate as player input.
 * Painting changes no screen state: it works out the animation from the time passed in, tries the
 * pixel-art card first and falls back to an engine-font card when that reports false.
 */
#include "UI/MorvekUIIntroScreen.h"

#include "Audio/MorvekAudio.h"
#include "Flow/MorvekFlowSlotSave.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "UI/MorvekUIMenuPage.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UIKit/MorvekUIPainter.h"

#include "Core/Strings.h"
#include "Framework/EngineGlobals.h"
#include "Framework/GameEngine.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

void SMorvekUIIntroScreen::Accept()
{
    UMorvekFlowSubsystem* F = Flow.Get();
    // A refused call leaves bAccepted unset, so a press that comes too early or during a
    // transition is dropped without blocking a later one. Past AutoAdvanceSeconds, each
    // UpdateScreen tries again until the flow can take it.
    if (bAccepted || GetAge() < MinAcceptSeconds || !F || F->IsTransitioning())
        return;
    // Set before CompleteScene, so the repeated calls from UpdateScreen cannot complete the scene
    // twice.
    bAccepted = true;
    PlayUISound(FName("ui_menu_select"));
    F->CompleteScene();
}

void SMorvekUIIntroScreen::UpdateScreen()
{
    if (!bMusicStarted && GetAge() >= 0.55f)
    {
        // Set before the lookups, so a missing world or audio object skips the cue for good
        // instead of retrying it on later updates.
        bMusicStarted = true;
        const UObject* World = GEngine ? GEngine->GetWorld() : nullptr;
        if (UMorvekAudio* Audio = World ? UMorvekAudio::Get(World) : nullptr)
        {
            Audio->StopLoop(FName("music_title_loop"), 2.5f);
            Audio->PlayCue(World, FName("motif_three_note_boss"));
        }
    }
    if (GetAge() >= AutoAdvanceSeconds)
        Accept();
}

FString SMorvekUIIntroScreen::GetRecordName() const
{
    const UMorvekFlowSubsystem* F = Flow.Get();
    const UMorvekFlowSlotSave* Record = F ? F->GetActiveSlotRecord() : nullptr;
    // A lost flow, a missing record and an empty name all end in the same fallback.
    return Record && !Record->RecordName.empty() ? Record->RecordName : FString("THE NAMELESS");
}

bool SMorvekUIIntroScreen::PaintKitScreen(FMorvekUIPainter& Painter, double Now) const
{
    UMorvekFlowSubsystem* F = Flow.Get();
    const std::shared_ptr<FMorvekUIKit> Kit = F ? F->GetUIKit() : nullptr;
    // Leaves before any drawing, so PaintScreen can paint its whole fallback. A non-null Kit also
    // proves F non-null, which the unchecked use of F below relies on.
    if (!Kit || !Kit->IsKitPresent())
        return false;
    static const FName Emblem("ui/emblem/emblem_anim_sheet"), Logo("logo/halvish"), Sheen("logo/halvish_sheen_sheet"),
        Divider("ui/divider/divider"), Glint("ui/divider/divider_glint_sheet"), Vignette("ui/vignette");
    FMorvekUIPixelCanvas Canvas(&Painter, Kit.get(), Painter.Geometry, 384, 216);
    const float A = float(Now - ShownAt);
    const bool bReduced = F->IsReducedEffects();
    const int32 Ox = Canvas.CanvasOffsetX, Oy = Canvas.CanvasOffsetY, Cx = Ox + 192;
    Canvas.FillRect(-1, -1, Canvas.VisibleWidth + 2, Canvas.VisibleHeight + 2, FMorvekUIPainter::HexColor(0x0D102C));
    const float In = std::clamp(2.5f * A, 0.f, 1.f);
    // Smoothstep fade over 0.4 seconds: at A = 0.2, In is 0.5 and the opacity 0.25 * 2 = 0.5.
    Canvas.Opacity = In * In * (3.f - 2.f * In);
    // Ten cells a second; the fmod keeps the index within 0 to 8399 however large the platform
    // time grows. Reduced effects hold cell 0.
    const int32 K = bReduced ? 0 : int32(std::floor(10.0 * std::fmod(Now, 840.0)));
    Canvas.DrawSheetCell(Emblem, 40, 40, K, Ox + 172, Oy + 44);
    // A missing sheet leaves the still picture, so the logo and the divider never vanish.
    if (!bReduced && A >= 0.5f && A < 2.125f && Canvas.GetPictureSize(Sheen).X >= 240)
        Canvas.DrawSheetCell(Sheen, 240, 36, int32(std::floor(16.f * (A - 0.5f))), Ox + 72, Oy + 88);
    else
        Canvas.DrawPicture(Logo, Ox + 72, Oy + 88);
    // The glint loops over 45 cells at 16 a second: at A = 3 the count is 48, which gives cell 3.
    if (!bReduced && Canvas.GetPictureSize(Glint).X >= 184)
        Canvas.DrawSheetCell(Glint, 184, 11, int32(std::floor(16.f * A)) % 45, Ox + 100, Oy + 130);
    else
        Canvas.DrawPicture(Divider, Ox + 100, Oy + 130);
    Canvas.DrawShadowedText(EMorvekUIFont::SerifWhite, GetRecordName(), Cx, Oy + 148, FMorvekUIPainter::HexColor(0xFFF4D0), 0);
    // Cycles through one, two and three dots, 0.4 seconds each: at A = 1, floor(2.5) is 2, giving
    // three dots.
    const int32 Dots = int32(std::floor(2.5f * A)) % 3 + 1;
    // Centred by the width of the full three-dot text, so the word stays still while the dots
    // change.
    const int32 LoadingX = Cx - Canvas.MeasureText(EMorvekUIFont::SerifItalic, "Loading...") / 2;
    Canvas.DrawShadowedText(EMorvekUIFont::SerifItalic, "Loading" + FString(size_t(Dots), '.'), LoadingX, Oy + 164,
                            FMorvekUIPainter::Lavender());
    // Ends the fade here, so the vignette is drawn at full strength from the first frame.
    Canvas.Opacity = 1.f;
    Canvas.DrawCornerPicture(Vignette, 1.f);
    return true;
}

void SMorvekUIIntroScreen::PaintScreen(FMorvekUIPainter& Painter, const FVector2f& Size, double Now) const
{
    if (PaintKitScreen(Painter, Now))
        return;
    const float A = float(Now - ShownAt);
    const float W = Size.X, H = Size.Y;
    Painter.DrawNightBackdrop(Size);
    Painter.DrawEdgeFade(Size, FMorvekUIPainter::HexColor(0x07050C, 0.92f), 0.26f * H);
    const float Base = Painter.Opacity;
    float X = std::clamp(2.5f * A, 0.f, 1.f);
    // Scales the caller's opacity, which is put back at the end. The backdrop and edge fade are
    // already drawn, so only the text and rule fade in.
    Painter.Opacity = Base * X * X * (3.f - 2.f * X);
    Painter.DrawTintedText(GetRecordName(), FMorvekUIPainter::GameFont(40.f, 160), FVector2f(W * 0.5f, H * 0.5f - 20.f),
                           FMorvekUIPainter::HexColor(0xECEEF6), 0.5f, 0.5f);
    // The rule grows to its full 180 over 0.8 seconds, twice as long as the fade.
    X = std::clamp(1.25f * A, 0.f, 1.f);
    Painter.DrawOrnamentRule(FVector2f(W * 0.5f, H * 0.5f + 20.f), 180.f * X * X * (3.f - 2.f * X), FMorvekUIPainter::HexColor(0xD8B161, 0.9f), 1.f);
    const int32 Dots = int32(std::floor(2.5f * A)) % 3 + 1;
    Painter.DrawTintedText("Loading" + FString(size_t(Dots), '.'), FMorvekUIPainter::EngineFont(18.f, FName("Italic"), 60),
                           FVector2f(W * 0.5f, H * 0.5f + 52.f), FMorvekUIPainter::HexColor(0xA29FB8), 0.5f, 0.5f);
    Painter.Opacity = Base;
}
