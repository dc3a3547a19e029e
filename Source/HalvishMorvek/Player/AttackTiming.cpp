/*
 * Registers the attack data structures' fields by name and works out how long a row lasts. The
 * three functions build on each other: a hit's active time feeds the row's end, and the end plus
 * recovery gives the total. They only read the row and keep no state, but they expect the values
 * as they stand after reading, with the hits already filled in.
 */
#include "Player/AttackTiming.h"

#include <algorithm>

// These names are also the keys of the data file, so renaming a field cuts it off from existing
// rows, and its default then stands without notice. The same holds for the lists below.
MORVEK_IMPLEMENT_STRUCT(FAttackHit)
{
    MORVEK_PROPERTY(Name);
    MORVEK_PROPERTY(TimeSeconds);
    MORVEK_PROPERTY(ActiveSeconds);
    MORVEK_PROPERTY(Shape);
    MORVEK_PROPERTY(Motion);
    MORVEK_PROPERTY(Weapon);
    MORVEK_PROPERTY(Parryable);
    MORVEK_PROPERTY(StaggerOnPerfect);
    MORVEK_PROPERTY(DamageHP);
    MORVEK_PROPERTY(GhostFraction);
    MORVEK_PROPERTY(GuardMultiplier);
    MORVEK_PROPERTY(PostureGain);
    MORVEK_PROPERTY(RangeCm);
    MORVEK_PROPERTY(ConeDegrees);
    MORVEK_PROPERTY(HeightCm);
    MORVEK_PROPERTY(JumpClearCm);
    MORVEK_PROPERTY(TrackPlayer);
    MORVEK_PROPERTY(OffsetCm);
    MORVEK_PROPERTY(MaxOffsetCm);
    MORVEK_PROPERTY(RadiusCm);
    MORVEK_PROPERTY(CenterOnHit);
    MORVEK_PROPERTY(RingMaxRadiusCm);
    MORVEK_PROPERTY(RingSpeedCmPerSec);
    MORVEK_PROPERTY(RingThicknessCm);
    MORVEK_PROPERTY(TelegraphSeconds);
    MORVEK_PROPERTY(AimLockSeconds);
    MORVEK_PROPERTY(WindupCue);
    MORVEK_PROPERTY(ImpactCue);
    MORVEK_PROPERTY(Follow);
    MORVEK_PROPERTY(CenterOnMove);
    MORVEK_PROPERTY(TravelCm);
    MORVEK_PROPERTY(TravelSeconds);
    MORVEK_PROPERTY(TravelReturn);
    MORVEK_PROPERTY(TravelAngleDegrees);
    MORVEK_PROPERTY(Projectile);
    MORVEK_PROPERTY(TravelCurveCm);
    MORVEK_PROPERTY(TravelPastCm);
    MORVEK_PROPERTY(FlyCue);
    MORVEK_PROPERTY(TopCrossing);
    MORVEK_PROPERTY(Look);
    MORVEK_PROPERTY(Water);
    MORVEK_PROPERTY(Feint);
    MORVEK_PROPERTY(StickSeconds);
}

// Only TimeSeconds and DurationSeconds count towards the row's length; SpeedCmPerSec,
// CrouchSeconds and the distances do not enter it.
MORVEK_IMPLEMENT_STRUCT(FAttackMove)
{
    MORVEK_PROPERTY(Name);
    MORVEK_PROPERTY(TimeSeconds);
    MORVEK_PROPERTY(DurationSeconds);
    MORVEK_PROPERTY(Target);
    MORVEK_PROPERTY(DistanceCm);
    MORVEK_PROPERTY(StopShortCm);
    MORVEK_PROPERTY(Arc);
    MORVEK_PROPERTY(HeightCm);
    MORVEK_PROPERTY(TrackPlayer);
    MORVEK_PROPERTY(SpeedCmPerSec);
    MORVEK_PROPERTY(Blink);
    MORVEK_PROPERTY(CrouchSeconds);
    MORVEK_PROPERTY(Ease);
    MORVEK_PROPERTY(Streak);
    MORVEK_PROPERTY(StartCue);
    MORVEK_PROPERTY(EndCue);
}

