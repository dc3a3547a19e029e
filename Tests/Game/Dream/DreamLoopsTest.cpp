// The dream's CPU-composed pixel art and its cards: straight-alpha blits, the drawn waterfall's
// four-frame loop, which waterfalls get cards and of what size, the loop clock, the side-view
// visibility, lanterns and pollen cut from the generated pack pictures (and what a missing one
// leaves out), and the pool of flying bits (its limit of 64 and its shortest life).

#include "Support/DreamTestWorld.h"
#include "Support/LogCapture.h"
#include "Support/PropTestContent.h"

#include "Dream/MorvekDreamBits.h"
#include "Dream/MorvekDreamLoops.h"
#include "Dream/MorvekPixelBuffer.h"
#include "Player/RealityComponent.h"

#include "Assets/AssetPaths.h"
#include "Core/Paths.h"
#include "Framework/Components/StaticMeshComponent.h"

#include <algorithm>

namespace
{
FString FlatLevel()
{
    FString Text = R"({"W": 20, "H": 6, "solid": [)";
    for (int32 Row = 0; Row < 6; ++Row)
        Text += Printf("%s\"%s\"", Row ? ", " : "", FString(20, Row >= 4 ? '#' : '.').c_str());
    return Text + R"(], "start": {"x": 40, "y": 64}})";
}

// Takes the build's generated content out of the content roots while it lives, then puts the
// roots back in their order.
class FScopedGeneratedContentHidden
{
public:
    FScopedGeneratedContentHidden() : Roots(FAssetPaths::GetContentRoots())
    {
        FAssetPaths::RemoveContentRoot(FPaths::GeneratedContentDir());
    }
    ~FScopedGeneratedContentHidden()
    {
        for (size_t I = 1; I < Roots.size(); ++I)
            FAssetPaths::RemoveContentRoot(Roots[I]);
        for (size_t I = 1; I < Roots.size(); ++I)
            FAssetPaths::AddContentRoot(Roots[I]);
    }
    FScopedGeneratedContentHidden(const FScopedGeneratedContentHidden&) = delete;
    FScopedGeneratedContentHidden& operator=(const FScopedGeneratedContentHidden&) = delete;

private:
    std::vector<FString> Roots;
};

// Whether the Width x Height area at (X, Y) holds a pixel the loops keep (alpha at least MinAlpha).
bool AnyKept(const FMorvekPixelBuffer& Sheet, int32 X, int32 Y, int32 Width, int32 Height, uint32 MinAlpha)
{
    for (int32 J = Y; J < Y + Height; ++J)
        for (int32 I = X; I < X + Width; ++I)
            if ((Sheet.At(I, J) >> 24) >= MinAlpha)
                return true;
    return false;
}

bool SameArea(const FMorvekPixelBuffer& Sheet, int32 AX, int32 AY, int32 BX, int32 BY, int32 Width, int32 Height)
{
    for (int32 J = 0; J < Height; ++J)
        for (int32 I = 0; I < Width; ++I)
            if (Sheet.At(AX + I, AY + J) != Sheet.At(BX + I, BY + J))
                return false;
    return true;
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

TEST(DreamLoops, ThePackPicturesAreDrawnAtTheirSizesWithAFrameInEveryCell)
{
    struct FClip
    {
        const char* Sheet;
        int32 Width, Height;
        int32 X, Y, Cell, Frames;
        uint32 MinAlpha;   // the pollen keeps only pixels of alpha 36 or more
    };
    const FClip Clips[] = {
        {"UI/Dream/pk_src_world.png", 384, 320, 0, 192, 64, 6, 1},     // lantern
        {"UI/Dream/pk_src_atlas.png", 256, 192, 64, 80, 16, 4, 1},     // waterfall body
        {"UI/Dream/pk_src_atlas.png", 256, 192, 64, 96, 16, 4, 1},     // its foot
        {"UI/Dream/pk_src_atlas.png", 256, 192, 64, 112, 16, 4, 1},    // foam
        {"UI/Dream/pk_src_fx.png", 384, 768, 0, 576, 64, 6, 36},       // pollen
    };
    for (const FClip& C : Clips)
    {
        FMorvekPixelBuffer Sheet;
        ASSERT_TRUE(Sheet.LoadPng(C.Sheet, C.Width, C.Height)) << C.Sheet;
        for (int32 F = 0; F < C.Frames; ++F)
        {
            EXPECT_TRUE(AnyKept(Sheet, C.X + F * C.Cell, C.Y, C.Cell, C.Cell, C.MinAlpha)) << C.Sheet << " frame " << F;
            // Each frame moves on from the one before, the last back into the first.
            const int32 Next = (F + 1) % C.Frames;
            EXPECT_FALSE(SameArea(Sheet, C.X + F * C.Cell, C.Y, C.X + Next * C.Cell, C.Y, C.Cell, C.Cell)) << C.Sheet << " frame " << F;
        }
    }
    // The lantern stands on its card's bottom centre, which the level's point names.
    FMorvekPixelBuffer World;
    ASSERT_TRUE(World.LoadPng("UI/Dream/pk_src_world.png", 384, 320));
    for (int32 K = 0; K < 6; ++K)
    {
        EXPECT_EQ(World.At(64 * K + 31, 192 + 62) >> 24, 255u) << K;
        EXPECT_EQ(World.At(64 * K + 31, 192 + 63) >> 24, 0u) << K;
    }
}

TEST(DreamLoops, LanternsStandOnTheirPointAndFlickerThroughSixFramesASecond)
{
    FLoopsWorld W;
    W.Loops->BuildLoops(R"({"lanterns": [{"x": 100, "y": 200}, {"x": 300.4, "y": 150}, 7, {"y": 40}]})", 20, 16.0f);
    EXPECT_EQ(W.Loops->Frames.size(), 6u);   // one set of frames for every lantern
    ASSERT_EQ(W.Loops->Cards.size(), 3u);    // not the entry that is no object; a missing "x" is 0
    struct FExpect
    {
        int32 Left, Top;   // floor(x - 31.5), floor(y - 62.5)
    };
    const FExpect Expected[] = {{68, 137}, {268, 87}, {-32, -23}};
    const double Z0 = GetDreamOrigin().Z;
    for (size_t I = 0; I < 3; ++I)
    {
        const FMorvekLoopCard& Card = W.Loops->Cards[I];
        EXPECT_EQ(Card.Clip, FName("lantern"));
        EXPECT_EQ(Card.FirstFrame, 0);
        const UStaticMeshComponent* Plane = Card.Component.Get();
        ASSERT_NE(Plane, nullptr);
        EXPECT_NEAR(Plane->GetRelativeScale3D().X, 64 * 0.04, 1e-9);
        EXPECT_NEAR(Plane->GetRelativeScale3D().Y, 64 * 0.04, 1e-9);
        const FVector Centre = Plane->GetComponentLocation();
        EXPECT_NEAR(Centre.X, 4.0 * Expected[I].Left + 128.0, 1e-6) << I;
        EXPECT_NEAR(Centre.Y, -79.0, 1e-6) << I;
        EXPECT_NEAR(Centre.Z, Z0 - (4.0 * Expected[I].Top + 128.0), 1e-6) << I;
    }
    EXPECT_EQ(W.Loops->GetClipFrame(FName("lantern")), -1);
    std::vector<int32> Seen;
    for (int32 Tick = 0; Tick < 65; ++Tick)   // a little over a second at 60 frames a second
    {
        W.Tick();
        if (Seen.empty() || Seen.back() != W.Loops->GetClipFrame(FName("lantern")))
            Seen.push_back(W.Loops->GetClipFrame(FName("lantern")));
    }
    EXPECT_EQ(Seen, (std::vector<int32>{0, 1, 2, 3, 4, 5, 0}));
    EXPECT_TRUE(W.Loops->Cards[0].Component->IsVisible());
    W.Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    W.Tick();
    EXPECT_FALSE(W.Loops->Cards[0].Component->IsVisible());
}

TEST(DreamLoops, PollenDriftsOverTheWallJumpSectionOnceThePlayerGetsThere)
{
    FLoopsWorld W;
    // Section x0 counts tiles of 16 px: the pollen starts at 160 px, its columns from the camera
    // box's 200 px: columns floor(200 / 150) - 1 = 0 up to ceil(20 x 16 / 150) + 1 = 4.
    W.Loops->BuildLoops(R"({"sections": [{"id": "camp", "x0": 0}, {"id": "WallJump", "x0": 10, "camPx": {"x0": 200}}]})", 20,
                        16.0f);
    EXPECT_EQ(W.Loops->Frames.size(), 6u);
    ASSERT_EQ(W.Loops->PollenCount, 5);
    EXPECT_FLOAT_EQ(W.Loops->PollenStart, 160.0f);
    for (int32 I = 0; I < 5; ++I)
        EXPECT_EQ(W.Loops->Cards[size_t(I)].Column, I);
    W.Tick(3);
    EXPECT_FALSE(W.Loops->bPollenShown);   // the player starts at 40 px
    EXPECT_FALSE(W.Loops->Cards[0].Component->IsVisible());
    W.PlaceFeetPx(170.0f, 64.0f);
    W.Tick(3);
    EXPECT_TRUE(W.Loops->bPollenShown);
    const FMorvekLoopCard& First = W.Loops->Cards[0];
    EXPECT_TRUE(First.Component->IsVisible());
    const FVector Centre = First.Component->GetComponentLocation();
    EXPECT_NEAR(Centre.Y, 68.0, 1e-6);
    // The card's centre is the first pollen centre, in dream pixels.
    EXPECT_NEAR(Centre.X, 4.0 * W.Loops->FirstPollenCentre.X, 1e-3);
    EXPECT_NEAR(Centre.Z, GetDreamOrigin().Z - 4.0 * W.Loops->FirstPollenCentre.Y, 1e-3);
    EXPECT_GE(First.CurrentFrame, 0);
    EXPECT_LT(First.CurrentFrame, 6);
}

TEST(DreamLoops, AMissingPackPictureDropsOnlyWhatIsCutFromItAndSaysSo)
{
    FScopedGeneratedContentHidden Hidden;
    FLogCapture Log;
    FLoopsWorld W;
    W.Loops->BuildLoops(R"({"lanterns": [{"x": 100, "y": 200}],
                           "sections": [{"id": "walljump", "x0": 10}]})",
                        20, 16.0f);
    EXPECT_TRUE(W.Loops->Cards.empty());
    EXPECT_EQ(W.Loops->PollenCount, 0);
    EXPECT_TRUE(Log.Mentions("UI/Dream/pk_src_world.png is missing or not 384 x 320")) << Log.Warnings.size();
    EXPECT_TRUE(Log.Mentions("UI/Dream/pk_src_fx.png is missing or not 384 x 768"));
    EXPECT_FALSE(Log.Mentions("pk_src_atlas.png"));   // nothing here needs it

    // The pack skin loses its waterfalls (one warning for all); the drawn ones need no picture.
    W.Loops->Cards.clear();
    W.Loops->BuildLoops(R"({"skin": "pack", "objects": [{"type": "waterfall", "x": 100, "y0": 10, "y1": 30},
                                                        {"type": "waterfall", "x": 200, "y0": 10, "y1": 40}]})",
                        20, 16.0f);
    EXPECT_TRUE(W.Loops->Cards.empty());
    EXPECT_EQ(std::count_if(Log.Warnings.begin(), Log.Warnings.end(),
                            [](const FString& L) { return L.find("UI/Dream/pk_src_atlas.png is missing") != FString::npos; }),
              1);
    W.Loops->BuildLoops(R"({"objects": [{"type": "waterfall", "x": 100, "y0": 10, "y1": 30}]})", 20, 16.0f);
    EXPECT_EQ(W.Loops->Cards.size(), 1u);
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
