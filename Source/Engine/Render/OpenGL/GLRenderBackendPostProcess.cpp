// After the scene: post-process materials, bloom and tone mapping into the output target.
#include "Render/OpenGL/GLRenderBackend.h"

#include "Render/MaterialInstance.h"
#include "Render/PostProcessSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
// The cell grid of a post material with a cell pass over a W x H output: its size in cells and
// the cell at its first texel, or nothing when the cells are too small to be worth a pass.
struct FCellGrid
{
    int32 Width = 0, Height = 0;
    float OriginX = 0.0f, OriginY = 0.0f;
    double CellPixels = 0.0;   // output pixels a cell is high
};

bool MakeCellGrid(const FMaterialInstance& Material, int32 W, int32 H, FCellGrid& Out)
{
    const FMaterialDefinition& D = *Material.GetDefinition();
    float Rows = 0.0f, Size = 0.0f;
    if (!D.HasCellPass() || !Material.GetScalarParameterValue(D.CellRowsParameter, Rows) ||
        !Material.GetScalarParameterValue(D.CellSizeParameter, Size) || Rows <= 0.0f || H <= 0)
        return false;
    Size = std::max(Size, 1.0f);   // as the materials clamp it
    const double CellRows = double(Rows) / Size, CellColumns = CellRows * W / H;
    // Cells of under two output pixels save too little for the pass; a grid that large is refused.
    if (double(H) / CellRows < 2.0 || CellRows > 8192.0 || CellColumns > 8192.0)
        return false;
    // The grid is centred on the picture and the anchor moves it by under a cell: three cells of
    // margin each way cover every pixel's cell.
    Out.CellPixels = double(H) / CellRows;
    Out.Width = int32(std::ceil(CellColumns)) + 6;
    Out.Height = int32(std::ceil(CellRows)) + 6;
    Out.OriginX = float(-std::floor(CellColumns * 0.5) - 3.0);
    Out.OriginY = float(-std::floor(CellRows * 0.5) - 3.0);
    return true;
}

// A rectangle of target pixels (exclusive ends).
struct FPixelRect
{
    int32 X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
};

// The W x H target cut into rectangles that do not overlap, by what covers them: Out[2] what a
// rectangle of Tagged covers, Out[1] what one of Keyed covers and none of Tagged, Out[0] the rest.
void SplitByCover(const std::vector<FPixelRect>& Keyed, const std::vector<FPixelRect>& Tagged, int32 W, int32 H,
                  std::vector<FPixelRect> (&Out)[3])
{
    std::vector<int32> Xs = {0, W}, Ys = {0, H};
    for (const std::vector<FPixelRect>* Rects : {&Keyed, &Tagged})
        for (const FPixelRect& R : *Rects)
        {
            Xs.insert(Xs.end(), {R.X0, R.X1});
            Ys.insert(Ys.end(), {R.Y0, R.Y1});
        }
    for (std::vector<int32>* V : {&Xs, &Ys})
    {
        std::sort(V->begin(), V->end());
        V->erase(std::unique(V->begin(), V->end()), V->end());
    }
    const auto Covers = [](const std::vector<FPixelRect>& Rects, int32 X0, int32 Y0, int32 X1, int32 Y1) {
        return std::any_of(Rects.begin(), Rects.end(),
                           [&](const FPixelRect& R) { return R.X0 <= X0 && R.X1 >= X1 && R.Y0 <= Y0 && R.Y1 >= Y1; });
    };
    for (std::vector<FPixelRect>& O : Out)
        O.clear();
    for (size_t J = 0; J + 1 < Ys.size(); ++J)
        for (size_t I = 0; I + 1 < Xs.size();)
        {
            // A run of cells of one kind along the band.
            const auto Kind = [&](size_t At) {
                return Covers(Tagged, Xs[At], Ys[J], Xs[At + 1], Ys[J + 1])  ? 2
                       : Covers(Keyed, Xs[At], Ys[J], Xs[At + 1], Ys[J + 1]) ? 1
                                                                             : 0;
            };
            const int32 K = Kind(I);
            size_t End = I + 1;
            while (End + 1 < Xs.size() && Kind(End) == K)
                ++End;
            Out[K].push_back({Xs[I], Ys[J], Xs[End], Ys[J + 1]});
            I = End;
        }
}

