/*
 * Keeps a list of instances (a transform relative to the component and custom data floats) and
 * mirrors it in the render scene. Two flags say which side is current: with bSceneHoldsInstances
 * the scene's values count and Instances has only the right size; with bUnsentChanges Instances is
 * newer than the scene. An edit normally takes the values back (TakeBackFromScene), changes
 * Instances, and then sends the whole list (SendInstances) or one range (SendRange), or just sets
 * bUnsentChanges. EditInstancesInScene goes the other way and lets the caller write the scene's
 * array directly.
 */
#include "Framework/Components/InstancedStaticMeshComponent.h"

#include "Render/RenderScene.h"

#include <algorithm>
#include <cstring>

MORVEK_IMPLEMENT_CLASS(UInstancedStaticMeshComponent, CLASS_None)
{
    MORVEK_PROPERTY(NumCustomDataFloats);
}

namespace
{
// A parked instance draws nothing (scale 0, custom data 0).
FMeshInstance ParkedInstance()
{
    FMeshInstance Parked;
    Parked.Transform = FTransform(FQuat::Identity, FVector::ZeroVector, FVector::ZeroVector).ToMatrixWithScale();
    return Parked;
}

// The transform a scene instance's matrix was made from; a parked one keeps no rotation.
FTransform FromInstanceMatrix(const FMatrix& Matrix)
{
    const FVector Scale = Matrix.GetScaleVector();
    // A zero axis has no direction left to read a rotation from. One is enough: scale (1, 0, 1)
    // also comes back with the identity rotation.
    if (Scale.X == 0.0 || Scale.Y == 0.0 || Scale.Z == 0.0)
        return FTransform(FQuat::Identity, Matrix.GetOrigin(), Scale);
    return FTransform(Matrix);
}
}

UInstancedStaticMeshComponent::UInstancedStaticMeshComponent() = default;

FTransform UInstancedStaticMeshComponent::ToRelative(const FTransform& Transform, bool bWorldSpace) const
{
    // With an unrotated, unscaled component at X 100, a world X of 130 is kept as 30.
    return bWorldSpace ? Transform.GetRelativeTransform(GetComponentTransform()) : Transform;
}

int32 UInstancedStaticMeshComponent::AddInstance(const FTransform& InstanceTransform, bool bWorldSpace)
{
    // Must come before the list grows: while the scene holds the values, the entries here are only
    // placeholders, and TakeBackFromScene needs both counts to match.
    TakeBackFromScene();
    FInstance Instance;
    Instance.Transform = ToRelative(InstanceTransform, bWorldSpace);
    Instances.push_back(Instance);
    SendInstances();
    return int32(Instances.size()) - 1;
}

// Sends once after the loop, while calling AddInstance for each transform would send the whole
// list each time. The returned list is empty unless indices were asked for.
std::vector<int32> UInstancedStaticMeshComponent::AddInstances(std::span<const FTransform> InstanceTransforms,
                                                              bool bShouldReturnIndices, bool bWorldSpace)
{
    TakeBackFromScene();
    std::vector<int32> Indices;
    for (const FTransform& Transform : InstanceTransforms)
    {
        FInstance Instance;
        Instance.Transform = ToRelative(Transform, bWorldSpace);
        Instances.push_back(Instance);
        if (bShouldReturnIndices)
            Indices.push_back(int32(Instances.size()) - 1);
    }
    SendInstances();
    return Indices;
}

bool UInstancedStaticMeshComponent::UpdateInstanceTransform(int32 InstanceIndex, const FTransform& NewInstanceTransform,
                                                            bool bWorldSpace, bool bMarkRenderStateDirty, bool bTeleport)
{
    return BatchUpdateInstancesTransforms(InstanceIndex, std::span<const FTransform>(&NewInstanceTransform, 1), bWorldSpace,
                                          bMarkRenderStateDirty, bTeleport);
}

