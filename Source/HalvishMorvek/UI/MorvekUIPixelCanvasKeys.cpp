// Key pictures on the pixel canvas: keycap pictures of the kit or keycaps drawn from rectangles,
// mice, the gamepad's round face buttons, hint rows, key combinations and tags.

#include "UI/MorvekUIPixelCanvas.h"

#include "UIKit/MorvekUIPainter.h"

#include "Core/Strings.h"
#include "Input/Keys.h"

#include <algorithm>
#include <unordered_map>

namespace
{
// Ink is both the outline of the drawn caps and the lettering on the light caps and tags; the dark
// caps are lettered in LightFace.
FLinearColor Ink() { return FMorvekUIPainter::HexColor(0x07060F); }
FLinearColor LightFace() { return FMorvekUIPainter::HexColor(0xD4D0E2); }
FLinearColor LightEdge() { return FMorvekUIPainter::HexColor(0x7D7A96); }
FLinearColor LightHighlight() { return FMorvekUIPainter::HexColor(0xF4F1FB); }
FLinearColor DarkFace() { return FMorvekUIPainter::HexColor(0x23214A); }
FLinearColor DarkBottom() { return FMorvekUIPainter::HexColor(0x14122E); }
FLinearColor TagEdge() { return FMorvekUIPainter::HexColor(0x5D6390); }

// Names that DrawKeyName will look up as pictures. A picture added to the kit under another name
// is not used there until its name is listed here; the mouse names take their own path and are
// absent.
constexpr const char* KeycapNames[] = {"a", "d", "w", "s", "space", "j", "k", "l", "esc", "enter",
                                       "tab", "f1", "f4", "v", "x", "z", "up", "down", "left", "right"};

// Captions by key name, built on the first call and shared afterwards. A caption also decides the
// look of the key: DrawKey passes it to DrawKeyName, so "SPACE", "ENTER", "ESC" and "TAB" find
// pictures because they match KeycapNames without regard to case. The arrows are captioned with
// arrow characters, which are not in that list, so DrawKey letters them on a drawn cap.
const std::unordered_map<FName, const char*>& DisplayNames()
{
    static const std::unordered_map<FName, const char*> Names = {
        {FName("SpaceBar"), "SPACE"}, {FName("Enter"), "ENTER"}, {FName("Escape"), "ESC"},
        {FName("LeftShift"), "SHIFT"}, {FName("RightShift"), "R SHIFT"}, {FName("LeftControl"), "CTRL"},
        {FName("RightControl"), "R CTRL"}, {FName("LeftAlt"), "ALT"}, {FName("RightAlt"), "R ALT"},
        {FName("Tab"), "TAB"}, {FName("BackSpace"), "BACK"}, {FName("CapsLock"), "CAPS"},
        {FName("Up"), "\u2191"}, {FName("Down"), "\u2193"}, {FName("Left"), "\u2190"}, {FName("Right"), "\u2192"},
        {FName("Gamepad_DPad_Up"), "\u2191"}, {FName("Gamepad_DPad_Down"), "\u2193"},
        {FName("Gamepad_DPad_Left"), "\u2190"}, {FName("Gamepad_DPad_Right"), "\u2192"},
        {FName("Gamepad_LeftShoulder"), "LB"}, {FName("Gamepad_RightShoulder"), "RB"},
        {FName("Gamepad_LeftTrigger"), "LT"}, {FName("Gamepad_LeftTriggerAxis"), "LT"},
        {FName("Gamepad_RightTrigger"), "RT"}, {FName("Gamepad_RightTriggerAxis"), "RT"},
        {FName("Gamepad_LeftThumbstick"), "L3"}, {FName("Gamepad_RightThumbstick"), "R3"},
        {FName("Gamepad_Special_Right"), "START"}, {FName("Gamepad_Special_Left"), "VIEW"},
    };
    return Names;
}

// Lower-casing lets captions and tokens in any case reach the same picture: "ENTER" becomes
// "ui/keycaps/enter".
FName KeycapPicture(std::string_view Name)
{
    return FName("ui/keycaps/" + Str::ToLower(Name));
}
}

