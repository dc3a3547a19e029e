#pragma once
// GLSL of the OpenGL back end: the frame around each material's MaterialMain (see
// MaterialDefinition.h), the sky, post-process and overlay programs. GLSL 3.30 core.

#include "Core/CoreTypes.h"

struct FMaterialDefinition;

namespace GLShaderSources
{
inline constexpr int32 MaxLights = 16;

// Vertex and fragment source for a mesh material. bCustomDepth / bDepthOnly: the variant for
// custom depth and shadow maps, which writes depth (and the stencil value) instead of shading.
FString MakeMeshVertexShader(const FMaterialDefinition& Material, bool bDepthOnly);
FString MakeMeshFragmentShader(const FMaterialDefinition& Material, bool bCustomDepth);
// A post-process material drawn over the whole target.
FString MakePostProcessFragmentShader(const FMaterialDefinition& Material);

extern const char* const FullscreenVertexShader;
extern const char* const SkyFragmentShader;
extern const char* const TonemapFragmentShader;
extern const char* const BloomDownFragmentShader;
extern const char* const BloomBlurFragmentShader;
extern const char* const CopyFragmentShader;
extern const char* const OverlayVertexShader;
extern const char* const OverlayFragmentShader;   // without #version: variants prepend defines
}
