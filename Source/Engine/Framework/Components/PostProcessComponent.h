#pragma once
// UPostProcessComponent: post-process settings for the whole view (only unbound volumes apply:
// the scene has no volume shapes), blended over lower priorities at BlendWeight. The game writes
// the members directly; the component sends them to its world's render scene after every frame's
// updates (post-update-work tick, also while paused) and at MarkRenderStateDirty.

#include "Framework/Components/PostProcessBlendables.h"
#include "Framework/SceneComponent.h"
#include "Object/WeakObjectPtr.h"
#include "Render/PostProcessSettings.h"
#include "Render/RenderHandles.h"

class URenderSceneSubsystem;

class UPostProcessComponent : public USceneComponent
{
    MORVEK_CLASS(UPostProcessComponent, USceneComponent)
public:
    UPostProcessComponent();

    FPostProcessSettings Settings;
    // A post-process material at Weight (0 switches it off), added after the others.
    void AddOrUpdateBlendable(UMaterialInterface* Material, float InWeight = 1.0f)
    {
        PostProcessBlendables::AddOrUpdate(Settings, Material, InWeight);
    }
    void RemoveBlendable(UMaterialInterface* Material) { PostProcessBlendables::Remove(Settings, Material); }
    float Priority = 0.0f;
    float BlendWeight = 1.0f;
    bool bUnbound = true;
    bool bEnabled = true;

    void MarkRenderStateDirty();
    [[nodiscard]] FPostProcessVolumeHandle GetVolumeHandle() const { return VolumeHandle; }

    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

protected:
    void OnRegister() override;
    void OnUnregister() override;

private:
    FPostProcessVolumeHandle VolumeHandle;
    TWeakObjectPtr<URenderSceneSubsystem> RenderSubsystem;
};
