#pragma once
// The game mode of the one map: builds the scene named by the travel option "Scene" (or the
// configured DefaultScene) through its scene builder, or the gray-box test room when no builder
// answers, and places the player start where the builder says.

#include "CoreMinimal.h"
#include "Framework/GameModeBase.h"
#include "Framework/WorldHookList.h"
#include "Scenes/MorvekSceneHost.h"

class AMorvekBoss;
class ACutSeam;
class AMorvekSceneBuilder;
class UStaticMesh;
class UMaterialInterface;

class AMorvekGameMode : public AGameModeBase, public IMorvekSceneHost
{
    MORVEK_CLASS(AMorvekGameMode, AGameModeBase)
public:
    AMorvekGameMode();

    void InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage) override;
    AActor* ChoosePlayerStart(AController* Player) override;
    void StartPlay() override;

    // Spawns the first builder (in class order) whose scene name matches, without regard to case,
    // lets it build and puts a player start where it says. False when none matches or it fails.
    bool SpawnSceneByName(const FString& SceneName);

    [[nodiscard]] AMorvekSceneBuilder* GetActiveScene() const override { return ActiveScene.Get(); }

    // Run at the end of every StartPlay: the self-tests above the game mode spawn their actors
    // through these when their switch is given (HalvishMorvekModule adds them).
    [[nodiscard]] static FWorldHookList& StartPlayHooks();

    bool bBuildGrayboxRoom = true;
    // Read from the game configuration (Saved/Config/Game.ini, section of this class).
    FString DefaultScene;
    TObjectPtr<UStaticMesh> CubeMesh;
    TObjectPtr<UMaterialInterface> ShapeMaterial;
    TObjectPtr<AMorvekBoss> Boss;
    TObjectPtr<AMorvekBoss> ParryDummy;
    TObjectPtr<ACutSeam> Seam;
    TObjectPtr<AActor> GrayboxStart;
    TObjectPtr<AMorvekSceneBuilder> ActiveScene;

    FVector PlayerStartLocation = FVector(-2700.0, 0.0, 100.0);

    // The configuration section that holds DefaultScene.
    static constexpr const char* ConfigSection = "/Script/HalvishMorvek.MorvekGameMode";

private:
    void BuildGrayboxRoom();
    AActor* SpawnPlayerStart(const FTransform& Transform);
};
