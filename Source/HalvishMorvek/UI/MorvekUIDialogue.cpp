/*
 * Shows one spoken line at a time, typed out letter by letter. SetLine stores the line and its
 * start time; each paint works out the fade, the slide and the number of typed letters from the
 * clock, so nothing has to be ticked between paints. OnPaint then takes one of three routes:
 * outlined subtitles or a framed box when the UI kit is present, and a plain band of text
 * otherwise. The route taken records the covered rectangle in BoxRect, and OnPaint records in
 * bBoxShown whether it is clearly visible. Start times passed in must come from the platform clock
 * that OnPaint reads.
 */
#include "UI/MorvekUIDialogue.h"

#include "Flow/MorvekFlowSubsystem.h"
#include "Player/MorvekPlayerCharacter.h"
#include "UI/MorvekUIHUD.h"
#include "UI/MorvekUIPixelCanvas.h"
#include "UIKit/MorvekUIPainter.h"

#include "Core/PlatformTime.h"
#include "Core/Strings.h"
#include "Slate/Geometry.h"

#include <algorithm>
#include <cmath>

namespace
{
float Smooth01(float X)
{
    X = std::clamp(X, 0.f, 1.f);
    return X * X * (3.f - 2.f * X);
}

// Byte length of the first Letters code points of S.
size_t PrefixBytes(const FString& S, int32 Letters)
{
    // In UTF-8 the bytes after a character's first have the form 10xxxxxx, so the inner loop steps
    // over them and a cut never splits a character: for "éa" and one letter the result is 2.
    size_t I = 0;
    for (int32 N = 0; I < S.size() && N < Letters; ++N)
    {
        ++I;
        while (I < S.size() && (static_cast<unsigned char>(S[I]) & 0xC0) == 0x80)
            ++I;
    }
    return I;
}

// Rounds halves upwards for negative values as well: 2.5 gives 3 and -1.5 gives -1.
int32 Near(float X)
{
    return int32(std::floor(X + 0.5f));
}

// Counts the bytes that start a UTF-8 character, in step with PrefixBytes, so the count can be
// used as its letter limit.
int32 CountLetters(const FString& S)
{
    int32 N = 0;
    for (const char C : S)
        N += (static_cast<unsigned char>(C) & 0xC0) != 0x80;
    return N;
}

// Colours, sizes and pixel amounts are all plain int32, so swapped arguments still compile; keep
// the order when adding a speaker. Speed is in letters per second.
FMorvekDialogueSpeakerStyle MakeStyle(const char* Name, int32 Width, bool bMist, int32 Frame, int32 NameRgb, int32 Text, int32 NewLetter,
                                      EMorvekUIFont Font, float Speed, int32 Drop, int32 Wave, int32 Shake)
{
    FMorvekDialogueSpeakerStyle S;
    S.SpeakerName = Name;
    S.BoxWidth = Width;
    S.bMistVeil = bMist;
    S.FrameTint = FMorvekUIPainter::HexColor(Frame);
    S.NameColor = FMorvekUIPainter::HexColor(NameRgb);
    S.TextColor = FMorvekUIPainter::HexColor(Text);
    S.NewLetterColor = FMorvekUIPainter::HexColor(NewLetter);
    S.TextFont = Font;
    S.TypeSpeed = Speed;
    S.LetterDropPixels = Drop;
    S.LetterWavePixels = Wave;
    S.ShakePixels = Shake;
    return S;
}
}

SMorvekUIDialogue::SMorvekUIDialogue(UMorvekFlowSubsystem* InFlow) : Flow(InFlow)
{
    // The first style is also the pattern for speakers without an entry; see GetSpeakerStyle.
    Styles[0] = MakeStyle("Morvek", 236, false, 0xFFFFFF, 0xC9A2F0, 0xFFF4D0, 0xE8B850, EMorvekUIFont::SerifWhite, 24.f, 2, 0, 1);
    Styles[1] = MakeStyle("Mother", 220, false, 0xFFC2A8, 0xFFB3A0, 0xF6E6D6, 0xFFFFFF, EMorvekUIFont::SerifItalic, 30.f, 0, 0, 0);
    Styles[2] = MakeStyle("Child", 188, true, 0xFFFFFF, 0xD4D0E2, 0xC9D2FF, 0xFFFFFF, EMorvekUIFont::SerifWhite, 34.f, 0, 1, 0);
    SetVisibility(EVisibility::HitTestInvisible);
}

