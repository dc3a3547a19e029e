/*
 * Runs the screen where the player picks one of three saved records or goes back to the title.
 * Keys, hovering and clicks all end in SelectItem, which sets Selected and restarts the highlight,
 * and Accept acts on whatever is selected. PaintScreen reads the records from the flow on each
 * paint and derives all its motion from ShownAt and SelectedAt. Painting and hit testing share
 * FSlotsLayout together with the same fixed card offsets, so a change to one has to be made in the
 * other.
 */
#include "UI/MorvekUISaveSlotsScreen.h"

#include "Flow/MorvekFlowSlotSave.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "UI/MorvekUIMenuPage.h"
#include "UI/MorvekUISettings.h"
#include "UIKit/MorvekUIKit.h"
#include "UIKit/MorvekUIPainter.h"

#include "Core/PlatformTime.h"
#include "Core/Strings.h"
#include "Framework/GameplayStatics.h"

#include <algorithm>
#include <cmath>

namespace
{
// Cards keep 80 units free on each side until they reach 1060. A 1920 by 1080 screen gives CardW
// 1060, Left 430 and Top 199.8; a width of 1000 gives 840 and 80. Cards are 166 high and start
// every 186, which leaves 20 between them.
struct FSlotsLayout
{
    float CardW, Left, Top;
    explicit FSlotsLayout(const FVector2f& Size)
        : CardW(std::min(Size.X - 160.f, 1060.f)), Left((Size.X - std::min(Size.X - 160.f, 1060.f)) * 0.5f), Top(0.185f * Size.Y)
    {
    }
};

struct FSceneText
{
    const char* Scene;
    const char* Title;
    const char* Blurb;
};
constexpr FSceneText SceneTexts[] = {
    {"Prologue", "THE QUILLOW", "Mid-fight. The blade is already drawn."},
    {"Tutorial", "THE LESSON", "A gentle lesson. Nothing here can hurt you."},
    {"Void", "THE VOID", "Between cuts. The stage is not set yet."},
    {"Boss", "THE QUILLOW", "At the door of the last shelter."},
};

// Ignores case and returns null for a name not in the table, in which case the callers use their
// own fallback text.
const FSceneText* FindScene(const FString& Scene)
{
    for (const FSceneText& T : SceneTexts)
        if (Str::EqualsIgnoreCase(Scene, T.Scene))
            return &T;
    return nullptr;
}

// Eases a 0 to 1 progress so that it starts and stops gently: 0.25 gives about 0.16 and 0.5 stays
// 0.5. Input outside the range is clamped, so callers can pass times before the start or after the
// end.
float Smooth01(float X)
{
    X = std::clamp(X, 0.f, 1.f);
    return X * X * (3.f - 2.f * X);
}

FLinearColor Hex(int32 Rgb, float A = 1.f)
{
    return FMorvekUIPainter::HexColor(Rgb, A);
}
}

FString SMorvekUISaveSlotsScreen::GetSceneTitle(const FString& Scene)
{
    const FSceneText* T = FindScene(Scene);
    return T ? T->Title : "PROLOGUE";
}

FString SMorvekUISaveSlotsScreen::GetSceneBlurb(const FString& Scene)
{
    const FSceneText* T = FindScene(Scene);
    return T ? T->Blurb : "The curtain has not risen.";
}

SMorvekUISaveSlotsScreen::SMorvekUISaveSlotsScreen(UMorvekFlowSubsystem* InFlow, AMorvekUIDirector* InOwner)
    : SMorvekUIMenuScreen(InFlow, InOwner)
{
    // The check below needs the flow to reach the records, so without one there is nothing to warn
    // about.
    if (!InFlow)
        return;
    for (int32 I = 0; I < 3; ++I)
        if (const UMorvekFlowSlotSave* R = InFlow->GetSlot(I))
            if (const int32 Letters = Str::CodePointCount(R->RecordName); Letters > FMorvekUIPainter::MostLettersMeasured)
                UE_LOG(LogMorvekUI, Warning, "%s: the record's name has %d letters; its card shows the beginning",
                       UGameplayStatics::GetSaveGamePath(InFlow->SlotSaveName(I)).c_str(), Letters);
}

