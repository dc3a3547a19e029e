// The breakout stage's packaged materials, defined in code: the crab's faceted crystal, the glass
// shells round the small worlds, the gold of their orbit rings and the space fog. Parameter names
// are the ones the stage sets; the rest keep their defaults.

#include "Render/MaterialRegistry.h"

namespace
{
using P = FMaterialParameterInfo;

FMaterialDefinition Make(const char* Name, EMaterialShadingModel Model, std::vector<FMaterialParameterInfo> Parameters, const char* Fragment)
{
    FMaterialDefinition D;
    D.Path = FName(FString("/Game/MorvekDemo/Art/Breakout/") + Name);
    D.ShadingModel = Model;
    D.Parameters = std::move(Parameters);
    D.FragmentSource = Fragment;
    return D;
}

// Crystal: the surface is cut into CellSize (cm) cells in world space, each a facet of its own
// shade between ColorA and ColorB; the triangles' own flat normals add the cut edges. The facets
// glow by Glow and a rim light in RimColor rises toward the silhouette. BaseTexture (the crab's
// own picture, when it has one) tints the facets faintly.
const FMaterialRegistration Crystal([] {
    return Make("M_MorvekBreakout_Crystal", EMaterialShadingModel::Lit,
                {P::Texture("BaseTexture", EMaterialDefaultTexture::White), P::Scalar("CellSize", 95.0f), P::Scalar("Glow", 0.75f),
                 P::Vector("ColorA", FLinearColor(0.07f, 0.01f, 0.22f, 1.0f)), P::Vector("ColorB", FLinearColor(0.42f, 0.10f, 0.80f, 1.0f)),
                 P::Vector("RimColor", FLinearColor(0.62f, 0.38f, 1.0f, 1.0f))},
                R"(
uniform sampler2D P_BaseTexture;
uniform float P_CellSize;
uniform float P_Glow;
uniform vec4 P_ColorA;
uniform vec4 P_ColorB;
uniform vec4 P_RimColor;
float CrystalHash(vec3 C)
{
    return fract(sin(dot(C, vec3(12.9898, 78.233, 37.719))) * 43758.5453);
}
void MaterialMain(inout FMaterialInputs M)
{
    vec3 Cell = floor(M.WorldPosition / max(P_CellSize, 1.0));
    float Shade = CrystalHash(Cell);
    vec3 Flat = normalize(cross(dFdx(M.WorldPosition), dFdy(M.WorldPosition)));
    vec3 View = normalize(M.CameraPosition - M.WorldPosition);
    float Facing = abs(dot(Flat, View));
    float Cut = 0.55 + 0.45 * abs(dot(Flat, normalize(vec3(0.4, -0.5, 0.76))));
    vec3 Facet = mix(P_ColorA.rgb, P_ColorB.rgb, clamp(0.25 + 0.6 * Shade * Cut, 0.0, 1.0));
    vec3 Picture = mix(vec3(1.0), texture(P_BaseTexture, M.UV).rgb, 0.25);
    float Rim = pow(1.0 - clamp(Facing, 0.0, 1.0), 3.0);
    float Spark = pow(Shade, 12.0) * Cut;
    M.BaseColor = Facet * Picture * 0.6;
    M.Emissive = Facet * Picture * max(P_Glow, 0.0) * (0.15 + 0.55 * Cut * Cut) + P_RimColor.rgb * (Rim * 0.9 + Spark * 0.8);
    M.Roughness = 0.12;
    M.Metallic = 0.45;
}
)");
});

// Glass: a clear shell, nearly invisible face on and brighter toward its edge, with a faint
// highlight from above.
const FMaterialRegistration Glass([] {
    FMaterialDefinition D = Make("M_MorvekBreakout_Glass", EMaterialShadingModel::Translucent,
                                 {P::Vector("Tint", FLinearColor(0.75f, 0.82f, 1.0f, 1.0f)), P::Scalar("Opacity", 0.08f),
                                  P::Scalar("RimOpacity", 0.6f), P::Scalar("Glow", 0.4f)},
                                 R"(
uniform vec4 P_Tint;
uniform float P_Opacity;
uniform float P_RimOpacity;
uniform float P_Glow;
void MaterialMain(inout FMaterialInputs M)
{
    vec3 View = normalize(M.CameraPosition - M.WorldPosition);
    float Rim = pow(1.0 - clamp(abs(dot(normalize(M.WorldNormal), View)), 0.0, 1.0), 2.5);
    float Top = pow(clamp(dot(normalize(M.WorldNormal), normalize(vec3(-0.3, 0.2, 0.93))), 0.0, 1.0), 24.0);
    M.BaseColor = P_Tint.rgb;
    M.Emissive = P_Tint.rgb * (Rim + Top) * max(P_Glow, 0.0);
    M.Roughness = 0.05;
    M.Opacity = clamp(P_Opacity + P_RimOpacity * Rim + 0.5 * Top, 0.0, 1.0);
}
)");
    return D;
});

// Gold: the rings' metal, glowing a little so the thin bars read against the dark.
const FMaterialRegistration Gold([] {
    return Make("M_MorvekBreakout_Gold", EMaterialShadingModel::Lit,
                {P::Vector("Color", FLinearColor(1.0f, 0.70f, 0.28f, 1.0f)), P::Scalar("Roughness", 0.28f), P::Scalar("Metallic", 1.0f),
                 P::Scalar("Glow", 0.9f)},
                R"(
uniform vec4 P_Color;
uniform float P_Roughness;
uniform float P_Metallic;
uniform float P_Glow;
void MaterialMain(inout FMaterialInputs M)
{
    M.BaseColor = P_Color.rgb;
    M.Metallic = clamp(P_Metallic, 0.0, 1.0);
    M.Roughness = P_Roughness;
    M.Emissive = P_Color.rgb * max(P_Glow, 0.0) * 0.5;
}
)");
});

// Space fog on a plane: drifting noise (Scale cells across, offset by Seed, streaming at Speed),
// turned about the middle by Swirl per second, pushed outward by Push and gathered toward the
// middle by Pull; dark ColorC in the thin parts, ColorA and ColorB in the thick. Density scales it
// all; 0 draws nothing. The plane's edge fades out so its square never shows.
const FMaterialRegistration Fog([] {
    FMaterialDefinition D = Make("M_MorvekBreakout_Fog", EMaterialShadingModel::Additive,
                                 {P::Scalar("Density", 0.3f), P::Scalar("Speed", 1.0f), P::Scalar("Push", 0.0f), P::Scalar("Pull", 0.0f),
                                  P::Vector("ColorA", FLinearColor(0.35f, 0.15f, 0.95f, 1.0f)), P::Vector("ColorB", FLinearColor(0.95f, 0.2f, 0.55f, 1.0f)),
                                  P::Vector("ColorC", FLinearColor(0.05f, 0.07f, 0.36f, 1.0f)), P::Scalar("Scale", 4.0f), P::Scalar("Swirl", 0.0f),
                                  P::Scalar("Seed", 0.0f)},
                                 R"(
uniform float P_Density;
uniform float P_Speed;
uniform float P_Push;
uniform float P_Pull;
uniform vec4 P_ColorA;
uniform vec4 P_ColorB;
uniform vec4 P_ColorC;
uniform float P_Scale;
uniform float P_Swirl;
uniform float P_Seed;
float FogHash(vec2 P)
{
    return fract(sin(dot(P, vec2(127.1, 311.7))) * 43758.5453);
}
float FogNoise(vec2 P)
{
    vec2 I = floor(P);
    vec2 F = fract(P);
    F = F * F * (3.0 - 2.0 * F);
    return mix(mix(FogHash(I), FogHash(I + vec2(1.0, 0.0)), F.x), mix(FogHash(I + vec2(0.0, 1.0)), FogHash(I + vec2(1.0, 1.0)), F.x), F.y);
}
float FogFbm(vec2 P)
{
    float Sum = 0.0;
    float Weight = 0.5;
    for (int I = 0; I < 4; ++I)
    {
        Sum += Weight * FogNoise(P);
        P = P * 2.03 + vec2(1.7, 9.2);
        Weight *= 0.5;
    }
    return Sum / 0.9375;
}
void MaterialMain(inout FMaterialInputs M)
{
    if (P_Density <= 0.0)
    {
        M.Emissive = vec3(0.0);
        return;
    }
    vec2 Q = M.UV - 0.5;
    float R = length(Q);
    float Edge = 1.0 - smoothstep(0.28, 0.5, R);
    float Turn = P_Swirl * M.Time + (P_Pull - P_Push) * 0.8 * (0.5 - R);
    vec2 T = mat2(cos(Turn), sin(Turn), -sin(Turn), cos(Turn)) * Q;
    T *= 1.0 / (1.0 + 0.6 * P_Push) * (1.0 + 0.3 * P_Pull);
    vec2 Drift = vec2(0.013, 0.007) * M.Time * P_Speed;
    float N = FogFbm((T + Drift) * max(P_Scale, 0.1) + vec2(P_Seed, P_Seed * 0.37));
    float W = FogFbm((T - Drift * 0.6) * max(P_Scale, 0.1) * 1.9 + vec2(P_Seed * 1.3 + 5.0, 2.0));
    float Thick = smoothstep(0.35, 0.85, N);
    vec3 C = mix(P_ColorC.rgb, mix(P_ColorA.rgb, P_ColorB.rgb, W), Thick);
    // Layers add up: each stays faint so the sky behind them reads dark violet.
    M.Emissive = C * (0.06 + 0.7 * Thick * Thick) * Edge * P_Density * 0.55;
}
)");
    D.bTwoSided = true;
    return D;
});
}
