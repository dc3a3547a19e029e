#pragma once
// FMaterialDefinition: a named parent material defined in code. It lists the parameters an
// instance may set (with their defaults) and carries the GLSL that shades it.
//
// Shader contract (the back end wraps the source): the fragment source defines
//     void MaterialMain(inout FMaterialInputs M)
// reading the uniforms of its parameters, named after them with a "P_" prefix
// (vector "Color" -> uniform vec4 P_Color; scalar "Opacity" -> uniform float P_Opacity;
// texture "Tex" -> uniform sampler2D P_Tex; in a mesh material without a vertex source, a
// scalar or vector declared on its own, as "uniform float P_Name;", may reach the fragment stage
// as a flat input under the same name, set once a draw as before), and writing M.BaseColor, M.Emissive, M.Opacity,
// M.Roughness, M.Metallic. Inputs it may read: M.UV, M.VertexColor, M.WorldPosition,
// M.WorldNormal, M.CameraPosition, M.CustomData[6] (instanced meshes), M.Time; and the helper
// SRGBToLinear(vec3). Vertex colours arrive as their bytes / 255, not decoded.
// Post-process materials (PostProcessStage set) run over the whole picture: M.UV is the screen
// position, M.Emissive starts as the scene colour and replaces it (blended by M.Opacity and the
// blendable's weight); they may call SceneColor(uv), SceneDepth(uv) (cm from the camera),
// WorldPositionAt(uv), CustomStencil(uv) and CustomDeviceDepth(uv).
// An optional vertex source defines
//     void MaterialVertex(inout FMaterialVertexInputs V)
// and may move V.LocalPosition / V.LocalNormal before the world transform.
// Parameter names compare without regard to case.

#include "Core/CoreTypes.h"
#include "Core/Math/LinearColor.h"
#include "Core/Name.h"

#include <vector>

enum class EMaterialShadingModel : uint8
{
    Lit,           // lit by the scene's lights, fog and sky ambient
    Unlit,         // emissive only (BaseColor is ignored)
    Translucent,   // lit, alpha-blended by Opacity, drawn after opaque in sort order
    Additive,      // emissive added onto the scene, no depth write
};

enum class EMaterialBlendMode : uint8
{
    Opaque,
    Masked,        // opaque, fragments with Opacity below OpacityMaskClip are discarded
    Translucent,
    Additive,
};

// Where a post-process material runs relative to tone mapping.
enum class EPostProcessStage : uint8
{
    None,               // not a post-process material
    BeforeTonemapping,  // reads and writes linear HDR scene colour
    AfterTonemapping,   // reads and writes the display-encoded picture
};

enum class EMaterialParameterType : uint8 { Scalar, Vector, Texture };

enum class EMaterialDefaultTexture : uint8 { White, Black, FlatNormal };

struct FMaterialParameterInfo
{
    FName Name;
    EMaterialParameterType Type = EMaterialParameterType::Scalar;
    float ScalarDefault = 0.0f;
    FLinearColor VectorDefault = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
    EMaterialDefaultTexture TextureDefault = EMaterialDefaultTexture::White;
    bool bTextureSRGB = true;   // how the default texture is meant to be sampled

    static FMaterialParameterInfo Scalar(FName InName, float Default);
    static FMaterialParameterInfo Vector(FName InName, const FLinearColor& Default);
    static FMaterialParameterInfo Texture(FName InName, EMaterialDefaultTexture Default = EMaterialDefaultTexture::White);
};

