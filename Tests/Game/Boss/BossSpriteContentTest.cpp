// The shipped boss sprite: every animation her states and attacks name resolves to frames whose
// cells lie inside pages (generated at build time) that load, with the strike frame and weapon
// points the fallback blows need, and the prop sheets with the rows the drawing asks for; every
// kind of blow in the attack table strikes with a pose of its own.

#include "Boss/MorvekAttackData.h"
#include "Boss/MorvekBossSprite.h"
#include "Boss/MorvekBossSpriteData.h"

#include "Assets/AssetPaths.h"
#include "Assets/LoadObject.h"
#include "Assets/Texture2D.h"
#include "Core/FileHelper.h"
#include "Core/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace
{
// Loads the shipped sprite and attack JSON and checks that they fit together, first cell by cell
// against the page sizes, then by asking a sprite object which frame it would show at given times
// of a row. The sprite data goes into one cache shared by the whole process, so each test fills it
// before looking up an animation or picking a frame. The attack rows come from a separate data
// object that a test creates for itself. ReadData and LoadTexture do the file access, and the
// tests assert on what the loaders make of it.
FString ReadData(const char* Name)
{
    FString Text;
    // EXPECT and not ASSERT, because gtest's ASSERT returns without a value and cannot be used in
    // a function that returns text. After a failure the caller's own assert on the loader stops
    // the test.
    EXPECT_TRUE(FFileHelper::LoadFileToString(Text, FPaths::Combine(FPaths::ProjectContentDir(), Name))) << Name;
    return Text;
}

UTexture2D* LoadTexture(const FString& Path)
{
    // Loads quietly and hands a missing texture back as null, so callers must check the result;
    // they do so with the path in the message.
    return LoadObject<UTexture2D>(nullptr, Path, nullptr, LOAD_Quiet);
}
}

