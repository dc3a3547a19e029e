// The boss scene's side view photographed offscreen at 640 x 360: its sky fills the top of the
// picture, and the tidal divide's water walls are painted over their whole cards. Skipped where
// no offscreen GL context can be made; MORVEK_FX_SHOTS keeps the pictures.

#include "Arena/MorvekArenaFlat.h"
#include "Arena/MorvekArenaHazards.h"
#include "Boss/MorvekBoss.h"
#include "Game/MorvekGameMode.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Support/MorvekFlowTestFixture.h"
#include "Support/MorvekFxTestSupport.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/PlayerController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
constexpr int32 Width = 640;
constexpr int32 Height = 360;

bool IsPainted(const FImagePixel& P)
{
    return P.R + P.G + P.B > 24;
}

// The share of 8 x 8 cells of the rectangle [X0, X1) x [Y0, Y1) with a painted pixel: a dithered
// dark sky counts as painted, a black one does not.
double PaintedCellShare(const FImage& Shot, int32 X0, int32 Y0, int32 X1, int32 Y1)
{
    int32 Cells = 0, Painted = 0;
    for (int32 Y = Y0; Y + 8 <= Y1; Y += 8)
        for (int32 X = X0; X + 8 <= X1; X += 8, ++Cells)
        {
            bool bAny = false;
            for (int32 V = 0; V < 8 && !bAny; ++V)
                for (int32 U = 0; U < 8 && !bAny; ++U)
                    bAny = IsPainted(Shot.GetPixel(X + U, Y + V));
            Painted += bAny;
        }
    return Cells ? double(Painted) / Cells : 0.0;
}

// Pixels whose colour differs between two pictures of one size (-1 when the sizes differ).
int32 DifferingPixels(const FImage& A, const FImage& B)
{
    if (A.Pixels.size() != B.Pixels.size())
        return -1;
    int32 Differ = 0;
    for (size_t I = 0; I < A.Pixels.size(); I += 4)
        Differ += std::memcmp(&A.Pixels[I], &B.Pixels[I], 3) != 0 ? 1 : 0;
    return Differ;
}

class ArenaSideViewRender : public FMorvekFlowTest
{
protected:
    void SetUp() override
    {
        FMorvekFlowTest::SetUp();
        FGameMapsSettings::Get().GlobalDefaultGameMode = AMorvekGameMode::StaticClass();
        Offscreen = std::make_unique<FMorvekFxOffscreen>(Width, Height);
        if (!Offscreen->Ok())
            GTEST_SKIP() << "no offscreen GL";
        Start("M_Graybox?Scene=Boss", "-MorvekNoPreload");
        Step(60);
        for (AMorvekBoss* Candidate : TActorRange<AMorvekBoss>(World()))
            Boss = Candidate;
        for (AMorvekArenaFlat* Candidate : TActorRange<AMorvekArenaFlat>(World()))
            Flat = Candidate;
        for (AMorvekArenaHazards* Candidate : TActorRange<AMorvekArenaHazards>(World()))
            Hazards = Candidate;
        ASSERT_NE(Boss, nullptr);
        ASSERT_NE(Flat, nullptr);
        ASSERT_NE(Hazards, nullptr);
        Boss->bAutoAttack = false;
        Boss->bForceReality = false;
        Player = Boss->FindPlayer();
        ASSERT_NE(Player, nullptr);
        Player->Reality->SetModeImmediate(ERealityMode::Side2D);
        Step(90);
    }
    void TearDown() override
    {
        FMorvekFlowTest::TearDown();
        Offscreen.reset();
    }

    // The share of painted pixels in the picture's rectangle [X0, X1) x [Y0, Y1).
    static double PaintedShare(const FImage& Shot, int32 X0, int32 Y0, int32 X1, int32 Y1, bool (*Test)(const FImagePixel&) = IsPainted)
    {
        int32 N = 0, Painted = 0;
        for (int32 Y = std::max(Y0, 0); Y < std::min(Y1, Shot.Height); ++Y)
            for (int32 X = std::max(X0, 0); X < std::min(X1, Shot.Width); ++X, ++N)
                Painted += Test(Shot.GetPixel(X, Y));
        return N ? double(Painted) / N : 0.0;
    }

