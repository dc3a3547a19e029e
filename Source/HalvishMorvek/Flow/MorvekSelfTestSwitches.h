#pragma once
// Which command-line switches start a self-test, capture or probe, and how such a run keeps off
// the player's own files. Under any of them the flow's saves use the prefix "MorvekSelfTest"
// (wiped at start; the UI self-test keeps its own "MorvekUITest"), the breakout its test slot,
// and every ini file lives in Saved/Config/<prefix>/, so the player's slots, profile, breakout
// record and settings are neither read nor written. "MorvekAutoTest" is not among them: under it
// the flow reads and writes nothing at all.

#include "Core/CoreTypes.h"

#include <vector>

class FMorvekSelfTestSwitches
{
public:
    static constexpr const char* PlayerPrefix = "Morvek";
    static constexpr const char* SelfTestPrefix = "MorvekSelfTest";
    static constexpr const char* UITestPrefix = "MorvekUITest";

    // Every switch (without its "-") that starts a tool of the self-test families.
    [[nodiscard]] static const std::vector<const char*>& GetSwitches();
    // The first such switch on CommandLine, or empty.
    [[nodiscard]] static FString FindSwitch(const FString& CommandLine);
    [[nodiscard]] static bool IsSelfTestRun(const FString& CommandLine) { return !FindSwitch(CommandLine).empty(); }
    // The save prefix for CommandLine: PlayerPrefix, SelfTestPrefix or UITestPrefix.
    [[nodiscard]] static FString GetSavePrefix(const FString& CommandLine);

    // Bound to the engine's start-up hook: moves the ini files of a self-test run (process
    // command line) into their own folder, emptied first, before any subsystem reads one.
    static void ApplyToConfig();
};
