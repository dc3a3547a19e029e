/*
 * Finds interface files under the content roots and turns them into textures, brushes, glyph
 * metrics and small text tables. Brush requests go through LoadTexture, which stamps the entry
 * with the current scene; ReleaseUnused later compares that stamp and drops textures with an older
 * one. A dropped texture returns through ReloadTexture into the same entry, so brush pointers
 * survive. Fonts sit on top: GetFont must have run before a glyph has a width, and glyph brushes
 * are parts of the font's sheet.
 */
#include "UIKit/MorvekUIKit.h"

#include "Assets/AssetLoader.h"
#include "Assets/AssetPaths.h"
#include "Assets/Texture2D.h"
#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Paths.h"
#include "Core/Strings.h"
#include "Image/Image.h"
#include "Image/ImageLoader.h"
#include "Slate/SlateBrush.h"

#include <algorithm>
#include <cstdlib>
#include <set>

DEFINE_LOG_CATEGORY(LogMorvekUI);

namespace
{
constexpr const char* ControlsDefaults[] = {"Move = A D", "Jump = SPACE", "Dash = SHIFT", "Attack = J", "Parry = F", "Pause = ESC"};

// The position of a character here is its cell number in the sheet, so the order must match the
// picture; inserting one in the middle shifts every glyph after it.
std::u32string SerifChars()
{
    std::u32string S = U"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    S += U".,:;-\u2014\u00B7'\u2019\"\u201C\u201D?!/()%+&<>\u2026";
    return S;
}

std::u32string ContractChars()
{
    // The 95 printable ASCII characters come first, then eight symbols. 'A' (65) has index 33,
    // which is column 1 of row 2 in a sheet of 16 columns.
    std::u32string S;
    for (char32_t C = 32; C <= 126; ++C)
        S += C;
    S += U"\u2190\u2191\u2192\u2193\u2022\u2026\u00B7\u2726";
    return S;
}

// Gives each number 16 bits, so (1, 2, 3, 4) becomes 0x0001000200030004. Keys are distinct as long
// as all four numbers fit in 16 bits.
uint64 PackRect(int32 L, int32 T, int32 W, int32 H)
{
    return (uint64(uint16(L)) << 48) | (uint64(uint16(T)) << 32) | (uint64(uint16(W)) << 16) | uint64(uint16(H));
}

std::shared_ptr<FSlateBrush> MakeImageBrush(UTexture2D* Texture, float Width, float Height)
{
    auto Brush = std::make_shared<FSlateBrush>();
    Brush->DrawAs = ESlateBrushDrawType::Image;
    Brush->SetResourceObject(Texture->GetTextureHandle());
    Brush->SetImageSize(FVector2f(Width, Height));
    return Brush;
}
}

int32 FMorvekBitmapFont::FindChar(char32_t Code) const
{
    // The table holds index + 1, so an absent character's 0 comes out as -1, which GetGlyphBrush
    // rejects. Other code points take the linear search below.
    if (Code < 128)
        return int32(AsciiIndex[size_t(Code)]) - 1;
    for (size_t I = 0; I < Chars.size(); ++I)
        if (Chars[I] == Code)
            return int32(I);
    return INDEX_NONE;
}

const FSlateBrush* FMorvekBitmapFont::GetGlyphBrush(FMorvekUIKit& Kit, int32 N) const
{
    // Before GetFont has loaded the font GlyphWidth is empty, so every N ends here too.
    if (N < 0 || size_t(N) >= GlyphWidth.size() || GlyphWidth[size_t(N)] == 0)
        return nullptr;
    // Sized once to the glyph count. A null slot means not made yet, so a glyph whose brush could
    // not be made is asked for again at the next draw.
    if (GlyphBrushes.size() != GlyphWidth.size())
        GlyphBrushes.assign(GlyphWidth.size(), nullptr);
    const FSlateBrush*& Brush = GlyphBrushes[size_t(N)];
    if (!Brush)
    {
        // The kit's sub-brush cache owns the brush for the life of the kit.
        const int32 Left = N % Columns * CellWidth + GlyphX[size_t(N)];
        // With 16 columns and cells of 11 x 11, glyph 18 is in column 2, row 1: its cell starts at
        // (22, 11), and Left is then moved right by GlyphX.
        const int32 Top = N / Columns * CellHeight;
        Brush = Kit.GetSubBrush(Picture, Left, Top, Left + GlyphWidth[size_t(N)], Top + CellHeight).get();
    }
    return Brush;
}

