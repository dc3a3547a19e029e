/*
 * Turns the JSON text of the player's sprite data into a checked FMorvekSpriteSheet and answers
 * lookups and timing questions about it. The property lists tell the converter which fields the
 * text may fill, with animations and effects as nested structs. ParseSpriteSheet converts into a
 * local copy, rejects negative sizes and counts, and hands the result over only when all of it
 * passes. Afterwards callers find an animation or effect by name and ask an animation for its
 * frame times.
 */
#include "Player/MorvekSpriteSheet.h"

#include "Core/Log.h"
#include "Json/JsonObjectConverter.h"

DEFINE_LOG_CATEGORY_STATIC(LogMorvekSpriteSheet);

MORVEK_IMPLEMENT_STRUCT(FMorvekSpriteAnim)
{
    MORVEK_PROPERTY(Name);
    MORVEK_PROPERTY(Row);
    MORVEK_PROPERTY(Col0);
    MORVEK_PROPERTY(Frames);
    MORVEK_PROPERTY(Durations);
    MORVEK_PROPERTY(Loop);
    MORVEK_PROPERTY(Phases);
    MORVEK_PROPERTY(Events);
    MORVEK_PROPERTY(Tips);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekSpriteFx)
{
    MORVEK_PROPERTY(Name);
    MORVEK_PROPERTY(Sheet);
    MORVEK_PROPERTY(SheetWidth);
    MORVEK_PROPERTY(SheetHeight);
    MORVEK_PROPERTY(CellWidth);
    MORVEK_PROPERTY(CellHeight);
    MORVEK_PROPERTY(Row);
    MORVEK_PROPERTY(Frames);
    MORVEK_PROPERTY(Fps);
    MORVEK_PROPERTY(Loop);
    MORVEK_PROPERTY(AlphaCut);
    MORVEK_PROPERTY(AlphaCover);
    MORVEK_PROPERTY(SelfLight);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekSpriteSheet)
{
    MORVEK_PROPERTY(Sheet);
    MORVEK_PROPERTY(SheetWidth);
    MORVEK_PROPERTY(SheetHeight);
    MORVEK_PROPERTY(CellWidth);
    MORVEK_PROPERTY(CellHeight);
    MORVEK_PROPERTY(PivotX);
    MORVEK_PROPERTY(PivotY);
    MORVEK_PROPERTY(CmPerPixel);
    MORVEK_PROPERTY(LookCells);
    MORVEK_PROPERTY(StandingPixels);
    MORVEK_PROPERTY(SwapFrame);
    MORVEK_PROPERTY(GroundDropCm);
    MORVEK_PROPERTY(BodyWidth);
    MORVEK_PROPERTY(BodyHeight);
    MORVEK_PROPERTY(SlashBox);
    MORVEK_PROPERTY(DashTrail);
    MORVEK_PROPERTY(DashTrailLoop);
    MORVEK_PROPERTY(DashTrailEvery);
    MORVEK_PROPERTY(ParryAtX);
    MORVEK_PROPERTY(RangedFrom);
    MORVEK_PROPERTY(RunSpeed);
    MORVEK_PROPERTY(RunMinSpeed);
    MORVEK_PROPERTY(RunRateMin);
    MORVEK_PROPERTY(RunRateMax);
    MORVEK_PROPERTY(LandAnimSpeed);
    MORVEK_PROPERTY(LandDustSpeed);
    MORVEK_PROPERTY(LandSeconds);
    MORVEK_PROPERTY(WallKickSeconds);
    MORVEK_PROPERTY(PerfectSeconds);
    MORVEK_PROPERTY(RecoverSeconds);
    MORVEK_PROPERTY(DashEndSeconds);
    MORVEK_PROPERTY(HurtSeconds);
    MORVEK_PROPERTY(DeathSeconds);
    MORVEK_PROPERTY(WakeSeconds);
    MORVEK_PROPERTY(GlowAt);
    MORVEK_PROPERTY(Animations);
    MORVEK_PROPERTY(Effects);
}

// A frame past the end of the list takes the last duration, and a negative one the first. With
// durations of 80 and 120, frame 5 lasts 120 ms, returned as 0.12.
float FMorvekSpriteAnim::FrameSeconds(int32 I) const
{
    if (Durations.empty())
        return 0.1f;
    const size_t N = Durations.size();
    const size_t Index = I < 0 ? 0 : std::min(size_t(I), N - 1);
    // The floor keeps zero or negative durations from giving a frame no time, so callers can
    // divide by the result.
    return std::max(Durations[Index] / 1000.0f, 0.001f);
}

// Runs over Frames, not over the duration list, so a short list is stretched by its last entry: 4
// frames with 80 and 120 give 80 + 3 * 120 = 440 ms. Zero frames give 0.
float FMorvekSpriteAnim::NaturalSeconds() const
{
    float Sum = 0.0f;
    for (int32 I = 0; I < Frames; ++I)
        Sum += FrameSeconds(I);
    return Sum;
}

// The pointer leads into Animations, so it is good only while that list is neither changed nor
// replaced.
const FMorvekSpriteAnim* FMorvekSpriteSheet::FindAnim(const FString& Name) const
{
    for (const FMorvekSpriteAnim& Anim : Animations)
        if (Str::EqualsIgnoreCase(Anim.Name, Name))
            return &Anim;
    return nullptr;
}

// Unlike FindAnim, this match depends on case. Among equal names the first wins. The result is an
// index, which a caller must check against INDEX_NONE before using it on Effects.
int32 FMorvekSpriteSheet::FindEffect(const FString& Name) const
{
    for (size_t I = 0; I < Effects.size(); ++I)
        if (Effects[I].Name == Name)
            return int32(I);
    return INDEX_NONE;
}

// Also returns false, with Out untouched, when the text converts but holds a negative size, row or
// count. SourceName serves the converter and the warning, to tell which file was refused.
bool ParseSpriteSheet(const FString& Text, FMorvekSpriteSheet& Out, const FString& SourceName)
{
    FMorvekSpriteSheet Data;
    if (!FJsonObjectConverter::DataFileTextToUStruct(Text, &Data, SourceName, "the player has no sprite"))
        return false;
    // Sizes, rows and frame counts below zero mean nothing; cells are cut from the sheet by them.
    bool bNegative = Data.SheetWidth < 0 || Data.SheetHeight < 0 || Data.CellWidth < 0 || Data.CellHeight < 0 || Data.LookCells < 0;
    // The flag gathers results over all entries, so one bad animation or phase refuses the whole
    // sheet, not just that entry.
    for (const FMorvekSpriteAnim& A : Data.Animations)
    {
        bNegative = bNegative || A.Row < 0 || A.Col0 < 0 || A.Frames < 0;
        for (const int32 Phase : A.Phases)
            bNegative = bNegative || Phase < 0;
    }
    for (const FMorvekSpriteFx& Fx : Data.Effects)
        bNegative = bNegative || Fx.SheetWidth < 0 || Fx.SheetHeight < 0 || Fx.CellWidth < 0 || Fx.CellHeight < 0 || Fx.Frames < 0;
    if (bNegative)
    {
        UE_LOG(LogMorvekSpriteSheet, Warning, "%s: a size, row or frame count is negative; the player has no sprite", SourceName.c_str());
        return false;
    }
    // Moved over only after the checks, so a caller that reloads keeps its earlier data on
    // failure.
    Out = std::move(Data);
    return true;
}
