// The 2D overlays over the finished picture, the camera fade over both, and reading the output
// back into a picture.
#include "Render/OpenGL/GLRenderBackend.h"

#include "Image/Image.h"
#include "Render/OverlayDrawList.h"
#include "Render/SceneView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Draws straight into the output target: batched 2D triangles and a full-screen camera fade, and
// copies that target into CPU memory. PostProcess sizes and fills the target, so it has to run
// first. Both drawing methods blend over the stored colour and keep the stored alpha. Overlay
// batches pick a shader variant that GetOverlayProgram builds on first use and caches.
void FOpenGLRenderBackend::DrawFade(const FSceneView& View, int32 Width, int32 Height)
{
    // std::clamp lets NaN through and NaN fails the test below, so a non-finite amount, infinity
    // included, counts as no fade.
    const float Amount = std::isfinite(View.FadeAmount) ? std::clamp(View.FadeAmount, 0.0f, 1.0f) : 0.0f;
    if (Amount <= 0.0f)
        return;
    // Blended in display-encoded values, so a fade looks even and amount 1 is the colour exactly.
    const FColor Encoded = FLinearColor(View.FadeColor.R, View.FadeColor.G, View.FadeColor.B, 1.0f).ToFColor(true);
    glBindFramebuffer(GL_FRAMEBUFFER, OutputTarget.Fbo);
    glViewport(0, 0, Width, Height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    // The colour is already encoded; with this on, the sRGB target would encode it again and blend
    // in linear values.
    glDisable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_BLEND);
    // At amount 0.25 a black fade takes a stored 200 to 150.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glUseProgram(FadeProgram.Id);
    FadeProgram.Set4f("uColor", Encoded.R / 255.0f, Encoded.G / 255.0f, Encoded.B / 255.0f, Amount);
    DrawFullscreen();
    glDisable(GL_BLEND);
}

void FOpenGLRenderBackend::DrawOverlays(const FOverlayDrawList& Overlays, int32 Width, int32 Height)
{
    if (Overlays.IsEmpty())
        return;
    const std::vector<FOverlayBatch>& Batches = Overlays.GetBatches();
    const std::vector<uint32>& Indices = Overlays.GetIndices();
    const std::vector<FOverlayVertex>& Vertices = Overlays.GetVertices();
    glBindFramebuffer(GL_FRAMEBUFFER, OutputTarget.Fbo);
    glViewport(0, 0, Width, Height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // The vertex array records the element buffer binding, so it is bound before OverlayIbo.
    glBindVertexArray(OverlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, OverlayVbo);
    glBufferData(GL_ARRAY_BUFFER, Vertices.size() * sizeof(FOverlayVertex), Vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, OverlayIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, Indices.size() * sizeof(uint32), Indices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    FGLProgram* CurrentProgram = nullptr;
    // List order is draw order: later batches blend over earlier ones.
    for (const FOverlayBatch& Batch : Batches)
    {
        const FOverlayBatchKey& Key = Batch.Key;
        switch (Key.Blend)
        {
        case EOverlayBlend::Alpha: glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE); break;
        case EOverlayBlend::Additive: glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE); break;
        case EOverlayBlend::Premultiplied: glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE); break;
        }
        if (Key.bClip)
        {
            // With Height 720, a clip at Y 10 that is 100 high starts at row 610. Negative sizes
            // become 0, which draws nothing, since glScissor rejects them.
            glEnable(GL_SCISSOR_TEST);
            // Scissor rectangles count from the bottom row.
            glScissor(Key.Clip.X, Height - (Key.Clip.Y + Key.Clip.Height), std::max(Key.Clip.Width, 0),
                      std::max(Key.Clip.Height, 0));
        }
        else
            glDisable(GL_SCISSOR_TEST);
        bool bLinear = false;
        const bool bTextured = Key.Texture.IsValid();
        const GLuint Texture = ResolveTexture(Key.Texture, EMaterialDefaultTexture::White, &bLinear);
        // Untextured batches share variant 0 whatever their other flags; a textured, linear one
        // that ignores alpha gets 1 + 2 + 4 = 7.
        const int32 Variant = bTextured ? (1 | (bLinear ? 2 : 0) | (Key.bIgnoreTextureAlpha ? 4 : 0)) : 0;
        FGLProgram* Program = GetOverlayProgram(Variant);
        if (!Program)
            continue;
        if (Program != CurrentProgram)
        {
            glUseProgram(Program->Id);
            Program->Set2f("uTargetSize", float(Width), float(Height));
            Program->Set1i("uTexture", 0);
            CurrentProgram = Program;
        }
        glBindTexture(GL_TEXTURE_2D, Texture);
        // The last argument is a byte offset into the bound index buffer: first index 6 gives 24.
        glDrawElements(GL_TRIANGLES, GLsizei(Batch.NumIndices), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(uintptr_t(Batch.FirstIndex) * sizeof(uint32)));
        ++DrawCalls;
        Triangles += Batch.NumIndices / 3;
    }
    // The last batch may have left its clip on, which would cut later draws.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

FGLProgram* FOpenGLRenderBackend::GetOverlayProgram(int32 Variant)
{
    FGLProgram& Program = OverlayPrograms[Variant & 7];
    // An id still 0 after linking makes the next call try again.
    if (!Program.Id)
    {
        // GLSL wants the version line ahead of the defines.
        FString Source = "#version 330 core\n";
        if (Variant & 1)
            Source += "#define HAS_TEXTURE 1\n";
        if (Variant & 2)
            Source += "#define ENCODE_TEXTURE 1\n";
        if (Variant & 4)
            Source += "#define IGNORE_TEXTURE_ALPHA 1\n";
        Source += GLShaderSources::OverlayFragmentShader;
        Program.Id = LinkProgram(GLShaderSources::OverlayVertexShader, Source, "Overlay");
    }
    return Program.Id ? &Program : nullptr;
}

void FOpenGLRenderBackend::ReadOutput(FImage& Out)
{
    const int32 W = OutputTarget.Width, H = OutputTarget.Height;
    Out = FImage(W, H);
    std::vector<uint8> Rows(size_t(W) * H * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, OutputTarget.Fbo);
    // Rows of W * 4 bytes then carry no padding; an alignment of 8 would pad odd widths and
    // overrun Rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, W, H, GL_BGRA, GL_UNSIGNED_BYTE, Rows.data());
    // GL rows count from the bottom; pictures store the top row first.
    const size_t Pitch = size_t(W) * 4;
    // With H = 3, picture row 0 comes from GL row 2.
    for (int32 Y = 0; Y < H; ++Y)
        std::memcpy(&Out.Pixels[size_t(Y) * Pitch], &Rows[size_t(H - 1 - Y) * Pitch], Pitch);
}