void SMorvekUIDialogue::SetLine(const FString& Speaker, const FString& Text, const std::vector<FVector2D>& Reveal, float Seconds, double Now)
{
    LineSpeaker = Speaker;
    LineText = Text;
    RevealKeys = Reveal;
    // The lower limit keeps a zero or negative duration from making a line that ends as it starts.
    LineDuration = std::max(Seconds, 0.3f);
    LineStart = Now;
    LineEnd = -1.0;
}

bool SMorvekUIDialogue::IsLineShowing(double Now) const
{
    // The extra 0.22 s is the fade-out of GetAlpha; the two numbers must change together or the
    // fade is cut short. An empty text never shows.
    return !LineText.empty() && Now - LineStart < GetLength() + 0.22;
}

float SMorvekUIDialogue::GetAlpha(double Now) const
{
    // The two fades are multiplied, so they may overlap on a very short line without a jump.
    const float In = Smooth01(float((Now - LineStart) / 0.16));
    const float Out = 1.f - Smooth01(float((Now - LineStart - GetLength()) / 0.22));
    return In * Out;
}

void SMorvekUIDialogue::GetTypedLetters(double Now, float& OutTyped, float& OutRate) const
{
    const FMorvekDialogueSpeakerStyle& Style = GetSpeakerStyle(LineSpeaker);
    const float E = float(Now - LineStart);
    if (RevealKeys.empty())
    {
        const float N = float(CountLetters(LineText));
        // Without keys the letters should be out within about half the duration. At 30 letters per
        // second, 90 letters in 4 s need 90 / 2 = 45, so 45 is used; 20 letters would need only
        // 10, so 30 stays.
        OutRate = std::max(Style.TypeSpeed, N / std::max(0.5f * LineDuration, 0.2f));
        // Negative during the first 0.12 s and beyond the letter count at the end; OnPaint clamps
        // it, while the letter ages in PaintBox need the unclamped value.
        OutTyped = (E - 0.12f) * OutRate;
        return;
    }
    // Each key holds seconds since the line's start in X and the letters typed by then in Y, in
    // rising order of X. Values between keys are interpolated, starting from 0 letters at 0 s:
    // with (0.5, 5) and (1.5, 25), at 1.0 s the slope is 20 and 5 + 0.5 x 20 = 15 letters are out.
    double PrevT = 0.0, PrevL = 0.0;
    for (const FVector2D& Key : RevealKeys)
    {
        if (Key.X > E)
        {
            // The limit avoids a division by zero when two keys share a time or the first one is
            // at 0.
            const double Slope = (Key.Y - PrevL) / std::max(Key.X - PrevT, 0.001);
            OutTyped = float(PrevL + (E - PrevT) * Slope);
            // Only the reported rate is raised to 1, since letter ages are divided by it; the
            // letter count keeps the true slope, which is 0 in a pause.
            OutRate = float(std::max(Slope, 1.0));
            return;
        }
        PrevT = Key.X;
        PrevL = Key.Y;
    }
    // Past the last key typing goes on at the speaker's own speed, so letters the keys do not
    // cover still appear.
    OutTyped = float(PrevL + (E - PrevT) * Style.TypeSpeed);
    OutRate = Style.TypeSpeed;
}

const FMorvekDialogueSpeakerStyle& SMorvekUIDialogue::GetSpeakerStyle(const FString& Speaker) const
{
    for (const FMorvekDialogueSpeakerStyle& S : Styles)
        if (Str::EqualsIgnoreCase(S.SpeakerName, Speaker))
            return S;
    // An unknown speaker borrows the first style with its own name, a gold name colour and no
    // shake. The result lives in one shared member, so the next unknown speaker overwrites what an
    // earlier reference points to.
    OtherStyle = Styles[0];
    OtherStyle.SpeakerName = Speaker;
    OtherStyle.NameColor = FMorvekUIPainter::HexColor(0xE8B850);
    OtherStyle.ShakePixels = 0;
    return OtherStyle;
}

