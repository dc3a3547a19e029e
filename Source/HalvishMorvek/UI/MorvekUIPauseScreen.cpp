/*
 * Builds the pause menu's rows and paints whichever page is on top. Rows act on the flow or the
 * director through weak pointers, or open an upper page of the base class. PaintScreen tries the
 * pixel-canvas look first and falls back to the plain Slate look when the flow or the kit is
 * missing. Both looks fade in from ShownAt, and the plain one also fades page changes from
 * PageChangedAt.
 */
#include "UI/MorvekUIPauseScreen.h"

#include "Flow/MorvekFlowSubsystem.h"
#include "UI/MorvekUIDirector.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UIKit/MorvekUIKit.h"
#include "UI/MorvekUISettings.h"
#include "UIKit/MorvekUIPainter.h"

#include "Core/PlatformTime.h"
#include "Slate/SlateWindowElementList.h"
#include "Core/Strings.h"

#include <algorithm>

namespace
{
// Eases from 0 to 1 with no slope at either end, and clamps input outside that range. An input of
// 0.25 gives 0.0625 * 2.5 = 0.156.
float Smooth01(float X)
{
    X = std::clamp(X, 0.f, 1.f);
    return X * X * (3.f - 2.f * X);
}

// Scales the alpha the colour already has; it does not replace it.
FLinearColor Faded(FLinearColor C, float A)
{
    C.A *= A;
    return C;
}
}

SMorvekUIPauseScreen::SMorvekUIPauseScreen(UMorvekFlowSubsystem* InFlow, AMorvekUIDirector* InOwner)
    : SMorvekUIPagedScreen(InFlow, InOwner)
{
    FirstPage.RowHeight = 58.f;
    // The actions run long after construction, so they hold weak pointers and do nothing if the
    // flow or director has gone by then.
    const TWeakObjectPtr<UMorvekFlowSubsystem> WeakFlow = Flow;
    const TWeakObjectPtr<AMorvekUIDirector> Director = Owner;
    // Rows are appended, so the order of the Add calls is the order on the page.
    auto Add = [this](const char* Label, FName Sound, std::function<void()> Action) {
        FMorvekUIMenuRow Row;
        Row.Label = Label;
        Row.Sound = Sound;
        Row.OnAccept = std::move(Action);
        FirstPage.Rows.push_back(std::move(Row));
    };
    Add("Resume", NAME_None, [Director] {
        if (AMorvekUIDirector* D = Director.Get())
            D->ResumeGame();
    });
    Add("Settings", FName("ui_menu_select"), OpenAction(&SMorvekUIPagedScreen::SettingsPage));
    // The kit is tested once, at construction; the row does not come or go later, although
    // BuildUpperPages fills ControlsPage either way.
    const std::shared_ptr<FMorvekUIKit> Kit = InFlow ? InFlow->GetUIKit() : nullptr;
    if (Kit && Kit->IsKitPresent())
        Add("Controls", FName("ui_menu_select"), OpenAction(&SMorvekUIPagedScreen::ControlsPage));
    Add("Restart scene", FName("ui_menu_select"), [WeakFlow] {
        if (UMorvekFlowSubsystem* F = WeakFlow.Get())
            F->RetryScene();
    });
    Add("Restart game", FName("ui_menu_select"), OpenAction(&SMorvekUIPagedScreen::ConfirmPage));
    Add("Quit to title", FName("ui_menu_select"), [WeakFlow] {
        if (UMorvekFlowSubsystem* F = WeakFlow.Get())
            F->ReturnToTitle();
    });
    // The open actions above hold just the address of a page member, so the pages can be filled
    // after them. Called from this body, the virtual call for the closing rows reaches this
    // class's override.
    BuildUpperPages();
}

void SMorvekUIPauseScreen::AppendSettingsClosingRows(std::vector<FMorvekUIMenuRow>& Rows)
{
    FMorvekUIMenuRow Back;
    Back.Label = "Back";
    Back.Sound = NAME_None;
    Back.OnAccept = BackAction();
    Rows.push_back(std::move(Back));
}

void SMorvekUIPauseScreen::Back()
{
    // An upper page closes at any age of the screen; the age test guards resuming alone. With the
    // bindings open over the settings, two calls close pages and a third resumes.
    if (ClosePage())
        return;
    AMorvekUIDirector* D = Owner.Get();
    if (D && GetAge() > 0.15f)
        D->ResumeGame();
}

