#include "Framework/Components/RenderSceneSubsystem.h"

#include "Framework/Components/CameraComponent.h"
#include "Framework/World.h"

#include <algorithm>

MORVEK_IMPLEMENT_CLASS(URenderSceneSubsystem, CLASS_None) {}

bool URenderSceneSubsystem::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    (void)WorldType;
    return true;
}

void URenderSceneSubsystem::Deinitialize()
{
    ViewProvider.Unbind();
    ListenerProvider.Unbind();
    OnPostRender.Clear();
    Cameras.clear();
    Scene.Clear();
    UWorldSubsystem::Deinitialize();
}

URenderSceneSubsystem* URenderSceneSubsystem::Get(const UObject* WorldContextObject)
{
    const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    return World ? World->GetSubsystem<URenderSceneSubsystem>() : nullptr;
}

FRenderScene* URenderSceneSubsystem::FindScene(const UObject* WorldContextObject)
{
    URenderSceneSubsystem* Subsystem = Get(WorldContextObject);
    return Subsystem ? &Subsystem->Scene : nullptr;
}

void URenderSceneSubsystem::GetView(FMinimalViewInfo& OutView) const
{
    OutView = FMinimalViewInfo();
    if (ViewProvider.IsBound() && ViewProvider.Execute(OutView))
        return;
    OutView = FMinimalViewInfo();
    for (const TWeakObjectPtr<UCameraComponent>& Weak : Cameras)
        if (UCameraComponent* Camera = Weak.Get(); Camera && Camera->IsActive())
        {
            Camera->GetCameraView(0.0f, OutView);
            return;
        }
}

void URenderSceneSubsystem::GetListener(FVector& OutLocation, FRotator& OutRotation) const
{
    if (ListenerProvider.IsBound() && ListenerProvider.Execute(OutLocation, OutRotation))
        return;
    FMinimalViewInfo View;
    GetView(View);
    OutLocation = View.Location;
    OutRotation = View.Rotation;
}

void URenderSceneSubsystem::AddCamera(UCameraComponent* Camera)
{
    TWeakObjectPtr<UCameraComponent> Weak(Camera);
    if (Camera && std::find(Cameras.begin(), Cameras.end(), Weak) == Cameras.end())
        Cameras.push_back(Weak);
}

void URenderSceneSubsystem::RemoveCamera(UCameraComponent* Camera)
{
    std::erase_if(Cameras, [Camera](const TWeakObjectPtr<UCameraComponent>& W) { return !W.IsValid() || W.Get() == Camera; });
}

uint64 URenderSceneSubsystem::GetOwnerId(const UObject* Object)
{
    return Object ? (uint64(Object->GetSerialNumber()) << 32) | uint32(Object->GetUniqueID()) : 0;
}
