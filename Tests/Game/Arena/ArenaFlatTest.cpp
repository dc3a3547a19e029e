#include "Arena/MorvekArenaFlat.h"
#include "Support/ArenaTestWorld.h"

#include "Framework/Components/StaticMeshComponent.h"

#include <gtest/gtest.h>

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
    Flat->Setup(Director, Hazards);
    EXPECT_EQ(Flat->Quads.size(), Quads);
}

TEST_F(ArenaFlat, TheDataFileIsUsableOnlyWithLayersAndAPositiveScale)
{
    MakeArena();
    auto* Flat = World->SpawnActor<AMorvekArenaFlat>(FVector::ZeroVector, FRotator());
    EXPECT_FALSE(Flat->ParseData(R"({"Layers": []})"));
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
    EXPECT_FLOAT_EQ(Flat->Data.Claw.Length("missing"), 0.3f);
    EXPECT_EQ(Flat->Data.Claw.FrameAt("missing", 3.0f), 0);
}

TEST_F(ArenaFlat, AFlatStepOf130IsLowAndOf131High)
{
    MakeArena();
    Hazards->bFlatMode = true;
    Hazards->LoadFlatOutlines();
    ASSERT_EQ(Hazards->DownOutline.size(), 0u);
    Hazards->FlatStepHalfWidths = {232.0f, 272.0f};
    struct FCase
    {
        float Top;
        float HalfWidth;
        double Z;
    };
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
        EXPECT_DOUBLE_EQ(Surface.Points[2].X, -500.0 + C.HalfWidth) << C.Top;
        EXPECT_DOUBLE_EQ(Surface.Points[0].Z, C.Z) << C.Top;
        float H = 0.0f;
        EXPECT_TRUE(Surface.SampleHeight(FVector(-500.0, 0.0, 0.0), H));
        EXPECT_FLOAT_EQ(H, float(C.Z));
    }
}
