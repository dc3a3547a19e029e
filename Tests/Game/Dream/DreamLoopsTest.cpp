// The dream's CPU-composed pixel art and its cards: straight-alpha blits, the drawn waterfall's
// four-frame loop, which waterfalls get cards and of what size, the loop clock, the side-view
// visibility, and the pool of flying bits (its limit of 64 and its shortest life).

#include "Support/DreamTestWorld.h"
#include "Support/PropTestContent.h"

#include "Dream/MorvekDreamBits.h"
#include "Dream/MorvekDreamLoops.h"
#include "Dream/MorvekPixelBuffer.h"
#include "Player/RealityComponent.h"

#include "Framework/Components/StaticMeshComponent.h"

namespace
{
FString FlatLevel()
{
    FString Text = R"({"W": 20, "H": 6, "solid": [)";
    for (int32 Row = 0; Row < 6; ++Row)
        Text += Printf("%s\"%s\"", Row ? ", " : "", FString(20, Row >= 4 ? '#' : '.').c_str());
    return Text + R"(], "start": {"x": 40, "y": 64}})";
}

struct FLoopsWorld : FDreamTestWorld
{
    FLoopsWorld() : FDreamTestWorld(FlatLevel())
    {
        BeginPlay();
        Loops = World->SpawnActor<AMorvekDreamLoops>(FVector::ZeroVector, FRotator());
        Bits = World->SpawnActor<AMorvekDreamBits>(FVector::ZeroVector, FRotator());
    }
    AMorvekDreamLoops* Loops = nullptr;
    AMorvekDreamBits* Bits = nullptr;
};
}

TEST(DreamPixelBuffer, BlitOverBlendsStraightAlphaAndSkipsClearPixels)
{
    struct FCase
    {
        const char* Name;
        uint32 Dest, Source, Expected;
    };
    const FCase Cases[] = {
        {"onto clear: the source unchanged", 0u, PackBgra(200, 100, 50, 128), PackBgra(200, 100, 50, 128)},
        {"a clear source leaves the destination", PackBgra(1, 2, 3, 255), PackBgra(200, 100, 50, 0), PackBgra(1, 2, 3, 255)},
        {"opaque over anything", PackBgra(1, 2, 3, 255), PackBgra(200, 100, 50, 255), PackBgra(200, 100, 50, 255)},
        // m = 128/255, o = 1 - m: each channel the weighted mean, alpha stays full.
        {"half over opaque", PackBgra(0, 0, 0, 255), PackBgra(255, 255, 255, 128), PackBgra(128, 128, 128, 255)},
    };
    for (const FCase& C : Cases)
    {
        std::vector<uint32> Dest(4, C.Dest), Source(1, C.Source);
        BlitOver(Dest, 2, 2, Source, 1, 0, 0, 1, 1, 1, 1);
        EXPECT_EQ(Dest[3], C.Expected) << C.Name;
        EXPECT_EQ(Dest[0], C.Dest) << C.Name;
    }
    std::vector<uint32> Dest(4, 0u), Source(4, PackBgra(9, 9, 9, 255));
    BlitOver(Dest, 2, 2, Source, 2, 0, 0, 2, 2, 1, 1);   // three of four land outside
    EXPECT_EQ(Dest[3], PackBgra(9, 9, 9, 255));
    EXPECT_EQ(Dest[0], 0u);
}

TEST(DreamPixelBuffer, TheDrawnWaterfallLoopsEveryFourFramesAndStaysInsideItsBand)
{
    std::vector<std::vector<uint32>> Frames;
    for (int32 F = 0; F < 5; ++F)
    {
        Frames.emplace_back(32 * 100, 0u);
        DrawWaterfallColumn(Frames.back(), 32, 100, 8, 0, 100, F);
    }
    EXPECT_EQ(Frames[0], Frames[4]);
    EXPECT_NE(Frames[0], Frames[1]);
    for (int32 Y = 0; Y < 100; ++Y)
        for (int32 X = 0; X < 32; ++X)
        {
            const bool bPainted = (Frames[1][size_t(Y) * 32 + size_t(X)] >> 24) != 0;
            if (X < 8 + 2 || X > 8 + 13)
            {
                EXPECT_FALSE(bPainted) << X << "," << Y;   // the band is 10 wide, wobbling by a pixel
            }
            if (X >= 8 + 4 && X <= 8 + 11)
            {
                EXPECT_TRUE(bPainted) << X << "," << Y;
            }
        }
    // The foam's lowest rows fall below a card of height h and are clipped, not written past it.
    std::vector<uint32> Card(32 * 17, 0u);
    DrawWaterfallFoam(Card, 32, 17, 0, 17 - 13, 2);
    EXPECT_EQ(Card.size(), 32u * 17u);
}

