/*
 * Turns the JSON text of the ground bands into the sheets, walls, bands and fill lists that the
 * drawing reads, together with the flipped and dithered pictures derived from each sheet. Load
 * passes its fixed path to LoadFile, which reads the text and hands it to LoadText, where the
 * parsing happens. Names and links become plain indexes, so the order is fixed: sheets first, then
 * walls, then bands, then the fill. Small faults in an entry are repaired or the entry is dropped,
 * while a missing picture or an unknown sheet name fails the whole load. bLoaded turns true only
 * as the last step, so after a failure part-way the lists may hold entries while the flag is still
 * false.
 */
#include "Dream/MorvekGroundBandsData.h"

#include "Meshes/MorvekRuntimeMaterials.h"

#include "Core/FileHelper.h"
#include "Core/Strings.h"
#include "Image/Image.h"
#include "Image/ImageLoader.h"
#include "Json/DataFileRefusals.h"
#include "Json/Json.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekGroundBands);

namespace
{
const char* const BandsFile = "Data/dream_ground_bands.json";

// Gives null both for a missing key and for a value that is not an object, so callers can probe
// list entries of the wrong type without checking them first.
const FJsonValue* Field(const FJsonValue& Object, const char* Key)
{
    return Object.is_object() ? FJson::Find(Object, Key) : nullptr;
}

// A value of the wrong type counts as missing: "x0": "12" gives the default, not 12.
double GetNumber(const FJsonValue& Object, const char* Key, double Default)
{
    const FJsonValue* V = Field(Object, Key);
    return V && V->is_number() ? V->get<double>() : Default;
}

// Rounds halves upwards: 2.5 becomes 3 and -2.5 becomes -2.
int32 GetRoundedIntField(const FJsonValue& Object, const char* Key, int32 Default)
{
    const FJsonValue* V = Field(Object, Key);
    if (!V || !V->is_number())
        return Default;
    const double R = std::floor(V->get<double>() + 0.5);
    // The clamp comes before the cast because converting a double outside the int32 range is
    // undefined behaviour.
    return std::isfinite(R) ? int32(std::clamp(R, -2147483648.0, 2147483647.0)) : Default;
}

// Cuts towards zero, unlike GetRoundedIntField: 3.9 gives 3 and -1.9 gives -1. Anything but a
// number gives 0, so a piece box with a text as its width is later dropped as empty.
int32 Truncate(const FJsonValue& V)
{
    if (!V.is_number())
        return 0;
    const double D = std::trunc(V.get<double>());
    return std::isfinite(D) ? int32(std::clamp(D, -2147483648.0, 2147483647.0)) : 0;
}

FString GetStringFieldOrEmpty(const FJsonValue& Object, const char* Key)
{
    const FJsonValue* V = Field(Object, Key);
    return V && V->is_string() ? V->get<FString>() : FString();
}

// Only a JSON true counts; 1 or "true" reads as false.
bool GetBool(const FJsonValue& Object, const char* Key)
{
    const FJsonValue* V = Field(Object, Key);
    return V && V->is_boolean() && V->get<bool>();
}

// The position in Names is the enum value, so "cinner" at index 4 becomes CInner. The table and
// EMorvekGroundEnd must keep the same order. An unknown or missing word gives None.
EMorvekGroundEnd ParseEnd(const FString& Text)
{
    static const char* const Names[] = {"", "outer", "inner", "join", "cinner", "couter", "fade", "cut"};
    for (int32 I = 1; I < 8; ++I)
        if (Str::EqualsIgnoreCase(Text, Names[I]))
            return EMorvekGroundEnd(I);
    return EMorvekGroundEnd::None;
}

// An object without a usable "i" still counts as present, but keeps index -1, which IsLinkValid
// turns down.
FMorvekGroundLink ReadLink(const FJsonValue& Object, const char* Key)
{
    FMorvekGroundLink Link;
    const FJsonValue* V = Field(Object, Key);
    if (!V || !V->is_object())
        return Link;
    Link.bPresent = true;
    Link.bUnder = GetBool(*V, "under");
    Link.I = GetRoundedIntField(*V, "i", -1);
    return Link;
}

// The index counts within the given band's own floors or ceilings, so the same link can hold for
// one band and not for another.
bool IsLinkValid(const FMorvekGroundLink& Link, const FMorvekGroundBand& Band)
{
    return Link.bPresent && Link.I >= 0 && Link.I < int32(Link.bUnder ? Band.Ceilings.size() : Band.Floors.size());
}

// A sheet picture named relative to the Data folder: never an absolute name or one with "..".
bool LoadSheetPicture(const FString& Name, FMorvekGroundPicture& Out, FString& Why)
{
    if (Name.empty())
    {
        Why = "a sheet picture is not named";
        return false;
    }
    // The colon test also stops drive names such as "C:x", which begin with neither slash.
    if (Name.front() == '/' || Name.front() == '\\' || Name.find("..") != FString::npos || Name.find(':') != FString::npos)
    {
        Why = "sheet picture \"" + Name + "\" leaves the Data folder";
        return false;
    }
    const FString File = FindPictureFile("Data/" + Name);
    FImage Image;
    if (File.empty() || !FImageLoader::LoadFromFile(File, Image) || !Image.IsValid())
    {
        Why = "sheet picture \"" + Name + "\" is missing or unreadable";
        return false;
    }
    Out.Width = Image.Width;
    Out.Height = Image.Height;
    // Widening to size_t before multiplying keeps large pictures from overflowing int32. The copy
    // below takes four bytes a pixel unchanged, so it relies on the loader's pixels having the
    // layout of Pixels.
    Out.Pixels.resize(size_t(Image.Width) * size_t(Image.Height));
    std::memcpy(Out.Pixels.data(), Image.Pixels.data(), Out.Pixels.size() * 4);
    return true;
}

// Mirrors each full block of 80 rows within itself, leaving the order of the blocks alone: row 80
// is taken from row 159, and row 159 from row 80. Rows after the last full block stay as copied,
// so a height of 250 flips rows 0 to 239 and keeps 240 to 249.
FMorvekGroundPicture FlipStrips(const FMorvekGroundPicture& Floor)
{
    FMorvekGroundPicture Out = Floor;
    const size_t W = size_t(Floor.Width);
    for (int32 Block = 0; (Block + 1) * 80 <= Floor.Height; ++Block)
        for (int32 R = 0; R < 80; ++R)
            std::memcpy(&Out.Pixels[size_t(80 * Block + R) * W], &Floor.Pixels[size_t(80 * Block + 79 - R) * W], W * 4);
    return Out;
}

// Resolves a sheet name to its index in Sheets. An unknown name sets bFailed, which is not cleared
// again, and returns 0 as a filler so that reading can go on; LoadText tests the flag once at the
// end. Pass it by reference, or the flag is lost with the copy.
struct FSheetLookup
{
    const std::vector<FMorvekGroundSheet>& Sheets;
    bool bFailed = false;
    int32 operator()(const FString& Name)
    {
        const FName Key(Name);
        for (size_t I = 0; I < Sheets.size(); ++I)
            if (Sheets[I].Name == Key)
                return int32(I);
        bFailed = true;
        return 0;
    }
};

// Serves floors and ceilings alike. No entry of the list is skipped, even a malformed one, because
// wall links and pieces refer to floors by their position in the file.
void ReadGroundFloors(const FJsonValue& Band, const char* Key, std::vector<FMorvekGroundFloor>& Out, FSheetLookup& Lookup,
                      int32 WallCount)
{
    const FJsonValue* List = Field(Band, Key);
    if (!List || !List->is_array())
        return;
    for (const FJsonValue& E : *List)
    {
        FMorvekGroundFloor F;
        F.X0 = GetNumber(E, "x0", 0.0);
        F.X1 = GetNumber(E, "x1", 0.0);
        F.Y = GetNumber(E, "y", 0.0);
        F.FloorY = GetNumber(E, "floorY", 0.0);
        F.Depth = GetNumber(E, "depth", 0.0);
        F.Md = GetNumber(E, "md", 160.0);
        F.Mat = Lookup(GetStringFieldOrEmpty(E, "mat"));
        F.EndL = ParseEnd(GetStringFieldOrEmpty(E, "endL"));
        F.EndR = ParseEnd(GetStringFieldOrEmpty(E, "endR"));
        F.VL = GetRoundedIntField(E, "vL", -1);
        F.VR = GetRoundedIntField(E, "vR", -1);
        // Keeps VL and VR either a valid index into the walls or -1. An Outer or Inner end goes
        // back to None along with a bad index: with 5 walls, "vL": 5 and "endL": "outer" become -1
        // and None, while "fade" would stay Fade.
        const auto Repair = [WallCount](int32& V, EMorvekGroundEnd& End) {
            if (V >= 0 && V < WallCount)
                return;
            V = -1;
            if (End == EMorvekGroundEnd::Outer || End == EMorvekGroundEnd::Inner)
                End = EMorvekGroundEnd::None;
        };
        Repair(F.VL, F.EndL);
        Repair(F.VR, F.EndR);
        F.bBlendL = GetBool(E, "blendL");
        F.bBlendR = GetBool(E, "blendR");
        Out.push_back(F);
    }
}

// Skips the first character, reads the next six as hex digits of either case and ignores the rest.
// "#102030" gives 0xFF102030. On a short text or a bad digit bOk stays false and the 0 returned is
// not a colour.
uint32 ParseDark(const FString& Text, bool& bOk)
{
    bOk = false;
    if (Text.size() < 7)
        return 0;
    uint32 Rgb = 0;
    for (size_t I = 1; I < 7; ++I)
    {
        const char C = Text[I];
        const int32 D = C >= '0' && C <= '9' ? C - '0' : C >= 'a' && C <= 'f' ? C - 'a' + 10 : C >= 'A' && C <= 'F' ? C - 'A' + 10 : -1;
        if (D < 0)
            return 0;
        Rgb = Rgb * 16 + uint32(D);
    }
    bOk = true;
    // RRGGBB to a BGRA word: blue in the low byte.
    return 0xFF000000u | Rgb;
}
}

