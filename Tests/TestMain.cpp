// The main of every test program that makes objects: runs the tests, then frees every object
// still in the table (class defaults, loaded assets, whatever a test left), as the game does on
// exit, so a leak check at exit reports only memory that nothing owns.

#include "Object/Object.h"

#include <gtest/gtest.h>

int main(int Argc, char** Argv)
{
    testing::InitGoogleTest(&Argc, Argv);
    const int Result = RUN_ALL_TESTS();
    DestroyAllObjects();
    return Result;
}