TEST(DreamLoops, WaterfallsTallerThanSixteenGetAFourFrameCardThatCyclesAtTenFrames)
{
    FLoopsWorld W;
    W.Loops->BuildLoops(R"({"objects": [{"type": "Waterfall", "x": 100, "y0": 10, "y1": 26},
                                        {"type": "waterfall", "x": 200, "y0": 10, "y1": 27}]})",
                        20, 16.0f);
    ASSERT_EQ(W.Loops->Cards.size(), 1u);   // height 16: none; 17: one
    EXPECT_EQ(W.Loops->Frames.size(), 4u);
    const UStaticMeshComponent* Card = W.Loops->Cards[0].Component.Get();
    ASSERT_NE(Card, nullptr);
    EXPECT_NEAR(Card->GetRelativeScale3D().X, 32 * 0.04, 1e-9);
    EXPECT_NEAR(Card->GetRelativeScale3D().Y, 17 * 0.04, 1e-9);
    EXPECT_NEAR(Card->GetComponentLocation().X, 4.0 * (200 - 16) + 64.0, 1e-6);
    EXPECT_EQ(W.Loops->GetClipFrame(FName("waterfall")), -1);
    EXPECT_EQ(W.Loops->GetClipFrame(FName("lantern")), -1);

    std::vector<int32> Seen;
    for (int32 Tick = 0; Tick < 27; ++Tick)   // 0.45 s at 60 frames a second
    {
        W.Tick();
        if (Seen.empty() || Seen.back() != W.Loops->GetClipFrame(FName("waterfall")))
            Seen.push_back(W.Loops->GetClipFrame(FName("waterfall")));
    }
    EXPECT_EQ(Seen, (std::vector<int32>{0, 1, 2, 3, 0}));
    EXPECT_TRUE(Card->IsVisible());   // the side view
    W.Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    W.Tick();
    EXPECT_FALSE(Card->IsVisible());
}

TEST(DreamLoops, APackWaterfallIsBuiltFromTheAtlasFourPixelsTallerThanItsDrop)
{
    FPropTestContent Content("dream_loops_pack");
    Content.WritePng("UI/Dream/pk_src_atlas.png", 256, 192, FImagePixel{90, 60, 30, 255});
    FLoopsWorld W;
    W.Loops->BuildLoops(R"({"skin": "PACK", "objects": [{"type": "waterfall", "x": 100, "y0": 10, "y1": 30}]})", 20, 16.0f);
    ASSERT_EQ(W.Loops->Cards.size(), 1u);
    const UStaticMeshComponent* Card = W.Loops->Cards[0].Component.Get();
    EXPECT_NEAR(Card->GetRelativeScale3D().X, 40 * 0.04, 1e-9);
    EXPECT_NEAR(Card->GetRelativeScale3D().Y, 24 * 0.04, 1e-9);
}

TEST(DreamBits, ThePoolHoldsSixtyFourBitsAndTheShortestLifeIsOneHundredth)
{
    FLoopsWorld W;
    AMorvekDreamBits& B = *W.Bits;
    B.Emit(FName("confetti"), FVector2D(10.0, 10.0), FVector2D::ZeroVector, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    if (!B.Sheet.Get())
        GTEST_SKIP() << "no generated cave_fx.png";
    EXPECT_EQ(B.EmittedCount, 0);   // not a kind
    for (int32 I = 0; I < 65; ++I)
        B.Emit(FName("LEAF_A"), FVector2D(10.0, 10.0), FVector2D::ZeroVector, I == 0 ? 0.0f : 5.0f, 0.0f, 0.0f, 8.0f, 0.0f, 0.0f);
    EXPECT_EQ(B.EmittedCount, 64);
    EXPECT_EQ(B.Bits.size(), 64u);
    EXPECT_FLOAT_EQ(B.Bits[0].Lifetime, 0.01f);
    W.Tick();   // the first bit dies and its card is reused
    EXPECT_FALSE(B.Bits[0].bAlive);
    B.BurstShards(3, FVector2D(50.0, 50.0), 1.0f);
    EXPECT_EQ(B.EmittedCount, 65);
    EXPECT_EQ(B.Bits.size(), 64u);
    EXPECT_EQ(B.Bits[0].Row, 10);   // a shard
}
