/*
 * Builds a record of the frame to draw, passes it to the back end, and keeps it as the last frame.
 * RenderFrame works out the sizes, turns due captures and then the main view into view records,
 * and calls the back end once. The front screenshot request decides which picture is read back,
 * and its file and callback are served after the draw. Nearly every method copes with a missing
 * back end, so calls before Init or after Shutdown return empty results. Settings are read through
 * console variables when registered, else from the members.
 */
#include "Render/Renderer.h"

#include "Core/ConsoleManager.h"
#include "Image/ImageLoader.h"
#include "Render/MaterialInstance.h"
#include "Render/RenderBackend.h"
#include "Render/RenderLog.h"
#include "Render/RenderWindow.h"
#include "Render/TextureRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

DEFINE_LOG_CATEGORY(LogRender);

namespace
{
// Sizes are raised to at least 1 first, since the matrices are computed from them. The matrices
// must then exist before the draw list, which culls against them.
FRenderViewRecord MakeViewRecord(const FRenderScene& Scene, const FSceneView& View, int32 Width, int32 Height)
{
    FRenderViewRecord Record;
    Record.bSceneCapture = View.bIsSceneCapture;
    Record.View = View;
    Record.Width = std::max(Width, 1);
    Record.Height = std::max(Height, 1);
    Record.Matrices = ViewMatrices::Compute(View, Record.Width, Record.Height);
    Record.DrawList = SceneDrawList::Build(Scene, View, Record.Matrices);
    Record.PostProcess = Scene.ResolvePostProcess(View);
    return Record;
}

// The main view's scene under post materials that show it in cells: r.PostCellScene pixels a cell
// where their cells are larger (the smallest such scale wins), with the cell grid of that material.
struct FCellScene
{
    // Scale 1 and CellRows 0 mean that no material asked for a smaller scene; RenderFrame then
    // keeps the full size. PerCell starts at 1 because RenderFrame divides by it even in that
    // case.
    float Scale = 1.0f;
    float PerCell = 1.0f;
    float CellRows = 0.0f;                 // the output's height in cells
    FLinearColor Offset;                   // in cells, x right, y down
    uint32 FullSize = 0;                   // stencil values shown at their own pixels
};

// Cell height in output pixels is OutputHeight * Size / Rows. With 1080 pixels, 270 rows, size 1
// and r.PostCellScene 2, a cell is 4 pixels high, so Scale is 2 / 4 = 0.5 and CellRows is 270. An
// unregistered variable, or a value that is zero, negative or not finite, leaves the defaults.
FCellScene FindCellScene(const FFinalPostProcessSettings& Post, int32 OutputHeight)
{
    FCellScene Out;
    const IConsoleVariable* Var = IConsoleManager::Get().FindConsoleVariable("r.PostCellScene");
    const float PerCell = Var ? Var->GetFloat() : 0.0f;
    if (!(PerCell > 0.0f) || !std::isfinite(PerCell))
        return Out;
    Out.PerCell = PerCell;
    for (const FWeightedBlendable& Blendable : Post.Blendables)
    {
        const FMaterialDefinition* D = Blendable.Material ? Blendable.Material->GetDefinition() : nullptr;
        float Rows = 0.0f, Size = 0.0f;
        if (!D || D->SceneCellRowsParameter.IsNone() || Blendable.Weight <= 0.0f ||
            !Blendable.Material->GetScalarParameterValue(D->SceneCellRowsParameter, Rows) ||
            !Blendable.Material->GetScalarParameterValue(D->SceneCellSizeParameter, Size) || !(Rows > 0.0f) ||
            !std::isfinite(Rows) || !std::isfinite(Size))
            continue;
        Size = std::max(Size, 1.0f);   // as the materials clamp it
        const float CellPixels = float(OutputHeight) * Size / Rows;
        // Cells no larger than PerCell would gain nothing from a smaller target. On equal scales
        // the earlier blendable keeps its grid.
        if (CellPixels > PerCell && PerCell / CellPixels < Out.Scale)
        {
            Out.Scale = PerCell / CellPixels;
            Out.CellRows = Rows / Size;
            // Cleared for each new winner, so an offset read from an earlier material cannot stay
            // with this one's grid.
            Out.Offset = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
            if (!D->SceneCellOffsetParameter.IsNone())
                (void)Blendable.Material->GetVectorParameterValue(D->SceneCellOffsetParameter, Out.Offset);
            Out.FullSize |= D->FullSizeStencils;
        }
    }
    return Out;
}

// Where texel 0 of a row (or column) of Step-pixel texels starts, in (-Step, 0], so that a texel's
// centre lies on the cell centre at Centre: the middle texel of an odd count a cell, the one just
// past the middle of an even count.
double CellSceneOrigin(double Centre, double Step, float PerCell)
{
    // Steps back from the cell centre to a texel start, then by whole steps to the picture's edge.
    // For Centre 962, Step 2 and PerCell 2, First is 962 - 1.5 * 2 = 959, and 959 - 480 * 2 gives
    // -1. The 1e-6 keeps a quotient just above a whole number through rounding from costing an
    // extra step.
    const double First = Centre - (std::floor(PerCell * 0.5) + 0.5) * Step;
    return First - std::ceil(First / Step - 1e-6) * Step;
}

// The finite test comes first because std::clamp would let a NaN through. 5 becomes 10 and 1000
// becomes 400, but infinity gives 100, not 400.
float ClampPercentage(float Percentage)
{
    return std::isfinite(Percentage) ? std::clamp(Percentage, 10.0f, 400.0f) : 100.0f;
}

// Copies raw memory, so it relies on FColor having the image's four-entry pixel layout. The size
// test keeps the copy inside the buffer: a 2 by 2 image must hold 16 entries. On a mismatch the
// result still has Width * Height colours, with nothing copied in.
std::vector<FColor> ToColors(const FImage& Image)
{
    std::vector<FColor> Pixels(size_t(Image.Width) * Image.Height);
    if (Image.Pixels.size() == Pixels.size() * 4)
        std::memcpy(Pixels.data(), Image.Pixels.data(), Image.Pixels.size());
    return Pixels;
}
}

