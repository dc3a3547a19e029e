#pragma once
// The scripted boss fight ("-MorvekBossFightScripted", in ?Scene=Boss): once the fight has begun it
// lowers the boss's health to ScriptedMaxHP and resets the fight, then plays it with injected key
// presses only: it walks the player to striking distance, parries each parryable blow just before
// its impact, and swings while she is staggered, until the false victory; it then waits for the
// scene to be left: by the ending's leave before FalseVictoryBeatSeconds, or by the fight
// subsystem exactly that long after the defeat. The player is kept from dying (the fight is about her side) and the boss keeps to the side
// view, so the keys mean the same thing all fight long. The result goes to
// <Saved>/SelfTests/BossFightScripted.txt ("PASS ..." or "FAIL ..."), and the game exits.

#include "CoreMinimal.h"
#include "Framework/Actor.h"
#include "Input/Key.h"

#include <vector>

class AMorvekBoss;

class AMorvekBossFightScripted : public AActor
{
    MORVEK_CLASS(AMorvekBossFightScripted, AActor)
public:
    AMorvekBossFightScripted();

    // Spawns one at the origin when the command line asks for it ("-MorvekBossFightScripted"); the game mode calls it at the
    // end of StartPlay.
    static void SpawnIfAsked(UWorld& World);

    float ScriptedMaxHP = 5.0f;
    float TimeLimitSeconds = 240.0f;
    float StrikeDistanceCm = 170.0f;     // walk closer than this before swinging

    void Tick(float DeltaSeconds) override;

private:
    void Press(const FKey& Key);
    void Hold(const FKey& Key, bool bDown);
    void Finish(bool bPass, const FString& Reason);

    TWeakObjectPtr<AMorvekBoss> Boss;
    bool bPrepared = false;
    bool bDone = false;
    bool bHoldingRight = false;
    bool bHoldingLeft = false;
    int32 ParriedSerial = -1;
    int32 ParriedHit = -1;
    int32 Parries = 0;
    int32 Swings = 0;
    float NextSwingTime = 0.0f;
    float DefeatTime = -1.0f;
    std::vector<FKey> Released;           // keys pressed last frame, let go this frame
};
