/*
 * Loads the boss's sprite settings and sheet layout from two JSON files into one shared cache, and
 * answers lookups and timing questions from it. Both loaders reset the cache and pass the two
 * texts to FillCache, which converts them, checks their numbers, indexes the animations by name
 * and then decides whether the cache is valid. The lookups read that cache without loading it, so
 * a load has to come first. They hand out pointers into it, which a later load from text
 * invalidates. ParseSpriteTime stands apart from the cache: it turns a step's time expression into
 * seconds using the attack's timing row.
 */
#include "Boss/MorvekBossSpriteData.h"

#include "Core/FileHelper.h"
#include "Core/Paths.h"
#include "Json/DataFileRefusals.h"
#include "Json/JsonObjectConverter.h"

#include <algorithm>
#include <cctype>
#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogMorvekBossSprite);

// The member names in these lists double as JSON keys, so renaming a member here and in the header
// also changes the key the data file must use.
MORVEK_IMPLEMENT_STRUCT(FMorvekBossSpriteStep)
{
    MORVEK_PROPERTY(Anim);
    MORVEK_PROPERTY(To);
    MORVEK_PROPERTY(Strike);
    MORVEK_PROPERTY(StrikeFrame);
    MORVEK_PROPERTY(Loop);
    MORVEK_PROPERTY(Frames);
    MORVEK_PROPERTY(Fps);
    MORVEK_PROPERTY(Lift);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekBossSpriteAttack)
{
    MORVEK_PROPERTY(Source);
    MORVEK_PROPERTY(Web);
    MORVEK_PROPERTY(Steps);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekBossSpriteProp)
{
    MORVEK_PROPERTY(Sheet);
    MORVEK_PROPERTY(SheetWidth);
    MORVEK_PROPERTY(SheetHeight);
    MORVEK_PROPERTY(CellWidth);
    MORVEK_PROPERTY(CellHeight);
    MORVEK_PROPERTY(AnchorX);
    MORVEK_PROPERTY(AnchorY);
    MORVEK_PROPERTY(Rows);
    MORVEK_PROPERTY(Frames);
    MORVEK_PROPERTY(Fps);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekBossSpriteData)
{
    MORVEK_PROPERTY(CmPerPixel);
    MORVEK_PROPERTY(TowardCamera);
    MORVEK_PROPERTY(SelfLight);
    MORVEK_PROPERTY(HitFlashSeconds);
    MORVEK_PROPERTY(HitFlash);
    MORVEK_PROPERTY(FlinchPx);
    MORVEK_PROPERTY(Base);
    MORVEK_PROPERTY(BaseLegs);
    MORVEK_PROPERTY(StrikeFrames);
    MORVEK_PROPERTY(Attacks);
    MORVEK_PROPERTY(Axe);
    MORVEK_PROPERTY(Umbrella);
    MORVEK_PROPERTY(Leg);
    MORVEK_PROPERTY(LegHipX);
    MORVEK_PROPERTY(LegHipStepX);
    MORVEK_PROPERTY(LegHipY);
    MORVEK_PROPERTY(LegRestX);
    MORVEK_PROPERTY(LegRestStepX);
    MORVEK_PROPERTY(LegUpper);
    MORVEK_PROPERTY(LegLower);
    MORVEK_PROPERTY(LegsPerSide);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekBossSpriteCell)
{
    MORVEK_PROPERTY(Page);
    MORVEK_PROPERTY(X);
    MORVEK_PROPERTY(Y);
    MORVEK_PROPERTY(W);
    MORVEK_PROPERTY(H);
    MORVEK_PROPERTY(OffX);
    MORVEK_PROPERTY(OffY);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekBossSpritePoints)
{
    MORVEK_PROPERTY(AxeF);
    MORVEK_PROPERTY(AxeB);
    MORVEK_PROPERTY(HandF);
    MORVEK_PROPERTY(HandB);
    MORVEK_PROPERTY(Canopy);
    MORVEK_PROPERTY(UmbGrip);
    MORVEK_PROPERTY(UmbRot);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekBossSpriteAnim)
{
    MORVEK_PROPERTY(Name);
    MORVEK_PROPERTY(Frames);
    MORVEK_PROPERTY(Fps);
    MORVEK_PROPERTY(Loop);
    MORVEK_PROPERTY(Durations);
    MORVEK_PROPERTY(KeyFrames);
    MORVEK_PROPERTY(Source);
    MORVEK_PROPERTY(HasLegs);
    MORVEK_PROPERTY(AnchorX);
    MORVEK_PROPERTY(AnchorY);
    MORVEK_PROPERTY(Points);
    MORVEK_PROPERTY(Cells);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekBossSpriteFrames)
{
    MORVEK_PROPERTY(FrameW);
    MORVEK_PROPERTY(FrameH);
    MORVEK_PROPERTY(Pages);
    MORVEK_PROPERTY(PageWidths);
    MORVEK_PROPERTY(PageHeights);
    MORVEK_PROPERTY(Animations);
}

