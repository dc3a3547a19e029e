/*
 * Creates and owns the OpenGL 3.3 core context, with or without a visible window. Offscreen
 * creation tries a surfaceless EGL display first and falls back to a hidden SDL window; windowed
 * creation goes straight to SDL. Both paths keep their state in one implementation struct, whose
 * teardown copes with a half-finished setup. The size, present and framebuffer queries then answer
 * according to which path is live.
 */
#include "Render/RenderWindow.h"

#include "Render/RenderLog.h"

#define EGL_NO_X11
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#endif

namespace
{
// Mesa unloads its driver when the display closes but keeps a few of the driver's allocations
// for the process. Under the sanitizers the driver stays mapped, so the leak checker still finds
// those allocations through the driver's own data and reports none of them.
void KeepGLDriverMapped()
{
#if defined(__SANITIZE_ADDRESS__)
    // Walks the objects loaded in the process, so it has to run once a context exists and the
    // driver is in memory. Returning 0 keeps the walk going.
    dl_iterate_phdr(
        [](dl_phdr_info* Info, size_t, void*) {
            const char* Name = Info->dlpi_name;
            const size_t Length = Name ? std::strlen(Name) : 0;
            // The suffix is 7 characters long, hence the length test before stepping back from the
            // end. RTLD_NOLOAD loads nothing new; it only lets RTLD_NODELETE be applied to the
            // library already mapped.
            if (Length > 7 && std::strcmp(Name + Length - 7, "_dri.so") == 0)
                dlopen(Name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}
}

// State of both context paths. The create functions return false without undoing their earlier
// steps, so the caller must run the matching destroy function after a failure.
struct FRenderWindow::FImpl
{
    bool bOffscreen = false;
    int32 Width = 0;
    int32 Height = 0;
    // Largest width or height the context can render to; 0 until a creation has succeeded.
    int32 MaxSide = 0;

    // SDL path (window, or SDL's offscreen driver)
    SDL_Window* Window = nullptr;
    SDL_GLContext SdlContext = nullptr;
    bool bSdlVideoInitialised = false;

    // EGL surfaceless path
    EGLDisplay Display = EGL_NO_DISPLAY;
    EGLContext EglContext = EGL_NO_CONTEXT;

    bool CreateEgl()
    {
        if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
            return false;
        // eglGetPlatformDisplay through epoxy aborts on this stack; the EXT entry point works.
        Display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (Display == EGL_NO_DISPLAY)
            return false;
        EGLint Major = 0, Minor = 0;
        if (!eglInitialize(Display, &Major, &Minor))
        {
            // Resetting the display makes DestroyEgl skip eglTerminate for a display that was not
            // initialised.
            Display = EGL_NO_DISPLAY;
            return false;
        }
        if (!eglBindAPI(EGL_OPENGL_API))
            return false;
        const EGLint ConfigAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                        EGL_NONE};
        EGLConfig Config = nullptr;
        EGLint NumConfigs = 0;
        eglChooseConfig(Display, ConfigAttribs, &Config, 1, &NumConfigs);
        const EGLint ContextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                         EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                         EGL_NONE};
        // With no matching config the context is created without one, which works here because no
        // EGL surface is ever made for it.
        EglContext = eglCreateContext(Display, NumConfigs > 0 ? Config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                                      ContextAttribs);
        if (EglContext == EGL_NO_CONTEXT)
            return false;
        if (!eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EglContext))
            return false;
        KeepGLDriverMapped();
        return true;
    }

    void DestroyEgl()
    {
        if (Display != EGL_NO_DISPLAY)
        {
            // EGL defers destroying a context while it is current, so it is released first.
            eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (EglContext != EGL_NO_CONTEXT)
                eglDestroyContext(Display, EglContext);
            eglTerminate(Display);
        }
        // Cleared handles make a second call do nothing and let IsCreated report false.
        EglContext = EGL_NO_CONTEXT;
        Display = EGL_NO_DISPLAY;
    }

    bool CreateSdl(bool bHidden, bool bFullscreen, const FString& Title)
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        {
            UE_LOG(LogRender, Warning, "SDL video init failed: %s", SDL_GetError());
            return false;
        }
        // Set as soon as the subsystem is up, so DestroySdl balances this init even if the window
        // or context fails below.
        bSdlVideoInitialised = true;
        // SDL reads these attributes when it creates the window and context, so they must be set
        // before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 1);
        Uint32 Flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
        Flags |= bHidden ? SDL_WINDOW_HIDDEN : (SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
        if (bFullscreen && !bHidden)
            Flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        Window = SDL_CreateWindow(Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Width, Height, Flags);
        if (!Window)
        {
            UE_LOG(LogRender, Warning, "SDL window creation failed: %s", SDL_GetError());
            return false;
        }
        SdlContext = SDL_GL_CreateContext(Window);
        if (!SdlContext)
        {
            UE_LOG(LogRender, Warning, "GL context creation failed: %s", SDL_GetError());
            return false;
        }
        SDL_GL_MakeCurrent(Window, SdlContext);
        // Only a visible window waits for vertical sync; a hidden one would gain nothing from
        // being held to the display rate.
        SDL_GL_SetSwapInterval(bHidden ? 0 : 1);
        KeepGLDriverMapped();
        return true;
    }

    void DestroySdl()
    {
        // Torn down in reverse order of creation: the context, then its window, then the video
        // subsystem.
        if (SdlContext)
            SDL_GL_DeleteContext(SdlContext);
        if (Window)
            SDL_DestroyWindow(Window);
        if (bSdlVideoInitialised)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SdlContext = nullptr;
        Window = nullptr;
        bSdlVideoInitialised = false;
    }
};

