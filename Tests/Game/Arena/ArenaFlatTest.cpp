/*
 * Checks the flat view of the arena: the cards that Setup makes from the data file, the defaults
 * of that file, and the surfaces on which a player stands on a flat claw. BuildFlatClawSurface
 * follows a traced outline when one is loaded for a claw with a facing, and otherwise makes a
 * plain step from a half width. The outline tests need LoadFlatOutlines to run first, and one of
 * them compares its result with the pixels of the sprite sheet.
 */
#include "Arena/MorvekArenaFlat.h"
#include "Support/ArenaTestWorld.h"

#include "Framework/Components/StaticMeshComponent.h"
#include "Image/ImageLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
using ArenaFlat = FArenaTestWorld;
}

TEST_F(ArenaFlat, SetupMakesItsCardsOnceFromTheShippedFile)
{
    MakeArena(true);
    auto* Flat = World->SpawnActor<AMorvekArenaFlat>(FVector::ZeroVector, FRotator());
    Flat->Setup(Director, Hazards);
    ASSERT_FALSE(Flat->bOff);
    const size_t Quads = Flat->Quads.size();
    EXPECT_EQ(Flat->LayerCards.size(), Flat->Data.Layers.size());
    EXPECT_EQ(Flat->ClawCards.size(), 6u);
    EXPECT_EQ(Flat->WaveCards.size(), 4u);
    EXPECT_EQ(Flat->TideCards.size(), 3u);
    ASSERT_EQ(Flat->ArmCards.size(), 4u) << "one a far arm";
    // The far arms' cards lie 2 cm apart, at Y -226, -228, -230 and -232, so no two share a depth.
    for (size_t I = 0; I < 4; ++I)
        EXPECT_DOUBLE_EQ(Flat->ArmCards[I].Quad->GetComponentLocation().Y, -226.0 - 2.0 * double(I));
    EXPECT_NE(Flat->ClawTexture, nullptr);
    EXPECT_NE(Flat->WaveTextureFlipped, nullptr);
    EXPECT_EQ(Flat->TideFrames.size(), 3u);
    for (const FMorvekFlatLayer& L : Flat->LayerCards)
        EXPECT_EQ(L.Frames.size(), L.Row.Textures.size()) << L.Row.Name;
    const FMorvekArenaFlatLayerRow* Lightning = nullptr;
    for (const FMorvekArenaFlatLayerRow& L : Flat->Data.Layers)
        if (L.Textures.size() >= 2 && L.Fps <= 0.0f)
            Lightning = &L;
    EXPECT_NE(Lightning, nullptr) << "a lightning layer of two frames or more that follows the strikes";
    // A second Setup on the same actor must not add another set of quads.
    Flat->Setup(Director, Hazards);
    EXPECT_EQ(Flat->Quads.size(), Quads);
}

TEST_F(ArenaFlat, TheDataFileIsUsableOnlyWithLayersAndAPositiveScale)
{
    MakeArena();
    auto* Flat = World->SpawnActor<AMorvekArenaFlat>(FVector::ZeroVector, FRotator());
    EXPECT_FALSE(Flat->ParseData(R"({"Layers": []})"));
    // A scale given as 0 makes the text unusable, while a scale left out, as in the accepted text
    // below, takes the default of 4.
    EXPECT_FALSE(Flat->ParseData(R"({"Layers": [{}], "CmPerPixel": 0})"));
    EXPECT_FALSE(Flat->ParseData("not json"));
    ASSERT_TRUE(Flat->ParseData(R"({"Layers": [{}], "Claw": {"Anims": [{"Name": "Rise"}]}})"));
    EXPECT_FLOAT_EQ(Flat->Data.CmPerPixel, 4.0f);
    EXPECT_FLOAT_EQ(Flat->Data.Layers[0].DepthCm, -100.0f);
    EXPECT_FLOAT_EQ(Flat->Data.Layers[0].ScrollX, 1.0f);
    const FMorvekArenaFlatAnimRow* Rise = Flat->Data.Claw.FindAnim("rise");
    ASSERT_NE(Rise, nullptr) << "names without regard to case";
    EXPECT_EQ(Rise->Count, 1);
    EXPECT_FLOAT_EQ(Rise->Fps, 8.0f);
    // A name without a row gives a length of 0.3 s and frame 0 instead of a failure.
    EXPECT_FLOAT_EQ(Flat->Data.Claw.Length("missing"), 0.3f);
    EXPECT_EQ(Flat->Data.Claw.FrameAt("missing", 3.0f), 0);
}