bool UInstancedStaticMeshComponent::BatchUpdateInstancesTransforms(int32 StartInstanceIndex,
                                                                   std::span<const FTransform> NewInstancesTransforms,
                                                                   bool bWorldSpace, bool bMarkRenderStateDirty, bool bTeleport)
{
    (void)bTeleport;
    TakeBackFromScene();
    // The sign is tested first, since a negative start would wrap in the cast to size_t. With 10
    // instances, start 8 and 3 transforms give 11, so the call fails and changes no instance.
    if (StartInstanceIndex < 0 || size_t(StartInstanceIndex) + NewInstancesTransforms.size() > Instances.size())
        return false;
    // A component at the origin (the usual case for effect pools) takes world transforms as they are.
    const bool bRelative = bWorldSpace && !GetComponentTransform().Equals(FTransform::Identity, 0.0);
    // Without bMarkRenderStateDirty the scene stays null, which leads to SendRange below, where
    // the change is only noted as unsent.
    FRenderScene* Scene = bMarkRenderStateDirty ? GetRenderScene() : nullptr;
    // Writing only the range is right only if the rest of the scene's array is current: nothing
    // unsent and the same count.
    if (Scene && !bUnsentChanges && Scene->GetNumInstances(RenderHandle) == GetInstanceCount())
    {
        // Kept and sent in one pass over the range (effect pools rewrite thousands a frame).
        const std::span<FMeshInstance> Out =
            Scene->EditInstanceRange(RenderHandle, StartInstanceIndex, int32(NewInstancesTransforms.size()));
        for (size_t I = 0; I < Out.size(); ++I)
        {
            // Instances is updated along with the scene, so it stays the current copy and a later
            // full send repeats the same values.
            FTransform& Kept = Instances[size_t(StartInstanceIndex) + I].Transform;
            Kept = bRelative ? ToRelative(NewInstancesTransforms[I], true) : NewInstancesTransforms[I];
            Out[I].Transform = Kept.ToMatrixWithScale();
        }
        return true;
    }
    for (size_t I = 0; I < NewInstancesTransforms.size(); ++I)
        Instances[size_t(StartInstanceIndex) + I].Transform =
            bRelative ? ToRelative(NewInstancesTransforms[I], true) : NewInstancesTransforms[I];
    // Reached when the change is to be sent later, when the scene is out of step, or when there is
    // no scene; SendRange sorts these out.
    SendRange(StartInstanceIndex, int32(NewInstancesTransforms.size()), true, false, bMarkRenderStateDirty);
    return true;
}

bool UInstancedStaticMeshComponent::RemoveInstance(int32 InstanceIndex)
{
    TakeBackFromScene();
    if (InstanceIndex < 0 || InstanceIndex >= GetInstanceCount())
        return false;
    // Later instances move down by one: removing index 2 of 5 turns the old 3 and 4 into 2 and 3,
    // so indices held by callers change their meaning.
    Instances.erase(Instances.begin() + InstanceIndex);
    SendInstances();
    return true;
}

void UInstancedStaticMeshComponent::ClearInstances()
{
    // Dropping the flag avoids copying back values that are about to be discarded. Left set, it
    // would make SendInstances take back into a list already emptied.
    bSceneHoldsInstances = false;
    Instances.clear();
    SendInstances();
}

bool UInstancedStaticMeshComponent::GetInstanceTransform(int32 InstanceIndex, FTransform& OutInstanceTransform,
                                                         bool bWorldSpace) const
{
    if (InstanceIndex < 0 || InstanceIndex >= GetInstanceCount())
        return false;
    // A const getter cannot take the values back, so it reads the scene's copy in place and leaves
    // the scene holding them.
    const FMeshInstance* InScene = FindSceneInstance(InstanceIndex);
    const FTransform Relative = InScene ? FromInstanceMatrix(InScene->Transform) : Instances[size_t(InstanceIndex)].Transform;
    OutInstanceTransform = bWorldSpace ? Relative * GetComponentTransform() : Relative;
    return true;
}

void UInstancedStaticMeshComponent::SetNumCustomDataFloats(int32 InNumCustomDataFloats)
{
    TakeBackFromScene();
    // Nothing is sent here. The flag makes the next edit that marks the render state send the
    // whole list, since floats may have been cleared in every instance.
    bUnsentChanges = true;
    // Going from 3 floats to 1 clears indices 1 and 2 below.
    const int32 New = std::clamp(InNumCustomDataFloats, 0, MaxCustomDataFloats);
    // Values past the new count read 0, also if the count grows again.
    for (FInstance& Instance : Instances)
        std::fill(Instance.CustomData + New, Instance.CustomData + MaxCustomDataFloats, 0.0f);
    NumCustomDataFloats = New;
}

bool UInstancedStaticMeshComponent::SetCustomDataValue(int32 InstanceIndex, int32 CustomDataIndex, float CustomDataValue,
                                                       bool bMarkRenderStateDirty)
{
    TakeBackFromScene();
    if (InstanceIndex < 0 || InstanceIndex >= GetInstanceCount() || CustomDataIndex < 0 ||
        CustomDataIndex >= NumCustomDataFloats)
        return false;
    Instances[size_t(InstanceIndex)].CustomData[CustomDataIndex] = CustomDataValue;
    SendRange(InstanceIndex, 1, false, true, bMarkRenderStateDirty);
    return true;
}

