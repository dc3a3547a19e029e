// The ground bands: the bands file and what its loader repairs, drops and refuses, the dithered
// fade strips, the rasteriser's exact rounding on small hand-made data (the parallax anchors and
// shifts, the blend bytes, the fills of the last band, the early stop of unsorted pieces), and the
// card over the shipped bands (its size, its redraws and its visibility).

#include "Support/DreamTestWorld.h"
#include "Support/PropTestContent.h"

#include "Dream/MorvekDreamGroundBands.h"
#include "Dream/MorvekGroundBandsData.h"
#include "Dream/MorvekPixelBuffer.h"

#include "Framework/Components/StaticMeshComponent.h"

#include <gtest/gtest.h>

namespace
{
// Pixels lie row by row, one packed colour each, so (X, Y) sits at Y * W + X. The marker loop in
// OneSheet and the lookup in At rely on that order.
FMorvekGroundPicture Solid(int32 W, int32 H, uint32 Color)
{
    FMorvekGroundPicture P;
    P.Width = W;
    P.Height = H;
    P.Pixels.assign(size_t(W) * size_t(H), Color);
    return P;
}

// One sheet with a floor picture whose column 0 of the middle is Marker, the rest Fill.
FMorvekGroundBandsData OneSheet(uint32 Fill, uint32 Marker)
{
    FMorvekGroundBandsData D;
    FMorvekGroundSheet S;
    S.Name = FName("rock");
    S.Floor = Solid(900, 240, Fill);
    // Row R begins at index R x 900, the floor's width. The marker goes in before the ceiling copy
    // and the fade strips are made, so both come from the marked picture.
    for (int32 R = 0; R < 240; ++R)
        S.Floor.Pixels[size_t(R) * 900] = Marker;
    S.Wall = Solid(160, 576, Fill);
    S.Pieces = Solid(128, 108, Marker);
    S.Ceiling = S.Floor;
    BuildFadeStrips(S.Floor, 192, 240, S.FloorFades);
    BuildFadeStrips(S.Ceiling, 192, 240, S.CeilingFades);
    BuildFadeStrips(S.Wall, 160, 576, S.WallFades);
    D.Sheets.push_back(S);
    // The sheet is built by hand, without the loader, so the flag that tells of a finished load
    // has to be set here.
    D.bLoaded = true;
    return D;
}

// The picture's shift grows with F - 1, so F 1.0 leaves it in place. Up and Down limit, in pixels,
// how far a floor's line may travel either way. P is the step at which the floor's middle repeats.
// Rows must be above 0, because a band with 0 rows draws nothing.
FMorvekGroundBand MakeBand(double F, double Up, double Down)
{
    FMorvekGroundBand B;
    B.F = F;
    B.Up = Up;
    B.Down = Down;
    B.P = 128;
    B.Rows = 100;
    return B;
}

// A floor joined at both ends (no caps, no fades) from X0 to X1 on line Y.
FMorvekGroundFloor JoinedFloor(double X0, double X1, double Y, double FloorY)
{
    FMorvekGroundFloor F;
    F.X0 = X0;
    F.X1 = X1;
    F.Y = Y;
    // The camera height at which the line rests exactly at Y. A camera above or below it moves the
    // line, within the band's Up and Down.
    F.FloorY = FloorY;
    F.Depth = 100.0;
    F.EndL = F.EndR = EMorvekGroundEnd::Join;
    return F;
}

// X and Y count from the window's top left corner, not from the world's, so a caller with a window
// origin subtracts it first. Width must be the width given to the draw call, or the lookup lands
// in another row.
uint32 At(const std::vector<uint32>& P, int32 Width, int32 X, int32 Y)
{
    return P[size_t(Y) * size_t(Width) + size_t(X)];
}

// Both colours are opaque, so they pass through the blend unchanged and can be compared exactly.
const uint32 Grey = PackBgra(90, 90, 90, 255);
const uint32 Mark = PackBgra(255, 0, 0, 255);
}

