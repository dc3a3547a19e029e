/*
 * Tests the console variable registry: lookup by name, conversion between types, the priority of
 * whoever sets a value, and snapshots. The manager is one object for the whole process, and
 * variables registered by a test stay in it, so the tests use names of their own. The three auto
 * variables below are shared. One test reads their defaults and the snapshot test changes them,
 * which is why it ends by restoring them.
 */
#include "Core/ConsoleManager.h"

#include <gtest/gtest.h>

namespace
{
// Registered during static initialisation, before any test runs.
TAutoConsoleVariable<int32> CVarTestStyle("morvek.Test.Style", 2, "Test style.");
TAutoConsoleVariable<FString> CVarTestName("morvek.Test.Name", FString("void"), "Test name.");
TAutoConsoleVariable<bool> CVarTestFlag("morvek.Test.Flag", true, "Test flag.");
}

TEST(ConsoleManager, EngineVariablesAreRegisteredWithTheirDefaults)
{
    struct FCase { const char* Name; float Value; };
    const FCase Cases[] = {{"r.ScreenPercentage", 100.0f}, {"r.CustomDepth", 1.0f}, {"r.AntiAliasingMethod", 4.0f},
                           {"sg.GlobalIlluminationQuality", 3.0f}, {"sg.ReflectionQuality", 3.0f}};
    // These defaults hold only while nothing earlier in the process has left one of the variables
    // changed.
    for (const FCase& C : Cases)
    {
        IConsoleVariable* V = IConsoleManager::Get().FindConsoleVariable(C.Name);
        ASSERT_NE(V, nullptr) << C.Name;
        EXPECT_FLOAT_EQ(V->GetFloat(), C.Value) << C.Name;
        EXPECT_FALSE(V->GetHelp().empty()) << C.Name;
    }
    // Comparing pointers shows that both spellings reach the same variable.
    EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable("r.customdepth"), IConsoleManager::Get().FindConsoleVariable("R.CustomDepth"));
    EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable("morvek.Movement.NotRegistered"), nullptr);
}

TEST(ConsoleManager, AutoVariablesAndTypes)
{
    EXPECT_EQ(CVarTestStyle.GetValueOnGameThread(), 2);
    EXPECT_EQ(CVarTestName.GetValueOnGameThread(), "void");
    EXPECT_TRUE(CVarTestFlag.GetValueOnGameThread());
    EXPECT_EQ(IConsoleManager::Get().FindConsoleVariable("MORVEK.TEST.STYLE"), CVarTestStyle.AsVariable());
    EXPECT_EQ(CVarTestStyle->GetName(), "morvek.Test.Style");

    // Reading a float as an integer cuts towards zero: 1.5 gives 1, and -2.75 gives -2 where
    // rounding down would give -3.
    IConsoleVariable* F = IConsoleManager::Get().RegisterConsoleVariable("morvek.Test.Float", 1.5f, "Float.");
    EXPECT_EQ(F->GetInt(), 1);
    EXPECT_EQ(F->GetString(), "1.5");
    F->Set("-2.75");
    EXPECT_FLOAT_EQ(F->GetFloat(), -2.75f);
    EXPECT_EQ(F->GetInt(), -2);
    // Registering the same name again keeps the first variable and its value.
    EXPECT_EQ(IConsoleManager::Get().RegisterConsoleVariable("Morvek.Test.Float", 9, "Again."), F);
    EXPECT_FLOAT_EQ(F->GetFloat(), -2.75f);

    IConsoleVariable* I = IConsoleManager::Get().RegisterConsoleVariable("morvek.Test.Int", 0, "Int.");
    // Text is parsed as a number and then cut, so "3.9" is stored as 3. Text without a number
    // writes 0 and does not keep the earlier 3.
    I->Set("3.9");
    EXPECT_EQ(I->GetInt(), 3);
    I->Set("nonsense");
    EXPECT_EQ(I->GetInt(), 0);
    // A bool lands in an integer variable as a number, so it reads back as "1" and not as "True".
    I->Set(true);
    EXPECT_EQ(I->GetString(), "1");
}

