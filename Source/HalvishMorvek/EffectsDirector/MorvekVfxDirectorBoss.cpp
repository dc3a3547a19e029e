// The boss's effects, fired on edges of what each boss reports: state changes (stagger burst,
// death), impacts of her hits, her shield going up, her time hold ending, drops of her health (hit
// burst and a warm flash over her meshes), the telegraph of the coming blow, the arcs of her
// blades and the stars over a staggered head. Also the ribbon swept by a blade and the overlay
// setter that the player effects share.

#include "EffectsDirector/MorvekVfxDirector.h"

#include "Effects/MorvekVfxConfig.h"
#include "Effects/MorvekVfxField.h"
#include "Effects/MorvekVfxTuning.h"
#include "Boss/MorvekBossSprite.h"
#include "Player/CombatComponent.h"
#include "Player/MorvekPlayerSprite.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Core/Math/MathUtility.h"
#include "Core/Math/RotationMatrix.h"
#include "Framework/Components/InstancedStaticMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/GameInstanceSubsystem.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

namespace
{
// Paths hold one point more than this. The horizontal path in DrawTelegraph steps by Half / 11,
// which is half this count, so the two numbers must change together.
constexpr int32 TelegraphSegments = 22;

// Alpha replaces the colour's own alpha and is not scaled by K.
FLinearColor Scaled(const FLinearColor& C, float K, float Alpha)
{
    return FLinearColor(C.R * K, C.G * K, C.B * K, Alpha);
}

float SmoothStepRange(float A, float B, float X)
{
    return float(FMath::SmoothStep(A, B, X));
}

FVector TurnAboutVertical(const FVector& V, double Degrees)
{
    return FQuat(FVector(0.0, 0.0, 1.0), FMath::DegreesToRadians(Degrees)).RotateVector(V);
}

// Sets just the start size and colour; the end values stay at the particle's defaults.
FMorvekVfxParticle AxisQuad(const FVector& Location, EMorvekVfxShape Shape, const FVector& Axis, const FVector2D& Size,
                            const FLinearColor& Color)
{
    FMorvekVfxParticle Q;
    Q.Location = Location;
    Q.Shape = Shape;
    Q.Facing = EMorvekVfxFacing::Axis;
    Q.Axis = Axis;
    Q.StartSize = Size;
    Q.StartColor = Color;
    return Q;
}

FMorvekVfxParticle GroundQuad(const FVector& Location, EMorvekVfxShape Shape, const FVector& Axis, double Size,
                              const FLinearColor& Color)
{
    FMorvekVfxParticle Q;
    Q.Location = Location;
    Q.Shape = Shape;
    Q.Facing = EMorvekVfxFacing::Ground;
    Q.Axis = Axis;
    Q.StartSize = FVector2D(Size, Size);
    Q.StartColor = Color;
    return Q;
}
}

// Horizontal words are tested first, so an attack named "Spin Slam" counts as horizontal. Without
// a known word the cone decides: 90 degrees or less is vertical, 120 is horizontal.
bool UMorvekVfxDirector::IsVerticalAttack(const FAttackTiming& Row)
{
    const FString Text = Row.AttackName + " " + Row.AttackID;
    for (const char* Word : {"sweep", "swipe", "horizontal", "spin"})
        if (Str::Contains(Text, Word, true))
            return false;
    for (const char* Word : {"overhead", "slam", "smash", "chop"})
        if (Str::Contains(Text, Word, true))
            return true;
    return Row.FacingConeDegrees <= 90.0f;
}

// OutVertical is left untouched when the result is false.
bool UMorvekVfxDirector::ResolveTelegraphKind(const FString& Kind, const FAttackTiming& Row, bool& OutVertical)
{
    if (Str::EqualsIgnoreCase(Kind, "None"))
        return false;
    if (Str::EqualsIgnoreCase(Kind, "Slam"))
        OutVertical = true;
    else if (Str::EqualsIgnoreCase(Kind, "Sweep"))
        OutVertical = false;
    else
        OutVertical = IsVerticalAttack(Row);
    return true;
}

FString UMorvekVfxDirector::GetTelegraphKind(const FAttackTiming& Row)
{
    UMorvekVfxConfig* Config = GetWorld() ? GetGameInstanceSubsystem<UMorvekVfxConfig>(GetWorld()) : nullptr;
    // An empty kind makes ResolveTelegraphKind fall back to the row's name and cone, so a missing
    // configuration does not hide the telegraph.
    if (!Config)
        return FString();
    if (!Config->bHasAttackTiming)
        Config->ReloadAttackTiming();
    return Config->GetAttackTelegraph(Row.AttackID);
}

