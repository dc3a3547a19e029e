/*
 * Checks the text-level contracts of command-line and travel-option parsing, mostly through tables
 * of input and expected result. Switch and value lookups scan a line passed in as text, while
 * FCommandLine holds one process-wide line that is set from argv or a string and then read back
 * whole or as its leading URL. Travel options are the '?' part of such a URL, split from the map
 * name first and then queried by key. The command-line test empties the shared line when it
 * finishes.
 */
#include "Core/CommandLine.h"
#include "Core/Parse.h"
#include "Core/TravelOptions.h"

#include <gtest/gtest.h>

// A switch counts when its '-' begins an unquoted token and the name runs to whitespace or the end
// of the line. Text after the name, even "=1", makes it something else, and an empty name matches
// nothing.
TEST(Parse, SwitchMatchesWholeNameWithoutCase)
{
    struct FCase { const char* Line; const char* Name; bool bExpected; };
    const FCase Cases[] = {
        {"-MorvekBossTest", "MorvekBossTest", true},
        {"M_Graybox?Scene=Boss -morvekbosstest -MorvekDebug", "MorvekBossTest", true},
        {"-MorvekBossTestOnly=x", "MorvekBossTest", false},
        {"-MorvekBossTestShots", "MorvekBossTest", false},
        {"-MorvekBossTest=1", "MorvekBossTest", false},
        {"-XMorvekBossTest", "MorvekBossTest", false},
        {"MorvekBossTest", "MorvekBossTest", false},                  // a switch needs its '-'
        {"-SavedDir=/tmp/-MorvekDebug", "MorvekDebug", false},        // inside another value
        {"-MorvekSay=\"a -MorvekDebug\"", "MorvekDebug", false},      // inside quotes
        {"-MorvekSay=\"a b\" -MorvekDebug", "MorvekDebug", true},
        {"-NullRender\t-MorvekDebug", "MorvekDebug", true},
        {"", "MorvekDebug", false},
        {"-MorvekDebug", "", false},
    };
    for (const FCase& C : Cases)
        EXPECT_EQ(FParse::Param(C.Line, C.Name), C.bExpected) << C.Line << " / " << C.Name;
}

TEST(Parse, StringValuesStopAtSeparatorsUnlessQuotedOrWhole)
{
    struct FCase { const char* Line; const char* Key; bool bWhole; bool bFound; const char* Expected; };
    // An unquoted value ends at whitespace, a comma or ')', but '|' is kept, so "B01|cut)" gives
    // "B01|cut". In whole mode commas stay and the value runs to the next space: "5,9
    // -VfxTestOut=a,b" gives "5,9". Quotes protect spaces, commas and semicolons, and a missing
    // closing quote takes the rest of the line. The key has to follow the '-' directly, so "fps="
    // is not found inside "-FixedFPS=60".
    const FCase Cases[] = {
        {"-ArenaHazard=ClawSlam,Wave", "ArenaHazard=", false, true, "ClawSlam"},
        {"-ArenaHazard=\"ClawSlam,Wave\"", "ArenaHazard=", false, true, "ClawSlam,Wave"},
        {"-ArenaHazard=\"ClawSlam,Wave\" -ArenaHazardFirst=2", "ArenaHazardFirst=", false, true, "2"},
        {"-ArenaHazardFirst=2", "ArenaHazard=", false, false, ""},
        {"-MorvekSay=\"Child.Mirror,,Mother.Passing\"", "MorvekSay=", false, true, "Child.Mirror,,Mother.Passing"},
        {"-MorvekSay=Child.Mirror,,Mother.Passing", "MorvekSay=", false, true, "Child.Mirror"},
        {"-MorvekSay=Child.Mirror,,Mother.Passing -X", "MorvekSay=", true, true, "Child.Mirror,,Mother.Passing"},
        {"-VfxTestSteps=5,9 -VfxTestOut=a,b", "VfxTestSteps=", true, true, "5,9"},
        {"-VfxTestSteps=5,9 -VfxTestOut=a,b", "VfxTestOut=", false, true, "a"},
        {"-MorvekBossTestOnly=B01|cut)", "MorvekBossTestOnly=", false, true, "B01|cut"},
        {"-ArenaTestOnly=\"claw slam;wave\"", "ArenaTestOnly=", false, true, "claw slam;wave"},
        {"-ArenaTestOnly=claw slam", "ArenaTestOnly=", false, true, "claw"},
        {"-arenahazard=Wave", "ArenaHazard=", false, true, "Wave"},
        {"-MorvekSay=", "MorvekSay=", false, true, ""},
        {"-MorvekSay=\"open", "MorvekSay=", false, true, "open"},
        {"-FixedFPS=60", "fps=", false, false, ""},
        {"-FixedFPS=60 -fps=30", "fps=", false, true, "30"},
        {"-MorvekSay=\"-ArenaHazard=x\"", "ArenaHazard=", false, false, ""},
        {"M_Graybox?Scene=Boss -Take=1 -Take=2", "Take=", false, true, "1"},
    };
    for (const FCase& C : Cases)
    {
        // The marker separates two results that would otherwise look alike: a missing key leaves
        // the output as it was, while "-MorvekSay=" is found and overwrites it with an empty
        // string.
        FString Out = "untouched";
        // The last argument asks to stop at separators, the reverse of bWhole, hence the negation.
        EXPECT_EQ(FParse::Value(C.Line, C.Key, Out, !C.bWhole), C.bFound) << C.Line << " / " << C.Key;
        EXPECT_EQ(Out, C.bFound ? C.Expected : "untouched") << C.Line << " / " << C.Key;
    }
}

