/*
 * Turns an anim instance's pose into the bone palette the renderer skins with. A tick advances the
 * instance, evaluates it into LocalPose (each bone relative to its parent), chains that into
 * ComponentSpace, then sends the palette and moves the children attached to bones. Bone and socket
 * queries read these stored arrays, so they answer with the last refreshed pose. Set the mesh
 * before choosing an animation: without a mesh no instance is made, and the sequence is not
 * remembered.
 */
#include "Framework/Components/SkeletalMeshComponent.h"

#include "Anim/AnimInstance.h"
#include "Anim/AnimPose.h"
#include "Anim/AnimSingleNodeInstance.h"
#include "Assets/MaterialInterface.h"
#include "Assets/SkeletalMesh.h"
#include "Framework/Actor.h"
#include "Framework/FrameworkLog.h"
#include "Object/Class.h"

MORVEK_IMPLEMENT_CLASS(USkeletalMeshComponent, CLASS_None)
{
    MORVEK_PROPERTY(SkeletalMesh);
    MORVEK_PROPERTY(AnimScriptInstance);
}

USkeletalMeshComponent::USkeletalMeshComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.TickGroup = TG_PostUpdateWork;
    // CalcBounds uses the mesh's fixed bounds whatever the pose, so the margin for outstretched
    // limbs comes from this scale: a sphere radius of 100 cm becomes 160 cm.
    BoundsScale = PosedBoundsScale;
    SetCollisionEnabled(ECollisionEnabled::NoCollision);
    SetGenerateOverlapEvents(false);
}

// ---- Mesh ---------------------------------------------------------------------------------------

void USkeletalMeshComponent::SetSkeletalMesh(USkeletalMesh* NewMesh, bool bReinitPose)
{
    // bReinitPose matters just for the mesh already set, where true resets the pose. A different
    // mesh is reset either way.
    if (NewMesh == SkeletalMesh.Get() && !bReinitPose)
        return;
    SkeletalMesh = NewMesh;
    LocalPose.clear();
    ComponentSpace.clear();
    if (NewMesh)
    {
        LocalPose = NewMesh->GetRefSkeleton().GetRefBonePose();
        AnimPose::LocalToComponent(NewMesh->GetRefSkeleton(), LocalPose, ComponentSpace);
    }
    // Forced, because the old instance was initialised with the skeleton of the mesh it was made
    // for.
    InitAnim(true);
    MarkRenderStateDirty();
    // ComponentSpace already holds the reference pose here. If there is no valid render handle
    // yet, no palette goes out now and OnRenderStateCreated sends it later.
    FinalizeBoneTransforms();
}

std::shared_ptr<const FMeshData> USkeletalMeshComponent::GetRenderMesh() const
{
    return SkeletalMesh ? SkeletalMesh->GetMeshData() : nullptr;
}

UMaterialInterface* USkeletalMeshComponent::GetDefaultMaterial(int32 ElementIndex) const
{
    return SkeletalMesh ? SkeletalMesh->GetMaterial(ElementIndex) : nullptr;
}

void USkeletalMeshComponent::OnRegister()
{
    UMeshComponent::OnRegister();
    InitAnim(false);
}

void USkeletalMeshComponent::OnRenderStateCreated(FRenderScene& Scene)
{
    (void)Scene;
    // Sends the pose held now, so a recreated primitive need not wait for the next tick to get its
    // palette.
    SendPalette();
}

// ---- Animation ----------------------------------------------------------------------------------

void USkeletalMeshComponent::InitAnim(bool bForce)
{
    if (!SkeletalMesh)
    {
        AnimScriptInstance = nullptr;
        return;
    }
    if (AnimScriptInstance && !bForce)
        return;
    UClass* Class = AnimationMode == EAnimationMode::AnimationSingleNode ? UAnimSingleNodeInstance::StaticClass() : AnimClass;
    // Read before the instance is replaced, so the sequence carries over to a new single-node
    // instance. Its looping and rate do not: it is set again as looping at rate 1.
    UAnimSequence* KeepAnim = nullptr;
    if (UAnimSingleNodeInstance* Single = GetSingleNodeInstance())
        KeepAnim = Single->GetAnimationAsset();
    // A class that is null or not an anim instance leaves the component without an instance, and
    // ticks then do nothing to the bones.
    if (!Class || !Class->IsChildOf(UAnimInstance::StaticClass()))
    {
        AnimScriptInstance = nullptr;
        return;
    }
    AnimScriptInstance = NewObject<UAnimInstance>(this, Class);
    AnimScriptInstance->InitializeAnimation(&SkeletalMesh->GetRefSkeleton());
    if (UAnimSingleNodeInstance* Single = GetSingleNodeInstance(); Single && KeepAnim)
        Single->SetAnimationAsset(KeepAnim, true, 1.0f);
}