// Compares each boss's current report with her track and plays an effect where they differ. Each
// remembered value is overwritten right after its test, so a change fires once.
void UMorvekVfxDirector::TickBossEffects(const FMorvekVfxPlayerView& Player, const std::vector<FMorvekVfxBossView>& Bosses,
                                         float Dt)
{
    // The tuning is current already: the configuration looks at its files once a second, never per frame.
    for (const FMorvekVfxBossView& Boss : Bosses)
    {
        if (!Boss.Boss)
            continue;
        auto Entry = std::find_if(BossTracks.begin(), BossTracks.end(), [&](const FBossTrackEntry& E) { return E.Boss.Get() == Boss.Boss; });
        if (Entry == BossTracks.end())
        {
            BossTracks.push_back({Boss.Boss, FMorvekVfxBossTrack()});
            // Adding an entry may move the vector's storage, so the iterator is taken anew.
            Entry = BossTracks.end() - 1;
        }
        FMorvekVfxBossTrack& Track = Entry->Track;
        if (!Track.bSeen)
        {
            // First sight: nothing that happened before is replayed.
            Track.LastHealth = Boss.Health;
            Track.LastState = Boss.State;
            Track.ImpactGeneration = Boss.ImpactGeneration;
            // The cursor starts behind the impacts already listed, so the loop below skips them.
            Track.ImpactCursor = int32(Boss.Impacts.size());
            Track.bLastShieldUp = Boss.bShieldUp;
            Track.bLastTimeHold = Boss.bTimeHold;
            Track.bSeen = true;
        }
        const FVector L = Boss.Location;
        const float Hh = std::max(Boss.HalfHeight, 40.0f);

        if (Boss.State == Track.LastState)
        {
            Track.StateSeconds += Dt;
        }
        else
        {
            Track.LastState = Boss.State;
            // The clock restarts with each state: the fade-in of the stagger stars and the 0.2 s
            // of arc drawn in recovery are measured from here.
            Track.StateSeconds = 0.0f;
            if (Boss.State == EMorvekVfxBossState::Staggered)
                StaggerBurst(Boss, Hh);
            else if (Boss.State == EMorvekVfxBossState::Dead)
                PlayBossDeath(L, Hh);
        }

        // A new generation means a fresh impact list, so playback starts at its first entry again,
        // even if the same hit indices return.
        if (Boss.ImpactGeneration != Track.ImpactGeneration)
        {
            Track.ImpactGeneration = Boss.ImpactGeneration;
            Track.ImpactCursor = 0;
        }
        // Plays just what was added since the last tick: with the cursor at 1 and three impacts
        // listed, entries 1 and 2 play. This runs before DrawTelegraph, so a hit uses the anchor
        // of the last telegraph drawn.
        for (; Track.ImpactCursor < int32(Boss.Impacts.size()); ++Track.ImpactCursor)
            PlayHitShapeEffect(Boss, Track, Boss.Impacts[size_t(Track.ImpactCursor)]);

        // Subtracting Hh - 4 from her centre puts the wave 4 cm above the ground under her.
        if (Boss.bShieldUp && !Track.bLastShieldUp)
            PlayShockwave(L + Boss.Forward * double(Boss.ShieldDistance) - FVector(0.0, 0.0, Hh - 4.0), 320.0f);
        Track.bLastShieldUp = Boss.bShieldUp;

        if (!Boss.bTimeHold && Track.bLastTimeHold)
            PlayEvade(Player.Pawn);
        Track.bLastTimeHold = Boss.bTimeHold;

        // The small margin ignores rounding noise. Regained health plays nothing and just raises
        // the remembered value.
        if (Boss.Health < Track.LastHealth - 0.0001f)
        {
            FVector D = FVector(Player.Location.X - L.X, Player.Location.Y - L.Y, 0.0);
            // With the player straight above or below her there is no horizontal direction to
            // normalise, so the point behind her is used.
            if (D.Size() < 0.0001)
                D = -Boss.Forward;
            else
                D = D.GetSafeNormal();
            const double Radius = FMath::Clamp(double(Boss.CollisionRadius), 20.0, 150.0);
            // The burst sits on the side of her body that faces the player, near the player's
            // height. With her at X 0, the player at X 300 and a radius of 60, it appears at X 60.
            const FVector C(L.X + D.X * Radius, L.Y + D.Y * Radius, Player.Location.Z + 20.0 + Radius * D.Z);
            PlayBossHit(Boss.Boss, C, D);
            // Zero marks a new flash; UpdateBossFlash, further down in the same tick, recognises
            // it and puts the overlay on. A hit during a running flash restarts it.
            Track.FlashSeconds = 0.0f;
            const int32 Combo = Player.Combat ? Player.Combat->ComboIndex : 0;
            Track.FlashStrength = Combo == 2 ? 1.0f : 0.75f;
        }
        Track.LastHealth = Boss.Health;

        // Cleared each tick, so the count is 0 in states that draw no telegraph.
        Track.TelegraphQuadsShown = 0;
        if (Boss.State == EMorvekVfxBossState::Windup || Boss.State == EMorvekVfxBossState::Active)
            DrawTelegraph(Boss, Track, SideWeight);
        if (Boss.State == EMorvekVfxBossState::Staggered)
        {
            DrawStaggerStars(Boss, Track);
        }
        else
        {
            // Arcs are drawn in the active phase, shortly after it and in the last 0.12 s before
            // the first hit. UpdateWeaponArc is called even when bDraw is false, because it must
            // keep sampling the blades for the next ribbon to start from a recent pose.
            const bool bDraw = Boss.State == EMorvekVfxBossState::Active ||
                               (Boss.State == EMorvekVfxBossState::Recovery && Track.StateSeconds < 0.2f) ||
                               (Boss.State == EMorvekVfxBossState::Windup && Boss.SecondsToFirstHit <= 0.12f);
            UpdateWeaponArc(Boss, Track, bDraw);
        }
        UpdateBossFlash(Boss, Track);
    }

    // A track goes when its actor is gone, not when the boss is absent from this tick's list, so a
    // boss who drops out for a while keeps her memory.
    BossTracks.erase(std::remove_if(BossTracks.begin(), BossTracks.end(), [](const FBossTrackEntry& E) { return !E.Boss.IsValid(); }),
                     BossTracks.end());
    // Memory is given back just when capacity far exceeds use: with two tracks left, above 16
    // entries.
    if (BossTracks.capacity() > 4 * BossTracks.size() + 8)
        BossTracks.shrink_to_fit();
}

