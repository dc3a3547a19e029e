// The arena's packaged materials, defined in code: the bending claw arm, the water sheet and
// spray cards, the sky dome, rain, motes, mist and sea spray, the lightning bolt, the deck, its
// stone and gold, lantern glow, banners and the crab's shell. Parameter names are the ones the
// director and the hazards set.

#include "Render/MaterialRegistry.h"

namespace
{
using P = FMaterialParameterInfo;

FLinearColor V4(float X, float Y, float Z, float W) { return FLinearColor(X, Y, Z, W); }

// Name completes the asset path, so it must match the path by which users ask for the material. A
// parameter listed as Warn is read in the shader as P_Warn, so a rename has to be made in both
// places. Without a Vertex source the definition keeps its default vertex stage.
FMaterialDefinition Make(const char* Name, EMaterialShadingModel Model, std::vector<FMaterialParameterInfo> Parameters, const char* Fragment,
                         const char* Vertex = nullptr)
{
    FMaterialDefinition D;
    D.Path = FName(FString("/Game/MorvekDemo/Art/Arena/Materials/") + Name);
    D.ShadingModel = Model;
    D.Parameters = std::move(Parameters);
    D.FragmentSource = Fragment;
    if (Vertex)
        D.VertexSource = Vertex;
    return D;
}

// The claw arm's bend, the same rule as the hazards' GetClawArmPoint: the mesh's along value
// (z) becomes a distance from the base, the four joints rotate the (along, off) plane in turn
// from the last to the first, and the result is laid out so that the arm's transform (Z down,
// X along the pose's yaw) puts it in the world.
const char* ClawBendSource = R"(
uniform vec4 P_Bend0;
uniform vec4 P_Bend1;
uniform vec4 P_Bend2;
uniform vec4 P_Bend3;
uniform vec4 P_Dim;
vec2 ClawBend(vec2 UV, float S, vec4 J)
{
    float R = max(J.z, 1.0);
    float W = S < J.x - R ? 0.0 : (S >= J.x + R ? 1.0 : smoothstep(0.0, 1.0, (S - (J.x - R)) / (2.0 * R)));
    float A = W * J.y;
    float C = cos(A);
    float Sn = sin(A);
    vec2 D = vec2(UV.x - J.x, UV.y);
    return vec2(J.x + C * D.x - Sn * D.y, Sn * D.x + C * D.y);
}
float ClawAngle(float S, vec4 J)
{
    float R = max(J.z, 1.0);
    float W = S < J.x - R ? 0.0 : (S >= J.x + R ? 1.0 : smoothstep(0.0, 1.0, (S - (J.x - R)) / (2.0 * R)));
    return W * J.y;
}
void MaterialVertex(inout FMaterialVertexInputs V)
{
    float S = (P_Dim.x - V.LocalPosition.z) * P_Dim.y;
    vec2 UV = vec2(S, V.LocalPosition.x * P_Dim.z);
    UV = ClawBend(UV, S, P_Bend3);
    UV = ClawBend(UV, S, P_Bend2);
    UV = ClawBend(UV, S, P_Bend1);
    UV = ClawBend(UV, S, P_Bend0);
    float A = ClawAngle(S, P_Bend0) + ClawAngle(S, P_Bend1) + ClawAngle(S, P_Bend2) + ClawAngle(S, P_Bend3);
    V.LocalPosition = vec3(UV.y, V.LocalPosition.y * P_Dim.z, -UV.x);
    vec2 N = vec2(-sin(A) * V.LocalNormal.x, cos(A) * V.LocalNormal.x);
    V.LocalNormal = normalize(vec3(N.y, V.LocalNormal.y, -N.x));
    V.VertexColor = vec4(S, 0.0, 0.0, 1.0);
}
)";

