// The shipped dream level against what the scene, its dressing and its self-tests rely on.

#include "Dream/MorvekDreamLevel.h"

#include "Core/FileHelper.h"
#include "Core/Strings.h"

#include <gtest/gtest.h>

#include <cmath>

#include <unordered_set>
#include <vector>

namespace
{
// Loads dream_tutorial.json once for the whole suite, keeps it both as the loader's level and as
// plain JSON, and checks the two against fixed numbers and names. Most checks go through Level;
// Raw answers for what the loader's records don't show, such as a key being absent. The static
// helpers turn the grid, signs and objects into floors, positions and lists that the tests
// compare. The tests only read this shared state, so their order doesn't matter. Pixel y grows
// downward, and a floor row times 16 gives the y of its top edge.
class DreamLevelContent : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        FString Text;
        ASSERT_TRUE(FFileHelper::LoadFileToString(Text, FString(MORVEK_SOURCE_DIR) + "/Content/Data/dream_tutorial.json"));
        Raw = FJsonValue::parse(Text, nullptr, false);
        ASSERT_TRUE(Level.Parse(Text));
    }

    // The floor row with the most free rows above it (at most 24, the topmost on ties) and that count.
    static std::pair<int32, int32> BestFloor(int32 Col)
    {
        std::pair<int32, int32> Best(-1, 0);
        for (int32 Row = 1; Row < Level.LevelHeightTiles; ++Row)
        {
            if (!Level.IsSolid(Col, Row) || Level.IsSolid(Col, Row - 1))
                continue;
            int32 Free = 0;
            for (int32 R = Row - 1; R >= 0 && !Level.IsSolid(Col, R) && Free < 24; --R)
                ++Free;
            // The strict comparison keeps the topmost floor when two have equal room.
            if (Best.first < 0 || Free > Best.second)
                Best = {Row, Free};
        }
        return Best;
    }

    static double SignX(const char* Id)
    {
        for (const FMorvekDreamSignEntry& S : Level.Signs)
            if (S.Id == FName(Id))
                return S.PositionPx.X;
        // The failure has to be recorded here: 1e9 by itself fails a "sign lies left of" check but
        // would pass "Boulder < SignX(...)".
        ADD_FAILURE() << "no sign " << Id;
        return 1e9;
    }

    // The pointers lead into Level.Objects, so they hold only as long as that list isn't changed
    // or parsed again.
    static std::vector<const FJsonValue*> ObjectsOf(const char* Type)
    {
        std::vector<const FJsonValue*> Out;
        for (const FJsonValue& O : Level.Objects)
            if (O.is_object() && Str::EqualsIgnoreCase(O.value("type", ""), Type))
                Out.push_back(&O);
        return Out;
    }

    static inline FMorvekDreamLevel Level;
    static inline FJsonValue Raw;
};
}

TEST_F(DreamLevelContent, GridAndTheTrickColumns)
{
    EXPECT_GE(Level.LevelWidthTiles, 262);
    EXPECT_GE(Level.LevelHeightTiles, 32);
    EXPECT_LE(Level.LevelHeightTiles, 40);
    EXPECT_FLOAT_EQ(Level.TilePx, 16.0f);
    // Both columns need their best floor on the same row with ten open tiles, 160 px, above it.
    // Two columns without a floor would agree on row -1 but fail on the free count of 0.
    const auto A = BestFloor(247), B = BestFloor(256);
    EXPECT_EQ(A.first, B.first);
    EXPECT_GE(A.second, 10);
    EXPECT_GE(B.second, 10);
    // The wall-jump shaft is a well floored below y 372 px inside columns 143 to 149, one run of
    // columns holding column 145 (where the walking bot jumps from its floor), and at most four
    // wide: a kick must reach the far wall while still rising.
    std::vector<int32> Well;
    // The scan reaches past columns 143 to 149 so that a deep floor just outside them is caught
    // too. Floor row 23 lies at 368 px and doesn't count; row 24, at 384, does.
    for (int32 Col = 136; Col <= 156; ++Col)
        if (BestFloor(Col).first * 16 > 372)
            Well.push_back(Col);
    ASSERT_FALSE(Well.empty());
    EXPECT_GE(Well.front(), 143);
    EXPECT_LE(Well.back(), 149);
    // Columns 144, 145 and 147 would span four but number three, which shows the gap.
    EXPECT_EQ(Well.back() - Well.front() + 1, int32(Well.size())) << "not one run of columns";
    EXPECT_LE(Well.size(), 4u);
    EXPECT_LE(Well.front(), 145);
    EXPECT_GE(Well.back(), 145);
    // Floors the self-tests stand on.
    EXPECT_EQ(BestFloor(206 / 16).first * 16, 320);
    // Whole-number division makes these columns 158 to 168, and 368 px is floor row 23.
    for (int32 X = 2540; X <= 2700; X += 16)
        EXPECT_EQ(BestFloor(X / 16).first * 16, 368) << "x " << X;
    EXPECT_GT(Level.KillY, float(Level.LevelHeightTiles) * Level.TilePx);
}