// Whether a material with cell colours shows its cells' colours at every pixel whose stencil is
// outside CellColourStencils this frame (its static switches are checked by the caller), and
// whether the key stencil's colours are its own; the stencil values read per pixel.
bool CellColoursHold(const FWeightedBlendable& Blendable, bool& bOutKeyOn, uint32& OutPerPixelStencils)
{
    const FMaterialInstance& Material = *Blendable.Material;
    const FMaterialDefinition& D = *Material.GetDefinition();
    float Value = 0.0f;
    if (D.CellColourParameter.IsNone() || Blendable.Weight < 1.0f ||
        !Material.GetScalarParameterValue(D.CellColourParameter, Value) || !(Value >= 1.0f))
        return false;
    OutPerPixelStencils = D.CellColourStencils;
    if (D.CellColourStencilsWhileSet != 0 &&
        (D.CellColourStencilsParameter.IsNone() ||
         !Material.GetScalarParameterValue(D.CellColourStencilsParameter, Value) || Value != 0.0f))
        OutPerPixelStencils |= D.CellColourStencilsWhileSet;
    bOutKeyOn = D.CellColourKeyStencil >= 0 &&
                (D.CellColourKeyParameter.IsNone() || !Material.GetScalarParameterValue(D.CellColourKeyParameter, Value) || Value > 0.5f);
    return true;
}
}

void FOpenGLRenderBackend::SetPostUniforms(FMaterialProgram& Program, const FWeightedBlendable& Blendable, GLuint SceneColor,
                                           const FRenderViewRecord& ViewRecord, double Time)
{
    glUseProgram(Program.Program.Id);
    FGLProgram& P = Program.Program;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, SceneColor);
    P.Set1i("uSceneColor", 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, SceneTarget.Depth);
    P.Set1i("uSceneDepth", 1);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, CustomDepthTarget.Color ? CustomDepthTarget.Color : DefaultTextures[1]);
    P.Set1i("uCustomDepth", 2);
    P.SetMatrix("uInvViewProjection", ViewRecord.Matrices.ViewProjection.Inverse());
    P.Set3f("uCameraPosition", float(ViewRecord.View.Location.X), float(ViewRecord.View.Location.Y),
            float(ViewRecord.View.Location.Z));
    P.Set1f("uTime", float(Time));
    P.Set1f("uBlendWeight", std::min(Blendable.Weight, 1.0f));
    BindMaterialParameters(Program, *Blendable.Material, 4);
}

