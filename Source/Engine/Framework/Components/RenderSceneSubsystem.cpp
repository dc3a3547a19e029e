/*
 * Answers three questions for one world: which view to render from, where sound is heard from, and
 * what is painted over the finished frame. The view and the listener each fall through a fixed
 * list of sources until one answers. GetListener ends in GetView, so a world without a player is
 * heard from wherever it is seen. Cameras are held weakly in the order they were added, and that
 * order decides which active one supplies the view.
 */
#include "Framework/Components/RenderSceneSubsystem.h"

#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/MeshComponent.h"
#include "Framework/HUD.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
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
    // The delegates go first, so no outside callback stays bound here while the cameras and the
    // scene are emptied; the base class shuts down last.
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
    // A provider may have written to OutView before answering false, so its leftovers are wiped
    // before the fallbacks run.
    OutView = FMinimalViewInfo();
    const APlayerController* Player = GetWorld() ? GetWorld()->GetFirstPlayerController() : nullptr;
    if (const APlayerCameraManager* CameraManager = Player ? Player->GetPlayerCameraManager() : nullptr)
    {
        OutView = CameraManager->GetCameraCachePOV();
        // An owner id already in the cached view is kept; only a zero one is replaced by the view
        // target's.
        if (OutView.ViewOwnerId == 0)
            OutView.ViewOwnerId = GetOwnerId(Player->GetViewTarget());
        for (const TWeakObjectPtr<AActor>& Hidden : Player->HiddenActors)
            if (const AActor* Actor = Hidden.Get())
                for (UActorComponent* Component : Actor->GetComponents())
                    if (const UMeshComponent* Mesh = Cast<UMeshComponent>(Component))
                        OutView.HiddenPrimitives.push_back(Mesh->GetPrimitiveHandle());
        return;
    }
    // Reached only without a player camera manager. Dead and inactive cameras are passed over, and
    // if none remains OutView keeps the defaults set above.
    for (const TWeakObjectPtr<UCameraComponent>& Weak : Cameras)
        if (UCameraComponent* Camera = Weak.Get(); Camera && Camera->IsActive())
        {
            Camera->GetCameraView(0.0f, OutView);
            return;
        }
}

void URenderSceneSubsystem::GetListener(FVector& OutLocation, FVector& OutForward, FVector& OutUp) const
{
    FRotator Rotation;
    if (ListenerProvider.IsBound() && ListenerProvider.Execute(OutLocation, Rotation))
    {
        OutForward = Rotation.Quaternion().GetForwardVector();
        OutUp = Rotation.Quaternion().GetUpVector();
        return;
    }
    if (const APlayerController* Player = GetWorld() ? GetWorld()->GetFirstPlayerController() : nullptr)
    {
        FVector Right;
        Player->GetAudioListenerPosition(OutLocation, OutForward, Right);
        // Forward (1,0,0) and right (0,1,0) give up (0,0,1); swapping the operands would turn it
        // upside down.
        OutUp = OutForward ^ Right;   // left-handed: X forward, Y right, Z up
        return;
    }
    FMinimalViewInfo View;
    GetView(View);
    OutLocation = View.Location;
    OutForward = View.Rotation.Quaternion().GetForwardVector();
    OutUp = View.Rotation.Quaternion().GetUpVector();
}

void URenderSceneSubsystem::DrawHUD(FCanvas& Canvas)
{
    const APlayerController* Player = GetWorld() ? GetWorld()->GetFirstPlayerController() : nullptr;
    if (AHUD* HUD = Player ? Player->GetHUD() : nullptr)
        HUD->PostRender(&Canvas);
    OnPostRender.Broadcast(&Canvas);
}

void URenderSceneSubsystem::AddCamera(UCameraComponent* Camera)
{
    TWeakObjectPtr<UCameraComponent> Weak(Camera);
    if (Camera && std::find(Cameras.begin(), Cameras.end(), Weak) == Cameras.end())
        Cameras.push_back(Weak);
}

void URenderSceneSubsystem::RemoveCamera(UCameraComponent* Camera)
{
    // Dead entries are dropped along with the given camera, so even a null argument prunes the
    // list.
    std::erase_if(Cameras, [Camera](const TWeakObjectPtr<UCameraComponent>& W) { return !W.IsValid() || W.Get() == Camera; });
}

uint64 URenderSceneSubsystem::GetOwnerId(const UObject* Object)
{
    // The serial number fills the high 32 bits and the unique id the low ones: serial 2 with id 5
    // gives 0x0000000200000005. Objects that share an id but differ in serial therefore stay
    // distinct.
    return Object ? (uint64(Object->GetSerialNumber()) << 32) | uint32(Object->GetUniqueID()) : 0;
}