// A cue does not lengthen its row. One timed after the last hit, move and umbrella flight lies
// beyond the end that GetAttackEndSeconds reports.
MORVEK_IMPLEMENT_STRUCT(FAttackCue)
{
    MORVEK_PROPERTY(TimeSeconds);
    MORVEK_PROPERTY(Cue);
    MORVEK_PROPERTY(Ring);
}

MORVEK_IMPLEMENT_STRUCT(FAttackPoseKey)
{
    MORVEK_PROPERTY(TimeSeconds);
    MORVEK_PROPERTY(Pose);
}

MORVEK_IMPLEMENT_STRUCT(FUmbrellaPose)
{
    MORVEK_PROPERTY(ForwardCm);
    MORVEK_PROPERTY(RightCm);
    MORVEK_PROPERTY(UpCm);
    MORVEK_PROPERTY(TiltDegrees);
    MORVEK_PROPERTY(Open);
    MORVEK_PROPERTY(Size);
    MORVEK_PROPERTY(SpinDegreesPerSec);
    MORVEK_PROPERTY(Figure);
    MORVEK_PROPERTY(FigureLiftCm);
    MORVEK_PROPERTY(SpinFigure);
    MORVEK_PROPERTY(Untouchable);
    MORVEK_PROPERTY(ArmsOut);
    MORVEK_PROPERTY(BlendSeconds);
}

// The times from StartSeconds to ReturnSeconds are added up as consecutive stages, so lengthening
// one of them also lengthens the row.
MORVEK_IMPLEMENT_STRUCT(FUmbrellaTop)
{
    MORVEK_PROPERTY(Enabled);
    MORVEK_PROPERTY(StartSeconds);
    MORVEK_PROPERTY(WindUpSeconds);
    MORVEK_PROPERTY(TravelSeconds);
    MORVEK_PROPERTY(ReturnSeconds);
    MORVEK_PROPERTY(LaunchCm);
    MORVEK_PROPERTY(SpeedCmPerSec);
    MORVEK_PROPERTY(AccelCmPerSec2);
    MORVEK_PROPERTY(WallMarginCm);
    MORVEK_PROPERTY(AimBias);
    MORVEK_PROPERTY(LeanDegrees);
    MORVEK_PROPERTY(Size);
    MORVEK_PROPERTY(SpinDegreesPerSec);
    MORVEK_PROPERTY(GoCue);
    MORVEK_PROPERTY(BounceCue);
    MORVEK_PROPERTY(RollCue);
    MORVEK_PROPERTY(RollCueSeconds);
    MORVEK_PROPERTY(CatchCue);
}

// The throw times follow from Count, FirstSeconds and EverySeconds, and none of these is part of
// the row's computed end.
MORVEK_IMPLEMENT_STRUCT(FAttackBrood)
{
    MORVEK_PROPERTY(Count);
    MORVEK_PROPERTY(FirstSeconds);
    MORVEK_PROPERTY(EverySeconds);
    MORVEK_PROPERTY(ThrowCm);
    MORVEK_PROPERTY(DropCue);
}

// EndSeconds is a time on the attack clock, not a duration, and the row's computed end does not
// take it into account.
MORVEK_IMPLEMENT_STRUCT(FAttackDome)
{
    MORVEK_PROPERTY(Enabled);
    MORVEK_PROPERTY(StartSeconds);
    MORVEK_PROPERTY(EndSeconds);
    MORVEK_PROPERTY(RadiusCm);
    MORVEK_PROPERTY(RiseSeconds);
    MORVEK_PROPERTY(Solid);
    MORVEK_PROPERTY(PulseCue);
    MORVEK_PROPERTY(RiseCue);
    MORVEK_PROPERTY(BreakCue);
}

