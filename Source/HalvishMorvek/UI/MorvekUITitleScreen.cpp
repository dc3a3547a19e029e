/*
 * Runs the title menu, whose record rows dissolve into dots instead of starting a game. The
 * constructor fills FirstPage, and rows with changing text work it out on demand from stored start
 * times, where a negative time means not started. UpdateScreen has to keep running: it starts the
 * dissolve when the selection rests on the fake record, and erases both record rows once choosing
 * one has dissolved them. Painting tries the pixel-art kit first; without it the same menu state
 * is drawn with the plain painter, faded in by the time since ShownAt and PageChangedAt.
 */
#include "UI/MorvekUITitleScreen.h"

#include "Flow/MorvekFlowSubsystem.h"
#include "UI/MorvekUIContractScreen.h"
#include "UI/MorvekUIDirector.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UIKit/MorvekUIKit.h"
#include "UI/MorvekUISettings.h"
#include "UIKit/MorvekUIPainter.h"

#include "Core/PlatformTime.h"
#include "Slate/SlateWindowElementList.h"
#include "Core/Strings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
const char* const ContinueLabel = "Continue — Orvala IV: The Quillow";
const char* const FakeRecordLabel = "Orvala III";
const char* const NewGameLabel = "New Game — Empty";

float Smooth(float X)
{
    // The clamp lets callers pass times before a fade starts or after it ends. Without it the
    // curve turns back: X = 2 would give 4 * (3 - 4) = -4.
    X = std::clamp(X, 0.f, 1.f);
    return X * X * (3.f - 2.f * X);
}

// The UTF-8 code points of S.
std::vector<FString> Letters(const FString& S)
{
    std::vector<FString> Out;
    for (size_t I = 0; I < S.size();)
    {
        size_t N = 1;
        const unsigned char C = static_cast<unsigned char>(S[I]);
        // The lead byte tells the length: the dash in NewGameLabel starts with 0xE2 and so takes 3
        // bytes. Cutting by single bytes would split such a letter when the label crumbles.
        if (C >= 0xF0) N = 4;
        else if (C >= 0xE0) N = 3;
        else if (C >= 0xC0) N = 2;
        Out.push_back(S.substr(I, N));
        I += N;
    }
    return Out;
}
}

// The row order matters: UpdateScreen takes index 1 to be the fake record. The closures may hold a
// bare this because they live in FirstPage, a member of the screen.
SMorvekUITitleScreen::SMorvekUITitleScreen(UMorvekFlowSubsystem* InFlow, AMorvekUIDirector* InOwner)
    : SMorvekUIPagedScreen(InFlow, InOwner)
{
    auto Add = [this](const char* Label, FName Sound, std::function<void()> Action, bool bMist = false) {
        FMorvekUIMenuRow Row;
        Row.Label = Label;
        Row.Sound = Sound;
        Row.OnAccept = std::move(Action);
        Row.bMist = bMist;
        FirstPage.Rows.push_back(std::move(Row));
    };
    Add(ContinueLabel, NAME_None, [this] { Continue(); });
    Add(FakeRecordLabel, NAME_None, [this] { ChooseRecordRow(); }, true);
    // Label keeps the fixed name while LabelText supplies what is shown. UpdateScreen later finds
    // the row by Label, which still matches when the shown text is only dots.
    FirstPage.Rows.back().LabelText = [this] {
        return CrumbleLabel(FakeRecordLabel, " — · · · · ·", FakeRecordCrumbleAt, FPlatformTime::Seconds());
    };
    Add(NewGameLabel, NAME_None, [this] { ChooseRecordRow(); }, true);
    FirstPage.Rows.back().LabelText = [this] { return CrumbleLabel(NewGameLabel, "", RowsCrumbleAt, FPlatformTime::Seconds()); };
    Add("Settings", FName("ui_menu_select"), OpenAction(&SMorvekUIPagedScreen::SettingsPage));
    UMorvekFlowSubsystem* F = Flow.Get();
    const std::shared_ptr<FMorvekUIKit> Kit = F ? F->GetUIKit() : nullptr;
    // The controls card is drawn by PaintKitScreen, so the row is offered only when the kit is
    // there to paint it.
    if (Kit && Kit->IsKitPresent())
        Add("Controls", FName("ui_menu_select"), OpenAction(&SMorvekUIPagedScreen::ControlsPage));
    const TWeakObjectPtr<UMorvekFlowSubsystem> WeakFlow = Flow;
    Add("Quit", FName("ui_menu_select"), [WeakFlow] {
        if (UMorvekFlowSubsystem* Q = WeakFlow.Get())
            Q->QuitGame();
    });
    BuildUpperPages();
}

