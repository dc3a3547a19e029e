/*
 * Checks that the game's console variables can be found by name with their defaults, and that the
 * style setter holds its value between 0 and 3.
 */
#include "Flow/MorvekConsoleVariables.h"

#include "Core/ConsoleManager.h"

#include <gtest/gtest.h>

TEST(MorvekConsoleVariables, RegisteredWithDefaultsAndFoundByName)
{
    struct FCase { const char* Name; int32 Default; };
    const FCase Cases[] = {
        {"morvek.Movement.Profile", 2}, {"morvek.Vfx.CameraKick", 1}, {"morvek.Vfx.PixelLookOnWebArt", 0},
        {"morvek.Vfx.PixelLook", 1},    {"morvek.Vfx.PixelSnapResolution", 0}, {"morvek.Vfx.Style", 0},
    };
    for (const FCase& C : Cases)
    {
        IConsoleVariable* Var = IConsoleManager::Get().FindConsoleVariable(C.Name);
        ASSERT_NE(Var, nullptr) << C.Name;
        EXPECT_EQ(Var->GetInt(), C.Default) << C.Name;
    }
}

TEST(MorvekConsoleVariables, VfxStyleIsClamped)
{
    // The 0 comes last so that the shared variable ends at its default, which the test above
    // expects.
    const std::pair<int32, int32> Cases[] = {{2, 2}, {-1, 0}, {9, 3}, {0, 0}};
    for (const auto& [In, Out] : Cases)
    {
        SetVfxStyle(In);
        EXPECT_EQ(CVarMorvekVfxStyle.GetValueOnGameThread(), Out) << In;
    }
}
