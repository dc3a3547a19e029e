/*
 * Shows the end card of a run: a two-row menu and one line of statistics, both made in the
 * constructor and only drawn afterwards. Painting first tries the pixel-art card and, if the kit
 * is not there, draws a plainer card with different wording from the same menu page. Both forms
 * derive their staggered fades from the time since the screen was shown. The menu rows act on the
 * flow subsystem alone, through weak pointers.
 */
#include "UI/MorvekUIDeathScreen.h"

#include "Flow/MorvekBreakoutSubsystem.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "UI/MorvekUIDirector.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UI/MorvekUISettings.h"
#include "UIKit/MorvekUIPainter.h"

#include "Core/Strings.h"

#include <algorithm>
#include <cmath>

namespace
{
float Smooth01(float X)
{
    X = std::clamp(X, 0.f, 1.f);
    return X * X * (3.f - 2.f * X);
}
}

SMorvekUIDeathScreen::SMorvekUIDeathScreen(bool bInVictory, UMorvekFlowSubsystem* InFlow, AMorvekUIDirector* InOwner)
    : SMorvekUIMenuScreen(InFlow, InOwner), bVictory(bInVictory)
{
    // The row callbacks capture this weak pointer and not the screen, so they do nothing once the
    // flow is gone and never touch a destroyed screen.
    const TWeakObjectPtr<UMorvekFlowSubsystem> WeakFlow = Flow;
    FMorvekUIMenuRow Retry;
    Retry.Label = "Retry boss";
    Retry.OnAccept = [WeakFlow] {
        UMorvekFlowSubsystem* F = WeakFlow.Get();
        if (!F)
            return;
        // From the Ending scene the fight has to be started by name, as the current scene is not
        // the fight; from elsewhere the current scene is retried.
        if (F->GetCurrentScene() == FName("Ending"))
            F->StartScene(FName("Boss"));
        else
            F->RetryScene();
    };
    Page.Rows.push_back(std::move(Retry));
    FMorvekUIMenuRow Title;
    Title.Label = "Title";
    Title.OnAccept = [WeakFlow] {
        if (UMorvekFlowSubsystem* F = WeakFlow.Get())
            F->ReturnToTitle();
    };
    Page.Rows.push_back(std::move(Title));
    // The rows above already exist, so without an owner the menu still works and only RunStats
    // stays empty.
    if (!InOwner)
        return;
    // The run's summary is the one the ending stored: this world's clock only counts since its own
    // map load (the Ending scene opens in the credits' world), so it and the director's counts
    // stand in only when nothing is stored.
    int32 Seconds = 0, Hits = 0, Twinkles = 0;
    const UMorvekBreakoutSubsystem* Breakout = UMorvekBreakoutSubsystem::Get(InOwner);
    // The fallback replaces all three values together, so a stored result is never mixed with this
    // world's counts.
    if (!Breakout || !Breakout->GetRunResult(Seconds, Hits, Twinkles))
    {
        Seconds = int32(std::floor(InOwner->GetRunSeconds()));
        Hits = InOwner->HitsTaken;
        Twinkles = InOwner->PerfectParries;
    }
    RunStats = FormatRunStats(Seconds, Hits, Twinkles);
}

FString SMorvekUIDeathScreen::FormatRunStats(int32 Seconds, int32 Hits, int32 Twinkles)
{
    // Minutes are not split into hours: 125 s gives 2:05 and 3725 s gives 62:05.
    return Printf("Time %d:%02d   ·   Hits taken %d   ·   Twinkles %d", Seconds / 60, Seconds % 60, Hits, Twinkles);
}