void USkeletalMeshComponent::SetAnimationMode(EAnimationMode Mode)
{
    // The same mode keeps its running instance, so repeated PlayAnimation calls do not rebuild it.
    // If no instance exists yet, InitAnim gets another try.
    if (Mode == AnimationMode && AnimScriptInstance)
        return;
    AnimationMode = Mode;
    InitAnim(true);
}

void USkeletalMeshComponent::SetAnimInstanceClass(UClass* NewClass)
{
    AnimClass = NewClass;
    AnimationMode = EAnimationMode::AnimationBlueprint;
    // Forced, so a fresh instance is made even when NewClass is the class already in use.
    InitAnim(true);
}

UAnimSingleNodeInstance* USkeletalMeshComponent::GetSingleNodeInstance() const
{
    return Cast<UAnimSingleNodeInstance>(AnimScriptInstance.Get());
}

void USkeletalMeshComponent::SetAnimation(UAnimSequence* NewAnim)
{
    SetAnimationMode(EAnimationMode::AnimationSingleNode);
    if (UAnimSingleNodeInstance* Single = GetSingleNodeInstance())
    {
        // Handing the instance its own looping and rate keeps both across the change of sequence.
        Single->SetAnimationAsset(NewAnim, Single->IsLooping(), Single->GetPlayRate());
        Single->SetPlaying(false);
    }
}

void USkeletalMeshComponent::PlayAnimation(UAnimSequence* NewAnim, bool bLooping)
{
    SetAnimationMode(EAnimationMode::AnimationSingleNode);
    if (UAnimSingleNodeInstance* Single = GetSingleNodeInstance())
        Single->SetAnimationAsset(NewAnim, bLooping, Single->GetPlayRate());
}

void USkeletalMeshComponent::Play(bool bLooping)
{
    // Unlike PlayAnimation, this does not switch modes: with no instance, or one of another kind,
    // the call is ignored.
    if (UAnimSingleNodeInstance* Single = GetSingleNodeInstance())
    {
        Single->SetLooping(bLooping);
        Single->SetPlaying(true);
    }
}

void USkeletalMeshComponent::Stop()
{
    if (UAnimSingleNodeInstance* Single = GetSingleNodeInstance())
        Single->SetPlaying(false);
}

void USkeletalMeshComponent::SetPosition(float Seconds, bool bFireNotifies)
{
    if (UAnimSingleNodeInstance* Single = GetSingleNodeInstance())
        Single->SetPosition(Seconds, bFireNotifies);
}

void USkeletalMeshComponent::SetPlayRate(float Rate)
{
    if (UAnimSingleNodeInstance* Single = GetSingleNodeInstance())
        Single->SetPlayRate(Rate);
}

void USkeletalMeshComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    UMeshComponent::TickComponent(DeltaTime, TickType, ThisTickFunction);
    TickAnimationAndRefresh(DeltaTime);
}

void USkeletalMeshComponent::TickAnimationAndRefresh(float DeltaTime)
{
    if (!SkeletalMesh || !AnimScriptInstance)
        return;
    AnimScriptInstance->UpdateAnimation(DeltaTime);
    RefreshBoneTransforms();
}

void USkeletalMeshComponent::RefreshBoneTransforms()
{
    if (!SkeletalMesh)
        return;
    if (AnimScriptInstance)
    {
        FPoseContext Pose;
        // Moved in and back rather than copied. Evaluation therefore starts from the previous
        // pose, and LocalPose must not be read until it is moved back.
        Pose.Pose = std::move(LocalPose);
        AnimScriptInstance->EvaluateAnimation(Pose);
        LocalPose = std::move(Pose.Pose);
    }
    AnimPose::LocalToComponent(SkeletalMesh->GetRefSkeleton(), LocalPose, ComponentSpace);
    FinalizeBoneTransforms();
}

// Callers must have rebuilt ComponentSpace first; this step just passes it on to the renderer and
// the attached children.
void USkeletalMeshComponent::FinalizeBoneTransforms()
{
    SendPalette();
    UpdateSocketChildTransforms();
}