void FOpenGLRenderBackend::DrawPostMaterial(FMaterialProgram& Program, const FWeightedBlendable& Blendable, GLuint SceneColor,
                                            const FRenderViewRecord& ViewRecord, double Time)
{
    // With a cell pass: the cells into their own target, back to the caller's, then the pixels
    // from the cells' results.
    using GLShaderSources::EPostShader;
    const FMaterialDefinition* Definition = Blendable.Material->GetDefinition();
    FCellGrid Grid;
    FMaterialProgram* Cells = nullptr;
    FMaterialProgram* Pixels = &Program;
    FMaterialProgram* ColourPass = nullptr;
    FMaterialProgram* Expand = nullptr;
    FMaterialProgram* KeyExpand = nullptr;
    std::vector<FCustomDepthRect>& Tagged = TaggedScratch;
    std::vector<FCustomDepthRect>& Keyed = KeyedScratch;   // with the key stencil, its colours on
    GLint Viewport[4] = {0, 0, 0, 0};
    if (Definition->HasCellPass())
    {
        glGetIntegerv(GL_VIEWPORT, Viewport);
        if (MakeCellGrid(*Blendable.Material, Viewport[2], Viewport[3], Grid))
        {
            Cells = GetPostProgram(Definition, EPostShader::Cells);
            uint32 Switches = 0;
            for (size_t I = 0; I < Definition->StaticSwitches.size() && I < 16; ++I)
            {
                float Value = 0.0f;
                if (Blendable.Material->GetScalarParameterValue(Definition->StaticSwitches[I], Value) && Value != 0.0f)
                    Switches |= 1u << I;
            }
            FMaterialProgram* FromCells = Cells ? GetPostProgram(Definition, EPostShader::FromCells, Switches) : nullptr;
            Cells = FromCells ? Cells : nullptr;
            Pixels = FromCells ? FromCells : &Program;
            // Every pixel outside the tagged draws' rectangles shows its cell's colour: worked out
            // once a cell, spread over the cells, and only those rectangles run per pixel. Cells of
            // under three pixels a side cost more to work out twice than they save.
            bool bKeyOn = false;
            uint32 PerPixelStencils = 0;
            if (Cells && Switches == 0 && Grid.CellPixels >= 3.0 && CellColoursHold(Blendable, bKeyOn, PerPixelStencils))
            {
                Tagged.clear();
                Keyed.clear();
                bool bWhole = false;
                for (const FCustomDepthRect& R : CustomDepthRects)
                    if (R.Stencil < 32 && (PerPixelStencils >> R.Stencil & 1u) != 0)
                    {
                        bWhole = bWhole || R.bWhole;
                        Tagged.push_back(R);
                    }
                    else if (bKeyOn && int32(R.Stencil) == Definition->CellColourKeyStencil)
                        Keyed.push_back(R);
                ColourPass = bWhole ? nullptr : GetPostProgram(Definition, EPostShader::CellColours);
                Expand = ColourPass ? GetPostProgram(Definition, EPostShader::Expand) : nullptr;
                KeyExpand = Expand && !Keyed.empty() ? GetPostProgram(Definition, EPostShader::Expand, 1u) : nullptr;
                Expand = !KeyExpand && !Keyed.empty() ? nullptr : Expand;
            }
        }
    }
    if (Cells)
    {
        GLint Fbo = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &Fbo);
        CellTarget.Ensure(Grid.Width, Grid.Height, GL_RGBA32F, false);
        glBindFramebuffer(GL_FRAMEBUFFER, CellTarget.Fbo);
        glViewport(0, 0, Grid.Width, Grid.Height);
        SetPostUniforms(*Cells, Blendable, SceneColor, ViewRecord, Time);
        Cells->Program.Set2f("uCellOrigin", Grid.OriginX, Grid.OriginY);
        DrawFullscreen();
        if (Expand)
        {
            // Stencil 0's colours in the lower grid, the key stencil's in the upper: a pixel then
            // fetches one texel whichever it shows.
            FGLTarget& Colours = CellColourTarget;
            Colours.Ensure(Grid.Width, Grid.Height * 2, GL_RGBA32F, false);
            glBindFramebuffer(GL_FRAMEBUFFER, Colours.Fbo);
            BindCellResults(*ColourPass, Blendable, SceneColor, ViewRecord, Time, CellTarget.Color, Grid.OriginX, Grid.OriginY);
            for (int32 Key = 0; Key < (KeyExpand ? 2 : 1); ++Key)
            {
                glViewport(0, Key * Grid.Height, Grid.Width, Grid.Height);
                ColourPass->Program.Set1f("uCellStencil", Key ? float(Definition->CellColourKeyStencil) : 0.0f);
                ColourPass->Program.Set1f("uCellRow", float(Key * Grid.Height));
                DrawFullscreen();
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(Fbo));
        glViewport(Viewport[0], Viewport[1], Viewport[2], Viewport[3]);
    }
    if (Expand)
    {
        // Custom depth's pixels to the post target's (a pixel of custom depth covers Scale of
        // them, read nearest), a pixel wider each way; then each pixel drawn once, by the cells'
        // colours, the key stencil's or the per-pixel program.
        const int32 W = Viewport[2], H = Viewport[3];
        const double ScaleX = double(W) / std::max(CustomDepthTarget.Width, 1);
        const double ScaleY = double(H) / std::max(CustomDepthTarget.Height, 1);
        const auto ToTarget = [&](const std::vector<FCustomDepthRect>& Rects) {
            std::vector<FPixelRect> Out;
            for (const FCustomDepthRect& R : Rects)
            {
                if (R.bWhole)
                    Out.push_back({0, 0, W, H});
                else
                    Out.push_back({std::clamp(int32(std::floor(R.X0 * ScaleX)) - 1, 0, W),
                                   std::clamp(int32(std::floor(R.Y0 * ScaleY)) - 1, 0, H),
                                   std::clamp(int32(std::ceil(R.X1 * ScaleX)) + 1, 0, W),
                                   std::clamp(int32(std::ceil(R.Y1 * ScaleY)) + 1, 0, H)});
                if (Out.back().X1 <= Out.back().X0 || Out.back().Y1 <= Out.back().Y0)
                    Out.pop_back();
            }
            return Out;
        };
        std::vector<FPixelRect> Parts[3];
        SplitByCover(ToTarget(Keyed), ToTarget(Tagged), W, H, Parts);
        const auto DrawOver = [&](const std::vector<FPixelRect>& Rects) {
            glEnable(GL_SCISSOR_TEST);
            for (const FPixelRect& R : Rects)
            {
                glScissor(Viewport[0] + R.X0, Viewport[1] + R.Y0, R.X1 - R.X0, R.Y1 - R.Y0);
                DrawFullscreen();
            }
            glDisable(GL_SCISSOR_TEST);
        };
        BindCellResults(*Expand, Blendable, SceneColor, ViewRecord, Time, CellColourTarget.Color, Grid.OriginX, Grid.OriginY);
        DrawOver(Parts[0]);
        if (KeyExpand && !Parts[1].empty())
        {
            // Where the key stencil can be, its pixels take the key stencil's cell colours.
            BindCellResults(*KeyExpand, Blendable, SceneColor, ViewRecord, Time, CellColourTarget.Color, Grid.OriginX,
                            Grid.OriginY);
            KeyExpand->Program.Set1f("uKeyStencil", float(Definition->CellColourKeyStencil));
            DrawOver(Parts[1]);
        }
        if (!Parts[2].empty())
        {
            BindCellResults(*Pixels, Blendable, SceneColor, ViewRecord, Time, CellTarget.Color, Grid.OriginX, Grid.OriginY);
            DrawOver(Parts[2]);
        }
        return;
    }
    if (Cells)
        BindCellResults(*Pixels, Blendable, SceneColor, ViewRecord, Time, CellTarget.Color, Grid.OriginX, Grid.OriginY);
    else
        SetPostUniforms(*Pixels, Blendable, SceneColor, ViewRecord, Time);
    DrawFullscreen();
}