struct FMaterialDefinition
{
    FName Path;   // object path without the ".Name" suffix, e.g. "/Engine/BasicShapes/BasicShapeMaterial"
    EMaterialShadingModel ShadingModel = EMaterialShadingModel::Lit;
    EMaterialBlendMode BlendMode = EMaterialBlendMode::Opaque;
    EPostProcessStage PostProcessStage = EPostProcessStage::None;
    bool bTwoSided = false;
    float OpacityMaskClip = 0.333f;
    std::vector<FMaterialParameterInfo> Parameters;   // in declaration order
    FString FragmentSource;                           // defines MaterialMain
    FString VertexSource;                             // optional; defines MaterialVertex
    // Post-process materials with a cell pass: FragmentSource also defines `vec4 CellMain(vec2 Cell)`,
    // which runs first at one texel a cell of a grid over the output whose rows number the
    // CellRowsParameter scalar over the CellSizeParameter scalar (columns in the output's aspect,
    // margins of three cells). Where CELL_RESULTS is defined, MaterialMain reads a cell's result
    // with CellValue(Cell) instead of working it out; without it (the pass does not run for cells
    // under two output pixels) it works everything out per pixel.
    FName CellRowsParameter;
    FName CellSizeParameter;
    // Post-process materials' scalar parameters that leave their code out at 0: the per-pixel
    // program read from a cell pass is built with STATIC_SWITCHES and SWITCH_<Name> for each
    // switch whose value is not 0 (at most 16), so code a switch guards costs nothing while off.
    std::vector<FName> StaticSwitches;
    // Post-process materials that show the scene in cells (with a cell pass or without): the output
    // is SceneCellRowsParameter rows high in cells of SceneCellSizeParameter of them, centred on the
    // picture and moved by the vector SceneCellOffsetParameter (in cells, x right, y down). With
    // r.PostCellScene the 3D scene is drawn at that many pixels a cell where the cells are larger,
    // its pixels centred on the cells' centres. Bit N of FullSizeStencils set: pixels of
    // custom-depth stencil value N (under 32) are shown at their own pixels, not by the cell, so
    // draws with it stay full size.
    FName SceneCellRowsParameter;
    FName SceneCellSizeParameter;
    FName SceneCellOffsetParameter;
    uint32 FullSizeStencils = 0;
    // Post materials with a cell pass whose picture, outside a few stencil values, is a function of
    // the cell alone: with every static switch off, the blendable at full weight and the scalar
    // CellColourParameter at least 1, a pixel whose custom-depth stencil has no bit in
    // CellColourStencils (nor in CellColourStencilsWhileSet while the scalar
    // CellColourStencilsParameter is not 0) shows its cell's colour as worked out for stencil 0, or for
    // CellColourKeyStencil (under 32; negative: none) at pixels of that stencil while the scalar
    // CellColourKeyParameter is above 0.5 (None: always; else it is untagged). FragmentSource
    // then also defines `vec2 CellOfUV(vec2 UV)` (the cell MaterialMain reads at M.UV, by the same
    // code) and `vec2 CellCentreUV(vec2 Cell)`. Such a frame works out each cell's colours once
    // (MaterialMain at the cell's centre), spreads them over the cells' pixels and runs the
    // per-pixel program only over the screen rectangles of the custom-depth draws with those
    // stencil values.
    FName CellColourParameter;
    uint32 CellColourStencils = 0;
    uint32 CellColourStencilsWhileSet = 0;
    FName CellColourStencilsParameter;
    int32 CellColourKeyStencil = -1;
    FName CellColourKeyParameter;
    [[nodiscard]] bool HasCellPass() const { return !CellRowsParameter.IsNone() && !CellSizeParameter.IsNone(); }

    // The asset's short name: the last path segment ("BasicShapeMaterial").
    [[nodiscard]] FString GetName() const;
    [[nodiscard]] const FMaterialParameterInfo* FindParameter(FName Name, EMaterialParameterType Type) const;
    [[nodiscard]] bool IsTranslucent() const
    {
        return BlendMode == EMaterialBlendMode::Translucent || BlendMode == EMaterialBlendMode::Additive;
    }
    // Whether a depth pass must run the material's body: it masks or discards fragments.
    [[nodiscard]] bool DepthNeedsBody() const
    {
        return BlendMode == EMaterialBlendMode::Masked || FragmentSource.find("discard") != FString::npos;
    }
};