bool UInstancedStaticMeshComponent::SetCustomData(int32 InstanceIndex, std::span<const float> CustomData,
                                                  bool bMarkRenderStateDirty)
{
    TakeBackFromScene();
    if (InstanceIndex < 0 || InstanceIndex >= GetInstanceCount())
        return false;
    // Extra values are ignored, and a shorter span leaves the remaining floats as they were: 2
    // values at a count of 4 change only indices 0 and 1.
    const size_t Count = std::min(CustomData.size(), size_t(NumCustomDataFloats));
    std::copy_n(CustomData.begin(), Count, Instances[size_t(InstanceIndex)].CustomData);
    SendRange(InstanceIndex, 1, false, true, bMarkRenderStateDirty);
    return true;
}

// CustomData is one flat run of NumCustomDataFloats values per instance. With 3 floats each, 12
// values from start 2 fill instances 2 to 5, so at least 6 instances must exist.
bool UInstancedStaticMeshComponent::BatchUpdateInstancesCustomData(int32 StartInstanceIndex, std::span<const float> CustomData,
                                                                   bool bMarkRenderStateDirty)
{
    TakeBackFromScene();
    const size_t Stride = size_t(NumCustomDataFloats);
    // The zero test comes first because the remainder and the division need a non-zero stride.
    if (Stride == 0 || CustomData.size() % Stride != 0 || StartInstanceIndex < 0 ||
        size_t(StartInstanceIndex) + CustomData.size() / Stride > Instances.size())
        return false;
    const size_t Count = CustomData.size() / Stride;
    FRenderScene* Scene = bMarkRenderStateDirty ? GetRenderScene() : nullptr;
    if (Scene && !bUnsentChanges && Scene->GetNumInstances(RenderHandle) == GetInstanceCount())
    {
        // Kept and sent in one pass over the range, as the transforms are.
        const std::span<FMeshInstance> Out = Scene->EditInstanceRange(RenderHandle, StartInstanceIndex, int32(Count));
        for (size_t I = 0; I < Out.size(); ++I)
        {
            float* Kept = Instances[size_t(StartInstanceIndex) + I].CustomData;
            std::copy_n(CustomData.data() + I * Stride, Stride, Kept);
            // Copies the whole array, including the floats past the stride, so the scene's
            // instance matches the kept one exactly.
            std::memcpy(Out[I].CustomData, Kept, sizeof(Out[I].CustomData));
        }
        return true;
    }
    for (size_t I = 0; I < Count; ++I)
        std::copy_n(CustomData.data() + I * Stride, Stride, Instances[size_t(StartInstanceIndex) + I].CustomData);
    SendRange(StartInstanceIndex, int32(Count), false, true, bMarkRenderStateDirty);
    return true;
}

float UInstancedStaticMeshComponent::GetCustomDataValue(int32 InstanceIndex, int32 CustomDataIndex) const
{
    // The limit is the array's size, not NumCustomDataFloats as in SetCustomDataValue, so floats
    // the caller wrote in the scene past that count can be read too.
    if (InstanceIndex < 0 || InstanceIndex >= GetInstanceCount() || CustomDataIndex < 0 ||
        CustomDataIndex >= MaxCustomDataFloats)
        return 0.0f;
    if (const FMeshInstance* InScene = FindSceneInstance(InstanceIndex))
        return InScene->CustomData[CustomDataIndex];
    return Instances[size_t(InstanceIndex)].CustomData[CustomDataIndex];
}

// Brings the scene up to date after Instances changed in one range. The flags name what changed,
// so that the untouched half of each instance is not rewritten.
void UInstancedStaticMeshComponent::SendRange(int32 Start, int32 Count, bool bTransforms, bool bCustomData,
                                              bool bMarkRenderStateDirty)
{
    if (!bMarkRenderStateDirty)
    {
        // Stays set until SendInstances reaches a scene, so a later marked edit of even one
        // instance sends all the delayed ones as well.
        bUnsentChanges = true;
        return;
    }
    FRenderScene* Scene = GetRenderScene();
    // A scene that is behind or has another count cannot be patched by range, so the whole list
    // goes out. The missing scene also ends here, and SendInstances then returns early.
    if (bUnsentChanges || !Scene || Scene->GetNumInstances(RenderHandle) != GetInstanceCount())
    {
        SendInstances();
        return;
    }
    // The scene's other instances are current: write this range in place.
    const std::span<FMeshInstance> Out = Scene->EditInstanceRange(RenderHandle, Start, Count);
    for (size_t I = 0; I < Out.size(); ++I)
    {
        const FInstance& In = Instances[size_t(Start) + I];
        if (bTransforms)
            Out[I].Transform = In.Transform.ToMatrixWithScale();
        if (bCustomData)
            std::memcpy(Out[I].CustomData, In.CustomData, sizeof(Out[I].CustomData));
    }
}