TEST(Parse, NumbersAndBools)
{
    const char* Line = "-fps=60 -ArenaHazardEvery=14.5 -ArenaEmerge=x -ResX=1280,720 -Flag=on -Off=0 -Num=2";
    int32 I = -1;
    EXPECT_TRUE(FParse::Value(Line, "fps=", I));
    EXPECT_EQ(I, 60);
    EXPECT_TRUE(FParse::Value(Line, "ResX=", I));
    // Reading stops at the comma in "1280,720", so a number list yields its first entry.
    EXPECT_EQ(I, 1280);
    float F = -1.0f;
    EXPECT_TRUE(FParse::Value(Line, "ArenaHazardEvery=", F));
    EXPECT_FLOAT_EQ(F, 14.5f);
    EXPECT_TRUE(FParse::Value(Line, "ArenaEmerge=", F));   // present but not a number
    EXPECT_FLOAT_EQ(F, 0.0f);
    // A value other than zero is put back so that a missing key, which must leave F alone, can be
    // told from the unreadable number above, which wrote 0.
    F = 3.0f;
    EXPECT_FALSE(FParse::Value(Line, "ArenaHazardGap=", F));
    EXPECT_FLOAT_EQ(F, 3.0f);

    struct FBoolCase { const char* Key; bool bExpected; };
    for (const FBoolCase& C : {FBoolCase{"Flag=", true}, FBoolCase{"Off=", false}, FBoolCase{"Num=", true}})
    {
        // Starting from the opposite of the expected answer means a call that returns true without
        // writing B fails the check. "on" and a nonzero number such as 2 both read as true.
        bool B = !C.bExpected;
        EXPECT_TRUE(FParse::Value(Line, C.Key, B)) << C.Key;
        EXPECT_EQ(B, C.bExpected) << C.Key;
    }
}

TEST(CommandLine, ArgvIsJoinedAndReQuotedAndTheUrlComesFirst)
{
    const char* Argv[] = {"/bin/HalvishMorvek", "M_Graybox?Scene=Boss", "-MorvekSay=a b", "-ArenaHazard=\"ClawSlam,Wave\"", "x y"};
    // The count includes the program path in Argv[0], which is dropped from the joined line.
    // Quotes lost to the shell are put back around the value alone for "-Key=a b", around the
    // whole argument for "x y", and not doubled where the argument already has them.
    FCommandLine::Set(5, Argv);
    EXPECT_EQ(FCommandLine::Get(), "M_Graybox?Scene=Boss -MorvekSay=\"a b\" -ArenaHazard=\"ClawSlam,Wave\" \"x y\"");
    EXPECT_EQ(FCommandLine::GetURL(), "M_Graybox?Scene=Boss");
    FString Say;
    EXPECT_TRUE(FParse::Value(FCommandLine::Get(), "MorvekSay=", Say));
    EXPECT_EQ(Say, "a b");

    struct FCase { const char* Line; const char* Url; };
    // The URL is the first token, with leading spaces skipped and quotes removed. When that token
    // starts with '-' the URL is empty, even if a bare word comes later.
    for (const FCase& C : {FCase{"?Scene=Void -NullRender", "?Scene=Void"}, FCase{"-NullRender M_Graybox", ""},
                           FCase{"", ""}, FCase{"  M_Graybox", "M_Graybox"}, FCase{"\"M a?Scene=Boss\" -X", "M a?Scene=Boss"}})
    {
        FCommandLine::Set(C.Line);
        EXPECT_EQ(FCommandLine::GetURL(), C.Url) << C.Line;
    }
    FCommandLine::Set("");
}

TEST(TravelOptions, SplitParseAndHas)
{
    // Both strings are reused across the three splits, so each call has to overwrite both: the
    // second must clear the old map name and the third the old options.
    FString Map, Options;
    FTravelOptions::Split("M_Graybox?Scene=Boss?Graybox", Map, Options);
    EXPECT_EQ(Map, "M_Graybox");
    EXPECT_EQ(Options, "?Scene=Boss?Graybox");
    FTravelOptions::Split("?Scene=Void", Map, Options);
    EXPECT_EQ(Map, "");
    EXPECT_EQ(Options, "?Scene=Void");
    FTravelOptions::Split("M_Graybox", Map, Options);
    EXPECT_EQ(Map, "M_Graybox");
    EXPECT_EQ(Options, "");

    struct FCase { const char* Options; const char* Key; bool bHas; const char* Value; };
    // The first match decides, so "?Scene=?Scene=Boss" gives an empty value rather than "Boss".
    // Names match whole and without case, and the leading '?' may be absent.
    const FCase Cases[] = {
        {"?Scene=Boss?Graybox", "Scene", true, "Boss"},
        {"?Scene=Boss?Graybox", "scene", true, "Boss"},
        {"?Scene=Boss?Graybox", "Graybox", true, ""},
        {"?Scene=Boss?Graybox", "GRAYBOX", true, ""},
        {"?Scene=Boss?Graybox", "Gray", false, ""},
        {"?SceneX=Boss", "Scene", false, ""},
        {"?Scene=?Scene=Boss", "Scene", true, ""},
        {"Scene=Title", "Scene", true, "Title"},
        {"", "Scene", false, ""},
    };
    for (const FCase& C : Cases)
    {
        // ParseOption returns an empty string both for a bare option such as "?Graybox" and for a
        // missing one; HasOption is what tells them apart.
        EXPECT_EQ(FTravelOptions::HasOption(C.Options, C.Key), C.bHas) << C.Options << " / " << C.Key;
        EXPECT_EQ(FTravelOptions::ParseOption(C.Options, C.Key), C.Value) << C.Options << " / " << C.Key;
    }
}
