// The credits' packaged parent material for the four-dimensional objects (the shader contract is
// in Render/MaterialDefinition.h).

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
}
