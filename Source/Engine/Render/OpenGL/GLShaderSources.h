#pragma once
// GLSL of the OpenGL back end: the frame around each material's MaterialMain (see
// MaterialDefinition.h), the sky, post-process and overlay programs. GLSL 3.30 core.

#include "Core/CoreTypes.h"

struct FMaterialDefinition;

namespace GLShaderSources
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
    // Each draw uploads only local lights that share a lighting channel with it: no channel test
    // per fragment.
    bool bLocalChannelsPicked = false;
    // Every local light falls off by the inverse square: the exponent falloff is left out.
    bool bLocalInverseSquare = false;

    [[nodiscard]] uint32 Key() const
    {
        return uint32(NumDirectionalLights) | (uint32(NumLocalLights) << 5) | (bFog ? 1u << 10 : 0u) |
               (bShadow ? 1u << 11 : 0u) | (bAmbient ? 1u << 12 : 0u) | (bLocalChannelsPicked ? 1u << 13 : 0u) |
               (bLocalInverseSquare ? 1u << 14 : 0u);
    }
};

// Vertex and fragment source for a mesh material. bCustomDepth / bDepthOnly: the variant for
// custom depth and shadow maps, which writes depth (and the stencil value) instead of shading.
// bSkinned: the variant for skinned meshes, which moves each vertex by its four bones' palette
// matrices (uBones, three rows each) before the material's vertex stage and the world transform.
// MaxVaryingComponents: the driver's limit on what a vertex stage hands its fragment stage
// (GL_MAX_VARYING_COMPONENTS). What fits of the material's scalar and vector parameters beside
// the engine's own outputs reaches the fragment stage as flat inputs the vertex stage writes from
// their uniforms, in the order the material lists them; the rest, textures, and every parameter
// of a material with its own vertex source stay uniforms. 0 keeps every one a uniform. A vertex
// stage and its fragment stage take the same value.
FString MakeMeshVertexShader(const FMaterialDefinition& Material, bool bDepthOnly, bool bSkinned = false,
                             int32 MaxVaryingComponents = 0);
FString MakeMeshFragmentShader(const FMaterialDefinition& Material, bool bCustomDepth, const FMeshShaderOptions& Options,
                               int32 MaxVaryingComponents = 0);
// Depth passes of opaque materials whose body does not decide coverage: no material code at all.
extern const char* const DepthOnlyFragmentShader;
// A post-process material's programs (see FMaterialDefinition::HasCellPass): the whole material
// per pixel, its cell pass over the cell grid's target, or the material per pixel reading the cell
// pass's results (CELL_RESULTS defined), so no pixel runs the per-cell work. With
// CellColourParameter: FromCells at each cell's centre for a stencil value (uCellStencil) into a
// cell target (CellColours; uCellRow: the target row it writes the grid's first row to), and the
// pixels of each cell given that texel (Expand) from a target of two grids stacked, stencil 0's
// below (Switches 1: the key stencil's pixels from the upper grid, uKeyStencil).
enum class EPostShader : uint8
{
    Plain,
    Cells,
    FromCells,
    CellColours,
    Expand,
};
// Switches: bit I set for StaticSwitches[I] on (FromCells only), or Expand's variant.
FString MakePostProcessFragmentShader(const FMaterialDefinition& Material, EPostShader Kind = EPostShader::Plain, uint32 Switches = 0);

extern const char* const FullscreenVertexShader;
extern const char* const SkyFragmentShader;
// The tone map's stages, without #version: variants prepend the same defines to both.
extern const char* const TonemapVertexShader;
extern const char* const TonemapFragmentShader;
// Measures the scene's mean luminance into a 1 x 1 target and adapts toward it.
extern const char* const ExposureFragmentShader;
extern const char* const BloomDownFragmentShader;
extern const char* const BloomBlurFragmentShader;
extern const char* const CellSceneUpscaleFragmentShader;
extern const char* const FadeFragmentShader;
extern const char* const OverlayVertexShader;
extern const char* const OverlayFragmentShader;   // without #version: variants prepend defines
}
