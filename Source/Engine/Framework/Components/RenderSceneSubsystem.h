#pragma once
// URenderSceneSubsystem: a world's render scene and its view. Each world has one (made with the
// world, freed with it), so the world stays thin and every world, a test's included, keeps its
// own scene bookkeeping; the launcher renders the engine's current world's scene each frame.
//
// Components add their descriptions on register, update them on change and remove them on
// unregister (every component leaves before the subsystem goes at world teardown).
//
// The view: ViewProvider when bound and answering true (an explicit override), else the first
// player controller's camera (its camera manager's view of this frame), else the first
// registered active camera component, else the default view at the origin looking along +X.
// The audio listener: ListenerProvider when bound and answering true, else the first player
// controller's listener (its override or its camera), else the view. The HUD: the first player
// controller's HUD, then OnPostRender's listeners, draw on each frame's canvas (DrawHUD).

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
    // Where the player hears from: location (cm), forward and up (unit vectors).
    void GetListener(FVector& OutLocation, FVector& OutForward, FVector& OutUp) const;

    // Each rendered frame, after the HUD and before the overlay widgets paint: draws on the
    // frame's canvas (valid only during the call).
    DECLARE_MULTICAST_DELEGATE_OneParam(FOnPostRender, FCanvas* /*Canvas*/);
    FOnPostRender OnPostRender;
    // The launcher calls this once per rendered frame.
    void DrawHUD(FCanvas& Canvas);

    // Camera components announce themselves while registered (the default view's candidates).
    void AddCamera(UCameraComponent* Camera);
    void RemoveCamera(UCameraComponent* Camera);

    // The owner id the scene's owner-no-see flags compare with (0 for null).
    [[nodiscard]] static uint64 GetOwnerId(const UObject* Object);

private:
    FRenderScene Scene;
    std::vector<TWeakObjectPtr<UCameraComponent>> Cameras;
};