FMorvekUIKit::FMorvekUIKit(UObject* InOwner, FKeepTexture InKeepTexture)
    : Owner(InOwner), KeepTexture(std::move(InKeepTexture))
{
    DescribeFonts();
    // One font sheet stands for the whole kit: other pictures may still be missing, and each is
    // checked when it is loaded.
    bKitPresent = !FindUIFile("kit/fonts/serif_white.png").empty();
}

void FMorvekUIKit::DescribeFonts()
{
    struct FSpec { const char* Name; int32 W, H, Space, Spacing; std::u32string Chars; };
    const FSpec Specs[5] = {
        {"fonts/serif_white", 11, 11, 4, 1, SerifChars()},
        {"fonts/serif_italic", 14, 11, 4, 0, SerifChars()},
        {"fonts/tiny_white", 7, 7, 3, 1, U"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ/%+-.:\u00D7\u2191\u2193\u2190\u2192"},
        {"contract/font_large", 8, 10, 4, 1, ContractChars()},
        {"contract/font_small", 8, 10, 3, 1, ContractChars()},
    };
    for (size_t I = 0; I < 5; ++I)
    {
        FMorvekBitmapFont& Font = BitmapFonts[I];
        Font = FMorvekBitmapFont();
        Font.Name = Specs[I].Name;
        Font.Picture = FName(Font.Name);
        Font.Chars = Specs[I].Chars;
        Font.CellWidth = Specs[I].W;
        Font.CellHeight = Specs[I].H;
        Font.SpaceWidth = Specs[I].Space;
        Font.LetterSpacing = Specs[I].Spacing;
        // Runs backwards so that, for a character listed twice, the lower index is written last
        // and wins, as in the linear search of FindChar.
        for (size_t C = Font.Chars.size(); C-- > 0;)
            if (Font.Chars[C] < 128)
                Font.AsciiIndex[size_t(Font.Chars[C])] = int16(C + 1);
    }
}

FString FMorvekUIKit::GetUIDir()
{
    return FPaths::ProjectContentDir() + "UI/";
}

FString FMorvekUIKit::GetKitDir()
{
    return GetUIDir() + "kit/";
}

bool FMorvekUIKit::ReadTextLines(const FString& Path, int32 MaxLines, int32 MaxLineBytes, std::vector<FString>& OutLines)
{
    OutLines.clear();
    if (!FFileHelper::LoadFileToStringArray(OutLines, Path))
        return false;
    // A negative limit counts as 0, which keeps the conversion to size_t from turning it into a
    // huge one.
    bool bCut = OutLines.size() > size_t(std::max(MaxLines, 0));
    if (bCut)
        OutLines.resize(size_t(std::max(MaxLines, 0)));
    for (FString& Line : OutLines)
    {
        if (Line.size() <= size_t(std::max(MaxLineBytes, 0)))
            continue;
        size_t End = size_t(std::max(MaxLineBytes, 0));
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to that
        // character's first byte. If a three-byte character starts at byte 239 and the limit is
        // 240, End becomes 239 and the whole character goes. Line[End] exists because the line is
        // longer than the limit.
        while (End > 0 && (uint8(Line[End]) & 0xC0) == 0x80)
            --End;
        Line.resize(End);
        bCut = true;
    }
    // Once for each size of the file: the credits scene and the credits card read the same file.
    static std::set<FString> Warned;
    if (bCut && Warned.insert(Printf("%s\n%lld", Path.c_str(), static_cast<long long>(IFileManager::Get().FileSize(Path)))).second)
        UE_LOG(LogMorvekUI, Warning, "%s: only its first %d lines of at most %d bytes are read; the rest is left out", Path.c_str(),
               MaxLines, MaxLineBytes);
    return true;
}

FString FMorvekUIKit::FindUIFile(std::string_view Relative)
{
    // The project's own path goes through the guarded join, so no name can leave UI/.
    const FString Safe = FPaths::MakeSafeContentPath("UI/" + FString(Relative));
    const FString ContentDir = FPaths::ProjectContentDir();
    if (Relative.empty() || Safe.empty() || Safe.compare(0, ContentDir.size(), ContentDir) != 0)
        return FString();
    // Only the part after the project's Content folder is joined to each root, so all roots are
    // searched with the same checked relative path.
    const FString InContent = Safe.substr(ContentDir.size());
    for (const FString& Root : FAssetPaths::GetContentRoots())
    {
        const FString Path = FPaths::Combine(Root, InContent);
        if (FPaths::FileExists(Path))
            return Path;
    }
    return FString();
}

