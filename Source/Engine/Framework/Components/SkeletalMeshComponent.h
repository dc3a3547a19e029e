#pragma once
// USkeletalMeshComponent: a USkeletalMesh drawn skinned, posed by an anim instance.
//
// Each tick (after post-physics work, so figures that set poses in post-physics show them the
// same frame) it updates its anim instance, evaluates the pose, keeps the component-space bone
// transforms and sends the bone palette to its skinned primitive. While not rendered the pose is
// still kept (the figures tick with AlwaysTickPoseAndRefreshBones). Bones are sockets: a child
// attached at a bone's name follows that bone. Units: cm; bone queries in world space unless
// named otherwise.
//
// Animation modes: single node (a UAnimSingleNodeInstance playing one sequence, made on demand)
// or an anim instance class (SetAnimInstanceClass); the instance is made when the component has
// a mesh and is registered. Without a mesh nothing is drawn and every bone query answers the
// component's own transform.

#include "Framework/Components/MeshComponent.h"
#include "Object/ObjectPtr.h"

#include <vector>

class UAnimInstance;
class UAnimSequence;
class UAnimSingleNodeInstance;
class UClass;
class USkeletalMesh;

enum class EAnimationMode : uint8 { AnimationBlueprint, AnimationSingleNode };

enum class EVisibilityBasedAnimTickOption : uint8
{
    AlwaysTickPoseAndRefreshBones,
    AlwaysTickPose,
    OnlyTickPoseWhenRendered,
};

class USkeletalMeshComponent : public UMeshComponent
{
    MORVEK_CLASS(USkeletalMeshComponent, UMeshComponent)
public:
    USkeletalMeshComponent();

    EVisibilityBasedAnimTickOption VisibilityBasedAnimTickOption = EVisibilityBasedAnimTickOption::AlwaysTickPoseAndRefreshBones;
    // Posed bounds reach past the reference pose's box; the sphere is grown by this much.
    static constexpr float PosedBoundsScale = 1.6f;

    // ---- Mesh ----
    // bReinitPose: the reference pose at once and a new anim instance.
    virtual void SetSkeletalMesh(USkeletalMesh* NewMesh, bool bReinitPose = true);
    [[nodiscard]] USkeletalMesh* GetSkeletalMeshAsset() const { return SkeletalMesh.Get(); }

    // ---- Animation ----
    void SetAnimationMode(EAnimationMode Mode);
    [[nodiscard]] EAnimationMode GetAnimationMode() const { return AnimationMode; }
    // Switches to an instance of Class (a UAnimInstance subclass; null: none, the reference pose).
    void SetAnimInstanceClass(UClass* NewClass);
    [[nodiscard]] UAnimInstance* GetAnimInstance() const { return AnimScriptInstance.Get(); }
    // The single-node instance, or null when the instance is of another kind.
    [[nodiscard]] UAnimSingleNodeInstance* GetSingleNodeInstance() const;
    // Single node: set the sequence (stopped at its start), or set and play it.
    void SetAnimation(UAnimSequence* NewAnim);
    void PlayAnimation(UAnimSequence* NewAnim, bool bLooping);
    void Play(bool bLooping);
    void Stop();
    void SetPosition(float Seconds, bool bFireNotifies = true);
    void SetPlayRate(float Rate);

    // Advances the instance by DeltaTime and refreshes the bones (what the tick does).
    void TickAnimationAndRefresh(float DeltaTime);
    // Evaluates the instance's pose without advancing it, then updates palette and children.
    void RefreshBoneTransforms();

    // ---- Bones ----
    [[nodiscard]] int32 GetNumBones() const;
    [[nodiscard]] int32 GetBoneIndex(FName BoneName) const;
    [[nodiscard]] FName GetBoneName(int32 BoneIndex) const;
    // Component space, in bone order (the reference pose until the first refresh).
    [[nodiscard]] const std::vector<FTransform>& GetComponentSpaceTransforms() const { return ComponentSpace; }
    [[nodiscard]] FTransform GetBoneTransform(int32 BoneIndex) const;   // world
    [[nodiscard]] FVector GetBoneLocation(FName BoneName, bool bComponentSpace = false) const;

    bool DoesSocketExist(FName SocketName) const override;
    FTransform GetSocketTransform(FName SocketName, ERelativeTransformSpace Space = ERelativeTransformSpace::World) const override;

    FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

protected:
    void OnRegister() override;
    std::shared_ptr<const FMeshData> GetRenderMesh() const override;
    UMaterialInterface* GetDefaultMaterial(int32 ElementIndex) const override;
    EPrimitiveKind GetPrimitiveKind() const override { return EPrimitiveKind::SkinnedMesh; }
    void OnRenderStateCreated(FRenderScene& Scene) override;

    // Makes the instance the mode asks for when there is a mesh and none yet.
    void InitAnim(bool bForce);
    // Component space and palette from LocalPose; children at bone sockets follow.
    virtual void FinalizeBoneTransforms();
    void SendPalette();

    TObjectPtr<USkeletalMesh> SkeletalMesh;
    TObjectPtr<UAnimInstance> AnimScriptInstance;
    UClass* AnimClass = nullptr;
    EAnimationMode AnimationMode = EAnimationMode::AnimationBlueprint;
    std::vector<FTransform> LocalPose;
    std::vector<FTransform> ComponentSpace;
    std::vector<FMatrix> Palette;
};