namespace
{
// Relative to the content directory. LoadBossSpriteData joins them to it, while the text loader
// uses them as they stand to label its messages.
const char* const DataFile = "Data/boss_sprite.json";
const char* const FramesFile = "Data/boss_sprite_frames.json";

// Leaves bLoadTried alone, since both loaders set it themselves. The rest must be emptied before
// FillCache, which adds to AnimIndex without clearing it and returns early on failure without
// touching bValid.
void ResetCache(FMorvekBossSpriteCache& Cache)
{
    Cache.bValid = false;
    Cache.Data = FMorvekBossSpriteData();
    Cache.Frames = FMorvekBossSpriteFrames();
    Cache.AnimIndex.clear();
    Cache.GeneratedAttacks.clear();
    Cache.AttackDataLoadCount = -1;
}

// Steps 3 to 5 of the load: convert both texts, index the animations, check validity.
bool FillCache(FMorvekBossSpriteCache& Cache, const FString& DataText, const FString& FramesText, const char* DataName,
               const char* FramesName)
{
    constexpr const char* Consequence = "the boss keeps her 3D figure in the side view";
    if (!FJsonObjectConverter::DataFileTextToUStruct(DataText, &Cache.Data, DataName, Consequence))
    {
        // Drops members converted before the failure, so that readers see plain defaults and not a
        // half-filled mixture.
        Cache.Data = FMorvekBossSpriteData();
        return false;
    }
    if (!FJsonObjectConverter::DataFileTextToUStruct(FramesText, &Cache.Frames, FramesName, Consequence))
    {
        // Data from the first file stays loaded here. FindBossSpriteAttack does not look at
        // bValid, so it can still find entries in a cache that is not valid.
        Cache.Frames = FMorvekBossSpriteFrames();
        return false;
    }
    // Sizes and frame counts below their least are refused, once for each file.
    {
        FDataFileRefusals Refusals(DataName);
        const FMorvekBossSpriteData Defaults;
        // Captures the one Refusals object by reference, so the three props add to the same
        // report. Names are built as paths into the file, such as "Axe.CellWidth" or
        // "Leg.Rows.shin".
        const auto CheckProp = [&Refusals](FMorvekBossSpriteProp& Prop, const FString& Name) {
            for (auto [Value, Member] : {std::pair{&Prop.SheetWidth, "SheetWidth"}, std::pair{&Prop.SheetHeight, "SheetHeight"},
                                         std::pair{&Prop.CellWidth, "CellWidth"}, std::pair{&Prop.CellHeight, "CellHeight"}})
                Refusals.AtLeast(*Value, 0, 0, Name + "." + Member);
            for (auto& [Row, Frames] : Prop.Frames)
                Refusals.AtLeast(Frames, 1, 1, Name + ".Frames." + Row);
            for (auto& [Row, Index] : Prop.Rows)
                Refusals.AtLeast(Index, 0, 0, Name + ".Rows." + Row);
        };
        CheckProp(Cache.Data.Axe, "Axe");
        CheckProp(Cache.Data.Umbrella, "Umbrella");
        CheckProp(Cache.Data.Leg, "Leg");
        Refusals.AtLeast(Cache.Data.LegsPerSide, 1, Defaults.LegsPerSide, "LegsPerSide");
        for (auto& [Anim, Frame] : Cache.Data.StrikeFrames)
            Refusals.AtLeast(Frame, 0, 0, "StrikeFrames." + Anim);
        Refusals.Report(LogMorvekBossSprite);
    }
    {
        FDataFileRefusals Refusals(FramesName);
        const FMorvekBossSpriteFrames Defaults;
        Refusals.AtLeast(Cache.Frames.FrameW, 1, Defaults.FrameW, "FrameW");
        Refusals.AtLeast(Cache.Frames.FrameH, 1, Defaults.FrameH, "FrameH");
        for (FMorvekBossSpriteAnim& Anim : Cache.Frames.Animations)
            Refusals.AtLeast(Anim.Frames, 1, 1, Anim.Name + ".Frames");
        Refusals.Report(LogMorvekBossSprite);
    }
    // A picture rectangle below zero in size or place means nothing; such a cell is not drawn.
    int32 Negative = 0;
    // The bad cell is marked and not erased, because cells are matched to frames by position and
    // removing one would shift the later pictures. Zero sizes pass, and so do negative OffX and
    // OffY, which are places in the canvas and not on the page.
    for (FMorvekBossSpriteAnim& Anim : Cache.Frames.Animations)
        for (FMorvekBossSpriteCell& Cell : Anim.Cells)
            if (Cell.W < 0 || Cell.H < 0 || Cell.X < 0 || Cell.Y < 0)
            {
                Cell.Page = -1;
                ++Negative;
            }
    if (Negative > 0)
        UE_LOG(LogMorvekBossSprite, Warning, "%s: %d cells have a negative size or place and are not drawn", FramesName, Negative);
    // With a repeated name the last animation wins; the earlier one stays in the array but can no
    // longer be found by name. Keys ignore case, so "Idle" and "idle" count as a repeat.
    for (size_t I = 0; I < Cache.Frames.Animations.size(); ++I)
        Cache.AnimIndex[Cache.Frames.Animations[I].Name] = int32(I);
    // "idle" is required because it is what a step with an unknown animation name falls back to.
    Cache.bValid = !Cache.Frames.Animations.empty() && !Cache.Frames.Pages.empty() && Cache.AnimIndex.count("idle") > 0;
    if (!Cache.bValid)
        UE_LOG(LogMorvekBossSprite, Warning, "%s has no animation \"idle\" or no page; the boss keeps her 3D figure in the side view",
               FramesName);
    return Cache.bValid;
}

// A plain number: optional sign, digits, at most one point (and at least one digit).
bool ParsePlainNumber(const FString& Text, float& Out)
{
    // The text is checked by hand first because strtof alone would take "1e3", "inf" or the front
    // part of "1.2.3". Here "-.5" and "5." pass, while "." and "+" fail for want of a digit. Out
    // is written only on success.
    size_t I = 0;
    if (I < Text.size() && (Text[I] == '+' || Text[I] == '-'))
        ++I;
    bool bDigit = false;
    bool bPoint = false;
    for (; I < Text.size(); ++I)
    {
        const char C = Text[I];
        if (std::isdigit((unsigned char)C))
            bDigit = true;
        else if (C == '.' && !bPoint)
            bPoint = true;
        else
            return false;
    }
    if (!bDigit)
        return false;
    Out = std::strtof(Text.c_str(), nullptr);
    return true;
}
}