// HitIndex, ExtraPerfectWindowSeconds and Segments are left out on purpose of this list: code sets
// them on strikes and expanded rows, and they are not keys of the file.
MORVEK_IMPLEMENT_STRUCT(FAttackTiming)
{
    MORVEK_PROPERTY(AttackID);
    MORVEK_PROPERTY(AttackName);
    MORVEK_PROPERTY(WindupSeconds);
    MORVEK_PROPERTY(ActiveSeconds);
    MORVEK_PROPERTY(RecoverySeconds);
    MORVEK_PROPERTY(Parryable);
    MORVEK_PROPERTY(FacingConeDegrees);
    MORVEK_PROPERTY(BaseDamageHP);
    MORVEK_PROPERTY(GhostFraction);
    MORVEK_PROPERTY(GuardMultiplier);
    MORVEK_PROPERTY(AllowedRealityModes);
    MORVEK_PROPERTY(RequiresWeakpoint);
    MORVEK_PROPERTY(MinBossHealthPercent);
    MORVEK_PROPERTY(Weight);
    MORVEK_PROPERTY(OnSuccessfulParryPostureGain);
    MORVEK_PROPERTY(Kind);
    MORVEK_PROPERTY(Hits);
    MORVEK_PROPERTY(Cues);
    MORVEK_PROPERTY(EventCues);
    MORVEK_PROPERTY(PunishOnCleanDefense);
    MORVEK_PROPERTY(PunishSeconds);
    MORVEK_PROPERTY(DirectorOnly);
    MORVEK_PROPERTY(DrawWarningShapes);
    MORVEK_PROPERTY(ReflectionLeadSeconds);
    MORVEK_PROPERTY(GlintStartSeconds);
    MORVEK_PROPERTY(GlintEndSeconds);
    MORVEK_PROPERTY(GlintOffsetCm);
    MORVEK_PROPERTY(GlintStaggerSeconds);
    MORVEK_PROPERTY(ShieldHoldSeconds);
    MORVEK_PROPERTY(SeamHalfAngleDegrees);
    MORVEK_PROPERTY(SeamStaggerSeconds);
    MORVEK_PROPERTY(HoldBeforeImpactSeconds);
    MORVEK_PROPERTY(HoldMaxSeconds);
    MORVEK_PROPERTY(HoldBreakPostureGain);
    MORVEK_PROPERTY(Sequence);
    MORVEK_PROPERTY(SequenceGapSeconds);
    MORVEK_PROPERTY(SequenceWeapon);
    MORVEK_PROPERTY(SequenceLeadSeconds);
    MORVEK_PROPERTY(ForceReality);
    MORVEK_PROPERTY(Moves);
    MORVEK_PROPERTY(Umbrella);
    MORVEK_PROPERTY(Top);
    MORVEK_PROPERTY(Brood);
    MORVEK_PROPERTY(Line);
    MORVEK_PROPERTY(LineSeconds);
    MORVEK_PROPERTY(LegsOutSeconds);
    MORVEK_PROPERTY(CameraWiden);
    MORVEK_PROPERTY(CameraLowCm);
    MORVEK_PROPERTY(CameraTiltDegrees);
    MORVEK_PROPERTY(CameraFromSeconds);
    MORVEK_PROPERTY(CameraToSeconds);
    MORVEK_PROPERTY(ShieldAllRound);
    MORVEK_PROPERTY(SnapReality);
    MORVEK_PROPERTY(SnapSeconds);
    MORVEK_PROPERTY(Giant);
    MORVEK_PROPERTY(GiantWorld);
    MORVEK_PROPERTY(ParryStaggerSeconds);
    MORVEK_PROPERTY(ParryPrompt);
    MORVEK_PROPERTY(CameraShoulder);
    MORVEK_PROPERTY(SideOn3D);
    MORVEK_PROPERTY(Hazard);
    MORVEK_PROPERTY(HazardMaxSeconds);
    MORVEK_PROPERTY(HazardHoldSeconds);
    MORVEK_PROPERTY(FallbackAttackID);
    MORVEK_PROPERTY(HazardThen);
    MORVEK_PROPERTY(HazardSeconds);
    MORVEK_PROPERTY(RequiresHazard);
    MORVEK_PROPERTY(ThenAttackIDs);
    MORVEK_PROPERTY(SnapCut);
    MORVEK_PROPERTY(Camera);
    MORVEK_PROPERTY(RequiresLegs);
    MORVEK_PROPERTY(Only3D);
    MORVEK_PROPERTY(Dome);
    MORVEK_PROPERTY(Stage);
    MORVEK_PROPERTY(SequenceCuePrefix);
}

MORVEK_IMPLEMENT_STRUCT(FBossPhase)
{
    MORVEK_PROPERTY(Name);
    MORVEK_PROPERTY(MinHealthPercent);
    MORVEK_PROPERTY(Attacks);
    MORVEK_PROPERTY(EntryAttack);
    MORVEK_PROPERTY(Cue);
    MORVEK_PROPERTY(IdleSeconds);
}

