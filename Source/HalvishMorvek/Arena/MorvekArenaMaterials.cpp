// The arena's packaged materials, defined in code: the bending claw arm, the water sheet and
// spray cards, the sky dome, rain, motes, mist and sea spray, the lightning bolt, the deck, its
// stone and gold, lantern glow, banners and the crab's shell. Parameter names are the ones the
// director and the hazards set.

#include "Render/MaterialRegistry.h"

namespace
{
using P = FMaterialParameterInfo;

FLinearColor V4(float X, float Y, float Z, float W) { return FLinearColor(X, Y, Z, W); }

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

const FMaterialRegistration ClawArm([] {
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
}