void UInstancedStaticMeshComponent::SendInstances()
{
    // OnRenderStateCreated calls this without taking the values back first; placeholders would
    // otherwise overwrite the scene's values.
    TakeBackFromScene();
    FRenderScene* Scene = GetRenderScene();
    // The list stays complete without a scene, and OnRenderStateCreated sends it once there is
    // one.
    if (!Scene)
        return;
    bUnsentChanges = false;
    const std::span<FMeshInstance> Out = Scene->EditInstances(RenderHandle, GetInstanceCount());
    for (size_t I = 0; I < Out.size(); ++I)
    {
        Out[I].Transform = Instances[I].Transform.ToMatrixWithScale();
        // The memcpy calls here and in the range updates take their size from the scene's type, so
        // both arrays must be equally large.
        static_assert(sizeof(Out[I].CustomData) == sizeof(Instances[I].CustomData));
        std::memcpy(Out[I].CustomData, Instances[I].CustomData, sizeof(Out[I].CustomData));
    }
}

// Sizes the scene's array to Count and hands it out for direct writing, empty when there is no
// scene. The next edit through the other methods ends this state.
std::span<FMeshInstance> UInstancedStaticMeshComponent::EditInstancesInScene(int32 Count)
{
    FRenderScene* Scene = GetRenderScene();
    if (!Scene)
        return {};
    // The caller must find current values, so pending changes go out first. When the scene already
    // holds the values, Instances has nothing newer to send.
    if (!bSceneHoldsInstances && (bUnsentChanges || Scene->GetNumInstances(RenderHandle) != GetInstanceCount()))
        SendInstances();
    // Read before EditInstances changes the count. Growing from 100 to 128 parks instances 100 to
    // 127, so slots the caller does not write draw nothing.
    const int32 Kept = Scene->GetNumInstances(RenderHandle);
    const std::span<FMeshInstance> Out = Scene->EditInstances(RenderHandle, std::max(Count, 0));
    if (Out.size() > size_t(Kept))
        std::fill(Out.begin() + Kept, Out.end(), ParkedInstance());
    // Only the count is kept here; the values are the scene's until taken back.
    Instances.resize(Out.size());
    bSceneHoldsInstances = true;
    return Out;
}

const FMeshInstance* UInstancedStaticMeshComponent::FindSceneInstance(int32 InstanceIndex) const
{
    // Null tells the getters to read Instances instead.
    if (!bSceneHoldsInstances)
        return nullptr;
    const FRenderScene* Scene = GetRenderScene();
    const FPrimitiveSceneInfo* Info = Scene ? Scene->FindPrimitive(RenderHandle) : nullptr;
    if (!Info || InstanceIndex < 0 || size_t(InstanceIndex) >= Info->Instances.size())
        return nullptr;
    return &Info->Instances[size_t(InstanceIndex)];
}

// Makes Instances the current copy again. This converts every instance, so mixing
// EditInstancesInScene with single edits costs a full pass each time the scene has held the
// values.
void UInstancedStaticMeshComponent::TakeBackFromScene()
{
    if (!bSceneHoldsInstances)
        return;
    bSceneHoldsInstances = false;
    const FRenderScene* Scene = GetRenderScene();
    const FPrimitiveSceneInfo* Info = Scene ? Scene->FindPrimitive(RenderHandle) : nullptr;
    // The counts must agree, as the loop below indexes both lists with one counter.
    if (!Info || Info->Instances.size() != Instances.size())
    {
        // The scene's copy went with its primitive: what is left is parked.
        std::fill(Instances.begin(), Instances.end(), FInstance{FromInstanceMatrix(ParkedInstance().Transform), {}});
        bUnsentChanges = true;
        return;
    }
    // bUnsentChanges is left alone here: both sides now agree, so the next edit can still write
    // just its range.
    for (size_t I = 0; I < Instances.size(); ++I)
    {
        Instances[I].Transform = FromInstanceMatrix(Info->Instances[I].Transform);
        std::memcpy(Instances[I].CustomData, Info->Instances[I].CustomData, sizeof(Instances[I].CustomData));
    }
}

void UInstancedStaticMeshComponent::OnUnregister()
{
    TakeBackFromScene();   // before the scene's copy goes with the primitive
    UStaticMeshComponent::OnUnregister();
}

void UInstancedStaticMeshComponent::OnRenderStateCreated(FRenderScene& Scene)
{
    (void)Scene;
    // The render state is new, so the whole list is sent, not a range.
    SendInstances();
}

void UInstancedStaticMeshComponent::MarkRenderStateDirty()
{
    // Taken back before the base call, which may replace the primitive and the scene's copy with
    // it.
    TakeBackFromScene();
    UStaticMeshComponent::MarkRenderStateDirty();
    SendInstances();
}