// Defined here, like the destructor, because the header only forward-declares IRenderBackend and
// the unique_ptr needs the full type.
FRenderer::FRenderer() = default;

// Backend is the first member declared and so the last destroyed. The explicit Shutdown ends it
// while the scene, overlays and last frame still exist.
FRenderer::~FRenderer()
{
    Shutdown();
}

// Shutdown runs first, so a second Init replaces the back end. The sizes are clamped in a copy,
// leaving the caller's parameters as they were. After a fallback the result is false, yet a null
// back end is in place and IsInitialised is true.
bool FRenderer::Init(const FRenderInitParams& InParams)
{
    Shutdown();
    FRenderInitParams Params = InParams;
    Params.ResX = std::clamp(Params.ResX, 1, MaxViewportSide);
    Params.ResY = std::clamp(Params.ResY, 1, MaxViewportSide);
    Mode = Params.Mode;
    if (Mode != ERenderMode::Null)
    {
        Backend = CreateOpenGLRenderBackend(Mode == ERenderMode::Offscreen, Params.ResX, Params.ResY, Params.bFullscreen,
                                            Params.Title);
        if (Backend)
            return true;
        UE_LOG(LogRender, Error, "Falling back to the null renderer");
        Mode = ERenderMode::Null;
        Backend = CreateNullRenderBackend(Params.ResX, Params.ResY);
        return false;
    }
    Backend = CreateNullRenderBackend(Params.ResX, Params.ResY);
    return true;
}

// Can be called repeatedly. Mode, queued screenshots, the frame number and the last frame are
// kept, so a later Init carries on with them.
void FRenderer::Shutdown()
{
    if (Backend)
        Backend->Shutdown();
    Backend.reset();
}

// Asks the back end instead of Mode, so it is also true before Init and after Shutdown.
bool FRenderer::IsNullRender() const
{
    return !Backend || Backend->IsNull();
}

FRenderWindow* FRenderer::GetWindow() const
{
    return Backend ? Backend->GetWindow() : nullptr;
}

uint32 FRenderer::GetNativeTexture(FTextureHandle Texture) const
{
    return Backend ? Backend->GetNativeTexture(Texture) : 0u;
}

int32 FRenderer::ReleaseSceneResources()
{
    // Replacing the list also drops what was painted into it, so the UI must paint again before
    // the next RenderFrame.
    Overlays = FOverlayDrawList();
    return Backend ? Backend->ReleaseSceneResources() : 0;
}

void FRenderer::ReleaseDestroyedTextures()
{
    if (Backend)
        Backend->ReleaseDestroyedTextures();
}