TEST(DreamGroundBands, WithoutDataTheWindowIsClearAndAnEmptyWindowIsEmpty)
{
    FMorvekGroundBandsData D;
    // The buffer starts with the wrong size and old values, so the 24 zeros (6 x 4) show that the
    // call both resizes and clears it.
    std::vector<uint32> Out(5, 7u);
    DrawGroundBands(D, 0.0, 0.0, 0, 0, 6, 4, Out, -1);
    EXPECT_EQ(Out, std::vector<uint32>(24, 0u));
    // The buffer still holds 24 pixels from the call before; a width of 0 has to empty it.
    DrawGroundBands(D, 0.0, 0.0, 0, 0, 0, 4, Out, -1);
    EXPECT_TRUE(Out.empty());
}

TEST(DreamGroundBands, TheWorkedAnchorsAndShiftsComeOutExactly)
{
    FMorvekGroundBandsData D = OneSheet(Grey, Mark);
    FMorvekGroundWall Wall;
    Wall.X = Wall.LxRest = 200.0;
    // The expected shift fits 8 x tanh(0.12 x (250 - 100) / 8) = 7.82: the distance from the
    // camera to Wx, scaled by F - 1 and bent so that it stays below the band's limit of 8.
    Wall.Wx = 250.0;
    D.Walls.push_back(Wall);
    FMorvekGroundBand B = MakeBand(1.12, 8.0, 8.0);
    B.Walls.push_back(0);
    // FloorY equals the camera's y of 100, so the line stays at 150. The slab starts 12 rows above
    // it, at 138, which puts the tested row 150 inside the slab.
    FMorvekGroundFloor F = JoinedFloor(-400.0, 400.0, 150.0, 100.0);
    F.EndR = EMorvekGroundEnd::Outer;
    // Tied to wall 0, the right end follows that wall's shifted place instead of X1: the floor
    // stops at 208 although X1 is 400.
    F.VR = 0;
    B.Floors.push_back(F);
    D.Bands.push_back(B);
    std::vector<uint32> Out;
    DrawGroundBands(D, 100.0, 100.0, 0, 0, 300, 300, Out, -1);
    // U = floor(0.5 - 0.12 x 100) = -12: the middle's picture column 0 lands at -12 + 128k.
    EXPECT_EQ(At(Out, 300, 116, 150), Mark);
    // With k = 1 the marked column lands at -12 + 128 = 116. Grey on both sides shows that it is
    // one pixel wide and not off by one.
    EXPECT_EQ(At(Out, 300, 115, 150), Grey);
    EXPECT_EQ(At(Out, 300, 117, 150), Grey);
    // The wall at x 200 seen from 250: shifted 7.82 of at most 8, so the floor ends at 208.
    EXPECT_EQ(At(Out, 300, 207, 150), Grey);
    EXPECT_EQ(At(Out, 300, 208, 150), 0u);

    // "up" 4, "down" 6: the line at 310 (rest at camera y 300) stands at 316 for camera y 100
    // and at 306 for camera y 400; its slab starts 12 rows above it.
    FMorvekGroundBandsData V = OneSheet(Grey, Grey);
    // Down caps the first case and Up the second. The rises 0.12 x (300 - 100) = 24 and 0.12 x
    // (300 - 400) = -12 are both well past the limits, so the line ends about 6 below or 4 above
    // 310.
    FMorvekGroundBand VB = MakeBand(1.12, 4.0, 6.0);
    VB.Floors.push_back(JoinedFloor(-400.0, 400.0, 310.0, 300.0));
    V.Bands.push_back(VB);
    for (const auto& [CameraY, Line] : {std::pair{100.0, 316}, std::pair{400.0, 306}})
    {
        // The window covers world rows 250 to 349. For the line at 316 the slab's first row is 316
        // - 12 - 250 = 54 in the window, and row 53 must still be clear.
        DrawGroundBands(V, 0.0, CameraY, 0, 250, 50, 100, Out, -1);
        EXPECT_EQ(At(Out, 50, 10, Line - 12 - 250), Grey) << CameraY;
        EXPECT_EQ(At(Out, 50, 10, Line - 13 - 250), 0u) << CameraY;
    }
}