int32 FMorvekBossSpriteProp::FindRow(const FString& Name) const
{
    const auto It = Rows.find(Name);
    return It == Rows.end() ? INDEX_NONE : It->second;
}

int32 FMorvekBossSpriteProp::CountFrames(const FString& Name) const
{
    const auto It = Frames.find(Name);
    // A row missing from the map counts as a single still frame, and the result can be used as a
    // divisor.
    return It == Frames.end() ? 1 : std::max(It->second, 1);
}

float FMorvekBossSpriteAnim::FrameSeconds(int32 I) const
{
    // A duration of 0 is allowed and makes FrameAt pass over that frame, unless it is the last one
    // and the time has run out.
    if (I >= 0 && size_t(I) < Durations.size())
        return std::max(Durations[size_t(I)], 0.0f);
    // At 8 fps a frame lasts 0.125 s. The floor of 0.1 keeps an Fps of zero or less from dividing
    // by zero and gives 10 s instead.
    return 1.0f / std::max(Fps, 0.1f);
}

// Walks the frames, taking each one's length off the scaled time until it drops below zero. With
// lengths 0.1, 0.2 and 0.1 s, time 0.65 and speed 1, looping wraps to 0.25, then leaves 0.15 and
// -0.05, so frame 1 is shown.
int32 FMorvekBossSpriteAnim::FrameAt(float Time, bool bLoop, float Speed) const
{
    const int32 N = CountFrames();
    float Total = 0.0f;
    for (int32 I = 0; I < N; ++I)
        Total += FrameSeconds(I);
    float T = std::max(Speed, 0.01f) * std::max(Time, 0.0f);
    // The test of Total matters when every duration is 0, as fmod by zero gives NaN.
    if (bLoop && Total > 0.0f)
        T = std::fmod(T, Total);
    for (int32 I = 0; I < N; ++I)
    {
        T -= FrameSeconds(I);
        if (T < 0.0f)
            return I;
    }
    // Time past the end of a run that does not loop holds the last frame.
    return N - 1;
}