FString FMorvekUIPixelCanvas::GetKeyDisplayName(const FKey& Key)
{
    if (const auto It = DisplayNames().find(Key.GetFName()); It != DisplayNames().end())
        return It->second;
    // Keys outside the table use their display name, cut to nine characters to limit the cap's
    // width. Decoding first makes the cut count code points; cutting the UTF-8 bytes could split a
    // character.
    const std::u32string Long = Str::DecodeUtf8(Str::ToUpper(Key.GetDisplayName()));
    return Str::EncodeUtf8(std::u32string_view(Long).substr(0, 9));
}

// Consults the list alone, not the kit, so a true result does not promise a loaded picture;
// DrawKeyName checks the size as well.
bool FMorvekUIPixelCanvas::HasKeycapPicture(std::string_view Name)
{
    return std::any_of(std::begin(KeycapNames), std::end(KeycapNames), [&](const char* K) { return Str::EqualsIgnoreCase(K, Name); });
}

FName FMorvekUIPixelCanvas::MapKeycapPicture(FName Picture)
{
    // Only setting 1 swaps the letter caps for arrows; settings 0 and 2 keep the letters.
    if (GMorvekUIMenuKeys != 1)
        return Picture;
    static const std::pair<FName, FName> Arrows[] = {
        {FName("ui/keycaps/w"), FName("ui/keycaps/up")}, {FName("ui/keycaps/s"), FName("ui/keycaps/down")},
        {FName("ui/keycaps/a"), FName("ui/keycaps/left")}, {FName("ui/keycaps/d"), FName("ui/keycaps/right")}};
    for (const auto& [From, To] : Arrows)
        if (Picture == From)
            return To;
    return Picture;
}

// The cell runs from X - 24 to X, so its middle is X - 12 and a key of width W starts at X - W / 2
// - 12. Mouse buttons are tried first, then gamepad controls, then everything else as a named key.
int32 FMorvekUIPixelCanvas::DrawKey(const FKey& Key, int32 X, int32 Y)
{
    const FName K = Key.GetFName();
    const char* Mouse = K == EKeys::LeftMouseButton.GetFName()     ? "lmb"
                        : K == EKeys::RightMouseButton.GetFName()  ? "rmb"
                        : K == EKeys::MiddleMouseButton.GetFName() ? "mmb"
                                                                   : nullptr;
    if (Mouse)
    {
        const FIntPoint Size = GetPictureSize(KeycapPicture(Mouse));
        // 7 is the width of the mouse DrawKeycapPicture builds when the picture is missing, so the
        // fallback is centred too.
        const int32 W = Size.X > 0 ? Size.X : 7;
        DrawKeycapPicture(Mouse, X - W / 2 - 12, Y + 1, true);
        return 24;
    }
    if (Key.IsGamepadKey())
    {
        struct FFace { const char* Key; const char* Letter; int32 Rgb; };
        static const FFace Faces[] = {{"Gamepad_FaceButton_Bottom", "A", 0x6BCB6B}, {"Gamepad_FaceButton_Right", "B", 0xE8645A},
                                      {"Gamepad_FaceButton_Left", "X", 0x5B97E8}, {"Gamepad_FaceButton_Top", "Y", 0xE8C04A}};
        for (const FFace& Face : Faces)
            if (K == FName(Face.Key))
            {
                // A round button is 11 wide, so half of it, 5, plus 12 gives the 17.
                DrawRoundButton(Face.Letter, FMorvekUIPainter::HexColor(Face.Rgb), X - 17, Y);
                return 24;
            }
        const FString Text = GetKeyDisplayName(Key);
        const int32 W = MeasureText(EMorvekUIFont::TinyWhite, Text);
        // The cap is its text plus 6: text 12 wide makes a cap of 18, from X - 21 to X - 3.
        DrawKeycap(Text, X - (W > 0 ? W + 6 : 6) / 2 - 12, Y);
        return 24;
    }
    const FString Text = GetKeyDisplayName(Key);
    const int32 W = DrawKeyName(Text, 0, 0, false);
    // Up to 24 pixels the key is centred in the cell; a wider one ends at X and runs out to the
    // left, so a cap of 30 starts at X - 30. The returned width stays 24 either way. The extra row
    // down centres these 9-row caps against the 11-row gamepad ones.
    DrawKeyName(Text, W < 25 ? X - W / 2 - 12 : X - W, Y + 1, true);
    return 24;
}

