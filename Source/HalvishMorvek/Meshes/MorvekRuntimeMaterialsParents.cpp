// The game's packaged parent materials that the tutorial material factories and the pixel sprites
// make instances of (the effect materials live with the effects field). Each is one registration:
// parameters with their defaults and the GLSL of MaterialMain (the shader contract is in
// Render/MaterialDefinition.h).

#include "Render/MaterialRegistry.h"

namespace
{
const FLinearColor White(1.0f, 1.0f, 1.0f, 1.0f);

// A picture on the mesh's own UVs, tiled TilesU x TilesV times.
const FMaterialRegistration TutorialPanel([] {
    FMaterialDefinition D;
    D.Path = FName("/Game/MorvekDemo/Art/Tutorial/M_MorvekTutorial_Panel");
    D.Parameters = {FMaterialParameterInfo::Texture("BaseTexture", EMaterialDefaultTexture::White),
                    FMaterialParameterInfo::Scalar("TilesU", 1.0f),
                    FMaterialParameterInfo::Scalar("TilesV", 1.0f),
                    FMaterialParameterInfo::Scalar("Roughness", 0.6f),
                    FMaterialParameterInfo::Scalar("Glow", 0.0f),
                    FMaterialParameterInfo::Vector("Tint", White)};
    D.FragmentSource = R"(
uniform sampler2D P_BaseTexture;
uniform float P_TilesU;
uniform float P_TilesV;
uniform float P_Roughness;
uniform float P_Glow;
uniform vec4 P_Tint;
void MaterialMain(inout FMaterialInputs M)
{
    vec3 C = texture(P_BaseTexture, M.UV * vec2(P_TilesU, P_TilesV)).rgb * P_Tint.rgb;
    M.BaseColor = C;
    M.Emissive = C * max(P_Glow, 0.0);
    M.Roughness = P_Roughness;
}
)";
    return D;
});

// The skinned figures: each solid's colour is one cell of the figure palette (its UVs point at it).
const FMaterialRegistration Figure([] {
    FMaterialDefinition D;
    D.Path = FName("/Game/MorvekDemo/Art/Figures/M_MorvekFigure");
    D.Parameters = {FMaterialParameterInfo::Texture("BaseColorTexture", EMaterialDefaultTexture::White),
                    FMaterialParameterInfo::Scalar("RoughnessFactor", 0.65f),
                    FMaterialParameterInfo::Scalar("MetallicFactor", 0.0f)};
    D.FragmentSource = R"(
uniform sampler2D P_BaseColorTexture;
uniform float P_RoughnessFactor;
uniform float P_MetallicFactor;
void MaterialMain(inout FMaterialInputs M)
{
    M.BaseColor = texture(P_BaseColorTexture, M.UV).rgb;
    M.Roughness = P_RoughnessFactor;
    M.Metallic = P_MetallicFactor;
}
)";
    return D;
});

// The boss's shell plates and their flaw: the vertex colour lit (sRGB bytes), a warm rim so the
// shell reads against the night, and the vertex alpha's share glowing in its own colour, pulsing
// (the flaw's cracks).
const FMaterialRegistration Shell([] {
    FMaterialDefinition D;
    D.Path = FName("/Game/MorvekDemo/Art/Figures/M_MorvekShell");
    D.Parameters = {FMaterialParameterInfo::Scalar("Roughness", 0.35f), FMaterialParameterInfo::Scalar("RimGlow", 0.22f),
                    FMaterialParameterInfo::Scalar("Glow", 4.0f)};
    D.FragmentSource = R"(
uniform float P_Roughness;
uniform float P_RimGlow;
uniform float P_Glow;
void MaterialMain(inout FMaterialInputs M)
{
    vec3 C = SRGBToLinear(M.VertexColor.rgb);
    float Lit = M.VertexColor.a;
    vec3 V = normalize(M.CameraPosition - M.WorldPosition);
    float Rim = pow(1.0 - abs(dot(normalize(M.WorldNormal), V)), 3.0);
    M.BaseColor = C * (1.0 - Lit);
    M.Roughness = P_Roughness;
    M.Emissive = vec3(1.0, 0.62, 0.26) * Rim * P_RimGlow * (1.0 - Lit) + C * Lit * P_Glow * (0.8 + 0.2 * sin(M.Time * 9.0));
}
)";
    return D;
});