FMorvekKitTexture* FMorvekUIKit::LoadTexture(FName Name, std::vector<uint8>* OutAlpha)
{
    if (const auto It = Textures.find(Name); It != Textures.end())
    {
        // A null entry is a remembered failure and is returned as null. A live entry is stamped
        // even if its texture is gone; when the reload fails the entry stays, and the next request
        // tries the reload again.
        FMorvekKitTexture* Entry = It->second.get();
        if (Entry)
        {
            Entry->LastUseScene = CurrentScene();
            if (!Entry->Texture.IsValid() && !ReloadTexture(Name, *Entry))
                return nullptr;
        }
        return Entry;
    }
    // The empty entry goes in first, so a failure is remembered and never retried.
    std::unique_ptr<FMorvekKitTexture>& Slot = Textures[Name];
    UTexture2D* Texture = MakeTexture(Name, OutAlpha);
    if (!Texture)
        return nullptr;
    auto Entry = std::make_unique<FMorvekKitTexture>();
    Entry->Brush = MakeImageBrush(Texture, float(Texture->GetSizeX()), float(Texture->GetSizeY()));
    Entry->Texture = Texture;
    Entry->Width = Texture->GetSizeX();
    Entry->Height = Texture->GetSizeY();
    Entry->LastUseScene = CurrentScene();
    Slot = std::move(Entry);
    return Slot.get();
}

UTexture2D* FMorvekUIKit::MakeTexture(FName Name, std::vector<uint8>* OutAlpha, bool bChecked)
{
    UObject* Outer = Owner.Get();
    const FString Path = FindUIFile("kit/" + Name.ToString() + ".png");
    if (!Outer || Path.empty())
        return nullptr;
    // A first load decodes the file, so a picture the reader cannot decode is refused then; its
    // pixels go into the texture (no copy) and are given back once it is sent, and the renderer
    // decodes the file again at its first draw. A reload after a release reads the header only.
    FImage Image;
    int32 Width = 0, Height = 0;
    // Asking for alpha forces a full decode even on a reload, since the header alone has no
    // pixels.
    const bool bDecode = OutAlpha || !bChecked;
    if (!(bDecode ? FImageLoader::LoadFromFile(Path, Image) : FImageLoader::ReadSizeFromFile(Path, Width, Height)))
    {
        UE_LOG(LogMorvekUI, Warning, "UI kit: %s is not a picture", Path.c_str());
        return nullptr;
    }
    if (bDecode)
    {
        Width = Image.Width;
        Height = Image.Height;
    }
    if (OutAlpha)
    {
        OutAlpha->resize(size_t(Width) * size_t(Height));
        // Four bytes per pixel with alpha last: pixel 2 has its alpha at byte 11. This copy must
        // come before Image is moved into the texture below.
        for (size_t P = 0; P < OutAlpha->size(); ++P)
            (*OutAlpha)[P] = Image.Pixels[P * 4 + 3];
    }
    UTexture2D* Texture = UTexture2D::CreateTransient(Width, Height, PF_B8G8R8A8, NAME_None, Outer);
    if (!Texture || !(bDecode ? Texture->InitPlatformDataFromImage(std::move(Image), Path) : Texture->InitPlatformDataFromFile(Path)))
        return nullptr;
    Texture->SRGB = true;
    // Nearest filtering keeps the art's pixels hard-edged when scaled, and clamping stops the
    // opposite edge from showing at the border.
    Texture->Filter = TF_Nearest;
    Texture->AddressX = TA_Clamp;
    Texture->AddressY = TA_Clamp;
    Texture->UpdateResource();
    Texture->ReleaseCpuPixels();
    if (KeepTexture)
        KeepTexture(Name, Texture);
    return Texture;
}

bool FMorvekUIKit::ReloadTexture(FName Name, FMorvekKitTexture& Entry)
{
    // Into the same entry and brushes, so every pointer handed out before the release holds.
    UTexture2D* Texture = MakeTexture(Name, nullptr, true);
    // The entry's size and the UV regions of its sub-brushes were worked out from the first load.
    // A file that has changed size since then would make them point at the wrong pixels, so the
    // new texture is dropped.
    if (!Texture || Texture->GetSizeX() != Entry.Width || Texture->GetSizeY() != Entry.Height)
    {
        if (Texture)
            Texture->MarkAsGarbage();
        return false;
    }
    Entry.Texture = Texture;
    Entry.Brush->SetResourceObject(Texture->GetTextureHandle());
    // Only the texture handle changes; sizes and UV regions still hold because the picture's size
    // was just found equal.
    for (auto& [Key, Brush] : Entry.SubBrushes)
        Brush->SetResourceObject(Texture->GetTextureHandle());
    return true;
}