TEST(DreamGroundBands, BlendBytesRoundAsTheReferenceAndOpaquePixelsCopyExactly)
{
    // The translucent result fits a trip through premultiplied bytes: 200 x 128 / 255 is kept as
    // 100, and 100 x 255 / 128 gives 199. The 10 becomes 5 and comes back as 10. At alpha 255
    // nothing is lost, even for a value as small as 3.
    for (const auto& [Source, Expected] : {std::pair{PackBgra(200, 10, 0, 128), PackBgra(199, 10, 0, 128)},
                                           std::pair{PackBgra(200, 10, 3, 255), PackBgra(200, 10, 3, 255)}})
    {
        FMorvekGroundBandsData D = OneSheet(Source, Source);
        FMorvekGroundBand B = MakeBand(1.0, 1.0, 1.0);
        // The slab of a line at 50 starts at row 38, so the tested row 40 lies inside it.
        B.Floors.push_back(JoinedFloor(0.0, 100.0, 50.0, 0.0));
        D.Bands.push_back(B);
        std::vector<uint32> Out;
        DrawGroundBands(D, 0.0, 0.0, 0, 0, 100, 100, Out, -1);
        EXPECT_EQ(At(Out, 100, 10, 40), Expected);
    }
}

TEST(DreamGroundBands, FillsComeWithTheLastBandAndUnsortedPiecesStopTheScan)
{
    FMorvekGroundBandsData D = OneSheet(Grey, Mark);
    D.Sheets[0].Dark = PackBgra(1, 2, 3, 255);
    // The order and the last number of a rect are indices into Sheets, which is where the dark
    // colour comes from.
    D.FillOrder = {0};
    D.FillRects = {{0, 0, 10, 10, 0}};
    FMorvekGroundBand Band0 = MakeBand(1.0, 1.0, 1.0);
    Band0.Floors.push_back(JoinedFloor(0.0, 300.0, 60.0, 0.0));
    FMorvekGroundPiece Piece;
    Piece.Floor = 0;
    Piece.W = Piece.H = 8;
    // X and Wx are the same and F is 1.0, so a piece stays at the X it is given.
    const auto PieceAt = [&](double X) {
        FMorvekGroundPiece P = Piece;
        P.X = P.Wx = X;
        return P;
    };
    // The scan ends at the first piece beyond the right edge, here 5000 against a window 200 wide.
    // Pieces therefore have to be sorted by X, or later ones inside the window are lost.
    Band0.Pieces = {PieceAt(20.0), PieceAt(5000.0), PieceAt(60.0)};   // the last is never reached
    FMorvekGroundBand Band1 = MakeBand(1.0, 1.0, 1.0);
    D.Bands = {Band0, Band1};
    std::vector<uint32> Out;

    DrawGroundBands(D, 0.0, 0.0, 0, 0, 200, 100, Out, 0);
    EXPECT_EQ(At(Out, 200, 3, 3), 0u);           // band 0 alone: no fill
    // The piece covers rows 29 to 36, while the floor's slab starts at 48, so row 30 shows the
    // piece or nothing.
    EXPECT_EQ(At(Out, 200, 22, 30), Mark);       // the first piece stands on the floor (y 60 - 31 + 0)
    EXPECT_EQ(At(Out, 200, 62, 30), 0u);
    // Band 1 has no floors or pieces, yet the fill appears: it belongs to the last band's turn,
    // whatever that band holds.
    DrawGroundBands(D, 0.0, 0.0, 0, 0, 200, 100, Out, 1);
    EXPECT_EQ(At(Out, 200, 3, 3), PackBgra(1, 2, 3, 255));
    DrawGroundBands(D, 0.0, 0.0, 0, 0, 200, 100, Out, -1);
    EXPECT_EQ(At(Out, 200, 3, 3), PackBgra(1, 2, 3, 255));
}