FString SMorvekUISaveSlotsScreen::GetRecordHeading(const UMorvekFlowSlotSave& Record)
{
    // The seeded record is the one the player "left" on Orvala IV.
    if (Record.bPreexisting)
        return "ORVALA IV  ·  THE QUILLOW";
    return Printf("%s  ·  %s", Record.RecordName.c_str(), GetSceneTitle(Record.FurthestScene).c_str());
}

// The order decides: a preexisting record keeps its fixed line even when it is also cleared, and
// the furthest scene counts only when neither flag is set.
FString SMorvekUISaveSlotsScreen::GetRecordDescription(const UMorvekFlowSlotSave& Record)
{
    if (Record.bPreexisting)
        return "Mid-fight. The blade is already drawn.";
    if (Record.bCleared)
        return "The cut is complete.";
    return GetSceneBlurb(Record.FurthestScene);
}

// Only a preexisting record adds Age, so its clock runs on while the screen is open and the others
// stand still. 3725.9 seconds show as 01:02:05. Hours do not roll over, so 360000 seconds show as
// 100:00:00.
FString SMorvekUISaveSlotsScreen::GetRecordClock(const UMorvekFlowSlotSave& Record, float Age)
{
    // In 64 bits and clamped: a record's float can hold far more seconds than an int32, or none.
    constexpr double MostSeconds = 9007199254740992.0;   // 2^53, every whole second still exact
    const double Seconds = std::floor(double(Record.PlaySeconds) + (Record.bPreexisting ? double(Age) : 0.0));
    // The comparison is false for a NaN as well as for negative time, so both give 0 and do not
    // reach the cast.
    const int64 S = Seconds > 0.0 ? int64(std::min(Seconds, MostSeconds)) : 0;
    return Printf("%02lld:%02lld:%02lld", static_cast<long long>(S / 3600), static_cast<long long>((S / 60) % 60),
                  static_cast<long long>(S % 60));
}

void SMorvekUISaveSlotsScreen::SelectItem(int32 Index)
{
    Index = std::clamp(Index, 0, BackItem);
    // Hovering calls this again and again for the same item. Returning early keeps the move sound
    // and the highlight's animation from restarting each time.
    if (Index == Selected)
        return;
    Selected = Index;
    SelectedAt = FPlatformTime::Seconds();
    PlayUISound(FName("ui_menu_move"));
}

void SMorvekUISaveSlotsScreen::MoveSelection(int32, int32 DY)
{
    // Steps through the three cards and Back, wrapping at both ends. The added 4 is needed because
    // % keeps the sign: from 0 with DY = -1 it turns -1 into 3. Horizontal moves are ignored.
    if (DY != 0)
        SelectItem(((Selected + DY) % 4 + 4) % 4);
}

void SMorvekUISaveSlotsScreen::Accept()
{
    if (!CanAct(FPlatformTime::Seconds()))
        return;
    // Handled before the flow is fetched, since Back makes its own checks.
    if (Selected == BackItem)
    {
        Back();
        return;
    }
    UMorvekFlowSubsystem* F = Flow.Get();
    if (!F)
        return;
    // A slot without a record cannot be started; it answers with the error sound and the screen
    // stays as it is.
    if (!F->GetSlot(Selected))
    {
        PlayUISound(FName("ui_error"));
        return;
    }
    PlayUISound(FName("ui_save_slot_select"));
    F->PlaySlot(Selected);
}

void SMorvekUISaveSlotsScreen::Back()
{
    UMorvekFlowSubsystem* F = Flow.Get();
    if (!F || !CanAct(FPlatformTime::Seconds()))
        return;
    PlayUISound(FName("ui_back"));
    F->ReturnToTitle();
}

// The slot number counts from 1, so Selected 1 without a record reads "SLOT 2 SEALED". Without a
// flow the slot's state is unknown and the suffix is left out.
FString SMorvekUISaveSlotsScreen::GetSelectedLabel() const
{
    if (Selected == BackItem)
        return "BACK";
    const UMorvekFlowSubsystem* F = Flow.Get();
    return Printf("SLOT %d%s", Selected + 1, F && !F->GetSlot(Selected) ? " SEALED" : "");
}