TEST_F(ArenaFlat, AFlatStepOf130IsLowAndOf131High)
{
    MakeArena();
    Hazards->bFlatMode = true;
    Hazards->LoadFlatOutlines();
    // The flat-top rule alone, whatever outlines the shipped file holds.
    Hazards->HoldOutline.clear();
    Hazards->DownOutline.clear();
    Hazards->FlatStepHalfWidths = {232.0f, 272.0f};
    struct FCase
    {
        float Top;
        float HalfWidth;
        double Z;
    };
    // Each Z is the multiple of 4 nearest to the top, and 130, halfway between 128 and 132, goes
    // up. As 130 and 131 share the Z of 132, only the half width tells low from high.
    const FCase Cases[] = {{130.0f, 272.0f, 132.0}, {131.0f, 232.0f, 132.0}, {205.0f, 232.0f, 204.0}};
    for (const FCase& C : Cases)
    {
        Hazards->SlamClaws.clear();
        FMorvekSlamClaw Claw;
        Claw.ArmIndex = 0;
        Claw.Target = FVector2D(-500.0, 0.0);
        Claw.TopHeight = C.Top;
        Hazards->SlamClaws.push_back(Claw);
        FMorvekClawSurface Surface;
        Hazards->BuildFlatClawSurface(0, Surface);
        ASSERT_EQ(Surface.Rows, 2) << C.Top;
        EXPECT_DOUBLE_EQ(Surface.Points[0].X, -500.0 - C.HalfWidth) << C.Top;
        // Each row holds two points, so index 2 begins the second row. For the 130 step the rows
        // lie at X -500 - 272 = -772 and -500 + 272 = -228.
        EXPECT_DOUBLE_EQ(Surface.Points[2].X, -500.0 + C.HalfWidth) << C.Top;
        EXPECT_DOUBLE_EQ(Surface.Points[0].Z, C.Z) << C.Top;
        float H = 0.0f;
        EXPECT_TRUE(Surface.SampleHeight(FVector(-500.0, 0.0, 0.0), H));
        EXPECT_FLOAT_EQ(H, float(C.Z));
    }
}