// A limit of 0 means the window has none to report yet, and is not taken as a size. A limit of
// 4096 gives 4096, while 16384 gives 8192.
int32 FRenderer::GetMaxViewportSide() const
{
    const FRenderWindow* Window = GetWindow();
    const int32 BackendSide = Window ? Window->GetMaxSide() : 0;
    return BackendSide > 0 ? std::min(BackendSide, MaxViewportSide) : MaxViewportSide;
}

FIntPoint FRenderer::GetViewportSize() const
{
    int32 W = 0, H = 0;
    if (Backend)
        Backend->GetOutputSize(W, H);
    return FIntPoint(W, H);
}

// Zero or negative sizes are ignored and the old size stays. Each side is cut on its own, so with
// a limit of 8192 a request for 10000 by 5000 becomes 8192 by 5000 and changes shape.
void FRenderer::SetViewportSize(int32 Width, int32 Height)
{
    if (Backend && Width > 0 && Height > 0)
        Backend->SetOutputSize(std::min(Width, GetMaxViewportSide()), std::min(Height, GetMaxViewportSide()));
}

void FRenderer::SetScreenPercentage(float Percentage)
{
    ScreenPercentage = ClampPercentage(Percentage);
    if (IConsoleVariable* Var = IConsoleManager::Get().FindConsoleVariable("r.ScreenPercentage"))
        Var->Set(ScreenPercentage, ECVF_SetByCode);
}

float FRenderer::GetScreenPercentage() const
{
    // Clamped again on reading, since the variable can hold a value that did not pass through the
    // setter.
    if (const IConsoleVariable* Var = IConsoleManager::Get().FindConsoleVariable("r.ScreenPercentage"))
        return ClampPercentage(Var->GetFloat());
    return ScreenPercentage;
}

void FRenderer::SetCustomDepthMode(int32 InMode)
{
    CustomDepthMode = std::clamp(InMode, 0, 3);
    if (IConsoleVariable* Var = IConsoleManager::Get().FindConsoleVariable("r.CustomDepth"))
        Var->Set(CustomDepthMode, ECVF_SetByCode);
}

int32 FRenderer::GetCustomDepthMode() const
{
    if (const IConsoleVariable* Var = IConsoleManager::Get().FindConsoleVariable("r.CustomDepth"))
        return std::clamp(Var->GetInt(), 0, 3);
    return CustomDepthMode;
}

// Two requests made with bFirst are served newest first, as each goes to the very front.
void FRenderer::RequestScreenshot(FScreenshotRequest Request, bool bFirst)
{
    if (bFirst)
        Screenshots.push_front(std::move(Request));
    else
        Screenshots.push_back(std::move(Request));
}

