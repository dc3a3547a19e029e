/*
 * Turns the JSON text of a dream level into an FMorvekDreamLevel and answers lookups on it for
 * solid tiles, fill ranges and warps. Parse reads through small helpers that replace a missing,
 * mistyped or oversized value with a default, so it fails just for unreadable JSON, a top value
 * that is no object, or a grid whose size, tile or row count doesn't hold up. Records are appended
 * to the level's lists, so Parse expects a fresh object. Colours and single values have their own
 * converters at the end, usable without a level.
 */
#include "Dream/MorvekDreamLevel.h"

#include "Core/Strings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

DEFINE_LOG_CATEGORY(LogMorvekDream);

namespace
{
// The member Key of Object when Object is an object and has it; null otherwise.
const FJsonValue* Member(const FJsonValue& Object, const char* Key)
{
    if (!Object.is_object())
        return nullptr;
    const auto It = Object.find(Key);
    // Points into the document without copying, so the result is good only while Object lives
    // unchanged.
    return It == Object.end() ? nullptr : &*It;
}

// Dream pixels, tiles, seconds and factors alike stay far inside this; a number beyond it (or not
// finite) would carry an infinity or an overflow into the physics and the renderer.
constexpr double NumberLimit = 10000000.0;

float Num(const FJsonValue& Object, const char* Key, float Default)
{
    const FJsonValue* V = Member(Object, Key);
    if (!V || !V->is_number())
        return Default;
    const double D = V->get<double>();
    // A number past the limit is dropped for Default, not clamped: 20000000 with a default of 16
    // reads as 16. A NaN fails the comparison and goes the same way.
    return std::fabs(D) <= NumberLimit ? float(D) : Default;
}

// Integers are the float truncated toward zero.
int32 Int(const FJsonValue& Object, const char* Key, int32 Default)
{
    const FJsonValue* V = Member(Object, Key);
    if (!V || !V->is_number())
        return Default;
    const double D = V->get<double>();
    if (!(std::fabs(D) <= NumberLimit))
        return Default;
    // Going through float first can round up before the cut: 7.9 gives 7, but 2.99999999 becomes
    // 3.0f and gives 3.
    return int32(float(D));
}

FString Str(const FJsonValue& Object, const char* Key)
{
    const FJsonValue* V = Member(Object, Key);
    return V && V->is_string() ? V->get<FString>() : FString();
}

FName NameOf(const FJsonValue& Object, const char* Key)
{
    const FString S = Str(Object, Key);
    return S.empty() ? FName() : FName(S);
}

// Each axis falls back to 0 by itself, and a value that is not an object gives (0, 0).
FVector2D Point(const FJsonValue& Object, const char* KeyX = "x", const char* KeyY = "y")
{
    return FVector2D(Num(Object, KeyX, 0.0f), Num(Object, KeyY, 0.0f));
}

const FJsonValue* Array(const FJsonValue& Object, const char* Key)
{
    const FJsonValue* V = Member(Object, Key);
    return V && V->is_array() ? V : nullptr;
}

// Calls Read(element) for each element of the array member Key; elements that are not objects
// give records of defaults, as Read sees an empty object for them.
template <class TRead>
void ForEach(const FJsonValue& Object, const char* Key, TRead&& Read)
{
    static const FJsonValue Empty = FJsonValue::object();
    if (const FJsonValue* A = Array(Object, Key))
        for (const FJsonValue& E : *A)
            Read(E.is_object() ? E : Empty);
}

FLinearColor FromSRGBBytes(int32 R, int32 G, int32 B)
{
    // The % of a negative number is negative in C++, so 256 is added before the second one: -1
    // becomes 255 and 300 becomes 44.
    const auto Wrap = [](int32 V) { return uint8(((V % 256) + 256) % 256); };
    return FLinearColor(FColor(Wrap(R), Wrap(G), Wrap(B), 255));
}

void ReadSection(const FJsonValue& E, FMorvekDreamLevel& L)
{
    FMorvekDreamSection S;
    S.Id = NameOf(E, "id");
    S.X0Tiles = Int(E, "x0", 0);
    S.X1Tiles = Int(E, "x1", 0);
    // The box is marked valid as soon as "camPx" is present, even if its corners fall back to 0;
    // without it the box keeps its initial state.
    if (const FJsonValue* Cam = Member(E, "camPx"))
    {
        S.CameraBoxPx.Min = Point(*Cam, "x0", "y0");
        S.CameraBoxPx.Max = Point(*Cam, "x1", "y1");
        S.CameraBoxPx.bValid = true;
    }
    S.OffsetYPx = Num(E, "offsetY", -24.0f);
    L.Sections.push_back(S);
}

void ReadSign(const FJsonValue& E, FMorvekDreamLevel& L)
{
    FMorvekDreamSignEntry S;
    S.Id = NameOf(E, "id");
    S.Order = Int(E, "order", 0);
    S.PositionPx = Point(E);
    S.RadiusPx = Num(E, "radius", 150.0f);
    if (const FJsonValue* V = Member(E, "start"); V && V->is_boolean())
        S.bStart = V->get<bool>();
    S.bShowAlways = Str::EqualsIgnoreCase(Str(E, "show"), "always");
    S.VariantOf = NameOf(E, "variantOf");
    S.Text = Str(E, "text");
    S.Sub = Str(E, "sub");
    L.Signs.push_back(S);
}

void ReadPit(const FJsonValue& E, FMorvekDreamLevel& L)
{
    FMorvekDreamPit P;
    P.Id = NameOf(E, "id");
    P.BoxPx.Min = Point(E);
    // The file gives a corner and a size, while the box stores two corners: x 100 with w 50 ends
    // at 150.
    P.BoxPx.Max = P.BoxPx.Min + FVector2D(Num(E, "w", 0.0f), Num(E, "h", 0.0f));
    P.BoxPx.bValid = true;
    if (const FJsonValue* R = Member(E, "respawn"))
        P.RespawnPx = Point(*R);
    L.Pits.push_back(P);
}

void ReadLayers(const FJsonValue& Top, FMorvekDreamLayerPaths& Out)
{
    const FJsonValue* Layers = Member(Top, "layers");
    if (!Layers || !Layers->is_object())
        return;
    Out.Terrain = Str(*Layers, "terrain");
    Out.TerrainBare = Str(*Layers, "terrain_bare");
    Out.Back = Str(*Layers, "back");
    Out.Front = Str(*Layers, "front");
    Out.FrontPieces = Str(*Layers, "front_pieces");
    Out.Light = Str(*Layers, "light");
    Out.Vignette = Str(*Layers, "vignette");
    Out.Fill = Str(*Layers, "fill");
}

// Zones must be read before layers, because a layer finds its zone index and colour in the lists
// filled here. CaveZones and CaveZoneColors run in parallel and must grow together.
void ReadCaveBackgrounds(const FJsonValue& B, FMorvekDreamBackgrounds& Out)
{
    ForEach(B, "zones", [&](const FJsonValue& Z) {
        Out.CaveZones.push_back(NameOf(Z, "id"));
        Out.CaveZoneColors.push_back(ParseDreamColor(Str(Z, "top")));
    });
    if (const FJsonValue* Cuts = Array(B, "cuts"))
        for (const FJsonValue& C : *Cuts)
        {
            // Each half of a cut falls back separately: [5] gives (5, 1), and an entry that is no
            // array gives (0, 1). An entry is added in every case, so the cuts keep their
            // positions.
            FVector2D Cut(0.0, 1.0);
            if (C.is_array() && C.size() >= 1 && C[0].is_number() && std::fabs(C[0].get<double>()) <= NumberLimit)
                Cut.X = float(C[0].get<double>());
            if (C.is_array() && C.size() >= 2 && C[1].is_number() && std::fabs(C[1].get<double>()) <= NumberLimit)
                Cut.Y = float(C[1].get<double>());
            Out.Cuts.push_back(Cut);
        }
    ForEach(B, "layers", [&](const FJsonValue& E) {
        FMorvekDreamBackgroundLayer L;
        L.Id = NameOf(E, "image");
        const FName Zone = NameOf(E, "zone");
        for (size_t I = 0; I < Out.CaveZones.size(); ++I)
            if (!Zone.IsNone() && Out.CaveZones[I] == Zone)
            {
                L.ZoneIndex = int32(I);
                break;
            }
        L.Parallax = Num(E, "f", 0.0f);
        L.PositionPx = Point(E);
        L.SizePx = FVector2D(Num(E, "w", 0.0f), Num(E, "h", 0.0f));
        const FString Depth = Str(E, "depth");
        // Anything but "far" or "mid", a missing depth included, counts as the nearest value, 2.
        L.Depth = Str::EqualsIgnoreCase(Depth, "far") ? 0 : Str::EqualsIgnoreCase(Depth, "mid") ? 1 : 2;
        L.Texture = Str(E, "texture");
        L.Color = L.ZoneIndex >= 0 ? Out.CaveZoneColors[size_t(L.ZoneIndex)] : FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
        Out.Layers.push_back(L);
    });
}

// The form used outside cave mode: each zone is itself one layer, with its own camera range,
// colours and optional features, and there is no separate layer list.
void ReadZoneBackgrounds(const FJsonValue& B, FMorvekDreamBackgrounds& Out)
{
    ForEach(B, "zones", [&](const FJsonValue& E) {
        FMorvekDreamBackgroundLayer L;
        L.Id = NameOf(E, "id");
        if (const FJsonValue* Secs = Array(E, "secs"))
            for (const FJsonValue& S : *Secs)
                L.Sections.push_back(S.is_string() && !S.get<FString>().empty() ? FName(S.get<FString>()) : FName());
        L.TopWy = Num(E, "topWy", 0.0f);
        // A missing "cutX" leaves the layer's initial value, while one that is present but
        // unusable gives 0.
        if (const FJsonValue* Cut = Member(E, "cutX"))
            L.CutX = Cut->is_number() && std::fabs(Cut->get<double>()) <= NumberLimit ? float(Cut->get<double>()) : 0.0f;
        if (const FJsonValue* Enter = Member(E, "enterY"))
        {
            // Presence alone switches this on; coordinates that can't be read become 0.
            L.bHasEnter = true;
            L.EnterX0 = Num(*Enter, "x0", 0.0f);
            L.EnterY = Num(*Enter, "y", 0.0f);
        }
        const FString Lift = Str(E, "lift");
        // Colour text that can't be read still turns the lift on, with the black that
        // ParseDreamColor returns.
        if (!Lift.empty())
        {
            L.bHasLift = true;
            L.Lift = ParseDreamColor(Lift);
        }
        L.AnchorX = Num(E, "ax", 0.0f);
        L.AnchorY = Num(E, "eT", 0.0f);
        L.CamX0 = Num(E, "cx0", 0.0f);
        L.CamX1 = Num(E, "cx1", 0.0f);
        L.CamY0 = Num(E, "cy0", 0.0f);
        L.CamY1 = Num(E, "cy1", 0.0f);
        L.MidX = Num(E, "mx", 0.0f);
        L.MidY = Num(E, "my", 0.0f);
        L.SizePx = FVector2D(Num(E, "stripW", 0.0f), Num(E, "stripH", 0.0f));
        L.Texture = Str(E, "texture");
        const FString Base = Str(E, "base");
        L.Color = Base.empty() ? FLinearColor(0.0f, 0.0f, 0.0f, 1.0f) : ParseDreamColor(Base);
        Out.Layers.push_back(L);
    });
}

void ReadBackgrounds(const FJsonValue& Top, FMorvekDreamBackgrounds& Out)
{
    const FJsonValue* B = Member(Top, "backgrounds");
    if (!B || !B->is_object())
        return;
    Out.bCaveMode = Str::EqualsIgnoreCase(Str(*B, "mode"), "cave");
    // The tint is replaced only when the first three elements are all numbers; otherwise it keeps
    // its initial value.
    if (const FJsonValue* T = Array(*B, "exposeMultiply"); T && T->size() >= 3 && (*T)[0].is_number() &&
                                                           (*T)[1].is_number() && (*T)[2].is_number())
    {
        // The limit is checked before the cast, since converting a double outside the int32 range
        // is undefined.
        const auto Byte = [](const FJsonValue& V) { return std::fabs(V.get<double>()) <= NumberLimit ? int32(V.get<double>()) : 0; };
        Out.Tint = FromSRGBBytes(Byte((*T)[0]), Byte((*T)[1]), Byte((*T)[2]));
    }
    Out.FX = Num(*B, "FX", 0.5f);
    Out.FY = Num(*B, "FY", 0.6f);
    Out.Fade = Num(*B, "FADE", 150.0f);
    Out.YPad = Num(*B, "YPAD", 48.0f);
    Out.Blend = Num(*B, "BLEND", 120.0f);
    if (Out.bCaveMode)
        ReadCaveBackgrounds(*B, Out);
    else
        ReadZoneBackgrounds(*B, Out);
}
}

