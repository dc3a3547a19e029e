/*
 * Table-style checks of the static settings helpers, which need no running flow: wrapping a choice
 * into its range, and turning an index into a display name even when it is out of range.
 */
#include "Flow/MorvekFlowSettings.h"

#include <gtest/gtest.h>

TEST(MorvekFlowSettings, WrapIsATrueModulo)
{
    struct FCase { int32 Value, Count, Expected; };
    // C++ gives -4 % 3 as -1, so a negative remainder must be lifted by the count: -1 + 3 = 2. A
    // count of 0 must yield 0 rather than divide.
    const FCase Cases[] = {{-1, 3, 2}, {3, 3, 0}, {7, 3, 1}, {-4, 3, 2}, {-1, 5, 4}, {5, 5, 0},
                           {-1, 2, 1}, {2, 2, 0}, {0, 1, 0}, {4, 0, 0}};
    for (const FCase& C : Cases)
        EXPECT_EQ(FMorvekFlowSettings::Wrap(C.Value, C.Count), C.Expected) << C.Value << " mod " << C.Count;
}

TEST(MorvekFlowSettings, DisplayNamesClampTheirIndex)
{
    EXPECT_EQ(FMorvekFlowSettings::GetArtStyleName(0), "Auto (scene)");
    EXPECT_EQ(FMorvekFlowSettings::GetArtStyleName(2), "Ink sketch");
    EXPECT_EQ(FMorvekFlowSettings::GetArtStyleName(9), "Tape glitch");
    EXPECT_EQ(FMorvekFlowSettings::GetArtStyleName(-2), "Auto (scene)");
    EXPECT_EQ(FMorvekFlowSettings::GetLetteringName(-3), "Ours");
    EXPECT_EQ(FMorvekFlowSettings::GetLetteringName(1), "Web");
    EXPECT_EQ(FMorvekFlowSettings::GetLetteringName(7), "Web, our lettering");
    EXPECT_EQ(FMorvekFlowSettings::GetMovementProfileName(0), "Classic 2D");
    EXPECT_EQ(FMorvekFlowSettings::GetMovementProfileName(1), "3D");
    // Past either end this name falls to Balanced, not to the nearest entry.
    EXPECT_EQ(FMorvekFlowSettings::GetMovementProfileName(7), "Balanced");
    EXPECT_EQ(FMorvekFlowSettings::GetMovementProfileName(-1), "Balanced");
    EXPECT_EQ(FMorvekFlowSettings::GetVoiceOptionName(0), "Turbo");
    EXPECT_EQ(FMorvekFlowSettings::GetVoiceOptionName(1), "Base");
    EXPECT_EQ(FMorvekFlowSettings::GetVoiceOptionName(5), "Turbo");
}