// A texture laid on in world space, one repeat every TileSize cm, from the three axis planes
// blended by the normal, so scaled parts keep the same grain.
const FMaterialRegistration TutorialSurface([] {
    FMaterialDefinition D;
    D.Path = FName("/Game/MorvekDemo/Art/Tutorial/M_MorvekTutorial_Surface");
    D.Parameters = {FMaterialParameterInfo::Texture("BaseTexture", EMaterialDefaultTexture::White),
                    FMaterialParameterInfo::Scalar("TileSize", 200.0f),
                    FMaterialParameterInfo::Scalar("Roughness", 0.7f),
                    FMaterialParameterInfo::Scalar("Glow", 0.0f),
                    FMaterialParameterInfo::Vector("Tint", White)};
    D.FragmentSource = R"(
uniform sampler2D P_BaseTexture;
uniform float P_TileSize;
uniform float P_Roughness;
uniform float P_Glow;
uniform vec4 P_Tint;
void MaterialMain(inout FMaterialInputs M)
{
    vec3 W = M.WorldPosition / max(P_TileSize, 1.0);
    vec3 B = pow(abs(M.WorldNormal), vec3(4.0));
    B /= max(B.x + B.y + B.z, 1e-4);
    vec3 C = texture(P_BaseTexture, vec2(W.y, -W.z)).rgb * B.x
           + texture(P_BaseTexture, vec2(W.x, -W.z)).rgb * B.y
           + texture(P_BaseTexture, W.xy).rgb * B.z;
    C *= P_Tint.rgb;
    M.BaseColor = C;
    M.Emissive = C * max(P_Glow, 0.0);
    M.Roughness = P_Roughness;
}
)";
    return D;
});

// Water running along Flow at Speed (m/s): bands between the deep and shallow colours, foam on
// the crests.
const FMaterialRegistration TutorialWater([] {
    FMaterialDefinition D;
    D.Path = FName("/Game/MorvekDemo/Art/Tutorial/M_MorvekTutorial_Water");
    D.Parameters = {FMaterialParameterInfo::Vector("Flow", FLinearColor(1.0f, 0.0f, 0.0f, 0.0f)),
                    FMaterialParameterInfo::Scalar("Speed", 1.0f),
                    FMaterialParameterInfo::Vector("Deep", FLinearColor(0.01f, 0.04f, 0.07f, 1.0f)),
                    FMaterialParameterInfo::Vector("Shallow", FLinearColor(0.05f, 0.2f, 0.25f, 1.0f)),
                    FMaterialParameterInfo::Vector("Foam", White)};
    D.FragmentSource = R"(
uniform vec4 P_Flow;
uniform float P_Speed;
uniform vec4 P_Deep;
uniform vec4 P_Shallow;
uniform vec4 P_Foam;
void MaterialMain(inout FMaterialInputs M)
{
    vec2 F = length(P_Flow.xy) > 1e-4 ? normalize(P_Flow.xy) : vec2(1.0, 0.0);
    vec2 P = M.WorldPosition.xy;
    float Along = (dot(P, F) - M.Time * P_Speed * 100.0) / 60.0;
    float Across = dot(P, vec2(-F.y, F.x)) / 45.0;
    float Wave = 0.5 + 0.5 * sin(Along * 6.2831853 + sin(Across * 2.1) * 1.7);
    float Ripple = 0.5 + 0.5 * sin(Along * 14.0 + Across * 3.0 + sin(Along * 2.3) * 2.0);
    float Mixed = Wave * 0.7 + Ripple * 0.3;
    vec3 C = mix(P_Deep.rgb, P_Shallow.rgb, Mixed);
    C = mix(C, P_Foam.rgb, smoothstep(0.86, 0.97, Wave * 0.6 + Ripple * 0.4) * P_Foam.a);
    M.BaseColor = C;
    M.Emissive = C * 0.08;
    M.Roughness = 0.15;
}
)";
    return D;
});