void UMorvekVfxDirector::StaggerBurst(const FMorvekVfxBossView& Boss, float Hh)
{
    if (!Field)
        return;
    CountEffect("Stagger");
    const FMorvekVfxTuning& Tuning = GetTuning();
    const FVector H = GetHeadPosition(Boss.Boss);
    // Sizes are relative to a boss with a half height of 150 cm. At 150 the ring grows from 80 to
    // 520 cm; at 40 the ratio of 0.27 is raised to 0.4, giving 32 to 208 cm.
    const float S = FMath::Clamp(Hh / 150.0f, 0.4f, 3.0f);
    FMorvekVfxParticle Ring;
    Ring.Location = H;
    Ring.Shape = EMorvekVfxShape::Ring;
    Ring.StartSize = FVector2D(80.0 * S, 80.0 * S);
    Ring.EndSize = FVector2D(520.0 * S, 520.0 * S);
    Ring.StartColor = Scaled(Tuning.StaggerColor, 2.2f, 1.0f);
    Ring.EndColor = Scaled(Tuning.StaggerColor, 1.0f, 0.0f);
    Ring.Lifetime = 0.42f;
    Ring.Softness = 0.1f;
    Ring.HaloShare = 0.8f;
    AddParticle(Ring);
    // Straight up with a spread of 1, so no spark starts out downwards.
    SpawnBurst(H, FVector(0.0, 0.0, 1.0), 16, Tuning.StaggerColor, FLinearColor(1.0f, 1.0f, 1.0f), 700.0f, 1.0f,
               float(H.Z - 3.0 * Hh));
}

// Runs one flash from its start at age 0 to the removal of the overlay. A negative age means that
// no flash is running.
void UMorvekVfxDirector::UpdateBossFlash(const FMorvekVfxBossView& Boss, FMorvekVfxBossTrack& Track)
{
    if (Track.FlashSeconds < 0.0f)
        return;
    const FMorvekVfxTuning& Tuning = GetTuning();
    // Created on the first flash, once the field has its ghost material, and then reused for every
    // boss.
    if (!BossFlashOverlay && Field && Field->GhostMaterial)
    {
        BossFlashOverlay = UMaterialInstanceDynamic::Create(Field->GhostMaterial.Get(), this);
        if (BossFlashOverlay)
        {
            BossFlashOverlay->SetVectorParameterValue("Color", FLinearColor(1.0f, 0.94f, 0.8f, 1.0f));
            BossFlashOverlay->SetScalarParameterValue("RimPower", 1.6f);
        }
    }
    // 0 in the side view, 1 in the 3D view. At full strength the intensity goes from 0.9 to 1.25,
    // and the fill from 0.25 to the tuned value.
    const float W3 = 1.0f - SideWeight;
    // The exact comparison works because TickBossEffects stores a literal zero, and the age moves
    // on below as soon as time passes.
    if (Track.FlashSeconds == 0.0f && BossFlashOverlay)
    {
        BossFlashOverlay->SetScalarParameterValue("Intensity", (0.9f + 0.35f * W3) * Track.FlashStrength);
        BossFlashOverlay->SetScalarParameterValue("Fill", (0.25f + (Tuning.BossFlashFill - 0.25f) * W3) * Track.FlashStrength);
        SetActorOverlay(Boss.Boss, BossFlashOverlay.Get());
    }
    Track.FlashSeconds += DeltaSeconds;
    // The minimum keeps the division below valid when the tuned duration is zero or negative.
    const float T = std::max(Tuning.BossFlashSeconds, 0.02f);
    if (Track.FlashSeconds >= T)
    {
        Track.FlashSeconds = -1.0f;
        SetActorOverlay(Boss.Boss, nullptr);
    }
    else if (BossFlashOverlay)
    {
        // The factor 1.5 holds full opacity for the first third of the flash and then fades it
        // evenly. With T at 0.16 s, the opacity is 1 until about 0.053 s and 0.375 at 0.12 s.
        BossFlashOverlay->SetScalarParameterValue("Opacity", FMath::Clamp((1.0f - Track.FlashSeconds / T) * 1.5f, 0.0f, 1.0f));
    }
}

