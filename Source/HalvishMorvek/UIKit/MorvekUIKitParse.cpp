// The UI kit's text parsers: font metrics, sheet frame tables and the controls card. They read
// only the text given (no files), so they are fuzzed on their own.

#include "UIKit/MorvekUIKit.h"

#include "Core/Strings.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace
{
// The leading integer of a field: white space, an optional sign, digits; anything after is ignored.
int32 LeadingInt(std::string_view Field)
{
    // Overflow can't happen here: the running value is capped at 2^30 after each digit, so even
    // "99999999999" ends as 1073741824, which fits int32 with either sign. A field with no digits
    // gives 0, so callers can't tell "abc" from "0".
    size_t I = 0;
    while (I < Field.size() && (Field[I] == ' ' || Field[I] == '\t' || Field[I] == '\r' || Field[I] == '\n'))
        ++I;
    bool bNegative = false;
    if (I < Field.size() && (Field[I] == '-' || Field[I] == '+'))
        bNegative = Field[I++] == '-';
    int64 Value = 0;
    for (; I < Field.size() && Field[I] >= '0' && Field[I] <= '9'; ++I)
        Value = std::min<int64>(Value * 10 + (Field[I] - '0'), 1 << 30);
    return int32(bNegative ? -Value : Value);
}

// An optional sign, digits and at most one decimal point, with at least one digit; nothing else.
bool IsPlainNumber(std::string_view Field)
{
    // White space isn't skipped, unlike in LeadingInt. "-1.5" and "7." pass, while "-", "." and
    // "1e3" fail.
    size_t I = (!Field.empty() && (Field[0] == '-' || Field[0] == '+')) ? 1 : 0;
    bool bDigit = false, bPoint = false;
    for (; I < Field.size(); ++I)
    {
        if (Field[I] >= '0' && Field[I] <= '9')
            bDigit = true;
        else if (Field[I] == '.' && !bPoint)
            bPoint = true;
        else
            return false;
    }
    return bDigit;
}

// Fields of a comma list, empty (and blank) fields dropped.
std::vector<std::string_view> CommaFields(std::string_view Text)
{
    std::vector<std::string_view> Out;
    size_t Start = 0;
    // The test is <= so that the empty piece after a trailing comma is still visited; Start then
    // becomes size + 1 and ends the loop. The fields are views into Text, which must outlive them.
    while (Start <= Text.size())
    {
        size_t End = Text.find(',', Start);
        if (End == std::string_view::npos)
            End = Text.size();
        const std::string_view Field = Text.substr(Start, End - Start);
        if (Field.find_first_not_of(" \t\r\n") != std::string_view::npos)
            Out.push_back(Field);
        Start = End + 1;
    }
    return Out;
}
}

std::vector<uint8> FMorvekUIKit::ParseFontMetrics(std::string_view Text, int32 CharCount, int32 CellWidth)
{
    const std::vector<std::string_view> Fields = CommaFields(Text);
    // All or nothing: a table with one width too few or too many gives an empty result. Blank
    // fields aren't counted, so "5,,6" holds two widths.
    if (CharCount <= 0 || int32(Fields.size()) != CharCount)
        return {};
    std::vector<uint8> Widths(Fields.size(), 0);
    for (size_t I = 0; I < Fields.size(); ++I)
    {
        // The cell width is itself held to 0..255, so the cast to uint8 can't wrap. With a
        // CellWidth of 16 the fields "20", "-3" and "7" become 16, 0 and 7.
        const int32 W = std::min(LeadingInt(Fields[I]), std::clamp(CellWidth, 0, 255));
        Widths[I] = uint8(W < 1 ? 0 : W);
    }
    return Widths;
}

FMorvekSheetFrames FMorvekUIKit::ParseSheetFrames(const std::vector<FString>& Lines)
{
    FMorvekSheetFrames Out;
    for (const FString& Line : Lines)
    {
        const std::vector<std::string_view> Fields = CommaFields(Line);
        // Heading lines and short rows are passed over without an error; fields after the sixth
        // are ignored.
        if (Fields.size() < 6 || !IsPlainNumber(Fields[0]))
            continue;
        const int32 X = LeadingInt(Fields[1]), Y = LeadingInt(Fields[2]);
        const int32 W = LeadingInt(Fields[3]), H = LeadingInt(Fields[4]);
        // Summed wide: a hand-edited table must not overflow into a negative box.
        const auto Far = [](int32 A, int32 B) {
            return int32(std::clamp<int64>(int64(A) + B, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max()));
        };
        // A frame holds its near and far corners, not its size: "0,10,20,30,40,100" gives 10, 20,
        // 40, 60.
        Out.Frames.emplace_back(X, Y, Far(X, W), Far(Y, H));
        // strtod needs a terminated string, which a view into the line doesn't offer, hence the
        // copy. Durations are milliseconds and FrameEnds is a running sum: 100 then 50 gives ends
        // of 0.1 and 0.15 s.
        Out.TotalSeconds += std::strtod(FString(Fields[5]).c_str(), nullptr) * 0.001;
        Out.FrameEnds.push_back(Out.TotalSeconds);
    }
    return Out;
}

bool FMorvekUIKit::ParseControlsRow(std::string_view Text, FMorvekControlsRow& Row)
{
    const std::vector<FString> Parts = Str::Split(Text, "=", false);
    if (Parts.size() < 2)
        return false;
    Row.Action = Str::Trim(Parts[0]);
    // Row may have been filled before, as when a card has two "Wide:" lines; without the clear the
    // keys of both would pile up.
    Row.Keys.clear();
    FString Keys = Str::Trim(Parts[1]);
    for (char& C : Keys)
        if (C == '\t' || C == '\r' || C == '\n')
            C = ' ';
    for (FString& Key : Str::Split(Keys, " ", true))
        Row.Keys.push_back(std::move(Key));
    Row.Text = Parts.size() >= 3 ? Str::Trim(Parts[2]) : FString();
    // Row has been overwritten even when this returns false for an empty action; only a text with
    // fewer than two parts leaves it as it was.
    return !Row.Action.empty();
}

FMorvekControlsCard FMorvekUIKit::ParseControlsCard(const std::vector<FString>& Lines)
{
    FMorvekControlsCard Card;
    for (const FString& Raw : Lines)
    {
        const FString Line = Str::Trim(Raw);
        if (Line.empty() || Line[0] == '#')
            continue;
        // Note and Wide lines are tested before the row limit, so they still count after the card
        // is full. The 5 is the length of either prefix.
        if (Str::StartsWith(Line, "Note:", true))
            Card.Note = Str::Trim(std::string_view(Line).substr(5));
        else if (Str::StartsWith(Line, "Wide:", true))
            ParseControlsRow(std::string_view(Line).substr(5), Card.WideRow);
        else if (int32(Card.Rows.size()) < FMorvekControlsCard::MaxRows)
        {
            // Only a row that parses takes up one of the MaxRows places.
            FMorvekControlsRow Row;
            if (ParseControlsRow(Line, Row))
                Card.Rows.push_back(std::move(Row));
        }
    }
    return Card;
}
