/*
 * Turns a list of credits, from a text file or built in, into a timed card that scrolls up once.
 * The constructor parses the text into names and lines; each paint lays the list out again from
 * those, because wrapping depends on the view's width. Painting also stores the scroll time, which
 * the per-frame update adds to the hold time to decide when to confirm by itself. Keys, clicks and
 * that timeout all end in the same accept method, which latches so that the scene is completed
 * once.
 */
#include "UI/MorvekUICreditsScreen.h"

#include "Flow/MorvekFlowSubsystem.h"
#include "UI/MorvekUIMenuPage.h"
#include "UIKit/MorvekUIKit.h"
#include "UIKit/MorvekUIPainter.h"

#include "Core/FileHelper.h"
#include "Core/Strings.h"
#include "Slate/SlateWindowElementList.h"

#include <algorithm>
#include <cmath>

namespace
{
// What the card says when credits.txt gives no line: our real stack, by role.
const char* const BuiltInLines[] = {
    "Every picture, sprite sheet and figure made at build time by the game's own generators, Tools/PixelArt and Tools/TexGen.",
    "No model or picture taken from elsewhere: the meshes are built in code and the skinned figures by Tools/FigureGen.",
    "Sounds made for the game by synthesis with Tools/SoundGen; the voices spoken by espeak-ng.",
    "The music and its motifs made for the game with Tools/SoundGen.",
    "Set in DejaVu and EB Garamond.",
    "Written in C++20 on the game's own small engine with SDL2, OpenGL 3.3 through libepoxy and Mesa, OpenAL Soft, Bullet's "
    "collision module, stb and nlohmann-json.",
};

float Smooth01(float X)
{
    X = std::clamp(X, 0.f, 1.f);
    return X * X * (3.f - 2.f * X);
}

// Fades in over 0.8 s (1 / 1.25) from second S: with S = 0.5 the result is 0 until 0.5, one half
// at 0.9 and 1 from 1.3.
float Fade(float A, float S)
{
    return Smooth01((A - S) * 1.25f);
}

struct FCreditItem
{
    FString Text;
    FSlateFontInfo Font;
    FLinearColor Colour;
    // Distance from this item's top to the next one's, so it includes the gap after the text.
    float Height;
};
}

SMorvekUICreditsScreen::SMorvekUICreditsScreen(UMorvekFlowSubsystem* InFlow, AMorvekUIDirector* InOwner)
    : SMorvekUIMenuScreen(InFlow, InOwner)
{
    std::vector<FString> FileLines;
    const FString Path = FMorvekUIKit::FindUIFile("credits.txt");
    if (!Path.empty())
        FMorvekUIKit::ReadTextLines(Path, FMorvekUIKit::CreditsMostLines, FMorvekUIKit::CreditsMostLineBytes, FileLines);
    // Runs even when no file was found: the empty list then selects the built-in lines.
    ParseCredits(FileLines, TeamNames, Lines);
}

void SMorvekUICreditsScreen::ParseCredits(const std::vector<FString>& FileLines, std::vector<FString>& OutTeam, std::vector<FString>& OutLines)
{
    OutTeam.clear();
    OutLines.clear();
    for (const FString& Raw : FileLines)
    {
        const FString Line = Str::Trim(Raw);
        if (Line.empty() || Line[0] == '#')
            continue;
        if (Str::StartsWith(Line, "Team:", true))
        {
            // 5 is the length of "Team:". Several such lines add up, and blank pieces, as in "A, ,
            // B", are dropped after trimming.
            for (const FString& Piece : Str::Split(Line.substr(5), ",", true))
            {
                const FString Name = Str::Trim(Piece);
                if (!Name.empty())
                    OutTeam.push_back(Name);
            }
            continue;
        }
        OutLines.push_back(Line);
    }
    // Only credit lines count here: a file with nothing but team names keeps them and still gets
    // the built-in lines.
    if (OutLines.empty())
        OutLines.assign(std::begin(BuiltInLines), std::end(BuiltInLines));
}