// The shipped outlines trace the standing top of the claw sprites as drawn: for every column of a
// platform, the topmost drawn pixel within four rows of the platform's row (a column drawn higher,
// where the arm rises past the top, takes its nearest neighbour's top), and the outline's points
// are where that top changes.
TEST_F(ArenaFlat, TheShippedClawOutlinesFollowTheSpritesTops)
{
#ifndef MORVEK_GENERATED_CONTENT_DIR
    GTEST_SKIP() << "no generated content";
#else
    MakeArena();
    auto* Flat = World->SpawnActor<AMorvekArenaFlat>(FVector::ZeroVector, FRotator());
    Flat->Setup(Director, Hazards);
    ASSERT_FALSE(Flat->bOff);
    Hazards->LoadFlatOutlines();
    FImage Sheet;
    ASSERT_TRUE(FImageLoader::LoadFromFile(FString(MORVEK_GENERATED_CONTENT_DIR) + "/Art/Arena/Flat/claw.png", Sheet));
    const FMorvekArenaFlatSheetRow& Claw = Flat->Data.Claw;
    struct FCase
    {
        const char* Anim;
        const std::vector<FVector2D>& Outline;
        float CentreX, TopY;
    };
    // The outlines are held by reference but the centre and top are copied, so LoadFlatOutlines
    // has to run before this table is built.
    const FCase Cases[] = {{"hold", Hazards->HoldOutline, Hazards->HoldCentreX, Hazards->HoldTopY},
                           {"down", Hazards->DownOutline, Hazards->DownCentreX, Hazards->DownTopY}};
    for (const FCase& C : Cases)
    {
        const FMorvekArenaFlatAnimRow* Anim = Claw.FindAnim(C.Anim);
        ASSERT_NE(Anim, nullptr) << C.Anim;
        ASSERT_GE(C.Outline.size(), 2u) << C.Anim;
        // Frames lie side by side in the sheet, so the anchor's column is that of the animation's
        // first frame plus the anchor within it. Drawn takes its X and Y relative to this anchor.
        const int32 AnchorX = Anim->First * Claw.FrameWidth + Claw.AnchorX;
        const int32 TopY = int32(C.TopY);
        auto Drawn = [&](int32 X, int32 Y) { return Sheet.GetPixel(AnchorX + X, Claw.AnchorY + Y).A > 0; };
        const int32 X0 = int32(C.Outline.front().X), X1 = int32(C.Outline.back().X);
        // Half a pixel is allowed because an outline whose ends add up to an odd number has its
        // middle between two columns.
        EXPECT_NEAR(0.5 * (X0 + X1), C.CentreX, 0.5) << C.Anim << ": the outline spans the platform";
        std::map<int32, int32> Tops;
        for (int32 X = X0; X <= X1; ++X)
        {
            // A pixel drawn five rows above the platform means the arm covers this column, so it
            // gets no entry in Tops and borrows one below.
            if (Drawn(X, TopY - 5))
                continue;
            // Y grows downward, so the scan starts at the highest row and the first drawn pixel is
            // the top. For a TopY of -51 it runs from -55 to -47.
            for (int32 Y = TopY - 4; Y <= TopY + 4; ++Y)
                if (Drawn(X, Y))
                {
                    Tops[X] = Y;
                    break;
                }
        }
        ASSERT_FALSE(Tops.empty()) << C.Anim;
        for (int32 X = X0; X <= X1; ++X)
        {
            // The drawn top, or the nearest column's where the arm covers it.
            int32 Expected = 0, Best = 1 << 20;
            for (const auto& [Column, Top] : Tops)
                if (std::abs(Column - X) < Best)
                    Best = std::abs(Column - X), Expected = Top;
            // The outline's row at X: points hold their row until the next point.
            double Row = C.Outline.front().Y;
            // The last point at or left of X wins, which needs the points in rising X. With points
            // (-58, -51) and (-20, -50), column -21 has row -51 and column -20 has row -50.
            for (const FVector2D& P : C.Outline)
                if (P.X <= X)
                    Row = P.Y;
            EXPECT_EQ(int32(Row), Expected) << C.Anim << " column " << X;
        }
    }
#endif
}

// A claw facing the player takes its step from the outline: one row a point, mirrored for a claw
// facing the other way, at the floor height plus the rows above the platform's row.
TEST_F(ArenaFlat, AFacingClawStandsOnItsOutline)
{
    MakeArena();
    Hazards->bFlatMode = true;
    Hazards->LoadFlatOutlines();
    ASSERT_GE(Hazards->HoldOutline.size(), 2u);
    for (int32 Facing : {1, -1})
    {
        Hazards->SlamClaws.clear();
        FMorvekSlamClaw Claw;
        Claw.ArmIndex = 0;
        Claw.Target = FVector2D(-500.0, 0.0);
        Claw.TopHeight = 205.0f;
        Claw.Facing = Facing;
        Hazards->SlamClaws.push_back(Claw);
        FMorvekClawSurface Surface;
        Hazards->BuildFlatClawSurface(0, Surface);
        ASSERT_EQ(Surface.Rows, int32(Hazards->HoldOutline.size())) << Facing;
        // A mirrored claw starts from the outline's last point: the flip of sign turns the largest
        // X into the smallest, so the rows still run from left to right.
        const FVector2D& First = Hazards->HoldOutline[Facing > 0 ? 0 : Hazards->HoldOutline.size() - 1];
        EXPECT_DOUBLE_EQ(Surface.Points[0].X, (First.X - Hazards->HoldCentreX) * Facing * Hazards->CmPerPixel - 500.0) << Facing;
        // Rows count downward, so a point one row above HoldTopY is higher by CmPerPixel: at 4 cm
        // a pixel, 208 instead of 204.
        EXPECT_DOUBLE_EQ(Surface.Points[0].Z, (Hazards->HoldTopY - First.Y) * Hazards->CmPerPixel + 204.0) << Facing;
        float H = 0.0f;
        EXPECT_TRUE(Surface.SampleHeight(FVector(-500.0, 0.0, 0.0), H)) << Facing;
    }
}
