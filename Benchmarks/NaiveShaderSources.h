#pragma once
// The OpenGL back end's GLSL as it stood when BM_BossArena_Naive was frozen: the naive arena copy
// compiles these, so a later change to the engine's programs shows in the pair instead of
// speeding up both sides. Not for the engine; do not update it to follow the renderer.

#include "Core/CoreTypes.h"

struct FMaterialDefinition;

namespace NaiveShaderSources
{
inline constexpr int32 MaxLights = 16;

// What a view needs of a mesh program, fixed at compile time: a software rasteriser pays for
// every branch on a uniform per pixel.
struct FMeshShaderOptions
{
    int32 NumDirectionalLights = 0;   // uploaded first; the shadowed one (if any) at index 0
    int32 NumLocalLights = 0;         // points and spots after them
    bool bFog = false;
    bool bShadow = false;
    bool bAmbient = false;            // the sky light's ambient (adds nothing without one)

    [[nodiscard]] uint32 Key() const
    {
        return uint32(NumDirectionalLights) | (uint32(NumLocalLights) << 5) | (bFog ? 1u << 10 : 0u) |
               (bShadow ? 1u << 11 : 0u) | (bAmbient ? 1u << 12 : 0u);
    }
};

// Vertex and fragment source for a mesh material. bCustomDepth / bDepthOnly: the variant for
// custom depth and shadow maps, which writes depth (and the stencil value) instead of shading.
// bSkinned: the variant for skinned meshes, which moves each vertex by its four bones' palette
// matrices (uBones, three rows each) before the material's vertex stage and the world transform.
FString MakeMeshVertexShader(const FMaterialDefinition& Material, bool bDepthOnly, bool bSkinned = false);
FString MakeMeshFragmentShader(const FMaterialDefinition& Material, bool bCustomDepth, const FMeshShaderOptions& Options);
// A post-process material drawn over the whole target.
FString MakePostProcessFragmentShader(const FMaterialDefinition& Material);

extern const char* const FullscreenVertexShader;
extern const char* const SkyFragmentShader;
extern const char* const TonemapFragmentShader;   // without #version: variants prepend defines
// Measures the scene's mean luminance into a 1 x 1 target and adapts toward it.
extern const char* const ExposureFragmentShader;
extern const char* const BloomDownFragmentShader;
extern const char* const BloomBlurFragmentShader;
extern const char* const CopyFragmentShader;
extern const char* const FadeFragmentShader;
extern const char* const OverlayVertexShader;
extern const char* const OverlayFragmentShader;   // without #version: variants prepend defines
}