FIntPoint SMorvekUIDialogue::PlaceBox(int32 W, int32 H, int32 B, int32 V, float UnitsPerArtPixel, float CanvasTop) const
{
    // Without a player there is no HUD to avoid: the box is centred, 16 rows above the bottom.
    if (!Player.Get())
        return FIntPoint((W - B) / 2, H - V - 16);
    int32 X = 0, F = 49;
    float K = 0.f;
    if (const SMorvekUIHUD* HudWidget = Hud.get())
    {
        const int32 Left = HudWidget->HudLeft + 134;
        // Centres the box in the space right of the HUD, less a margin of 6. If it does not fit
        // there, the limit of 0 keeps it from moving left over the HUD.
        X = Left + std::max((W - B - Left - 6) / 2, 0);
        // F is the row that clears a boss bar at the top. The web bar's bottom is in local units
        // and is converted to art pixels: at 5 units per pixel, 270 units below the canvas top is
        // row 54, plus 4 makes 58. It is never less than 49.
        if (HudWidget->WebBarBottom > 0.f)
            F = std::max(4 + int32(std::ceil((HudWidget->WebBarBottom - CanvasTop) / std::max(UnitsPerArtPixel, 0.0001f))), 49);
        K = HudWidget->BossBarVisibility > 0.01f ? HudWidget->BossBarTopBlend : 0.f;
    }
    else
        X = std::max((W - B - 144) / 2, 0) + 138;
    // Slides from row 11 to row F as the bar moves to the top: with F = 58 and K = 0.5 it is 11 +
    // 23.5 rounded up to 24, so 35.
    return FIntPoint(X, 11 + Near(float(F - 11) * Smooth01(K)));
}

float SMorvekUIDialogue::SubtitleLift(const FMorvekUIPixelCanvas& Canvas) const
{
    const SMorvekUIHUD* HudWidget = Hud.get();
    // The lift depends on the bar being shown, not on how far it has faded in, so the subtitles
    // are out of the way before the bar becomes visible.
    if (!HudWidget || !HudWidget->bBossBarShown)
        return 0.f;
    const float K = HudWidget->BossBarVisibility > 0.01f ? std::clamp(HudWidget->BossBarTopBlend, 0.f, 1.f) : 0.f;
    // The bar's top row when it sits at the bottom, in this canvas's rows: our bar's name row, or
    // the web bar's title row on its own 480-pixel canvas. The art pixel is a larger share of a
    // small screen, so the lift is measured, not fixed.
    int32 BarTop = Canvas.VisibleHeight - HudWidget->BossBarBottomMargin - 33;
    if (HudWidget->WebBarBottom > 0.f && Canvas.Painter)
    {
        // Built only to measure with. On a 1920 x 1080 view its pixel is 4 units and this canvas's
        // is 5, so web row 239 starts at 956 units, which is row 191 here.
        const FMorvekUIPixelCanvas Web(Canvas.Painter, Canvas.Kit, Canvas.Painter->Geometry, 480, 270);
        const float WebTop = Web.ToLocal(0.f, float(Web.VisibleHeight - 31)).Y;
        BarTop = int32(std::floor((WebTop - Canvas.LocalOriginY) / std::max(Canvas.UnitsPerArtPixel, 0.0001f)));
    }
    // Unlifted, the subtitles' box ends 10 rows above the bottom; one clear row above the bar.
    const int32 Needed = std::max(Canvas.VisibleHeight - 10 - BarTop + 1, 0);
    // The lift goes away as the bar blends to the top of the screen.
    return float(Needed) * (1.f - Smooth01(K));
}

void SMorvekUIDialogue::DrawOutlinedText(FMorvekUIPixelCanvas& Canvas, EMorvekUIFont Font, std::string_view Text, int32 X, int32 Y,
                                         const FLinearColor& Colour)
{
    const FLinearColor Outline = FMorvekUIPainter::HexColor(0x05060F, 0.9f);
    // Four copies shifted by one pixel form the outline, so they have to be drawn before the
    // coloured text that covers their middle.
    for (const FIntPoint& D : {FIntPoint(-1, 0), FIntPoint(1, 0), FIntPoint(0, -1), FIntPoint(0, 1)})
        Canvas.DrawShadowedText(Font, Text, X + D.X, Y + D.Y, Outline, -1, false);
    Canvas.DrawShadowedText(Font, Text, X, Y, Colour);
}

