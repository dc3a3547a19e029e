// The dream signs on a small level: which entries build signs, the range with its 15 % hysteresis
// and its vertical weight, the always-shown sign holding the others back until the player moves,
// and the wake darkness that comes up in the side view, opens once he has moved and keeps out of
// an assemble transition's way until its release.

#include "Support/DreamTestWorld.h"

#include "Cinematics/MorvekAssemble.h"
#include "Dream/MorvekDreamLevel.h"
#include "Dream/MorvekDreamSigns.h"
#include "Player/RealityComponent.h"

#include "Core/FileHelper.h"
#include "Framework/Components/StaticMeshComponent.h"

#include <cmath>

namespace
{
FString SignsLevel()
{
    FString Text = R"({"W": 60, "H": 6, "solid": [)";
    for (int32 Row = 0; Row < 6; ++Row)
        Text += Printf("%s\"%s\"", Row ? ", " : "", FString(60, Row >= 4 ? '#' : '.').c_str());
    return Text + R"(], "start": {"x": 40, "y": 64}})";
}

const char* const Entries = R"({"signs": [{"id": "wake", "x": 40, "y": 40, "show": "always"},
                                          {"id": "ATTACK", "x": 400, "y": 64},
                                          {"id": "flask", "x": 500, "y": 64},
                                          {"id": "heal", "y": 64}]})";

struct FSignsWorld : FDreamTestWorld
{
    FSignsWorld() : FDreamTestWorld(SignsLevel())
    {
        BeginPlay();
        Signs = World->SpawnActor<AMorvekDreamSigns>(FVector::ZeroVector, FRotator());
        Signs->BuildSigns(Entries);
        Tick();
    }
    AMorvekDreamSigns* Signs = nullptr;
};
}

TEST(DreamSigns, KnownIdsBuildSignsWithoutRegardToCase)
{
    FSignsWorld W;
    ASSERT_EQ(W.Signs->Signs.size(), 2u);   // "flask" is no sign; an entry without "x" is skipped
    EXPECT_EQ(W.Signs->Signs[1].Id, FName("attack"));
    EXPECT_FLOAT_EQ(W.Signs->Signs[1].RadiusPx, 140.0f);
    EXPECT_FLOAT_EQ(W.Signs->GetSignShownFraction(FName("heal")), -1.0f);
    // The pixel size of the first sign of an id, (0, 0) for none.
    const FMorvekDreamSign& Attack = W.Signs->Signs[1];
    EXPECT_GT(Attack.WidthPx, 0);
    EXPECT_EQ(W.Signs->GetSignPixelSize(FName("attack")), FIntPoint(Attack.WidthPx, Attack.HeightPx));
    EXPECT_EQ(W.Signs->GetSignPixelSize(FName("heal")), FIntPoint(0, 0));
    EXPECT_FLOAT_EQ(W.Signs->Signs[1].Phase, 1.7f);
}

TEST(DreamSigns, TheAlwaysSignHoldsTheOthersBackAndTheRangeHasHysteresis)
{
    FSignsWorld W;
    AMorvekDreamSigns& S = *W.Signs;
    W.Tick(30);
    EXPECT_GT(S.GetSignShownFraction(FName("wake")), 0.9f);
    EXPECT_GT(S.WakeStrength, 0.5f);   // the side view: the darkness is up
    // In range of the attack sign before moving: held back.
    W.PlaceFeetPx(400.0f - 100.0f, 64.0f);
    W.Tick(30);
    EXPECT_TRUE(S.bPlayerMoved);
    W.Tick(60);   // the wake sign fades; then the attack sign may show
    EXPECT_LT(S.GetSignShownFraction(FName("wake")), 0.02f);
    EXPECT_GT(S.GetSignShownFraction(FName("attack")), 0.5f);
    EXPECT_FLOAT_EQ(S.WakeStrength, 0.0f);   // opened for good after 1.5 s
    EXPECT_FLOAT_EQ(S.WakeProgress, 1.0f);
    // Once in range it stays so up to 1.15 x the radius (161 px), then leaves.
    W.PlaceFeetPx(400.0f - 155.0f, 64.0f);
    W.Tick();
    EXPECT_TRUE(S.Signs[1].bInRange);
    W.PlaceFeetPx(400.0f - 165.0f, 64.0f);
    W.Tick();
    EXPECT_FALSE(S.Signs[1].bInRange);
    // In 3D every sign plane hides.
    W.PlaceFeetPx(400.0f, 64.0f);
    W.Tick(30);
    W.Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    W.Tick();
    EXPECT_FALSE(S.Signs[1].Body->IsVisible());
}

