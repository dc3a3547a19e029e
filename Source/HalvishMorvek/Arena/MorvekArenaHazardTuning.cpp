/*
 * Supplies the arena hazards' numbers in two layers: defaults written in code, then a JSON text
 * read over them. MakeCodeDefaults fills in what the member initialisers leave empty or equal for
 * all hazards, and ParseOver takes such a record as Base, repairs short lists and bad counts, and
 * hands over the result only once the text has been accepted. The default lists serve both steps,
 * so a repaired list equals the one the code defaults would have given.
 */
#include "Arena/MorvekArenaHazardTuning.h"

#include "Json/DataFileRefusals.h"
#include "Json/Json.h"
#include "Json/JsonObjectConverter.h"

DEFINE_LOG_CATEGORY_STATIC(LogMorvekArenaHazards);

MORVEK_IMPLEMENT_STRUCT(FMorvekArenaStrikeRow)
{
    MORVEK_PROPERTY(AttackID);
    MORVEK_PROPERTY(AttackName);
    MORVEK_PROPERTY(Parryable);
    MORVEK_PROPERTY(DamageHP);
    MORVEK_PROPERTY(GhostFraction);
    MORVEK_PROPERTY(GuardMultiplier);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekArenaClawTuning)
{
    MORVEK_PROPERTY(ArmLengthCm);
    MORVEK_PROPERTY(CrossScale);
    MORVEK_PROPERTY(BaseRadiusCm);
    MORVEK_PROPERTY(FarAnglesDegrees);
    MORVEK_PROPERTY(RimClearCm);
    MORVEK_PROPERTY(FingerLengthCm);
    MORVEK_PROPERTY(ClawLengthCm);
    MORVEK_PROPERTY(IdleHeightCm);
    MORVEK_PROPERTY(IdleSwayDegrees);
    MORVEK_PROPERTY(IdleSwaySeconds);
    MORVEK_PROPERTY(NearRiseSeconds);
    MORVEK_PROPERTY(EmergeAtBossHealthFraction);
    MORVEK_PROPERTY(EmergeRiseSeconds);
    MORVEK_PROPERTY(EmergeStaggerSeconds);
    MORVEK_PROPERTY(EmergeHoldSeconds);
    MORVEK_PROPERTY(StandFromTipCm);
    MORVEK_PROPERTY(StandCurlAfterCm);
    MORVEK_PROPERTY(StandCurlDegrees);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekArenaSlamTuning)
{
    MORVEK_PROPERTY(Strike);
    MORVEK_PROPERTY(WarnSeconds);
    MORVEK_PROPERTY(StaggerSeconds);
    MORVEK_PROPERTY(FallSeconds);
    MORVEK_PROPERTY(HoldSeconds);
    MORVEK_PROPERTY(LiftSeconds);
    MORVEK_PROPERTY(TopHeightsCm);
    MORVEK_PROPERTY(SpacingCm);
    MORVEK_PROPERTY(LeadCm);
    MORVEK_PROPERTY(BounceSeconds);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekArenaWaveTuning)
{
    MORVEK_PROPERTY(Strike);
    MORVEK_PROPERTY(ClawDownSeconds);
    MORVEK_PROPERTY(WarnSeconds);
    MORVEK_PROPERTY(SpeedCmPerSecond);
    MORVEK_PROPERTY(HeightCm);
    MORVEK_PROPERTY(CrestHeightCm);
    MORVEK_PROPERTY(ThicknessCm);
    MORVEK_PROPERTY(StripDelaysSeconds);
    MORVEK_PROPERTY(CollapseStepSeconds);
    MORVEK_PROPERTY(FloodHurtSeconds);
    MORVEK_PROPERTY(FloodDrainSeconds);
    MORVEK_PROPERTY(LiftSeconds);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekArenaBarrageTuning)
{
    MORVEK_PROPERTY(Strike);
    MORVEK_PROPERTY(Strikes);
    MORVEK_PROPERTY(MarkSeconds);
    MORVEK_PROPERTY(IntervalSeconds);
    MORVEK_PROPERTY(FallSeconds);
    MORVEK_PROPERTY(StuckSeconds);
    MORVEK_PROPERTY(WithdrawSeconds);
    MORVEK_PROPERTY(RadiusCm);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekArenaDivideTuning)
{
    MORVEK_PROPERTY(Strike);
    MORVEK_PROPERTY(Rounds);
    MORVEK_PROPERTY(WarnSeconds);
    MORVEK_PROPERTY(RiseSeconds);
    MORVEK_PROPERTY(HoldSeconds);
    MORVEK_PROPERTY(FallSeconds);
    MORVEK_PROPERTY(RestSeconds);
    MORVEK_PROPERTY(LevelCm);
    MORVEK_PROPERTY(ChannelHalfWidthCm);
    MORVEK_PROPERTY(ChannelDistanceCm);
    MORVEK_PROPERTY(WallCm);
}