// Pixel-art sprite cards: one frame (Frame = u, v, du, dv in shares of the sheet) of a sheet of
// SheetSize texels, read texel by texel whatever the texture's filter. Flip mirrors the frame,
// Flat flashes it white, Tint colours it, SelfLight lets it glow on its own in the dark, and
// Fade thins it out by an ordered dither (per screen pixel when Ordered, else per sheet texel, so
// it dissolves in art pixels). Texels below AlphaCut (after AlphaCover is added) are cut out.
const FMaterialRegistration PlayerSprite([] {
    FMaterialDefinition D;
    D.Path = FName("/Game/MorvekDemo/Art/Player2D/M_MorvekPlayer_Sprite");
    D.BlendMode = EMaterialBlendMode::Masked;
    D.bTwoSided = true;
    D.OpacityMaskClip = 0.5f;
    D.Parameters = {FMaterialParameterInfo::Texture("Sheet", EMaterialDefaultTexture::Black),
                    FMaterialParameterInfo::Vector("SheetSize", FLinearColor(1.0f, 1.0f, 0.0f, 0.0f)),
                    FMaterialParameterInfo::Vector("Frame", FLinearColor(0.0f, 0.0f, 1.0f, 1.0f)),
                    FMaterialParameterInfo::Vector("Tint", White),
                    FMaterialParameterInfo::Scalar("Flip", 0.0f),
                    FMaterialParameterInfo::Scalar("Flat", 0.0f),
                    FMaterialParameterInfo::Scalar("Fade", 1.0f),
                    FMaterialParameterInfo::Scalar("SelfLight", 0.35f),
                    FMaterialParameterInfo::Scalar("Ordered", 0.0f),
                    FMaterialParameterInfo::Scalar("AlphaCut", 0.5f),
                    FMaterialParameterInfo::Scalar("AlphaCover", 0.0f)};
    D.FragmentSource = R"(
uniform sampler2D P_Sheet;
uniform vec4 P_SheetSize;
uniform vec4 P_Frame;
uniform vec4 P_Tint;
uniform float P_Flip;
uniform float P_Flat;
uniform float P_Fade;
uniform float P_SelfLight;
uniform float P_Ordered;
uniform float P_AlphaCut;
uniform float P_AlphaCover;

float MorvekBayer4(vec2 Cell)
{
    const float Threshold[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0,
                                          3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
    ivec2 P = ivec2(mod(floor(Cell), 4.0));
    return (Threshold[P.x + P.y * 4] + 0.5) / 16.0;
}

void MaterialMain(inout FMaterialInputs M)
{
    vec2 Size = max(P_SheetSize.xy, vec2(1.0));
    vec2 Local = vec2(P_Flip > 0.5 ? 1.0 - M.UV.x : M.UV.x, M.UV.y);
    vec2 Texel = floor((P_Frame.xy + clamp(Local, 0.0, 0.9999) * P_Frame.zw) * Size);
    vec4 C = textureLod(P_Sheet, (Texel + 0.5) / Size, 0.0);
    vec3 Color = mix(C.rgb * P_Tint.rgb, vec3(1.0), clamp(P_Flat, 0.0, 1.0));
    float Alpha = clamp(C.a + P_AlphaCover, 0.0, 1.0);
    float Fade = clamp(P_Fade, 0.0, 1.0) * clamp(P_Tint.a, 0.0, 1.0);
    float Dither = MorvekBayer4(P_Ordered > 0.5 ? gl_FragCoord.xy : Texel);
    float SelfLight = clamp(P_SelfLight, 0.0, 4.0);
    M.BaseColor = Color * max(1.0 - SelfLight, 0.0);
    M.Emissive = Color * SelfLight;
    M.Roughness = 0.9;
    M.Opacity = (Alpha >= P_AlphaCut && Fade > Dither) ? 1.0 : 0.0;
}
)";
    return D;
});