TEST(DreamSigns, TheWakeDarknessWaitsForTheAssembleReleaseAndRisesWithIt)
{
    FSignsWorld W;
    AMorvekDreamSigns& S = *W.Signs;
    UMorvekAssemble* Assemble = UMorvekAssemble::Get(W.World);
    ASSERT_NE(Assemble, nullptr);
    // The prologue hands over under the fog, so the dream's first frames run inside the
    // transition; one tick each, the player standing still in the side view.
    struct FCase
    {
        EMorvekAssemblePhase Phase;
        float Progress;   // of the release
        float Expected;   // smoothstep(clamp(1.6 x progress)) in the release, else 0
    };
    const FCase Cases[] = {
        {EMorvekAssemblePhase::FogIn, 0.5f, 0.0f},
        {EMorvekAssemblePhase::Closed, 0.0f, 0.0f},
        {EMorvekAssemblePhase::Shards, 0.9f, 0.0f},
        {EMorvekAssemblePhase::Release, 0.0f, 0.0f},
        {EMorvekAssemblePhase::Release, 0.25f, 0.352f},   // s = 0.4, with no 0.7 s ramp
        {EMorvekAssemblePhase::Release, 0.5f, 0.896f},    // s = 0.8
        {EMorvekAssemblePhase::Release, 0.25f, 0.352f},   // follows the release down as well
        {EMorvekAssemblePhase::Release, 0.7f, 1.0f},      // full from 1 / 1.6 of the release on
    };
    for (const FCase& C : Cases)
    {
        Assemble->Phase = C.Phase;
        Assemble->PhaseSeconds = C.Progress * Assemble->ReleaseSeconds;
        W.Tick();
        EXPECT_NEAR(S.WakeStrength, C.Expected, 1e-3f) << int32(C.Phase) << " at " << C.Progress;
    }
    EXPECT_FALSE(S.bPlayerMoved);

    // After the transition the darkness comes up over 0.7 s from where the release left it.
    Assemble->Phase = EMorvekAssemblePhase::Release;
    Assemble->PhaseSeconds = 0.25f * Assemble->ReleaseSeconds;
    W.Tick();
    Assemble->Phase = EMorvekAssemblePhase::Idle;
    Assemble->PhaseSeconds = 0.0f;
    W.Tick();
    EXPECT_NEAR(S.WakeStrength, 0.352f + float(W.Step) / 0.7f, 1e-3f);

    // In 3D there is no darkness, in the release or out of it.
    W.Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    Assemble->Phase = EMorvekAssemblePhase::Release;
    Assemble->PhaseSeconds = Assemble->ReleaseSeconds;
    W.Tick();
    EXPECT_FLOAT_EQ(S.WakeStrength, 0.0f);
    Assemble->Phase = EMorvekAssemblePhase::Idle;
}