// Reads everything first and checks the grid last, so after one of those late failures the level
// still holds what was read and must not be used as a whole. OutReason may be null.
bool FMorvekDreamLevel::Parse(const FString& Text, FString* OutReason)
{
    const auto Fail = [OutReason](const char* Reason) {
        if (OutReason)
            *OutReason = Reason;
        return false;
    };
    FJsonValue Top;
    if (FString Why; !FJson::TryParse(Text, Top, Why))
    {
        if (OutReason)   // said after "<file>: ", so without the reader's leading "is"
            *OutReason = Why.rfind("is ", 0) == 0 ? Why.substr(3) : Why;
        return false;
    }
    if (!Top.is_object())
        return Fail("the top value is not an object");

    // The defaults of 0 make a missing W or H fail the size check below.
    LevelWidthTiles = Int(Top, "W", 0);
    LevelHeightTiles = Int(Top, "H", 0);
    TilePx = Num(Top, "tile", 16.0f);
    // Rows that are not strings are skipped, which the row count check then catches: H of 3 with
    // two strings and a number leaves 2 rows and fails.
    if (const FJsonValue* Rows = Array(Top, "solid"))
        for (const FJsonValue& R : *Rows)
            if (R.is_string())
                SolidRows.push_back(R.get<FString>());
    ForEach(Top, "sections", [this](const FJsonValue& E) { ReadSection(E, *this); });
    ForEach(Top, "checkpoints", [this](const FJsonValue& E) {
        Checkpoints.push_back({NameOf(E, "id"), Num(E, "at", 0.0f), Point(E)});
    });
    ForEach(Top, "signs", [this](const FJsonValue& E) { ReadSign(E, *this); });
    ForEach(Top, "pits", [this](const FJsonValue& E) { ReadPit(E, *this); });
    if (const FJsonValue* W = Member(Top, "warps"); W && W->is_object())
        for (auto It = W->begin(); It != W->end(); ++It)
            Warps[FName(It.key())] = Point(It.value());
    // Objects are kept as raw JSON, so the number limit has not been applied to them;
    // GetNumberFieldOr applies it when a field is read.
    if (const FJsonValue* O = Array(Top, "objects"))
        for (const FJsonValue& E : *O)
            Objects.push_back(E);
    if (const FJsonValue* S = Member(Top, "start"))
        StartPx = Point(*S);
    // The default lies beyond NumberLimit on purpose of nothing in the file: the limit tests
    // values read, never defaults.
    KillY = Num(Top, "killY", 1000000000.0f);
    ReadLayers(Top, Layers);
    // An empty array counts as one set, so FillCount never becomes 0 here; without the array it
    // keeps its initial value.
    if (const FJsonValue* F = Array(Top, "fillSets"))
        FillCount = F->empty() ? 1 : int32(F->size());
    ForEach(Top, "fillRanges", [this](const FJsonValue& E) {
        FillRanges.push_back({Int(E, "x0", 0), Int(E, "x1", 0), Int(E, "topIndex", 0), Int(E, "sideIndex", 0)});
    });
    if (const FJsonValue* A = Array(Top, "foregroundAtlas"); A && A->size() >= 2)
    {
        const auto Element = [](const FJsonValue& V) {
            return V.is_number() && std::fabs(V.get<double>()) <= NumberLimit ? float(V.get<double>()) : 0.0f;
        };
        ForegroundAtlasPx = FVector2D(Element((*A)[0]), Element((*A)[1]));
    }
    ForEach(Top, "foregroundPieces", [this](const FJsonValue& E) {
        FMorvekDreamForegroundPiece P;
        P.Parallax = Num(E, "f", 1.0f);
        P.AnchorPx = Point(E, "ax", "ay");
        P.BoxPx.Min = Point(E, "x0", "y0");
        P.BoxPx.Max = Point(E, "x1", "y1");
        P.BoxPx.bValid = true;
        P.AtlasU = Num(E, "u", 0.0f);
        ForegroundPieces.push_back(P);
    });
    ReadBackgrounds(Top, Backgrounds);
    if (const FJsonValue* Web = Member(Top, "webPlayer"); Web && Web->is_object())
        for (auto It = Web->begin(); It != Web->end(); ++It)
            if (It.value().is_number() && std::fabs(It.value().get<double>()) <= NumberLimit)
                WebPlayer[It.key()] = float(It.value().get<double>());
    // The helpers fall back silently, so this count is the trace of numbers they passed over. It
    // is taken before the checks and is set even when they fail.
    IgnoredNumbers = FJson::CountNumbersBeyond(Top, NumberLimit);

    if (LevelWidthTiles <= 0 || LevelHeightTiles <= 0)
        return Fail("the grid has no size (W and H must be positive)");
    if (!(TilePx > 0.0f))
        return Fail("\"tile\" must be positive");
    // Only the number of rows is checked, not their lengths; IsSolid copes with short ones.
    if (size_t(LevelHeightTiles) != SolidRows.size())
        return Fail("the number of \"solid\" rows differs from H");
    return true;
}