// The boss's force dome: a glowing rim over a faint shell, revealed from the ground up by Rise,
// crossed by a bright band travelling up at Pulse, and broken into falling flecks by Break.
const FMaterialRegistration ForceDome([] {
    FMaterialDefinition D;
    D.Path = FName("/Game/MorvekDemo/Art/VFX/M_Morvek_ForceDome");
    D.ShadingModel = EMaterialShadingModel::Additive;
    D.bTwoSided = true;
    D.Parameters = {FMaterialParameterInfo::Vector("Center", FLinearColor(0.0f, 0.0f, 0.0f, 0.0f)),
                    FMaterialParameterInfo::Scalar("Rise", 1.0f),
                    FMaterialParameterInfo::Scalar("Break", 0.0f),
                    FMaterialParameterInfo::Scalar("Pulse", 1.0f),
                    FMaterialParameterInfo::Scalar("PulseStrength", 0.0f),
                    FMaterialParameterInfo::Scalar("Intensity", 1.0f)};
    D.FragmentSource = R"(
uniform vec4 P_Center;
uniform float P_Rise;
uniform float P_Break;
uniform float P_Pulse;
uniform float P_PulseStrength;
uniform float P_Intensity;
float MorvekDomeHash(vec3 P)
{
    return fract(sin(dot(floor(P), vec3(12.9898, 78.233, 37.719))) * 43758.5453);
}
void MaterialMain(inout FMaterialInputs M)
{
    vec3 Offset = M.WorldPosition - P_Center.xyz;
    float Radius = max(length(Offset), 1.0);
    float Height = Offset.z / Radius;   // -1 at the bottom, 1 at the top
    float Top = mix(-1.0, 1.05, clamp(P_Rise, 0.0, 1.0));
    float Shown = 1.0 - smoothstep(Top - 0.08, Top, Height);
    vec3 V = normalize(M.CameraPosition - M.WorldPosition);
    float Facing = abs(dot(normalize(M.WorldNormal), V));
    float Rim = pow(1.0 - Facing, 2.5);
    float Band = exp(-pow((Height - mix(-1.0, 1.0, clamp(P_Pulse, 0.0, 1.0))) * 6.0, 2.0)) * P_PulseStrength;
    float Flecks = step(clamp(P_Break, 0.0, 1.0), MorvekDomeHash(M.WorldPosition / 40.0));
    vec3 Color = vec3(1.0, 0.62, 0.3) * (0.08 + 0.9 * Rim) + vec3(1.0, 0.85, 0.5) * Band * 1.5;
    M.Emissive = Color * P_Intensity;
    M.Opacity = Shown * Flecks * (1.0 - 0.5 * clamp(P_Break, 0.0, 1.0));
}
)";
    return D;
});

