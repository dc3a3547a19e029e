#pragma once
// AMorvekPropDispenser: a small machine that throws out a household item (bell, teacup, croissant,
// cake, bread or candle) when the player walks up to its front or strikes it with the sword. Each
// item flies a short arc to a random spot in front of the machine and stays there; the lamp on top
// flashes three times after each throw and each throw sounds the next of three tap notes. Only the
// newest MaxItems items remain. Machine frame: +X is the front, Z up from the floor, centimetres.

#include "CoreMinimal.h"
#include "Player/SwordHittable.h"
#include "Props/MorvekDispensedItem.h"
#include "Props/MorvekPropActor.h"

#include <vector>

class AMorvekPropDispenser : public AMorvekPropActor, public ISwordHittable
{
    MORVEK_CLASS(AMorvekPropDispenser, AMorvekPropActor)
public:
    static constexpr int32 NumItemKinds = 6;

    AMorvekPropDispenser();

    float CooldownSeconds = 0.7f;        // least time between two throws
    int32 MaxItems = 10;                 // most items in the world at once; below 2 keeps one
    float TouchRadius = 170.0f;          // horizontal reach of a touch in front of the machine
    float FlightSeconds = 0.7f;          // flight time of a thrown item
    FName StandSlot;                     // None: no stand mesh under the machine
    FVector ArtChuteLocal = FVector(44.0, 0.0, 42.0);   // the chute once the slot's mesh shows
    std::vector<FMorvekDispensedItem> Items;            // oldest first
    TObjectPtr<UStaticMeshComponent> Lamp;

    // ---- Run time ----
    double LastDispenseTime = -1000.0;   // world seconds of the last throw
    FVector LastTarget = FVector(0.0, 0.0, 0.0);
    int32 TapCount = 0;                  // throws so far; picks the tap note
    bool bTouchArmed = true;             // false from a touch until the player has stepped away

    // Throws one item unless inside the cooldown; true when an item was thrown. A failed spawn
    // still uses up the cooldown.
    bool TryDispense();
    // One item prop of Kind (clamped to 0..5) at the chute, turned like the machine, with its shape
    // part and its visual slot "Void.Item.<name>". Null when it could not be spawned.
    AMorvekPropActor* SpawnItem(int32 Kind);

    // The kind a random number 0..32767 picks: six about equally likely kinds.
    [[nodiscard]] static int32 KindFromRandom(int32 R);
    // "Bell", "Teacup", "Croissant", "Cake", "Bread", "Candle" (Kind clamped).
    [[nodiscard]] static const char* GetItemKindName(int32 Kind);
    // The landing point in the machine's frame from two random numbers 0..32767: within 50 degrees
    // either side of the front, 50..150 cm past x = 55, on the floor.
    [[nodiscard]] static FVector LandingPointLocal(int32 RAngle, int32 RDistance);
    // The chute in the machine's frame: ArtChuteLocal once the slot has been applied, else the
    // shape body's chute.
    [[nodiscard]] FVector GetChuteLocal() const;

    // The striker is not used: any strike throws, cooldown allowing.
    void OnSwordHit(AActor* Striker, float Damage) override;
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;

private:
    void BuildBody();
    void TickTouch();
    void TickFlights(float DeltaSeconds);
    void TickLamp();

    bool bBodyBuilt = false;
};
