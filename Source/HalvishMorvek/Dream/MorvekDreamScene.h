#pragma once
// AMorvekDreamScene: the "Dream" scene, a 2D side-view platforming level built at run time from
// Content/Data/dream_tutorial.json. BuildScene reads the level, makes the solid cells into blocks
// with collision, stands the full-level pictures on planes in front of and behind them, lays out
// the foreground pieces and backgrounds, lights it, spawns the level's objects through the dream
// actor registry and listens for moments. Every frame afterwards (post-physics, after the
// player's reality component) it runs the level's rules: the side camera follows a dream camera
// target through camera sections, checkpoints move the respawn forward, pits and the kill line
// return the player, lessons are said, the super move is granted once, and the level hands over
// to NextScene when the mirror is shattered (or after MirrorHitsToLeave hits on the stub pane).
//
// Implementation by concern: MorvekDreamScene.cpp (loading, queries), MorvekDreamSceneBuild.cpp,
// MorvekDreamScenePlay.cpp, MorvekDreamSceneView.cpp (the layered view).

#include "CoreMinimal.h"
#include "Dream/MorvekDreamLevel.h"
#include "Scenes/MorvekSceneBuilder.h"

#include "Core/Delegate.h"

class AMorvekPlayerCharacter;
class UMorvekDreamGroundBands;
class UMaterialInstanceDynamic;
class UMaterialInterface;
class UPrimitiveComponent;
class USceneComponent;
class UStaticMesh;
class UStaticMeshComponent;

class AMorvekDreamScene : public AMorvekSceneBuilder
{
    MORVEK_CLASS(AMorvekDreamScene, AMorvekSceneBuilder)
public:
    AMorvekDreamScene();

    [[nodiscard]] FName GetSceneName() const override { return FName("Dream"); }
    FTransform BuildScene() override;
    // BuildScene from level text instead of the shipped file (tests, tools).
    FTransform BuildSceneFromText(const FString& Text, const FString& SourceName);
    [[nodiscard]] bool HasCompletedScene() const override { return bLeaving; }
    void Tick(float DeltaSeconds) override;
    void EndPlay(const EEndPlayReason::Type Reason) override;

    // ---- Tunables ---------------------------------------------------------------------------
    float BlockDepthTiles = 6.0f;
    float CeilingHeadroomCm = 72.0f;       // a ceiling collides at most this far above its underside
    float SideFOV = 6.0f;                  // degrees; clamped to 1..170 where used
    float BackLayerY = -80.0f;
    float TerrainLayerY = -60.0f;
    float FrontLayerY = 60.0f;             // the light plane stands 10 cm nearer the camera
    float GroundBandsY = 48.0f;
    bool bSayLessons = false;
    float SidePlaneReturnSpeed = 900.0f;   // cm/s back to the level plane
    float BackgroundDepth = 3000.0f;       // cm behind the level plane
    float LayerSelfLight = 1.0f;
    float BlockSelfLight = 0.55f;
    int32 MirrorHitsToLeave = 3;
    FName NextScene = FName("Void");

    // ---- Built parts --------------------------------------------------------------------------
    TObjectPtr<USceneComponent> Root;
    TObjectPtr<UStaticMeshComponent> BackLayer;
    TObjectPtr<UStaticMeshComponent> TerrainLayer;
    TObjectPtr<UStaticMeshComponent> FrontLayer;   // never made
    TObjectPtr<UMaterialInstanceDynamic> BackMaterial;
    TObjectPtr<UMaterialInstanceDynamic> TerrainMaterial;
    TObjectPtr<UMaterialInstanceDynamic> FrontMaterial;   // never made
    TObjectPtr<UMaterialInstanceDynamic> BackdropMaterial;
    TObjectPtr<UMorvekDreamGroundBands> GroundBands;
    TObjectPtr<UStaticMeshComponent> LightLayer;
    TObjectPtr<UMaterialInstanceDynamic> LightMaterial;
    TObjectPtr<UMaterialInstanceDynamic> VignetteMaterial;
    std::vector<TObjectPtr<UStaticMeshComponent>> Blocks;   // visible blocks
    std::vector<TObjectPtr<UMaterialInstanceDynamic>> BlockMaterials;
    std::vector<TObjectPtr<UStaticMeshComponent>> Parts;    // everything AddBlock made
    std::vector<TObjectPtr<UMaterialInstanceDynamic>> Materials;
    std::vector<TObjectPtr<AActor>> SpawnedActors;

    // ---- Level --------------------------------------------------------------------------------
    FMorvekDreamLevel Level;
    bool bLevelLoaded = false;
    bool bGroundBandsBuilt = false;
    int32 SpawnedCount = 0;
    int32 SkippedCount = 0;