// Outside the grid everything is solid, but a row shorter than the width is open past its end.
// With a width of 10 and the row "##", column 1 is solid, column 5 open and column 10 solid.
bool FMorvekDreamLevel::IsSolid(int32 Col, int32 Row) const
{
    if (Col < 0 || Col >= LevelWidthTiles || Row < 0 || Row >= LevelHeightTiles || size_t(Row) >= SolidRows.size())
        return true;
    const FString& R = SolidRows[size_t(Row)];
    return size_t(Col) < R.size() && R[size_t(Col)] == '#';
}

// Ranges include X0 and exclude X1, so with 0 to 10 and 10 to 20, column 9.5 falls in the first
// and 10 in the second. Where ranges overlap, the earlier in the file wins. The pointer refers
// into FillRanges and doesn't survive a change to it.
const FMorvekDreamFillRange* FMorvekDreamLevel::FindFillRange(double Column) const
{
    for (const FMorvekDreamFillRange& R : FillRanges)
        if (Column >= double(R.X0) && Column < double(R.X1))
            return &R;
    return nullptr;
}

// Null for an unknown name; otherwise a pointer into Warps, valid while that entry exists.
const FVector2D* FMorvekDreamLevel::FindWarp(FName Name) const
{
    const auto It = Warps.find(Name);
    return It == Warps.end() ? nullptr : &It->second;
}