// Warns of the coming blow. A path of points follows the expected swing and is drawn as a line
// during the windup with a bright head running along it; a marker on the ground closes in
// meanwhile. In the active phase just the ground marker remains, fully closed. W is the side view
// weight, which brings in the extra upright shapes.
void UMorvekVfxDirector::DrawTelegraph(const FMorvekVfxBossView& Boss, FMorvekVfxBossTrack& Track, float W)
{
    const FAttackTiming& Row = Boss.Row;
    bool bVertical = true;
    // The kind is resolved last, so the table is looked up just for rows that pass the other
    // tests; the same call fills bVertical.
    if (!Boss.bHasRow || !Boss.bDrawHitWarnings || Row.DrawWarningShapes || !ResolveTelegraphKind(GetTelegraphKind(Row), Row, bVertical))
    {
        Track.bTelegraphShown = false;
        Track.TelegraphQuadsShown = 0;
        return;
    }
    Track.bTelegraphShown = true;
    // Remembered so that the count at the end covers this telegraph's quads alone, not those
    // queued earlier in the frame.
    const size_t QuadsBefore = Field ? Field->FrameQuads.size() : 0;
    const FMorvekVfxTuning& Tuning = GetTuning();
    const bool bWindup = Boss.State == EMorvekVfxBossState::Windup;
    const FVector L = Boss.Location;
    const double R = std::max(double(Boss.AttackRange), 100.0);
    const double Hh = std::max(double(Boss.HalfHeight), 40.0);
    const double G = L.Z - Hh;
    FVector F(Boss.Forward.X, Boss.Forward.Y, 0.0);
    F = F.GetSafeNormal();
    // After normalising, the squared length is about 1, or 0 if she faces straight up or down. In
    // that case world X stands in, so the shapes keep a direction.
    if (F.SizeSquared() < 0.5)
        F = FVector(1.0, 0.0, 0.0);
    // The square root tames the growth of the lines: a boss scaled by 4 gets lines twice as wide.
    // Scales below 0.2 count as 0.2.
    const double ScaleRoot = std::sqrt(std::max(double(Boss.RootScaleZ), 0.2));

    float Progress = 1.0f;
    bool bHot = true;
    if (bWindup)
    {
        const float ToHit = Boss.SecondsToFirstHit;
        // Share of the windup that has passed: with a windup of 0.8 s and 0.2 s left to the hit it
        // is 0.75. The 0.05 guards against a windup of zero.
        Progress = FMath::Clamp(1.0f - ToHit / std::max(Row.WindupSeconds, 0.05f), 0.0f, 1.0f);
        bHot = ToHit <= Tuning.TelegraphHotSeconds;
    }

    FVector Path[TelegraphSegments + 1];
    if (bVertical)
    {
        // The blow is expected at 62 percent of her range: 186 cm ahead of her for a range of 300.
        // The 4 cm lift keeps the marker off the floor.
        const FVector Target(L.X + F.X * 0.62 * R, L.Y + F.Y * 0.62 * R, G + 4.0);
        bool bCurve = false;
        if (bWindup)
        {
            FVector Base;
            FVector Tip;
            // A tip less than 34 cm above the ground would give an almost flat curve, so the arc
            // below is used instead.
            if (GetWeaponSweep(Boss.Boss, Base, Tip) && Tip.Z > G + 4.0 + 30.0)
            {
                // The control point is level with the tip and directly above the target, so the
                // curve leaves the weapon horizontally and comes down vertically.
                const FVector Control(Target.X, Target.Y, Tip.Z);
                for (int32 K = 0; K <= TelegraphSegments; ++K)
                {
                    const double T = double(K) / TelegraphSegments;
                    Path[K] = Tip * ((1.0 - T) * (1.0 - T)) + Control * (2.0 * (1.0 - T) * T) + Target * (T * T);
                }
                bCurve = true;
            }
        }
        if (!bCurve)
        {
            // An arc in her vertical plane, from behind and above her down onto the target.
            const double Pivot = L.Z + 0.15 * Hh;
            const double Drop = Pivot - G;
            const double Reach = 0.62 * R;
            const double Radius = std::sqrt(Reach * Reach + Drop * Drop);
            // The angle at which the circle round the pivot meets the ground at Reach. For a range
            // of 300, a half height of 150 and her centre at 150 above ground, pivot height and
            // drop are 172.5, the reach is 186 and the radius about 254.
            const double EndAngle = std::atan2(-Drop, Reach);
            // In radians and past a quarter turn, so the cosine is negative and the arc begins
            // behind her: about 119 cm back with the radius of 254.
            constexpr double StartAngle = 2.0594885;
            for (int32 K = 0; K <= TelegraphSegments; ++K)
            {
                const double Theta = StartAngle + (double(K) / TelegraphSegments) * (EndAngle - StartAngle);
                const FVector Flat = F * (Radius * std::cos(Theta));
                Path[K] = FVector(L.X + Flat.X, L.Y + Flat.Y, Pivot + Radius * std::sin(Theta));
            }
        }
        Track.TelegraphAnchor = Target;
    }
    else
    {
        const double Half = FMath::Clamp(Row.FacingConeDegrees * 0.5, 20.0, 175.0);
        for (int32 K = 0; K <= TelegraphSegments; ++K)
        {
            // K from 0 to 22 runs from -Half to +Half. A cone of 120 degrees gives Half = 60 and
            // steps of about 5.5 degrees.
            const FVector Dir = TurnAboutVertical(F, -Half + K * Half / 11.0);
            Path[K] = FVector(L.X + Dir.X * 0.92 * R, L.Y + Dir.Y * 0.92 * R, G + 100.0);
        }
        // A horizontal blow is marked around her own feet, since the sector drawn there fans out
        // from her.
        Track.TelegraphAnchor = FVector(L.X, L.Y, G + 4.0);
    }
    Track.bTelegraphVertical = bVertical;

    // The colour warms slowly and then jumps: the cube gives 0.056 at half progress and stays at
    // or below 0.45 until the blow is hot, when it becomes 1.
    const float Heat = bHot ? 1.0f : 0.45f * Progress * Progress * Progress;
    // Flickers between 0.6 and 1 about eleven times a second while hot.
    const float Pulse = bHot ? 0.8f + 0.2f * std::sin(70.0f * Time) : 1.0f;
    const FLinearColor Ct(Tuning.TelegraphColor.R + (Tuning.TelegraphHotColor.R - Tuning.TelegraphColor.R) * Heat,
                          Tuning.TelegraphColor.G + (Tuning.TelegraphHotColor.G - Tuning.TelegraphColor.G) * Heat,
                          Tuning.TelegraphColor.B + (Tuning.TelegraphHotColor.B - Tuning.TelegraphColor.B) * Heat, 1.0f);

    if (bWindup)
    {
        for (int32 K = 0; K < TelegraphSegments; ++K)
        {
            const FVector Step = Path[K + 1] - Path[K];
            const double Length = Step.Size();
            // Points this close together give no reliable axis for the quad.
            if (Length < 0.1)
                continue;
            const float U = (K + 0.5f) / TelegraphSegments;
            // The part already passed is bright and the part still to come is dim, so the line
            // fills up as the blow approaches.
            const float Base = U <= Progress ? 0.72f : 0.22f;
            // A bell curve round the head's position: a segment 0.08 of the path away still gets
            // 37 percent of the highlight.
            const float Highlight = std::exp(-156.25f * (U - Progress) * (U - Progress));
            // Over the last part of the path the line drops to 40 percent of its alpha and loses
            // its halo.
            const float Tail = SmoothStepRange(0.62f, 0.95f, U);
            const double Width = ScaleRoot * (bHot ? 20.4 * Highlight + 25.5 : 12.0 * Highlight + 15.0);
            const float Alpha = (1.0f - 0.6f * Tail) * std::min((0.8f * Highlight + Base) * (bHot ? 1.25f : 1.0f) * Pulse, 1.0f);
            // Six percent longer than the segment, so that neighbouring quads overlap and leave no
            // gaps at the bends.
            FMorvekVfxParticle Q = AxisQuad((Path[K] + Path[K + 1]) * 0.5, EMorvekVfxShape::Line, Step,
                                            FVector2D(1.06 * Length, Width), Scaled(Ct, 1.8f, Alpha));
            Q.Softness = 0.8f;
            Q.HaloShare = 0.85f * (1.0f - Tail);
            AddFrameQuad(Q);
        }
        // At full progress the floor gives 22, and Path[I + 1] would lie past the end. Clamped to
        // 21, the remaining fraction is 1 and the head sits exactly on the last point.
        const int32 I = FMath::Clamp(int32(std::floor(TelegraphSegments * Progress)), 0, TelegraphSegments - 1);
        FMorvekVfxParticle Head;
        Head.Location = Path[I] + (Path[I + 1] - Path[I]) * (TelegraphSegments * Progress - I);
        Head.StartSize = FVector2D(ScaleRoot * 90.0, ScaleRoot * 90.0);
        // The head dims from 0.7 to 0.245 over the last 30 percent of the windup.
        Head.StartColor = Scaled(Tuning.TelegraphHotColor, 1.6f, (0.7f - 0.455f * SmoothStepRange(0.7f, 1.0f, Progress)) * Pulse);
        AddFrameQuad(Head);

        if (!bVertical && W > 0.02f)
        {
            // Centred half the range ahead with a length of the whole range, so the bar reaches
            // from her to the end of her reach. Its alpha follows W and fades out as the view
            // turns to 3D.
            const FVector Centre(L.X + F.X * R * 0.5, L.Y + F.Y * R * 0.5, G + 100.0);
            FMorvekVfxParticle Bar = AxisQuad(Centre, EMorvekVfxShape::Line, F, FVector2D(R, bHot ? 48.0 : 34.0),
                                              Scaled(Ct, 1.3f, (0.5f * Progress + 0.35f) * W * Pulse));
            Bar.Softness = 0.45f;
            Bar.HaloShare = 0.75f;
            AddFrameQuad(Bar);
            FMorvekVfxParticle Band = AxisQuad(Centre - FVector(0.0, 0.0, 25.0), EMorvekVfxShape::Line, F, FVector2D(R, 150.0),
                                               Scaled(Ct, 1.0f, 0.25f * W * Pulse));
            Band.bSoftOnly = true;
            Band.Softness = 0.1f;
            AddFrameQuad(Band);
        }
    }

    // Size factor of the closing marker: with a start scale of 3.2 it is 2.1 at half progress and
    // 1 when the blow is due. A start scale below 1 counts as 1, so the marker never grows.
    const double Marker = FMath::Lerp(std::max(double(Tuning.MarkerStartScale), 1.0), 1.0, double(Progress));
    const FVector& Anchor = Track.TelegraphAnchor;
    if (bVertical)
    {
        // Radius of the marker, 24 percent of the range: 72 cm for a range of 300, with limits of
        // 60 and 150.
        const double Q = FMath::Clamp(0.24 * R, 60.0, 150.0);
        FMorvekVfxParticle Disc = GroundQuad(Anchor, EMorvekVfxShape::Disc, F, 2.0 * Q, Scaled(Ct, 0.35f, 0.85f * Pulse));
        Disc.Softness = bHot ? 0.5f : 0.15f + 0.25f * Progress;
        Disc.HaloShare = 0.8f;
        AddFrameQuad(Disc);
        // One centimetre above the disc, so the two do not lie in the same plane. The ring shrinks
        // until it matches the disc's size.
        FMorvekVfxParticle Ring = GroundQuad(Anchor + FVector(0.0, 0.0, 1.0), EMorvekVfxShape::Ring, F, 2.0 * Q * Marker,
                                             Scaled(Ct, 1.1f, 0.95f * Pulse));
        Ring.Softness = 0.08f;
        Ring.HaloShare = 0.9f;
        AddFrameQuad(Ring);
        if (W > 0.02f)
        {
            // 200 cm tall and centred 96 cm above an anchor that is itself 4 cm up, so the beam
            // stands from the ground to 200 cm.
            FMorvekVfxParticle Beam = AxisQuad(Anchor + FVector(0.0, 0.0, 96.0), EMorvekVfxShape::Line, FVector(0.0, 0.0, 1.0),
                                               FVector2D(200.0, 2.0 * Q), Scaled(Ct, 1.0f, 0.25f * W * Pulse));
            Beam.bSoftOnly = true;
            Beam.Softness = 0.1f;
            AddFrameQuad(Beam);
            for (const double Side : {-1.0, 1.0})
            {
                // The two posts close in along world X at the ring's radius and meet the edges of
                // the disc when the blow is due.
                FMorvekVfxParticle Post = AxisQuad(FVector(Anchor.X + Side * Q * Marker, Anchor.Y, Anchor.Z + 96.0), EMorvekVfxShape::Line,
                                                   FVector(0.0, 0.0, 1.0), FVector2D(200.0, bHot ? 40.0 : 28.0),
                                                   Scaled(Ct, 1.6f, 0.95f * W * Pulse));
                Post.Softness = 0.4f;
                Post.HaloShare = 0.9f;
                AddFrameQuad(Post);
            }
        }
    }
    else
    {
        // Same limits as for the horizontal path, so the sector on the ground covers the same
        // angle as the line above it.
        const double Half = FMath::Clamp(Row.FacingConeDegrees * 0.5, 20.0, 175.0);
        for (int32 K = 0; K < 2; ++K)
        {
            // The first sector shows the final area, with its edge under the path at 92 percent of
            // the range. The second lies 1 cm higher and shrinks onto it.
            FMorvekVfxParticle Sector = GroundQuad(Anchor + FVector(0.0, 0.0, double(K)), EMorvekVfxShape::Sector, F,
                                                   2.0 * 0.92 * R * (K == 0 ? 1.0 : Marker), Scaled(Ct, 0.4f, (K == 0 ? 0.8f : 0.55f) * Pulse));
            // For the sector, Softness carries the opening: the half angle as a share of 180
            // degrees, so 60 gives 0.33.
            Sector.Softness = float(Half / 180.0);
            Sector.HaloShare = 0.75f;
            AddFrameQuad(Sector);
        }
    }
    Track.TelegraphQuadsShown = Field ? Field->CountVisibleFrameQuads(QuadsBefore) : 0;
    ++TelegraphsThisFrame;
}

