// The engine's own parent materials. Each is one registration: parameters with defaults and the
// GLSL of MaterialMain (see MaterialDefinition.h for the shader contract).

#include "Render/MaterialRegistry.h"

namespace
{
const FLinearColor White(1.0f, 1.0f, 1.0f, 1.0f);

const FMaterialRegistration DefaultMaterial([] {
    FMaterialDefinition D;
    D.Path = FName("/Engine/EngineMaterials/DefaultMaterial");
    D.FragmentSource = R"(
void MaterialMain(inout FMaterialInputs M)
{
    M.BaseColor = vec3(0.5) * M.VertexColor.rgb;
}
)";
    return D;
});

// The basic shapes' material: a flat lit colour, Color times Tint.
const FMaterialRegistration BasicShapeMaterial([] {
    FMaterialDefinition D;
    D.Path = FName("/Engine/BasicShapes/BasicShapeMaterial");
    D.Parameters = {FMaterialParameterInfo::Vector("Color", White), FMaterialParameterInfo::Vector("Tint", White)};
    D.FragmentSource = R"(
uniform vec4 P_Color;
uniform vec4 P_Tint;
void MaterialMain(inout FMaterialInputs M)
{
    M.BaseColor = P_Color.rgb * P_Tint.rgb * M.VertexColor.rgb;
    M.Roughness = 0.6;
}
)";
    return D;
});

// World-space text (text render primitives): glyph quads sampling a font atlas's coverage in
// alpha, coloured by the vertex colour (the text colour as sRGB bytes), unlit and two-sided so a
// mirrored sign still shows.
const FMaterialRegistration DefaultTextMaterial([] {
    FMaterialDefinition D;
    D.Path = FName("/Engine/EngineMaterials/DefaultTextMaterialOpaque");
    D.ShadingModel = EMaterialShadingModel::Unlit;
    D.BlendMode = EMaterialBlendMode::Masked;
    D.bTwoSided = true;
    D.OpacityMaskClip = 0.5f;
    D.Parameters = {FMaterialParameterInfo::Texture("Font", EMaterialDefaultTexture::White)};
    D.FragmentSource = R"(
uniform sampler2D P_Font;
void MaterialMain(inout FMaterialInputs M)
{
    M.Emissive = SRGBToLinear(M.VertexColor.rgb);
    M.Opacity = texture(P_Font, M.UV).a * M.VertexColor.a;
}
)";
    return D;
});

// Shows a texture as light (a render target on a mirror's glass, for one); unaffected by lights.
const FMaterialRegistration EmissiveTexturedMaterial([] {
    FMaterialDefinition D;
    D.Path = FName("/Engine/EngineMaterials/EmissiveTexturedMaterial");
    D.ShadingModel = EMaterialShadingModel::Unlit;
    D.Parameters = {FMaterialParameterInfo::Texture("Texture", EMaterialDefaultTexture::Black)};
    D.FragmentSource = R"(
uniform sampler2D P_Texture;
void MaterialMain(inout FMaterialInputs M)
{
    M.Emissive = texture(P_Texture, M.UV).rgb;
}
)";
    return D;
});
}