// The axe moment's black fog, a post-process over the player's camera: everything past the fog
// wall (scene depth, cm) drowns in black except a kept circle around the axe, a screen-space
// crack of light through CrackCenter along CrackDir, and a circle of colour around the axe whose
// outside keeps only Saturation of its colour.
const FMaterialRegistration BlackFog([] {
    FMaterialDefinition D;
    D.Path = FName("/Game/MorvekDemo/Art/VFX/M_Morvek_BlackFog");
    D.ShadingModel = EMaterialShadingModel::Unlit;
    D.PostProcessStage = EPostProcessStage::BeforeTonemapping;
    const FLinearColor Zero(0.0f, 0.0f, 0.0f, 0.0f);
    D.Parameters = {FMaterialParameterInfo::Vector("CrackCenter", FLinearColor(0.5f, 0.4f, 0.0f, 0.0f)),
                    FMaterialParameterInfo::Vector("CrackDir", Zero),
                    FMaterialParameterInfo::Scalar("CrackOpen", 0.0f),
                    FMaterialParameterInfo::Scalar("CrackReach", 0.0f),
                    FMaterialParameterInfo::Vector("AxePos", Zero),
                    FMaterialParameterInfo::Vector("AxeBase", Zero),
                    FMaterialParameterInfo::Vector("AxeTip", Zero),
                    FMaterialParameterInfo::Scalar("KeepRadius", 62.0f),
                    FMaterialParameterInfo::Scalar("Saturation", 1.0f),
                    FMaterialParameterInfo::Scalar("ColourRadius", 0.0f),
                    FMaterialParameterInfo::Scalar("Wall", 390.0f),
                    FMaterialParameterInfo::Scalar("WallSoft", 120.0f),
                    FMaterialParameterInfo::Scalar("Density", 1.0f),
                    FMaterialParameterInfo::Scalar("Veil", 0.0f),
                    FMaterialParameterInfo::Scalar("Glow", 0.0f),
                    FMaterialParameterInfo::Scalar("GlowRadius", 160.0f),
                    FMaterialParameterInfo::Scalar("Clock", 0.0f),
                    FMaterialParameterInfo::Scalar("OpenLift", 0.0f)};
    D.FragmentSource = R"(
uniform vec4 P_CrackCenter;
uniform vec4 P_CrackDir;
uniform float P_CrackOpen;
uniform float P_CrackReach;
uniform vec4 P_AxePos;
uniform vec4 P_AxeBase;
uniform vec4 P_AxeTip;
uniform float P_KeepRadius;
uniform float P_Saturation;
uniform float P_ColourRadius;
uniform float P_Wall;
uniform float P_WallSoft;
uniform float P_Density;
uniform float P_Veil;
uniform float P_Glow;
uniform float P_GlowRadius;
uniform float P_Clock;
uniform float P_OpenLift;
float MorvekFogSegment(vec3 P, vec3 A, vec3 B)
{
    vec3 AB = B - A;
    float T = clamp(dot(P - A, AB) / max(dot(AB, AB), 1e-4), 0.0, 1.0);
    return distance(P, A + AB * T);
}
void MaterialMain(inout FMaterialInputs M)
{
    vec3 Scene = M.Emissive;
    float Depth = SceneDepth(M.UV);
    vec3 World = WorldPositionAt(M.UV);

    float Soft = max(P_WallSoft, 1.0);
    float Fog = smoothstep(P_Wall - Soft, P_Wall + Soft, Depth);
    float Blade = min(distance(World, P_AxePos.xyz), MorvekFogSegment(World, P_AxeBase.xyz, P_AxeTip.xyz));
    float Keep = 1.0 - smoothstep(P_KeepRadius * 0.7, max(P_KeepRadius, 1.0), Blade);

    vec2 Dir = length(P_CrackDir.xy) > 1e-4 ? normalize(P_CrackDir.xy) : vec2(0.0, 1.0);
    vec2 Q = M.UV - P_CrackCenter.xy - vec2(0.0, 0.02 * P_OpenLift);
    float Along = dot(Q, Dir);
    float Across = abs(Q.x * Dir.y - Q.y * Dir.x);
    float Wobble = 0.004 * sin(Along * 90.0 + P_Clock * 3.0);
    float Reach = max(P_CrackReach, 0.0) * 0.5;
    float Width = 0.0015 + 0.01 * max(P_CrackOpen, 0.0);
    float Crack = (1.0 - smoothstep(Width * 0.5, Width, abs(Across + Wobble))) * (1.0 - smoothstep(Reach * 0.8, Reach, abs(Along)));
    float Halo = exp(-Across * 40.0) * (1.0 - smoothstep(Reach * 0.6, Reach * 1.4, abs(Along)));

    float Cover = clamp(P_Density, 0.0, 1.0) * max(Fog, clamp(P_Veil, 0.0, 1.0) * 0.6) * (1.0 - Keep) * (1.0 - Crack);
    float Grey = dot(Scene, vec3(0.2126, 0.7152, 0.0722));
    float InColour = 1.0 - smoothstep(P_ColourRadius * 0.85, max(P_ColourRadius, 1.0), distance(World, P_AxePos.xyz));
    vec3 Coloured = mix(vec3(Grey), Scene, max(InColour, clamp(P_Saturation, 0.0, 1.0)));
    float AxeGlow = exp(-Blade / max(P_GlowRadius, 1.0)) * (1.0 - Fog * 0.5);
    // The glow belongs to the fog: it thins with it, so a cleared picture keeps no halo.
    vec3 Light = vec3(0.75, 0.7, 1.0) * (P_Glow * Halo + 0.25 * P_Glow * AxeGlow) * clamp(P_Density, 0.0, 1.0);
    M.Emissive = Coloured * (1.0 - Cover) + Light;
    M.Opacity = 1.0;
}
)";
    return D;
});
}