TEST(ConsoleManager, LowerPriorityCannotOverrideHigher)
{
    IConsoleVariable* V = IConsoleManager::Get().RegisterConsoleVariable("morvek.Test.Priority", 0, "Priority.");
    int32 Changes = 0;
    V->SetOnChangedCallback(FConsoleVariableDelegate::CreateLambda([&](IConsoleVariable* Changed) {
        EXPECT_EQ(Changed, V);
        ++Changes;
    }));

    struct FStep { EConsoleVariableFlags SetBy; int32 Value; bool bTaken; int32 After; };
    // The rows form one sequence: each write meets the value and the setter left by the rows
    // before it, so they cannot be reordered. After code has written 3, for example, the command
    // line's 4 is refused and the value stays 3.
    const FStep Steps[] = {
        {ECVF_SetByScalability, 1, true, 1},
        {ECVF_SetByConstructor, 2, false, 1},
        {ECVF_SetByCode, 3, true, 3},
        {ECVF_SetByCommandline, 4, false, 3},
        {ECVF_SetByConsoleVariablesIni, 5, false, 3},
        {ECVF_SetByCode, 6, true, 6},            // equal priority: the later write wins
        {ECVF_SetByConsole, 7, true, 7},
        {ECVF_SetByCode, 8, false, 7},
        {ECVF_SetByGameSetting, 9, false, 7},
        {ECVF_SetByConsole, 10, true, 10},
    };
    for (const FStep& S : Steps)
    {
        EXPECT_EQ(V->Set(S.Value, S.SetBy), S.bTaken) << S.Value;
        EXPECT_EQ(V->GetInt(), S.After) << S.Value;
    }
    // The writes of 1, 3, 6, 7 and 10 were taken. Refused writes do not reach the callback.
    EXPECT_EQ(Changes, 5);
    EXPECT_EQ(V->GetSetBy(), ECVF_SetByConsole);

    // The read-only flag refuses a write even at console priority, the strongest one in the table
    // above.
    IConsoleVariable* Fixed = IConsoleManager::Get().RegisterConsoleVariable("morvek.Test.ReadOnly", 4, "Fixed.", ECVF_ReadOnly);
    EXPECT_FALSE(Fixed->Set(5, ECVF_SetByConsole));
    EXPECT_EQ(Fixed->GetInt(), 4);
}

// What a test sets, at any priority, must not reach the next test run in the same process.
TEST(ConsoleManager, ASnapshotPutsBackEveryValueAndWhoSetIt)
{
    IConsoleVariable* Name = CVarTestName.AsVariable();
    // The snapshot is taken while the auto variables still have their registered values, so those
    // are what the restore must bring back.
    const IConsoleManager::FSnapshot Snapshot = IConsoleManager::Get().SnapshotForTests();
    // The three writes use different priorities. An ordinary low-priority write could not undo
    // them, so the restore has to put back the setter together with the value.
    CVarTestStyle->Set(7, ECVF_SetByConsole);
    Name->Set("dream", ECVF_SetByCode);
    CVarTestFlag->Set(false, ECVF_SetByCommandline);
    // The snapshot has no entry for this variable, so the restore has nothing to put back.
    IConsoleVariable* Later = IConsoleManager::Get().RegisterConsoleVariable("morvek.Test.AfterSnapshot", 1, "Later.");
    Later->Set(5, ECVF_SetByConsole);

    IConsoleManager::Get().RestoreForTests(Snapshot);
    EXPECT_EQ(CVarTestStyle.GetValueOnGameThread(), 2);
    EXPECT_EQ(CVarTestName.GetValueOnGameThread(), "void");
    EXPECT_TRUE(CVarTestFlag.GetValueOnGameThread());
    EXPECT_EQ(CVarTestStyle->GetSetBy(), ECVF_SetByConstructor);
    EXPECT_EQ(Name->GetSetBy(), ECVF_SetByConstructor);
    // Scalability ranks below the console, so this write would be refused if the restore had
    // brought back the value alone.
    EXPECT_TRUE(CVarTestStyle->Set(3, ECVF_SetByScalability)) << "the console's priority is gone with its value";
    EXPECT_EQ(Later->GetInt(), 5) << "a variable registered after the snapshot keeps its value";
    // The check above has just set the style to 3. Restoring again undoes that and shows that a
    // snapshot can be used more than once.
    IConsoleManager::Get().RestoreForTests(Snapshot);
}
