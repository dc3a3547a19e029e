// The attack telegraph and reflection materials: glowing, see-through colour for warning shapes,
// attack targets and the cut seam. "Color" is the glow (RGB may exceed 1), "Opacity" its coverage.

#include "Render/MaterialRegistry.h"

namespace
{
// The reflection variant brightens toward grazing angles, so a glint reads as a sheen.
FMaterialDefinition MakeAttackMaterial(const char* Path, bool bSheen)
{
    FMaterialDefinition D;
    D.Path = FName(Path);
    D.ShadingModel = EMaterialShadingModel::Unlit;
    D.BlendMode = EMaterialBlendMode::Translucent;
    D.bTwoSided = true;
    D.Parameters = {FMaterialParameterInfo::Vector("Color", FLinearColor(1.0f, 0.45f, 0.2f, 1.0f)),
                    FMaterialParameterInfo::Scalar("Opacity", 0.6f)};
    D.FragmentSource = FString(R"(
uniform vec4 P_Color;
uniform float P_Opacity;
void MaterialMain(inout FMaterialInputs M)
{
    float Sheen = 1.0;
)") + (bSheen ? "    Sheen = 0.6 + 0.8 * pow(1.0 - abs(dot(normalize(M.WorldNormal), normalize(M.CameraPosition - M.WorldPosition))), 2.0);\n" : "") +
                       R"(    M.Emissive = P_Color.rgb * Sheen;
    M.Opacity = clamp(P_Opacity, 0.0, 1.0);
}
)";
    return D;
}

const FMaterialRegistration Telegraph([] { return MakeAttackMaterial("/Game/MorvekDemo/Materials/M_MorvekAttackTelegraph", false); });
const FMaterialRegistration Reflection([] { return MakeAttackMaterial("/Game/MorvekDemo/Materials/M_MorvekAttackReflection", true); });
}
