#pragma once
// What the sword sweep must know of a struck actor beyond USwordHittable: whether it is the boss
// (hit-stop, thrown weapons), a dream enemy (its stored answer decides the pogo) or the dream
// shells (bounced on without a hit while armed). Actors without it are ordinary targets.

#include "CoreMinimal.h"
#include "Player/MorvekDreamHit.h"

#include <vector>

enum class EMorvekSweepTargetKind : uint8
{
    Other,
    Boss,
    DreamEnemy,
    DreamShells,
};
MORVEK_ENUM(EMorvekSweepTargetKind, Other, Boss, DreamEnemy, DreamShells)

// A thrown weapon of the boss in flight: the hit it belongs to and its centre (world, cm).
struct FMorvekThrownWeapon
{
    int32 HitIndex = -1;
    FVector Center = FVector::ZeroVector;
};

class IMorvekSweepTarget
{
public:
    virtual ~IMorvekSweepTarget() = default;
    [[nodiscard]] virtual EMorvekSweepTargetKind GetSweepTargetKind() const = 0;
    // Dream shells: the pieces can still hurt.
    [[nodiscard]] virtual bool IsArmed() const { return false; }
    // Dream enemy: its answer to the last sword hit.
    [[nodiscard]] virtual EMorvekDreamHit GetLastDreamHit() const { return EMorvekDreamHit::None; }
    // Boss: the thrown weapons in flight, and the clash of one with a down attack.
    virtual void GetTravellingProjectiles(std::vector<FMorvekThrownWeapon>& Out) const { Out.clear(); }
    virtual void OnAxeClash(int32 HitIndex) { (void)HitIndex; }
};

MORVEK_INTERFACE(UMorvekSweepTarget, IMorvekSweepTarget)
