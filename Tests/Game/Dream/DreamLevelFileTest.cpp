// The dream level file: grid, coordinates, the records read from it and the loader's answers.

#include "Dream/MorvekDreamCoordinates.h"
#include "Dream/MorvekDreamLevel.h"

#include <gtest/gtest.h>

namespace
{
// Feeds small JSON texts to the level loader and the helpers around it, and pins down what comes
// out: grid answers, record defaults, refusal reasons, world coordinates, colours and number text.
// This helper parses a text, checks that the loader's verdict is the expected one and hands the
// level back by value, so each test owns its own. A wrong verdict is reported without stopping the
// test. Apart from the dream origin, which one test sets and puts back, the tests share no
// changing state.
FMorvekDreamLevel Parsed(const char* Text, bool bExpectUsable = true)
{
    FMorvekDreamLevel L;
    EXPECT_EQ(L.Parse(Text), bExpectUsable) << Text;
    return L;
}

// The only open tile is column 1 of row 0.
constexpr const char* SmallGrid = R"({"W": 3, "H": 2, "solid": ["#.#", "###"]})";
}

TEST(DreamLevelFile, SolidQueryTreatsTheOutsideAsSolid)
{
    const FMorvekDreamLevel L = Parsed(SmallGrid);
    struct FCase
    {
        int32 Col, Row;
        bool bSolid;
    };
    // The last four cases lie left of, right of, below and above the grid.
    for (const FCase& C : {FCase{1, 0, false}, FCase{1, 1, true}, FCase{0, 0, true}, FCase{-1, 0, true}, FCase{3, 1, true},
                           FCase{0, 2, true}, FCase{0, -1, true}})
        EXPECT_EQ(L.IsSolid(C.Col, C.Row), C.bSolid) << C.Col << "," << C.Row;
}

