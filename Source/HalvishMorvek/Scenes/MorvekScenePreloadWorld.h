#pragma once
// UMorvekScenePreloadWorld: the per-world half of the scene preload. When the world begins play
// it names the scene (the game mode's active scene builder) and has UMorvekScenePreload start
// that scene's list; after the breakout scene has handed over it shortens the flow's fade out of
// it (restored when the next world begins); and under "MorvekPreloadRecord" it writes the scene's
// list from what is in memory after RecordDelaySeconds and asks the program to quit.
// Idle under "MorvekAutoTest". Game and play-in-editor worlds only.

#include "CoreMinimal.h"
#include "Framework/TickableWorldSubsystem.h"

class UMorvekScenePreloadWorld : public UTickableWorldSubsystem
{
    MORVEK_CLASS(UMorvekScenePreloadWorld, UTickableWorldSubsystem)
public:
    void OnWorldBeginPlay(UWorld& InWorld) override;
    [[nodiscard]] bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;
    void Tick(float DeltaSeconds) override;

    // Writes Scene's "Assets" as every "/Game/" package in memory (maps aside) that holds its
    // asset, ordered by kind (skeletal meshes, static meshes, others, materials, textures,
    // sounds) and then by name without regard to case. The rest of the file is kept. False when
    // the file could not be written (or Scene is None).
    bool ScanAssets(FName Scene);

    // The order of an asset class in a recorded list: skeletal mesh 0, static mesh 1, any other
    // class 2, material 3, texture 4, sound 5.
    [[nodiscard]] static int32 GetAssetKind(const UClass* Class);

    // ---- Tunables (reflected) ----
    float RecordDelaySeconds = 16.0f;   // of world time before the record mode writes

    // ---- State ----
    FName SceneName;
    bool bBegun = false;
    bool bBreakoutCompleted = false;
    bool bRecorded = false;
    float ElapsedSeconds = 0.0f;   // the frame times summed since begin-play
};
