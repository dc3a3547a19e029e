#pragma once
// FTimedTestStep: one entry of a self-test's list of timed steps, and the helpers shared by the
// test actors that keep such a list. A test type using them has the members Tests (a vector of
// FTimedTestStep), PassedCount, FailedCount (int32) and Lines (a vector of FString).
// Result line: "PASS" or "FAIL", a blank, the check, then " : " and the detail when not empty.

#include "Core/CoreTypes.h"

#include <functional>
#include <utility>

class AMorvekPlayerCharacter;
class UObject;

struct FTimedTestStep
{
    FString Name;                          // also the sentence of its time-out line
    float TimeLimitSeconds = 0.0f;
    // Called once a frame with the seconds since the step began (0 on its first frame); true: done.
    std::function<bool(float)> Step;
};

[[nodiscard]] FString FormatTestLine(bool bPass, const FString& Check, const FString& Detail);

template <class TTest>
void AddTestStep(TTest& Test, const FString& Name, float TimeLimitSeconds, std::function<bool(float)> Step)
{
    Test.Tests.push_back(FTimedTestStep{Name, TimeLimitSeconds, std::move(Step)});
}

template <class TTest>
void ReportTestLine(TTest& Test, bool bPass, const FString& Check, const FString& Detail)
{
    Test.Lines.push_back(FormatTestLine(bPass, Check, Detail));
    ++(bPass ? Test.PassedCount : Test.FailedCount);
}

// Player 0's pawn when it is a player character, else null.
[[nodiscard]] AMorvekPlayerCharacter* GetTestPlayer(const UObject* WorldContext);
