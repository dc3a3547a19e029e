#pragma once
// AMorvekArenaFlat: the arena as a flat layered pixel picture for the 2D side view. Its look is
// Data/arena_2d.json (FMorvekArenaFlatData): background layers, claw and wave sprite sheets, tide
// frames. Every frame it fades the picture in with the player's side-view weight, hides the 3D
// dressing from the player's camera once the side view is complete, keeps the side-view camera
// at the deck's height, switches the hazards into their flat form and places every card so that
// it covers exactly the screen area its art asks for, snapped to the art-pixel grid.
//
// The picture lies on the plane Y = 0 seen from the side-view camera on +Y; a card behind it is
// enlarged about the eye so that it covers the same rectangle. Cards are made once at Setup and
// only moved, scaled, retextured and shown or hidden. Ticks in post-update-work, after the frame's
// movement and camera. Game thread only.

#include "CoreMinimal.h"
#include "Arena/MorvekArenaFlatData.h"
#include "Framework/Actor.h"

#include <vector>

class AMorvekArenaDirector;
class AMorvekArenaHazards;
class UMaterialInstanceDynamic;
class USceneComponent;
class UStaticMesh;
class UStaticMeshComponent;
class UTexture;

struct FMorvekFlatCard
{
    TObjectPtr<UStaticMeshComponent> Quad;
    TObjectPtr<UMaterialInstanceDynamic> Material;
    TObjectPtr<UTexture> ShownTexture;
};

struct FMorvekFlatLayer
{
    FMorvekArenaFlatLayerRow Row;
    FMorvekFlatCard Card;
    std::vector<TObjectPtr<UTexture>> Frames;
    int32 ShownFrame = -1;
};

// One slam claw sprite across frames, so a finished claw sinks from where it was.
struct FMorvekFlatSlamSprite
{
    bool bActive = false;
    bool bLow = true;
    float X = 0.0f;
    float ZOffset = 0.0f;
    bool bLeftSide = true;
    float SinkStartSeconds = -100.0f;
};

class AMorvekArenaFlat : public AActor
{
    MORVEK_CLASS(AMorvekArenaFlat, AActor)
public:
    AMorvekArenaFlat();

    // Once; a second call does nothing. Without a usable data file (or with -Arena2DOff) the flat
    // view stays off and the 3D arena shows in the side view too.
    void Setup(AMorvekArenaDirector* InDirector, AMorvekArenaHazards* InHazards);
    void Tick(float DeltaSeconds) override;

    // ---- Reflected ----
    TObjectPtr<AMorvekArenaDirector> Director;
    TObjectPtr<AMorvekArenaHazards> Hazards;
    std::vector<TObjectPtr<UStaticMeshComponent>> Quads;
    std::vector<TObjectPtr<UMaterialInstanceDynamic>> Materials;
    std::vector<TObjectPtr<UTexture>> Textures;
    TObjectPtr<UTexture> ClawTexture;
    TObjectPtr<UTexture> ClawTextureFlipped;
    TObjectPtr<UTexture> WaveTexture;
    TObjectPtr<UTexture> WaveTextureFlipped;
    TObjectPtr<UTexture> WaveFrontTexture;
    TObjectPtr<UTexture> WaveFrontTextureFlipped;
    TObjectPtr<UStaticMesh> Plane;

    // ---- State ----
    FMorvekArenaFlatData Data;
    bool bSetUp = false;
    bool bOff = false;
    bool bLiveEye = false;
    bool bFlatActive = false;
    bool bDirectorHiddenFromView = false;
    bool bEyeCaptured = false;
    bool bEyeCatchingUp = false;            // a shift ended: the eye eases to the side camera
    float EyeCatchUpCmPerSecond = 360.0f;   // at least one art pixel a frame
    FVector EyeOffset = FVector(0.0, 6000.0, 100.0);
    float EyeFOV = 20.0f;
    FVector Eye = FVector::ZeroVector;
    float EyeDistance = 6000.0f;
    float ViewHalfWidth = 1000.0f;
    float ViewHalfHeight = 560.0f;
    std::vector<FMorvekFlatLayer> LayerCards;
    std::vector<FMorvekFlatCard> ClawCards;
    std::vector<FMorvekFlatCard> ArmCards;
    std::vector<FMorvekFlatCard> WaveCards;
    std::vector<FMorvekFlatCard> TideCards;
    std::vector<TObjectPtr<UTexture>> TideFrames;
    std::vector<FMorvekFlatSlamSprite> SlamSpriteStates;
    // Read by the self-tests; reset each frame.
    int32 ClawSpritesShown = 0;
    int32 ArmSpritesShown = 0;
    bool bWaveShown = false;
    bool bTideShown = false;

    // Reads Text as the data file; false (flat view off) when unusable.
    // SourceName names the text in the one warning a rejected file gives.
    bool ParseData(const FString& Text, const FString& SourceName = "Data/arena_2d.json");
    FMorvekFlatCard AddCard(float DepthCm);
    UTexture* LoadFlatTexture(const FString& Path);

    // ---- Per frame ----
    // World cm on the picture plane: left, top, right, bottom; the texture's top-left corner and
    // size per repeat; Fade the picture's strength.
    void PlaceCard(FMorvekFlatCard& Card, float DepthY, float Left, float Top, float Right, float Bottom, float TexX, float TexZ, float TexW,
                   float TexH, float Fade);
    void PlaceClawSprite(FMorvekFlatCard& Card, int32 Frame, float X, float ZOffset, bool bLeftSide, float Fade);
    void DrawTideStrip(FMorvekFlatCard& Card, UTexture* Frame, float Left, float Right, float Level, float Fade);
    void UpdateLayers(float Now, float Fade);
    void UpdateClawSprites(float Now, float Fade);
    void UpdateArmSprites(float Now, float Fade);
    void UpdateWaveSprites(float Now, float Fade);

private:
    void SetDirectorHiddenFromView(bool bHide);
    void UpdateHazardsFlatMode(float SideWeight);
    void HideCard(FMorvekFlatCard& Card);
    void SetCardTexture(FMorvekFlatCard& Card, UTexture* Texture);
    [[nodiscard]] float Snap(float V) const;

    TObjectPtr<USceneComponent> Root;
};