// Each Bend holds a joint's distance along the arm, its angle in radians and the half width of its
// bending zone. With a joint at 1000, 90 degrees and half width 100, the arm is straight up to
// 900, turned 45 degrees at 1000 and fully turned from 1100 on, where the centre line lies at
// (1000, 100). Joints run from last to first because each turns about its place on the unbent arm;
// an inner joint then carries the outer bends along. The normal turns by the sum of the four
// angles.
const FMaterialRegistration ClawArm([] {
    // Dim holds the base's mesh z, the scale along the arm and the scale across it. By default z
    // 47.49 is distance 0 and z 0 is about 2797. The vertex stage overwrites the vertex colour
    // with that distance, and the pixel stage reads it back to place a gold band about every 587
    // units, so the bands stay with the arm as it bends.
    FMaterialDefinition D = Make("M_MorvekArena_ClawArm", EMaterialShadingModel::Lit,
                                 {P::Vector("Bend0", V4(0, 0, 100, 1)), P::Vector("Bend1", V4(0, 0, 100, 1)), P::Vector("Bend2", V4(0, 0, 100, 1)),
                                  P::Vector("Bend3", V4(0, 0, 100, 1)), P::Vector("Dim", V4(47.49f, 58.9f, 22.0f, 1)), P::Scalar("Warn", 0.0f),
                                  P::Scalar("SelfLight", 0.2f), P::Scalar("RimGlow", 0.28f), P::Scalar("GoldGlow", 0.7f), P::Scalar("Flash", 0.0f)},
                                 R"(
uniform float P_Warn;
uniform float P_SelfLight;
uniform float P_RimGlow;
uniform float P_GoldGlow;
uniform float P_Flash;
void MaterialMain(inout FMaterialInputs M)
{
    vec3 Shell = vec3(0.09, 0.05, 0.16);
    float Band = pow(max(0.0, cos(M.VertexColor.x * 0.0107)), 24.0);
    vec3 V = normalize(M.CameraPosition - M.WorldPosition);
    float Rim = pow(1.0 - max(dot(normalize(M.WorldNormal), V), 0.0), 3.0);
    vec3 Gold = vec3(1.0, 0.62, 0.22);
    M.BaseColor = mix(Shell, Gold * 0.6, Band);
    M.Emissive = Shell * P_SelfLight + vec3(0.45, 0.4, 1.0) * Rim * P_RimGlow + Gold * Band * P_GoldGlow * 0.25
               + vec3(1.0, 0.16, 0.1) * P_Warn * 1.6 + vec3(P_Flash) * 0.1;
    M.Roughness = 0.35;
}
)",
                                 ClawBendSource);
    D.bTwoSided = true;
    return D;
});

// Works on its own copy of D and sets both fields, so a bTwoSided value given earlier is replaced.
// Two-sided is the default because the cards are turned by their seeds and many would otherwise
// vanish when seen from behind.
FMaterialDefinition Blended(FMaterialDefinition D, EMaterialBlendMode Mode, bool bTwoSided = true)
{
    D.BlendMode = Mode;
    D.bTwoSided = bTwoSided;
    return D;
}

// Spray and particle cards: each card's seed is its vertex colour, its corner its UV. Cards stand
// in a vertical plane turned by the seed, placed in a box of Extent around the mesh's origin.
const char* CardCommon = R"(
vec3 CardCorner(vec2 Corner, vec2 Size, float Yaw)
{
    vec2 C = (Corner - vec2(0.5)) * Size;
    return vec3(C.x * cos(Yaw), C.x * sin(Yaw), C.y);
}
)";

// Each drop's flight is worked out afresh from time and its seed, with no stored state. It leaves
// the box outward and up, then falls: with Seed.z 0.2 the upward speed is 420 x 0.7 = 294, and
// under a pull of 1300 it peaks about 33 cm up after 0.23 s. Seed.w shifts each card's start, so
// the drops don't leap together.
const FMaterialRegistration WaterSpray([] {
    // Count shows the cards whose Seed.z is no greater than it, and a Burst under 0.001 hides them
    // all; hidden cards shrink to zero size. Burst also scales the brightness. Fade should not
    // exceed Life, or a drop restarts while still visible. The second Crisp value sharpens the
    // dot: at 5, brightness halfway out is 0.24 of the centre's.
    FMaterialDefinition D = Make("M_MorvekArena_WaterSpray", EMaterialShadingModel::Additive,
                                 {P::Vector("Cells", V4(8, 4, 0, 1)), P::Vector("Vel", V4(200, 420, 1300, 1)), P::Vector("Size", V4(50, 120, 0, 1)),
                                  P::Vector("Color", V4(2.5f, 2.65f, 3.3f, 1)), P::Vector("Crisp", V4(0.3f, 5, 0, 1)), P::Vector("Extent", V4(100, 100, 40, 1)),
                                  P::Vector("Wind", V4(0, 0, 0, 1)), P::Scalar("Life", 1.1f), P::Scalar("Fade", 1.1f), P::Scalar("Burst", 0.0f),
                                  P::Scalar("Count", 0.3f)},
                                 R"(
uniform vec4 P_Color;
uniform vec4 P_Crisp;
void MaterialMain(inout FMaterialInputs M)
{
    vec2 D = M.UV * 2.0 - vec2(1.0);
    float Drop = pow(clamp(1.0 - dot(D, D), 0.0, 1.0), max(P_Crisp.y, 0.5));
    M.Emissive = P_Color.rgb * Drop * M.VertexColor.w * 0.35;
}
)",
                                 (FString(CardCommon) + R"(
uniform vec4 P_Vel;
uniform vec4 P_Size;
uniform vec4 P_Extent;
uniform vec4 P_Wind;
uniform float P_Life;
uniform float P_Fade;
uniform float P_Burst;
uniform float P_Count;
void MaterialVertex(inout FMaterialVertexInputs V)
{
    vec4 Seed = V.VertexColor;
    float Age = fract(V.Time / max(P_Life, 0.05) + Seed.w) * max(P_Life, 0.05);
    float On = step(Seed.z, P_Count) * step(0.001, P_Burst);
    vec3 Start = vec3((Seed.x - 0.5) * P_Extent.x, (Seed.y - 0.5) * P_Extent.y, (Seed.z - 0.5) * P_Extent.z);
    vec2 Out = normalize(vec2(Seed.x - 0.5, Seed.y - 0.5) + vec2(1e-3));
    vec3 Vel = vec3(Out * P_Vel.x * (0.4 + Seed.w), P_Vel.y * (0.5 + Seed.z)) + P_Wind.xyz;
    vec3 Pos = Start + Vel * Age + vec3(0.0, 0.0, -0.5 * P_Vel.z * Age * Age);
    float Grow = mix(P_Size.x, P_Size.y, Age / max(P_Life, 0.05));
    float Alpha = On * P_Burst * (1.0 - smoothstep(0.0, max(P_Fade, 0.05), Age));
    V.LocalPosition = Pos + CardCorner(V.UV, vec2(Grow) * On, Seed.x * 6.2831853);
    V.VertexColor = vec4(Seed.xyz, Alpha);
}
)").c_str());
    // Additive light sums the same in any order, so overlapping drops need no sorting.
    return Blended(D, EMaterialBlendMode::Additive);
});