TEST(DreamGroundBands, FadeCopiesKeepThreeSixTenAndThirteenOfSixteen)
{
    FMorvekGroundPicture Out;
    // The result holds four copies of the 4 x 4 tile side by side, hence 16 wide. Copy K takes
    // columns 4K to 4K + 3, and its 16 pixels make the kept count a direct share of 16.
    BuildFadeStrips(Solid(8, 8, Grey), 4, 4, Out);
    ASSERT_EQ(Out.Width, 16);
    ASSERT_EQ(Out.Height, 4);
    const int32 Expected[4] = {3, 6, 10, 13};
    for (int32 K = 0; K < 4; ++K)
    {
        int32 Kept = 0;
        for (int32 R = 0; R < 4; ++R)
            for (int32 C = 0; C < 4; ++C)
                Kept += Out.Pixels[size_t(R) * 16 + size_t(4 * K + C)] != 0u ? 1 : 0;
        EXPECT_EQ(Kept, Expected[K]) << K;
    }
}

class DreamGroundBandsFile : public ::testing::Test
{
protected:
    DreamGroundBandsFile() : Content("ground_bands")
    {
        Content.WritePng("Data/gb/floor.png", 900, 200);
        Content.WritePng("Data/gb/wall.png", 160, 576);
        Content.WritePng("Data/gb/pieces.png", 64, 36);
    }
    // The file with one sheet "rock", five walls, and Band as its only band.
    bool Load(const FString& Band, const FString& Extra = "", const FString& Sheet = "gb/floor.png")
    {
        // The walls name the sheet in capitals while the sheet is "rock"; the loads that succeed
        // show that this is accepted.
        FString Walls;
        for (int32 I = 0; I < 5; ++I)
            Walls += Printf("%s{\"x\": %d, \"mat\": \"ROCK\", \"endT\": \"outer\"}", I ? ", " : "", 10 * I);
        // Extra lands behind the closed bands list, so it must bring its own leading comma. An
        // empty Band gives an empty list.
        const FString Text = "{\"sheets\": {\"rock\": {\"floor\": \"" + Sheet +
                             "\", \"wall\": \"gb/wall.png\", \"pieces\": \"gb/pieces.png\"}}, \"walls\": [" + Walls +
                             "], \"bands\": [" + Band + "]" + Extra + "}";
        Content.WriteText("Data/gb_test.json", Text);
        return Data.LoadFile("Data/gb_test.json", &Reason);
    }
    FPropTestContent Content;
    FMorvekGroundBandsData Data;
    FString Reason;
};