FMorvekBossSpriteCache& GetBossSpriteCache()
{
    static FMorvekBossSpriteCache Cache;
    return Cache;
}

void LoadBossSpriteData()
{
    FMorvekBossSpriteCache& Cache = GetBossSpriteCache();
    if (Cache.bLoadTried)
        return;
    // Set before reading, so a failed load is not tried again on later calls.
    Cache.bLoadTried = true;
    ResetCache(Cache);

    const FString DataPath = FPaths::Combine(FPaths::ProjectContentDir(), DataFile);
    const FString FramesPath = FPaths::Combine(FPaths::ProjectContentDir(), FramesFile);
    FString DataText;
    FString FramesText;
    if (!FFileHelper::LoadFileToString(DataText, DataPath))
    {
        UE_LOG(LogMorvekBossSprite, Warning, "%s cannot be read; the boss keeps her 3D figure in the side view", DataPath.c_str());
        return;
    }
    if (!FFileHelper::LoadFileToString(FramesText, FramesPath))
    {
        UE_LOG(LogMorvekBossSprite, Warning, "%s cannot be read; the boss keeps her 3D figure in the side view", FramesPath.c_str());
        return;
    }
    FillCache(Cache, DataText, FramesText, DataPath.c_str(), FramesPath.c_str());
}

bool LoadBossSpriteDataFromText(const FString& DataText, const FString& FramesText)
{
    FMorvekBossSpriteCache& Cache = GetBossSpriteCache();
    // Marks the load as tried, so a later LoadBossSpriteData leaves these texts in place.
    Cache.bLoadTried = true;
    ResetCache(Cache);
    return FillCache(Cache, DataText, FramesText, DataFile, FramesFile);
}

const FMorvekBossSpriteAnim* FindBossSpriteAnim(const FString& Name)
{
    const FMorvekBossSpriteCache& Cache = GetBossSpriteCache();
    const auto It = Cache.AnimIndex.find(Name);
    // The range check guards against an index that no longer matches the array, as the cache can
    // be changed by whoever holds its reference.
    if (It == Cache.AnimIndex.end() || It->second < 0 || size_t(It->second) >= Cache.Frames.Animations.size())
        return nullptr;
    return &Cache.Frames.Animations[size_t(It->second)];
}

