/*
 * Fixture that gives a test its own folder in Root, named after suite, test and process id so that
 * parallel runs do not collide, with At to build paths inside it.
 */
#pragma once
// A fresh, empty temporary folder per test, removed afterwards.

#include "Core/CoreTypes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

class FCoreTestFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        Root = (std::filesystem::temp_directory_path() /
                (FString("MorvekCoreTest_") + Info->test_suite_name() + "_" + Info->name() + "_" + std::to_string(::getpid())))
                   .string();
        // A killed run may have left a folder of the same name.
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root);
    }
    void TearDown() override { std::filesystem::remove_all(Root); }

    [[nodiscard]] FString At(const FString& Relative) const { return Root + "/" + Relative; }

    FString Root;
};
