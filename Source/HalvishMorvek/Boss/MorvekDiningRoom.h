#pragma once
// AMorvekDiningRoom: the dining room, built from visual slots ("Dining.Shell", "Dining.Furniture",
// "Dining.Tabletop") and lit by thirteen point lights, one of them a flickering fire. The room is
// modelled small and stood at RoomScale, so the player walks it like a tiny figure on one lane
// (Y = LaneY). Once the player is in the room its side view and camera grade are set for it (they
// stay set), and a player who falls far below the floor is put back on the lane. A preload copy
// (bPreloadOnly) only builds and flickers: it never touches the player.
//
// The seated mother ("Dining.Mother", a skeletal mesh) plays "Dining.Mother.Anim" looping at 0.6
// of its rate; without the slot there is no figure, without the animation she holds her pose.

#include "CoreMinimal.h"
#include "Framework/Actor.h"

class UPointLightComponent;
class USkeletalMeshComponent;
class USceneComponent;
class UStaticMeshComponent;

class AMorvekDiningRoom : public AActor
{
    MORVEK_CLASS(AMorvekDiningRoom, AActor)
public:
    AMorvekDiningRoom();

    // ---- Reflected ----
    float RoomScale = 25.0f;             // world cm per model cm; light places and radii are model metres x 100 x this
    float LaneY = 800.0f;                // Y offset (cm) of the player's lane from the room's origin
    float SideNearClipMargin = 1500.0f;  // given to the player's side view in this room
    TObjectPtr<USceneComponent> Root;
    TObjectPtr<UPointLightComponent> FireLight;
    TObjectPtr<USkeletalMeshComponent> Mother;

    // ---- Not reflected ----
    bool bPreloadOnly = false;           // a hidden copy that only loads the room's assets
    float FireBaseIntensity = 0.0f;      // the fire's mean brightness, set when the fire light is made
    bool bPlayerSetUp = false;           // the player's view has been set up for the room

    // Room location + (X, LaneY, Z): a point on the player's lane (cm).
    [[nodiscard]] FVector GetLanePoint(float X, float Z) const;

    // The fire's brightness at game time T (s): between 0.64 and 1.0 of FireBaseIntensity.
    [[nodiscard]] float GetFireIntensity(float T) const;

    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

private:
    void AddMother();
    // A movable static mesh named Name on Root, filled from Slot; destroyed (null) when the slot
    // is missing or is no static mesh.
    UStaticMeshComponent* AddSlotPart(FName Name, FName Slot);
    // A unitless point light on Root; Location and Radius in model metres (the model's floor is
    // 0.768 m above its origin), the colour sRGB.
    UPointLightComponent* AddRoomLight(const FVector& Location, const FLinearColor& Color, float Intensity, float Radius,
                                       bool bShadows);
};