// Chooses the effect from the hit's data. Shape is tested before Motion, so a ring or circle that
// also has a sweep motion plays a shockwave. An index outside the row's hits plays nothing.
void UMorvekVfxDirector::PlayHitShapeEffect(const FMorvekVfxBossView& Boss, const FMorvekVfxBossTrack& Track, int32 HitIndex)
{
    if (!Boss.bHasRow || HitIndex < 0 || HitIndex >= int32(Boss.Row.Hits.size()))
        return;
    const FAttackHit& Hit = Boss.Row.Hits[size_t(HitIndex)];
    // A hit without a range of its own takes over the boss's attack range.
    const double Reach = Hit.RangeCm > 0.0f ? Hit.RangeCm : Boss.AttackRange;
    const FVector Center = HitIndex < int32(Boss.HitCenters.size()) ? Boss.HitCenters[size_t(HitIndex)] : Boss.Location;
    FVector F(Boss.Forward.X, Boss.Forward.Y, 0.0);
    F = F.GetSafeNormal();
    if (F.SizeSquared() < 0.5)
        F = FVector(1.0, 0.0, 0.0);
    const FVector L = Boss.Location;
    if (Str::EqualsIgnoreCase(Hit.Shape, "Ring"))
        PlayShockwave(FVector(Center.X, Center.Y, Boss.FeetZ + 4.0), Hit.RingMaxRadiusCm);
    else if (Str::EqualsIgnoreCase(Hit.Shape, "Circle"))
        PlayShockwave(FVector(Center.X, Center.Y, Boss.FeetZ + 4.0), std::max(1.5f * Hit.RadiusCm, 200.0f));
    else if (Str::EqualsIgnoreCase(Hit.Motion, "Sweep"))
        PlaySweepSlash(FVector(L.X, L.Y, Boss.FeetZ + Hit.HeightCm), F, float(0.92 * Reach), Hit.ConeDegrees);
    else
    {
        // With a vertical telegraph shown, the wave starts where the marker was drawn, even if she
        // has moved or turned since. Otherwise the same 62 percent point is worked out from her
        // current pose.
        const FVector P = (Track.bTelegraphShown && Track.bTelegraphVertical)
                              ? Track.TelegraphAnchor
                              : FVector(L.X + F.X * 0.62 * Reach, L.Y + F.Y * 0.62 * Reach, Boss.FeetZ + 4.0);
        PlayShockwave(P, GetTuning().ShockwaveRadius);
    }
}