TEST(BossSpriteContent, EveryNamedAnimationHasFramesInsideItsPage)
{
#ifdef MORVEK_GENERATED_CONTENT_DIR
    // The root must be added before the first texture is loaded, or the generated pages would not
    // be found.
    FAssetPaths::AddContentRoot(MORVEK_GENERATED_CONTENT_DIR);
#endif
    ASSERT_TRUE(LoadBossSpriteDataFromText(ReadData("Data/boss_sprite.json"), ReadData("Data/boss_sprite_frames.json")));
    const FMorvekBossSpriteCache& Cache = GetBossSpriteCache();
    EXPECT_EQ(Cache.Data.CmPerPixel, 4.0f);

    std::vector<UTexture2D*> Pages;
    for (const FString& Path : Cache.Frames.Pages)
    {
        // Pages are kept in the order of the data, since a cell names its page by index into this
        // list.
        Pages.push_back(LoadTexture(Path));
        ASSERT_NE(Pages.back(), nullptr) << Path;
    }

    // The state keys with their defaults, then what the generated blows and the data name.
    struct FWanted
    {
        const char* Name;
        int32 MinFrames;
    };
    // The counts are minimums, so art may gain frames without breaking the test. The two
    // exceptions, "fall" and "hop_air", are pinned to exact counts below.
    const FWanted Wanted[] = {{"fall", 8},     {"defeated", 1},   {"stagger", 1},   {"float_up", 1},    {"float", 3},
                              {"hop_air", 10}, {"hop_land", 1},   {"leap", 2},      {"dash", 2},        {"dash_ready", 1},
                              {"walk", 2},     {"walk_bare", 2},  {"idle", 1},      {"idle_bare", 1},   {"idle_noaxes", 1},
                              {"sweep_a1", 2}, {"sweep_recover", 1}};
    for (const FWanted& W : Wanted)
    {
        const FMorvekBossSpriteAnim* Anim = FindBossSpriteAnim(W.Name);
        ASSERT_NE(Anim, nullptr) << W.Name;
        EXPECT_GE(Anim->Frames, W.MinFrames) << W.Name;
    }
    EXPECT_EQ(FindBossSpriteAnim("fall")->Frames, 8);
    EXPECT_EQ(FindBossSpriteAnim("hop_air")->Frames, 10);

    // Gathers the names from the base, the legs and the attack steps, so that a misspelt name in
    // the data is caught here and not when the animation is due on screen.
    std::vector<FString> Named;
    for (const auto& [Key, Name] : Cache.Data.Base)
        Named.push_back(Name);
    for (const auto& [Key, Name] : Cache.Data.BaseLegs)
        Named.push_back(Name);
    for (const auto& [Id, Attack] : Cache.Data.Attacks)
        for (const FMorvekBossSpriteStep& Step : Attack.Steps)
            Named.push_back(Step.Anim);
    // EXPECT lets the loop go on, so one run lists all the names that fail to resolve.
    for (const FString& Name : Named)
        EXPECT_NE(FindBossSpriteAnim(Name), nullptr) << Name;

    for (const FMorvekBossSpriteAnim& Anim : Cache.Frames.Animations)
    {
        // Cells and points run parallel to the frames, so one frame index must be valid in both
        // lists.
        ASSERT_EQ(int32(Anim.Cells.size()), Anim.Frames) << Anim.Name;
        EXPECT_EQ(Anim.Points.size(), Anim.Cells.size()) << Anim.Name;
        for (const FMorvekBossSpriteCell& Cell : Anim.Cells)
        {
            // The page index is asserted at both ends before it is used, because a bad one would
            // read outside the list.
            ASSERT_GE(Cell.Page, 0) << Anim.Name;
            ASSERT_LT(size_t(Cell.Page), Pages.size()) << Anim.Name;
            const UTexture2D* Page = Pages[size_t(Cell.Page)];
            EXPECT_GT(Cell.W, 0) << Anim.Name;
            EXPECT_GT(Cell.H, 0) << Anim.Name;
            EXPECT_GE(Cell.X, 0) << Anim.Name;
            EXPECT_GE(Cell.Y, 0) << Anim.Name;
            // The right edge may touch the page's border: a cell at X = 96 with W = 32 just fits a
            // page 128 wide, while X = 97 would not.
            EXPECT_LE(Cell.X + Cell.W, Page->GetSizeX()) << Anim.Name;
            EXPECT_LE(Cell.Y + Cell.H, Page->GetSizeY()) << Anim.Name;
        }
    }

    // The fallback blow strikes on a frame that knows where her axe is.
    const FMorvekBossSpriteAnim* Sweep = FindBossSpriteAnim("sweep_a1");
    const auto Strike = Cache.Data.StrikeFrames.find("sweep_a1");
    ASSERT_NE(Strike, Cache.Data.StrikeFrames.end());
    // The strike frame must be a valid index before it is used on Points below.
    ASSERT_GE(Strike->second, 0);
    ASSERT_LT(Strike->second, Sweep->Frames);
    EXPECT_TRUE(Sweep->Points[size_t(Strike->second)].HasWeapon());

    struct FPropRows
    {
        // Refers to the prop inside the cache without copying it, so the table must not outlive
        // the loaded data.
        const FMorvekBossSpriteProp& Prop;
        std::vector<const char*> Rows;
    };
    const FPropRows Props[] = {{Cache.Data.Axe, {"spin"}},
                               {Cache.Data.Umbrella, {"spin_tip", "dome_spin"}},
                               {Cache.Data.Leg, {"thigh", "thigh_far", "shin", "shin_far"}}};
    for (const FPropRows& P : Props)
    {
        const UTexture2D* Sheet = LoadTexture(P.Prop.Sheet);
        ASSERT_NE(Sheet, nullptr) << P.Prop.Sheet;
        // A width of zero would make the check on the sheet's width below pass for any number of
        // frames.
        ASSERT_GT(P.Prop.CellWidth, 0) << P.Prop.Sheet;
        for (const char* Row : P.Rows)
        {
            const int32 Index = P.Prop.FindRow(Row);
            ASSERT_NE(Index, INDEX_NONE) << Row;
            // Index counts from 0, so the row's bottom edge is at (Index + 1) cell heights: a row
            // with index 3 needs a sheet at least four cells high.
            EXPECT_LE((Index + 1) * P.Prop.CellHeight, Sheet->GetSizeY()) << Row;
            EXPECT_LE(P.Prop.CountFrames(Row) * P.Prop.CellWidth, Sheet->GetSizeX()) << Row;
        }
    }
    // The segments run right from the joint: a cell holds the longer of thigh and shin.
    EXPECT_GE(Cache.Data.Leg.CellWidth - Cache.Data.Leg.AnchorX, int32(std::max(Cache.Data.LegUpper, Cache.Data.LegLower)));
    EXPECT_EQ(Cache.Data.LegUpper, 52.0f);
    EXPECT_EQ(Cache.Data.LegLower, 70.0f);
    // The cache outlives this test, so the flag is cleared to keep a later user from taking the
    // load as already tried.
    GetBossSpriteCache().bLoadTried = false;
}