// Measuring and drawing take the same branches, so the width from a call with bDraw false holds
// for the drawing call that follows. The lower-case copy serves only the lookups; a lettered cap
// shows Name as it was given.
int32 FMorvekUIPixelCanvas::DrawKeyName(std::string_view Name, int32 X, int32 Y, bool bDraw)
{
    const FString N = Str::ToLower(Name);
    if (N == "lmb" || N == "rmb" || N == "mmb" || N == "mouse")
        return DrawKeycapPicture(N, X, Y, bDraw);
    if (HasKeycapPicture(N))
    {
        const FIntPoint Size = GetPictureSize(KeycapPicture(N));
        // A listed name whose picture is missing falls through to the lettered cap below.
        if (Size.X >= 1)
        {
            if (bDraw)
                DrawPicture(KeycapPicture(N), X, Y);
            return Size.X;
        }
    }
    const int32 E = MeasureText(EMorvekUIFont::TinyWhite, Name);
    if (bDraw)
    {
        // The order matters, because each FillRect lands one layer above the last: outline, face,
        // lower edge, highlight, then text. The first and last ink rows are a pixel shorter at
        // both ends, which rounds the corners. Text 10 wide gives a cap 16 wide and 9 high.
        FillRect(X + 1, Y, E + 4, 1, Ink());
        FillRect(X, Y + 1, E + 6, 7, Ink());
        FillRect(X + 1, Y + 8, E + 4, 1, Ink());
        FillRect(X + 1, Y + 1, E + 4, 5, LightFace());
        FillRect(X + 1, Y + 6, E + 4, 2, LightEdge());
        FillRect(X + 2, Y + 1, E + 2, 1, LightHighlight());
        DrawShadowedText(EMorvekUIFont::TinyWhite, Name, X + 3, Y + 1, Ink(), -1, false);
    }
    return E + 6;
}

// When the picture is missing this draws a mouse whatever the name, so ordinary key names should
// go through DrawKeyName, which checks for the picture first.
int32 FMorvekUIPixelCanvas::DrawKeycapPicture(std::string_view Name, int32 X, int32 Y, bool bDraw)
{
    const FName Picture = KeycapPicture(Name);
    const FIntPoint Size = GetPictureSize(Picture);
    if (Size.X >= 1)
    {
        if (bDraw)
            DrawPicture(Picture, X, Y - (Size.Y - 9) / 2);
        return Size.X;
    }
    if (bDraw)
    {
        const FString N = Str::ToLower(Name);
        FillRect(X + 1, Y, 5, 1, Ink());
        FillRect(X, Y + 1, 7, 7, Ink());
        FillRect(X + 1, Y + 8, 5, 1, Ink());
        // The pressed button is gold; for other names both stay light. Column X + 3 and row Y + 4
        // are left uncovered, so the ink beneath separates the buttons from each other and from
        // the body.
        FillRect(X + 1, Y + 1, 2, 3, N == "lmb" ? FMorvekUIPainter::Gold() : LightFace());
        FillRect(X + 4, Y + 1, 2, 3, N == "rmb" ? FMorvekUIPainter::Gold() : LightFace());
        FillRect(X + 1, Y + 5, 5, 2, LightFace());
        FillRect(X + 1, Y + 7, 5, 1, LightEdge());
    }
    return 7;
}

