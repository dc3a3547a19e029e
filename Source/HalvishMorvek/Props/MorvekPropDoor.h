#pragma once
// AMorvekPropDoor: the exit door of a scene. A wooden frame with a dark backing, a red panel on a
// hinge with a brass handle, an "EXIT" sign above (the sign slot's mesh with a green light, or a
// text sign) and an optional spot light. It opens once, when the player walks up to it or strikes
// it: the panel swings open, a cue sounds, and with a target scene a dream shift starts and the
// game travels there a moment later. Door frame: +X is the front, Y runs across the opening, Z up
// from the floor.

#include "CoreMinimal.h"
#include "Player/SwordHittable.h"
#include "Props/MorvekPropActor.h"

class AMorvekPlayerCharacter;
class AMorvekPropDoor;
class UTextRenderComponent;

DECLARE_MULTICAST_DELEGATE_OneParam(FMorvekDoorOpened, AMorvekPropDoor* /*Door*/);

class AMorvekPropDoor : public AMorvekPropActor, public ISwordHittable
{
    MORVEK_CLASS(AMorvekPropDoor, AMorvekPropActor)
public:
    AMorvekPropDoor();

    FName TargetScene;                    // None: the door only opens
    float Width = 122.0f;
    float Height = 220.0f;
    FLinearColor FrameColor = FLinearColor(0.1f, 0.045f, 0.03f, 1.0f);
    FLinearColor WoodTint = FLinearColor(0.72f, 0.58f, 0.56f, 1.0f);
    FLinearColor HandleTint = FLinearColor(1.0f, 0.7f, 0.18f, 1.0f);
    FName SignSlot = FName("Door.Exit.Sign");
    FName OpenCue = FName("world_exit_door_open");
    FLinearColor PanelColor = FLinearColor(0.55f, 0.1f, 0.08f, 1.0f);
    FString SignText = "EXIT";
    float SignSize = 42.0f;
    FName PanelSlot = FName("Door.Exit.Panel");
    bool bOpenOnTouch = true;
    bool bOpenOnStrike = true;
    float TouchDepth = 62.0f;             // how far in front the player touches it
    bool bTouchFromBothSides = false;
    float OpenSeconds = 0.55f;
    float OpenAngleDegrees = 105.0f;
    float TravelSeconds = 0.6f;           // from opening to travel
    float LightCandelas = 0.0f;           // 0: no spot light
    FLinearColor LightColor = FLinearColor(1.0f, 0.93f, 0.8f, 1.0f);
    TObjectPtr<USceneComponent> Hinge;
    TObjectPtr<UStaticMeshComponent> Panel;
    TObjectPtr<UStaticMeshComponent> PanelArt;
    TObjectPtr<UTextRenderComponent> Sign;

    FMorvekDoorOpened OnOpened;

    // Opens the door once; later calls do nothing.
    void Open();
    [[nodiscard]] bool IsOpening() const { return bOpening; }
    [[nodiscard]] bool HasTravelled() const { return bTravelled; }
    // Standing at the door: within the opening's width, feet from 40 cm below the floor to 60 % of
    // the height, and within TouchDepth in front (or behind, when both sides touch).
    [[nodiscard]] bool IsPlayerTouching(const AMorvekPlayerCharacter* Player) const;

    void OnSwordHit(AActor* Striker, float Damage) override;
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

private:
    void Build();

    bool bOpening = false;
    bool bTravelled = false;
    float OpenElapsed = 0.0f;
};