TEST_F(DreamGroundBandsFile, OneSheetAndOneBandLoadWithTheirDefaultsAndRepairs)
{
    ASSERT_TRUE(Load(R"({"f": 1.05, "P": 0, "up": 0, "walls": [2.9, -0.5, 7],
                         "floors": [{"x1": 50, "mat": "rock", "vL": 7, "endL": "outer", "endR": "join", "vR": 9},
                                    {"x1": 50, "mat": "rock", "endL": "INNER"}],
                         "pieces": [{"floor": 1, "mat": "rock", "bb": [0, 0, 8, 8]},
                                    {"floor": 2, "mat": "rock", "bb": [0, 0, 8, 8]},
                                    {"floor": 0, "mat": "rock", "bb": [0, 0, 8]}]})"))
        << Reason;
    ASSERT_EQ(Data.Bands.size(), 1u);
    const FMorvekGroundBand& B = Data.Bands[0];
    EXPECT_DOUBLE_EQ(B.F, 1.05);
    // A step of 0 is raised to 1 and a limit of 0 to 0.001, so neither stays zero.
    EXPECT_EQ(B.P, 1);
    EXPECT_DOUBLE_EQ(B.Up, 0.001);
    EXPECT_EQ(B.Rows, 0);
    // Wall numbers are cut toward zero, so 2.9 becomes 2 and -0.5 becomes 0. The 7 is dropped
    // because there are five walls.
    EXPECT_EQ(B.Walls, (std::vector<int32>{2, 0}));
    ASSERT_EQ(B.Floors.size(), 2u);
    // Wall 7 does not exist, so the link is cleared, and the "outer" end that needed it becomes
    // None.
    EXPECT_EQ(B.Floors[0].VL, -1);
    EXPECT_EQ(B.Floors[0].EndL, EMorvekGroundEnd::None);
    EXPECT_EQ(B.Floors[0].EndR, EMorvekGroundEnd::Join);   // a join keeps its kind
    EXPECT_EQ(B.Floors[1].EndL, EMorvekGroundEnd::None);   // inner without a wall
    // The second piece names floor 2 of two floors and the third has a box of three numbers, so
    // both are dropped.
    ASSERT_EQ(B.Pieces.size(), 1u);
    EXPECT_EQ(B.Pieces[0].Floor, 1);
    // Listed walls with an "outer" top and no "hT" fade in; unlisted walls keep their ends.
    EXPECT_EQ(Data.Walls[2].EndT, EMorvekGroundEnd::Fade);
    EXPECT_EQ(Data.Walls[0].EndT, EMorvekGroundEnd::Fade);
    EXPECT_EQ(Data.Walls[1].EndT, EMorvekGroundEnd::Outer);
    EXPECT_EQ(Data.Sheets[0].Dark, 0xFF000000u);
    // The ceiling picture flips whole 80-row strips; the 40 rows left over stay.
    EXPECT_EQ(Data.Sheets[0].Ceiling.Height, 200);
    // Four copies side by side: 4 x 192 for the floor and 4 x 160 for the wall.
    EXPECT_EQ(Data.Sheets[0].FloorFades.Width, 768);
    EXPECT_EQ(Data.Sheets[0].WallFades.Width, 640);
}

TEST_F(DreamGroundBandsFile, DarkColoursOrderAndRects)
{
    ASSERT_TRUE(Load("{}", R"(, "fill": {"dark": {"rock": "#1a2b3c"}, "order": ["rock"],
                                          "rects": [[1, 2, 3, 4, "rock"], [1, 2, 3, 4]]})"))
        << Reason;
    EXPECT_EQ(Data.Sheets[0].Dark, PackBgra(0x1a, 0x2b, 0x3c, 255));
    EXPECT_EQ(Data.FillOrder, (std::vector<int32>{0}));
    // The rect without a sheet name is dropped and the load still succeeds.
    ASSERT_EQ(Data.FillRects.size(), 1u);
    // This loads into the same Data again, so the colour of the first load must not survive.
    ASSERT_TRUE(Load("{}", R"(, "fill": {"dark": {"rock": "1a2b3c"}})")) << Reason;
    EXPECT_EQ(Data.Sheets[0].Dark, 0xFF000000u);   // six digits alone are ignored
}

TEST_F(DreamGroundBandsFile, BadNamesAndMissingPartsFailTheLoad)
{
    struct FCase
    {
        const char* Name;
        FString Band, Extra, Sheet;
    };
    // A bare "{}" band loads on its own, so those rows fail for their other part. The "../Data"
    // path would lead back to a picture that exists; it is refused for its form.
    const FCase Cases[] = {
        {"a floor's sheet that does not exist", R"({"floors": [{"mat": "sand"}]})", "", "gb/floor.png"},
        {"a fill order naming no sheet", "{}", R"(, "fill": {"order": ["sand"]})", "gb/floor.png"},
        {"no band", "", "", "gb/floor.png"},
        {"a sheet picture outside the Data folder", "{}", "", "../Data/gb/floor.png"},
        {"an absolute sheet picture", "{}", "", "/etc/floor.png"},
        {"a missing sheet picture", "{}", "", "gb/none.png"},
    };
    for (const FCase& C : Cases)
    {
        EXPECT_FALSE(Load(C.Band, C.Extra, C.Sheet)) << C.Name;
        EXPECT_FALSE(Data.bLoaded) << C.Name;
        EXPECT_FALSE(Reason.empty()) << C.Name;
    }
    EXPECT_FALSE(Data.LoadText("not json"));
    // The band is valid here, but there are no sheets.
    EXPECT_FALSE(Data.LoadText(R"({"bands": [{}]})"));
}

