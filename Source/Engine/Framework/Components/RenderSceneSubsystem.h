#pragma once
// URenderSceneSubsystem: a world's render scene and its view. Each world has one (made with the
// world, freed with it), so the world stays thin and every world, a test's included, keeps its
// own scene bookkeeping; the launcher renders the engine's current world's scene each frame.
//
// Components add their descriptions on register, update them on change and remove them on
// unregister (every component leaves before the subsystem goes at world teardown).
//
// The view: ViewProvider when bound and answering true (the player's camera manager binds it),
// else the first registered active camera component, else the default view at the origin
// looking along +X. The audio listener: ListenerProvider when bound and answering true (the
// player controller's listener override), else the view. The HUD draws through OnPostRender.

#include "Core/Delegate.h"
#include "Framework/Components/MinimalViewInfo.h"
#include "Framework/WorldSubsystem.h"
#include "Object/WeakObjectPtr.h"
#include "Render/RenderScene.h"

#include <vector>

class FCanvas;
class UCameraComponent;
class UWorld;

class URenderSceneSubsystem : public UWorldSubsystem
{
    MORVEK_CLASS(URenderSceneSubsystem, UWorldSubsystem)
public:
    DECLARE_DELEGATE_RetVal_OneParam(bool, FViewProvider, FMinimalViewInfo& /*OutView*/);
    DECLARE_DELEGATE_RetVal_TwoParams(bool, FListenerProvider, FVector& /*OutLocation*/, FRotator& /*OutRotation*/);

    // Every world type gets a scene (tests make bare worlds too).
    [[nodiscard]] bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;
    void Deinitialize() override;

    [[nodiscard]] FRenderScene& GetScene() { return Scene; }
    [[nodiscard]] const FRenderScene& GetScene() const { return Scene; }
    // The subsystem / scene of a world-context object's world; null without a world.
    [[nodiscard]] static URenderSceneSubsystem* Get(const UObject* WorldContextObject);
    [[nodiscard]] static FRenderScene* FindScene(const UObject* WorldContextObject);

    // ---- View ------------------------------------------------------------------------------------
    FViewProvider ViewProvider;
    // The view this frame (see the header comment). Always fills OutView.
    void GetView(FMinimalViewInfo& OutView) const;
    FListenerProvider ListenerProvider;
    void GetListener(FVector& OutLocation, FRotator& OutRotation) const;

    // Each rendered frame, before the overlay widgets paint: the HUD draws on the frame's canvas
    // (valid only during the call).
    DECLARE_MULTICAST_DELEGATE_OneParam(FOnPostRender, FCanvas* /*Canvas*/);
    FOnPostRender OnPostRender;

    // Camera components announce themselves while registered (the default view's candidates).
    void AddCamera(UCameraComponent* Camera);
    void RemoveCamera(UCameraComponent* Camera);

    // The owner id the scene's owner-no-see flags compare with (0 for null).
    [[nodiscard]] static uint64 GetOwnerId(const UObject* Object);

private:
    FRenderScene Scene;
    std::vector<TWeakObjectPtr<UCameraComponent>> Cameras;
};
