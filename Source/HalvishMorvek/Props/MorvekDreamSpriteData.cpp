/*
 * Loads the sprite catalog from JSON, checks it and answers lookups by name for sheets, clips,
 * rects and glints. The catalog is one process-wide value that GetDreamSpriteCatalog reads on
 * first use; it can also be set directly or forgotten. Parsing builds a separate copy and moves it
 * over the output only once the checks pass, so a rejected file does not leave half a catalog. The
 * duration helpers at the end are the shared clock for playback.
 */
#include "Props/MorvekDreamSpriteData.h"

#include "Core/FileHelper.h"
#include "Core/Log.h"
#include "Core/Paths.h"
#include "Json/JsonObjectConverter.h"

#include <optional>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekDreamSprite);

MORVEK_IMPLEMENT_STRUCT(FMorvekDreamClipEvent)
{
    MORVEK_PROPERTY(Frame);
    MORVEK_PROPERTY(Name);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekDreamClip)
{
    MORVEK_PROPERTY(Name);
    MORVEK_PROPERTY(Row);
    MORVEK_PROPERTY(Col0);
    MORVEK_PROPERTY(DurationsMs);
    MORVEK_PROPERTY(Loop);
    MORVEK_PROPERTY(Events);
    MORVEK_PROPERTY(Phases);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekDreamRect)
{
    MORVEK_PROPERTY(Name);
    MORVEK_PROPERTY(Clip);
    MORVEK_PROPERTY(Frame);
    MORVEK_PROPERTY(Rect);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekDreamSheet)
{
    MORVEK_PROPERTY(Name);
    MORVEK_PROPERTY(Texture);
    MORVEK_PROPERTY(SheetWidth);
    MORVEK_PROPERTY(SheetHeight);
    MORVEK_PROPERTY(FrameWidth);
    MORVEK_PROPERTY(FrameHeight);
    MORVEK_PROPERTY(PivotX);
    MORVEK_PROPERTY(PivotY);
    MORVEK_PROPERTY(Clips);
    MORVEK_PROPERTY(Rects);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekDreamGlint)
{
    MORVEK_PROPERTY(Sheet);
    MORVEK_PROPERTY(X);
    MORVEK_PROPERTY(Y);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekDreamSpriteData)
{
    MORVEK_PROPERTY(Glints);
    MORVEK_PROPERTY(Sheets);
}

namespace
{
// An empty optional means not read yet, which differs from a catalog that was read and holds no
// sheets.
std::optional<FMorvekDreamSpriteData>& Catalog()
{
    static std::optional<FMorvekDreamSpriteData> Data;
    return Data;
}
}

int32 FMorvekDreamSheet::FindClipIndex(FName Clip) const
{
    const FString& Wanted = Clip.ToString();
    for (size_t I = 0; I < Clips.size(); ++I)
        if (Str::EqualsIgnoreCase(Clips[I].Name, Wanted))
            return int32(I);
    return INDEX_NONE;
}

const FMorvekDreamClip* FMorvekDreamSheet::FindClip(FName Clip) const
{
    const int32 Index = FindClipIndex(Clip);
    return Index == INDEX_NONE ? nullptr : &Clips[size_t(Index)];
}

// The clip is tested before the frame, so a rect without a clip matches whatever its Frame says.
// Given "hit" rects for any clip, for "attack" and for "attack" frame 3, a query for "attack"
// frame 3 takes the third, "attack" frame 1 the second and "idle" the first. Out is untouched when
// nothing matches.
bool FMorvekDreamSheet::FindRect(FName Name, FName Clip, int32 Frame, FIntRect& Out) const
{
    const FString& WantedName = Name.ToString();
    const FString& WantedClip = Clip.ToString();
    const FMorvekDreamRect* Best = nullptr;
    int32 BestRank = -1;
    for (const FMorvekDreamRect& R : Rects)
    {
        if (R.Rect.size() != 4 || !Str::EqualsIgnoreCase(R.Name, WantedName))
            continue;
        int32 Rank = 0;
        if (!R.Clip.empty())
        {
            if (!Str::EqualsIgnoreCase(R.Clip, WantedClip))
                continue;
            Rank = 1;
            if (R.Frame >= 0)
            {
                if (R.Frame != Frame)
                    continue;
                Rank = 2;
            }
        }
        // Starting from -1 lets a rank of 0 win, and the strict comparison keeps the earlier of
        // two equal rects.
        if (Rank > BestRank)
        {
            Best = &R;
            BestRank = Rank;
        }
    }
    if (!Best)
        return false;
    // Turns a size into a far corner: 4, 6, 10, 8 becomes (4, 6) to (14, 14).
    Out = FIntRect(Best->Rect[0], Best->Rect[1], Best->Rect[0] + Best->Rect[2], Best->Rect[1] + Best->Rect[3]);
    return true;
}