// Accepts "#" with six hex digits, "rgb(r, g, b)" or the bare three numbers. Text it can't read
// gives opaque black, so callers can't tell a failure from a real black.
FLinearColor ParseDreamColor(const FString& Text)
{
    const FLinearColor Black(0.0f, 0.0f, 0.0f, 1.0f);
    if (!Text.empty() && Text[0] == '#')
    {
        if (Text.size() <= 6)
            return Black;
        // Just the six digits after "#" count, so "#ff8000cc" reads as "#ff8000", giving 255, 128
        // and 0.
        const FString Hex = Text.substr(1, 6);
        char* End = nullptr;
        const unsigned long V = std::strtoul(Hex.c_str(), &End, 16);
        // The number must end exactly where the digits do, or a stray letter would leave a colour
        // made from the part before it.
        if (End != Hex.c_str() + Hex.size())
            return Black;
        return FromSRGBBytes(int32((V >> 16) & 0xFF), int32((V >> 8) & 0xFF), int32(V & 0xFF));
    }
    FString Body = Text;
    if (Str::StartsWith(Body, "rgb(", true))
        Body = Body.substr(4);
    if (!Body.empty() && Body.back() == ')')
        Body.pop_back();
    const std::vector<FString> Parts = Str::Split(Body, ",", true);
    if (Parts.size() < 3)
        return Black;
    int32 C[3];
    for (int32 I = 0; I < 3; ++I)
    {
        const FString P = Str::Trim(Parts[size_t(I)]);
        char* End = nullptr;
        const long V = std::strtol(P.c_str(), &End, 10);
        // Reading stops at the first character that isn't a digit, so "12.7" gives 12, while a
        // part with no leading number makes the whole colour black.
        if (P.empty() || End == P.c_str())
            return Black;
        C[I] = int32(V);
    }
    // Bytes wrap, so 256 reads as 0.
    return FromSRGBBytes(C[0], C[1], C[2]);
}

