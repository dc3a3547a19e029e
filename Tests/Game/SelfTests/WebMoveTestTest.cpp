// The web-movement comparison's case files, its case line and its worst-difference rule.

#include "SelfTests/MorvekWebMoveCase.h"
#include "SelfTests/MorvekWebMoveTestActor.h"

#include <gtest/gtest.h>

namespace
{
// Two frames are the shortest path Parse accepts, since a single one is refused below. The tests
// share this good reference so that only the script varies.
const char* const Frames = R"({"frames": [{"x": 100, "feetY": 336}, {"x": 100.5, "feetY": 335}]})";
}

TEST(WebMoveCase, ParsesTheScriptAndTheReferencePath)
{
    const char* Input = R"({"description": "a hop", "start": {"x": 40, "y": 150, "face": -1}, "settleSteps": 0,
        "inputs": [{"step": 1, "press": ["Jump", "LEFT", 7]}, {"step": 9, "release": ["jump"]}, {"press": ["dash"]}]})";
    FMorvekWebMoveCase Case;
    ASSERT_TRUE(FMorvekWebMoveCase::Parse(Input, Frames, Case));
    EXPECT_EQ(Case.Description, "a hop");
    EXPECT_FLOAT_EQ(Case.StartX, 40.0f);
    EXPECT_FLOAT_EQ(Case.StartY, 150.0f);
    EXPECT_FLOAT_EQ(Case.Facing, -1.0f);
    // A written 0 has to survive as 0 and not be taken for a missing value, which would give the
    // default of 30.
    EXPECT_EQ(Case.SettleSteps, 0);
    // An event without a step is dropped; names are lower case; a name that is not text is skipped.
    ASSERT_EQ(Case.Events.size(), 2u);
    EXPECT_EQ(Case.Events[0].Step, 1);
    EXPECT_EQ(Case.Events[0].Press, (std::vector<FString>{"jump", "left"}));
    EXPECT_TRUE(Case.Events[0].Release.empty());
    EXPECT_EQ(Case.Events[1].Release, (std::vector<FString>{"jump"}));
    ASSERT_EQ(Case.Frames.size(), 2u);
    EXPECT_FLOAT_EQ(Case.Frames[1].X, 100.5f);
    EXPECT_FLOAT_EQ(Case.Frames[1].FeetY, 335.0f);
}

TEST(WebMoveCase, DefaultsAndRefusals)
{
    FMorvekWebMoveCase Case;
    // The start position is all that a script must contain; the facing, the settle steps and the
    // inputs may be left out.
    ASSERT_TRUE(FMorvekWebMoveCase::Parse(R"({"start": {"x": 1, "y": 2}})", Frames, Case));
    EXPECT_FLOAT_EQ(Case.Facing, 1.0f);   // no "face": right
    EXPECT_EQ(Case.SettleSteps, 30);
    EXPECT_TRUE(Case.Events.empty());

    const char* Good = R"({"start": {"x": 1, "y": 2}})";
    struct FRefusal
    {
        const char* Input;
        const char* Reference;
        const char* Why;
    };
    // Each row breaks one of the two texts and keeps the other good, so a refusal can only come
    // from the fault named in Why.
    const FRefusal Refusals[] = {
        {"{not json", Frames, "the script does not parse"},
        {Good, "[1, 2]", "the reference is not an object"},
        {R"({"start": {"x": 1}})", Frames, "the start has no y"},
        {R"({"inputs": []})", Frames, "no start"},
        {Good, R"({"frames": [{"x": 1, "feetY": 336}]})", "one frame"},
        {Good, R"({"frames": [{"x": 1, "feetY": 336}, {"x": 2}]})", "a frame without its height"},
        {Good, R"({"path": []})", "no frames"},
    };
    for (const FRefusal& R : Refusals)
    {
        // The description is set beforehand to show that a refused Parse leaves the caller's case
        // as it was, with no half-read values in it.
        FMorvekWebMoveCase Kept;
        Kept.Description = "kept";
        EXPECT_FALSE(FMorvekWebMoveCase::Parse(R.Input, R.Reference, Kept)) << R.Why;
        EXPECT_EQ(Kept.Description, "kept") << R.Why;
    }
    // A folder that does not exist makes Read return false, the same answer as a text that does
    // not parse.
    FMorvekWebMoveCase Missing;
    EXPECT_FALSE(FMorvekWebMoveCase::Read("/nonexistent-folder", "run_right_release", Missing));
}

TEST(WebMoveTest, TheCaseLineSaysOverFromOnePixel)
{
    struct FCase
    {
        float X, Height;
        const char* Verdict;
    };
    // The size of the difference counts, not its sign, and one axis is enough: -1.0 in x gives
    // OVER although the height is 0. Exactly one pixel is already over, while 0.99 on both axes is
    // not.
    const FCase Cases[] = {{0.99f, -0.99f, "under one pixel"}, {-1.0f, 0.0f, "OVER"}, {0.0f, 1.0f, "OVER"}, {0.0f, 0.0f, "under one pixel"}};
    for (const FCase& C : Cases)
    {
        const FString Line = AMorvekWebMoveTestActor::FormatCaseLine("dash_air", 55, C.X, 12, C.Height, 30);
        // The verdict must be the very end of the line. The length is checked first because the
        // sizes are unsigned: on a shorter line the subtraction would wrap round to a huge
        // position.
        EXPECT_TRUE(Line.size() > strlen(C.Verdict) && Line.compare(Line.size() - strlen(C.Verdict), FString::npos, C.Verdict) == 0)
            << Line;
    }
    // The whole line is pinned here, padding included, so that lines of different cases align in
    // columns; a positive difference carries its plus sign.
    EXPECT_EQ(AMorvekWebMoveTestActor::FormatCaseLine("dash_air", 55, -0.25f, 12, 0.5f, 30),
              "dash_air                           steps   55  x  -0.25 px (step 12)  height  +0.50 px (step 30)  under one pixel");
}

TEST(WebMoveTest, TheWorstDifferenceKeepsItsSignAndItsFirstStep)
{
    float Worst = 0.0f;
    int32 Step = 0;
    const std::pair<float, int32> Samples[] = {{0.2f, 2}, {-0.6f, 4}, {0.6f, 6}, {0.1f, 8}, {-0.3f, 10}};
    // Worst and Step are carried from call to call and start at zero. 0.2 replaces 0, then -0.6
    // replaces 0.2 because its size is larger; 0.1 and -0.3 are smaller and change nothing.
    for (const auto& [Difference, At] : Samples)
        AMorvekWebMoveTestActor::KeepWorst(Difference, At, Worst, Step);
    EXPECT_FLOAT_EQ(Worst, -0.6f);   // the tie at step 6 keeps step 4
    EXPECT_EQ(Step, 4);
}