// Compares each blade with its sample from the last call and fills the gap with a ribbon when the
// blade moved fast enough.
void UMorvekVfxDirector::UpdateWeaponArc(const FMorvekVfxBossView& Boss, FMorvekVfxBossTrack& Track, bool bDraw)
{
    if (!Boss.Boss)
        return;
    const FLinearColor& Tele = GetTuning().TelegraphColor;
    std::vector<UStaticMeshComponent*> Meshes;
    Boss.Boss->GetComponents(Meshes);
    for (UStaticMeshComponent* Mesh : Meshes)
    {
        if (!IsAxeOrFork(Mesh))
            continue;
        auto Sample = std::find_if(Track.WeaponSamples.begin(), Track.WeaponSamples.end(),
                                   [&](const FMorvekVfxWeaponSample& S) { return S.Component.Get() == Mesh; });
        if (Sample == Track.WeaponSamples.end())
        {
            FMorvekVfxWeaponSample New;
            New.Component = Mesh;
            Track.WeaponSamples.push_back(New);
            // Adding the sample may have moved the storage, so the iterator is taken again.
            Sample = Track.WeaponSamples.end() - 1;
        }
        FVector Base;
        FVector Tip;
        GetMeshSegment(Mesh, Base, Tip);
        if (bDraw && Sample->bValid && DeltaSeconds > 0.0f)
        {
            const double Travel = (Tip - Sample->Tip).Size();
            // Slower than 450 cm per second counts as no swing, which at 60 frames per second is
            // 7.5 cm per frame. A jump of 1200 cm or more counts as a change of place and must not
            // draw a streak across the arena.
            if (Travel / DeltaSeconds > 450.0 && Travel < 1200.0)
                AddTrailRibbon(Sample->Base, Sample->Tip, Base, Tip, FLinearColor(1.3f, 0.95f, 0.45f, 0.75f), Scaled(Tele, 1.0f, 0.0f),
                               0.22f, 0.78f, 0.4f);
        }
        // Stored whether or not a ribbon was drawn, so the next one covers just the movement since
        // this call.
        Sample->Base = Base;
        Sample->Tip = Tip;
        Sample->bValid = true;
    }
}