// Here Age runs from 0 to 1 and is multiplied by Life for the distance, unlike the water spray,
// where it is in seconds. Opacity follows half a sine wave, zero at birth and at the end, so the
// jump back to the start is never seen.
const FMaterialRegistration Spray([] {
    // Burst raises both the climb and the density. With the defaults a puff rises at 248 cm/s when
    // Burst is 0 and at 620 when it is 1, while its opacity factor goes from 0.36 to 1. The floor
    // of 0.15 keeps some mist in the air between waves. Puffs grow from 156 to 540 as they age.
    FMaterialDefinition D = Make("M_MorvekArena_Spray", EMaterialShadingModel::Translucent,
                                 {P::Vector("Extent", V4(800, 800, 150, 1)), P::Vector("Vel", V4(260, 620, 620, 1)), P::Vector("Wind", V4(0, 0, 0, 1)),
                                  P::Vector("Size", V4(156, 540, 0, 1)), P::Vector("Color", V4(0.75f, 0.8f, 1.25f, 1)), P::Scalar("Life", 2.6f),
                                  P::Scalar("Opacity", 0.38f), P::Scalar("Burst", 0.0f), P::Scalar("Soft", 0.0f), P::Scalar("Flash", 0.0f)},
                                 R"(
uniform vec4 P_Color;
uniform float P_Opacity;
uniform float P_Flash;
void MaterialMain(inout FMaterialInputs M)
{
    vec2 D = M.UV * 2.0 - vec2(1.0);
    float Puff = clamp(1.0 - dot(D, D), 0.0, 1.0);
    M.BaseColor = P_Color.rgb * 0.3;
    M.Emissive = P_Color.rgb * (0.12 + 0.2 * P_Flash);
    M.Opacity = Puff * Puff * P_Opacity * M.VertexColor.w;
}
)",
                                 (FString(CardCommon) + R"(
uniform vec4 P_Extent;
uniform vec4 P_Vel;
uniform vec4 P_Wind;
uniform vec4 P_Size;
uniform float P_Life;
uniform float P_Burst;
void MaterialVertex(inout FMaterialVertexInputs V)
{
    vec4 Seed = V.VertexColor;
    float Life = max(P_Life, 0.1);
    float Age = fract(V.Time / Life + Seed.w);
    vec3 Start = (Seed.xyz - vec3(0.5)) * P_Extent.xyz;
    vec3 Pos = Start + (vec3(0.0, 0.0, P_Vel.y * (0.4 + 0.6 * P_Burst)) + P_Wind.xyz) * Age * Life;
    float Grow = mix(P_Size.x, P_Size.y, Age);
    V.LocalPosition = Pos + CardCorner(V.UV, vec2(Grow), Seed.x * 6.2831853);
    V.VertexColor = vec4(Seed.xyz, sin(Age * 3.1415926) * (0.25 + 0.75 * max(P_Burst, 0.15)));
}
)").c_str());
    return Blended(D, EMaterialBlendMode::Translucent);
});

