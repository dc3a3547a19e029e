// The credits' packaged parent materials: the four-dimensional objects and the words' letter cards
// (the shader contract is in Render/MaterialDefinition.h).

#include "Render/MaterialRegistry.h"

namespace
{
// Glowing lines and panes from vertex colours: RGB the colour, alpha the square root of the
// brightness (so the bytes keep the dim end), added onto the scene from both sides.
const FMaterialRegistration CreditsHyper([] {
    FMaterialDefinition D;
    D.Path = FName("/Game/MorvekDemo/Art/Credits/M_MorvekCredits_Hyper");
    D.ShadingModel = EMaterialShadingModel::Additive;
    D.BlendMode = EMaterialBlendMode::Additive;
    D.bTwoSided = true;
    D.Parameters = {FMaterialParameterInfo::Scalar("Intensity", 0.7f)};
    D.FragmentSource = R"(
uniform float P_Intensity;
void MaterialMain(inout FMaterialInputs M)
{
    float Brightness = M.VertexColor.a * M.VertexColor.a;
    M.Emissive = SRGBToLinear(M.VertexColor.rgb) * Brightness * max(P_Intensity, 0.0);
    M.Opacity = 1.0;
}
)";
    return D;
});

// A letter card: the rectangle UVRect (u, v, du, dv in shares, v down from the top) of Sheet,
// read texel by texel so the pixel art stays crisp, tinted and lit from within by Brightness;
// clear texels are cut out, and the card reads from both sides as it tumbles.
const FMaterialRegistration BreakoutLetter([] {
    FMaterialDefinition D;
    D.Path = FName("/Game/MorvekDemo/Art/Breakout/M_MorvekBreakout_Letter");
    D.ShadingModel = EMaterialShadingModel::Unlit;
    D.BlendMode = EMaterialBlendMode::Masked;
    D.bTwoSided = true;
    D.OpacityMaskClip = 0.5f;
    D.Parameters = {FMaterialParameterInfo::Texture("Sheet", EMaterialDefaultTexture::Black),
                    FMaterialParameterInfo::Vector("UVRect", FLinearColor(0.0f, 0.0f, 1.0f, 1.0f)),
                    FMaterialParameterInfo::Vector("Tint", FLinearColor(1.0f, 1.0f, 1.0f, 1.0f)),
                    FMaterialParameterInfo::Scalar("Brightness", 1.0f)};
    D.FragmentSource = R"(
uniform sampler2D P_Sheet;
uniform vec4 P_UVRect;
uniform vec4 P_Tint;
uniform float P_Brightness;
void MaterialMain(inout FMaterialInputs M)
{
    vec2 Size = vec2(max(textureSize(P_Sheet, 0), ivec2(1)));
    vec2 Texel = floor((P_UVRect.xy + clamp(M.UV, 0.0, 0.9999) * P_UVRect.zw) * Size);
    vec4 C = textureLod(P_Sheet, (Texel + 0.5) / Size, 0.0);
    M.Emissive = C.rgb * P_Tint.rgb * max(P_Brightness, 0.0);
    M.Opacity = C.a;
}
)";
    return D;
});
}