MORVEK_IMPLEMENT_STRUCT(FMorvekArenaHazardTuning)
{
    MORVEK_PROPERTY(Claws);
    MORVEK_PROPERTY(ClawSlam);
    MORVEK_PROPERTY(Wave);
    MORVEK_PROPERTY(ClawBarrage);
    MORVEK_PROPERTY(TidalDivide);
}

namespace
{
// Four far angles, each paired with a near arm at 360 - a, so 235 goes with 125. These lists are
// built during static initialisation, so code that runs that early in another source file may
// still find them empty.
const std::vector<float> DefaultFarAngles = {235.0f, 255.0f, 285.0f, 305.0f};
const std::vector<float> DefaultTopHeights = {100.0f, 205.0f, 310.0f};
const std::vector<float> DefaultStripDelays = {0.0f, 1.1f, 2.2f};

void SetStrike(FMorvekArenaStrikeRow& Row, const char* ID, const char* Name)
{
    Row.AttackID = ID;
    Row.AttackName = Name;
}
}

FMorvekArenaHazardTuning FMorvekArenaHazardTuning::MakeCodeDefaults()
{
    FMorvekArenaHazardTuning T;
    T.Claws.FarAnglesDegrees = DefaultFarAngles;
    T.ClawSlam.TopHeightsCm = DefaultTopHeights;
    T.Wave.StripDelaysSeconds = DefaultStripDelays;
    SetStrike(T.ClawSlam.Strike, "arena_claw_slam", "Claw Slam");
    SetStrike(T.Wave.Strike, "arena_wave", "The Tide");
    SetStrike(T.ClawBarrage.Strike, "arena_claw_barrage", "Claw Barrage");
    SetStrike(T.TidalDivide.Strike, "arena_tidal_divide", "Tidal Divide");
    // Only values that differ from the row's own defaults are set from here on; the barrage keeps
    // 1.0 damage and stays parryable.
    T.ClawSlam.Strike.DamageHP = 1.5f;
    T.Wave.Strike.Parryable = false;
    T.Wave.Strike.DamageHP = 2.0f;
    T.TidalDivide.Strike.Parryable = false;
    T.TidalDivide.Strike.DamageHP = 1.5f;
    return T;
}

bool FMorvekArenaHazardTuning::ParseOver(const FString& Text, const FMorvekArenaHazardTuning& Base, FMorvekArenaHazardTuning& Out,
                                         const FString& SourceName)
{
    // All work happens on a copy. A text that fails halfway leaves Out as it was, and Base and Out
    // may be the same object.
    FMorvekArenaHazardTuning Copy = Base;
    if (!FJsonObjectConverter::DataFileTextToUStruct(Text, &Copy, SourceName, "the code defaults are kept"))
        return false;
    // One angle is enough here, since each entry simply builds its own pair of arms.
    if (Copy.Claws.FarAnglesDegrees.empty())
        Copy.Claws.FarAnglesDegrees = DefaultFarAngles;
    // The slam reads a height for claws 0, 1 and 2, so a shorter list is replaced whole, not
    // padded: {120, 240} becomes {100, 205, 310}. Longer lists are kept.
    if (Copy.ClawSlam.TopHeightsCm.size() < 3)
        Copy.ClawSlam.TopHeightsCm = DefaultTopHeights;
    if (Copy.Wave.StripDelaysSeconds.size() < 3)
        Copy.Wave.StripDelaysSeconds = DefaultStripDelays;
    // A barrage without strikes or a divide without rounds would start and end at once.
    FDataFileRefusals Refusals(SourceName);
    // Base's count is passed along as the replacement value, so Base must still be intact here.
    // That is why Out, which may be the same object, is written only after these checks.
    Refusals.AtLeast(Copy.ClawBarrage.Strikes, 1, Base.ClawBarrage.Strikes, "ClawBarrage.Strikes");
    Refusals.AtLeast(Copy.TidalDivide.Rounds, 1, Base.TidalDivide.Rounds, "TidalDivide.Rounds");
    Refusals.Report(LogMorvekArenaHazards, "the code defaults stand in");
    Out = std::move(Copy);
    return true;
}
