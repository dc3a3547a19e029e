/*
 * Pins down which console commands the showcase accepts and how it reads pairs of them from text.
 * Both tests lean on one registered variable, because an assignment passes only when its variable
 * exists. The first goes from judging commands to executing them and reading the value back; the
 * second needs both halves of a pair to be acceptable.
 */
#include "SelfTests/MorvekArenaShowcaseActor.h"

#include "Core/ConsoleManager.h"
#include "Flow/MorvekConsoleCommand.h"

#include <gtest/gtest.h>

namespace
{
// A console variable of its own, so the test changes nothing the game reads.
IConsoleVariable* TestVariable()
{
    // Static, so the variable is registered once although both tests ask for it.
    static IConsoleVariable* Variable = IConsoleManager::Get().RegisterConsoleVariable("morvek.Test.ShowcaseAB", 0, "test only");
    return Variable;
}
}

TEST(MorvekConsoleCommand, RunsOnlyStatUnitAndKnownVariableAssignments)
{
    IConsoleVariable* Variable = TestVariable();
    // Starting from 0 makes the 3 read below the work of Execute.
    Variable->Set(0, ECVF_SetByConsole);
    struct FCase
    {
        const char* Command;
        bool bAccepted;
    };
    const FCase Cases[] = {
        {"stat unit", true},
        {"  STAT   Unit ", true},
        {"morvek.Test.ShowcaseAB 3", true},
        {"stat fps", false},
        {"quit", false},
        {"exit", false},
        {"morvek.Test.ShowcaseAB", false},       // no value
        {"r.NoSuchVariable 1", false},
        {"", false},
    };
    for (const FCase& C : Cases)
        EXPECT_EQ(FMorvekConsoleCommand::IsAccepted(C.Command), C.bAccepted) << C.Command;
    EXPECT_TRUE(FMorvekConsoleCommand::Execute("morvek.Test.ShowcaseAB 3"));
    EXPECT_EQ(Variable->GetInt(), 3);
    EXPECT_FALSE(FMorvekConsoleCommand::Execute("quit"));
    EXPECT_EQ(Variable->GetInt(), 3);
}

TEST(ArenaShowcase, ABPairsKeepOnlyLinesOfTwoAcceptedCommands)
{
    (void)TestVariable();
    int32 Refused = -1;
    const std::vector<FString> Pairs = AMorvekArenaShowcaseActor::ReadABPairs(
        "# a comment without a bar\n"
        "  morvek.Test.ShowcaseAB 0 | morvek.Test.ShowcaseAB 1  \r\n"
        "morvek.Test.ShowcaseAB 0 | quit\n"
        "r.NoSuchVariable 1|stat unit\n"
        "\n"
        "stat unit|morvek.Test.ShowcaseAB 2",
        Refused);
    ASSERT_EQ(Pairs.size(), 2u);
    EXPECT_EQ(Pairs[0], "morvek.Test.ShowcaseAB 0 | morvek.Test.ShowcaseAB 1");
    EXPECT_EQ(Pairs[1], "stat unit|morvek.Test.ShowcaseAB 2");
    // The quit line and the unknown variable count as refused; the comment and the blank line do
    // not.
    EXPECT_EQ(Refused, 2);
    EXPECT_TRUE(AMorvekArenaShowcaseActor::ReadABPairs("", Refused).empty());
    EXPECT_EQ(Refused, 0);
}