// Strings come back without quotes, null as empty text, and arrays or objects as their JSON text.
FString JsonValueToString(const FJsonValue& Value)
{
    if (Value.is_string())
        return Value.get<FString>();
    if (Value.is_boolean())
        return Value.get<bool>() ? "true" : "false";
    if (Value.is_null())
        return FString();
    if (Value.is_number())
    {
        char Buffer[64];
        std::snprintf(Buffer, sizeof(Buffer), "%.6f", Value.get<double>());
        FString S(Buffer);
        if (S.find('.') != FString::npos)
        {
            // The zeros end at the decimal point, so those of the whole part stay: "2.500000"
            // becomes "2.5" and "100.000000" becomes "100".
            while (!S.empty() && S.back() == '0')
                S.pop_back();
            if (!S.empty() && S.back() == '.')
                S.pop_back();
        }
        // A tiny negative such as -0.0000001 prints as "-0.000000" and trims to "-0", which is
        // turned into a plain "0".
        return S == "-0" ? FString("0") : S;
    }
    return Value.dump();
}

// Applies the same type and limit checks as Parse, and a null Object gives Default.
float GetNumberFieldOr(const FJsonValue* Object, const FString& Key, float Default)
{
    return Object ? Num(*Object, Key.c_str(), Default) : Default;
}