void FMorvekUIKit::BeginScene()
{
    ++Swaps;
}

uint64 FMorvekUIKit::CurrentScene() const
{
    // The use period fills the high 32 bits and the swap count the low ones, so a change in either
    // makes a new scene: period 3 after two swaps is (3 << 32) | 2.
    return (uint64(FAssetLoader::Get().GetUsePeriod()) << 32) | Swaps;
}

int32 FMorvekUIKit::ReleaseUnused()
{
    const auto IsFontSheet = [this](FName Name) {
        return std::any_of(BitmapFonts.begin(), BitmapFonts.end(), [Name](const FMorvekBitmapFont& Font) { return FName(Font.Name) == Name; });
    };
    int32 Released = 0;
    for (auto& [Name, Entry] : Textures)
    {
        UTexture2D* Texture = Entry ? Entry->Texture.Get() : nullptr;
        // Font sheets stay: their glyph brushes are drawn without asking the kit again.
        if (!Texture || Entry->LastUseScene == CurrentScene() || IsFontSheet(Name))
            continue;
        Texture->MarkAsGarbage();
        // Clearing the pointer sends the next LoadTexture down the reload path. The entry and its
        // brushes stay in place, so a brush held by a caller needs a new request for its picture
        // before it is drawn again.
        Entry->Texture = nullptr;
        ++Released;
    }
    return Released;
}

std::shared_ptr<FSlateBrush> FMorvekUIKit::GetSubBrush(FName Name, int32 Left, int32 Top, int32 Right, int32 Bottom)
{
    // This request also stamps the picture as used by the current scene and brings back a released
    // texture.
    FMorvekKitTexture* Entry = GetTexture(Name);
    if (!Entry || !Entry->Texture.Get())
        return nullptr;
    // Clipped to the picture: a brush never samples outside it (the clamped edge would smear).
    Left = std::max(Left, 0);
    Top = std::max(Top, 0);
    Right = std::min(Right, Entry->Width);
    Bottom = std::min(Bottom, Entry->Height);
    if (Right - Left <= 0 || Bottom - Top <= 0)
        return nullptr;
    if (Left == 0 && Top == 0 && Right == Entry->Width && Bottom == Entry->Height)
        return Entry->Brush;
    // The key is made after clipping, so two requests that clip to the same part share one brush.
    const uint64 Key = PackRect(Left, Top, Right - Left, Bottom - Top);
    std::shared_ptr<FSlateBrush>& Cached = Entry->SubBrushes[Key];
    if (!Cached)
    {
        Cached = MakeImageBrush(Entry->Texture.Get(), float(Right - Left), float(Bottom - Top));
        const float W = float(Entry->Width), H = float(Entry->Height);
        // UVs are fractions of the whole picture: the part (16, 8, 32, 16) of a 64 x 32 picture
        // spans (0.25, 0.25) to (0.5, 0.5).
        Cached->SetUVRegion(FBox2f(FVector2f(float(Left) / W, float(Top) / H), FVector2f(float(Right) / W, float(Bottom) / H)));
    }
    return Cached;
}

