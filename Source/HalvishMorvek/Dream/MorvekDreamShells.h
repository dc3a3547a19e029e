#pragma once
// AMorvekDreamShells (kind "shells"): a row of sea shells 48 px apart from the record's x. The
// first step on one hurts once (a dash evades it and leaves them armed); after that, and for every
// other piece, stepping on a shell simply crunches it. World cm.

#include "CoreMinimal.h"
#include "Dream/MorvekDreamContactTrack.h"
#include "Player/MorvekSweepTarget.h"

#include "Framework/Actor.h"

#include <vector>

class UMorvekDreamSprite;
class USceneComponent;
struct FMorvekDreamSpawnInfo;

class AMorvekDreamShells : public AActor, public IMorvekSweepTarget
{
    MORVEK_CLASS(AMorvekDreamShells, AActor)
public:
    AMorvekDreamShells();

    float Damage = 8.0f;                   // damage units of the one hurtful step
    float DamageScale = 0.1f;
    float DepthHalfCm = 64.0f;             // how far off the lane (Y) a foot still counts
    TObjectPtr<USceneComponent> Root;      // "Floor"
    std::vector<TObjectPtr<UMorvekDreamSprite>> Pieces;

    std::vector<bool> Crushed;
    int32 Count = 3;                       // record "n", 1..16
    bool bArmed = true;                    // have not hurt the player yet
    FMorvekDreamContactTrack ContactTrack; // the row and the player at the start of this frame and the last

    void ReadRecord(const FMorvekDreamSpawnInfo& Info);
    void BeginPlay() override;
    void Tick(float DeltaSeconds) override;
    [[nodiscard]] int32 GetCrushedCount() const;

    [[nodiscard]] EMorvekSweepTargetKind GetSweepTargetKind() const override { return EMorvekSweepTargetKind::DreamShells; }
    [[nodiscard]] bool IsArmed() const override { return bArmed; }

private:
    void Crush(int32 Index);
};