// Ordered dithering: a pixel survives when its cell of the repeating 4 x 4 matrix, divided by 16,
// is below the copy's threshold. For the first copy 0.16875 x 16 = 2.7, so cells 0, 1 and 2 pass,
// which is 3 of 16. Thresholds rise, so whatever one copy keeps the next keeps too. Out must not
// be Source, since it is resized and cleared before Source is read.
void BuildFadeStrips(const FMorvekGroundPicture& Source, int32 Width, int32 Height, FMorvekGroundPicture& Out)
{
    static const int32 Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    static const double Threshold[4] = {0.16875, 0.36875, 0.56875, 0.76875};
    Out.Width = 4 * Width;
    Out.Height = Height;
    Out.Pixels.assign(size_t(Out.Width) * size_t(Height), 0u);
    // A source smaller than the strip is read only as far as it reaches; the rest of each copy
    // stays transparent.
    const int32 CW = std::min(Width, Source.Width), CH = std::min(Height, Source.Height);
    for (int32 K = 0; K < 4; ++K)
        for (int32 R = 0; R < CH; ++R)
            for (int32 C = 0; C < CW; ++C)
            {
                const uint32 P = Source.Pixels[size_t(R) * size_t(Source.Width) + size_t(C)];
                // The matrix is indexed by the column within the copy, not within Out, so the
                // pattern starts afresh at each copy's left edge.
                if ((P >> 24) != 0 && double(Bayer[R % 4][C % 4]) / 16.0 < Threshold[K])
                    Out.Pixels[size_t(R) * size_t(Out.Width) + size_t(K * Width + C)] = P;
            }
}