TEST_F(DreamLevelContent, EighteenObjectsOfEveryKind)
{
    // An exact count: adding or removing an object in the level file means changing this number
    // too.
    EXPECT_EQ(Level.Objects.size(), 18u);
    for (const char* Kind : {"crab", "spiked", "charger", "leafcrab", "boulder", "campfire", "fallrock", "shells", "waterfall"})
        EXPECT_FALSE(ObjectsOf(Kind).empty()) << Kind;
    const auto Mirrors = ObjectsOf("mirror");
    ASSERT_EQ(Mirrors.size(), 1u);
    const double MirrorX = (*Mirrors[0])["x"].get<double>();
    EXPECT_GE(MirrorX, 3700.0);
    EXPECT_LE(MirrorX, 3900.0);
    bool bGuard = false;
    // One guarding crab is enough. The flag is compared as text, so the file holds the string
    // "true".
    for (const FJsonValue* Crab : ObjectsOf("crab"))
        bGuard |= Str::EqualsIgnoreCase(Crab->value("guard", ""), "true");
    EXPECT_TRUE(bGuard);
    // An empty list would pass this loop, but the kinds checked above already demand a leafcrab.
    for (const FJsonValue* Leaf : ObjectsOf("leafcrab"))
        EXPECT_TRUE(Leaf->contains("blockX0") && Leaf->contains("blockX1") && Leaf->contains("blockY0"));
    bool bTallFall = false;
    // At least one fall must be taller than a single 16 px tile.
    for (const FJsonValue* Fall : ObjectsOf("waterfall"))
        bTallFall |= (*Fall)["y1"].get<double>() - (*Fall)["y0"].get<double>() > 16.0;
    EXPECT_TRUE(bTallFall);
    EXPECT_FALSE(Raw.contains("lanterns"));
    EXPECT_FALSE(Str::EqualsIgnoreCase(Raw.value("skin", ""), "pack"));
}

TEST_F(DreamLevelContent, SignsTeachInOrder)
{
    static const std::unordered_set<FName> Table = {FName("wake"), FName("move"), FName("ghost"), FName("attack"),
                                          FName("pogo"), FName("parry"), FName("dash"), FName("ranged"),
                                          FName("grant"), FName("walljump"), FName("leaf"), FName("heal")};
    std::unordered_set<FName> Ids;
    int32 Lessons = 0;
    for (const FMorvekDreamSignEntry& S : Level.Signs)
    {
        if (Table.count(S.Id))
            Ids.insert(S.Id);
        // Counts signs that are no variant of another and stand left of 3680 px, tile 230, whether
        // or not the table lists them.
        Lessons += S.VariantOf.IsNone() && S.PositionPx.X < 3680.0;
        if (S.Id == FName("wake"))
        {
            EXPECT_TRUE(S.bShowAlways);
        }
    }
    // Eleven of the table's twelve ids must appear; the set counts a repeated id once.
    EXPECT_GE(Ids.size(), 11u);
    EXPECT_GE(Lessons, 8);
    const double Boulder = (*ObjectsOf("boulder").at(0))["x"].get<double>();
    EXPECT_LT(SignX("ranged"), Boulder);
    EXPECT_LT(SignX("ghost"), 914.0);
    EXPECT_LT(SignX("dash"), 2048.0);
    EXPECT_LT((*ObjectsOf("charger").at(0))["x"].get<double>(), 2048.0);
    EXPECT_LT(Boulder, SignX("walljump"));
    EXPECT_LT(SignX("walljump"), 2432.0);
}