// ---- The card ---------------------------------------------------------------------------------------

TEST(DreamGroundBandsCard, TheShippedBandsPaintAWindowAroundTheCameraOnlyWhenItMovesAPixel)
{
    FDreamTestWorld W(R"({"W": 4, "H": 2, "solid": ["....", "####"], "start": {"x": 8, "y": 16}})");
    struct FMargin
    {
        int32 Margin;
        FIntPoint Size;
    };
    // The sizes fit a view of 480 x 270 with the margin added on both sides and held between 0 and
    // 256: 480 + 2 x 256 = 992, and -5 counts as 0.
    for (const FMargin C : {FMargin{300, {992, 782}}, FMargin{-5, {480, 270}}})
    {
        UMorvekDreamGroundBands* Sized = NewObject<UMorvekDreamGroundBands>(W.Scene);
        Sized->MarginPx = C.Margin;
        FString Why;
        ASSERT_TRUE(Sized->Build(nullptr, 48.0f, 1.0f, &Why)) << Why;
        EXPECT_EQ(Sized->PictureSize, C.Size);
    }

    UMorvekDreamGroundBands* Card = NewObject<UMorvekDreamGroundBands>(W.Scene);
    ASSERT_TRUE(Card->Build(nullptr, 48.0f, 1.0f));
    ASSERT_TRUE(Card->Bands.bLoaded);
    ASSERT_EQ(Card->Bands.Bands.size(), 3u);
    EXPECT_DOUBLE_EQ(Card->Bands.Bands[0].F, 1.05);
    EXPECT_DOUBLE_EQ(Card->Bands.Bands[1].F, 1.12);
    EXPECT_DOUBLE_EQ(Card->Bands.Bands[2].F, 1.22);
    for (const FMorvekGroundBand& B : Card->Bands.Bands)
        EXPECT_GT(B.Rows, 0);
    UStaticMeshComponent* Quad = Card->Quad.Get();
    EXPECT_TRUE(Card->Build(nullptr, 48.0f, 1.0f));   // a second build changes nothing
    EXPECT_EQ(Card->Quad.Get(), Quad);
    EXPECT_FALSE(Quad->IsVisible());

    const FVector Camera(0.0, 5000.0, 0.0);
    // A weight of 0.001 still counts as hidden, and a hidden card paints nothing; just above it
    // the card shows and draws once.
    Card->Update(FVector2D(10.5, 3.49), 0.001f, Camera, false);
    EXPECT_FALSE(Quad->IsVisible());
    EXPECT_EQ(Card->RedrawCount, 0);
    Card->Update(FVector2D(10.5, 3.49), 0.0011f, Camera, false);
    EXPECT_TRUE(Quad->IsVisible());
    EXPECT_EQ(Card->RedrawCount, 1);
    // The camera is rounded to the nearest pixel, halves upward: 10.5 gives 11 and 3.49 gives 3.
    EXPECT_EQ(Card->LastCameraPixel, FIntPoint(11, 3));
    Card->Update(FVector2D(10.9, 3.2), 1.0f, Camera, false);   // still pixel (11, 3)
    EXPECT_EQ(Card->RedrawCount, 1);
    // The default picture is 608 x 398, a margin of 64 on each side. A pixel is 4 cm and the quad
    // is scaled from 100 cm, which gives 24.32 across.
    EXPECT_NEAR(Quad->GetComponentScale().X, 4.0 * 608 / 100.0, 1e-9);
    EXPECT_NEAR(Quad->GetComponentScale().Y, 4.0 * 398 / 100.0, 1e-9);
    // 11.6 rounds to 12, a new pixel, so the window is painted again.
    Card->Update(FVector2D(11.6, 3.2), 1.0f, Camera, false);
    EXPECT_EQ(Card->RedrawCount, 2);
}
