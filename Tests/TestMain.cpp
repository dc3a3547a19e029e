// The main of every test program that makes objects: runs the tests, then frees every object
// still in the table (class defaults, loaded assets, whatever a test left), as the game does on
// exit, so a leak check at exit reports only memory that nothing owns.

//
// Each test gets the console variables as the process started with them: a test or the game code
// it runs may set one at a priority no later Set can lower (a console command's), which would
// otherwise reach every test after it when a program runs all its tests in one process.

#include "Core/ConsoleManager.h"
#include "Object/Object.h"

#include <gtest/gtest.h>

namespace
{
class FConsoleVariablesPerTest : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo&) override { Snapshot = IConsoleManager::Get().SnapshotForTests(); }
    void OnTestEnd(const testing::TestInfo&) override { IConsoleManager::Get().RestoreForTests(Snapshot); }

    IConsoleManager::FSnapshot Snapshot;
};
}

int main(int Argc, char** Argv)
{
    testing::InitGoogleTest(&Argc, Argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FConsoleVariablesPerTest);
    const int Result = RUN_ALL_TESTS();
    DestroyAllObjects();
    return Result;
}