void SMorvekUIDialogue::PaintSubtitles(FMorvekUIPixelCanvas& Canvas, const FMorvekDialogueSpeakerStyle& Style, int32 Shown, int32 Slide,
                                       float Alpha) const
{
    const int32 W = Canvas.VisibleWidth, H = Canvas.VisibleHeight;
    std::vector<FString> Lines;
    std::vector<int32> Starts;
    // Wraps the whole line and not just its typed part, so words do not jump to another row while
    // typing.
    Canvas.WrapText(Style.TextFont, LineText, W - 80, 3, Lines, Starts);
    const int32 Base = H + Slide - Near(SubtitleLift(Canvas)) - 12;
    const int32 Top = Base - 12 * std::max(int32(Lines.size()), 1);
    Canvas.Opacity = Alpha;
    const int32 NameWidth = Canvas.MeasureText(EMorvekUIFont::SerifWhite, Style.SpeakerName);
    DrawOutlinedText(Canvas, EMorvekUIFont::SerifWhite, Style.SpeakerName, W / 2 - NameWidth / 2, Top - 11, Style.NameColor);
    int32 Widest = NameWidth;
    for (size_t I = 0; I < Lines.size(); ++I)
    {
        const int32 Full = Canvas.MeasureText(Style.TextFont, Lines[I]);
        Widest = std::max(Widest, Full);
        const int32 K = std::min(Shown - Starts[I], CountLetters(Lines[I]));
        // Placed by the full row's width, so the text does not shift as letters arrive.
        if (K > 0)
            DrawOutlinedText(Canvas, Style.TextFont, Lines[I].substr(0, PrefixBytes(Lines[I], K)), W / 2 - Full / 2, Top + 12 * int32(I),
                             Style.TextColor);
    }
    Canvas.Opacity = 1.f;
    BoxRect = FBox2f(Canvas.ToLocal(float(W / 2 - Widest / 2 - 4), float(Top - 12)), Canvas.ToLocal(float(W / 2 + Widest / 2 + 4), float(Base + 2)));
}

