#pragma once
// AMorvekDreamSigns: the dream level's lesson signs. Once the dream scene has loaded its level it
// builds one sign for every "signs" entry of the level file whose "id" names a sign of its table,
// painted by the sign painter and shown as textured planes in front of the level (a body layer, a
// light layer and a soft glow). Every frame it decides which signs show (the player is near, the
// lesson is not done, the sign's own rule allows it), fades and bobs them, and keeps them at the
// same apparent size. It also keeps the state of the wake darkness (SMorvekDreamWakeOverlay),
// which stays hidden while an assemble transition covers the screen and rises with its release.
// Positions are dream pixels (4 cm, y down); the mirror spawns one at the world origin.

#include "CoreMinimal.h"
#include "Framework/Actor.h"

#include <memory>
#include <vector>

struct FMorvekPixelBuffer;
class SMorvekDreamWakeOverlay;
class UMaterialInstanceDynamic;
class UMaterialInterface;
class UStaticMesh;
class UStaticMeshComponent;
class UTexture2D;

struct FMorvekDreamSign
{
    FName Id;
    FVector2D PositionPx = FVector2D::ZeroVector;
    float RadiusPx = 140.0f;
    bool bShowAlways = false;
    int32 WidthPx = 0;
    int32 HeightPx = 0;
    float Shown = 0.0f;
    float Phase = 0.0f;
    TWeakObjectPtr<UStaticMeshComponent> Body;
    TWeakObjectPtr<UMaterialInstanceDynamic> BodyMaterial;
    TWeakObjectPtr<UStaticMeshComponent> Light;
    TWeakObjectPtr<UMaterialInstanceDynamic> LightMaterial;
    TWeakObjectPtr<UStaticMeshComponent> Glow;
    TWeakObjectPtr<UMaterialInstanceDynamic> GlowMaterial;
    bool bInRange = false;
    bool bDone = false;
    bool bGhostSeen = false;
};

class AMorvekDreamSigns : public AActor
{
    MORVEK_CLASS(AMorvekDreamSigns, AActor)
public:
    AMorvekDreamSigns();

    // A shown sign's card in dream pixels: top-left corner and size.
    struct FSignBox
    {
        FVector2D Min = FVector2D::ZeroVector;
        FVector2D Size = FVector2D::ZeroVector;
    };
    // Dream pixels a slid sign keeps from the screen's edges, and from another shown sign.
    static constexpr double EdgeMarginPx = 3.0;
    static constexpr double SignGapPx = 2.0;
    // Slides each card that the view (ViewMin..ViewMax, dream pixels) cuts inside it, so a sign by
    // the screen's edge reads whole. A card slid onto another pushes that one on the same way when
    // it stays inside the view, clear of the rest; otherwise it stays where it stood. Cards that
    // did not overlap before never overlap after.
    static void SlideSignsIntoView(std::vector<FSignBox>& Boxes, const FVector2D& ViewMin, const FVector2D& ViewMax);

    void BeginPlay() override;
    void EndPlay(const EEndPlayReason::Type Reason) override;
    void Tick(float DeltaSeconds) override;

    TObjectPtr<USceneComponent> Root;
    std::vector<TObjectPtr<UTexture2D>> Textures;
    std::vector<TObjectPtr<UMaterialInstanceDynamic>> Materials;

    std::vector<FMorvekDreamSign> Signs;
    bool bBuilt = false;
    float SignSeconds = 0.0f;
    bool bStartKnown = false;
    bool bPlayerMoved = false;
    FVector StartLocation = FVector::ZeroVector;
    std::shared_ptr<SMorvekDreamWakeOverlay> WakeOverlay;
    float WakeStrength = 0.0f;   // darkness 0..1
    float WakeProgress = 0.0f;   // how far it has opened 0..1
    float SuperGrantSeconds = -1.0f;

    // Builds the signs from the level file's text; logs one warning when the painter's pictures
    // are missing (no signs then).
    void BuildSigns(const FString& LevelJson);
    void OnMoment(FName Moment, UObject* Source);
    // Shown of the first sign of that id, -1 when there is none.
    [[nodiscard]] float GetSignShownFraction(FName Id) const;
    // Width and height in art pixels of the first sign of that id; (0, 0) when there is none.
    [[nodiscard]] FIntPoint GetSignPixelSize(FName Id) const;

private:
    UStaticMeshComponent* MakeSignPlane(const FMorvekPixelBuffer& Buffer, double Offset, UMaterialInterface* Sprite,
                                        UStaticMesh* Plane, UMaterialInstanceDynamic*& OutMaterial);
    void UpdateSignProgress(FMorvekDreamSign& Sign, double PlayerXPx, bool& bShow);
    [[nodiscard]] bool AreNearbyEnemiesDown(const FMorvekDreamSign& Sign) const;
    [[nodiscard]] bool IsAnyBoulderBroken() const;

    FDelegateHandle MomentHandle;
};