// The modulo wraps each drop inside the box, so a fixed set of cards rains without end. GLSL's mod
// returns a positive result for the negative fall speed too, which keeps the wrap working
// downward. The box is centred on the mesh's origin and lifted by Anchor.z: the default 1300 on a
// 2600 tall box makes it span 0 to 2600.
const FMaterialRegistration Rain([] {
    // Vel gives both the fall and the direction of the streak, so it must not be zero, or the
    // normalise has no result. At -1900 a drop crosses the default box in about 1.4 s. Size is the
    // streak's width and length. A full Flash brightens the rain about fivefold.
    FMaterialDefinition D = Make("M_MorvekArena_Rain", EMaterialShadingModel::Additive,
                                 {P::Vector("Box", V4(4400, 4400, 2600, 1)), P::Vector("Size", V4(1.6f, 42, 0, 1)), P::Scalar("Intensity", 1.0f),
                                  P::Vector("Pixels", V4(1.1f, 1.9f, 0, 1)), P::Scalar("Anchored", 0.0f), P::Vector("Vel", V4(520, 200, -1900, 1)),
                                  P::Vector("Anchor", V4(0, 0, 1300, 1)), P::Scalar("Flash", 0.0f)},
                                 R"(
uniform float P_Intensity;
uniform float P_Flash;
void MaterialMain(inout FMaterialInputs M)
{
    float Edge = 1.0 - abs(M.UV.x * 2.0 - 1.0);
    M.Emissive = vec3(0.45, 0.5, 0.7) * Edge * P_Intensity * (0.06 + 0.25 * P_Flash);
}
)",
                                 (FString(CardCommon) + R"(
uniform vec4 P_Box;
uniform vec4 P_Size;
uniform vec4 P_Vel;
uniform vec4 P_Anchor;
void MaterialVertex(inout FMaterialVertexInputs V)
{
    vec4 Seed = V.VertexColor;
    vec3 Box = max(P_Box.xyz, vec3(1.0));
    vec3 Pos = mod(Seed.xyz * Box + P_Vel.xyz * (V.Time + Seed.w * 7.0), Box) - Box * 0.5 + vec3(0.0, 0.0, P_Anchor.z);
    vec3 Dir = normalize(P_Vel.xyz);
    vec2 C = (V.UV - vec2(0.5)) * P_Size.xy;
    vec3 Side = normalize(cross(Dir, vec3(cos(Seed.x * 6.28), sin(Seed.x * 6.28), 0.0)) + vec3(1e-4));
    V.LocalPosition = Pos + Side * C.x - Dir * C.y;
}
)").c_str());
    return Blended(D, EMaterialBlendMode::Additive);
});

// Motes circle their seeded places by up to 90 cm on each axis, so they need no wrapping. The 5600
// by 5600 by 700 box around the mesh's origin is written into the shader and is not a parameter.
const FMaterialRegistration Motes([] {
    // The vertex stage replaces the seed's w with a slow pulse from 0 to 1, which the pixel stage
    // uses as brightness, so each mote fades in and out in its own time.
    FMaterialDefinition D = Make("M_MorvekArena_Motes", EMaterialShadingModel::Additive, {P::Scalar("Intensity", 4.5f), P::Scalar("Flash", 0.0f)},
                                 R"(
uniform float P_Intensity;
void MaterialMain(inout FMaterialInputs M)
{
    vec2 D = M.UV * 2.0 - vec2(1.0);
    float Dot = pow(clamp(1.0 - dot(D, D), 0.0, 1.0), 3.0);
    M.Emissive = vec3(1.0, 0.7, 0.35) * Dot * P_Intensity * 0.08 * M.VertexColor.w;
}
)",
                                 (FString(CardCommon) + R"(
void MaterialVertex(inout FMaterialVertexInputs V)
{
    vec4 Seed = V.VertexColor;
    vec3 Pos = (Seed.xyz - vec3(0.5)) * vec3(5600.0, 5600.0, 700.0);
    Pos += vec3(sin(V.Time * 0.3 + Seed.w * 9.0), cos(V.Time * 0.23 + Seed.x * 7.0), sin(V.Time * 0.4 + Seed.y * 5.0)) * 90.0;
    V.LocalPosition = Pos + CardCorner(V.UV, vec2(9.0), V.Time * 0.5 + Seed.y * 6.28);
    V.VertexColor = vec4(Seed.xyz, 0.5 + 0.5 * sin(V.Time * 2.0 + Seed.w * 20.0));
}
)").c_str());
    return Blended(D, EMaterialBlendMode::Additive);
});

// The jagged line comes from three sines across the card's height. Their strengths add up to 0.32,
// so the path stays between 0.18 and 0.82 of the width and the halo has almost died out at the
// card's edges. Larger strengths would cut it off there.
const FMaterialRegistration Bolt([] {
    // Intensity starts at 0 and additive black adds nothing, so the bolt can't be seen until
    // someone raises it.
    FMaterialDefinition D = Make("M_MorvekArena_Bolt", EMaterialShadingModel::Additive, {P::Scalar("Intensity", 0.0f)}, R"(
uniform float P_Intensity;
void MaterialMain(inout FMaterialInputs M)
{
    float Y = M.UV.y;
    float Path = 0.5 + 0.18 * sin(Y * 23.0) + 0.09 * sin(Y * 57.0 + 1.3) + 0.05 * sin(Y * 131.0);
    float Core = exp(-pow((M.UV.x - Path) * 60.0, 2.0));
    float Halo = exp(-pow((M.UV.x - Path) * 9.0, 2.0)) * 0.25;
    M.Emissive = vec3(0.75, 0.82, 1.0) * (Core + Halo) * P_Intensity;
}
)");
    return Blended(D, EMaterialBlendMode::Additive);
});

