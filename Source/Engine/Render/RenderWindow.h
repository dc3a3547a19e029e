#pragma once
// FRenderWindow: the surface the OpenGL back end draws into and its GL context.
// Windowed: an SDL2 window with a GL 3.3 core context. Offscreen: an EGL surfaceless context
// (Mesa), falling back to SDL's offscreen video driver; frames go into a framebuffer object the
// back end owns, so no display is needed. The launcher pumps SDL events itself; this class never
// polls events. Not copyable; one per process.

#include "Core/CoreTypes.h"

#include <memory>

class FRenderWindow
{
public:
    FRenderWindow();
    ~FRenderWindow();
    FRenderWindow(const FRenderWindow&) = delete;
    FRenderWindow& operator=(const FRenderWindow&) = delete;

    // Makes the surface and a current GL 3.3 core context. Width/height in pixels.
    // Returns false (and logs) when no context can be made.
    bool Create(bool bOffscreen, int32 Width, int32 Height, bool bFullscreen, const FString& Title);
    void Destroy();

    [[nodiscard]] bool IsCreated() const;
    [[nodiscard]] bool IsOffscreen() const;
    // True when there is no default framebuffer to draw into (the back end must supply one).
    [[nodiscard]] bool NeedsOwnFramebuffer() const;

    // Drawable size in pixels; offscreen it is the size asked for (or set by SetSize), at most
    // GetMaxSide a side.
    void GetSize(int32& OutWidth, int32& OutHeight) const;
    // Resizes the window (or the offscreen surface); sides past GetMaxSide are cut to it.
    void SetSize(int32 Width, int32 Height);
    // The longest side the context's render targets and viewport can take (its renderbuffer,
    // texture and viewport limits); 0 before Create.
    [[nodiscard]] int32 GetMaxSide() const;
    // SDL window id for matching window events; 0 when offscreen through EGL.
    [[nodiscard]] uint32 GetWindowId() const;
    void SetTitle(const FString& Title);

    // Shows the finished frame (no-op offscreen).
    void Present();

private:
    struct FImpl;
    std::unique_ptr<FImpl> Impl;
};
