// The tidal divide: the sea rises over the deck as two walls of water, leaving one dry channel
// across it that opens some distance from the player (each round on the other side). It needs no
// claws and starts at once.

#include "Arena/MorvekArenaHazards.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/Components/DynamicMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"

#include "Arena/MorvekArenaDirector.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Boss/MorvekBoss.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Player/MorvekPlayerCharacter.h"

#include "Core/Math/RandomStream.h"

#include <algorithm>
#include <cmath>

// Runs the divide from a timetable: the start call lays out each round's warning, rise, fall and
// end once, and the update replays it against the clock. A round picks its channel on its first
// update inside the warning, then copies its place and times into shared fields, from which
// GetTideLevel works out the water height. Once the rise begins, the player is struck if the water
// reaches him outside the channel, and a round that ends unresolved is reported as an evade. The
// water strips are shared with the wave, which has first claim on them. The update's T must come
// from the same clock as Now(), since the tide level reads that clock itself.
bool AMorvekArenaHazards::StartTidalDivide()
{
    const FMorvekArenaDivideTuning& D = Tuning.TidalDivide;
    if (D.Rounds < 1 || !WaterSheet)
        return false;
    DivideRounds.clear();
    float T = Now();
    for (int32 I = 0; I < D.Rounds; ++I)
    {
        FMorvekDivideRound Round;
        // With a warning of 2 s, rise 1, hold 3, fall 1 and rest 2, a divide begun at 10 gets
        // warning 10, rise 12, fall 16 and end 17, and the next round warns from 19. The minimum
        // lengths keep the stages in order even when a tuned length is zero.
        Round.WarnStart = T;
        Round.RiseStart = T + std::max(D.WarnSeconds, 0.1f);
        Round.FallStart = Round.RiseStart + std::max(D.RiseSeconds, 0.05f) + D.HoldSeconds;
        Round.End = Round.FallStart + std::max(D.FallSeconds, 0.05f);
        T = Round.End + D.RestSeconds;
        DivideRounds.push_back(Round);
    }
    CurrentRound = -1;
    DivideChannelX = 0.0f;
    DivideHalfWidth = D.ChannelHalfWidthCm;
    DivideLevel = 0.0f;
    DivideWall = std::max(D.WallCm, 10.0f);
    // A start far in the future keeps both the rise and the fall at zero progress, so the tide
    // reads as flat until the first round writes its real times.
    DivideRiseStart = 1e9f;
    DivideRiseSeconds = 0.3f;
    DivideFallStart = 1e9f;
    DivideFallSeconds = 0.6f;
    bDivideRunning = true;
    DivideStartSeconds = Now();
    return true;
}

// The rise is fast at first and then settles, while the fall eases at both ends. At a full level
// of 200, halfway through the rise gives 200 * (1 - 0.125) = 175, and halfway through the fall
// gives 100. Both factors are multiplied, so the level is zero before the rise and again after the
// fall.
float AMorvekArenaHazards::GetTideLevel() const
{
    const float T = Now();
    const float R = std::clamp((T - DivideRiseStart) / std::max(DivideRiseSeconds, 0.01f), 0.0f, 1.0f);
    const float F = std::clamp((T - DivideFallStart) / std::max(DivideFallSeconds, 0.01f), 0.0f, 1.0f);
    const float Rise = 1.0f - (1.0f - R) * (1.0f - R) * (1.0f - R);
    return DivideLevel * Rise * (1.0f - (3.0f - 2.0f * F) * F * F);
}