// Colour depends on the view direction and not on a place on the dome, so moving the camera
// doesn't shift the moon or the clouds. The cloud divisor is held at 0.05 or more, which keeps the
// pattern finite below the horizon, and the dot product is clamped before acos because rounding
// could push it past 1.
const FMaterialRegistration Sky([] {
    // MoonSize is the disc's angular radius in radians: 0.016 is about 0.9 degrees, with the outer
    // 15 percent softened. Flash lights the whole sky at a quarter strength and rises to full
    // toward FlashDir. It is multiplied by the clouds, so the thick ones light up and the gaps
    // stay dark.
    FMaterialDefinition D = Make("M_MorvekArena_Sky", EMaterialShadingModel::Unlit,
                                 {P::Vector("MoonDir", V4(0, -1, 0.05f, 0)), P::Scalar("Gain", 3.6f), P::Scalar("MoonGain", 1.3f),
                                  P::Vector("MoonColor", V4(1, 0.54f, 0.15f, 1)), P::Scalar("MoonSize", 0.016f), P::Vector("FogColor", V4(0.05f, 0.03f, 0.14f, 1)),
                                  P::Scalar("Flash", 0.0f), P::Vector("FlashDir", V4(0, -1, 0.4f, 0)), P::Vector("Sway", V4(0, 0, 0, 1))},
                                 R"(
uniform vec4 P_MoonDir;
uniform float P_Gain;
uniform float P_MoonGain;
uniform vec4 P_MoonColor;
uniform float P_MoonSize;
uniform vec4 P_FogColor;
uniform float P_Flash;
uniform vec4 P_FlashDir;
void MaterialMain(inout FMaterialInputs M)
{
    vec3 V = normalize(M.WorldPosition - M.CameraPosition);
    float Up = clamp(V.z, -1.0, 1.0);
    vec3 Zenith = vec3(0.004, 0.004, 0.014);
    vec3 Horizon = P_FogColor.rgb * 0.6;
    vec3 C = mix(Horizon, Zenith, smoothstep(-0.02, 0.45, Up));
    // Storm clouds: banded noise from the view direction.
    vec2 Q = V.xy / max(V.z + 0.25, 0.05);
    float Cloud = 0.5 + 0.25 * sin(Q.x * 3.1 + M.Time * 0.02) * sin(Q.y * 2.3 - M.Time * 0.015) + 0.25 * sin(Q.x * 7.7 + Q.y * 5.1);
    C *= 0.6 + 0.8 * Cloud;
    vec3 L = normalize(P_MoonDir.xyz + vec3(1e-5));
    float A = acos(clamp(dot(V, L), -1.0, 1.0));
    float Disc = 1.0 - smoothstep(P_MoonSize * 0.85, P_MoonSize, A);
    float Halo = exp(-A * 9.0) * 0.35;
    C += P_MoonColor.rgb * (Disc * 3.0 + Halo) * P_MoonGain * 0.3;
    vec3 F = normalize(P_FlashDir.xyz + vec3(1e-5));
    C += vec3(0.5, 0.55, 0.8) * P_Flash * (0.25 + 0.75 * pow(max(dot(V, F), 0.0), 4.0)) * Cloud;
    M.Emissive = C * max(P_Gain, 0.01) * 0.5;
}
)");
    // Draws both faces, so the dome shows from inside whichever way its triangles turn.
    D.bTwoSided = true;
    return D;
});

// The pattern is laid from world x and y, so rings and gold circles are centred on the world's
// origin and the deck has to be centred there as well. Stone rings are 240 cm deep: a point 600 cm
// out is at 2.5, the middle of the third ring. Gold circles lie at 1500 and 2900 from the origin,
// and one at 420 around Podium's x and y.
const FMaterialRegistration DeckMaterial([] {
    // Wet darkens the stone by up to 40 percent and smooths it from roughness 0.85 to 0.18; the
    // default 0.12 gives about 0.77. Roughness clamps Wet but the darkening does not, so keep it
    // within 0 to 1.
    return Make("M_MorvekArena_Deck", EMaterialShadingModel::Lit,
                {P::Scalar("Wet", 0.12f), P::Vector("Podium", V4(900, 0, 0, 0)), P::Scalar("GoldGlow", 2.4f), P::Scalar("Flash", 0.0f)}, R"(
uniform float P_Wet;
uniform vec4 P_Podium;
uniform float P_GoldGlow;
uniform float P_Flash;
void MaterialMain(inout FMaterialInputs M)
{
    vec2 P = M.WorldPosition.xy;
    float R = length(P);
    // Flagstones in rings, gold inlay circles and a star around the podium.
    float Ring = fract(R / 240.0);
    float Spoke = fract(atan(P.y, P.x) * (R / 240.0 + 3.0) / 6.2831853);
    float Joint = smoothstep(0.0, 0.03, Ring) * smoothstep(0.0, 0.03, 1.0 - Ring) * smoothstep(0.0, 0.02, Spoke) * smoothstep(0.0, 0.02, 1.0 - Spoke);
    float Tone = 0.8 + 0.2 * fract(sin(floor(R / 240.0) * 12.9898 + floor(Spoke * 10.0)) * 43758.5);
    vec3 Stone = vec3(0.16, 0.13, 0.22) * Tone * mix(0.45, 1.0, Joint);
    float Dp = length(P - P_Podium.xy);
    float Inlay = (1.0 - smoothstep(6.0, 10.0, abs(R - 2900.0))) + (1.0 - smoothstep(5.0, 9.0, abs(Dp - 420.0))) + (1.0 - smoothstep(5.0, 9.0, abs(R - 1500.0)));
    vec3 Gold = vec3(1.0, 0.62, 0.2);
    M.BaseColor = mix(Stone * (1.0 - 0.4 * P_Wet), Gold * 0.5, clamp(Inlay, 0.0, 1.0));
    M.Emissive = Gold * clamp(Inlay, 0.0, 1.0) * P_GoldGlow * 0.06 + vec3(P_Flash) * 0.02;
    M.Roughness = mix(0.85, 0.18, clamp(P_Wet, 0.0, 1.0));
}
)");
});

