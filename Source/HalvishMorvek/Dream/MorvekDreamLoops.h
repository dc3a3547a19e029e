#pragma once
// AMorvekDreamLoops: the side view's looping sprite cards, composed on the CPU once when the
// dream level has loaded: lantern flames cut from the world atlas, waterfalls (drawn by code, or
// built from the pack atlas for the "pack" skin) and a drifting row of pollen over the wall-jump
// section. Every frame becomes a small texture; a card changes its "Sheet" only when its frame
// changes. The cards show only in the side view. The mirror spawns one at the world origin.
//
// Dream pixels: (x, y) lies at world (4x, Z0 - 4y), Z0 the dream origin's height; the loop cards
// stand 79 cm behind the play plane, the pollen 68 cm in front of it.

#include "CoreMinimal.h"
#include "Framework/Actor.h"

#include <vector>

struct FMorvekPixelBuffer;
class UMaterialInstanceDynamic;
class UMaterialInterface;
class USceneComponent;
class UStaticMesh;
class UStaticMeshComponent;
class UTexture2D;

struct FMorvekLoopCard
{
    FName Clip;
    TWeakObjectPtr<UStaticMeshComponent> Component;
    TWeakObjectPtr<UMaterialInstanceDynamic> Material;
    int32 FirstFrame = 0;
    int32 FrameCount = 1;
    float FramesPerSecond = 0.0f;
    int32 CurrentFrame = -1;
    int32 Column = -1;   // the pollen's column; -1 for loop cards
    float R1 = 0.0f;
    float R2 = 0.0f;
};

class AMorvekDreamLoops : public AActor
{
    MORVEK_CLASS(AMorvekDreamLoops, AActor)
public:
    AMorvekDreamLoops();

    void Tick(float DeltaSeconds) override;

    TObjectPtr<USceneComponent> Root;
    std::vector<TObjectPtr<UTexture2D>> Frames;
    std::vector<TObjectPtr<UMaterialInstanceDynamic>> Materials;

    std::vector<FMorvekLoopCard> Cards;
    bool bBuilt = false;
    float Clock = 0.0f;
    int32 PollenCount = 0;
    bool bPollenShown = false;
    FVector2D FirstPollenCentre = FVector2D::ZeroVector;
    float PollenStart = 0.0f;

    // Builds the frames and cards from the level file's text (Json) with the level's width in
    // tiles of TilePx dream pixels; the tick calls it once with Content/Data/dream_tutorial.json.
    // A missing or wrongly sized atlas drops only what is cut from it (lanterns: pk_src_world.png,
    // pack waterfalls: pk_src_atlas.png, pollen: pk_src_fx.png), with a warning when the level
    // asks for it.
    void BuildLoops(const FString& Json, int32 LevelWidthTiles, float TilePx);
    // Appends a frame texture; its index in Frames, or -1 when it cannot be made.
    int32 AddFrame(const FMorvekPixelBuffer& Buffer);
    // A card Width x Height dream pixels with its top-left at (X, Y); nothing without the sprite
    // material or the plane, or for a first frame outside Frames.
    void AddCard(FName Clip, int32 X, int32 Y, int32 Width, int32 Height, int32 FirstFrame, int32 FrameCount, float Fps);
    void AddPollenCard(int32 Column, int32 FirstFrame);
    // The current frame (0-based within the clip) of the first card of that clip; -1 when there
    // is none or it was never shown.
    [[nodiscard]] int32 GetClipFrame(FName Clip) const;

private:
    void TickCards(float SideWeight);
};

// A pixel-art sprite card Width x Height dream pixels on Parent, owned by Owner: the engine's plane
// facing +Y, X along world X and Y downwards, lit on channel 2 only, custom depth stencil 7, no
// collision or shadow. Its material is a fresh dynamic instance of the player sprite material
// showing Sheet whole. Null without the plane or the material.
UStaticMeshComponent* MakeDreamSpriteCard(AActor* Owner, USceneComponent* Parent, double Width, double Height, UTexture2D* Sheet,
                                          UMaterialInstanceDynamic** OutMaterial);