FString SMorvekUIPauseScreen::FormatSceneTitle(const UMorvekFlowSubsystem* Flow)
{
    const FString Scene = Flow ? Flow->GetCurrentScene().ToString() : FString();
    FString Shown = Scene;
    // A missing flow gives an empty name and so shares this branch with "None". Comparisons ignore
    // case, and a name not listed here is shown as it is: "void" gives "Orvala IV · The Void",
    // "Harbour" gives "Orvala IV · Harbour".
    if (Scene.empty() || Str::EqualsIgnoreCase(Scene, "None") || Str::EqualsIgnoreCase(Scene, "Boss") || Str::EqualsIgnoreCase(Scene, "Prologue"))
        Shown = "The Quillow";
    else if (Str::EqualsIgnoreCase(Scene, "Tutorial"))
        Shown = "The Lesson";
    else if (Str::EqualsIgnoreCase(Scene, "Void"))
        Shown = "The Void";
    return Printf("Orvala IV · %s", Shown.c_str());
}

// Gives up before drawing when there is no flow or no kit. Otherwise it has a branch for each of
// the five pages, key bindings included, and returns true.
bool SMorvekUIPauseScreen::PaintKitScreen(FMorvekUIPainter& Painter, double Now) const
{
    UMorvekFlowSubsystem* F = Flow.Get();
    const std::shared_ptr<FMorvekUIKit> Kit = F ? F->GetUIKit() : nullptr;
    if (!Kit || !Kit->IsKitPresent())
        return false;
    auto* Self = const_cast<SMorvekUIPauseScreen*>(this);
    FMorvekUIPixelCanvas Canvas(&Painter, Kit.get(), Painter.Geometry, 384, 216);
    const float Fade = Smooth01(float((Now - ShownAt) / 0.22));
    // Bindings opened from Settings or Controls leaves that flag set and so keeps the darker
    // backdrop; the confirm uses the lighter one even over Settings.
    const bool bDeep = (bSettingsOpen || bControlsOpen) && !bConfirmOpen;
    // Reaches one canvas pixel past the visible area on every side, so no edge is left undimmed.
    Canvas.FillRect(-1, -1, Canvas.VisibleWidth + 2, Canvas.VisibleHeight + 2,
                    FMorvekUIPainter::HexColor(0x0E0B28, Fade * (bDeep ? 0.88f : 0.7f)));
    // The backdrop carries Fade in its own alpha, so the canvas opacity is set only after it.
    Canvas.Opacity = Fade;
    // 192 is half the canvas width of 384; the offsets place the design area inside the visible
    // one.
    const int32 Cx = Canvas.CanvasOffsetX + 192, Top = Canvas.CanvasOffsetY;
    // Same order as GetMenuPage, so the page painted is the page that receives input.
    if (bConfirmOpen)
        Canvas.PaintRestartConfirm(Self->ConfirmPage, Now);
    else if (bBindingsOpen)
        Canvas.DrawBindingsPage(Self->BindingsPage, Owner.Get(), Now);
    else if (bControlsOpen)
        Canvas.PaintControlsCard(Self->ControlsPage, Now);
    else if (bSettingsOpen)
        Canvas.PaintSettingsPage(Self->SettingsPage, Now);
    else
    {
        static const FName Heading("logo/headings/paused");
        static const std::vector<FMorvekKeyHint> Hints = {
            {{FName("ui/keycaps/w"), FName("ui/keycaps/s")}, "Select"},
            {{FName("ui/keycaps/enter")}, "Confirm"},
            {{FName("ui/keycaps/esc")}, "Resume"},
        };
        // The scene line keeps a clear row under the divider's last lit row (the heading's 21..27).
        Canvas.DrawHeading(Heading, Cx, Top + 43);
        Canvas.DrawShadowedText(EMorvekUIFont::SerifItalic, FormatSceneTitle(F), Cx, Top + 72, FMorvekUIPainter::Lavender(), 0);
        Canvas.DrawMenuPage(Self->FirstPage, Cx, Top + 91, 14, 0, Now, 0);
        Canvas.DrawKeyHints(Cx, Top + 201, Hints);
    }
    Canvas.Opacity = 1.f;
    // F needs no null test here, since a kit can only have come from it. The vignette is passed
    // Fade directly, hence the opacity reset above.
    if (F->IsDreamVignetteEnabled())
    {
        static const FName Vignette("ui/vignette");
        Canvas.DrawCornerPicture(Vignette, Fade);
    }
    return true;
}