    std::unique_ptr<FMorvekFxOffscreen> Offscreen;
    AMorvekBoss* Boss = nullptr;
    AMorvekArenaFlat* Flat = nullptr;
    AMorvekArenaHazards* Hazards = nullptr;
    AMorvekPlayerCharacter* Player = nullptr;
};
}

TEST_F(ArenaSideViewRender, TheSkyFillsTheTopOfTheSideView)
{
    const FImage Shot = Offscreen->ShootWorld(*World(), "side_view_sky");
    ASSERT_EQ(Shot.Width, Width);
    // A sky of one copy of its picture left the top black (a seventh of it painted, no moon).
    EXPECT_GT(PaintedCellShare(Shot, 0, 0, Width, Height * 4 / 10), 0.75) << "the top 40 % of the side view";
    int32 Moon = 0;   // warm bright pixels high in the sky, above the lamps
    for (int32 Y = 0; Y < Height * 3 / 10; ++Y)
        for (int32 X = 0; X < Width; ++X)
        {
            const FImagePixel P = Shot.GetPixel(X, Y);
            Moon += P.R > 150 && P.R > P.B + 60;
        }
    EXPECT_GT(Moon, 100) << "the moon";
}

TEST_F(ArenaSideViewRender, TheDividesWaterWallsArePaintedWhole)
{
    ASSERT_TRUE(Hazards->StartHazardByName(FName("TidalDivide"), Boss));
    ASSERT_GE(Flat->TideCards.size(), 2u);
    // Until both walls show, and a little longer for them to rise.
    int32 Frames = 0;
    while (Frames < 400 && !(Flat->TideCards[0].Quad->IsVisible() && Flat->TideCards[1].Quad->IsVisible()))
        Step(1), ++Frames;
    Step(20);
    std::printf("walls after %d frames, tide level %.1f cm\n", Frames, Hazards->GetTideLevel());
    Offscreen->ShootWorld(*World(), "side_view_divide");
    const APlayerController* Controller = Player->GetController<APlayerController>();
    ASSERT_NE(Controller, nullptr);
    int32 Walls = 0;
    for (int32 I = 0; I < 2; ++I)
    {
        const FMorvekFlatCard& Card = Flat->TideCards[size_t(I)];
        if (!Card.Quad->IsVisible() || !Card.Material)
            continue;
        // The card drawn black where its picture is opaque, so what it paints can be counted.
        Card.Material->SetVectorParameterValue("Tint", FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
        const FBox Box = Card.Quad->GetBounds().GetBox();
        FVector2D A, B;
        ASSERT_TRUE(Controller->ProjectWorldLocationToScreen(FVector(Box.Min.X, Box.Max.Y, Box.Max.Z), FIntPoint(Width, Height), A));
        ASSERT_TRUE(Controller->ProjectWorldLocationToScreen(FVector(Box.Max.X, Box.Max.Y, Box.Min.Z), FIntPoint(Width, Height), B));
        const FImage Shot = Offscreen->ShootWorld(*World(), I == 0 ? "side_view_wall_left" : "side_view_wall_right");
        // Inside the card's rectangle on screen, clipped to the picture, a pixel in from its edges.
        const int32 X0 = int32(std::min(A.X, B.X)) + 1, X1 = int32(std::max(A.X, B.X)) - 1;
        const int32 Y0 = int32(std::min(A.Y, B.Y)) + 1, Y1 = int32(std::max(A.Y, B.Y)) - 1;
        if (std::min(X1, Width) - std::max(X0, 0) < 8 || std::min(Y1, Height) - std::max(Y0, 0) < 4)
            continue;   // off screen
        ++Walls;
        // Along a line near the wall's top, above the figures standing in front of it.
        const int32 Line = Y0 + (Y1 - Y0) / 8;
        EXPECT_GT(PaintedShare(Shot, X0, Line, X1, Line + 1, [](const FImagePixel& P) { return P.R + P.G + P.B < 12; }), 0.9)
            << "wall " << I << " on screen " << X0 << ".." << X1 << " x " << Y0 << ".." << Y1;
        Card.Material->SetVectorParameterValue("Tint", FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
    }
    EXPECT_GE(Walls, 1) << "no wall on screen";
}

// The backdrop layers stay out of custom depth; with every card in it, as before, the picture is
// the same (the look reads only the tags of what is nearest, and nothing tagged lies behind them).
TEST_F(ArenaSideViewRender, TheBackdropLayersLeaveCustomDepthWithoutChangingThePicture)
{
    const FImage Shipped = Offscreen->ShootWorld(*World(), "side_view_backdrop_out");
    int32 Left = 0;
    for (UStaticMeshComponent* Quad : Flat->Quads)
        if (Quad && !Quad->bRenderCustomDepth)
        {
            Quad->SetRenderCustomDepth(true);
            ++Left;
        }
    EXPECT_GE(Left, 3) << "the sky, the lightning and the far sea";
    const FImage AllCards = Offscreen->ShootWorld(*World(), "side_view_backdrop_in");
    ASSERT_EQ(Shipped.Pixels.size(), AllCards.Pixels.size());
    int32 Differ = 0;
    for (size_t I = 0; I < Shipped.Pixels.size(); I += 4)
        Differ += std::memcmp(&Shipped.Pixels[I], &AllCards.Pixels[I], 3) != 0 ? 1 : 0;
    EXPECT_EQ(Differ, 0);
}

// The cards only hide what stands behind them: the renderer leaves out of custom depth those that
// lie behind everything tagged, and the picture is the one every card drawn into it gives.
TEST_F(ArenaSideViewRender, CardsBehindEverythingTaggedLeaveCustomDepthWithoutChangingThePicture)
{
    const FImage Shipped = Offscreen->ShootWorld(*World(), "side_view_cards_cut");
    int32 Cards = 0;
    for (UStaticMeshComponent* Quad : Flat->Quads)
        if (Quad && Quad->bCustomDepthOnlyHides)
        {
            Quad->SetCustomDepthOnlyHides(false);
            Quad->SetRenderCustomDepth(true);
            ++Cards;
        }
    EXPECT_GE(Cards, 6) << "the layers, the deck and the sea";
    const FImage AllCards = Offscreen->ShootWorld(*World(), "side_view_cards_all");
    EXPECT_EQ(DifferingPixels(Shipped, AllCards), 0);
}

// The cards' own material draws what the Dream's layer material, tiling, drew with the same values.
TEST_F(ArenaSideViewRender, TheCardMaterialDrawsWhatTheLayerMaterialDrew)
{
    const FImage Shipped = Offscreen->ShootWorld(*World(), "side_view_card_material");
    UMaterialInterface* Layer = LoadObject<UMaterialInterface>(nullptr, TEXT("/Game/MorvekDemo/Dream/M_Dream_Layer.M_Dream_Layer"));
    ASSERT_NE(Layer, nullptr);
    int32 Shown = 0;
    for (UStaticMeshComponent* Quad : Flat->Quads)
        if (Quad && Quad->IsVisible())
        {
            UMaterialInstanceDynamic* Old = UMaterialInstanceDynamic::Create(Layer, Flat);
            Old->CopyParameterOverrides(Quad->GetMaterial(0));
            Old->SetScalarParameterValue("Repeat", 1.0f);
            Quad->SetMaterial(0, Old);
            ++Shown;
        }
    EXPECT_GE(Shown, 5) << "the sky, the colonnade, the deck and the sea";
    const FImage Layered = Offscreen->ShootWorld(*World(), "side_view_layer_material");
    EXPECT_EQ(DifferingPixels(Shipped, Layered), 0);
}
