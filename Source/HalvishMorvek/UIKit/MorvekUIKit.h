#pragma once
// FMorvekUIKit: the game's pixel-art interface files under UI/ of the content roots, turned into
// what the painters use: kit pictures as run-time textures with brushes (and brushes of parts of
// them), the five bitmap fonts with their glyph metrics, the frame tables of sprite sheets and the
// controls card. Made once by the flow (UMorvekFlowSubsystem::GetUIKit) and kept for the game
// instance, so its caches outlive map loads; the flow keeps its textures alive. Every UI file is looked for in each content root in
// turn: the project's Content first, then the build's generated Content.
//
// Caches fill on first use; a file that failed is not tried again in the run. A picture a scene
// did not ask for is released (ReleaseUnused) and loads again into the same entry and brushes,
// so entries and brushes handed out stay valid for the kit's life. Sizes and rectangles are
// picture pixels. Game thread only.

#include "CoreMinimal.h"
#include "Core/Math/IntRect.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class FMorvekUIKit;
class UObject;
class UTexture2D;
struct FImage;
struct FSlateBrush;

DECLARE_LOG_CATEGORY_EXTERN(LogMorvekUI);

enum class EMorvekUIFont : uint8
{
    SerifWhite = 0,
    SerifItalic = 1,
    TinyWhite = 2,      // upper case only; text drawn in it is upper-cased
    ContractLarge = 3,
    ContractSmall = 4,
};
MORVEK_ENUM(EMorvekUIFont, SerifWhite, SerifItalic, TinyWhite, ContractLarge, ContractSmall)

// One loaded kit picture.
struct FMorvekKitTexture
{
    std::shared_ptr<FSlateBrush> Brush;                                   // the whole picture
    std::unordered_map<uint64, std::shared_ptr<FSlateBrush>> SubBrushes;  // parts, by packed rectangle
    TWeakObjectPtr<UTexture2D> Texture;
    int32 Width = 0;
    int32 Height = 0;
    uint64 LastUseScene = 0;   // the kit's CurrentScene when it was last asked for
};

// A bitmap font: a sheet of equal cells, character i in cell (i mod Columns, i div Columns), and
// each glyph's first column and width inside its cell (width 0: no glyph).
struct FMorvekBitmapFont
{
    FString Name;                 // picture name of the sheet and base name of its metrics .txt
    std::u32string Chars;         // code points in sheet order
    int32 CellWidth = 0;
    int32 CellHeight = 0;
    int32 Columns = 16;
    int32 SpaceWidth = 0;         // advance of a space and of a character without glyph
    int32 LetterSpacing = 0;      // pixels after each glyph
    std::vector<uint8> GlyphX;
    std::vector<uint8> GlyphWidth;
    bool bLoaded = false;         // set on the first request, before loading

    // First index of Code in Chars, or INDEX_NONE. Allocation-free.
    [[nodiscard]] int32 FindChar(char32_t Code) const;
    // The brush of glyph N (its part of the sheet), made once and kept by the kit; null without one.
    [[nodiscard]] const FSlateBrush* GetGlyphBrush(FMorvekUIKit& Kit, int32 N) const;

private:
    friend class FMorvekUIKit;
    std::array<int16, 128> AsciiIndex{};   // index + 1 of each ASCII character, 0 when absent
    FName Picture;                         // Name as a picture name
    mutable std::vector<const FSlateBrush*> GlyphBrushes;   // per glyph, filled on first draw
};

// The frame table of one sprite sheet.
struct FMorvekSheetFrames
{
    std::vector<FIntRect> Frames;    // (left, top, right, bottom) in the sheet's pixels, file order
    std::vector<double> FrameEnds;   // cumulative end time of each frame, seconds
    double TotalSeconds = 0.0;
};

struct FMorvekControlsRow
{
    FString Action;
    std::vector<FString> Keys;
    FString Text;
};

// The controls card of "controls.txt": at most 12 rows, one wide row, one note.
struct FMorvekControlsCard
{
    static constexpr int32 MaxRows = 12;
    std::vector<FMorvekControlsRow> Rows;
    FMorvekControlsRow WideRow;
    FString Note;
};

class FMorvekUIKit
{
public:
    // Called with every texture the kit makes, so the owner can keep it from garbage collection.
    using FKeepTexture = std::function<void(FName Name, UTexture2D* Texture)>;

    // Stores the owner (the outer of the kit's textures; once it is gone no picture loads),
    // describes the five fonts and looks for the kit.
    FMorvekUIKit(UObject* InOwner, FKeepTexture InKeepTexture);

    // Content/UI/ of the project (the folder every UI file is named under).
    [[nodiscard]] static FString GetUIDir();
    // GetUIDir() + "kit/".
    [[nodiscard]] static FString GetKitDir();
    // The first existing file Relative (under UI/) in the content roots, in root order; empty when
    // none exists or Relative would leave UI/.
    [[nodiscard]] static FString FindUIFile(std::string_view Relative);

