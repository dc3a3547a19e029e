// The dream level's four parent materials. The pictures are mapped in world space (one texel per
// dream pixel) rather than on the meshes' UVs, so a plane can be moved and scaled to fit the side
// camera while its art stays on the 4 cm grid. Parameters and their meaning: Dream/MorvekDreamScene.h.

#include "Render/MaterialRegistry.h"

namespace
{
using P = FMaterialParameterInfo;
const FLinearColor White(1.0f, 1.0f, 1.0f, 1.0f);
const FLinearColor Zero(0.0f, 0.0f, 0.0f, 0.0f);

// The level's solid cells: the terrain picture on the front faces, the fill art (tinted by the
// fill set) on the tops and sides. Fade is how far the view has turned to 3D.
const FMaterialRegistration DreamBlock([] {
    FMaterialDefinition D;
    D.Path = FName("/Game/MorvekDemo/Dream/M_Dream_Block");
    D.Parameters = {P::Vector("Origin", Zero),      P::Scalar("CmPerPx", 4.0f),   P::Vector("MapSize", FLinearColor(1, 1, 0, 0)),
                    P::Texture("Terrain"),          P::Texture("Fill"),           P::Scalar("TopIndex", 0.0f),
                    P::Scalar("SideIndex", 0.0f),   P::Scalar("FillCount", 1.0f), P::Scalar("SelfLight", 0.55f),
                    P::Scalar("Fade", 0.0f),        P::Scalar("Invert", 1.0f)};
    D.FragmentSource = R"(
uniform vec4 P_Origin;
uniform float P_CmPerPx;
uniform vec4 P_MapSize;
uniform sampler2D P_Terrain;
uniform sampler2D P_Fill;
uniform float P_TopIndex;
uniform float P_SideIndex;
uniform float P_FillCount;
uniform float P_SelfLight;
uniform float P_Fade;
uniform float P_Invert;
void MaterialMain(inout FMaterialInputs M)
{
    vec2 Px = vec2(M.WorldPosition.x - P_Origin.x, mix(M.WorldPosition.z - P_Origin.z, P_Origin.z - M.WorldPosition.z, P_Invert))
              / max(P_CmPerPx, 0.01);
    vec2 MapUV = Px / max(P_MapSize.xy, vec2(1.0));
    vec3 N = normalize(M.WorldNormal);
    vec3 Front = texture(P_Terrain, MapUV).rgb;
    // Tops and sides repeat the fill art every 16 pixels; each fill set is one column of it.
    float Sets = max(P_FillCount, 1.0);
    float Index = abs(N.z) > 0.5 ? P_TopIndex : P_SideIndex;
    vec2 Along = abs(N.z) > 0.5 ? vec2(Px.x, M.WorldPosition.y / P_CmPerPx) : vec2(M.WorldPosition.y / P_CmPerPx, Px.y);
    vec2 FillUV = vec2((fract(Along.x / 16.0) + clamp(Index, 0.0, Sets - 1.0)) / Sets, fract(Along.y / 16.0));
    vec3 Side = texture(P_Fill, FillUV).rgb * Front * (abs(N.z) > 0.5 ? 1.1 : 0.7);
    vec3 C = abs(N.y) > 0.5 ? Front : Side;
    M.BaseColor = C;
    M.Emissive = C * max(P_SelfLight, 0.0) * mix(0.6, 1.0, clamp(P_Fade, 0.0, 1.0));
    M.Roughness = 0.9;
}
)";
    return D;
});