// For ArenaRadius, BossMaxHP and IdleSeconds the default of 0 means the boss keeps its own value,
// so 0 cannot be used as a real setting.
MORVEK_IMPLEMENT_STRUCT(FBossFightSettings)
{
    MORVEK_PROPERTY(Scene);
    MORVEK_PROPERTY(UsePhaseDirector);
    MORVEK_PROPERTY(FalseVictoryEnding);
    MORVEK_PROPERTY(ChasePlayer);
    MORVEK_PROPERTY(HopAround);
    MORVEK_PROPERTY(ArenaCenterX);
    MORVEK_PROPERTY(ArenaCenterY);
    MORVEK_PROPERTY(ArenaRadius);
    MORVEK_PROPERTY(BossMaxHP);
    MORVEK_PROPERTY(IdleSeconds);
    MORVEK_PROPERTY(FalseVictoryAttackID);
    MORVEK_PROPERTY(FalseVictoryBeatSeconds);
    MORVEK_PROPERTY(CompleteSceneAfterFalseVictory);
    MORVEK_PROPERTY(StopLoopsOnFalseVictory);
    MORVEK_PROPERTY(StopLoopFadeSeconds);
    MORVEK_PROPERTY(GuaranteedAttacks);
}

// The order of the tests matters: travel is checked first, so a hit with both a "Ring" shape and a
// positive TravelCm lasts for its TravelSeconds.
float GetHitActiveSeconds(const FAttackHit& Hit)
{
    if (Hit.TravelCm > 0.0f)
        return std::max(Hit.TravelSeconds, 0.0f);
    // The ring grows from RadiusCm to its largest radius. The defaults give (900 - 160) / 700,
    // about 1.06 s. A start radius beyond the maximum gives 0, and a speed below 1 counts as 1,
    // which avoids dividing by zero.
    if (Str::EqualsIgnoreCase(Hit.Shape, "Ring"))
        return std::max(Hit.RingMaxRadiusCm - Hit.RadiusCm, 0.0f) / std::max(Hit.RingSpeedCmPerSec, 1.0f);
    return std::max(Hit.ActiveSeconds, 0.0f);
}

// Takes the latest finish among the hits, moves and umbrella flight, which may overlap, so their
// times are compared and not summed. Cues, pose keys, brood and dome are not looked at.
float GetAttackEndSeconds(const FAttackTiming& Row)
{
    float End = Row.Hits.empty() ? Row.WindupSeconds : 0.0f;
    // The last hit in the list need not finish last, so each one is checked. An impact at 1.2 s,
    // active for 0.15 and sticking for 0.5, ends at 1.85. Feints count like other hits.
    for (const FAttackHit& Hit : Row.Hits)
        End = std::max(End, Hit.TimeSeconds + GetHitActiveSeconds(Hit) + std::max(Hit.StickSeconds, 0.0f));
    // A move can outlast the final hit, such as a retreat after the blow. A negative duration
    // counts as none, so the move still counts up to its start.
    for (const FAttackMove& Move : Row.Moves)
        End = std::max(End, Move.TimeSeconds + std::max(Move.DurationSeconds, 0.0f));
    // Skipped unless enabled, because the default stage times alone come to 1.3 + 6 + 1.1 = 8.4 s
    // and would stretch ordinary rows.
    if (Row.Top.Enabled)
        End = std::max(End, Row.Top.StartSeconds + Row.Top.WindUpSeconds + Row.Top.TravelSeconds + Row.Top.ReturnSeconds);
    return End;
}

float GetAttackTotalSeconds(const FAttackTiming& Row)
{
    // Hits and moves are ignored for these kinds: wind-up 0.85 and recovery 0.7 give 1.55 s
    // whatever the row contains. Callers cannot take this as the moment when such a row really
    // ends.
    if (Str::EqualsIgnoreCase(Row.Kind, "ShellShield") || Str::EqualsIgnoreCase(Row.Kind, "Hazard"))
        return Row.WindupSeconds + Row.RecoverySeconds;
    // Recovery starts after the latest part has finished, so an end at 1.85 s with the default
    // recovery of 0.7 gives 2.55 s.
    return GetAttackEndSeconds(Row) + Row.RecoverySeconds;
}