// Picks a place Dist to one side of the player, then corrects it for the rim, the boss, the last
// channel and standing claws. A running wave or a boss who holds the calm overrides that choice
// and returns early, so each exit must store LastChannelSide itself for the next round to
// alternate from.
float AMorvekArenaHazards::ChooseDivideChannelX(int32 Round)
{
    const FMorvekArenaDivideTuning& D = Tuning.TidalDivide;
    const float Rim = GetDeckRadius() - 450.0f;
    const AMorvekPlayerCharacter* Player = GetPlayer();
    const float Px = Player ? float(Player->GetActorLocation().X) : 0.0f;
    const float Dist = D.ChannelDistanceCm;
    const AMorvekBoss* Boss = FindBoss();
    const float Keep = D.ChannelHalfWidthCm + 260.0f;

    // The first guess points from the player back across the deck's centre. With the boss within
    // 1200 of him in X it points away from her instead, and from the second round on the last side
    // is simply reversed.
    float Side = Px > 0.0f ? -1.0f : 1.0f;
    if (Boss && std::abs(float(Boss->GetActorLocation().X) - Px) <= 1200.0f)
        Side = Px >= float(Boss->GetActorLocation().X) ? 1.0f : -1.0f;
    if (Round > 0)
        Side = -LastChannelSide;
    // Moves a channel that would open too near the boss out to Keep on the side it already leans
    // to. The rim limit is applied last and so takes priority over the distance.
    auto AwayFromBoss = [&](float X) {
        if (!Boss)
            return X;
        const float Bx = float(Boss->GetActorLocation().X);
        if (std::abs(X - Bx) < Keep)
            X = std::clamp(X >= Bx ? Bx + Keep : Bx - Keep, -Rim, Rim);
        return X;
    };
    float X = std::clamp(Px + Dist * Side, -Rim, Rim);
    // Near the rim the clamp can leave the channel almost on top of the player. With Rim 2000,
    // Dist 1000 and the player at 1800, the right side gives 2000, only 200 away, so it flips to
    // 800.
    if (std::abs(X - Px) < Dist / 2.0f)
    {
        Side = -Side;
        X = std::clamp(Px + Dist * Side, -Rim, Rim);
    }
    X = AwayFromBoss(X);
    // A later round's channel must move: where keeping clear of the boss puts it back over the
    // last one, it opens on the player's other side instead.
    if (Round > 0 && std::abs(X - DivideChannelX) < 2.0f * D.ChannelHalfWidthCm)
    {
        const float Other = AwayFromBoss(std::clamp(Px - Dist * Side, -Rim, Rim));
        // The other side is taken only if it really lies farther from the last channel; otherwise
        // the first choice stands.
        if (std::abs(Other - DivideChannelX) > std::abs(X - DivideChannelX))
        {
            X = Other;
            Side = -Side;
        }
    }

    struct FStandingClaw
    {
        float X;
        float Height;
    };
    std::vector<FStandingClaw> Claws;
    // Only claws that are standing or still due to land count. A landed one is measured on its
    // real surface, one still in the air by the height it is planned to reach.
    for (const FMorvekSlamClaw& Claw : SlamClaws)
        if (!Claw.bDone && !Claw.bShielded && !Claw.bBounced)
            Claws.push_back({float(Claw.Target.X),
                             Claw.bLanded ? GetClawSurfaceHeightAt(FVector(Claw.Target.X, Claw.Target.Y, 0.0)) : Claw.TopHeight});

    // While a wave is still to pass, the channel has to lead to a claw that rises above it, so the
    // player can answer both hazards in one place.
    if (bWaveRunning && !bWavePassed && !Claws.empty())
    {
        const FStandingClaw* Best = nullptr;
        float BestScore = 1e30f;
        for (const FStandingClaw& C : Claws)
        {
            // The step must clear the wave by 20. For a wave of 200, claws of 100 and 205 are
            // passed over and one of 310 qualifies.
            if (C.Height < Tuning.Wave.HeightCm + 20.0f)
                continue;
            float Score = std::abs(C.X - X);
            // The penalty outweighs any distance on the deck, so a later round reuses the last
            // claw only when no other is tall enough.
            if (Round > 0 && std::abs(C.X - DivideChannelX) < 60.0f)
                Score += 100000.0f;
            if (Score < BestScore)
            {
                BestScore = Score;
                Best = &C;
            }
        }
        if (Best)
        {
            LastChannelSide = Best->X < Px ? -1.0f : 1.0f;
            return Best->X;
        }
    }
    // A divide she calls opens under her float: the calm stretch is hers, every round.
    if (Boss && Boss->HoldsCalmUnderDivide())
    {
        const float Cx = std::clamp(float(Boss->MoveCenter.X), -Rim, Rim);
        LastChannelSide = Cx < Px ? -1.0f : 1.0f;
        return Cx;
    }
    // Tells whether a claw stands on the way from the player to the channel or just beyond it.
    // With the player at 0 and the channel at 1000, claws at 600 and 1120 block it; one at 1200 is
    // past the reach of 1130, and one at 100 is too close to him to count.
    auto Blocked = [&](float To) {
        const float S = To >= Px ? 1.0f : -1.0f;
        for (const FStandingClaw& C : Claws)
        {
            const float Off = C.X - Px;
            if (std::abs(Off) > 150.0f && Off * S > 0.0f && std::abs(Off) < std::abs(To - Px) + 130.0f)
                return true;
        }
        return false;
    };
    if (Blocked(X))
    {
        const float W = AwayFromBoss(std::clamp(Px - Dist * Side, -Rim, Rim));
        // The player's own position is the fallback. It is replaced by the opposite side only if
        // that side is clear and still at least a fair walk away, more than half of Dist.
        X = std::clamp(Px, -Rim, Rim);
        if (std::abs(W - Px) > Dist / 2.0f && !Blocked(W))
        {
            X = W;
            Side = -Side;
        }
    }
    LastChannelSide = Side;
    return X;
}