void USkeletalMeshComponent::SendPalette()
{
    FRenderScene* Scene = GetRenderScene();
    if (!Scene || !SkeletalMesh || !RenderHandle.IsValid())
        return;
    const std::vector<FMatrix>& InverseBind = SkeletalMesh->GetInverseBindMatrices();
    // The smaller count keeps the loop inside both arrays: 60 matrices and 58 posed bones give 58
    // palette entries.
    const size_t N = std::min(InverseBind.size(), ComponentSpace.size());
    Palette.resize(N);
    // The inverse bind matrix takes a vertex from the bind pose into the bone's space, then the
    // posed bone takes it back to component space. A bone still in its bind pose gives the
    // identity, so its vertices stay put.
    for (size_t I = 0; I < N; ++I)
        Palette[I] = InverseBind[I] * ComponentSpace[I].ToMatrixWithScale();
    Scene->SetBonePalette(RenderHandle, Palette);
}

// ---- Bones --------------------------------------------------------------------------------------

int32 USkeletalMeshComponent::GetNumBones() const
{
    return SkeletalMesh ? SkeletalMesh->GetRefSkeleton().GetNum() : 0;
}

int32 USkeletalMeshComponent::GetBoneIndex(FName BoneName) const
{
    return SkeletalMesh && !BoneName.IsNone() ? SkeletalMesh->GetRefSkeleton().FindBoneIndex(BoneName) : INDEX_NONE;
}

FName USkeletalMeshComponent::GetBoneName(int32 BoneIndex) const
{
    return SkeletalMesh ? SkeletalMesh->GetRefSkeleton().GetBoneName(BoneIndex) : FName();
}

FTransform USkeletalMeshComponent::GetBoneTransform(int32 BoneIndex) const
{
    if (BoneIndex < 0 || size_t(BoneIndex) >= ComponentSpace.size())
        return GetComponentTransform();
    return ComponentSpace[size_t(BoneIndex)] * GetComponentTransform();
}

FVector USkeletalMeshComponent::GetBoneLocation(FName BoneName, bool bComponentSpace) const
{
    const int32 Bone = GetBoneIndex(BoneName);
    // An unknown bone gives the component's origin in either space: zero here, the component's
    // world location below.
    if (bComponentSpace)
        return Bone >= 0 && size_t(Bone) < ComponentSpace.size() ? ComponentSpace[size_t(Bone)].GetLocation() : FVector::ZeroVector;
    return GetBoneTransform(Bone).GetLocation();
}

bool USkeletalMeshComponent::DoesSocketExist(FName SocketName) const
{
    return GetBoneIndex(SocketName) != INDEX_NONE;
}

FTransform USkeletalMeshComponent::GetSocketTransform(FName SocketName, ERelativeTransformSpace Space) const
{
    const int32 Bone = GetBoneIndex(SocketName);
    // Names that match no posed bone go to the base class, so callers still get an answer for an
    // empty or unknown name.
    if (Bone == INDEX_NONE || size_t(Bone) >= ComponentSpace.size())
        return UMeshComponent::GetSocketTransform(SocketName, Space);
    const FTransform& InComponent = ComponentSpace[size_t(Bone)];
    switch (Space)
    {
    case ERelativeTransformSpace::Component: return InComponent;
    // LocalPose is already relative to the parent bone, so no conversion is needed.
    case ERelativeTransformSpace::ParentBoneSpace: return size_t(Bone) < LocalPose.size() ? LocalPose[size_t(Bone)] : InComponent;
    case ERelativeTransformSpace::Actor:
    {
        // Goes through world space, because the component need not be the actor's root.
        const FTransform World = InComponent * GetComponentTransform();
        if (const AActor* O = GetOwner())
            return World.GetRelativeTransform(O->GetActorTransform());
        return World;
    }
    case ERelativeTransformSpace::World:
    default: return InComponent * GetComponentTransform();
    }
}

FBoxSphereBounds USkeletalMeshComponent::CalcBounds(const FTransform& LocalToWorld) const
{
    if (!SkeletalMesh || !SkeletalMesh->GetMeshData())
        return UMeshComponent::CalcBounds(LocalToWorld);
    const FMeshBounds Local = SkeletalMesh->GetBounds();
    FBoxSphereBounds Bounds(Local.Origin, Local.BoxExtent, Local.SphereRadius);
    // Unscaled, as every CalcBounds: GetBounds applies BoundsScale once.
    return Bounds.TransformBy(LocalToWorld);
}