// P and Size must be in the same units. The cards are tested where they come to rest, not where
// the entrance slide draws them, and a point in the gap between two cards gives -1. Back answers
// within 160 units sideways and 30 up or down of its centre.
int32 SMorvekUISaveSlotsScreen::HitTestItem(const FVector2f& P, const FVector2f& Size)
{
    const FSlotsLayout L(Size);
    for (int32 I = 0; I < 3; ++I)
        if (P.X >= L.Left && P.X <= L.Left + L.CardW && P.Y >= L.Top + 186.f * I && P.Y <= L.Top + 186.f * I + 166.f)
            return I;
    if (std::fabs(P.X - Size.X * 0.5f) < 160.f && std::fabs(P.Y - (L.Top + 594.f)) < 30.f)
        return BackItem;
    return -1;
}

void SMorvekUISaveSlotsScreen::HoverAt(const FVector2f& Point, const FVector2f& Size)
{
    const int32 Item = HitTestItem(Point, Size);
    // A point off every item leaves the selection alone, so it stays where the keys or the pointer
    // last put it.
    if (Item >= 0)
        SelectItem(Item);
}

bool SMorvekUISaveSlotsScreen::ClickAt(const FVector2f& Point, const FVector2f& Size)
{
    const int32 Item = HitTestItem(Point, Size);
    if (Item < 0)
        return false;
    // Selecting comes first because Accept works on Selected. The click counts as handled even if
    // Accept then declines to act.
    SelectItem(Item);
    Accept();
    return true;
}

// The counterpart of HitTestItem: the point is the middle of a card, 83 being half of 166, or the
// centre of Back for any other index.
FVector2f SMorvekUISaveSlotsScreen::GetItemPoint(int32 Index, const FVector2f& Size) const
{
    const FSlotsLayout L(Size);
    if (Index >= 0 && Index < 3)
        return FVector2f(Size.X * 0.5f, L.Top + 186.f * Index + 83.f);
    return FVector2f(Size.X * 0.5f, L.Top + 594.f);
}

