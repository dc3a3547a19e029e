#pragma once
// UInstancedStaticMeshComponent: one static mesh drawn many times in one batch. Each instance has
// a transform (relative to the component, or given in world space) and NumCustomDataFloats
// values (at most 6) the material reads as CustomData[0..5]. An instance scaled to zero is parked
// (not drawn). Instances are kept here and sent to the render scene by every call that changes
// them when bMarkRenderStateDirty is set (the batch calls), or at MarkRenderStateDirty. A call
// with the flag sends only the instances it changed while the scene holds all the others; after
// changes made without it, the next send sends everything.
// Pools that rewrite thousands of instances every frame (effects) may instead write them straight
// into the render scene (EditInstancesInScene): the scene then holds the only copy, and every other
// call takes it back first, so it behaves as if the instances had been set through it.
// Instances have no collision.

#include "Framework/Components/StaticMeshComponent.h"

#include <span>

struct FMeshInstance;

class UInstancedStaticMeshComponent : public UStaticMeshComponent
{
    MORVEK_CLASS(UInstancedStaticMeshComponent, UStaticMeshComponent)
public:
    static constexpr int32 MaxCustomDataFloats = 6;

    UInstancedStaticMeshComponent();

    // Returns the new instance's index. bWorldSpace: InstanceTransform is a world transform.
    int32 AddInstance(const FTransform& InstanceTransform, bool bWorldSpace = false);
    // Returns the new indices, in order.
    std::vector<int32> AddInstances(std::span<const FTransform> InstanceTransforms, bool bShouldReturnIndices,
                                    bool bWorldSpace = false);
    // False for an index out of range.
    bool UpdateInstanceTransform(int32 InstanceIndex, const FTransform& NewInstanceTransform, bool bWorldSpace = false,
                                 bool bMarkRenderStateDirty = false, bool bTeleport = false);
    // Instances StartInstanceIndex onwards take the transforms in order; false when they run past the end.
    bool BatchUpdateInstancesTransforms(int32 StartInstanceIndex, std::span<const FTransform> NewInstancesTransforms,
                                        bool bWorldSpace = false, bool bMarkRenderStateDirty = false, bool bTeleport = false);
    bool RemoveInstance(int32 InstanceIndex);
    void ClearInstances();
    [[nodiscard]] int32 GetInstanceCount() const { return int32(Instances.size()); }
    // The render scene's own instances, resized to Count (instances past the old count are parked:
    // scale 0, custom data 0), for the caller to fill in place: transforms relative to the
    // component, six custom floats each. Writes nothing to the component's copy, which is taken back
    // from the scene (transforms decomposed from the matrices) by the next other call. The span is
    // valid until the next call on this component. Empty (nothing changed) without a render scene:
    // use the batch calls then.
    [[nodiscard]] std::span<FMeshInstance> EditInstancesInScene(int32 Count);
    // Relative (or world) transform of an instance; false for an index out of range.
    bool GetInstanceTransform(int32 InstanceIndex, FTransform& OutInstanceTransform, bool bWorldSpace = false) const;

    // Clamped to 0..6; new values are 0.
    void SetNumCustomDataFloats(int32 InNumCustomDataFloats);
    [[nodiscard]] int32 GetNumCustomDataFloats() const { return NumCustomDataFloats; }
    // False for an instance or index out of range.
    bool SetCustomDataValue(int32 InstanceIndex, int32 CustomDataIndex, float CustomDataValue, bool bMarkRenderStateDirty = false);
    bool SetCustomData(int32 InstanceIndex, std::span<const float> CustomData, bool bMarkRenderStateDirty = false);
    // Instances StartInstanceIndex onwards take NumCustomDataFloats values each, in order, from one
    // contiguous list; false (nothing changed) when it is not whole instances or runs past the end.
    bool BatchUpdateInstancesCustomData(int32 StartInstanceIndex, std::span<const float> CustomData,
                                        bool bMarkRenderStateDirty = false);
    [[nodiscard]] float GetCustomDataValue(int32 InstanceIndex, int32 CustomDataIndex) const;

    int32 NumCustomDataFloats = 0;

    // Also sends the instances.
    void MarkRenderStateDirty() override;

protected:
    EPrimitiveKind GetPrimitiveKind() const override { return EPrimitiveKind::InstancedMesh; }
    void OnRenderStateCreated(FRenderScene& Scene) override;
    void OnUnregister() override;
    std::shared_ptr<const FCollisionTriangleMesh> GetBodyComplexMesh() const override { return nullptr; }

private:
    struct FInstance
    {
        FTransform Transform;   // relative to the component
        float CustomData[MaxCustomDataFloats] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    };
    [[nodiscard]] FTransform ToRelative(const FTransform& Transform, bool bWorldSpace) const;
    void SendInstances();
    // After EditInstancesInScene: the component's copy again holds every instance.
    void TakeBackFromScene();
    [[nodiscard]] const FMeshInstance* FindSceneInstance(int32 InstanceIndex) const;
    // Instances Start .. Start + Count - 1 (their transforms, their custom data or both) alone when
    // nothing else is unsent, else everything; only marks them unsent without bMarkRenderStateDirty.
    void SendRange(int32 Start, int32 Count, bool bTransforms, bool bCustomData, bool bMarkRenderStateDirty);

    std::vector<FInstance> Instances;
    bool bUnsentChanges = false;   // changes made without the dirty flag: the next send sends all
    bool bSceneHoldsInstances = false;   // written in the scene: Instances has the count, not the values
};
