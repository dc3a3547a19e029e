#pragma once
// APostProcessVolume: post-process settings placed in the world. Only unbound volumes apply
// (the scene has no volume shapes). The game writes the members directly; the volume hands them
// to its post-process component (its root) after every frame's updates, which sends them on.

#include "Framework/Actor.h"
#include "Framework/Components/PostProcessComponent.h"
#include "Object/ObjectPtr.h"

class APostProcessVolume : public AActor
{
    MORVEK_CLASS(APostProcessVolume, AActor)
public:
    APostProcessVolume();

    FPostProcessSettings Settings;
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