void SMorvekUIDialogue::PaintBox(FMorvekUIPixelCanvas& Canvas, const FMorvekDialogueSpeakerStyle& Style, int32 Shown, int32 Slide, float Alpha,
                                 float Typed, float Rate, double Now, bool bReduced) const
{
    const int32 W = Canvas.VisibleWidth, H = Canvas.VisibleHeight;
    const int32 B = Style.BoxWidth;
    std::vector<FString> Lines;
    std::vector<int32> Starts;
    Canvas.WrapText(Style.TextFont, LineText, B - 26, 3, Lines, Starts);
    // 12 rows for each text row plus 18 for the borders; two rows make a box 42 high. The wrap
    // width B - 26 leaves the 13 pixels on each side that the text's X + 13 uses.
    const int32 V = 12 * std::max(int32(Lines.size()), 1) + 18;
    const FIntPoint At = PlaceBox(W, H, B, V, Canvas.UnitsPerArtPixel, Canvas.LocalOriginY);
    int32 X = At.X;
    const int32 Y = At.Y - Slide;
    const float E = float(Now - LineStart);
    // A jolt for the first 0.3 s: the sine changes sign about every 0.04 s and throws the box a
    // whole number of pixels left or right. It moves X itself, so the name, the text and BoxRect
    // follow.
    if (!bReduced && Style.ShakePixels > 0 && E < 0.3f)
        X += std::sin(80.f * E) > 0.f ? Style.ShakePixels : -Style.ShakePixels;

    Canvas.Opacity = Alpha;
    const FLinearColor Veil = FMorvekUIPainter::HexColor(0x090C1F, 0.86f);
    if (Style.bMistVeil)
    {
        static const FName Plate("ui/plates/05_mist_veil/w200");
        // Two overlapping fills, one taller and one wider, leave the corners stepped instead of
        // square.
        Canvas.FillRect(X + 4, Y + 1, B - 8, V - 2, Veil);
        Canvas.FillRect(X + 2, Y + 3, B - 4, V - 6, Veil);
        Canvas.DrawThreeSlice(Plate, X, Y - 5, B, Style.FrameTint);
        Canvas.DrawThreeSlice(Plate, X, Y + V - 8, B, Style.FrameTint);
    }
    else
    {
        static const FName Card("ui/frames/card_110x50");
        Canvas.DrawFrame(Card, X, Y, B, V, 8, Style.FrameTint);
        // Puts a piece of the card's top edge at the middle of the box; it has to follow the frame
        // it covers.
        Canvas.DrawSubPicture(Card, FIntRect(51, 0, 60, 4), X + B / 2 - 4, Y, Style.FrameTint);
    }

    const int32 NameWidth = Canvas.MeasureText(EMorvekUIFont::SerifWhite, Style.SpeakerName);
    // Rounded down to an even width so that half of it is exact when the name is centred: 35 + 30
    // = 65 becomes 64. Short names get the minimum of 44.
    const int32 P = std::max((NameWidth + 30) & ~1, 44);
    if (Style.bMistVeil)
    {
        Canvas.FillRect(X + 15, Y - 7, P - 10, 1, Veil);
        Canvas.FillRect(X + 14, Y - 6, P - 8, 7, Veil);
    }
    else
        Canvas.FillRect(X + 16, Y - 6, P - 12, 11, FMorvekUIPainter::HexColor(0x0D102C));
    static const FName MistPlate("ui/plates/05_mist_veil/w70"), GildedPlate("ui/plates/01_gilded_veil/w70");
    Canvas.DrawThreeSlice(Style.bMistVeil ? MistPlate : GildedPlate, X + 10, Y - 7, P, Style.FrameTint);
    Canvas.DrawShadowedText(EMorvekUIFont::SerifWhite, Style.SpeakerName, X + 10 + P / 2 - NameWidth / 2, Y - 6, Style.NameColor);
    if (!Style.bMistVeil)
    {
        static const FName Lit("ui/ornaments/01_star_fleur/right_frame_1"), Dim("ui/ornaments/01_star_fleur/right_frame_0");
        Canvas.DrawPicture(!bReduced && std::fmod(Now, 1.0) >= 0.5 ? Lit : Dim, X + P + 12, Y - 5, Style.FrameTint);
    }

    // J counts letters from the start of the whole line, in the same units as Typed, so effects
    // run on across rows. Everything is captured by reference, so the function must not outlive
    // this call.
    const FMorvekUIPixelCanvas::FPerLetterFn Letter = [&](int32 J, FIntPoint& Offset, FLinearColor& Colour) {
        if (bReduced)
            return;
        // Seconds since the letter was typed: with Typed = 10, J = 7 and a rate of 24 it is 0.125
        // s.
        const float Age = (Typed - float(J)) / std::max(Rate, 1.f);
        // A new letter starts LetterDropPixels too high and reaches its place within 0.1 s.
        // Rounding down keeps it at least one pixel up until then: a drop of 2 gives -2 at age 0
        // and -1 at 0.05.
        if (Style.LetterDropPixels > 0 && Age < 0.1f)
            Offset.Y += int32(std::floor(-float(Style.LetterDropPixels) * (1.f - 10.f * Age)));
        // Blends from the new-letter colour to the text colour in 0.3 s.
        Colour = Style.NewLetterColor + (Style.TextColor - Style.NewLetterColor) * std::clamp(3.3333f * Age, 0.f, 1.f);
        if (Style.LetterWavePixels > 0)
            Offset.Y += Near(float(Style.LetterWavePixels) * std::sin(float(std::fmod(Now, 100.0)) * 5.f + 0.9f * float(J)));
    };
    for (size_t I = 0; I < Lines.size(); ++I)
    {
        const int32 K = std::min(Shown - Starts[I], CountLetters(Lines[I]));
        if (K > 0)
            Canvas.DrawTextPerLetter(Style.TextFont, Lines[I], X + 13, Y + 10 + 12 * int32(I), Style.TextColor, K, Starts[I], Letter);
    }
    // The twinkle in the corner marks that the whole line is out; it glints for 0.3 s of every 0.9
    // s.
    if (Shown >= CountLetters(LineText))
    {
        static const FName Glint("hud/parts/sprites/twinkle_full_glint"), Full("hud/parts/sprites/twinkle_full");
        Canvas.DrawPicture(!bReduced && std::fmod(Now, 0.9) < 0.3 ? Glint : Full, X + B - 16, Y + V - 14,
                           Style.bMistVeil ? FMorvekUIPainter::HexColor(0xC9D2FF) : FLinearColor::White);
    }
    Canvas.Opacity = 1.f;
    // Starts 7 rows above the box to take in the name plate.
    BoxRect = FBox2f(Canvas.ToLocal(float(X), float(Y - 7)), Canvas.ToLocal(float(X + B), float(Y + V)));
}