    // The lines of a UI text file (as FFileHelper::LoadFileToStringArray gives them), at most
    // MaxLines of at most MaxLineBytes each (cut at a letter): a file past either limit logs one
    // warning naming it (once for each size of the file) and keeps what fits. False when the file cannot be read.
    static bool ReadTextLines(const FString& Path, int32 MaxLines, int32 MaxLineBytes, std::vector<FString>& OutLines);
    // What of credits.txt the credits scene and the credits card read: every line is a block of
    // words in the scene and a row on the card, so more would only stall them.
    static constexpr int32 CreditsMostLines = 64;
    static constexpr int32 CreditsMostLineBytes = 240;
    // What of controls.txt and of a frame table is read: the card shows a dozen rows, a sheet has
    // a few dozen frames.
    static constexpr int32 TextTableMostLines = 256;
    static constexpr int32 TextTableMostLineBytes = 240;

    // The cached picture, loading it on the first request. On the call that really loads it, and
    // only then, OutAlpha (when given) receives one alpha byte per pixel, row by row. Null for a
    // missing or undecodable picture (remembered: never tried again).
    FMorvekKitTexture* LoadTexture(FName Name, std::vector<uint8>* OutAlpha = nullptr);
    FMorvekKitTexture* GetTexture(FName Name) { return LoadTexture(Name, nullptr); }
    // A brush of the part (Left, Top, Right, Bottom) of the picture; the picture's own brush for
    // the whole of it; null for a missing picture or an empty rectangle. The rectangle is clipped
    // to the picture first, so no brush ever shows texture outside it. Cached per rectangle.
    std::shared_ptr<FSlateBrush> GetSubBrush(FName Name, int32 Left, int32 Top, int32 Right, int32 Bottom);
    std::shared_ptr<FSlateBrush> GetSubBrush(FName Name, const FIntRect& Rect)
    {
        return GetSubBrush(Name, Rect.Min.X, Rect.Min.Y, Rect.Max.X, Rect.Max.Y);
    }

    // The font, loaded on the first request: widths from its metrics file when the count matches
    // its characters, else measured from the sheet's alpha.
    const FMorvekBitmapFont& GetFont(EMorvekUIFont Font);

    // Frame table of a sheet under kit/hud/web_boss_bar ("<sheet>_frames.csv"); process-wide, read once.
    [[nodiscard]] static const FMorvekSheetFrames& GetSheetFrames(FName Sheet);
    // The controls card of UI/controls.txt (six built-in rows when it cannot be read); read once.
    [[nodiscard]] static const FMorvekControlsCard& GetControlsCard();
    // "Action = keys = text": true when the action is not empty. Fewer than two parts: false, Row untouched.
    static bool ParseControlsRow(std::string_view Text, FMorvekControlsRow& Row);
    // The card of the given lines (the parser of GetControlsCard, exposed for tests and fuzzing).
    [[nodiscard]] static FMorvekControlsCard ParseControlsCard(const std::vector<FString>& Lines);
    // The frame table of the given lines (the parser of GetSheetFrames).
    [[nodiscard]] static FMorvekSheetFrames ParseSheetFrames(const std::vector<FString>& Lines);
    // Glyph widths from a metrics text: one per character or, for another count, an empty result.
    [[nodiscard]] static std::vector<uint8> ParseFontMetrics(std::string_view Text, int32 CharCount, int32 CellWidth);

    // A scene starts in the same world (a swap in place); a map load starts one by itself (the
    // asset loader's use period). What the scene does not ask for is what ReleaseUnused frees.
    void BeginScene();
    // Frees the textures of the pictures not asked for since the scene began, font sheets aside
    // (their glyph brushes are kept by the fonts); returns how many. A picture asked for while a
    // map loads (a world's letters made from kit pictures) counts for the scene it loads.
    int32 ReleaseUnused();

    [[nodiscard]] bool IsKitPresent() const { return bKitPresent; }
    // Pictures asked for so far (missing ones included), for cache checks.
    [[nodiscard]] int32 GetCachedPictureCount() const { return int32(Textures.size()); }

    TWeakObjectPtr<UObject> Owner;
    FKeepTexture KeepTexture;
    std::unordered_map<FName, std::unique_ptr<FMorvekKitTexture>> Textures;
    std::array<FMorvekBitmapFont, 5> BitmapFonts;
    bool bKitPresent = false;
    uint32 Swaps = 0;

private:
    [[nodiscard]] uint64 CurrentScene() const;
    // The picture's texture, kept through KeepTexture and sent from its file (decoded again at its
    // first draw; no pixels are kept); null when it is missing or does not decode. bChecked: the
    // file decoded at an earlier load this run, so only its header is read. OutAlpha, when given,
    // gets its alpha bytes, for which the file is always decoded.
    UTexture2D* MakeTexture(FName Name, std::vector<uint8>* OutAlpha, bool bChecked = false);
    bool ReloadTexture(FName Name, FMorvekKitTexture& Entry);
    void DescribeFonts();
    static void MeasureGlyphs(FMorvekBitmapFont& Font, const std::vector<uint8>& Alpha, int32 Width, int32 Height);
};