const FMorvekBossSpriteAttack* FindBossSpriteAttack(const FString& AttackID)
{
    const FMorvekBossSpriteCache& Cache = GetBossSpriteCache();
    const auto It = Cache.Data.Attacks.find(AttackID);
    // An entry without steps is treated like a missing one, so GetBossSpriteAttackSource answers
    // "fallback" for both.
    return It != Cache.Data.Attacks.end() && !It->second.Steps.empty() ? &It->second : nullptr;
}

float ParseSpriteTime(const FString& Text, const FAttackTiming& Row, float EndSeconds, float FallbackSeconds)
{
    const FString Trimmed = Str::Trim(Text);
    if (Trimmed.empty())
        return FallbackSeconds;
    FString Base = Trimmed;
    float Offset = 0.0f;
    // Looks from the right for the sign that starts an offset and stops before index 0, so the
    // sign of a plain "-0.2" stays with its number. "hit1-0.05" splits into "hit1" and -0.05; with
    // that hit at 0.9 s the result is 0.85.
    for (size_t I = Trimmed.size() - 1; I >= 1; --I)
        if (Trimmed[I] == '+' || Trimmed[I] == '-')
        {
            Offset = Str::ToFloat(std::string_view(Trimmed).substr(I));
            Base = Str::Trim(std::string_view(Trimmed).substr(0, I));
            break;
        }

    float Seconds = FallbackSeconds;
    float Number = 0.0f;
    if (Str::EqualsIgnoreCase(Base, "start"))
        Seconds = 0.0f;
    else if (Str::EqualsIgnoreCase(Base, "end"))
        Seconds = EndSeconds;
    else if (Str::EqualsIgnoreCase(Base, "lock"))
        Seconds = Row.WindupSeconds;
    else if (Str::StartsWith(Base, "tail:", true))
    {
        // The tail runs from the last hit, or from the end of the windup if that is later or there
        // are no hits, to EndSeconds. With the last hit at 1.2 and the end at 2.0, "tail:0.5"
        // gives 1.2 + 0.5 * 0.8 = 1.6. Taking the smaller of Last and EndSeconds keeps the tail's
        // length from going negative.
        float Last = Row.WindupSeconds;
        for (const FAttackHit& Hit : Row.Hits)
            Last = std::max(Last, Hit.TimeSeconds);
        const float M = std::min(Last, EndSeconds);
        Seconds = M + Str::ToFloat(std::string_view(Base).substr(5)) * (EndSeconds - M);
    }
    else if (Base.size() > 3 && Str::StartsWith(Base, "hit", true) &&
             std::all_of(Base.begin() + 3, Base.end(), [](char C) { return std::isdigit((unsigned char)C) != 0; }))
    {
        // Hits count from 0. A number past the list takes the last hit, and so does one too long
        // for the type, since strtoll then returns its largest value. A row without hits uses the
        // windup's end.
        const long long N = std::strtoll(Base.c_str() + 3, nullptr, 10);
        if (Row.Hits.empty())
            Seconds = Row.WindupSeconds;
        else if (N >= 0 && size_t(N) < Row.Hits.size())
            Seconds = Row.Hits[size_t(N)].TimeSeconds;
        else
            Seconds = Row.Hits.back().TimeSeconds;
    }
    else if (ParsePlainNumber(Base, Number))
        Seconds = Number;
    else
        return FallbackSeconds + Offset;
    // Not clamped to the row: "start-0.1" gives -0.1. An unknown word also keeps its offset, added
    // to the fallback.
    return Seconds + Offset;
}

FString GetBossSpriteAttackSource(const FAttackTiming& Row)
{
    if (const FMorvekBossSpriteAttack* Attack = FindBossSpriteAttack(Row.AttackID))
        return Attack->Source.empty() ? FString("own") : Attack->Source;
    return "fallback";
}