    // Reads Content/Data/dream_tutorial.json (first content root that has it) into Level; true
    // when the level is usable. Logs one warning naming the file and the reason otherwise.
    bool LoadLevel();
    // Reads the level from Text instead of the file (tests, tools); the same answer as LoadLevel.
    bool LoadLevelFromText(const FString& Text, const FString& SourceName);
    [[nodiscard]] bool IsSolid(int32 Col, int32 Row) const { return Level.IsSolid(Col, Row); }
    // The world point of the level's warp (its dream pixel at depth 0) raised by 90 cm, where a
    // player placed there stands; the zero vector for a warp the level does not have.
    [[nodiscard]] FVector GetWarpPoint(FName Warp) const;
    // The level's sign records whose lesson has been said.
    [[nodiscard]] int32 CountSaidLessons() const;

    // ---- Build --------------------------------------------------------------------------------
    UStaticMeshComponent* AddBlock(UStaticMesh* Mesh, const FVector& Location, const FRotator& Rotation,
                                   const FVector& Scale, UMaterialInterface* Material, bool bCollide);
    UMaterialInstanceDynamic* MakeLayerMaterial(const FString& PicturePath);
    UStaticMeshComponent* MakeLayerPlane(const FString& PicturePath, float PlaneY, TObjectPtr<UMaterialInstanceDynamic>& OutMaterial);
    UStaticMeshComponent* AddInvisibleWall(const FVector& Center, const FVector& SizeCm);

    // ---- Play ---------------------------------------------------------------------------------
    float SceneSeconds = 0.0f;
    FVector2D CameraTargetPx = FVector2D::ZeroVector;
    float LookAheadPx = 0.0f;
    FVector SideCameraLocation = FVector::ZeroVector;
    bool bFullySideView = false;
    int32 CurrentCheckpoint = 0;
    int32 MirrorHits = 0;
    bool bLeaving = false;
    bool bSuperGranted = false;
    double NextLessonSeconds = 0.0;

    void UpdateCameraTarget(float DeltaSeconds, bool bSnap);
    // The side camera delegate bound on the player's reality component: frames the dream camera
    // target instead of the player, fading out as the view turns 3D.
    void ModifySideCamera(FVector& Location, FRotator& Rotation, float& FOV);
    void UpdateCheckpointsAndPits(AMorvekPlayerCharacter* Player);
    void UpdateLessons(AMorvekPlayerCharacter* Player);
    [[nodiscard]] static FString GetLessonText(const FMorvekDreamSignEntry& Entry);
    void OnMoment(FName Moment, UObject* Source);
    // A sword hit on the stub pane: counts when 0.2 s of world time passed since the last one.
    void OnMirrorStubHit();
    // The side distance for SideFOV that makes the view 1920 cm wide (the FOV clamped to 1..170).
    [[nodiscard]] float GetSideDistance() const;
    // Player position in dream pixels: x of the body, y of the feet.
    [[nodiscard]] FVector2D GetPlayerPx(const AMorvekPlayerCharacter* Player) const;
    [[nodiscard]] AMorvekPlayerCharacter* GetBoundPlayer() const;

    // ---- Layered view -------------------------------------------------------------------------
    void UpdateLayers(AMorvekPlayerCharacter* Player, float ShiftBlend);
    [[nodiscard]] float GetParallaxFraction(float PlaneY) const;
    void FitPlaneToView(UStaticMeshComponent* Plane, UMaterialInstanceDynamic* Material, float PlaneY, FName SizeParameter);
    void UpdateForegroundPieces(AMorvekPlayerCharacter* Player, float SideWeight);
    void UpdateBackgrounds();
    void UpdateCaveBackgrounds();

private:
    FTransform BuildLoadedLevel();
    void BuildTerrain();
    void BuildLayers();
    void BuildBackgrounds();
    void SpawnObjects();
    void BuildVignette();
    void BindPlayer(AMorvekPlayerCharacter* Player);
    void SendPlayerTo(AMorvekPlayerCharacter* Player, const FVector2D& PointPx);
    void ReturnToLevelPlane(AMorvekPlayerCharacter* Player, float ShiftBlend, float DeltaSeconds);
    void Leave();
    [[nodiscard]] float GetShiftBlend() const;
    [[nodiscard]] FVector2D GetLevelSizeCm() const;

    TWeakObjectPtr<AMorvekPlayerCharacter> BoundPlayer;
    bool bCameraTargetSet = false;
    uint64 CameraFrameStamp = 0;
    float LastMirrorHitSeconds = -100.0f;
    FDelegateHandle MomentHandle;
    bool bBlocksShown = true;
    double LastViewKey = -1.0;
};
