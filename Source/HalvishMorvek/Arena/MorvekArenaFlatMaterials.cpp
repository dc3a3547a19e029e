// The side view's card material: a picture pinned to the world and tiled over the card.
#include "Render/MaterialRegistry.h"

namespace
{
using P = FMaterialParameterInfo;

// Tex laid from TexOrigin (its top-left corner, world cm) over TexSize and repeated, tinted, lit
// by SelfLight and see-through by Fade. The Dream's layer material with only what the arena's
// cards use: every fragment of a full-screen card pays for what the body holds.
const FMaterialRegistration ArenaCard([] {
    FMaterialDefinition D;
    D.Path = FName("/Game/MorvekDemo/Art/Arena/Flat/M_MorvekArena_Card");
    D.ShadingModel = EMaterialShadingModel::Unlit;
    D.BlendMode = EMaterialBlendMode::Translucent;
    D.bTwoSided = true;
    D.Parameters = {P::Texture("Tex"),
                    P::Scalar("SelfLight", 1.0f),
                    P::Vector("TexOrigin", FLinearColor(0.0f, 0.0f, 0.0f, 0.0f)),
                    P::Vector("TexSize", FLinearColor(100.0f, 100.0f, 0.0f, 0.0f)),
                    P::Vector("Tint", FLinearColor(1.0f, 1.0f, 1.0f, 1.0f)),
                    P::Scalar("Fade", 1.0f)};
    D.FragmentSource = R"(
uniform sampler2D P_Tex;
uniform float P_SelfLight;
uniform vec4 P_TexOrigin;
uniform vec4 P_TexSize;
uniform vec4 P_Tint;
uniform float P_Fade;
void MaterialMain(inout FMaterialInputs M)
{
    vec2 UV = fract(vec2(M.WorldPosition.x - P_TexOrigin.x, P_TexOrigin.z - M.WorldPosition.z) / max(P_TexSize.xy, vec2(1.0)));
    vec4 C = texture(P_Tex, UV) * P_Tint;
    M.Emissive = C.rgb * max(P_SelfLight, 0.0);
    M.Opacity = C.a * clamp(P_Fade, 0.0, 1.0);
}
)";
    return D;
});
}