void UMorvekVfxDirector::DrawStaggerStars(const FMorvekVfxBossView& Boss, const FMorvekVfxBossTrack& Track)
{
    const FMorvekVfxTuning& Tuning = GetTuning();
    const FVector Head = GetHeadPosition(Boss.Boss);
    const double D = std::max(double(Boss.HalfHeight), 40.0) / 150.0;
    // Fades in over the first 0.15 s of the stagger, up to an alpha of 0.85.
    const float A = FMath::Clamp(Track.StateSeconds * 6.6666665f, 0.0f, 1.0f) * 0.85f;
    for (int32 I = 0; I < 3; ++I)
    {
        // Three stars a third of a turn apart, circling in about 1.26 s.
        const double Theta = I * 2.0943952 + 5.0 * Time;
        // The doubled angle makes each star bob twice per round, by 8 cm either way.
        const FVector C(Head.X + 95.0 * D * std::cos(Theta), Head.Y + 95.0 * D * std::sin(Theta), Head.Z + 40.0 * D + 8.0 * std::sin(2.0 * Theta));
        FMorvekVfxParticle Dot;
        Dot.Location = C;
        Dot.StartSize = FVector2D(54.0 * D, 54.0 * D);
        Dot.StartColor = Scaled(Tuning.StaggerColor, 1.8f, A);
        Dot.HaloShare = 0.7f;
        AddFrameQuad(Dot);
        // The two sparks follow the camera's right and up axes, so the cross faces the viewer
        // whichever way the boss stands.
        FMorvekVfxParticle Across = AxisQuad(C, EMorvekVfxShape::Spark, CameraRight(), FVector2D(120.0 * D, 9.0 * D), FLinearColor(1.6f, 1.6f, 1.6f, A));
        Across.HaloShare = 0.6f;
        AddFrameQuad(Across);
        FMorvekVfxParticle Upward = AxisQuad(C, EMorvekVfxShape::Spark, CameraUp(), FVector2D(80.0 * D, 9.0 * D), FLinearColor(1.6f, 1.6f, 1.6f, A));
        Upward.HaloShare = 0.6f;
        AddFrameQuad(Upward);
    }
}