bool FMorvekGroundBandsData::Load(FString* OutReason)
{
    return LoadFile(BandsFile, OutReason);
}

// A file that cannot be read also clears the data, so nothing of an earlier load remains.
// OutReason is written only on failure.
bool FMorvekGroundBandsData::LoadFile(const FString& RelativePath, FString* OutReason)
{
    FString Text;
    const FString File = FindPictureFile(RelativePath);
    if (File.empty() || !FFileHelper::LoadFileToString(Text, File))
    {
        *this = FMorvekGroundBandsData();
        if (OutReason)
            *OutReason = "the file is missing or unreadable";
        return false;
    }
    return LoadText(Text, OutReason);
}

// Starts from empty data, so loading twice does not append to the first result.
bool FMorvekGroundBandsData::LoadText(const FString& Text, FString* OutReason)
{
    *this = FMorvekGroundBandsData();
    FString Why;
    const auto Fail = [&](const FString& Reason) {
        if (OutReason)
            *OutReason = Reason;
        return false;
    };
    FJsonValue Root;
    if (!FJson::Parse(Text, Root, BandsFile) || !Root.is_object())
        return Fail("not a JSON object");
    // The level is a few thousand pixels wide: far larger numbers only overflow the drawing's sums.
    if (FJson::CountNumbersBeyond(Root, 1000000.0) > 0)
        return Fail("a number is not finite or beyond 1000000");
    const FJsonValue* SheetList = Field(Root, "sheets");
    if (!SheetList || !SheetList->is_object())
        return Fail("no \"sheets\" object");
    for (auto It = SheetList->begin(); It != SheetList->end(); ++It)
    {
        if (!It.value().is_object())
            return Fail("sheet \"" + It.key() + "\" is not an object");
        FMorvekGroundSheet Sheet;
        Sheet.Name = FName(It.key());
        // The checks stop at the first picture that fails, so Why names that one.
        if (!LoadSheetPicture(GetStringFieldOrEmpty(It.value(), "floor"), Sheet.Floor, Why) ||
            !LoadSheetPicture(GetStringFieldOrEmpty(It.value(), "wall"), Sheet.Wall, Why) ||
            !LoadSheetPicture(GetStringFieldOrEmpty(It.value(), "pieces"), Sheet.Pieces, Why))
            return Fail(Why);
        // The ceiling picture has to exist before its fade strips are cut from it.
        Sheet.Ceiling = FlipStrips(Sheet.Floor);
        BuildFadeStrips(Sheet.Floor, 192, 240, Sheet.FloorFades);
        BuildFadeStrips(Sheet.Ceiling, 192, 240, Sheet.CeilingFades);
        BuildFadeStrips(Sheet.Wall, 160, 576, Sheet.WallFades);
        Sheets.push_back(std::move(Sheet));
    }
    // Holds a reference to Sheets, which is complete by now; every index it returns depends on
    // that list keeping its order.
    FSheetLookup Lookup{Sheets};

    if (const FJsonValue* List = Field(Root, "walls"); List && List->is_array())
        for (const FJsonValue& E : *List)
        {
            FMorvekGroundWall W;
            W.Face = GetNumber(E, "face", 1.0);
            W.X = GetNumber(E, "x", 0.0);
            W.Wx = GetNumber(E, "wx", 0.0);
            W.Y0 = GetNumber(E, "y0", 0.0);
            W.Y1 = GetNumber(E, "y1", 0.0);
            W.Thick = GetNumber(E, "thick", 0.0);
            // Falls back to the wall's own X, so X must be read before it.
            W.LxRest = GetNumber(E, "lx_rest", W.X);
            W.EndT = ParseEnd(GetStringFieldOrEmpty(E, "endT"));
            W.EndB = ParseEnd(GetStringFieldOrEmpty(E, "endB"));
            W.Mat = Lookup(GetStringFieldOrEmpty(E, "mat"));
            // The four links are only stored here, since they can be checked only against the
            // floors and ceilings of a band that lists the wall.
            W.HT = ReadLink(E, "hT");
            W.HB = ReadLink(E, "hB");
            W.CT = ReadLink(E, "cT");
            W.CB = ReadLink(E, "cB");
            Walls.push_back(W);
        }

    // Counts and sizes below their least are refused, once for the file.
    FDataFileRefusals Refusals(BandsFile);
    // Value is the lambda's own copy, so whatever the check leaves in it is what the band field
    // receives.
    const auto AtLeast = [&Refusals](int32 Value, int32 Min, int32 Instead, const FString& Member) {
        Refusals.AtLeast(Value, Min, Instead, Member);
        return Value;
    };
    if (const FJsonValue* List = Field(Root, "bands"); List && List->is_array())
        for (size_t BandIndex = 0; BandIndex < List->size(); ++BandIndex)
        {
            const FJsonValue& E = (*List)[BandIndex];
            const FString Name = Printf("bands[%d].", int32(BandIndex));
            FMorvekGroundBand B;
            B.F = GetNumber(E, "f", 1.0);
            B.Top = GetNumber(E, "top", 0.0);
            // Zero and negative values are raised to 0.001, which keeps Up and Down strictly
            // positive.
            B.Up = std::max(GetNumber(E, "up", 1.0), 0.001);
            B.Down = std::max(GetNumber(E, "down", 1.0), 0.001);
            B.P = AtLeast(GetRoundedIntField(E, "P", 128), 1, 1, Name + "P");
            B.Cw = AtLeast(GetRoundedIntField(E, "cw", 0), 0, 0, Name + "cw");
            B.Bump = GetRoundedIntField(E, "bump", 0);
            B.Rows = AtLeast(GetRoundedIntField(E, "rows", 0), 0, 0, Name + "rows");
            B.Inset = GetRoundedIntField(E, "inset", 0);
            B.Ext = GetRoundedIntField(E, "ext", 0);
            B.OvB = GetRoundedIntField(E, "ovB", 0);
            const int32 WallCount = int32(Walls.size());
            // Floors and ceilings come before the band's walls and pieces, whose indexes are
            // checked against the sizes of these lists.
            ReadGroundFloors(E, "floors", B.Floors, Lookup, WallCount);
            ReadGroundFloors(E, "ceilings", B.Ceilings, Lookup, WallCount);
            if (const FJsonValue* Listed = Field(E, "walls"); Listed && Listed->is_array())
                for (const FJsonValue& V : *Listed)
                {
                    const int32 Index = Truncate(V);
                    // A bad index is noted and left out, and the rest of the band still loads.
                    if (Index < 0 || Index >= WallCount)
                    {
                        Refusals.Note(Name + "walls", Printf("%d", Index), "no wall");
                        continue;
                    }
                    B.Walls.push_back(Index);
                    // The band stores only the index, so the wall is shared: an end changed below
                    // is changed for every band that lists it.
                    FMorvekGroundWall& W = Walls[size_t(Index)];
                    // An end whose kind needs a link falls back to a plain one when the link does
                    // not hold: top ends to Fade, bottom ends to Cut. With 3 floors, an Outer top
                    // linked to floor 3 becomes Fade, as the last valid index is 2.
                    if (W.EndT == EMorvekGroundEnd::Outer && !IsLinkValid(W.HT, B))
                        W.EndT = EMorvekGroundEnd::Fade;
                    if (W.EndT == EMorvekGroundEnd::CInner && !IsLinkValid(W.CT, B))
                        W.EndT = EMorvekGroundEnd::Fade;
                    if (W.EndB == EMorvekGroundEnd::Inner && !IsLinkValid(W.HB, B))
                        W.EndB = EMorvekGroundEnd::Cut;
                    if (W.EndB == EMorvekGroundEnd::COuter && !IsLinkValid(W.CB, B))
                        W.EndB = EMorvekGroundEnd::Cut;
                }
            if (const FJsonValue* Pieces = Field(E, "pieces"); Pieces && Pieces->is_array())
                for (const FJsonValue& V : *Pieces)
                {
                    FMorvekGroundPiece P;
                    P.V = GetRoundedIntField(V, "v", 0);
                    P.X = GetNumber(V, "x", 0.0);
                    P.Wx = GetNumber(V, "wx", 0.0);
                    // Looked up before the checks that may drop the piece, so an unknown sheet
                    // name fails the load even for a dropped piece.
                    P.Mat = Lookup(GetStringFieldOrEmpty(V, "mat"));
                    P.Floor = GetRoundedIntField(V, "floor", -1);
                    const FJsonValue* Box = Field(V, "bb");
                    // A piece needs a floor of this very band and a box of at least four values;
                    // otherwise it is left out without a note.
                    if (P.Floor < 0 || P.Floor >= int32(B.Floors.size()) || !Box || !Box->is_array() || Box->size() < 4)
                        continue;
                    P.Sx = Truncate((*Box)[0]);
                    P.Sy = Truncate((*Box)[1]);
                    P.W = Truncate((*Box)[2]);
                    P.H = Truncate((*Box)[3]);
                    if (P.W <= 0 || P.H <= 0 || P.Sx < 0 || P.Sy < 0)
                        continue;
                    B.Pieces.push_back(P);
                }
            Bands.push_back(std::move(B));
        }

    if (const FJsonValue* Fill = Field(Root, "fill"); Fill && Fill->is_object())
    {
        if (const FJsonValue* Dark = Field(*Fill, "dark"); Dark && Dark->is_object())
            for (FMorvekGroundSheet& Sheet : Sheets)
            {
                bool bOk = false;
                // A sheet with no entry, or with one that does not parse, keeps its default opaque
                // black.
                const uint32 Color = ParseDark(GetStringFieldOrEmpty(*Dark, Sheet.Name.ToString().c_str()), bOk);
                if (bOk)
                    Sheet.Dark = Color;
            }
        if (const FJsonValue* Order = Field(*Fill, "order"); Order && Order->is_array())
            for (const FJsonValue& V : *Order)
                FillOrder.push_back(Lookup(V.is_string() ? V.get<FString>() : FString()));
        if (const FJsonValue* Rects = Field(*Fill, "rects"); Rects && Rects->is_array())
            for (const FJsonValue& V : *Rects)
            {
                // The first four values are the rectangle and the fifth is the sheet's name;
                // shorter entries are skipped.
                if (!V.is_array() || V.size() < 5)
                    continue;
                FMorvekGroundRect R{Truncate(V[0]), Truncate(V[1]), Truncate(V[2]), Truncate(V[3]), 0};
                R.Sheet = Lookup(V[4].is_string() ? V[4].get<FString>() : FString());
                FillRects.push_back(R);
            }
    }

    // Tested only after the last lookup has run, so a single check covers walls, floors, pieces
    // and the fill, and filler indexes of 0 do not end up in data marked as loaded.
    if (Lookup.bFailed)
        return Fail("a \"mat\", \"order\" or \"rects\" entry names no sheet");
    if (Sheets.empty() || Bands.empty())
        return Fail("no sheet or no band");
    // Reached only when the load succeeds; a failed load gives its reason through OutReason
    // instead.
    Refusals.Report(LogMorvekGroundBands);
    bLoaded = true;
    return true;
}
