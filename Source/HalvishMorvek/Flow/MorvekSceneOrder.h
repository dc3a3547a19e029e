#pragma once
// The game's scenes and the rules that depend on their order. Scenes are names compared without
// regard to case; "SaveSlots" and the extra scenes (Tutorial, Dining, DreamActors) are scenes but
// stand outside the order.

#include "CoreMinimal.h"

#include <vector>

struct FMorvekSceneOrder
{
    // Title, Intro, Prologue, Dream, Void, Breakout, Boss, Credits, Ending.
    [[nodiscard]] static std::vector<FName> MakeDefault();

    // Title, SaveSlots, Intro and Ending: no play time, no HUD.
    [[nodiscard]] static bool IsMenuScene(FName Scene);

    // Index of Scene in Order, INDEX_NONE when absent.
    [[nodiscard]] static int32 IndexOf(const std::vector<FName>& Order, FName Scene);

    // The entry after Title (Title's index + 1, or 0 without Title); None for an empty order.
    [[nodiscard]] static FName FirstSceneAfterTitle(const std::vector<FName>& Order);

    // The scene after Current; Title when Current is the last entry or not in the order.
    [[nodiscard]] static FName NextScene(const std::vector<FName>& Order, FName Current);

    // True when Scene stands after Title and not after Boss: the scenes a record may resume at.
    [[nodiscard]] static bool IsResumable(const std::vector<FName>& Order, FName Scene);

    // The furthest scene a record holds after entering Scene: Scene when it is resumable and the
    // record's scene stands before it (or not in the order at all), else the record's scene.
    [[nodiscard]] static FString AdvanceFurthest(const std::vector<FName>& Order, const FString& Furthest, FName Scene);

    // Whether a change from Current to Scene is an in-place swap of menu screens (given that the
    // UI listens): Title, SaveSlots and Intro among themselves, or anything into Ending.
    [[nodiscard]] static bool IsInPlaceSwap(FName Current, FName Scene);
};