void FOpenGLRenderBackend::BindCellResults(FMaterialProgram& Program, const FWeightedBlendable& Blendable, GLuint SceneColor,
                                           const FRenderViewRecord& ViewRecord, double Time, GLuint Results, float OriginX,
                                           float OriginY)
{
    SetPostUniforms(Program, Blendable, SceneColor, ViewRecord, Time);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, Results);
    glActiveTexture(GL_TEXTURE0);
    Program.Program.Set1i("uCells", 3);
    Program.Program.Set2f("uCellOrigin", OriginX, OriginY);
}

void FOpenGLRenderBackend::PostProcess(const FRenderViewRecord& ViewRecord, const FFinalPostProcessSettings& Post,
                                       int32 OutW, int32 OutH, double Time)
{
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    GLuint SceneColor = SceneTarget.Color;
    int32 Ping = 0;

    // Post-process materials on the HDR scene, each reading the previous result.
    bool bAnyAfterTonemap = false;
    for (const FWeightedBlendable& Blendable : Post.Blendables)
    {
        const FMaterialDefinition* Definition = Blendable.Material->GetDefinition();
        if (Definition->PostProcessStage == EPostProcessStage::AfterTonemapping)
        {
            bAnyAfterTonemap = true;
            continue;
        }
        FMaterialProgram* Program = GetPostProgram(Definition);
        if (!Program)
            continue;
        FGLTarget& Dest = PostTargets[Ping];
        Dest.Ensure(SceneTarget.Width, SceneTarget.Height, GL_RGBA16F, false);
        glBindFramebuffer(GL_FRAMEBUFFER, Dest.Fbo);
        glViewport(0, 0, Dest.Width, Dest.Height);
        DrawPostMaterial(*Program, Blendable, SceneColor, ViewRecord, Time);
        SceneColor = Dest.Color;
        Ping ^= 1;
    }

    // Bloom: bright parts at an eighth of the size (cheap on a software rasteriser), blurred,
    // added before tone mapping.
    const bool bBloom = Post.BloomIntensity > 0.0f;
    if (bBloom)
    {
        const int32 BW = std::max(SceneTarget.Width / 8, 1), BH = std::max(SceneTarget.Height / 8, 1);
        BloomTargets[0].Ensure(BW, BH, GL_RGBA16F, false);
        BloomTargets[1].Ensure(BW, BH, GL_RGBA16F, false);
        glViewport(0, 0, BW, BH);
        glBindFramebuffer(GL_FRAMEBUFFER, BloomTargets[0].Fbo);
        glUseProgram(BloomDownProgram.Id);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, SceneColor);
        BloomDownProgram.Set1i("uSource", 0);
        BloomDownProgram.Set2f("uTexel", 2.0f / SceneTarget.Width, 2.0f / SceneTarget.Height);
        BloomDownProgram.Set1f("uThreshold", Post.BloomThreshold);
        BloomDownProgram.Set1f("uExposure", Post.ExposureScale);
        DrawFullscreen();
        glUseProgram(BloomBlurProgram.Id);
        BloomBlurProgram.Set1i("uSource", 0);
        for (int32 Pass = 0; Pass < 2; ++Pass)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, BloomTargets[1 - Pass].Fbo);
            glBindTexture(GL_TEXTURE_2D, BloomTargets[Pass].Color);
            BloomBlurProgram.Set2f("uDirection", Pass == 0 ? 1.0f / BW : 0.0f, Pass == 0 ? 0.0f : 1.0f / BH);
            DrawFullscreen();
        }
    }

    // Eye adaptation: measured and adapted into the other 1 x 1 target, read by the tone map.
    if (Post.bAutoExposure)
    {
        const double Delta = std::clamp(Time - ExposureTime, 0.0, 0.5);
        const int32 Next = ExposureCurrent ^ 1;
        ExposureTargets[0].Ensure(1, 1, GL_RGBA16F, false);
        ExposureTargets[1].Ensure(1, 1, GL_RGBA16F, false);
        glBindFramebuffer(GL_FRAMEBUFFER, ExposureTargets[Next].Fbo);
        glViewport(0, 0, 1, 1);
        glUseProgram(ExposureProgram.Id);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, SceneColor);
        ExposureProgram.Set1i("uSource", 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, ExposureTargets[ExposureCurrent].Color);
        ExposureProgram.Set1i("uPrevious", 1);
        ExposureProgram.Set1f("uShareUp", float(1.0 - std::exp(-std::max(Post.AutoExposureSpeedUp, 0.0f) * Delta)));
        ExposureProgram.Set1f("uShareDown", float(1.0 - std::exp(-std::max(Post.AutoExposureSpeedDown, 0.0f) * Delta)));
        ExposureProgram.Set1f("uReset", bExposureHistory ? 0.0f : 1.0f);
        DrawFullscreen();
        glActiveTexture(GL_TEXTURE0);
        ExposureCurrent = Next;
    }
    bExposureHistory = Post.bAutoExposure;
    ExposureTime = Time;

    // Tone mapping and grading into the display-encoded output, scaled to the output size.
    OutputTarget.Ensure(OutW, OutH, GL_SRGB8_ALPHA8, false);
    glBindFramebuffer(GL_FRAMEBUFFER, OutputTarget.Fbo);
    glViewport(0, 0, OutW, OutH);
    const auto IsOne = [](const FLinearColor& C) { return C.R * C.A == 1.0f && C.G * C.A == 1.0f && C.B * C.A == 1.0f; };
    const int32 Variant = (bBloom ? 1 : 0) | (IsOne(Post.ColorSaturation) ? 0 : 2) | (IsOne(Post.ColorContrast) ? 0 : 4) |
                          (Post.VignetteIntensity > 0.0f ? 8 : 0) |
                          (SceneTarget.Width == OutW && SceneTarget.Height == OutH ? 16 : 0) |
                          (Post.ExposureScale != 1.0f ? 32 : 0) | (IsOne(Post.ColorGain) ? 0 : 64) |
                          (Post.bAutoExposure ? 128 : 0);
    FGLProgram* Tonemap = GetTonemapProgram(Variant);
    if (!Tonemap)
        return;
    glUseProgram(Tonemap->Id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, SceneColor);
    Tonemap->Set1i("uSceneColor", 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, bBloom ? BloomTargets[0].Color : DefaultTextures[1]);
    Tonemap->Set1i("uBloom", 1);
    Tonemap->Set1f("uBloomIntensity", Post.BloomIntensity);
    Tonemap->Set1f("uExposure", Post.ExposureScale);
    Tonemap->SetColor4("uSaturation", Post.ColorSaturation);
    Tonemap->SetColor4("uContrast", Post.ColorContrast);
    Tonemap->SetColor4("uGain", Post.ColorGain);
    Tonemap->Set1f("uVignette", std::clamp(Post.VignetteIntensity, 0.0f, 1.0f));
    if (Post.bAutoExposure)
    {
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, ExposureTargets[ExposureCurrent].Color);
        Tonemap->Set1i("uAdapted", 2);
    }
    glEnable(GL_FRAMEBUFFER_SRGB);
    DrawFullscreen();
    glDisable(GL_FRAMEBUFFER_SRGB);
    glActiveTexture(GL_TEXTURE0);

    // Materials that work on the finished picture: ping-pong through an 8-bit copy.
    if (bAnyAfterTonemap)
    {
        for (const FWeightedBlendable& Blendable : Post.Blendables)
        {
            const FMaterialDefinition* Definition = Blendable.Material->GetDefinition();
            if (Definition->PostProcessStage != EPostProcessStage::AfterTonemapping)
                continue;
            FMaterialProgram* Program = GetPostProgram(Definition);
            if (!Program)
                continue;
            FGLTarget& Copy = PostTargets[0];
            Copy.Ensure(OutW, OutH, GL_RGBA16F, false);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, OutputTarget.Fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, Copy.Fbo);
            glBlitFramebuffer(0, 0, OutW, OutH, 0, 0, OutW, OutH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, OutputTarget.Fbo);
            glViewport(0, 0, OutW, OutH);
            DrawPostMaterial(*Program, Blendable, Copy.Color, ViewRecord, Time);
        }
        glActiveTexture(GL_TEXTURE0);
    }
}

FGLProgram* FOpenGLRenderBackend::GetTonemapProgram(int32 Variant)
{
    FGLProgram& Program = TonemapPrograms[Variant & 255];
    if (!Program.Id)
    {
        FString Header = "#version 330 core\n";
        const char* const Defines[] = {"BLOOM", "SATURATION", "CONTRAST", "VIGNETTE", "SAME_SIZE", "EXPOSURE", "GAIN", "AUTO_EXPOSURE"};
        for (int32 Bit = 0; Bit < 8; ++Bit)
            if (Variant & (1 << Bit))
                Header += Printf("#define %s 1\n", Defines[Bit]);
        Program.Id = LinkProgram(Header + GLShaderSources::TonemapVertexShader, Header + GLShaderSources::TonemapFragmentShader,
                                 "Tonemap");
    }
    return Program.Id ? &Program : nullptr;
}
