#include "UI/MorvekUIDialogue.h"

#include "Flow/MorvekFlowSubsystem.h"
#include "UI/MorvekUIPainter.h"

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
    size_t I = 0;
    for (int32 N = 0; I < S.size() && N < Letters; ++N)
    {
        ++I;
        while (I < S.size() && (static_cast<unsigned char>(S[I]) & 0xC0) == 0x80)
            ++I;
    }
    return I;
}

int32 CountLetters(const FString& S)
{
    int32 N = 0;
    for (const char C : S)
        N += (static_cast<unsigned char>(C) & 0xC0) != 0x80;
    return N;
}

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
    LineDuration = std::max(Seconds, 0.3f);
    LineStart = Now;
    LineEnd = -1.0;
}

bool SMorvekUIDialogue::IsLineShowing(double Now) const
{
    return !LineText.empty() && Now - LineStart < GetLength() + 0.22;
}

float SMorvekUIDialogue::GetAlpha(double Now) const
{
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
        OutRate = std::max(Style.TypeSpeed, N / std::max(0.5f * LineDuration, 0.2f));
        OutTyped = (E - 0.12f) * OutRate;
        return;
    }
    double PrevT = 0.0, PrevL = 0.0;
    for (const FVector2D& Key : RevealKeys)
    {
        if (Key.X > E)
        {
            const double Slope = (Key.Y - PrevL) / std::max(Key.X - PrevT, 0.001);
            OutTyped = float(PrevL + (E - PrevT) * Slope);
            OutRate = float(std::max(Slope, 1.0));
            return;
        }
        PrevT = Key.X;
        PrevL = Key.Y;
    }
    OutTyped = float(PrevL + (E - PrevT) * Style.TypeSpeed);
    OutRate = Style.TypeSpeed;
}

const FMorvekDialogueSpeakerStyle& SMorvekUIDialogue::GetSpeakerStyle(const FString& Speaker) const
{
    for (const FMorvekDialogueSpeakerStyle& S : Styles)
        if (Str::EqualsIgnoreCase(S.SpeakerName, Speaker))
            return S;
    OtherStyle = Styles[0];
    OtherStyle.SpeakerName = Speaker;
    OtherStyle.NameColor = FMorvekUIPainter::HexColor(0xE8B850);
    OtherStyle.ShakePixels = 0;
    return OtherStyle;
}

int32 SMorvekUIDialogue::OnPaint(const FPaintArgs&, const FGeometry& AllottedGeometry, const FSlateRect&,
                                 FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle&, bool) const
{
    bBoxShown = false;
    const double Now = FPlatformTime::Seconds();
    if (!IsLineShowing(Now) || !Flow.Get())
        return LayerId;
    const float Alpha = GetAlpha(Now);
    float Typed = 0.f, Rate = 0.f;
    GetTypedLetters(Now, Typed, Rate);
    const int32 Shown = std::clamp(int32(std::floor(Typed)), 0, CountLetters(LineText));
    // The kit's box pictures are not drawn yet: the plain box serves with or without the kit.
    FMorvekUIPainter Painter(OutDrawElements, AllottedGeometry, LayerId, Alpha);
    const FVector2f Size = AllottedGeometry.GetLocalSize();
    const float Wl = Size.X, Y = 0.16f * Size.Y;
    Painter.DrawGlowBand(FVector2f(Wl * 0.5f, Y), FVector2f(0.36f * Wl, 64.f), FMorvekUIPainter::HexColor(0x07050C, 0.8f));
    Painter.DrawShadowedLabel(Str::ToUpper(LineSpeaker), FMorvekUIPainter::EngineFont(17.f, FName("Medium"), 420), FVector2f(Wl * 0.5f, Y - 24.f),
                              FMorvekUIPainter::HexColor(0xD8B161), 0.5f, 0.5f);
    Painter.DrawShadowedLabel(LineText.substr(0, PrefixBytes(LineText, Shown)), FMorvekUIPainter::EngineFont(24.f, FName("Regular"), 40),
                              FVector2f(Wl * 0.5f, Y + 10.f), FMorvekUIPainter::HexColor(0xECEEF6), 0.5f, 0.5f);
    BoxRect = FBox2f(FVector2f(0.14f * Wl, Y - 64.f), FVector2f(0.86f * Wl, Y + 64.f));
    bBoxShown = Alpha > 0.5f;
    return Painter.Layer;
}
