#pragma once
// UAnimInstance: what poses one skeletal mesh component. The component makes it (outered to
// itself) when it gets a mesh, calls UpdateAnimation every tick on the game thread and then
// EvaluateAnimation for the pose. Subclasses override NativeUpdateAnimation for game-thread work
// and CreateAnimInstanceProxy for their own pose building.

#include "Anim/PoseContext.h"
#include "Object/Object.h"

#include <memory>

class FAnimInstanceProxy;

class UAnimInstance : public UObject
{
    MORVEK_CLASS(UAnimInstance, UObject)
public:
    UAnimInstance();
    ~UAnimInstance() override;

    // (Re)binds to Skeleton and makes a new proxy (its blend state starts empty).
    void InitializeAnimation(const FReferenceSkeleton* InSkeleton);
    // Game thread: the instance's own update, then the proxy's PreUpdate.
    void UpdateAnimation(float DeltaSeconds);
    // The pose of this frame into Output (its skeleton set here).
    void EvaluateAnimation(FPoseContext& Output);

    [[nodiscard]] const FReferenceSkeleton* GetSkeleton() const { return Skeleton; }
    [[nodiscard]] FAnimInstanceProxy* GetProxy() const { return Proxy.get(); }
    // The component that owns the instance (its outer), as a plain object.
    [[nodiscard]] UObject* GetOwningComponent() const { return GetOuter(); }

protected:
    [[nodiscard]] virtual FAnimInstanceProxy* CreateAnimInstanceProxy();
    virtual void NativeUpdateAnimation(float DeltaSeconds) { (void)DeltaSeconds; }

private:
    const FReferenceSkeleton* Skeleton = nullptr;
    std::unique_ptr<FAnimInstanceProxy> Proxy;
};