// The dark cap DrawKey uses for gamepad controls that have no round button, 11 rows high against
// the 9 of DrawKeyName's cap. The lavender row must follow the face, whose top row it covers.
int32 FMorvekUIPixelCanvas::DrawKeycap(std::string_view Text, int32 X, int32 Y)
{
    const int32 E = MeasureText(EMorvekUIFont::TinyWhite, Text);
    FillRect(X + 1, Y, E + 4, 1, Ink());
    FillRect(X, Y + 1, E + 6, 9, Ink());
    FillRect(X + 1, Y + 10, E + 4, 1, Ink());
    FillRect(X + 1, Y + 1, E + 4, 8, DarkFace());
    FillRect(X + 1, Y + 1, E + 4, 1, FMorvekUIPainter::Lavender());
    FillRect(X + 1, Y + 9, E + 4, 1, DarkBottom());
    DrawShadowedText(EMorvekUIFont::TinyWhite, Text, X + 2, Y + 2, LightFace(), -1, false);
    return E + 6;
}

int32 FMorvekUIPixelCanvas::DrawRoundButton(std::string_view Letter, const FLinearColor& Colour, int32 X, int32 Y)
{
    // Each entry is the width of one row from the top down. The widths are odd, so every row
    // centres on column X + 5: a 7 covers X + 2 to X + 8. The ring starts one row lower than the
    // ink and the face two, leaving a one-pixel border of each.
    static constexpr int32 InkRows[] = {5, 7, 9, 11, 11, 11, 11, 11, 9, 7, 5};
    static constexpr int32 RingRows[] = {3, 5, 7, 9, 9, 9, 7, 5, 3};
    static constexpr int32 FaceRows[] = {3, 5, 7, 7, 7, 5, 3};
    auto Disc = [&](const auto& Rows, int32 Top, const FLinearColor& C) {
        // R counts rows within a disc. Each row is its own FillRect, so the three discs raise the
        // layer by 11 + 9 + 7 = 27 before the letter goes on top.
        int32 R = 0;
        for (const int32 W : Rows)
            FillRect(X + 5 - W / 2, Y + Top + R++, W, 1, C);
    };
    Disc(InkRows, 0, Ink());
    Disc(RingRows, 1, FMorvekUIPainter::Lavender());
    Disc(FaceRows, 2, DarkFace());
    const int32 W = MeasureText(EMorvekUIFont::TinyWhite, Letter);
    DrawShadowedText(EMorvekUIFont::TinyWhite, Letter, X + 5 - W / 2, Y + 2, Colour, -1, false);
    return 11;
}

FString FMorvekUIPixelCanvas::GetHintKeyName(FName Picture)
{
    static const FName Esc("ui/keycaps/esc"), Escape("Escape");
    // An unset Back key counts as no rebinding, so the "esc" picture stays.
    return Picture == Esc && !GMorvekUIBackKey.IsNone() && GMorvekUIBackKey != Escape ? GetKeyDisplayName(FKey(GMorvekUIBackKey))
                                                                                     : FString();
}

