#pragma once
// One attack row of the boss (FAttackTiming) and its parts. A row is also the "strike" every
// attacker hands to the player's defence: a copy of the row carrying the values of one hit.
//
// Field names are the JSON keys of Data/attack_timing.json; defaults are set here so that a key the
// file leaves out keeps them. Times (…Seconds) are seconds on the attack clock (0 = the row
// started), lengths (…Cm) centimetres, angles (…Degrees) degrees. Keyword fields are compared
// without regard to case; an empty keyword means none. A negative value on a hit (-1) means "take
// the row's value", filled in when the file is read. All parts are plain values, copied whole.

#include "CoreMinimal.h"

#include <map>
#include <vector>

// Keys of a row's event-cue map compare without regard to case ("glintstruck" finds "GlintStruck").
struct FAttackEventKeyLess
{
    bool operator()(const FString& A, const FString& B) const { return Str::CompareIgnoreCase(A, B) < 0; }
};

// One hit of a row.
struct FAttackHit
{
    MORVEK_STRUCT(FAttackHit)

    FString Name;                     // empty becomes "hit%d" (from 1) when read
    float TimeSeconds = 0.0f;         // impact
    float ActiveSeconds = 0.15f;      // dangerous after impact (fan and circle)
    FString Shape = TEXT("Fan");      // "Fan", "Circle", "Ring"; travelling when TravelCm > 0
    FString Motion;                   // "Sweep", "Overhead", "None"; empty: from the shape
    FString Weapon;                   // "AxeRight", "AxeLeft", "Fork"
    bool Parryable = true;
    bool StaggerOnPerfect = true;
    float DamageHP = -1.0f;           // before the boss's damage scale; <0: the row's BaseDamageHP
    float GhostFraction = -1.0f;      // <0: the row's
    float GuardMultiplier = -1.0f;    // <0: the row's
    float PostureGain = -1.0f;        // <0: the row's OnSuccessfulParryPostureGain
    float RangeCm = 0.0f;             // fan reach; <=0: the boss's AttackRange
    float ConeDegrees = 0.0f;         // fan full width; <=0: the row's FacingConeDegrees
    float HeightCm = 110.0f;          // warning volume height; thrown weapon flight height
    float JumpClearCm = 0.0f;         // >0: feet this far above the boss's feet jump the hit
    bool TrackPlayer = false;
    float OffsetCm = 0.0f;            // centre ahead of the boss
    float MaxOffsetCm = 0.0f;         // tracked offset limit; <=0: the boss's AttackRange
    float RadiusCm = 160.0f;          // circle radius, ring start radius, travelling hit radius
    FString CenterOnHit;              // an earlier hit whose centre this one uses
    float RingMaxRadiusCm = 900.0f;
    float RingSpeedCmPerSec = 700.0f;
    float RingThicknessCm = 60.0f;
    float TelegraphSeconds = 0.0f;    // warning lead; <=0: from the previous impact (set when read)
    float AimLockSeconds = -1.0f;     // <0: the boss's default lock
    FString WindupCue;
    FString ImpactCue;
    FString Follow;                   // "Boss", "Umbrella"
    FString CenterOnMove;
    float TravelCm = 0.0f;
    float TravelSeconds = 1.0f;       // with TravelCm > 0 also the active time
    bool TravelReturn = false;
    float TravelAngleDegrees = 0.0f;
    FString Projectile;
    float TravelCurveCm = 0.0f;
    float TravelPastCm = 0.0f;
    FString FlyCue;
    int32 TopCrossing = 1;
    int32 Look = -1;                  // effect style set at impact; <0 leaves it
    bool Water = false;
    bool Feint = false;               // never strikes: cancelled at impact
    float StickSeconds = 0.0f;        // thrown weapon stays this long; counts into the row's end
};

// One timed move of the boss.
struct FAttackMove
{
    MORVEK_STRUCT(FAttackMove)

    FString Name;
    float TimeSeconds = 0.0f;
    float DurationSeconds = 0.4f;
    FString Target = TEXT("Toward");  // Toward, Player, Past, Away, Side, SideLeft, SideRight, Far,
                                      // LaneThrough, LaneBack, Center, Stay, Turn
    float DistanceCm = 0.0f;
    float StopShortCm = 0.0f;
    FString Arc;                      // Rise, Fall, Float, Hold; anything else hops
    float HeightCm = 0.0f;
    bool TrackPlayer = false;
    float SpeedCmPerSec = 0.0f;
    bool Blink = false;
    float CrouchSeconds = 0.0f;
    FString Ease;                     // "Linear" or eased
    bool Streak = false;
    FString StartCue;
    FString EndCue;
};

// One timed cue; Ring also shows its time as a warning ring around the boss.
struct FAttackCue
{
    MORVEK_STRUCT(FAttackCue)

