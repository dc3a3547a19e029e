/*
 * Pins the boss test's scenario list and what the command-line switches leave of it. Filtered
 * builds the full Boss list and lets the filter cut it down in place, and Positions turns the kept
 * entries back into 1-based places in a newly built full list. The expected places therefore
 * depend on the list's order: an entry put in the middle shifts the numbers after it, as well as
 * the 0-based indices that the first test reads.
 */
#include "SelfTests/MorvekBossTestScenario.h"

#include "Boss/MorvekBoss.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// 1-based positions in the full Boss list of the entries a filter kept, found by name (names are unique).
std::vector<int32> Positions(const std::vector<FMorvekBossTestScenario>& Kept)
{
    const std::vector<FMorvekBossTestScenario> All = BuildBossTestScenarios("Boss");
    std::vector<int32> Out;
    // The outer loop runs over Kept, so the result shows the order the filter left, which the
    // sorted check further down relies on.
    for (const FMorvekBossTestScenario& S : Kept)
        for (size_t I = 0; I < All.size(); ++I)
            if (All[I].Name == S.Name)
                Out.push_back(int32(I) + 1);
    return Out;
}

std::vector<FMorvekBossTestScenario> Filtered(const char* CommandLine)
{
    std::vector<FMorvekBossTestScenario> List = BuildBossTestScenarios("Boss");
    FilterBossTestScenarios(List, CommandLine);
    return List;
}
}

TEST(BossTestScenarios, FullListCountsAndConditionalEntries)
{
    const std::vector<FMorvekBossTestScenario> Boss = BuildBossTestScenarios("Boss");
    // An assert, since the fixed indices below reach up to 137 and a shorter list would be read
    // past its end.
    ASSERT_EQ(Boss.size(), 138u);
    EXPECT_EQ(BuildBossTestScenarios("boss").size(), 138u);
    EXPECT_EQ(BuildBossTestScenarios("Tutorial").size(), 137u);
    EXPECT_EQ(BuildBossTestScenarios("").size(), 136u);

    int32 Standard = 0, Topic = 0;
    std::set<int32> Checks;
    std::set<FString> Names;
    int32 CueLists = 0;
    for (const FMorvekBossTestScenario& S : Boss)
    {
        (S.Check == 0 ? Standard : Topic) += 1;
        if (S.Check != 0)
            Checks.insert(S.Check);
        if (!S.Cues.empty())
            ++CueLists;
        Names.insert(S.Name);
        // With Check 0 each defence pairs with the expected result at the same place, as entry 0
        // shows: parry with perfect, dash with evaded.
        if (S.Check == 0)
            EXPECT_EQ(S.Defences.size(), S.Expected.size()) << S.Name;
    }
    EXPECT_EQ(Standard, 59);
    EXPECT_EQ(Topic, 79);
    EXPECT_EQ(Checks.size(), 31u);
    EXPECT_EQ(CueLists, 7);
    EXPECT_EQ(Names.size(), Boss.size()) << "scenario names are unique";

    EXPECT_EQ(Boss[133].Name, "Arena: no Cut seam, the Cut key is off");
    EXPECT_EQ(Boss[137].Check, 33);
    EXPECT_EQ(Boss[2].StartDistanceCm, 330.0f);
    EXPECT_EQ(Boss[6].StartDistanceCm, 200.0f);
    EXPECT_EQ(Boss[31].CheckParam, 1);
    EXPECT_EQ(Boss[103].Name, "Plan B39_half_finished_cut 2D: plays from start to end");
    EXPECT_EQ(Boss[104].View, ERealityMode::FirstPerson3D);
    EXPECT_EQ(Boss[104].StartDistanceCm, 600.0f);
    EXPECT_EQ(Boss[104].ExpectedDamage, -1.0f);
    EXPECT_EQ(Boss[104].Check, 56);
    EXPECT_EQ(Boss[0].Expected, (std::vector<uint8>{uint8(EBossHitResult::Perfect), uint8(EBossHitResult::Evaded)}));
    EXPECT_EQ(Boss[0].Defences, (std::vector<uint8>{uint8(EBossTestDefence::Parry), uint8(EBossTestDefence::Dash)}));
}

TEST(BossTestScenarios, FiltersKeepTheirEntriesInOrder)
{
    struct FCase
    {
        const char* CommandLine;
        size_t Count;
        std::vector<int32> Expected;   // positions, when listed
    };
    // The parts between bars are alternatives, and case is ignored. "B01||" keeps 10 entries as
    // "B01" does: the empty parts are dropped, where they would otherwise match all 138. Two
    // switches narrow together, so shots with B22 leave 3.
    const FCase Cases[] = {
        {"-MorvekBossTestOnly=B01", 10, {1, 2, 3, 4, 5, 6, 7, 8, 37, 48}},
        {"-MorvekBossTestOnly=b17|cut", 30, {}},
        {"-MorvekBossTestOnly=B01||", 10, {}},
        {"-MorvekBossTestSkip=3D", 138 - 58, {}},
        {"-MorvekBossTestShots", 61, {}},
        {"-MorvekBossTestShots -MorvekBossTestOnly=B22", 3, {74, 75, 76}},
        {"-MorvekBossTestOnly=nothing-has-this", 0, {}},
    };
    for (const FCase& C : Cases)
    {
        const std::vector<FMorvekBossTestScenario> Kept = Filtered(C.CommandLine);
        EXPECT_EQ(Kept.size(), C.Count) << C.CommandLine;
        if (!C.Expected.empty())
            EXPECT_EQ(Positions(Kept), C.Expected) << C.CommandLine;
    }

    const std::vector<FMorvekBossTestScenario> Skip3D = Filtered("-MorvekBossTestSkip=3D");
    const std::vector<int32> Kept = Positions(Skip3D);
    for (int32 Gone : {27, 127, 130, 131, 105})
        EXPECT_EQ(std::find(Kept.begin(), Kept.end(), Gone), Kept.end()) << Gone;

    // Places are 1-based, so 104 and 134 are Boss[103] and Boss[133] of the first test, whose
    // names hold "cut" and "Cut".
    const std::vector<int32> CutOrB17 = Positions(Filtered("-MorvekBossTestOnly=b17|cut"));
    EXPECT_TRUE(std::is_sorted(CutOrB17.begin(), CutOrB17.end()));
    for (int32 Must : {28, 37, 66, 104, 134})
        EXPECT_NE(std::find(CutOrB17.begin(), CutOrB17.end(), Must), CutOrB17.end()) << Must;
}

TEST(BossTestScenarios, QuotedValueRunsToTheClosingQuote)
{
    // As the launcher quotes an argument holding spaces: the shots run of the ctest.
    const std::vector<FMorvekBossTestScenario> Kept = Filtered("-MorvekBossTestShots -MorvekBossTestOnly=\"B01 2D take|B22|Dome\"");
    // Cut off at its first blank, the value would be just B01 and lose the parts for B22 and Dome.
    // Read whole, "B01 2D take" keeps place 4 alone of the B01 entries.
    EXPECT_EQ(Positions(Kept), (std::vector<int32>{4, 74, 75, 76, 117}));
}