void SMorvekUISaveSlotsScreen::PaintScreen(FMorvekUIPainter& Painter, const FVector2f& Size, double Now) const
{
    const float W = Size.X, H = Size.Y;
    const FSlotsLayout L(Size);
    const float A = float(Now - ShownAt);
    UMorvekFlowSubsystem* F = Flow.Get();
    const float SelT = std::clamp(float((Now - SelectedAt) / 0.22), 0.f, 1.f);
    // Cubic ease-out over 0.22 seconds: halfway through, E is already 1 - 0.125 = 0.875. It drives
    // the highlight of whichever item is selected.
    const float E = 1.f - (1.f - SelT) * (1.f - SelT) * (1.f - SelT);

    Painter.DrawNightBackdrop(Size);
    // Without a flow or a picture the painter's emblem is drawn instead. A picture gets a dark
    // layer at 80 percent over it, so that the text stays readable.
    const std::shared_ptr<FSlateBrush> Bg = F ? F->GetImageBrush(FName("title_bg")) : nullptr;
    if (Bg)
    {
        Painter.DrawBrushCover(Bg.get(), FVector2f(0.f, 0.f), Size, FLinearColor::White);
        Painter.FillBox(FVector2f(0.f, 0.f), Size, Hex(0x07050C, 0.8f));
    }
    else
        Painter.DrawTitleEmblem(FVector2f(W * 0.5f, 1.02f * H), 0.8f * H, 0.55f, float(std::fmod(Now, 3600.0)));
    Painter.DrawRisingMotes(Size, float(std::fmod(Now, 3600.0)), 0.6f);
    Painter.DrawEdgeFade(Size, Hex(0x07050C, 0.9f), 0.22f * H);

    // The opacity found on entry is kept and each part multiplies its own fade into it, so a fade
    // applied by the caller still holds.
    const float Base = Painter.Opacity;
    Painter.Opacity = Base * Smooth01(2.f * A);
    Painter.DrawTintedText("CHOOSE A RECORD", FMorvekUIPainter::EngineFont(21.f, FName("Medium"), 640), FVector2f(W * 0.5f, 0.095f * H),
                           Hex(0xD8B161), 0.5f, 0.5f);
    Painter.DrawOrnamentRule(FVector2f(W * 0.5f, 0.095f * H + 30.f), 170.f * Smooth01(A / 0.7f), Hex(0x8C6F3A), 1.f);

    static const char* const Numerals[] = {"I", "II", "III"};
    for (int32 I = 0; I < 3; ++I)
    {
        const UMorvekFlowSlotSave* R = F ? F->GetSlot(I) : nullptr;
        // Each card starts 0.12 seconds after the one above and takes 0.45, so the third runs from
        // 0.24 to 0.69 seconds. Meanwhile it rises 18 units to its resting place.
        const float N = Smooth01((A - 0.12f * I) / 0.45f);
        const float M = L.Top + 186.f * I + (1.f - N) * 18.f;
        const bool bSel = Selected == I;
        Painter.Opacity = Base * N;
        Painter.FillBox(FVector2f(L.Left, M), FVector2f(L.CardW, 166.f), bSel ? Hex(0x24123D, 0.86f) : Hex(0x120A1F, 0.74f));
        if (bSel)
        {
            Painter.DrawGradientH(FVector2f(L.Left, M), FVector2f(L.CardW * 0.55f, 166.f), Hex(0x3D1F63, 0.75f * E), Hex(0x3D1F63, 0.f));
            Painter.DrawBoxOutline(FVector2f(L.Left, M), FVector2f(L.CardW, 166.f), Hex(0xD8B161, 0.55f + 0.45f * E), 2.f);
            for (const FVector2f& C : {FVector2f(L.Left, M), FVector2f(L.Left + L.CardW, M), FVector2f(L.Left, M + 166.f),
                                       FVector2f(L.Left + L.CardW, M + 166.f)})
                Painter.DrawDiamond(C, 6.f, Hex(0xF6E2A8, E));
        }
        else
            Painter.DrawBoxOutline(FVector2f(L.Left, M), FVector2f(L.CardW, 166.f), Hex(0x8C6F3A, 0.42f), 1.f);
        const FVector2f Medal(L.Left + 92.f, M + 83.f);
        Painter.DrawDiamond(Medal, 46.f, Hex(0x07050C, 0.55f));
        Painter.DrawDiamondOutline(Medal, 46.f, bSel ? Hex(0xD8B161) : Hex(0x8C6F3A, 0.8f), 1.5f);
        Painter.DrawDiamondOutline(Medal, 37.f, Hex(0x8C6F3A, 0.45f), 1.f);
        Painter.DrawTintedText(Numerals[I], FMorvekUIPainter::GameFont(25.f, 40), Medal, bSel ? Hex(0xF6E2A8) : Hex(0xD8B161, 0.8f), 0.5f, 0.5f);
        if (R)
        {
            // The heading stops short of the clock, so a record name of any length is cut, not drawn whole.
            const FString Clock = GetRecordClock(*R, A);
            const FSlateFontInfo ClockFont = FMorvekUIPainter::EngineFont(25.f, FName("Light"), 80);
            // The heading starts 176 from the card's left, the clock ends 44 from its right, and
            // 24 stay free between them. On a card of 1060 with a clock 120 wide, 696 are left.
            const float HeadingRoom = L.CardW - 176.f - 44.f - 24.f - FMorvekUIPainter::MeasureText(Clock, ClockFont).X;
            const FSlateFontInfo HeadingFont = FMorvekUIPainter::GameFont(30.f, 70);
            Painter.DrawTintedText(FMorvekUIPainter::CutToWidth(GetRecordHeading(*R), HeadingFont, HeadingRoom), HeadingFont,
                                   FVector2f(L.Left + 176.f, M + 36.f), Hex(0xECEEF6));
            Painter.DrawTintedText(GetRecordDescription(*R), FMorvekUIPainter::EngineFont(19.f, FName("Light"), 40),
                                   FVector2f(L.Left + 178.f, M + 96.f), Hex(0xA29FB8));
            Painter.DrawTintedText(Clock, ClockFont, FVector2f(L.Left + L.CardW - 44.f, M + 34.f), Hex(0xECEEF6, 0.92f), 1.f, 0.f);
            Painter.DrawTintedText(Printf("FALLEN  %d", R->Deaths), FMorvekUIPainter::EngineFont(13.f, FName("Medium"), 420),
                                   FVector2f(L.Left + L.CardW - 44.f, M + 78.f), Hex(0xA29FB8, 0.75f), 1.f, 0.f);
            if (R->bPreexisting)
                for (int32 J = 0; J < 3; ++J)
                {
                    // Three slanted lines at 52, 59 and 66 percent of the card's width, each a
                    // little stronger than the last; they mark the preexisting record.
                    const float X = L.Left + (0.52f + 0.07f * J) * L.CardW;
                    Painter.DrawPolyline({FVector2f(X + 46.f, M + 14.f), FVector2f(X - 46.f, M + 152.f)}, Hex(0xECEEF6, 0.05f + 0.035f * J), 1.f);
                }
        }
        else
        {
            Painter.DrawTintedText("EMPTY RECORD", FMorvekUIPainter::GameFont(30.f, 70), FVector2f(L.Left + 176.f, M + 36.f), Hex(0xA29FB8, 0.55f));
            Painter.DrawTintedText("Nothing has been written here.", FMorvekUIPainter::EngineFont(19.f, FName("Light"), 40),
                                   FVector2f(L.Left + 178.f, M + 96.f), Hex(0xA29FB8, 0.6f));
        }
        if (bSel)
        {
            const FVector2f WS = Painter.DrawTintedText(R ? "CONTINUE" : "SEALED", FMorvekUIPainter::EngineFont(16.f, FName("Medium"), 520),
                                                        FVector2f(L.Left + L.CardW - 44.f, M + 116.f), R ? Hex(0xF6E2A8, E) : Hex(0xA29FB8, 0.6f), 1.f, 0.f);
            // The word is aligned to the right, so its drawn width is needed to set the diamond 18
            // units before it, whether it says CONTINUE or SEALED.
            Painter.DrawDiamond(FVector2f(L.Left + L.CardW - 44.f - WS.X - 18.f, M + 127.f), 5.f, Hex(0xD8B161, E));
        }
    }
    const bool bBack = Selected == BackItem;
    // Back fades in from 0.4 to 0.9 seconds and the footer from 0.6 to 1.2, after the cards have
    // begun to appear.
    Painter.Opacity = Base * Smooth01(2.f * (A - 0.4f));
    const FVector2f BackAt(W * 0.5f, L.Top + 594.f);
    const FVector2f BS = Painter.DrawTintedText("BACK", FMorvekUIPainter::EngineFont(22.f, bBack ? FName("Regular") : FName("Light"), 430), BackAt,
                                                bBack ? Hex(0xECEEF6) : Hex(0xA29FB8, 0.82f), 0.5f, 0.5f);
    if (bBack)
    {
        // The two diamonds start 18 units further out and close in as E reaches 1: for a word 80
        // wide the distance goes from 88 to 70.
        const float Off = BS.X * 0.5f + 30.f + (1.f - E) * 18.f;
        Painter.DrawDiamond(FVector2f(BackAt.X - Off, BackAt.Y), 6.f, Hex(0xD8B161, E));
        Painter.DrawDiamond(FVector2f(BackAt.X + Off, BackAt.Y), 6.f, Hex(0xD8B161, E));
    }
    Painter.Opacity = Base * Smooth01((A - 0.6f) / 0.6f);
    Painter.DrawFooterLabel(Size, FMorvekUISettings::FooterHint(Flow.Get(), false));
    // The opacity belongs to the painter, so it is put back; otherwise whatever is drawn next
    // would take over the footer's fade.
    Painter.Opacity = Base;
}