// The grain is taken from world position, so the mesh needs no UVs and neighbouring pieces share
// one unbroken pattern. On a moving mesh the grain would slide across the surface. UVScale 2 makes
// the pattern half as large, and values under 0.01 are held there.
const FMaterialRegistration StoneMaterial([] {
    return Make("M_MorvekArena_Stone", EMaterialShadingModel::Lit,
                {P::Scalar("UVScale", 1.0f), P::Vector("Tint", V4(1, 1, 1, 1)), P::Scalar("Flash", 0.0f)}, R"(
uniform float P_UVScale;
uniform vec4 P_Tint;
void MaterialMain(inout FMaterialInputs M)
{
    vec3 W = M.WorldPosition * 0.01 * max(P_UVScale, 0.01);
    float Grain = 0.75 + 0.25 * sin(W.x * 7.1 + sin(W.y * 5.3)) * sin(W.z * 6.7 + W.y * 2.1);
    M.BaseColor = vec3(0.2, 0.17, 0.27) * Grain * P_Tint.rgb;
    M.Roughness = 0.8;
}
)");
});

// The vertex stage shifts the mesh along its local y by depth below its origin: nothing at z 0,
// half of SwayOffset at -45 and all of it from -90 down. An offset of 12 thus moves the middle by
// 6. The default 0 leaves gold that doesn't hang unmoved.
const FMaterialRegistration GoldMaterial([] {
    // SwayOffset is the name UpdateSwingers writes each frame on a swinger's chain material, with
    // the same distance it moves the pivot by.
    return Make("M_MorvekArena_Gold", EMaterialShadingModel::Lit,
                {P::Vector("Color", V4(1, 0.66f, 0.26f, 1)), P::Scalar("Roughness", 0.3f), P::Scalar("Metallic", 1.0f), P::Scalar("Glow", 0.7f),
                 P::Vector("SwayDir", V4(1, 0, 0, 0)), P::Scalar("SwayOffset", 0.0f), P::Scalar("Flash", 0.0f)},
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
    M.Emissive = P_Color.rgb * P_Glow * 0.08;
}
)",
                R"(
uniform vec4 P_SwayDir;
uniform float P_SwayOffset;
void MaterialVertex(inout FMaterialVertexInputs V)
{
    // A hanging chain swings with its lantern: the sag's low point moves the most.
    float Sag = clamp(-V.LocalPosition.z / 90.0, 0.0, 1.0);
    V.LocalPosition.y += P_SwayOffset * Sag;
}
)");
});

// The flicker stays between 0.8 and 1, so the default Intensity of 10 comes out as 2 to 2.5 times
// the colour. Give each lantern its own Phase, or they all flicker together. The Flicker value
// speeds up only the slower of the two waves and is held at 0.1 or more.
const FMaterialRegistration GlowMaterial([] {
    FMaterialDefinition D = Make("M_MorvekArena_Glow", EMaterialShadingModel::Unlit,
                                 {P::Scalar("Intensity", 10.0f), P::Vector("Color", V4(1, 0.6f, 0.24f, 1)), P::Scalar("Phase", 0.0f), P::Scalar("Flicker", 1.0f)},
                                 R"(
uniform float P_Intensity;
uniform vec4 P_Color;
uniform float P_Phase;
uniform float P_Flicker;
void MaterialMain(inout FMaterialInputs M)
{
    float F = 0.9 + 0.06 * sin(M.Time * 9.0 * max(P_Flicker, 0.1) + P_Phase) + 0.04 * sin(M.Time * 23.0 + P_Phase * 3.0);
    M.Emissive = P_Color.rgb * P_Intensity * F * 0.25;
}
)");
    return D;
});