bool SMorvekUIDeathScreen::PaintKitScreen(FMorvekUIPainter& Painter, double Now) const
{
    UMorvekFlowSubsystem* F = Flow.Get();
    const std::shared_ptr<FMorvekUIKit> Kit = F ? F->GetUIKit() : nullptr;
    // Must come before any drawing, because false makes PaintScreen draw its own card. A present
    // kit also proves that F is not null for the uses below.
    if (!Kit || !Kit->IsKitPresent())
        return false;
    static const FName Haze("ui/haze_rise"), Heading("logo/headings/the_quillow_sleeps"), Vignette("ui/vignette");
    static const std::vector<FMorvekKeyHint> Hints = {
        {{FName("ui/keycaps/w"), FName("ui/keycaps/s")}, "Select"},
        {{FName("ui/keycaps/enter")}, "Confirm"},
    };
    // DrawMenuPage is given the page as mutable although painting is const, so a screen object
    // must not itself be created const.
    auto* Self = const_cast<SMorvekUIDeathScreen*>(this);
    FMorvekUIPixelCanvas Canvas(&Painter, Kit.get(), Painter.Geometry, 384, 216);
    const float A = float(Now - ShownAt);
    // The layout is written for 384 x 216; the offsets place that area within the visible canvas,
    // and 192 is half its width.
    const int32 Ox = Canvas.CanvasOffsetX, Oy = Canvas.CanvasOffsetY, Cx = Ox + 192;
    constexpr int32 W = 384, H = 216;
    const float T = Smooth01(A / 0.9f);
    Canvas.DrawBackdrop(FLinearColor(1.f, 1.f, 1.f, T));
    // Starts one pixel to the left and is two wider, so the haze overlaps both side edges.
    Canvas.DrawTiledBox(Haze, FIntRect(0, 0, 16, 72), Ox - 1, Oy + H - 72, W + 2, 72, FMorvekUIPainter::HexColor(0xC89A3C, 0.3f * T));
    // A fixed time of 0 keeps the motes in the picture but still.
    const double MoteTime = F->IsReducedEffects() ? 0.0 : std::fmod(Now, 3600.0);
    Canvas.DrawRisingMotes(48, Ox, Oy, W, H, MoteTime, FMorvekUIPainter::HexColor(0xF0B040, T));
    // Each group fades in over half a second: the heading and texts from 0.25 s, the menu from 0.5
    // s, the key hints from 0.8 s.
    Canvas.Opacity = Smooth01(2.f * (A - 0.25f));
    Canvas.DrawHeading(Heading, Cx, Oy + 53);
    Canvas.DrawShadowedText(EMorvekUIFont::SerifItalic, "The house settles. Its windows go dark, one by one.", Cx, Oy + 83,
                            FMorvekUIPainter::HexColor(0x7D82A6), 0);
    Canvas.DrawShadowedText(EMorvekUIFont::SerifWhite, RunStats, Cx, Oy + 103, FMorvekUIPainter::Parchment(), 0);
    Canvas.Opacity = Smooth01(2.f * (A - 0.5f));
    Canvas.DrawMenuPage(Self->Page, Cx, Oy + 139, 14, 0, Now, 0);
    Canvas.Opacity = Smooth01(2.f * (A - 0.8f));
    Canvas.DrawKeyHints(Cx, Oy + 201, Hints);
    // Back to full before the vignette, which goes over everything and brings its own fade T.
    Canvas.Opacity = 1.f;
    if (F->IsDreamVignetteEnabled())
        Canvas.DrawCornerPicture(Vignette, T);
    return true;
}

void SMorvekUIDeathScreen::PaintScreen(FMorvekUIPainter& Painter, const FVector2f& Size, double Now) const
{
    if (PaintKitScreen(Painter, Now))
        return;
    auto* Self = const_cast<SMorvekUIDeathScreen*>(this);
    const float A = float(Now - ShownAt);
    const float W = Size.X, H = Size.Y, CX = W * 0.5f;
    const float E = Smooth01(A / 0.9f);
    Painter.FillBox(FVector2f(0.f, 0.f), Size, FMorvekUIPainter::HexColor(0x07050C, 0.84f * E));
    Painter.DrawEdgeFade(Size, FMorvekUIPainter::HexColor(0x7A1226, 0.36f * E), 0.26f * H);
    const float Base = Painter.Opacity;
    const float T = Smooth01(2.f * (A - 0.25f));
    Painter.Opacity = Base * T;
    if (const UMorvekFlowSubsystem* F = Flow.Get())
        Painter.DrawTintedText(Printf("TAKE %d", F->GetTakeNumber()), FMorvekUIPainter::EngineFont(17.f, FName("Medium"), 700),
                               FVector2f(CX, 0.36f * H - 128.f), FMorvekUIPainter::HexColor(0xD8B161), 0.5f, 0.5f);
    // G falls from 1 to 0 between 0.3 s and 0.9 s, and 1 - G³ makes the cut open fast and settle
    // slowly: at 0.6 s G is 0.5 and the offset already 7 x 0.875 = 6.1.
    const float G = 1.f - std::clamp((A - 0.3f) / 0.6f, 0.f, 1.f);
    const FLinearColor Frost = FMorvekUIPainter::HexColor(0xECEEF6);
    Painter.DrawSlicedText("CUT.", FMorvekUIPainter::GameFont(132.f, 180), FVector2f(CX, 0.36f * H), Frost, 7.f * (1.f - G * G * G),
                           FMorvekUIPainter::HexColor(0xECEEF6, 0.9f));
    Painter.DrawTintedText("The scene ends here. Continue the pact?", FMorvekUIPainter::EngineFont(22.f, FName("Italic"), 40),
                           FVector2f(CX, 0.36f * H + 132.f), FMorvekUIPainter::HexColor(0xA29FB8), 0.5f, 0.5f);
    // The list gets its own fade as an argument, so the texts' fade T must be taken off first.
    Painter.Opacity = Base;
    Self->Page.PaintTextList(Painter, FVector2f(CX - Page.Width * 0.5f, 0.6f * H), Now, Smooth01(2.f * (A - 0.5f)));
    Painter.Opacity = Base * Smooth01(2.f * (A - 0.8f));
    Painter.DrawFooterLabel(Size, FMorvekUISettings::FooterHint(Flow.Get(), false));
    Painter.Opacity = Base;
}
