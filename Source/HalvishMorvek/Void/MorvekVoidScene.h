#pragma once
// AMorvekVoidScene: the "Void" scene, a floating family home in a starry dark that leads on to
// the fight. BuildScene assembles floors over a pit, the exit door, the training dummy, three
// mirrors dressed as exits, clocks, a bird cage, the item machine, a dining corner, the crab that
// ferries the player over the gap, the nursery and the dressing (AMorvekVoidDressing); the actor's
// tick then keeps the home alive (fire, ticking clock, dish taps, the child's and the mother's
// lines, the nursery light) and puts every new player pawn straight into the 3D view.
//
// World space in cm; the player starts at (0, -1900, 92) looking along +Y, the exit door stands
// at (-1250, 2900, 0). Every reference below may be null (a failed spawn, a missing slot).

#include "Scenes/MorvekSceneBuilder.h"

#include <vector>

class AMorvekBoss;
class AMorvekPlayerCharacter;
class AMorvekPropActor;
class AMorvekPropCrab;
class AMorvekPropDispenser;
class AMorvekPropDoor;
class AMorvekPropMirror;
class AMorvekPropWater;
class AMorvekVoidDressing;
class UPointLightComponent;
class USceneComponent;
class UStaticMeshComponent;

class AMorvekVoidScene : public AMorvekSceneBuilder
{
    MORVEK_CLASS(AMorvekVoidScene, AMorvekSceneBuilder)
public:
    AMorvekVoidScene();

    // ---- Reflected ----
    FName NextScene = FName("Boss");         // where the exit door travels
    float SoundRange = 1500.0f;              // cm, horizontal: dish taps heard within
    float ClockTickRange = 2600.0f;          // cm, horizontal: clock ticks heard within
    float ClockTickSeconds = 1.0f;
    float CrabAppearSeconds = 25.0f;
    float MotherSeatHeight = 58.0f;          // hips above the bottom of the chair's bounds
    float MotherSeatForward = 6.0f;          // hips' X offset from the chair's bounds centre
    float DishTapSeconds = 2.6f;
    float ChildLineDistance = 350.0f;
    float MotherLineDistance = 560.0f;
    FVector ChildMouthSpot = FVector(-24.3, -0.4, 81.4);   // on the cradle's rocking pivot
    FVector ChildMouthSize = FVector(3.4, 5.4, 1.6);       // cm, fully open
    std::vector<FString> DummyAttackIDs = {"morvek_axe_overhead"};

    TObjectPtr<AMorvekBoss> Dummy;
    TObjectPtr<AMorvekPropCrab> Crab;
    TObjectPtr<AMorvekPropDoor> ExitDoor;
    TObjectPtr<AMorvekPropDispenser> Dispenser;
    TObjectPtr<AMorvekPropWater> Pit;
    TObjectPtr<AMorvekVoidDressing> Dressing;
    std::vector<TObjectPtr<AMorvekPropMirror>> Mirrors;
    TObjectPtr<UPointLightComponent> FireLight;
    std::vector<TObjectPtr<UStaticMeshComponent>> FireFlames;
    TObjectPtr<USceneComponent> TickPendulum;
    TObjectPtr<UStaticMeshComponent> KeySign;
    TObjectPtr<AMorvekPropActor> Cradle;
    TObjectPtr<AMorvekPropActor> MotherFigure;
    TObjectPtr<UStaticMeshComponent> MotherChair;
    TObjectPtr<UStaticMeshComponent> ChildMouth;
    TObjectPtr<UPointLightComponent> NurseryLight;

    // ---- Filled by BuildScene, run by Tick ----
    FVector DiningSpot = FVector::ZeroVector;    // the mother's place
    FVector ClockSpot = FVector::ZeroVector;
    FVector CageSpot = FVector::ZeroVector;
    FVector NurserySpot = FVector::ZeroVector;
    FRotator PendulumBaseRotation = FRotator(0.0, 0.0, 0.0);
    FRotator PendulumAmplitude = FRotator(0.0, 0.0, 0.0);
    std::vector<float> FlameBaseScales;
    float ClockAccumulator = 0.0f;
    int32 ClockTicks = 0;
    float LastSwing = 0.0f;
    float DishAccumulator = 0.0f;
    int32 DishNote = 0;                          // last note played, 1..3; 0 before the first
    bool bMotherSeated = false;
    float MotherSeatClock = 0.0f;
    bool bChildArmed = true;
    bool bMotherArmed = true;
    int32 ChildLines = 0;
    int32 MotherLines = 0;
    float MouthOpen = 0.0f;
    float MouthPeak = 0.0f;
    float NurseryLevel = 0.0f;
    TWeakObjectPtr<AMorvekPlayerCharacter> SetUpPlayer;

    [[nodiscard]] FName GetSceneName() const override { return FName("Void"); }
    // Returns the start: (0, -1900, 92), yaw 90.
    FTransform BuildScene() override;
    // The visual-slot table has an entry of that name.
    [[nodiscard]] bool HasVisualSlot(FName Slot) const;
    // A dial without hands on Prop, centred at Centre (local), facing along Yaw, Diameter in cm.
    void AddClockFace(AMorvekPropActor* Prop, const FVector& Centre, float Diameter, float Yaw);

    void Tick(float DeltaSeconds) override;
    void UpdateNursery(AMorvekPlayerCharacter* Player, float DeltaSeconds);

private:
    void BuildFloorsAndPit();
    void BuildExitDoor();
    void BuildDummy();
    void BuildMirrors();
    AMorvekPropMirror* SpawnExitMirror(const FVector& Location, const FRotator& Rotation, bool bSlotMirror);
    void BuildClocks();
    void BuildSlotClocks(const FVector& P, float Yaw);
    void BuildCageCorner();
    void BuildDispenser();
    void BuildDiningCorner();
    void BuildDiningRoom(const FVector& O);
    void BuildShapeDiningRoom();
    void BuildCrab();
    void BuildNursery();
    void BuildKeySign();
    void BuildAtmosphere();
    void PlaceDressingSpots(AMorvekVoidDressing* InDressing) const;
    // A prop whose slot is "Void.Lamp" (a lamp mesh when the table has one), carrying lights.
    AMorvekPropActor* SpawnLamp(const FVector& Location, float Yaw);

    void TickFire(float Time);
    // True on a tick frame.
    bool TickClock(float DeltaSeconds);
    void TickMotherSeat(float DeltaSeconds);
    void SetUpPlayerView(AMorvekPlayerCharacter* Player);
};