// Interpolates the blade between two poses and lays one quad per step across the sweep. Returns 0
// without a field, for a blade shorter than 1 cm or for a tip that moved less than 0.5 cm.
int32 UMorvekVfxDirector::AddTrailRibbon(const FVector& PrevBase, const FVector& PrevTip, const FVector& Base, const FVector& Tip,
                                         const FLinearColor& StartColor, const FLinearColor& EndColor, float Lifetime, float TipShare,
                                         float Halo)
{
    if (!Field)
        return 0;
    const double H0 = (PrevTip - PrevBase).Size();
    const double H1 = (Tip - Base).Size();
    const double TipTravel = (Tip - PrevTip).Size();
    if (H0 < 1.0 || H1 < 1.0 || TipTravel < 0.5)
        return 0;
    const FVector D0 = (PrevTip - PrevBase) / H0;
    const FVector D1 = (Tip - Base) / H1;
    // Rounding can push the dot product slightly past 1, where acos would return NaN.
    const double Angle = std::acos(FMath::Clamp(D0 | D1, -1.0, 1.0));
    const FQuat Turn = FQuat::FindBetweenNormals(D0, D1);
    // One piece per 16 cm of tip travel or per 5 degrees of turn, whichever asks for more: 100 cm
    // and 30 degrees give max(7, 6) = 7. The cap of 28 bounds the cost of a very fast swing.
    const int32 N = FMath::Clamp(std::max(int32(std::ceil(TipTravel / 16.0)), int32(std::ceil(FMath::RadiansToDegrees(Angle) / 5.0))), 1, 28);
    // Together with the width below, this makes the ribbon cover the blade from TipShare to 1.1 of
    // its length. For 0.78 the centre lies at 0.94 and the width is 0.32, so it reaches a little
    // beyond the tip.
    const double Along = 0.55 + 0.5 * TipShare;

    // Turning the direction and blending the length separately keeps the blade from shrinking
    // halfway through a wide swing, as a straight blend of the tips would.
    auto DirectionAt = [&](double T) { return FQuat::Slerp(FQuat::Identity, Turn, T).RotateVector(D0); };
    auto LengthAt = [&](double T) { return H0 + (H1 - H0) * T; };
    auto PointAt = [&](double T) { return PrevBase + (Base - PrevBase) * T + DirectionAt(T) * (LengthAt(T) * Along); };

    int32 Added = 0;
    for (int32 J = 0; J < N; ++J)
    {
        const double T0 = double(J) / N;
        const double T1 = double(J + 1) / N;
        const FVector P0 = PointAt(T0);
        const FVector P1 = PointAt(T1);
        const FVector Segment = P1 - P0;
        const double SegmentLength = Segment.Size();
        if (SegmentLength < 0.0001)
            continue;
        const FVector X = Segment / SegmentLength;
        FVector Y = DirectionAt(T0) + DirectionAt(T1);
        // Removes the part of the blade direction that runs along the movement, so the quad's two
        // axes are perpendicular. A blade moving along its own length leaves nothing over, and
        // that piece is skipped.
        Y -= X * (Y | X);
        if (Y.Size() < 0.0001)
            continue;
        Y = Y.GetSafeNormal();
        const double Width = 0.5 * (LengthAt(T0) + LengthAt(T1)) * (1.1 - TipShare);
        FMorvekVfxParticle Q;
        Q.Location = (P0 + P1) * 0.5;
        Q.Shape = EMorvekVfxShape::Line;
        Q.Facing = EMorvekVfxFacing::Fixed;
        Q.Rotation = FRotationMatrix::MakeFromXY(X, Y).ToQuat();
        // Slightly longer than the step, so consecutive pieces overlap.
        Q.StartSize = FVector2D(1.04 * SegmentLength + 0.5, Width);
        Q.EndSize = FVector2D(1.04 * SegmentLength + 0.5, Width * 0.45);
        Q.StartColor = StartColor;
        Q.EndColor = EndColor;
        Q.Lifetime = std::max(Lifetime, 0.03f);
        Q.Age = float((1.0 - T1) * DeltaSeconds);   // the older end of the sweep starts older
        Q.FadePower = 1.5f;
        Q.Softness = 0.8f;
        // The halo is full in the side view and drops to 35 percent in the 3D view.
        Q.HaloShare = (0.35f + 0.65f * SideWeight) * Halo;
        Field->AddParticle(Q);
        ++Added;
    }
    return Added;
}

// Replaces the overlay on each mesh that passes the filter. Clearing with null goes through the
// same filter, so it reaches the meshes an earlier call covered, as long as they are still
// attached the same way.
void UMorvekVfxDirector::SetActorOverlay(AActor* Actor, UMaterialInterface* Material)
{
    if (!Actor)
        return;
    // The 2D sprites' cards are left alone (an overlay there draws a glowing box round the
    // picture), and instanced meshes never take an overlay.
    std::vector<UMeshComponent*> Meshes;
    Actor->GetComponents(Meshes);
    for (UMeshComponent* Mesh : Meshes)
    {
        const USceneComponent* Parent = Mesh->GetAttachParent();
        if (Mesh->IsA<UInstancedStaticMeshComponent>() || Mesh->IsA<UMorvekPlayerSprite>() ||
            (Parent && (Parent->IsA<UMorvekPlayerSprite>() || Parent->IsA<UMorvekBossSprite>())))
            continue;
        Mesh->SetOverlayMaterial(Material);
    }
}