TEST(DreamLevelFile, ShortRowsAreOpenPastTheirEnd)
{
    // Columns 2 and 3 are within W but beyond the row's text, so they are open, unlike columns
    // outside W.
    const FMorvekDreamLevel L = Parsed(R"({"W": 4, "H": 1, "solid": ["##"]})");
    EXPECT_TRUE(L.IsSolid(1, 0));
    EXPECT_FALSE(L.IsSolid(2, 0));
    EXPECT_FALSE(L.IsSolid(3, 0));
}

TEST(DreamLevelFile, UnusableFilesSayWhy)
{
    struct FCase
    {
        const char* Text;
        const char* Reason;
    };
    // A refusal covers more than broken JSON: a W written as the string "3" is no number and is
    // reported like a grid without size. The reasons are compared word for word, so rewording one
    // in the loader breaks this test.
    for (const FCase& C : {FCase{"", "not valid JSON"}, FCase{"{\"W\": 3", "not valid JSON"},
                           FCase{"[1, 2]", "the top value is not an object"},
                           FCase{R"({"W": 3, "H": 3, "solid": ["###", "###"]})", "the number of \"solid\" rows differs from H"},
                           FCase{R"({"W": 0, "H": 1, "solid": ["#"]})", "the grid has no size (W and H must be positive)"},
                           FCase{R"({"W": "3", "H": 1, "solid": ["###"]})", "the grid has no size (W and H must be positive)"}})
    {
        FMorvekDreamLevel L;
        FString Reason;
        EXPECT_FALSE(L.Parse(C.Text, &Reason)) << C.Text;
        EXPECT_EQ(Reason, C.Reason) << C.Text;
    }
}

TEST(DreamLevelFile, OriginPutsTheGridsBottomEdgeAtZero)
{
    const FMorvekDreamLevel L = Parsed(R"({"W": 1, "H": 10, "solid": [".",".",".",".",".",".",".",".",".","#"]})");
    EXPECT_FLOAT_EQ(L.TilePx, 16.0f);
    // Ten rows of 16 px at 4 cm a pixel put the grid's top at 640 cm. Pixel y 160, its bottom
    // edge, then lands at 640 - 160 * 4 = 0.
    SetDreamOrigin(FVector(0.0, 0.0, double(L.LevelHeightTiles) * L.TilePx * 4.0));
    EXPECT_EQ(GetDreamOrigin(), FVector(0.0, 0.0, 640.0));
    EXPECT_EQ(DreamPixelToWorld(10.0f, 160.0f, 0.0f), FVector(40.0, 0.0, 0.0));
    // The third argument is already in centimetres: 25 moves the point by -25 along Y without the
    // factor of 4.
    EXPECT_EQ(DreamPixelToWorld(0.0f, 0.0f, 25.0f), FVector(0.0, -25.0, 640.0));
    // The origin is shared by the whole program, so it goes back to zero for the tests that run
    // after this one.
    SetDreamOrigin(FVector::ZeroVector);
}

TEST(DreamLevelFile, RecordsTakeTheirDefaults)
{
    // Each entry leaves something out or gives it the wrong type. The file stays usable, since
    // only the grid decides that here, and the fields concerned fall back to their defaults.
    const FMorvekDreamLevel L = Parsed(R"({"W": 1, "H": 1, "solid": ["#"],
        "signs": [{"id": "move"}, {"id": "wake", "show": "ALWAYS", "variantOf": "", "radius": 90}, 7],
        "pits": [{"x": 10, "y": 20, "w": 5, "h": 6}],
        "sections": [{"id": "a", "x0": 1.9, "x1": "4"}, {"camPx": {"x1": 500}}],
        "checkpoints": [{"at": 2.5, "x": 3}],
        "fillSets": [], "foregroundAtlas": [512], "killY": "deep",
        "warps": {"cliff": {"x": 3, "y": 4}, "CLIFF": {"x": 5}}, "webPlayer": {"a": 1, "b": "x"}})");
    ASSERT_EQ(L.Signs.size(), 3u);
    EXPECT_FLOAT_EQ(L.Signs[0].RadiusPx, 150.0f);
    EXPECT_FALSE(L.Signs[0].bShowAlways);
    EXPECT_TRUE(L.Signs[1].bShowAlways);
    EXPECT_TRUE(L.Signs[1].VariantOf.IsNone());
    EXPECT_TRUE(L.Signs[2].Id.IsNone());   // not an object: a record of defaults
    ASSERT_EQ(L.Pits.size(), 1u);
    EXPECT_EQ(L.Pits[0].BoxPx.Min, FVector2D(10, 20));
    // The box's far corner is the position plus the size: 10 + 5 and 20 + 6.
    EXPECT_EQ(L.Pits[0].BoxPx.Max, FVector2D(15, 26));
    EXPECT_EQ(L.Pits[0].RespawnPx, FVector2D(0, 0));
    ASSERT_EQ(L.Sections.size(), 2u);
    EXPECT_EQ(L.Sections[0].X0Tiles, 1);   // truncated toward zero
    EXPECT_EQ(L.Sections[0].X1Tiles, 0);   // a string is no number
    EXPECT_FALSE(L.Sections[0].CameraBoxPx.bValid);
    EXPECT_FLOAT_EQ(L.Sections[0].OffsetYPx, -24.0f);
    // One given side is enough to make the camera box valid; the sides left out read as 0.
    EXPECT_TRUE(L.Sections[1].CameraBoxPx.bValid);
    EXPECT_EQ(L.Sections[1].CameraBoxPx.Max, FVector2D(500, 0));
    EXPECT_FLOAT_EQ(L.Checkpoints[0].AtTiles, 2.5f);
    // An empty fillSets still counts as one, while three entries count as three.
    EXPECT_EQ(L.FillCount, 1);
    EXPECT_EQ(L.ForegroundAtlasPx, FVector2D(0, 0));
    // A killY that is no number becomes a depth far below any grid, not 0, which would lie at the
    // level's top edge.
    EXPECT_FLOAT_EQ(L.KillY, 1000000000.0f);
    ASSERT_NE(L.FindWarp("cliff"), nullptr);
    EXPECT_EQ(*L.FindWarp("Cliff"), FVector2D(5, 0));   // names ignore case; the later one wins
    // Of the two webPlayer entries only one is kept: the number stays and the string is dropped.
    EXPECT_EQ(L.WebPlayer.size(), 1u);
    EXPECT_EQ(Parsed(R"({"W": 1, "H": 1, "solid": ["#"], "fillSets": [{}, {}, {}]})").FillCount, 3);
}

TEST(DreamLevelFile, BackgroundsFollowTheirMode)
{
    // The mode, zone and depth names are matched whatever their case: zone "B" finds "b" at index
    // 1.
    const FMorvekDreamLevel Cave = Parsed(R"({"W": 1, "H": 1, "solid": ["#"], "backgrounds": {"mode": "CAVE",
        "zones": [{"id": "a", "top": "#ff0000"}, {"id": "b"}], "cuts": [[1000, 200], [5]],
        "layers": [{"image": "far", "zone": "B", "f": 0.25, "depth": "Far"}, {"image": "lost", "zone": "c"}]}})");
    const FMorvekDreamBackgrounds& B = Cave.Backgrounds;
    EXPECT_TRUE(B.bCaveMode);
    ASSERT_EQ(B.Cuts.size(), 2u);
    // A cut without a width gets 1.
    EXPECT_EQ(B.Cuts[1], FVector2D(5, 1));
    ASSERT_EQ(B.Layers.size(), 2u);
    EXPECT_EQ(B.Layers[0].ZoneIndex, 1);
    EXPECT_EQ(B.Layers[0].Depth, 0);
    // A layer naming an unknown zone stays in the list with index -1, and one without a depth
    // counts as near, 2.
    EXPECT_EQ(B.Layers[1].ZoneIndex, -1);
    EXPECT_EQ(B.Layers[1].Depth, 2);
    EXPECT_EQ(B.Layers[1].Color, FLinearColor(0, 0, 0, 1));

    // Without a mode the zones themselves become the layers, one for each.
    const FMorvekDreamLevel Zone = Parsed(R"({"W": 1, "H": 1, "solid": ["#"], "backgrounds": {
        "zones": [{"id": "a", "cutX": "x", "enterY": {"x0": 4}, "lift": "#000000", "secs": ["s1", "s2"]}, {"id": "b"}]}})");
    ASSERT_EQ(Zone.Backgrounds.Layers.size(), 2u);
    EXPECT_FALSE(Zone.Backgrounds.bCaveMode);
    // A cutX of the wrong type reads as 0, while -1 is kept for a zone that has none.
    EXPECT_FLOAT_EQ(Zone.Backgrounds.Layers[0].CutX, 0.0f);   // present but no number
    EXPECT_FLOAT_EQ(Zone.Backgrounds.Layers[1].CutX, -1.0f);
    EXPECT_TRUE(Zone.Backgrounds.Layers[0].bHasEnter);
    // Having a lift depends on the key being there, not on its colour: black counts.
    EXPECT_TRUE(Zone.Backgrounds.Layers[0].bHasLift);
    EXPECT_EQ(Zone.Backgrounds.Layers[0].Sections.size(), 2u);
}

TEST(DreamLevelFile, ColoursAndRecordText)
{
    struct FColourCase
    {
        const char* Text;
        FLinearColor Expected;
    };
    // Text that can't be read as a colour gives opaque black: a colour name, a channel above 255,
    // the short "#fff" form or bad hex digits. The readable cases use only 0 and full channels.
    for (const FColourCase& C : {FColourCase{"rgb(255, 0, 0)", FLinearColor(1, 0, 0, 1)}, FColourCase{"#ff0000", FLinearColor(1, 0, 0, 1)},
                                 FColourCase{"RGB(0,255,0)", FLinearColor(0, 1, 0, 1)}, FColourCase{"red", FLinearColor(0, 0, 0, 1)},
                                 FColourCase{"rgb(256, 0, 0)", FLinearColor(0, 0, 0, 1)}, FColourCase{"#fff", FLinearColor(0, 0, 0, 1)},
                                 FColourCase{"#zz0000", FLinearColor(0, 0, 0, 1)}})
    {
        const FLinearColor Got = ParseDreamColor(C.Text);
        EXPECT_NEAR(Got.R, C.Expected.R, 1e-4) << C.Text;
        EXPECT_NEAR(Got.G, C.Expected.G, 1e-4) << C.Text;
        EXPECT_NEAR(Got.B, C.Expected.B, 1e-4) << C.Text;
        EXPECT_FLOAT_EQ(Got.A, 1.0f) << C.Text;
    }
    struct FTextCase
    {
        const char* Json;
        const char* Text;
    };
    // Numbers are rounded to six decimals and lose trailing zeros, and a tiny negative one becomes
    // "0" rather than "-0". Strings come out without quotes, null as empty text and arrays as
    // compact JSON.
    for (const FTextCase& C : {FTextCase{"3", "3"}, FTextCase{"2.5", "2.5"}, FTextCase{"0.1234567", "0.123457"}, FTextCase{"true", "true"},
                               FTextCase{"null", ""}, FTextCase{"\"crab\"", "crab"}, FTextCase{"[1, 2]", "[1,2]"},
                               FTextCase{"-0.0000001", "0"}})
        EXPECT_EQ(JsonValueToString(FJsonValue::parse(C.Json)), C.Text) << C.Json;
    const FJsonValue Object = FJsonValue::parse(R"({"a": 2, "b": "2"})");
    EXPECT_FLOAT_EQ(GetNumberFieldOr(&Object, "a", 7.0f), 2.0f);
    // The string "2" isn't converted, so the fallback of 7 is returned, as it is for a null
    // object.
    EXPECT_FLOAT_EQ(GetNumberFieldOr(&Object, "b", 7.0f), 7.0f);
    EXPECT_FLOAT_EQ(GetNumberFieldOr(nullptr, "a", 7.0f), 7.0f);
}