void AMorvekArenaHazards::UpdateTidalDivide(float T)
{
    const FMorvekArenaDivideTuning& D = Tuning.TidalDivide;
    const float R = GetDeckRadius();
    const float E = D.ChannelHalfWidthCm;
    const float Wall = std::max(D.WallCm, 10.0f);
    const float Shift = GetPlayerShiftBlend();
    AMorvekPlayerCharacter* Player = GetPlayer();
    const bool bAlive = Player && !Player->IsDead();
    bool bFinished = true;

    for (int32 I = 0; I < int32(DivideRounds.size()); ++I)
    {
        FMorvekDivideRound& Round = DivideRounds[size_t(I)];
        if (T < Round.WarnStart)
        {
            bFinished = false;
            continue;
        }
        if (T >= Round.End)
        {
            // Surviving a round counts once as an evade. A strike that already settled the round
            // has set bResolved, and a round that was stepped over entirely never started, so
            // neither reports here.
            if (Round.bStarted && !Round.bResolved)
            {
                Round.bResolved = true;
                ReportEvade(D.Strike, D.WarnSeconds);
            }
            continue;
        }
        bFinished = false;
        // The channel is chosen once, from where the player and boss stand as the warning begins,
        // and then stays put. DivideLevel can be set this early because the tide remains at zero
        // until RiseStart.
        if (!Round.bStarted)
        {
            Round.bStarted = true;
            Round.ChannelX = ChooseDivideChannelX(I);
            CurrentRound = I;
            DivideLevel = D.LevelCm;
            DivideHalfWidth = E;
            DivideWall = Wall;
            DivideChannelX = Round.ChannelX;
            DivideRiseStart = Round.RiseStart;
            DivideRiseSeconds = std::max(D.RiseSeconds, 0.05f);
            DivideFallStart = Round.FallStart;
            DivideFallSeconds = std::max(Round.End - Round.FallStart, 0.01f);
            PlayHazardCue("arena_wave_rise", FVector(Round.ChannelX, 0.0, 100.0));
        }
        const float Cx = Round.ChannelX;
        if (T < Round.RiseStart)
        {
            const float P = (T - Round.WarnStart) / std::max(Round.RiseStart - Round.WarnStart, 0.01f);
            const float Q = std::sin(11.0f * T);
            // The glow strengthens and its pulse deepens as the rise nears: at the end of the
            // warning it peaks at 0.18 with Shift 0, and at half of that with Shift 1.
            const float Alpha = (1.0f - 0.5f * Shift) * (0.021f * Q + 0.033f * Q * P + 0.077f * P + 0.049f);
            // The marked depth starts at -R and grows with Shift: it ends at 170 when Shift is 0
            // and at R, the whole deck, when Shift is 1.
            const float Full = (R - 170.0f) * Shift + 170.0f + R;
            const float Band = 0.2f * Full;
            for (int32 B = 0; B < 5; ++B)
            {
                const float Y1 = -R + Band * float(B);
                const float Y2 = Y1 + Band;
                // Each band is as wide as the deck's chord at the band's edge nearest the centre,
                // or the full width if it crosses the centre. With R 1030 and a nearest edge at
                // 600, K is 800.
                const float C = (Y1 <= 0.0f && Y2 >= 0.0f) ? 0.0f : std::min(std::abs(Y1), std::abs(Y2));
                const float K = std::sqrt(std::max((R - 30.0f) * (R - 30.0f) - C * C, 0.0f));
                auto Span = [&](float A, float Bb, const FLinearColor& Colour) {
                    if (Bb - A > 40.0f)
                        ShowShapeBox(FVector((A + Bb) / 2.0f, (Y1 + Y2) / 2.0f, 4.0), FRotator::ZeroRotator, FVector(Bb - A, Band, 6.0), Colour);
                };
                const FLinearColor Wet(1.0f, 0.16f, 0.1f, Alpha);
                Span(-K, std::min(Cx - E, K), Wet);
                Span(std::max(Cx + E, -K), K, Wet);
                Span(std::max(Cx - E, -K), std::min(Cx + E, K), FLinearColor(0.55f, 0.85f, 1.0f, 0.07f * P + 0.05f));
            }
            // Leaving here keeps the strike, the sprays and the water strips out of the warning.
            continue;
        }
        if (!Round.bCrashed)
        {
            Round.bCrashed = true;
            PlayHazardCue("arena_wave_crash", FVector(Cx, 0.0, 200.0));
            for (float J : {-1.0f, 1.0f})
            {
                SpawnSpray(FVector(Cx + J * (Wall + E), -80.0, 140.0), 2.0f, int32(EMorvekSprayKind::Water));
                SpawnSpray(FVector(Cx + J * (Wall + E + 500.0f), -160.0, 200.0), 2.4f, int32(EMorvekSprayKind::Water));
            }
        }
        if (!Round.bReceded && T >= Round.FallStart)
        {
            Round.bReceded = true;
            PlayHazardCue("arena_wave_recede", FVector(Cx, 0.0, 100.0));
        }
        const float L = GetTideLevel();
        if (!Round.bResolved && bAlive && T >= Round.NextCheckAt)
        {
            const FVector P = Player->GetActorLocation();
            // Half a wall's width beyond the channel is still forgiven, and height can save the
            // player too: at a level of 200 he is struck only while his Z is below 258. This is
            // what makes a tall claw a refuge.
            if (std::abs(P.X - Cx) > Wall / 2.0f + E && std::hypot(P.X, P.Y) < R && L > P.Z - 58.0)
            {
                const EDefenseOutcome Outcome = StrikePlayer(D.Strike, D.WarnSeconds);
                // An evaded strike leaves the round open, so a player who stays in the water is
                // tested again 0.45 s later. Any other outcome settles the round, and a hit also
                // throws him towards the channel.
                if (Outcome == EDefenseOutcome::Evaded)
                    Round.NextCheckAt = T + 0.45f;
                else
                {
                    Round.bResolved = true;
                    if (Outcome == EDefenseOutcome::Hit)
                    {
                        Player->LaunchCharacter(FVector(Cx > P.X ? 380.0 : -380.0, 0.0, 300.0), true, true);
                        SpawnSpray(FVector(P.X, P.Y, P.Z + 20.0), 1.2f, int32(EMorvekSprayKind::Water));
                    }
                }
            }
        }
        if (L > 20.0f && Director)
            Director->WetPulse = std::max(Director->WetPulse, 0.8f);
        // The wave draws with the same strips, so the divide leaves them alone while one runs.
        // Strip 0 covers the left wall and strip 1 the right.
        if (!bWaveRunning && Strips.size() >= 2)
        {
            // The strips run from -R to Depth. With R 2000, Shift 0 gives a length of 1960 centred
            // at -1020, and Shift 1 gives 4000 centred at 0.
            const float Depth = (R + 40.0f) * Shift - 40.0f;
            const float Y = (Depth - R) / 2.0f;
            const float Spans[2][2] = {{-R, Cx - E - Wall}, {Cx + E + Wall, R}};
            for (int32 Side = 0; Side < 2; ++Side)
            {
                FMorvekWaterStrip& S = Strips[size_t(Side)];
                const float Width = std::max(Spans[Side][1] - Spans[Side][0], 0.0f);
                const bool bShown = L > 0.35f * D.LevelCm && Width > 200.0f && !bFlatMode;
                const float Mid = (Spans[Side][0] + Spans[Side][1]) / 2.0f;
                const float Wind = Side == 0 ? -90.0f : 90.0f;
                for (int32 K = 0; K < 3; ++K)
                {
                    UStaticMeshComponent* Mesh = S.Meshes[size_t(K)];
                    if (!Mesh)
                        continue;
                    // Two of a strip's three meshes are used here; the third is switched off so
                    // that nothing from a wave remains on show.
                    const bool bVisible = bShown && K < 2;
                    if (Mesh->IsVisible() != bVisible)
                        Mesh->SetVisibility(bVisible);
                    if (!bVisible)
                        continue;
                    Mesh->SetRelativeLocation(FVector(Mid, Y, K == 0 ? L + 20.0f : L - 10.0f));
                    if (UMaterialInstanceDynamic* M = S.Materials[size_t(K)])
                    {
                        M->SetVectorParameterValue("Extent", FLinearColor(Width, R + Depth, 60.0f, 1.0f));
                        M->SetVectorParameterValue("Wind", FLinearColor(Wind, 0.0f, 0.0f, 1.0f));
                        M->SetScalarParameterValue("Burst", K == 0 ? 0.22f : 1.0f);
                        M->SetScalarParameterValue("Count", K == 0 ? 0.7f : 0.8f);
                    }
                }
            }
        }
        if (L > 0.35f * D.LevelCm && T >= NextWallSprayAt)
        {
            NextWallSprayAt = T + 0.28f;
            // The spray is scattered along the channel's edges between -700 and -60 in Y at Shift
            // 0, widening to -0.8R up to 0.8R at Shift 1.
            const float A = (700.0f - 0.8f * R) * Shift - 700.0f;
            const float B = ((0.8f * R - 700.0f) * Shift + 760.0f) * Shift - 60.0f - A;
            for (float J : {-1.0f, 1.0f})
                SpawnSpray(FVector(Cx + J * (Wall / 2.0f + E), A + B * SprayStream.FRand(), 60.0), 1.5f, int32(EMorvekSprayKind::Water));
        }
    }
    // A round still waiting, or one in progress, keeps the divide alive, so the rest between
    // rounds does not end it. The strips are hidden at the end only if no wave is using them.
    if (!bFinished)
        return;
    bDivideRunning = false;
    DivideLevel = 0.0f;
    if (!bWaveRunning)
        HideWaterStrips();
    NoteHazardEnded(EMorvekArenaHazard::TidalDivide);
}