// A picture plane: Tex laid from TexOrigin (its top-left corner, world cm) over TexSize, tinted,
// see-through by Fade. Foreground pieces thin out near the player (NearFade, NearLow, NearBox)
// so they never hide him.
const FMaterialRegistration DreamLayer([] {
    FMaterialDefinition D;
    D.Path = FName("/Game/MorvekDemo/Dream/M_Dream_Layer");
    D.ShadingModel = EMaterialShadingModel::Unlit;
    D.BlendMode = EMaterialBlendMode::Translucent;
    D.bTwoSided = true;
    D.Parameters = {P::Texture("Tex"),
                    P::Scalar("SelfLight", 1.0f),
                    P::Vector("TexOrigin", Zero),
                    P::Vector("TexSize", FLinearColor(100, 100, 0, 0)),
                    P::Vector("Tint", White),
                    P::Scalar("Fade", 1.0f),
                    P::Scalar("NearFade", 0.0f),
                    P::Scalar("NearLow", 0.28f),
                    P::Vector("NearBox", FLinearColor(28, 84, 112, 0)),
                    P::Vector("PlayerPos", FLinearColor(0, 0, -100000, 0)),
                    P::Scalar("Repeat", 0.0f)};
    D.FragmentSource = R"(
uniform sampler2D P_Tex;
uniform float P_Repeat;
uniform float P_SelfLight;
uniform vec4 P_TexOrigin;
uniform vec4 P_TexSize;
uniform vec4 P_Tint;
uniform float P_Fade;
uniform float P_NearFade;
uniform float P_NearLow;
uniform vec4 P_NearBox;
uniform vec4 P_PlayerPos;
void MaterialMain(inout FMaterialInputs M)
{
    vec2 UV = vec2(M.WorldPosition.x - P_TexOrigin.x, P_TexOrigin.z - M.WorldPosition.z) / max(P_TexSize.xy, vec2(1.0));
    // Repeat above 0.5 tiles the picture over the whole card; else the card shows it once.
    if (P_Repeat > 0.5)
        UV = fract(UV);
    else if (UV.x < 0.0 || UV.y < 0.0 || UV.x > 1.0 || UV.y > 1.0)
        discard;
    vec4 C = texture(P_Tex, UV) * P_Tint;
    float A = C.a * clamp(P_Fade, 0.0, 1.0);
    // NearBox: half width, height above the feet and fade margin of the player's box, in cm.
    vec2 D = abs(vec2(M.WorldPosition.x - P_PlayerPos.x, M.WorldPosition.z - P_PlayerPos.z - P_NearBox.y * 0.5));
    vec2 Half = vec2(P_NearBox.x, P_NearBox.y * 0.5);
    float Out = clamp(max(D.x - Half.x, D.y - Half.y) / max(P_NearBox.z, 1.0), 0.0, 1.0);
    A *= mix(1.0, mix(P_NearLow, 1.0, Out), clamp(P_NearFade, 0.0, 1.0));
    M.Emissive = C.rgb * max(P_SelfLight, 0.0);
    M.Opacity = A;
}
)";
    return D;
});

// Light shapes over the level, added onto it; Strength follows the side view.
const FMaterialRegistration DreamLight([] {
    FMaterialDefinition D;
    D.Path = FName("/Game/MorvekDemo/Dream/M_Dream_Light");
    D.ShadingModel = EMaterialShadingModel::Additive;
    D.bTwoSided = true;
    D.Parameters = {P::Texture("Tex", EMaterialDefaultTexture::Black), P::Vector("TexOrigin", Zero),
                    P::Vector("TexSize", FLinearColor(100, 100, 0, 0)), P::Scalar("Strength", 1.0f)};
    D.FragmentSource = R"(
uniform sampler2D P_Tex;
uniform vec4 P_TexOrigin;
uniform vec4 P_TexSize;
uniform float P_Strength;
void MaterialMain(inout FMaterialInputs M)
{
    vec2 UV = vec2(M.WorldPosition.x - P_TexOrigin.x, P_TexOrigin.z - M.WorldPosition.z) / max(P_TexSize.xy, vec2(1.0));
    if (UV.x < 0.0 || UV.y < 0.0 || UV.x > 1.0 || UV.y > 1.0)
        discard;
    vec4 C = texture(P_Tex, UV);
    M.Emissive = C.rgb * C.a * clamp(P_Strength, 0.0, 1.0);
}
)";
    return D;
});

// The dream's vignette over the whole picture: the picture's darkness toward the edges, breathing
// slowly unless Motion is 0; Vis fades it in and out.
const FMaterialRegistration DreamVignette([] {
    FMaterialDefinition D;
    D.Path = FName("/Game/MorvekDemo/Dream/M_Dream_Vignette");
    D.ShadingModel = EMaterialShadingModel::Unlit;
    D.PostProcessStage = EPostProcessStage::AfterTonemapping;
    D.Parameters = {P::Texture("Tex"), P::Vector("ImageSize", FLinearColor(1, 1, 0, 0)), P::Scalar("Vis", 0.0f),
                    P::Scalar("T", 0.0f), P::Scalar("Motion", 1.0f)};
    D.FragmentSource = R"(
uniform sampler2D P_Tex;
uniform vec4 P_ImageSize;
uniform float P_Vis;
uniform float P_T;
uniform float P_Motion;
void MaterialMain(inout FMaterialInputs M)
{
    vec3 Scene = M.Emissive;
    vec2 C = M.UV - vec2(0.5);
    float Breath = 1.0 + 0.04 * sin(P_T * 0.8) * clamp(P_Motion, 0.0, 1.0);
    float Edge = smoothstep(0.35, 0.85, length(C * vec2(1.0, 0.75)) * 1.2 * Breath);
    float Picture = texture(P_Tex, M.UV).r;
    float Dark = clamp(Edge * 0.75 * mix(1.0, Picture, step(2.0, P_ImageSize.x)), 0.0, 1.0);
    M.Emissive = Scene * (1.0 - Dark * clamp(P_Vis, 0.0, 1.0));
    M.Opacity = 1.0;
}
)";
    return D;
});
}
