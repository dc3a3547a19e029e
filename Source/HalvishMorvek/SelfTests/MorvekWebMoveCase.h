#pragma once
// FMorvekWebMoveCase: one side-view movement case of the web-movement comparison: its script (the
// start, the settle and the button events, from "<case>.input.json") and its reference path (the
// player's left edge and feet height after every fixed step of 1/120 s, from "<case>.json").
// Positions are art pixels (4 cm): x the left edge of the 12 px box, y the top of its 26 px box,
// feetY the feet, all growing rightward and downward; the floor's top is at feetY 336.

#include "CoreMinimal.h"

#include <vector>

struct FMorvekWebMoveEvent
{
    int32 Step = 0;                    // counted from 1 at the comparison's start
    std::vector<FString> Press;        // lower case
    std::vector<FString> Release;
};

struct FMorvekWebMoveFrame
{
    float X = 0.0f;
    float FeetY = 0.0f;
};

struct FMorvekWebMoveCase
{
    FString Description;
    float StartX = 0.0f;
    float StartY = 0.0f;
    float Facing = 1.0f;               // -1 when "face" is below 0
    int32 SettleSteps = 30;
    std::vector<FMorvekWebMoveEvent> Events;
    std::vector<FMorvekWebMoveFrame> Frames;

    // Both texts parsed; false (Out unchanged) when either is not a JSON object, "start" lacks its
    // numbers or "frames" has fewer than two entries with numbers.
    [[nodiscard]] static bool Parse(const FString& InputText, const FString& ReferenceText, FMorvekWebMoveCase& Out);
    // The two files of Name in Folder; false when either is missing or Parse refuses them.
    [[nodiscard]] static bool Read(const FString& Folder, const FString& Name, FMorvekWebMoveCase& Out);
};