void SMorvekUITitleScreen::AppendSettingsClosingRows(std::vector<FMorvekUIMenuRow>& Rows)
{
    FMorvekUIMenuRow Reset;
    Reset.Label = "Reset records";
    Reset.Sound = NAME_None;
    Reset.GapAbove = 4;
    Reset.Description = "Puts the records back as they were on the first day.";
    Reset.OnAccept = [this] { ResetRecords(); };
    // The text depends on the clock, so the warning goes back to "Reset records" by itself once
    // the 4 s are over.
    Reset.LabelText = [this] { return GetResetRecordsLabel(); };
    Rows.push_back(std::move(Reset));
    FMorvekUIMenuRow Back;
    Back.Label = "Back";
    Back.Sound = NAME_None;
    Back.OnAccept = BackAction();
    Rows.push_back(std::move(Back));
}

void SMorvekUITitleScreen::Continue()
{
    UMorvekFlowSubsystem* F = Flow.Get();
    if (!F)
        return;
    AMorvekUIDirector* Director = Owner.Get();
    // The refusal needs both a pending contract and a director to open it on. If either is
    // missing, slot index 0 is played as usual.
    if (!F->bContractPending || !Director)
    {
        PlayUISound(FName("ui_start_game"));
        F->PlaySlot(0);
        return;
    }
    SMorvekUIContractScreen::OpenRefusal(Director);
}

// Started by resting on the fake record, this touches that row alone. RowsCrumbleAt stays unset,
// so both rows remain and can still be chosen.
void SMorvekUITitleScreen::StartCrumble(double Now)
{
    FakeRecordCrumbleAt = Now;
    PlayUISound(FName("ui_slot_dissolve"));
    PlayUISound(FName("reality_glitch_tick"));
}

void SMorvekUITitleScreen::ChooseRecordRow()
{
    // A second Accept while the rows dissolve must not restart the clock, or their removal would
    // be put off each time.
    if (RowsCrumbleAt >= 0.0)
        return;
    const double Now = FPlatformTime::Seconds();
    RowsCrumbleAt = Now;
    // A fake record already crumbling keeps its earlier start; setting it again would make lost
    // letters come back.
    if (FakeRecordCrumbleAt < 0.0)
        FakeRecordCrumbleAt = Now;
    PlayUISound(FName("ui_slot_dissolve"));
    PlayUISound(FName("reality_glitch_tick"));
}

FString SMorvekUITitleScreen::CrumbleLabel(const FString& Label, const FString& Tail, double Start, double Now) const
{
    if (Start < 0.0)
        return Label + Tail;
    const std::vector<FString> L = Letters(Label);
    const int32 N = int32(L.size());
    const double E = Now - Start;
    // G is how many letters have gone, counted from the end; the + 1 makes the first one go at
    // once. For "Orvala III" (10 letters) halfway through, floor(5) + 1 = 6, leaving "Orva·· ···"
    // before the tail. The clamp holds it at all dots afterwards, and the 0.05 minimum prevents a
    // division by zero.
    const int32 G = std::clamp(int32(std::floor(E * N / std::max(CrumbleSeconds, 0.05f))) + 1, 0, N);
    FString Out;
    for (int32 I = 0; I < N; ++I)
        Out += I < N - G ? L[size_t(I)] : (L[size_t(I)] == " " ? FString(" ") : FString("·"));
    return Out + Tail;
}

void SMorvekUITitleScreen::ResetRecords()
{
    const double Now = FPlatformTime::Seconds();
    // The first press only arms the reset and sounds a warning; a second within 4 s carries it
    // out. A later press counts as a first one again.
    if (Now - ResetArmedAt >= 4.0)
    {
        ResetArmedAt = Now;
        PlayUISound(FName("ui_error"));
        return;
    }
    if (UMorvekFlowSubsystem* F = Flow.Get())
        F->ResetSlots();
    // -1000 disarms the reset, because any platform time is then more than 4 s past it. The -1
    // below marks the fake record as not crumbling, which brings its name back and lets resting on
    // it start the effect again.
    ResetArmedAt = -1000.0;
    FakeRecordCrumbleAt = -1.0;
    PlayUISound(FName("ui_menu_select"));
}

FString SMorvekUITitleScreen::GetResetRecordsLabel() const
{
    return FPlatformTime::Seconds() - ResetArmedAt < 4.0 ? FString("Press again to erase the record") : FString("Reset records");
}

void SMorvekUITitleScreen::Back()
{
    ClosePage();
}