const FMorvekBitmapFont& FMorvekUIKit::GetFont(EMorvekUIFont Which)
{
    // A value past the last font is held to the last one, so the index stays inside the array.
    FMorvekBitmapFont& Font = BitmapFonts[std::min<size_t>(size_t(Which), BitmapFonts.size() - 1)];
    if (Font.bLoaded)
        return Font;
    // Set before any file is read, so a missing sheet is not looked for again; the font then keeps
    // zero widths and has no glyph brushes.
    Font.bLoaded = true;
    Font.Picture = FName(Font.Name);
    const size_t Count = Font.Chars.size();
    Font.GlyphX.assign(Count, 0);
    Font.GlyphWidth.assign(Count, 0);

    std::vector<uint8> Alpha;
    const FMorvekKitTexture* Sheet = LoadTexture(FName(Font.Name), &Alpha);
    if (!Sheet)
        return Font;

    FString Metrics;
    const FString MetricsPath = FindUIFile("kit/" + Font.Name + ".txt");
    if (!MetricsPath.empty() && FFileHelper::LoadFileToString(Metrics, MetricsPath))
    {
        std::vector<uint8> Widths = ParseFontMetrics(Metrics, int32(Count), Font.CellWidth);
        if (!Widths.empty())
        {
            // GlyphX stays 0 on this path: widths from the metrics file count from the cell's left
            // edge, and only measured glyphs have an offset.
            Font.GlyphWidth = std::move(Widths);
            return Font;
        }
        UE_LOG(LogMorvekUI, Warning, "UI kit: %s does not give one width per character; measuring the picture", MetricsPath.c_str());
    }
    // A sheet first loaded as a plain picture gave no alpha: read it once from the file.
    if (Alpha.size() != size_t(Sheet->Width) * size_t(Sheet->Height))
    {
        FImage Image;
        Alpha.clear();
        // The size must equal the loaded sheet's, because MeasureGlyphs indexes the alpha bytes by
        // the sheet's width.
        if (FImageLoader::LoadFromFile(FindUIFile("kit/" + Font.Name + ".png"), Image) && Image.Width == Sheet->Width &&
            Image.Height == Sheet->Height)
        {
            Alpha.resize(size_t(Image.Width) * size_t(Image.Height));
            for (size_t P = 0; P < Alpha.size(); ++P)
                Alpha[P] = Image.Pixels[P * 4 + 3];
        }
    }
    if (Alpha.size() == size_t(Sheet->Width) * size_t(Sheet->Height))
        MeasureGlyphs(Font, Alpha, Sheet->Width, Sheet->Height);
    return Font;
}

// Finds the leftmost and rightmost columns of each cell that hold a pixel with nonzero alpha. Ink
// in columns 2 to 6 gives GlyphX 2 and width 5. A blank cell, or one outside the sheet, keeps
// width 0 and so counts as having no glyph.
void FMorvekUIKit::MeasureGlyphs(FMorvekBitmapFont& Font, const std::vector<uint8>& Alpha, int32 Width, int32 Height)
{
    for (size_t I = 0; I < Font.Chars.size(); ++I)
    {
        const int32 CellX = int32(I) % Font.Columns * Font.CellWidth;
        const int32 CellY = int32(I) / Font.Columns * Font.CellHeight;
        int32 Min = INT32_MAX, Max = -1;
        for (int32 Y = 0; Y < Font.CellHeight; ++Y)
            for (int32 X = 0; X < Font.CellWidth; ++X)
            {
                const int32 PX = CellX + X, PY = CellY + Y;
                if (PX < Width && PY < Height && Alpha[size_t(PY) * size_t(Width) + size_t(PX)] != 0)
                {
                    Min = std::min(Min, X);
                    Max = std::max(Max, X);
                }
            }
        if (Max >= 0)
        {
            Font.GlyphX[I] = uint8(Min);
            Font.GlyphWidth[I] = uint8(Max - Min + 1);
        }
    }
}

const FMorvekSheetFrames& FMorvekUIKit::GetSheetFrames(FName Sheet)
{
    static std::unordered_map<FName, FMorvekSheetFrames> Tables;
    if (const auto It = Tables.find(Sheet); It != Tables.end())
        return It->second;
    // The empty table is stored before reading, so a missing file is not looked for again. The
    // returned reference stays good as more sheets are added, since an unordered_map does not move
    // its elements.
    FMorvekSheetFrames& Entry = Tables[Sheet];
    std::vector<FString> Lines;
    const FString Path = FindUIFile("kit/hud/web_boss_bar/" + Sheet.ToString() + "_frames.csv");
    if (!Path.empty() && ReadTextLines(Path, TextTableMostLines, TextTableMostLineBytes, Lines))
        Entry = ParseSheetFrames(Lines);
    return Entry;
}

const FMorvekControlsCard& FMorvekUIKit::GetControlsCard()
{
    // The static's initialiser runs once, on the first call. The built-in lines go through the
    // same parser as the file, so both give a card of the same form.
    static const FMorvekControlsCard Card = [] {
        std::vector<FString> Lines;
        const FString Path = FindUIFile("controls.txt");
        if (Path.empty() || !ReadTextLines(Path, TextTableMostLines, TextTableMostLineBytes, Lines))
        {
            UE_LOG(LogMorvekUI, Warning, "UI kit: controls.txt cannot be read; showing the built-in controls");
            Lines.assign(std::begin(ControlsDefaults), std::end(ControlsDefaults));
        }
        return ParseControlsCard(Lines);
    }();
    return Card;
}
