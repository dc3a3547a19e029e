#pragma once
// IRenderBackend: the drawing half of the renderer, chosen at start. FRenderer decides what a
// frame contains (views, draw lists, overlays, screenshot requests); a back end draws it.
// The OpenGL back end lives in OpenGL/ and is the only code that includes GL headers.

#include "Core/CoreTypes.h"
#include "Image/Image.h"
#include "Render/RenderFrameRecord.h"

#include <memory>

class FOverlayDrawList;
class FRenderScene;
class FRenderWindow;
struct FSceneView;

// The frame to draw: Record.Views (captures first, then the main view) are already built by
// FRenderer; the back end draws them, then the overlays, and fills in the record's stats.
struct FRenderFrameInputs
{
    const FRenderScene* Scene = nullptr;
    const FOverlayDrawList* Overlays = nullptr;
    int32 CustomDepthMode = 1;                 // "r.CustomDepth": 0 off, 1-2 depth, 3 depth with stencil
    double TimeSeconds = 0.0;                  // materials' Time input
    // Filled when asked: the picture before overlays and the finished one (BGRA, top row first).
    FImage* OutSceneOnly = nullptr;
    FImage* OutWithUI = nullptr;
    // Draw only the scene captures (and upload textures): nobody reads this frame's picture.
    bool bSkipMainView = false;
};

class IRenderBackend
{
public:
    virtual ~IRenderBackend() = default;

    virtual void Shutdown() = 0;
    virtual void GetOutputSize(int32& OutWidth, int32& OutHeight) const = 0;
    virtual void SetOutputSize(int32 Width, int32 Height) = 0;
    // Draws Record.Views and the overlays; fills the record's stats.
    virtual void RenderFrame(const FRenderFrameInputs& Inputs, FRenderFrameRecord& Record) = 0;
    virtual void Present() = 0;
    [[nodiscard]] virtual FRenderWindow* GetWindow() { return nullptr; }
    [[nodiscard]] virtual bool IsNull() const { return false; }
    // The back end's own name for a texture (a GL texture object), 0 when it has none; for
    // programs that draw in the same context.
    [[nodiscard]] virtual uint32 GetNativeTexture(FTextureHandle /*Texture*/) const { return 0; }
    // Frees what the back end made for the scenes drawn so far and makes again on demand when a
    // draw needs it (material programs, the render targets only some scenes draw into), and the
    // buffers of meshes already freed; called at a travel, once the old scene is gone. Returns how
    // many objects were freed.
    virtual int32 ReleaseSceneResources() { return 0; }
    // Frees now the textures destroyed in the registry since the last frame, rather than at the
    // next frame's uploads; called at a travel, as the old scene's pictures go.
    virtual void ReleaseDestroyedTextures() {}
};

// The null back end: no window, no pixels (screenshots come back opaque black); it keeps the
// full record of every frame.
[[nodiscard]] std::unique_ptr<IRenderBackend> CreateNullRenderBackend(int32 Width, int32 Height);
// OpenGL 3.3 core in a window or offscreen; null when no context can be made (logged).
[[nodiscard]] std::unique_ptr<IRenderBackend> CreateOpenGLRenderBackend(bool bOffscreen, int32 Width, int32 Height,
                                                                        bool bFullscreen, const FString& Title);