void SMorvekUITitleScreen::UpdateScreen()
{
    SMorvekUIPagedScreen::UpdateScreen();
    const double Now = FPlatformTime::Seconds();
    // The wait counts from the later of selection and showing, so time from before the screen
    // appeared does not count. The bRowsRemoved test is needed because index 1 is a different row
    // once the two are erased.
    if (FakeRecordCrumbleAt < 0.0 && !bRowsRemoved && !bSettingsOpen && !bControlsOpen && FirstPage.Selected == 1 &&
        Now - std::max(FirstPage.SelectedAt, ShownAt) >= FakeRecordHoverSeconds)
        StartCrumble(Now);
    // The dissolve has to finish and its dots stay up for RemoveDelaySeconds before the rows go.
    // bRowsRemoved makes this happen once, though RowsCrumbleAt stays set.
    if (RowsCrumbleAt >= 0.0 && !bRowsRemoved && Now - RowsCrumbleAt >= CrumbleSeconds + RemoveDelaySeconds)
    {
        bRowsRemoved = true;
        std::erase_if(FirstPage.Rows, [](const FMorvekUIMenuRow& Row) {
            return Str::EqualsIgnoreCase(Row.Label, FakeRecordLabel) || Str::StartsWith(Row.Label, "New Game", true);
        });
        // Erasing rows shifts the indices, so the selection returns to Continue, which is still at
        // 0, with a fresh selection time.
        FirstPage.SelectedAt = Now;
        FirstPage.Selected = 0;
    }
}

bool SMorvekUITitleScreen::PaintKitScreen(FMorvekUIPainter& Painter, double Now) const
{
    UMorvekFlowSubsystem* F = Flow.Get();
    const std::shared_ptr<FMorvekUIKit> Kit = F ? F->GetUIKit() : nullptr;
    if (!Kit || !Kit->IsKitPresent())
        return false;
    auto* Self = const_cast<SMorvekUITitleScreen*>(this);
    FMorvekUIPixelCanvas Canvas(&Painter, Kit.get(), Painter.Geometry, 384, 216);
    // F needs no test from here on: Kit is null without a flow, and that case has already
    // returned.
    const bool bReduced = F->IsReducedEffects();
    const FLinearColor Ink = FMorvekUIPainter::HexColor(0x07060F);
    static const FName Shore("backdrop_blossom_shore_sheet");
    const FIntPoint ShoreSize = Canvas.GetPictureSize(Shore);
    // The sheet must hold at least one 480 x 270 cell; otherwise the kit's own backdrop is used.
    if (ShoreSize.X >= 480 && ShoreSize.Y >= 270)
    {
        // Taking the time modulo an hour first keeps the product small enough for int32. Reduced
        // effects hold the picture on frame 0.
        const int32 Frame = bReduced ? 0 : int32(std::floor(BackdropFps * std::fmod(Now, 3600.0)));
        Canvas.FillRect(0, 0, Canvas.VisibleWidth, Canvas.VisibleHeight, Ink);
        // Centres a cell larger than the canvas: with exactly 384 x 216 visible it starts at (-48,
        // -27), so equal margins fall outside on opposite sides.
        Canvas.DrawSheetCell(Shore, 480, 270, Frame, (Canvas.VisibleWidth - 480) / 2, (Canvas.VisibleHeight - 270) / 2);
    }
    else
    {
        Canvas.DrawBackdrop(FLinearColor::White);
        if (!bReduced)
            Canvas.DrawTwinkles(Now);
    }
    if (bSettingsOpen || bControlsOpen)
        Canvas.FillRect(0, 0, Canvas.VisibleWidth, Canvas.VisibleHeight, Ink.CopyWithNewOpacity(DimAlpha * Smooth(5.f * float(Now - PageChangedAt))));

    const int32 Ox = Canvas.CanvasOffsetX, Oy = Canvas.CanvasOffsetY;
    // Several of these flags can be set together, so the order decides which page shows: the
    // confirmation comes before the bindings, then the controls, then the settings.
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
        static const FName Emblem("ui/emblem/emblem_anim_sheet"), Logo("logo/halvish"), Sheen("logo/halvish_sheen_sheet"),
            Divider("ui/divider/divider");
        static const std::vector<FMorvekKeyHint> Hints = {
            {{FName("ui/keycaps/w"), FName("ui/keycaps/s")}, "Select"},
            {{FName("ui/keycaps/enter")}, "Confirm"},
            {{FName("ui/keycaps/esc")}, "Back"},
        };
        Canvas.DrawSheetCell(Emblem, 40, 40, int32(std::floor(10.0 * std::fmod(Now, 840.0))), Ox + 172, Oy + 3);
        // The sheen runs only when its sheet exists; its cells and the still logo share the 240 x 36 box.
        const int32 SheenCell = int32(std::floor(16.0 * std::fmod(Now, 7.0)));
        // At 16 cells a second in a 7 s cycle, cells 0 to 25 give a sheen of about 1.6 s and the
        // still logo fills the rest.
        if (SheenCell <= 25 && !bReduced && Canvas.GetPictureSize(Sheen).X >= 240)
            Canvas.DrawSheetCell(Sheen, 240, 36, SheenCell, Ox + 72, Oy + 34);
        else
            Canvas.DrawPicture(Logo, Ox + 72, Oy + 34);
        Canvas.DrawPicture(Divider, Ox + 100, Oy + 68);
        Canvas.DrawMenuPage(Self->FirstPage, Ox + 192, Oy + 97, 13, 0, Now, 0);
        Canvas.DrawShadowedText(EMorvekUIFont::SerifItalic, "“What is a name, if not a shape someone else has chosen for you?”", Ox + 192,
                                Oy + 185, FMorvekUIPainter::HexColor(0x7D82A6), 0);
        Canvas.DrawKeyHints(Ox + 192, Oy + 201, Hints);
    }
    // Drawn last so that the mist lies over the open page as well as the backdrop.
    if (F->IsDreamVignetteEnabled())
    {
        static const FName Vignette("ui/vignette");
        Canvas.DrawCornerPicture(Vignette, 1.f);
    }
    return true;
}