    float TimeSeconds = 0.0f;
    FString Cue;                      // empty fires nothing
    bool Ring = false;
};

// One umbrella pose key: the pose in force is the last key whose time has passed.
struct FAttackPoseKey
{
    MORVEK_STRUCT(FAttackPoseKey)

    float TimeSeconds = 0.0f;
    FString Pose;                     // a name in the file's umbrella poses
};

// One named umbrella pose of the file.
struct FUmbrellaPose
{
    MORVEK_STRUCT(FUmbrellaPose)

    float ForwardCm = 0.0f;
    float RightCm = 0.0f;
    float UpCm = 0.0f;
    float TiltDegrees = 0.0f;
    float Open = 1.0f;                // 0..1
    float Size = 1.0f;
    float SpinDegreesPerSec = 0.0f;
    float Figure = 1.0f;              // share of the boss's figure shown, 0..1
    float FigureLiftCm = 0.0f;
    bool SpinFigure = false;
    bool Untouchable = false;         // sword hits are ignored while in force
    float ArmsOut = 0.0f;             // 0..1
    float BlendSeconds = 0.25f;
};

// The thrown spinning umbrella of a row.
struct FUmbrellaTop
{
    MORVEK_STRUCT(FUmbrellaTop)

    bool Enabled = false;
    float StartSeconds = 0.0f;
    float WindUpSeconds = 1.3f;
    float TravelSeconds = 6.0f;
    float ReturnSeconds = 1.1f;
    float LaunchCm = 330.0f;
    float SpeedCmPerSec = 1000.0f;
    float AccelCmPerSec2 = 2600.0f;
    float WallMarginCm = 260.0f;
    float AimBias = 0.4f;
    float LeanDegrees = 13.0f;
    float Size = 0.55f;
    float SpinDegreesPerSec = 420.0f;
    FString GoCue;
    FString BounceCue;
    FString RollCue;
    float RollCueSeconds = 0.45f;
    FString CatchCue;
};

// Brood crabs thrown from the umbrella top during a row.
struct FAttackBrood
{
    MORVEK_STRUCT(FAttackBrood)

    int32 Count = 0;                  // 0: none
    float FirstSeconds = 0.5f;
    float EverySeconds = 1.0f;
    float ThrowCm = 280.0f;
    FString DropCue;
};

// The force dome of a row.
struct FAttackDome
{
    MORVEK_STRUCT(FAttackDome)

    bool Enabled = false;
    float StartSeconds = 0.0f;        // raised
    float EndSeconds = 0.0f;          // broken
    float RadiusCm = 650.0f;
    float RiseSeconds = 0.45f;
    bool Solid = true;                // blocks
    FString PulseCue;
    FString RiseCue;
    FString BreakCue;
};

// One part of an expanded sequence row (not in the file).
struct FAttackSegment
{
    FString AttackID;                 // the part's row
    float StartSeconds = 0.0f;        // clock time from which the part's hits count
    int32 FirstHit = 0;               // index in the sequence row's Hits
    int32 HitCount = 0;
};

// One attack row, or the strike of one hit.
struct FAttackTiming
{
    MORVEK_STRUCT(FAttackTiming)