FRenderWindow::FRenderWindow() : Impl(std::make_unique<FImpl>()) {}

FRenderWindow::~FRenderWindow()
{
    Destroy();
}

bool FRenderWindow::Create(bool bOffscreen, int32 Width, int32 Height, bool bFullscreen, const FString& Title)
{
    // Releases the context of an earlier call, so Create can be repeated on the same object.
    Destroy();
    Impl->bOffscreen = bOffscreen;
    // Each side falls back on its own: a request of 0 by 720 becomes 1920 by 720.
    Impl->Width = Width > 0 ? Width : 1920;
    Impl->Height = Height > 0 ? Height : 1080;

    bool bOk = false;
    if (bOffscreen)
    {
        bOk = Impl->CreateEgl();
        if (!bOk)
        {
            // A failed EGL attempt may leave a display or context behind; left in place, the
            // context would make NeedsOwnFramebuffer answer true for the SDL fallback.
            Impl->DestroyEgl();
            // SDL's offscreen driver also gives llvmpipe a context without a display.
            const char* Driver = std::getenv("SDL_VIDEODRIVER");
            // The hint is set only when the environment names no driver, so a user's choice
            // stands.
            if (!Driver)
                SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
            bOk = Impl->CreateSdl(true, false, Title);
        }
    }
    else
    {
        bOk = Impl->CreateSdl(false, bFullscreen, Title);
    }
    if (!bOk)
    {
        UE_LOG(LogRender, Error, "No OpenGL 3.3 core context could be made (%s)", bOffscreen ? "offscreen" : "window");
        Destroy();
        return false;
    }
    // epoxy encodes the version as major times 10 plus minor, so 33 is 3.3 and 21 is logged as
    // 2.1. The query needs a current context, which both paths have set by now.
    if (epoxy_gl_version() < 33)
    {
        UE_LOG(LogRender, Error, "OpenGL %d.%d is too old; 3.3 core is needed", epoxy_gl_version() / 10,
               epoxy_gl_version() % 10);
        Destroy();
        return false;
    }
    UE_LOG(LogRender, Log, "OpenGL %s on %s (%s)", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
           reinterpret_cast<const char*>(glGetString(GL_RENDERER)), bOffscreen ? "offscreen" : "window");
    // Render targets past these limits are incomplete and every frame would fail.
    GLint Renderbuffer = 0, Texture = 0, Viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &Renderbuffer);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &Texture);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, Viewport);
    // The tightest limit wins: 16384, 8192 and a 32768 by 32768 viewport give 8192. The floor of 1
    // keeps the later clamps from producing a zero size.
    Impl->MaxSide = std::max(1, std::min({Renderbuffer, Texture, Viewport[0], Viewport[1]}));
    // The sides are clamped separately, so an oversized request can change its aspect ratio: 10000
    // by 1000 under a limit of 8192 becomes 8192 by 1000.
    Impl->Width = std::min(Impl->Width, Impl->MaxSide);
    Impl->Height = std::min(Impl->Height, Impl->MaxSide);
    return true;
}

int32 FRenderWindow::GetMaxSide() const
{
    return Impl->MaxSide;
}

void FRenderWindow::Destroy()
{
    // Both paths are torn down without asking which was used, since each skips whatever was not
    // created.
    Impl->DestroyEgl();
    Impl->DestroySdl();
}

bool FRenderWindow::IsCreated() const
{
    return Impl->EglContext != EGL_NO_CONTEXT || Impl->SdlContext != nullptr;
}

bool FRenderWindow::IsOffscreen() const
{
    return Impl->bOffscreen;
}

bool FRenderWindow::NeedsOwnFramebuffer() const
{
    // The EGL context is current without a surface, so it has no default framebuffer to draw into.
    // The SDL fallback has a window and answers false, even offscreen.
    return Impl->EglContext != EGL_NO_CONTEXT;
}

void FRenderWindow::GetSize(int32& OutWidth, int32& OutHeight) const
{
    // A visible window is asked for its size in pixels, which differs from the stored one on
    // high-DPI displays or after the user resizes it. If SDL reports an empty area, the stored
    // size is returned instead.
    if (Impl->Window && !Impl->bOffscreen)
    {
        int W = 0, H = 0;
        SDL_GL_GetDrawableSize(Impl->Window, &W, &H);
        if (W > 0 && H > 0)
        {
            OutWidth = W;
            OutHeight = H;
            return;
        }
    }
    OutWidth = Impl->Width;
    OutHeight = Impl->Height;
}

void FRenderWindow::SetSize(int32 Width, int32 Height)
{
    if (Width <= 0 || Height <= 0)
        return;
    // Before a successful creation there is no known limit, so the size is stored as given.
    if (Impl->MaxSide > 0)
    {
        Width = std::min(Width, Impl->MaxSide);
        Height = std::min(Height, Impl->MaxSide);
    }
    Impl->Width = Width;
    Impl->Height = Height;
    // On the EGL path there is no window, and the stored size is all that changes.
    if (Impl->Window)
        SDL_SetWindowSize(Impl->Window, Width, Height);
}

uint32 FRenderWindow::GetWindowId() const
{
    // SDL window ids start at 1, so 0 means there is no window.
    return Impl->Window ? SDL_GetWindowID(Impl->Window) : 0;
}

void FRenderWindow::SetTitle(const FString& Title)
{
    if (Impl->Window)
        SDL_SetWindowTitle(Impl->Window, Title.c_str());
}

void FRenderWindow::Present()
{
    // Offscreen there is nothing to show, so this does nothing on either offscreen path.
    if (Impl->Window && !Impl->bOffscreen)
        SDL_GL_SwapWindow(Impl->Window);
}