// Works in two passes, measuring the whole row to find its left end and then drawing it. Both get
// widths from CapWidth, so a change to the spacing in one pass must be made in the other or the
// row drifts off centre.
void FMorvekUIPixelCanvas::DrawKeyHints(int32 CentreX, int32 Y, const std::vector<FMorvekKeyHint>& Hints)
{
    // A copy, because the first pass replaces the picture names with their mapped ones and the
    // second draws from the result.
    std::vector<FMorvekKeyHint> Mapped = Hints;
    // A cap's width: its picture's, or for a rebound key its name's cap.
    const auto CapWidth = [this](FName Picture) {
        const FString Name = GetHintKeyName(Picture);
        return Name.empty() ? GetPictureSize(Picture).X : DrawKeyName(Name, 0, 0, false);
    };
    int32 Total = 0;
    for (FMorvekKeyHint& Hint : Mapped)
    {
        for (FName& Picture : Hint.Pictures)
        {
            // Mapping comes before measuring, since an arrow cap may differ in width from the
            // letter it replaces.
            Picture = MapKeycapPicture(Picture);
            Total += CapWidth(Picture) + 2;
        }
        // The 14 is the 1 pixel before the label and the 13 after it, both stepped over in the
        // drawing pass.
        Total += MeasureText(EMorvekUIFont::SerifWhite, Hint.Label) + 14;
    }
    // The gap after the last label is not visible, so it is left out of the centring. One hint
    // with a 9-pixel cap and a 30-pixel label totals 55; less 13 that is 42, and the row starts 21
    // left of CentreX.
    int32 Pen = CentreX - (Total - 13) / 2;
    for (const FMorvekKeyHint& Hint : Mapped)
    {
        for (const FName Picture : Hint.Pictures)
        {
            const int32 W = CapWidth(Picture);
            if (const FString Name = GetHintKeyName(Picture); !Name.empty())
                DrawKeyName(Name, Pen, Y, true);
            else if (W > 0)
                DrawPicture(Picture, Pen, Y);
            Pen += W + 2;
        }
        Pen += 1;
        // Shadow one pixel right of and one below the glyph drawn a pixel up.
        const int32 Width = DrawShadowedText(EMorvekUIFont::SerifWhite, Hint.Label, Pen, Y - 1, FMorvekUIPainter::Lavender());
        Pen += Width + 13;
    }
}

int32 FMorvekUIPixelCanvas::DrawKeyCombo(const std::vector<FString>& Tokens, int32 RightX, int32 Y)
{
    std::vector<int32> Widths;
    Widths.reserve(Tokens.size());
    int32 Total = 0;
    for (const FString& Token : Tokens)
    {
        // A token of exactly "+" is plain text between keys and not a key, here and in the drawing
        // loop.
        Widths.push_back(Token == "+" ? MeasureText(EMorvekUIFont::SerifWhite, "+") : DrawKeyName(Token, 0, 0, false));
        Total += Widths.back() + 2;
    }
    // Removes the gap after the last token so that the last one ends at RightX. Widths 17, 5 and
    // 20 total 48, so the row starts at RightX - 46. An empty list totals 0 and returns RightX
    // itself.
    const int32 Left = Total >= 3 ? RightX - (Total - 2) : RightX;
    int32 Pen = Left;
    for (size_t I = 0; I < Tokens.size(); ++I)
    {
        if (Tokens[I] == "+")
            DrawShadowedText(EMorvekUIFont::SerifWhite, "+", Pen, Y - 1, FMorvekUIPainter::Parchment());
        else
            DrawKeyName(Tokens[I], Pen, Y, true);
        Pen += Widths[I] + 2;
    }
    return Left;
}

int32 FMorvekUIPixelCanvas::DrawTag(std::string_view Text, int32 X, int32 Y, float A)
{
    const int32 E = MeasureText(EMorvekUIFont::TinyWhite, Text);
    // A replaces each colour's own alpha; the canvas and painter opacity still multiply in when
    // DrawBrush runs.
    auto At = [A](FLinearColor C) { return C.CopyWithNewOpacity(A); };
    // Built like DrawKeyName's cap but with two pixels beside the text instead of three, so it is
    // E + 4 wide, and with no highlight row.
    FillRect(X + 1, Y, E + 2, 1, At(Ink()));
    FillRect(X, Y + 1, E + 4, 7, At(Ink()));
    FillRect(X + 1, Y + 8, E + 2, 1, At(Ink()));
    FillRect(X + 1, Y + 1, E + 2, 6, At(FMorvekUIPainter::Lavender()));
    FillRect(X + 1, Y + 7, E + 2, 1, At(TagEdge()));
    DrawShadowedText(EMorvekUIFont::TinyWhite, Text, X + 2, Y + 1, At(Ink()), -1, false);
    return E + 4;
}