// Every sign of the shipped level, at its painted size and with all of its bob and its drop while
// it fades (2.6 px up, 6.6 px down), stands clear of every solid tile: nothing of the level's
// blocks stands over a sign's card.
TEST(DreamSigns, NoShippedSignOverlapsASolidTile)
{
    FString Text;
    ASSERT_TRUE(FFileHelper::LoadFileToString(Text, FString(MORVEK_SOURCE_DIR) + "/Content/Data/dream_tutorial.json"));
    FMorvekDreamLevel Level;
    ASSERT_TRUE(Level.Parse(Text));
    FSignsWorld W;
    AMorvekDreamSigns* Shipped = W.World->SpawnActor<AMorvekDreamSigns>(FVector::ZeroVector, FRotator());
    Shipped->BuildSigns(Text);
    ASSERT_GE(Shipped->Signs.size(), 10u);
    const double T = Level.TilePx;
    for (const FMorvekDreamSign& S : Shipped->Signs)
    {
        const double X0 = S.PositionPx.X - S.WidthPx / 2.0, X1 = S.PositionPx.X + S.WidthPx / 2.0;
        const double Y0 = S.PositionPx.Y - S.HeightPx / 2.0 - 2.6, Y1 = S.PositionPx.Y + S.HeightPx / 2.0 + 6.6;
        for (int32 Row = int32(std::floor(Y0 / T)); Row <= int32(std::floor((Y1 - 0.001) / T)); ++Row)
            for (int32 Col = int32(std::floor(X0 / T)); Col <= int32(std::floor((X1 - 0.001) / T)); ++Col)
                EXPECT_FALSE(Level.IsSolid(Col, Row)) << S.Id.ToString() << " (" << S.PositionPx.X << ", " << S.PositionPx.Y << ", " << S.WidthPx
                                                      << " x " << S.HeightPx << ") overlaps the solid tile at column " << Col << ", row " << Row;
    }
}

// The slide that brings a sign cut by the screen's edge inside the view: a lone card slides in
// whole; one slid onto its neighbour pushes it on when it fits (the "ranged" card sliding in from
// the right onto "grant"), else both stand where they stood; shown cards never overlap.
TEST(DreamSigns, SlidingIntoTheViewNeverPutsOneSignOverAnother)
{
    using FBox = AMorvekDreamSigns::FSignBox;
    const auto Overlap = [](const FBox& A, const FBox& B) {
        return A.Min.X < B.Min.X + B.Size.X && B.Min.X < A.Min.X + A.Size.X && A.Min.Y < B.Min.Y + B.Size.Y && B.Min.Y < A.Min.Y + A.Size.Y;
    };
    struct FCase
    {
        const char* Name;
        double ViewLeft, ViewRight;
        std::vector<FBox> Boxes;
        bool bLastWhole;   // the last card ends inside the view
    };
    const FCase Cases[] = {
        {"lone card at the left edge", 100.0, 580.0, {{FVector2D(80.0, 220.0), FVector2D(120.0, 36.0)}}, true},
        {"ranged slides onto grant", 1640.0, 2120.0,
         {{FVector2D(1806.0, 218.0), FVector2D(108.0, 36.0)}, {FVector2D(1964.0, 218.0), FVector2D(172.0, 36.0)}}, true},
        {"no room to push", 1900.0, 2120.0,
         {{FVector2D(1906.0, 218.0), FVector2D(108.0, 36.0)}, {FVector2D(2020.0, 218.0), FVector2D(172.0, 36.0)}}, false},
        {"apart in height", 1640.0, 2120.0,
         {{FVector2D(1990.0, 160.0), FVector2D(108.0, 36.0)}, {FVector2D(1990.0, 218.0), FVector2D(172.0, 36.0)}}, true},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        std::vector<FBox> Boxes = C.Boxes;
        AMorvekDreamSigns::SlideSignsIntoView(Boxes, FVector2D(C.ViewLeft, 0.0), FVector2D(C.ViewRight, 270.0));
        for (size_t I = 0; I < Boxes.size(); ++I)
            for (size_t J = I + 1; J < Boxes.size(); ++J)
                EXPECT_FALSE(Overlap(Boxes[I], Boxes[J])) << "cards " << I << " and " << J << " overlap: x " << Boxes[I].Min.X << " and "
                                                          << Boxes[J].Min.X;
        const FBox& Last = Boxes.back();
        EXPECT_EQ(Last.Min.X >= C.ViewLeft && Last.Min.X + Last.Size.X <= C.ViewRight, C.bLastWhole) << "last card at x " << Last.Min.X;
    }
}