TEST(BossSpriteContent, WhileHerUmbrellaTopIsOutSheStandsBare)
{
    // Her umbrella flies as the top; the sprite holding one too would show two.
#ifdef MORVEK_GENERATED_CONTENT_DIR
    FAssetPaths::AddContentRoot(MORVEK_GENERATED_CONTENT_DIR);
#endif
    ASSERT_TRUE(LoadBossSpriteDataFromText(ReadData("Data/boss_sprite.json"), ReadData("Data/boss_sprite_frames.json")));
    UMorvekAttackData* Data = NewObject<UMorvekAttackData>();
    ASSERT_TRUE(Data->LoadFromText(ReadData("Data/attack_timing.json"), "attack_timing.json"));
    const UMorvekBossSprite* Sprite = NewObject<UMorvekBossSprite>();
    int32 TopRows = 0;
    for (const FAttackTiming& Row : Data->Attacks)
    {
        if (!Row.Top.Enabled)
            continue;
        ++TopRows;
        // The top is out from its start until its travel time has passed, and these two times
        // bound the samples below.
        const float Out = Row.Top.StartSeconds, Back = Row.Top.StartSeconds + Row.Top.TravelSeconds;
        // Samples begin 0.05 s after the top leaves and stay short of its return. A top out from
        // 1.0 to 2.0 s is checked at 1.05, 1.30, 1.55 and 1.80 s.
        for (float T = Out + 0.05f; T < Back; T += 0.25f)
        {
            FMorvekBossSpriteChoice Choice;
            // Passing a total half a second beyond the return keeps each sample well inside the
            // row, away from its end.
            ASSERT_TRUE(Sprite->PickAttackFrame(Row, T, Back + 0.5f, Choice, -1.0f)) << Row.AttackID;
            ASSERT_NE(Choice.Anim, nullptr) << Row.AttackID;
            EXPECT_EQ(Choice.Anim->Name, "idle_bare") << Row.AttackID << " at " << T << " s";
        }
    }
    // Without this minimum the test would pass on data in which no row sends the top out, since
    // the loop would then check nothing.
    EXPECT_GE(TopRows, 3);
    GetBossSpriteCache().bLoadTried = false;
}