// The cloth is pinned at its top: movement grows with depth, from none at local z 0 to full at
// -520. The Down term delays the wave further down, so ripples run from top to bottom. At full
// depth the ripple is 22 either way and Gust adds 40 times its value, up to 38 with the range
// UpdateCrabWalk produces.
const FMaterialRegistration BannerMaterial([] {
    // The gold trim covers the last 12 percent of every two units of UV.y, so the first strip lies
    // between 1.76 and 2.
    FMaterialDefinition D = Make("M_MorvekArena_Banner", EMaterialShadingModel::Lit,
                                 {P::Scalar("GoldGlow", 1.6f), P::Vector("WaveDir", V4(1, 0, 0, 0)), P::Scalar("Phase", 0.0f), P::Scalar("Gust", 0.0f),
                                  P::Scalar("Flash", 0.0f)},
                                 R"(
uniform float P_GoldGlow;
void MaterialMain(inout FMaterialInputs M)
{
    float Trim = step(0.88, fract(M.UV.y * 0.5)) ;
    vec3 Cloth = vec3(0.2, 0.05, 0.36);
    M.BaseColor = mix(Cloth, vec3(1.0, 0.62, 0.2), Trim);
    M.Emissive = vec3(1.0, 0.62, 0.2) * Trim * P_GoldGlow * 0.05 + Cloth * 0.05;
    M.Roughness = 0.9;
}
)",
                                 R"(
uniform float P_Phase;
uniform float P_Gust;
void MaterialVertex(inout FMaterialVertexInputs V)
{
    float Down = clamp(-V.LocalPosition.z / 520.0, 0.0, 1.0);
    V.LocalPosition.y += Down * (22.0 * sin(V.Time * 1.7 + P_Phase - Down * 4.0) + 40.0 * P_Gust);
}
)");
    // Cloth is a single sheet and must show from behind as well.
    D.bTwoSided = true;
    return D;
});

// The giant crab mesh's own look: its shell picture (BaseTexture) under the mesh's vertex colours.
const FMaterialRegistration GiantCrab([] {
    // The name must match the MaterialPath the giant crab's mesh sets. Vertex colours are stored
    // as sRGB bytes and are made linear before the multiply: the shell's red of 150 becomes about
    // 0.31 and not 0.59. The white default texture leaves the vertex colours as they are when no
    // picture is set.
    return Make("M_MorvekArena_GiantCrab", EMaterialShadingModel::Lit,
                {P::Texture("BaseTexture", EMaterialDefaultTexture::White), P::Scalar("Roughness", 0.5f)}, R"(
uniform sampler2D P_BaseTexture;
uniform float P_Roughness;
void MaterialMain(inout FMaterialInputs M)
{
    M.BaseColor = texture(P_BaseTexture, M.UV).rgb * SRGBToLinear(M.VertexColor.rgb);
    M.Roughness = P_Roughness;
}
)");
});

// Broad shading from world position, repeating about every 1570 cm in x and 1257 in y, with
// brightness from 0.4 to 1. It suits a very large shell; on a small mesh it would look like one
// flat tone.
const FMaterialRegistration CrabShell([] {
    return Make("M_MorvekArena_CrabShell", EMaterialShadingModel::Lit, {P::Scalar("Flash", 0.0f)}, R"(
uniform float P_Flash;
void MaterialMain(inout FMaterialInputs M)
{
    float Bump = 0.7 + 0.3 * sin(M.WorldPosition.x * 0.004) * sin(M.WorldPosition.y * 0.005);
    M.BaseColor = vec3(0.28, 0.07, 0.09) * Bump;
    M.Emissive = vec3(0.05, 0.01, 0.03) + vec3(P_Flash) * 0.02;
    M.Roughness = 0.45;
}
)");
});

// The water over the deck: the wave fronts (Front0..2: start, height, centre y, half width)
// travelling along Dir at Travel.x, the tidal walls outside the divide's channel by the tide's
// curve, and the flood at Shape.y. The vertex stage lifts the sheet to that height, so the water
// stands up where a front or a wall is; the pixels draw where the water stands, with foam on the
// fronts.
const char* const WaterSheetHeightSource = R"(
uniform float P_Dir;
uniform vec4 P_Front0;
uniform vec4 P_Front1;
uniform vec4 P_Front2;
uniform vec4 P_Travel;
uniform vec4 P_Divide;
uniform vec4 P_DivideTimes;
uniform vec4 P_Shape;
float FrontHeight(vec4 F, vec2 P, float T, inout float Foam)
{
    if (T < F.x || F.y <= 0.5 || abs(P.y - F.z) > F.w)
        return 0.0;
    float Front = ((T - F.x) * P_Travel.x - P_Travel.z - 60.0) * P_Dir;
    float D = (Front - P.x) * P_Dir;
    if (D < 0.0 || D > 900.0)
        return 0.0;
    Foam = max(Foam, exp(-pow((D - 30.0) / 80.0, 2.0)));
    return F.y * (0.25 + 0.75 * exp(-D / 300.0));
}
// The water's height above the deck at world P (cm) and time T, and its foam.
float WaterHeight(vec2 P, float T, inout float Foam)
{
    float H = max(max(FrontHeight(P_Front0, P, T, Foam), FrontHeight(P_Front1, P, T, Foam)), FrontHeight(P_Front2, P, T, Foam));
    float Rise = clamp((T - P_DivideTimes.x) / max(P_DivideTimes.y, 0.01), 0.0, 1.0);
    float Fall = clamp((T - P_DivideTimes.z) / max(P_DivideTimes.w, 0.01), 0.0, 1.0);
    float Tide = P_Divide.z * (1.0 - pow(1.0 - Rise, 3.0)) * (1.0 - Fall * Fall * (3.0 - 2.0 * Fall));
    float Out = smoothstep(P_Divide.y, P_Divide.y + P_Divide.w, abs(P.x - P_Divide.x));
    H = max(H, Tide * Out);
    if (Tide > 1.0)
        Foam = max(Foam, Out * (1.0 - Out) * 4.0);
    return max(H, P_Shape.y);
}
)";