int32 FMorvekDreamSpriteData::FindSheetIndex(FName Sheet) const
{
    const FString& Wanted = Sheet.ToString();
    for (size_t I = 0; I < Sheets.size(); ++I)
        if (Str::EqualsIgnoreCase(Sheets[I].Name, Wanted))
            return int32(I);
    return INDEX_NONE;
}

// One negative value rejects the whole catalog, not just its sheet. Pivots may be negative, a
// rect's Frame below 0 is a wildcard, and durations are raised to 1 ms when read, so these are not
// checked.
bool ParseDreamSpriteCatalog(const FString& Text, FMorvekDreamSpriteData& Out, const FString& SourceName)
{
    FMorvekDreamSpriteData Data;
    if (!FJsonObjectConverter::DataFileTextToUStruct(Text, &Data, SourceName, "the dream sprites have no catalog"))
        return false;
    // Sizes, rows and frame counts below zero mean nothing; frames are cut from the sheet by them.
    bool bNegative = false;
    for (const FMorvekDreamSheet& Sheet : Data.Sheets)
    {
        bNegative = bNegative || Sheet.SheetWidth < 0 || Sheet.SheetHeight < 0 || Sheet.FrameWidth < 0 || Sheet.FrameHeight < 0;
        for (const FMorvekDreamClip& Clip : Sheet.Clips)
        {
            bNegative = bNegative || Clip.Row < 0 || Clip.Col0 < 0;
            // SetPhaseProgress adds these counts up to find a frame, and a negative one would move
            // the sum backward.
            for (const int32 Phase : Clip.Phases)
                bNegative = bNegative || Phase < 0;
        }
        for (const FMorvekDreamRect& R : Sheet.Rects)
            bNegative = bNegative || (R.Rect.size() >= 4 && (R.Rect[2] < 0 || R.Rect[3] < 0 || R.Rect[0] < 0 || R.Rect[1] < 0));
    }
    if (bNegative)
    {
        UE_LOG(LogMorvekDreamSprite, Warning, "%s: a size, row, column or frame count is negative; the dream sprites have no catalog",
               SourceName.c_str());
        return false;
    }
    Out = std::move(Data);
    return true;
}

const FMorvekDreamSpriteData& GetDreamSpriteCatalog()
{
    std::optional<FMorvekDreamSpriteData>& Data = Catalog();
    if (!Data)
    {
        // Filled before the file is opened, so a missing or rejected file leaves an empty catalog
        // that later calls return without reading or logging again.
        Data.emplace();
        FString Text;
        const FString Path = FPaths::Combine(FPaths::ProjectContentDir(), "Data/dream_sprites.json");
        if (FFileHelper::LoadFileToString(Text, Path))
            ParseDreamSpriteCatalog(Text, *Data, Path);
        else
            UE_LOG(LogMorvekDreamSprite, Warning, "%s cannot be read; the dream sprites have no catalog", Path.c_str());
    }
    return *Data;
}

// Sheets and clips obtained from the previous catalog are destroyed here, so pointers to them must
// not be kept across the call. The same holds for ResetDreamSpriteCatalog.
void SetDreamSpriteCatalog(FMorvekDreamSpriteData Data)
{
    Catalog() = std::move(Data);
}

void ResetDreamSpriteCatalog()
{
    Catalog().reset();
}

// Triggers the catalog load if nothing has done so yet. OutPixel keeps its value when no glint
// matches.
bool FindDreamSpriteGlint(FName Sheet, FIntPoint& OutPixel)
{
    const FString& Wanted = Sheet.ToString();
    for (const FMorvekDreamGlint& Glint : GetDreamSpriteCatalog().Glints)
    {
        if (Str::EqualsIgnoreCase(Glint.Sheet, Wanted))
        {
            OutPixel = FIntPoint(Glint.X, Glint.Y);
            return true;
        }
    }
    return false;
}

// A frame outside the clip lasts 0 s. The 1 ms floor gives a clip that has frames a length above
// zero, which playback takes the remainder by when looping.
float GetDreamFrameSeconds(const FMorvekDreamClip& Clip, int32 Frame)
{
    if (Frame < 0 || Frame >= Clip.NumFrames())
        return 0.0f;
    return FMath::Max(Clip.DurationsMs[size_t(Frame)], 1.0f) / 1000.0f;
}

// Adds the floored durations, so 100, 0 and 250 ms give 0.351 s; a clip without frames gives 0.
float GetDreamClipSeconds(const FMorvekDreamClip& Clip)
{
    float Sum = 0.0f;
    for (int32 I = 0; I < Clip.NumFrames(); ++I)
        Sum += GetDreamFrameSeconds(Clip, I);
    return Sum;
}