void SMorvekUIPauseScreen::PaintScreen(FMorvekUIPainter& Painter, const FVector2f& Size, double Now) const
{
    if (PaintKitScreen(Painter, Now))
        return;
    // GetMenuPage is not const, while painting is.
    auto* Self = const_cast<SMorvekUIPauseScreen*>(this);
    const float W = Size.X, H = Size.Y, CX = W * 0.5f;
    const float D = Smooth01(float((Now - ShownAt) / 0.22));
    const FLinearColor Ink = FMorvekUIPainter::HexColor(0x07050C);
    const FLinearColor Plum = FMorvekUIPainter::HexColor(0x24123D);
    Painter.FillBox(FVector2f(0.f, 0.f), Size, Faded(Ink, 0.76f * D));
    // Two mirrored halves make a plum band 1040 units wide, strongest at the centre line and clear
    // at both ends.
    Painter.DrawGradientH(FVector2f(CX - 520.f, 0.f), FVector2f(520.f, H), Faded(Plum, 0.f), Faded(Plum, 0.62f * D));
    Painter.DrawGradientH(FVector2f(CX, 0.f), FVector2f(520.f, H), Faded(Plum, 0.62f * D), Faded(Plum, 0.f));
    Painter.DrawEdgeFade(Size, Faded(Ink, 0.8f * D), 0.2f * H);

    // The caller's opacity is kept so that the fades below multiply it, and it is put back at the
    // end.
    const float Base = Painter.Opacity;
    Painter.Opacity = Base * D;
    Painter.DrawTintedText("PAUSED", FMorvekUIPainter::GameFont(54.f, 260), FVector2f(CX, 0.215f * H), FMorvekUIPainter::HexColor(0xECEEF6),
                           0.5f, 0.5f);
    Painter.DrawOrnamentRule(FVector2f(CX, 0.215f * H + 54.f), 170.f * D, FMorvekUIPainter::HexColor(0xD8B161), 1.f);
    if (const UMorvekFlowSubsystem* F = Flow.Get())
    {
        const FName Scene = F->GetCurrentScene();
        const FString Name = Scene.IsNone() ? FString("GRAY-BOX") : Str::ToUpper(Scene.ToString());
        Painter.DrawTintedText(Printf("%s   ·   TAKE %d", Name.c_str(), F->GetTakeNumber()), FMorvekUIPainter::EngineFont(14.f, FName("Medium"), 460),
                               FVector2f(CX, 0.215f * H + 86.f), FMorvekUIPainter::HexColor(0xA29FB8, 0.8f), 0.5f, 0.5f);
    }
    // Restarts at 0 when a page opens or closes, so the rows fade in again while the title stays.
    // It includes D, so a page cannot show ahead of the screen's own fade.
    const float R = Smooth01(float((Now - PageChangedAt) / 0.22)) * D;
    FMorvekUIMenuPage* Page = Self->GetMenuPage();
    float Top = 0.385f * H;
    // Upper pages get a heading, which moves their list down by 44 units; the first page starts
    // right at Top.
    if (Page != &FirstPage)
    {
        const char* Heading = bConfirmOpen ? "RESTART GAME?" : bBindingsOpen ? "KEY BINDINGS" : bControlsOpen ? "CONTROLS" : "SETTINGS";
        Painter.Opacity = Base * R;
        Painter.DrawTintedText(Heading, FMorvekUIPainter::EngineFont(17.f, FName("Medium"), 620), FVector2f(CX, Top + 4.f),
                               FMorvekUIPainter::HexColor(0xD8B161), 0.5f, 0.5f);
        Top += 44.f;
    }
    // The list receives its fade as R, so the painter goes back to the plain base opacity first.
    Painter.Opacity = Base;
    // Long pages scroll so the selected row stays above the footer.
    const float Room = H - Top - 70.f;
    // Scrolls by as much as the selected row's bottom edge passes the room. With H 1080 on the
    // settings page, Room is 550.2: row 8 ends at 504 and nothing moves, row 9 ends at 560 and the
    // list shifts up by 9.8.
    const float Over = std::max(0.f, (float(Page->Selected) + 1.f) * Page->RowHeight - Room);
    // Cuts off rows scrolled above Top or below the room. It must be matched by the PopClip after
    // the list, or the footer would be clipped too.
    Painter.PushClip(FVector2f(0.f, Top), FVector2f(W, Room));
    Page->PaintTextList(Painter, FVector2f(CX - Page->Width * 0.5f, Top - Over), Now, R);
    Painter.ElementList.PopClip();
    Painter.Opacity = Base * D;
    Painter.DrawFooterLabel(Size, FMorvekUISettings::FooterHint(Flow.Get(), bSettingsOpen));
    Painter.Opacity = Base;
}