    FString AttackID;                 // identity, matched without regard to case; rows without it are dropped
    FString AttackName;
    float WindupSeconds = 0.85f;      // with hits: the first hit's TimeSeconds (set when read)
    float ActiveSeconds = 0.18f;      // the single strike of a row without hits and moves
    float RecoverySeconds = 0.7f;
    bool Parryable = true;
    float FacingConeDegrees = 60.0f;  // default fan width; above 90 the single strike sweeps
    float BaseDamageHP = 1.0f;
    float GhostFraction = 0.5f;       // share of damage the player can win back
    float GuardMultiplier = 0.4f;     // damage multiplier when guarded
    std::vector<FString> AllowedRealityModes;  // "Side2D", "FirstPerson3D"; empty: both
    bool RequiresWeakpoint = false;
    float MinBossHealthPercent = 0.0f;         // a fraction 0..1 despite the name
    float Weight = 1.0f;
    float OnSuccessfulParryPostureGain = 0.2f;
    FString Kind;                     // ShellShield, TimeHold, Hazard, Beat, Ending; else ordinary
    std::vector<FAttackHit> Hits;     // ordered by TimeSeconds when read
    std::vector<FAttackCue> Cues;     // ordered by TimeSeconds when read
    std::map<FString, FString, FAttackEventKeyLess> EventCues;  // fight event -> this row's cue
    bool PunishOnCleanDefense = false;
    float PunishSeconds = 0.0f;
    bool DirectorOnly = false;
    bool DrawWarningShapes = true;
    float ReflectionLeadSeconds = 0.0f;
    float GlintStartSeconds = 0.0f;
    float GlintEndSeconds = 0.0f;
    float GlintOffsetCm = 210.0f;
    float GlintStaggerSeconds = 2.0f;
    float ShieldHoldSeconds = 10.0f;
    float SeamHalfAngleDegrees = 65.0f;
    float SeamStaggerSeconds = 3.0f;
    float HoldBeforeImpactSeconds = 0.75f;
    float HoldMaxSeconds = 6.0f;
    float HoldBreakPostureGain = 0.15f;
    std::vector<FString> Sequence;    // other rows by AttackID; expanded when read
    float SequenceGapSeconds = 0.6f;
    FString SequenceWeapon;
    float SequenceLeadSeconds = 0.0f;
    FString ForceReality;             // "Side2D", "FirstPerson3D", "Either"
    std::vector<FAttackMove> Moves;
    std::vector<FAttackPoseKey> Umbrella;
    FUmbrellaTop Top;
    FAttackBrood Brood;
    FString Line;                     // dialogue line key said at LineSeconds
    float LineSeconds = 0.0f;
    float LegsOutSeconds = -1.0f;     // <0: never
    float CameraWiden = 0.0f;
    float CameraLowCm = 0.0f;
    float CameraTiltDegrees = 0.0f;
    float CameraFromSeconds = 0.0f;
    float CameraToSeconds = 0.0f;
    bool ShieldAllRound = false;
    FString SnapReality;              // "Side2D", else 3D; empty: no snap
    float SnapSeconds = 0.0f;
    FString Giant;
    FString GiantWorld;
    float ParryStaggerSeconds = 0.0f;
    bool ParryPrompt = false;
    bool CameraShoulder = false;
    bool SideOn3D = false;
    FString Hazard;
    float HazardMaxSeconds = 12.0f;
    float HazardHoldSeconds = 0.0f;
    FString FallbackAttackID;
    FString HazardThen;
    float HazardSeconds = 0.0f;
    bool RequiresHazard = false;
    std::vector<FString> ThenAttackIDs;
    bool SnapCut = false;
    FString Camera;
    bool RequiresLegs = false;
    bool Only3D = false;
    FAttackDome Dome;
    FString Stage;
    FString SequenceCuePrefix;

    // Set by code, not by the file.
    int32 HitIndex = -1;                       // on a strike: the hit of the running row it stands for
    float ExtraPerfectWindowSeconds = -1.0f;   // on a strike: >0 widens the perfect parry to this
    std::vector<FAttackSegment> Segments;      // on an expanded sequence row: one per part
};

// One fight phase: applies from MinHealthPercent (a fraction 0..1) of the boss's health up.
struct FBossPhase
{
    MORVEK_STRUCT(FBossPhase)

    FString Name;                     // a phase without a name is dropped when read
    float MinHealthPercent = 0.0f;
    std::vector<FString> Attacks;     // the rows the phase picks from
    FString EntryAttack;              // started when the phase begins
    FString Cue;                      // fired when the phase begins
    float IdleSeconds = 0.0f;         // <= 0 keeps the boss's
};

// The "fight" settings of the attack data file.
struct FBossFightSettings
{
    MORVEK_STRUCT(FBossFightSettings)

    FString Scene = TEXT("Boss");     // scene in which the fight runs
    bool UsePhaseDirector = true;
    bool FalseVictoryEnding = true;
    bool ChasePlayer = true;
    bool HopAround = true;
    float ArenaCenterX = 0.0f;
    float ArenaCenterY = 0.0f;
    float ArenaRadius = 0.0f;         // > 0 sets the boss's move circle
    float BossMaxHP = 0.0f;           // > 0 replaces the boss's maximum health
    float IdleSeconds = 0.0f;         // > 0 replaces the boss's idle time
    FString FalseVictoryAttackID;
    float FalseVictoryBeatSeconds = 5.0f;
    bool CompleteSceneAfterFalseVictory = true;
    std::vector<FString> StopLoopsOnFalseVictory;
    float StopLoopFadeSeconds = 1.5f;
    std::vector<FString> GuaranteedAttacks;
};

// A hit's active time after impact: the travel time of a travelling hit, the growth time of a
// ring, else its ActiveSeconds (never negative).
[[nodiscard]] float GetHitActiveSeconds(const FAttackHit& Hit);
// The clock time at which everything of the row has ended, recovery not included.
[[nodiscard]] float GetAttackEndSeconds(const FAttackTiming& Row);
// The row's whole length with recovery; shell and hazard rows end on their own conditions, so
// theirs is the wind-up plus recovery.
[[nodiscard]] float GetAttackTotalSeconds(const FAttackTiming& Row);