// Both stages include the same height source, so the pixels colour the water exactly where the
// vertices lifted it. A front starts 3260 cm before the centre with the default Travel: begun at
// 10 s with speed 1500 and Dir 1, it stands at x 1240 at 13 s. At x 940, 300 behind it, a height
// of 200 is down to about 105. Water ends 900 behind the front. Fronts, tide and flood are joined
// by their maximum, so overlaps don't pile up.
const FMaterialRegistration WaterSheet([] {
    // A start time of 1e9 means not scheduled; real ones must use the clock behind the material's
    // Time. Divide holds the channel's centre x, its half width, the wall height and the width of
    // the slope, so by default water stands fully from 310 out. DivideTimes holds start and
    // duration of the rise, then of the fall. The rise is quick at first: halfway through, the
    // wall is at 0.875 of its height.
    FMaterialDefinition D = Make("M_MorvekArena_WaterSheet", EMaterialShadingModel::Translucent,
                                 {P::Scalar("DeckRadius", 3212.0f), P::Vector("FoamColor", V4(0.62f, 0.66f, 0.85f, 1)), P::Scalar("Dir", 1.0f),
                                  P::Vector("Front0", V4(1e9f, 0, 0, 1000)), P::Vector("Front1", V4(1e9f, 0, 0, 1000)), P::Vector("Front2", V4(1e9f, 0, 0, 1000)),
                                  P::Vector("Travel", V4(1500, 1.6f, 3200, 5)), P::Vector("Divide", V4(0, 240, 0, 70)),
                                  P::Vector("DivideTimes", V4(1e9f, 0.3f, 1e9f, 0.6f)), P::Vector("Shape", V4(0, 0, 0.25f, 0)),
                                  P::Vector("DeepColor", V4(0.028f, 0.034f, 0.15f, 1)), P::Vector("ScatterColor", V4(0.13f, 0.19f, 0.6f, 1))},
                                 (FString(WaterSheetHeightSource) + R"(
uniform float P_DeckRadius;
uniform vec4 P_FoamColor;
uniform vec4 P_DeepColor;
uniform vec4 P_ScatterColor;
void MaterialMain(inout FMaterialInputs M)
{
    vec2 P = M.WorldPosition.xy;
    float T = M.Time;
    float Foam = 0.0;
    float H = WaterHeight(P, T, Foam);
    float R = length(P);
    float Inside = 1.0 - smoothstep(P_DeckRadius - 20.0, P_DeckRadius, R);
    float Ripple = 0.5 + 0.5 * sin(P.x * 0.02 + T * 3.0) * sin(P.y * 0.017 - T * 2.1);
    vec3 C = mix(P_DeepColor.rgb, P_ScatterColor.rgb, clamp(H / 400.0, 0.0, 1.0) * (0.7 + 0.3 * Ripple));
    M.BaseColor = C;
    M.Emissive = C * 0.8 + P_FoamColor.rgb * Foam * 0.6;
    M.Roughness = 0.1;
    M.Opacity = Inside * clamp(H / 6.0, 0.0, 0.85) * (0.7 + 0.3 * max(Foam, Ripple));
}
)").c_str(),
                                 (FString(WaterSheetHeightSource) + R"(
void MaterialVertex(inout FMaterialVertexInputs V)
{
    // The sheet lies flat in its mesh; its world place decides how high the water stands there.
    vec4 L = vec4(V.LocalPosition, 1.0);
    vec2 P = vec2(dot(L, aWorldCol0), dot(L, aWorldCol1));
    float Foam = 0.0;
    float ScaleZ = max(length(vec3(aWorldCol0.z, aWorldCol1.z, aWorldCol2.z)), 1e-4);
    V.LocalPosition.z += WaterHeight(P, V.Time, Foam) / ScaleZ;
}
)").c_str());
    // Heights are world centimetres, so the vertex stage divides by the instance's z scale before
    // adding them to local z; without that a scaled sheet would lift too far or too little.
    // Opacity follows the height and reaches its 0.85 cap at about 5 cm, so the flat, dry part of
    // the sheet is invisible, and it fades out over the last 20 cm before DeckRadius.
    return Blended(D, EMaterialBlendMode::Translucent);
});
}
