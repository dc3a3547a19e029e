#pragma once
// UAnimSingleNodeInstance: plays one animation sequence: a play head in seconds advanced by the
// play rate while playing, wrapping when looping, else stopping at either end.

#include "Anim/AnimInstance.h"
#include "Object/ObjectPtr.h"

class UAnimSequence;

class UAnimSingleNodeInstance : public UAnimInstance
{
    MORVEK_CLASS(UAnimSingleNodeInstance, UAnimInstance)
public:
    // Starts Asset from its beginning (playing); null clears it (the reference pose).
    void SetAnimationAsset(UAnimSequence* Asset, bool bInLooping = true, float InPlayRate = 1.0f);
    [[nodiscard]] UAnimSequence* GetAnimationAsset() const { return CurrentAsset.Get(); }
    // Seconds, clamped to the asset's length. There are no notifies, so bFireNotifies changes nothing.
    void SetPosition(float Seconds, bool bFireNotifies = true);
    [[nodiscard]] float GetCurrentTime() const { return CurrentTime; }
    [[nodiscard]] float GetLength() const;
    void SetPlayRate(float Rate) { PlayRate = Rate; }
    [[nodiscard]] float GetPlayRate() const { return PlayRate; }
    void SetPlaying(bool bInPlaying) { bPlaying = bInPlaying; }
    [[nodiscard]] bool IsPlaying() const { return bPlaying; }
    void SetLooping(bool bInLooping) { bLooping = bInLooping; }
    [[nodiscard]] bool IsLooping() const { return bLooping; }

protected:
    FAnimInstanceProxy* CreateAnimInstanceProxy() override;
    void NativeUpdateAnimation(float DeltaSeconds) override;

private:
    TObjectPtr<UAnimSequence> CurrentAsset;
    float CurrentTime = 0.0f;
    float PlayRate = 1.0f;
    bool bPlaying = true;
    bool bLooping = true;
};