void SMorvekUITitleScreen::PaintScreen(FMorvekUIPainter& Painter, const FVector2f& Size, double Now) const
{
    if (PaintKitScreen(Painter, Now))
        return;
    // GetMenuPage is not const, so painting needs a non-const pointer to reach the open page.
    auto* Self = const_cast<SMorvekUITitleScreen*>(this);
    const float W = Size.X, H = Size.Y;
    const float A = float(Now - ShownAt);
    UMorvekFlowSubsystem* F = Flow.Get();
    const FLinearColor Ink = FMorvekUIPainter::HexColor(0x07050C);
    const FLinearColor Frost = FMorvekUIPainter::HexColor(0xECEEF6);
    const FLinearColor Amber = FMorvekUIPainter::HexColor(0xD8B161);
    const FLinearColor Umber = FMorvekUIPainter::HexColor(0x8C6F3A);
    auto Alpha = [](FLinearColor C, float V) { C.A *= V; return C; };

    Painter.DrawNightBackdrop(Size);
    const std::shared_ptr<FSlateBrush> Bg = F ? F->GetImageBrush(FName("title_bg")) : nullptr;
    if (Bg)
    {
        Painter.DrawBrushCover(Bg.get(), FVector2f(0.f, 0.f), Size, FLinearColor::White);
        // These three layers darken the picture behind the heading and the list so the text stays
        // readable; the lower band is wider for the settings page.
        Painter.DrawGradientV(FVector2f(0.f, 0.f), Size, Alpha(Ink, 0.3f), Alpha(Ink, 0.78f));
        Painter.DrawGlowBand(FVector2f(W * 0.5f, 0.3f * H), FVector2f(350.f, 0.12f * H), Alpha(Ink, 0.66f));
        Painter.DrawGlowBand(FVector2f(W * 0.5f, 0.7f * H), FVector2f(bSettingsOpen ? 320.f : 215.f, 0.13f * H), Alpha(Ink, 0.8f));
    }
    else
        Painter.DrawTitleEmblem(FVector2f(W * 0.5f, H * 0.5f), 0.43f * H, 1.f, float(std::fmod(Now, 3600.0)));
    // The modulo is done in double before the cast, because a large time in a float would lose the
    // fractions that smooth motion needs.
    Painter.DrawRisingMotes(Size, float(std::fmod(Now, 3600.0)), 1.f);
    Painter.DrawEdgeFade(Size, Alpha(Ink, 0.9f), 0.24f * H);

    // Each fade below starts from this saved opacity rather than the current one; otherwise the
    // fades would multiply into each other.
    const float Base = Painter.Opacity;
    Painter.Opacity = Base * Smooth(A / 0.9f);
    const float Fc = float(std::fmod(Now + 3.0, 8.5));
    // Once every 8.5 s the heading is sliced for half a second. The offset follows half a sine
    // wave: 0 at the start, 5 at Fc = 0.25 and back to 0 at 0.5.
    const float G = Fc < 0.5f ? 5.f * std::sin(2.f * std::numbers::pi_v<float> * Fc) : 0.f;
    const FVector2f HeadingAt(W * 0.5f, 0.275f * H);
    Painter.DrawSlicedText("MORVEK", FMorvekUIPainter::GameFont(118.f, 150), HeadingAt, Frost, G,
                           Alpha(Frost, 0.8f * std::clamp(0.2f * G, 0.f, 1.f)));
    if (Fc <= 0.55f)
    {
        const float O = Fc / 0.55f;
        // The strokes start fast and slow down across 840 units: halfway in time, 1 - 0.125 =
        // 0.875 of the way puts them 315 right of centre. Strength peaks there and is 0 at both
        // ends, so they do not pop in or out.
        const float X0 = W * 0.5f - 420.f + 840.f * (1.f - (1.f - O) * (1.f - O) * (1.f - O));
        const float Strength = std::sin(std::numbers::pi_v<float> * O);
        for (int32 I = -1; I <= 1; ++I)
            Painter.DrawPolyline({FVector2f(X0 + 16.f * I + 34.f, HeadingAt.Y - 92.f), FVector2f(X0 + 16.f * I - 34.f, HeadingAt.Y + 92.f)},
                                 Alpha(Frost, (I == 0 ? 0.85f : 0.45f) * Strength), I == 0 ? 2.f : 1.2f);
    }
    const FSlateFontInfo CutFont = FMorvekUIPainter::GameFont(27.f, 520);
    const FVector2f CutSize = Painter.DrawTintedText("DIRECTOR'S CUT", CutFont, FVector2f(W * 0.5f, HeadingAt.Y + 112.f), Amber, 0.5f, 0.5f);
    // Grows from 0 to 190 between 0.3 s and 1.1 s after the screen is shown.
    const float Rule = 190.f * Smooth((A - 0.3f) * 1.25f);
    for (int32 Side = -1; Side <= 1; Side += 2)
    {
        const float Inner = W * 0.5f + Side * (CutSize.X * 0.5f + 34.f);
        // Both rules grow outwards from their diamond, so the left one has to move its start as it
        // lengthens.
        const float Left = Side < 0 ? Inner - Rule : Inner;
        Painter.FillBox(FVector2f(Left, HeadingAt.Y + 112.f), FVector2f(Rule, 1.f), Umber);
        Painter.DrawDiamond(FVector2f(Inner, HeadingAt.Y + 112.f), 4.f, Amber);
    }

    // Two fades are multiplied: the list's first appearance, from 0.5 s to 1.1 s, and a
    // quarter-second fade after each page change.
    Painter.Opacity = Base * Smooth((A - 0.5f) / 0.6f) * Smooth(4.f * float(Now - PageChangedAt));
    FMorvekUIMenuPage* Page = Self->GetMenuPage();
    if (Page != &FirstPage)
    {
        const char* Heading = bConfirmOpen ? "RESTART GAME?" : bBindingsOpen ? "KEY BINDINGS" : "SETTINGS";
        Painter.DrawTintedText(Heading, FMorvekUIPainter::EngineFont(17.f, FName("Medium"), 620),
                               FVector2f(W * 0.5f, 0.565f * H - 34.f), Amber, 0.5f, 0.5f);
        Painter.DrawOrnamentRule(FVector2f(W * 0.5f, 0.565f * H - 12.f), 150.f, Alpha(Umber, 0.8f), 1.f);
        // The settings list is long: it scrolls so the selected row stays on screen.
        const float Top = 0.565f * H + 8.f;
        const float Room = H - Top - 70.f;
        // With H = 1080, Top is 618.2 and Room 391.8; at a row height of 30, row index 19 ends at
        // 600 and the list moves up by 208.2. Early rows give a negative result, which is held at
        // 0.
        const float Over = std::max(0.f, (float(Page->Selected) + 1.f) * Page->RowHeight - Room);
        Painter.PushClip(FVector2f(0.f, Top), FVector2f(W, Room));
        Page->PaintTextList(Painter, FVector2f(W * 0.5f - Page->Width * 0.5f, Top - Over), Now, 1.f);
        // Closes the clip pushed above; left open, it would also cut the footer.
        Painter.ElementList.PopClip();
    }
    else
        Page->PaintTextList(Painter, FVector2f(W * 0.5f - Page->Width * 0.5f, 0.565f * H + 16.f), Now, 1.f);

    Painter.Opacity = Base * Smooth((A - 0.8f) / 0.6f);
    Painter.DrawFooterLabel(Size, FMorvekUISettings::FooterHint(Flow.Get(), bSettingsOpen));
    // Gives the painter back with the opacity it came with, so nothing drawn later inherits the
    // footer's fade.
    Painter.Opacity = Base;
}
