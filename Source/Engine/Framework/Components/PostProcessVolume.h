#pragma once
// APostProcessVolume: post-process settings placed in the world. Only unbound volumes apply
// (the scene has no volume shapes). The game writes the members directly; the volume hands them
// to its post-process component (its root) after every frame's updates, which sends them on.

#include "Framework/Actor.h"
#include "Framework/Components/PostProcessBlendables.h"
#include "Framework/Components/PostProcessComponent.h"
#include "Object/ObjectPtr.h"

class APostProcessVolume : public AActor
{
    MORVEK_CLASS(APostProcessVolume, AActor)
public:
    APostProcessVolume();

    FPostProcessSettings Settings;
    // A post-process material at Weight (0 switches it off), added after the others.
    void AddOrUpdateBlendable(UMaterialInterface* Material, float InWeight = 1.0f)
    {
        PostProcessBlendables::AddOrUpdate(Settings, Material, InWeight);
    }
    void RemoveBlendable(UMaterialInterface* Material) { PostProcessBlendables::Remove(Settings, Material); }
    float Priority = 0.0f;
    float BlendWeight = 1.0f;
    bool bUnbound = false;
    bool bEnabled = true;

    [[nodiscard]] UPostProcessComponent* GetPostProcessComponent() const { return Component.Get(); }
    // Sends the members now instead of at the end of the frame.
    void MarkRenderStateDirty();

    void Tick(float DeltaSeconds) override;
    void BeginPlay() override;

private:
    TObjectPtr<UPostProcessComponent> Component;
};