TEST_F(DreamLevelContent, SectionsCheckpointsPitsAndWarps)
{
    bool bWallJump = false;
    for (const FMorvekDreamSection& S : Level.Sections)
    {
        bWallJump |= S.Id == FName("walljump");
        EXPECT_LT(S.X0Tiles * 16, 3680) << S.Id.ToString();
    }
    EXPECT_TRUE(bWallJump);
    const FMorvekDreamCheckpoint* Last = nullptr;
    // Last goes by the order in the file, not by the greatest AtTiles: an entry at 100 listed
    // after one at 229 would win.
    for (const FMorvekDreamCheckpoint& C : Level.Checkpoints)
        if (C.AtTiles <= 230.0f)
            Last = &C;
    ASSERT_NE(Last, nullptr);
    EXPECT_EQ(Last->Id, FName("mirror"));
    // Asked of the raw JSON because the loader gives a pit without "respawn" the point (0, 0),
    // which hides the omission.
    for (const FJsonValue& Pit : Raw["pits"])
        EXPECT_TRUE(Pit.contains("respawn")) << Pit.dump();
    for (const char* Warp : {"cliff", "waterfall", "crab", "parry", "boulder", "walljump", "leafcrab", "rock", "mirror", "mirror_near"})
        EXPECT_NE(Level.FindWarp(FName(Warp)), nullptr) << Warp;
    ASSERT_TRUE(Level.Backgrounds.bCaveMode);
    for (const FMorvekDreamBackgroundLayer& L : Level.Backgrounds.Layers)
    {
        const FString Suffix = L.Depth == 0 ? "_Far" : L.Depth == 1 ? "_Mid" : "_Near";
        const float F = L.Depth == 0 ? 0.25f : L.Depth == 1 ? 0.5f : 0.72f;
        EXPECT_TRUE(Str::StartsWith(L.Id.ToString(), "T_Dream_Cb_")) << L.Id.ToString();
        // The length is compared first because the subtraction is unsigned and would wrap on an id
        // shorter than its suffix.
        EXPECT_TRUE(L.Id.ToString().size() > Suffix.size() &&
                    L.Id.ToString().compare(L.Id.ToString().size() - Suffix.size(), Suffix.size(), Suffix) == 0)
            << L.Id.ToString();
        EXPECT_FLOAT_EQ(L.Parallax, F);
        // The loader marks a layer whose zone name matches no zone with -1.
        EXPECT_GE(L.ZoneIndex, 0);
    }
    EXPECT_TRUE(Str::EndsWith(Level.Layers.FrontPieces, "T_Dream_FrontPieces"));
    // The far foreground pieces run ahead of the level at the web's 1.3 to 1.5.
    EXPECT_FALSE(Level.ForegroundPieces.empty());
    for (const FMorvekDreamForegroundPiece& Piece : Level.ForegroundPieces)
    {
        EXPECT_GE(Piece.Parallax, 1.3f);
        EXPECT_LE(Piece.Parallax, 1.5f);
    }
}

TEST_F(DreamLevelContent, EveryWarpStandsOnTheGround)
{
    // A warp is where the hero's feet go: open just above it, solid just under it.
    const float Tile = Level.TilePx;
    ASSERT_GT(Tile, 0.0f);
    ASSERT_FALSE(Level.Warps.empty());
    for (const auto& [Name, At] : Level.Warps)
    {
        const int32 Col = int32(std::floor(At.X / Tile));
        // Feet at y 320 test row 19 above and row 20 below. Feet at 325 test row 20 both times and
        // count as inside the ground. IsSolid also answers true outside the grid, so a warp beyond
        // the level's sides fails here.
        EXPECT_FALSE(Level.IsSolid(Col, int32(std::floor((At.Y - 1.0) / Tile)))) << Name.ToString() << " is inside the ground";
        EXPECT_TRUE(Level.IsSolid(Col, int32(std::floor((At.Y + 1.0) / Tile)))) << Name.ToString() << " hangs in the air";
    }
}