void SMorvekUICreditsScreen::Accept()
{
    UMorvekFlowSubsystem* F = Flow.Get();
    // A refused call leaves bClosing unset, so UpdateScreen's timeout simply tries again on the
    // next frame when it falls into a transition.
    if (bClosing || GetAge() < MinAcceptSeconds || !F || F->IsTransitioning())
        return;
    bClosing = true;
    PlayUISound(FName("ui_back"));
    F->CompleteScene();
}

void SMorvekUICreditsScreen::UpdateScreen()
{
    // ScrollSeconds is a result of the last paint; until the first one it is 0 and only the hold
    // time counts.
    if (GetAge() >= ScrollSeconds + HoldSeconds)
        Accept();
}

void SMorvekUICreditsScreen::PaintScreen(FMorvekUIPainter& Painter, const FVector2f& Size, double Now) const
{
    const float W = Size.X, H = Size.Y, A = float(Now - ShownAt);
    const FLinearColor Frost = FMorvekUIPainter::HexColor(0xECEEF6), Amber = FMorvekUIPainter::HexColor(0xD8B161);
    const FLinearColor Umber = FMorvekUIPainter::HexColor(0x8C6F3A), Ink = FMorvekUIPainter::HexColor(0x07050C);
    UMorvekFlowSubsystem* F = Flow.Get();
    Painter.DrawNightBackdrop(Size);
    const std::shared_ptr<FSlateBrush> Bg = F ? F->GetImageBrush(FName("title_bg")) : nullptr;
    if (Bg)
    {
        Painter.DrawBrushCover(Bg.get(), FVector2f(0.f, 0.f), Size, FLinearColor::White);
        Painter.FillBox(FVector2f(0.f, 0.f), Size, FLinearColor(Ink.R, Ink.G, Ink.B, 0.86f));
    }
    else
        Painter.DrawTitleEmblem(FVector2f(W * 0.5f, 1.02f * H), 0.8f * H, 0.5f, float(std::fmod(Now, 3600.0)));
    // The clock is wrapped while still a double: a large time cast straight to float would lose
    // the fractions that smooth motion needs.
    Painter.DrawRisingMotes(Size, float(std::fmod(Now, 3600.0)), 0.6f);
    Painter.DrawEdgeFade(Size, FLinearColor(Ink.R, Ink.G, Ink.B, 0.9f), 0.22f * H);
    const float Top0 = 0.135f * H;
    const float Base = Painter.Opacity;

    Painter.Opacity = Base * Fade(A, 0.1f);
    Painter.DrawTintedText("MORVEK", FMorvekUIPainter::GameFont(80.f, 150), FVector2f(W * 0.5f, Top0), Frost, 0.5f, 0.5f);
    const FVector2f Sub = Painter.DrawTintedText("DIRECTOR'S CUT", FMorvekUIPainter::GameFont(21.f, 520), FVector2f(W * 0.5f, Top0 + 76.f), Amber,
                                                 0.5f, 0.5f);
    // J is half the subtitle's measured width. The left rule's x moves by G as its width grows, so
    // both rules spread outwards from 30 units beside the text.
    const float J = Sub.X * 0.5f, G = 150.f * Smooth01((A - 0.3f) * 1.25f);
    Painter.FillBox(FVector2f(W * 0.5f - J - 30.f - G, Top0 + 75.5f), FVector2f(G, 1.f), Umber);
    Painter.FillBox(FVector2f(W * 0.5f + J + 30.f, Top0 + 75.5f), FVector2f(G, 1.f), Umber);

    Painter.Opacity = Base * Fade(A, 0.5f);
    Painter.DrawTintedText("MADE FOR THE 2026 OSKANE AI GRANDMOOT", FMorvekUIPainter::EngineFont(19.f, FName("Medium"), 520),
                           FVector2f(W * 0.5f, Top0 + 150.f), Frost, 0.5f, 0.5f);

    std::vector<FCreditItem> Items;
    const FSlateFontInfo Small = FMorvekUIPainter::EngineFont(14.f, FName("Medium"), 700);
    if (!TeamNames.empty())
    {
        Items.push_back({"A GAME BY", Small, Amber, 40.f});
        for (const FString& Name : TeamNames)
            Items.push_back({Name, FMorvekUIPainter::GameFont(27.f, 140), Frost, 46.f});
        Items.back().Height = 78.f;
        Items.push_back({"WITH", Small, Amber, 40.f});
    }
    const FSlateFontInfo LineFont = FMorvekUIPainter::EngineFont(21.f, FName("Light"), 30);
    for (const FString& Line : Lines)
    {
        for (const FString& Wrapped : FMorvekUIPainter::WrapText(Line, LineFont, std::min(W - 220.f, 1440.f)))
            Items.push_back({Wrapped, LineFont, FLinearColor(Frost.R, Frost.G, Frost.B, 0.9f), 32.f});
        // Only the last wrapped piece of a credit gets the wide gap; the pieces before it stay 32
        // apart.
        if (!Items.empty())
            Items.back().Height = 50.f;
    }
    const float Top = Top0 + 212.f, V = 0.865f * H - Top;
    float Sum = 0.f;
    for (const FCreditItem& Item : Items)
        Sum += Item.Height;
    // The gap below the last item is not content, so it must not cause scrolling: a last height of
    // 50 gives a tail of 18.
    const float Tail = Items.empty() ? 0.f : Items.back().Height - 32.f;
    // At H = 1080 the window V is 576.4, so a Sum of 1000 gives Z = 1000 - 18 - 576.4 = 405.6 and
    // the scroll ends at 405.6 / 46 + 2.5, about 11.3 s.
    const float Z = std::max(Sum - Tail - V, 0.f);
    ScrollSeconds = GetScrollSecondsFor(Z);

    const float F8 = Fade(A, 0.8f);
    Painter.Opacity = Base * F8;
    Painter.DrawOrnamentRule(FVector2f(W * 0.5f, Top - 26.f), 130.f * F8, FLinearColor(Umber.R, Umber.G, Umber.B, 0.8f), 1.f);
    Painter.PushClip(FVector2f(0.f, Top - 6.f), FVector2f(W, V + 12.f));
    // The clamp holds the list still during the delay and stops it with its end in view. A list
    // that fits stands still with 42% of the free height above it.
    float Y = Z > 0.f ? Top - std::clamp((A - ScrollDelaySeconds) * ScrollSpeed, 0.f, Z) : Top + (V - (Sum - Tail)) * 0.42f;
    for (const FCreditItem& Item : Items)
    {
        // Skips items well outside the window; the clip cuts those that cross its edge. Y advances
        // for skipped items too.
        if (Y > Top - 60.f && Y < 0.865f * H + 10.f)
            Painter.DrawTintedText(Item.Text, Item.Font, FVector2f(W * 0.5f, Y), Item.Colour, 0.5f, 0.f);
        Y += Item.Height;
    }
    Painter.ElementList.PopClip();

    Painter.Opacity = Base * Fade(A, 1.4f);
    Painter.DrawTintedText("THANK YOU FOR PLAYING", FMorvekUIPainter::EngineFont(15.f, FName("Medium"), 760), FVector2f(W * 0.5f, 0.905f * H), Amber,
                           0.5f, 0.5f);
    // The hint starts to appear exactly when Accept begins to work and is full half a second
    // later.
    Painter.Opacity = Base * Smooth01(2.f * (A - MinAcceptSeconds));
    Painter.DrawFooterLabel(Size, "ENTER  /  A   RETURN TO TITLE");
    Painter.Opacity = Base;
}