void FRenderer::RenderFrame(FRenderScene& Scene, const FSceneView* View, double TimeSeconds)
{
    if (!Backend)
        return;
    FRenderFrameRecord Record;
    Record.FrameNumber = ++FrameNumber;
    Backend->GetOutputSize(Record.OutputWidth, Record.OutputHeight);
    const float Scale = GetScreenPercentage() / 100.0f;
    // Rounded to the nearest pixel and at least 1: 1080 at 50 percent gives 540, and 1 at 10
    // percent would otherwise give 0. The post size copies this before the cell scene may shrink
    // the scene size.
    Record.SceneWidth = std::max(1, static_cast<int32>(std::lround(Record.OutputWidth * Scale)));
    Record.SceneHeight = std::max(1, static_cast<int32>(std::lround(Record.OutputHeight * Scale)));
    Record.PostWidth = Record.SceneWidth;
    Record.PostHeight = Record.SceneHeight;

    for (FSceneCaptureHandle Handle : Scene.TakeDueCaptures())
    {
        const FSceneCaptureDesc* Capture = Scene.FindSceneCapture(Handle);
        FTextureDesc Target;
        // A capture that is gone, or whose target is unknown or not a render target, is skipped
        // without stopping the others.
        if (!Capture || !FTextureRegistry::Get().GetDesc(Capture->Target, Target) || !Target.bRenderTarget)
            continue;
        FRenderViewRecord ViewRecord = MakeViewRecord(Scene, Capture->View, Target.Width, Target.Height);
        ViewRecord.Capture = Handle;
        ViewRecord.Target = Capture->Target;
        Record.Views.push_back(std::move(ViewRecord));
    }
    if (View)
    {
        // Works on a copy with the capture flag cleared, so the main view's visibility rules apply
        // whatever the caller passed.
        FSceneView MainView = *View;
        MainView.bIsSceneCapture = false;
        FRenderViewRecord ViewRecord = MakeViewRecord(Scene, MainView, Record.SceneWidth, Record.SceneHeight);
        // The view keeps the post's size: its matrices are those of the scaled-up picture, and
        // the cell-size target shows a part of them.
        const FCellScene Cells = FindCellScene(ViewRecord.PostProcess, Record.OutputHeight);
        // The cell is measured again in post pixels, because screen percentage changes it. A
        // 4-pixel output cell is 4 post pixels at 100 percent, giving Step 2 for two texels a
        // cell. At 50 percent it is 2, so Step is 1 and the scene keeps its size.
        const double CellPost = Cells.CellRows > 0.0f ? double(Record.PostHeight) / Cells.CellRows : 0.0;
        const double Step = CellPost / Cells.PerCell;
        if (Cells.Scale < 1.0f && Step > 1.0 && std::isfinite(Cells.Offset.R) && std::isfinite(Cells.Offset.G))
        {
            // Cell centres in post pixels; y up, as the targets hold it.
            const double CentreX = (0.5 + Cells.Offset.R) * CellPost + Record.PostWidth * 0.5;
            const double CentreY = Record.PostHeight - ((0.5 + Cells.Offset.G) * CellPost + Record.PostHeight * 0.5);
            const double OriginX = CellSceneOrigin(CentreX, Step, Cells.PerCell);
            const double OriginY = CellSceneOrigin(CentreY, Step, Cells.PerCell);
            // Enough texels to reach the far edge from an origin at or before 0. With PostWidth
            // 1920, origin -1 and Step 2 this is 1921 / 2 = 960.5, rounded up to 961. The 1e-4
            // stops rounding noise from adding a texel.
            Record.SceneWidth = std::max(1, int32(std::ceil((Record.PostWidth - OriginX) / Step - 1e-4)));
            Record.SceneHeight = std::max(1, int32(std::ceil((Record.PostHeight - OriginY) / Step - 1e-4)));
            Record.CellSceneStep = float(Step);
            Record.CellSceneOrigin[0] = float(OriginX);
            Record.CellSceneOrigin[1] = float(OriginY);
            Record.FullSizeStencils = Cells.FullSize;
        }
        Record.Views.push_back(std::move(ViewRecord));
    }

    // One screenshot per frame: the front of the queue.
    FImage SceneOnly, WithUI;
    FRenderFrameInputs Inputs;
    Inputs.Scene = &Scene;
    Inputs.Overlays = &Overlays;
    Inputs.CustomDepthMode = GetCustomDepthMode();
    Inputs.TimeSeconds = TimeSeconds;
    // Only one of the two output pointers is set, and it points at a local image that lives until
    // this call ends.
    const bool bShot = !Screenshots.empty();
    if (bShot && Screenshots.front().bWithUI)
        Inputs.OutWithUI = &WithUI;
    else if (bShot)
        Inputs.OutSceneOnly = &SceneOnly;

    const FRenderViewRecord* Main = Record.GetMainView();
    // A waiting screenshot or auto exposure forces the main view to be drawn; a frame without a
    // main view has no exposure to carry on.
    Inputs.bSkipMainView = bSkipUnreadFrames && Mode == ERenderMode::Offscreen && !bShot &&
                           !(Main && Main->PostProcess.bAutoExposure);
    Record.bMainViewSkipped = Inputs.bSkipMainView;

    Record.OverlayBatches = Overlays.GetBatches();
    Record.OverlayTriangles = Overlays.GetNumTriangles();
    Backend->RenderFrame(Inputs, Record);
    // Moved after the draw and before the callback, so the callback sees this frame through
    // GetLastFrame. Main points into Record and must not be used from here on.
    LastFrame = std::move(Record);

    if (bShot)
    {
        // Taken out of the queue before the callback runs, so the callback may queue another
        // request. A failed file write is logged and the callback still runs.
        FScreenshotRequest Request = std::move(Screenshots.front());
        Screenshots.pop_front();
        const FImage& Shot = Request.bWithUI ? WithUI : SceneOnly;
        if (!Request.FileName.empty() && !FImageLoader::WritePNG(Request.FileName, Shot))
            UE_LOG(LogRender, Warning, "Screenshot %s could not be written", Request.FileName.c_str());
        if (Request.OnCaptured)
            Request.OnCaptured(Shot.Width, Shot.Height, ToColors(Shot));
    }
}

void FRenderer::Present()
{
    if (Backend)
        Backend->Present();
}