int32 SMorvekUIDialogue::OnPaint(const FPaintArgs&, const FGeometry& AllottedGeometry, const FSlateRect&,
                                 FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle&, bool) const
{
    // Cleared first so that an early return reports no box; BoxRect keeps its old value then and
    // must not be used without this flag.
    bBoxShown = false;
    const double Now = FPlatformTime::Seconds();
    if (!IsLineShowing(Now) || !Flow.Get())
        return LayerId;
    const float Alpha = GetAlpha(Now);
    float Typed = 0.f, Rate = 0.f;
    GetTypedLetters(Now, Typed, Rate);
    const int32 Shown = std::clamp(int32(std::floor(Typed)), 0, CountLetters(LineText));
    UMorvekFlowSubsystem* FlowSubsystem = Flow.Get();
    const std::shared_ptr<FMorvekUIKit> Kit = FlowSubsystem->GetUIKit();
    if (Kit && Kit->IsKitPresent())
    {
        FMorvekUIPainter Painter(OutDrawElements, AllottedGeometry, LayerId);
        FMorvekUIPixelCanvas Canvas(&Painter, Kit.get(), AllottedGeometry, 384, 216);
        const FMorvekDialogueSpeakerStyle& Style = GetSpeakerStyle(LineSpeaker);
        // Three pixels at the start and 0 after 0.16 s, in step with the fade-in. Subtitles add it
        // and rise into place; the box subtracts it and comes down.
        const int32 Slide = Near(3.f * (1.f - Smooth01(float((Now - LineStart) / 0.16))));
        if (FlowSubsystem->IsSubtitleDialogue())
            PaintSubtitles(Canvas, Style, Shown, Slide, Alpha);
        else
            PaintBox(Canvas, Style, Shown, Slide, Alpha, Typed, Rate, Now, FlowSubsystem->IsReducedEffects());
        bBoxShown = Alpha > 0.5f;
        return Painter.Layer;
    }
    // Here the painter itself carries the fade; the kit routes above set it on the canvas instead,
    // so it is not applied twice.
    FMorvekUIPainter Painter(OutDrawElements, AllottedGeometry, LayerId, Alpha);
    const FVector2f Size = AllottedGeometry.GetLocalSize();
    const float Wl = Size.X, Y = 0.16f * Size.Y;
    Painter.DrawGlowBand(FVector2f(Wl * 0.5f, Y), FVector2f(0.36f * Wl, 64.f), FMorvekUIPainter::HexColor(0x07050C, 0.8f));
    Painter.DrawShadowedLabel(Str::ToUpper(LineSpeaker), FMorvekUIPainter::EngineFont(17.f, FName("Medium"), 420), FVector2f(Wl * 0.5f, Y - 24.f),
                              FMorvekUIPainter::HexColor(0xD8B161), 0.5f, 0.5f);
    // The typed part is centred on its own width, so in this plain form the text spreads from the
    // middle as it grows.
    Painter.DrawShadowedLabel(LineText.substr(0, PrefixBytes(LineText, Shown)), FMorvekUIPainter::EngineFont(24.f, FName("Regular"), 40),
                              FVector2f(Wl * 0.5f, Y + 10.f), FMorvekUIPainter::HexColor(0xECEEF6), 0.5f, 0.5f);
    BoxRect = FBox2f(FVector2f(0.14f * Wl, Y - 64.f), FVector2f(0.86f * Wl, Y + 64.f));
    bBoxShown = Alpha > 0.5f;
    return Painter.Layer;
}