TEST(BossSpriteContent, EveryKindOfBlowStrikesWithItsOwnPose)
{
#ifdef MORVEK_GENERATED_CONTENT_DIR
    FAssetPaths::AddContentRoot(MORVEK_GENERATED_CONTENT_DIR);
#endif
    ASSERT_TRUE(LoadBossSpriteDataFromText(ReadData("Data/boss_sprite.json"), ReadData("Data/boss_sprite_frames.json")));
    UMorvekAttackData* Data = NewObject<UMorvekAttackData>();
    ASSERT_TRUE(Data->LoadFromText(ReadData("Data/attack_timing.json"), "attack_timing.json"));
    const UMorvekBossSprite* Sprite = NewObject<UMorvekBossSprite>();

    // Each kind and the poses that show it; a rush or a bell may end in an overhead.
    struct FKind
    {
        // Anims are the poses accepted for the kind, and Rows the attack IDs that belong to it.
        std::set<FString> Anims;
        std::vector<const char*> Rows;
    };
    // This table has to be kept in step with the attack data: a row added there without an entry
    // here fails the test below.
    const std::map<FString, FKind> Kinds = {
        {"sweep", {{"sweep_a1", "sweep_b1"},
                   {"morvek_shell_sweep", "B01_sheltering_sweep", "B13_axe_in_the_mirror", "B17_household_supper", "B36_axe_waltz",
                    "B39_half_finished_cut"}}},
        {"overhead", {{"overhead_a1"}, {"morvek_axe_overhead", "B02_cradle_breaker", "B09_fourth_note", "B16_time_held"}}},
        {"thrust", {{"thrust_a1", "overhead_a1"}, {"B19_axe_rush", "prologue_axe_rush", "B34_retake", "B35_skitter_chase"}}},
        {"throw", {{"throw_a1", "throw_b1"}, {"B22_boomerang_axes", "B40_pincer_shot", "B48_axes_in_tide"}}},
        {"slam", {{"slam_a1"}, {"B18_body_drop", "B23_float_and_slam", "B46_stomp_walk", "B50_tide_dive"}}},
        {"ring", {{"spin_a1", "overhead_a1"}, {"B41_scallop_shrapnel", "B43_stay_here_bell", "B51_tide_soft_landing"}}},
        {"cast", {{"cast_a1"},
                  {"B28_claw_slam", "B29_wave", "B30_claw_barrage", "B32_claws_emerge", "B33_high_tide_stair", "B37_tidal_divide",
                   "B45_tide_and_claws", "B49_both_waters"}}},
        {"shield", {{"shield_a1"}, {"B03_missing_plate", "B42_golden_shelter_burst", "B44_shelter_and_claws"}}},
        {"fork", {{"fork_a1"}, {"B26_fork_overhead"}}},
        {"umbrella", {{"umbrella_a1", "idle_bare"},
                      {"B21_umbrella_vanish", "B25_umbrella_top", "B31_umbrella_puck", "B38_brood_carousel", "B47_vanish_chain"}}},
        {"beat", {{"leap"}, {"B20_legs_out"}}},
        {"ending", {{"defeated"}, {"B24_false_victory"}}},
    };
    // Turns the table round to look up a kind by attack ID. An ID listed under two kinds would
    // keep the later one in key order.
    std::map<FString, FString> KindOf;
    for (const auto& [Kind, Entry] : Kinds)
        for (const char* Id : Entry.Rows)
            KindOf[Id] = Kind;

    std::set<FString> KindsWithOwn;
    for (const FAttackTiming& Row : Data->Attacks)
    {
        const auto Found = KindOf.find(Row.AttackID);
        ASSERT_NE(Found, KindOf.end()) << Row.AttackID << " has no kind in this table";
        // A row without a sprite list of its own is skipped, but only after the check above, so it
        // still needs a kind.
        if (!FindBossSpriteAttack(Row.AttackID))
            continue;
        KindsWithOwn.insert(Found->second);
        const std::set<FString>& Poses = Kinds.at(Found->second).Anims;
        const float Total = GetAttackTotalSeconds(Row);

        // Her own list shows a pose of the kind somewhere in the row...
        bool bShown = false;
        // Takes 61 samples including both ends and stops at the first match. For a row of 3 s that
        // is one every 0.05 s, so a pose shown for less than a sixtieth of the row could fall
        // between two samples.
        for (int32 I = 0; I <= 60 && !bShown; ++I)
        {
            FMorvekBossSpriteChoice Choice;
            bShown = Sprite->PickAttackFrame(Row, float(I) * Total / 60.0f, Total, Choice, -1.0f) && Choice.Anim &&
                     Poses.count(Choice.Anim->Name) > 0;
        }
        EXPECT_TRUE(bShown) << Row.AttackID << " never shows a " << Found->second << " pose";

        // ...and every blow lands on the strike frame of one.
        for (size_t N = 0; N < Row.Hits.size(); ++N)
        {
            const FAttackHit& Hit = Row.Hits[N];
            // A feint is not a blow. Other hits count if they name a weapon or have the shape of a
            // ring or a fan; the rest need no strike pose.
            const bool bBlow = !Hit.Feint && (!Hit.Weapon.empty() || Hit.Shape == "Ring" || Hit.Shape == "Fan");
            if (!bBlow)
                continue;
            FMorvekBossSpriteChoice Choice;
            // Asks a millisecond after the impact, so rounding cannot select the frame that ends
            // just as the blow lands.
            ASSERT_TRUE(Sprite->PickAttackFrame(Row, Hit.TimeSeconds + 0.001f, Total, Choice, -1.0f)) << Row.AttackID;
            ASSERT_NE(Choice.Anim, nullptr) << Row.AttackID;
            // The strike time must match as well as the frame. In a row with blows at 1.0 and 1.4
            // s, still showing the strike of the first would not pass for the second.
            EXPECT_TRUE(Choice.bOnStrikeFrame && std::abs(Choice.StrikeSeconds - Hit.TimeSeconds) < 0.02f)
                << Row.AttackID << " hit " << N << " shows " << Choice.Anim->Name << " " << Choice.Frame;
            EXPECT_EQ(Poses.count(Choice.Anim->Name), 1u) << Row.AttackID << " hit " << N << " strikes with " << Choice.Anim->Name;
        }
    }
    // Rows without their own list were skipped above, so this makes sure that no kind went wholly
    // unchecked.
    for (const auto& [Kind, Entry] : Kinds)
        EXPECT_EQ(KindsWithOwn.count(Kind), 1u) << "no row of the kind " << Kind << " has steps of its own";
    GetBossSpriteCache().bLoadTried = false;
}
