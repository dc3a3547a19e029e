#pragma once
// UMorvekDreamGroundBands: the card that shows the ground bands in the dream scene, a plane in
// front of the terrain layer whose picture DrawGroundBands paints on the CPU. It always shows a
// window of the level centred on the camera, 480 x 270 dream pixels plus MarginPx on every side;
// the picture is painted again only when the camera reaches another whole dream pixel, and the
// plane is moved every frame to cover that window. It does not tick: the scene calls Update.

#include "CoreMinimal.h"
#include "Dream/MorvekGroundBandsData.h"
#include "Framework/ActorComponent.h"

#include <vector>

class UMaterialInstanceDynamic;
class USceneComponent;
class UStaticMeshComponent;
class UTexture2D;

class UMorvekDreamGroundBands : public UActorComponent
{
    MORVEK_CLASS(UMorvekDreamGroundBands, UActorComponent)
public:
    int32 MarginPx = 64;   // clamped to 0..256 when built
    TObjectPtr<UStaticMeshComponent> Quad;
    TObjectPtr<UMaterialInstanceDynamic> Material;
    TObjectPtr<UTexture2D> Picture;

    FMorvekGroundBandsData Bands;
    std::vector<uint32> Pixels;
    FIntPoint LastCameraPixel = FIntPoint(-2147483647 - 1, -2147483647 - 1);
    FIntPoint PictureSize = FIntPoint(0, 0);
    float Depth = 48.0f;   // world Y of the card, cm
    int32 RedrawCount = 0;

    // Loads the bands data and makes the picture, its material and the hidden plane on Parent
    // (the owner's root when null). True when the card exists afterwards; a second call changes
    // nothing. On a failed load OutReason (when given) says why and nothing is made.
    bool Build(USceneComponent* Parent, float InDepth, float SelfLight, FString* OutReason = nullptr);
    // Every frame: the camera in dream pixels, the side-view weight (the card shows above 0.001),
    // the side camera's world location and whether the side view is fully established.
    void Update(const FVector2D& CameraPixel, float Fade, const FVector& CameraLocation, bool bPerspective);
};

// Hands a Width x Height BGRA picture to the renderer as one whole-texture update, from a private
// copy (so Pixels may be painted again at once). Nothing for a missing texture, a non-positive
// size or a short array.
void UploadPixels(UTexture2D* Texture, const std::vector<uint32>& Pixels, int32 Width, int32 Height);
