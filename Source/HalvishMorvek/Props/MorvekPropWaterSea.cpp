// The packaged sea: the sea-grid mesh and its material, shared by the water prop's sea and the
// arena. The grid is a flat square, 4 km across, whose cells grow from 12 cm at the centre to
// 30 m at the rim, so the near water is finely shaped and the far water still reaches the
// horizon. The material raises eight travelling waves on it (crests sharpened by "Chop"),
// sloshes the water inside "BodyRadius", rings the body with foam and lays the moon's glitter on
// top. The waves are the ones the arena samples for its spray, so both agree on the sea height;
// Props/MorvekSeaSwell.h holds their CPU copy.

#include "Render/MaterialRegistry.h"
#include "Render/MeshRegistry.h"

#include <cmath>
#include <memory>

namespace
{
constexpr int32 GridCells = 256;            // per side
constexpr float GridHalfSizeCm = 200000.0f;

std::shared_ptr<FMeshData> MakeSeaGrid()
{
    auto Mesh = std::make_shared<FMeshData>();
    const int32 Side = GridCells + 1;
    auto Coordinate = [](int32 I) {
        const float U = 2.0f * float(I) / float(GridCells) - 1.0f;   // -1..1
        return std::copysign(GridHalfSizeCm * U * U, U);
    };
    Mesh->Positions.reserve(size_t(Side) * Side);
    for (int32 J = 0; J < Side; ++J)
        for (int32 I = 0; I < Side; ++I)
        {
            const float X = Coordinate(I);
            const float Y = Coordinate(J);
            Mesh->Positions.emplace_back(X, Y, 0.0f);
            Mesh->Normals.emplace_back(0.0f, 0.0f, 1.0f);
            Mesh->UVs.emplace_back(X / 1000.0f, Y / 1000.0f);
        }
    Mesh->Indices.reserve(size_t(GridCells) * GridCells * 6);
    for (int32 J = 0; J < GridCells; ++J)
        for (int32 I = 0; I < GridCells; ++I)
        {
            const uint32 A = uint32(J * Side + I);
            const uint32 B = A + 1;
            const uint32 C = A + uint32(Side);
            const uint32 D = C + 1;
            // Counter-clockwise seen from above (+Z) in the left-handed frame.
            Mesh->Indices.insert(Mesh->Indices.end(), {A, C, B, B, C, D});
        }
    Mesh->EnsureSingleSection(FName("Sea"));
    Mesh->ComputeBounds();
    return Mesh;
}

const struct FSeaGridRegistration
{
    FSeaGridRegistration() { FMeshRegistry::Get().RegisterBuilder("/Game/MorvekDemo/Art/Arena/Meshes/SM_MorvekArena_SeaGrid", &MakeSeaGrid); }
} SeaGrid;

// Shared by both stages: the eight waves (direction, wavelength cm, amplitude cm at Amp 1).
constexpr const char* SeaWaves = R"(
uniform float P_Amp;
uniform float P_Chop;
uniform float P_Speed;
uniform float P_SloshAmp;
uniform float P_BodyRadius;
const vec4 SeaWave[8] = vec4[8](
    vec4(0.985, 0.174, 14000.0, 260.0), vec4(0.927, -0.375, 9500.0, 170.0),
    vec4(0.788, 0.616, 6200.0, 110.0),  vec4(0.669, -0.743, 4100.0, 70.0),
    vec4(0.956, 0.292, 2700.0, 45.0),   vec4(0.988, -0.156, 1700.0, 28.0),
    vec4(0.485, 0.875, 1100.0, 18.0),   vec4(0.391, -0.921, 730.0, 11.0));
// Height (x), slope (yz) and the horizontal crest shift (w unused) at P, time T.
void SeaSample(vec2 P, float T, out float Height, out vec2 Slope, out vec2 Shift)
{
    Height = 0.0;
    Slope = vec2(0.0);
    Shift = vec2(0.0);
    for (int I = 0; I < 8; ++I)
    {
        vec2 D = SeaWave[I].xy;
        float K = 6.2831853 / SeaWave[I].z;
        float A = P_Amp * SeaWave[I].w;
        float Phase = K * dot(D, P) - sqrt(981.0 * K) * P_Speed * T + 1.7 * float(I);
        Height += A * sin(Phase);
        Slope += D * (A * K * cos(Phase));
        Shift += D * (clamp(P_Chop, 0.0, 1.0) * A * cos(Phase));
    }
    float R = length(P);
    float Body = 1.0 - smoothstep(0.5 * P_BodyRadius, max(P_BodyRadius, 1.0), R);
    Height += P_SloshAmp * Body * sin(T * 1.3 - R * 0.002);
}
// How hard the chop squeezes the surface together at P (0 flat, 1 folding over): whitecaps break
// where crests are steep, not where a long swell lifts the water, or a small sea would foam all
// over for a second every time a swell passes under it.
float SeaSteepness(vec2 P, float T)
{
    float Squeeze = 0.0;
    for (int I = 0; I < 8; ++I)
    {
        float K = 6.2831853 / SeaWave[I].z;
        float Phase = K * dot(SeaWave[I].xy, P) - sqrt(981.0 * K) * P_Speed * T + 1.7 * float(I);
        Squeeze += P_Amp * SeaWave[I].w * K * sin(Phase);
    }
    return clamp(P_Chop, 0.0, 1.0) * Squeeze;
}
)";

const FMaterialRegistration Sea([] {
    FMaterialDefinition D;
    D.Path = FName("/Game/MorvekDemo/Art/Arena/Materials/M_MorvekArena_Sea");
    D.Parameters = {FMaterialParameterInfo::Scalar("Amp", 1.0f),
                    FMaterialParameterInfo::Scalar("Chop", 0.5f),
                    FMaterialParameterInfo::Scalar("Speed", 1.0f),
                    FMaterialParameterInfo::Scalar("SloshAmp", 0.0f),
                    FMaterialParameterInfo::Scalar("BodyRadius", 3500.0f),
                    FMaterialParameterInfo::Scalar("RingFoam", 0.0f),
                    FMaterialParameterInfo::Scalar("Glow", 1.0f),
                    FMaterialParameterInfo::Scalar("Glitter", 1.0f),
                    FMaterialParameterInfo::Scalar("GlitterPower", 500.0f),
                    FMaterialParameterInfo::Scalar("Flash", 0.0f),
                    FMaterialParameterInfo::Vector("DeepColor", FLinearColor(0.006f, 0.008f, 0.035f, 1.0f)),
                    FMaterialParameterInfo::Vector("ScatterColor", FLinearColor(0.04f, 0.1f, 0.32f, 1.0f)),
                    FMaterialParameterInfo::Vector("MoonDir", FLinearColor(-0.35f, 0.55f, 0.75f, 0.0f)),
                    FMaterialParameterInfo::Vector("MoonColor", FLinearColor(0.8f, 0.86f, 1.0f, 1.0f))};
    // The vertex stage hands the fragment the undisplaced local position (xy) and the crest
    // height share (z) through the vertex colour.
    D.VertexSource = FString(SeaWaves) + R"(
void MaterialVertex(inout FMaterialVertexInputs V)
{
    vec2 P = V.LocalPosition.xy;
    float H;
    vec2 Slope;
    vec2 Shift;
    SeaSample(P, V.Time, H, Slope, Shift);
    V.LocalPosition = vec3(P + Shift, V.LocalPosition.z + H);
    V.LocalNormal = normalize(vec3(-Slope, 1.0));
    V.VertexColor = vec4(P, H / max(P_Amp * 300.0, 1.0), 1.0);
}
)";
    D.FragmentSource = FString(SeaWaves) + R"(
uniform float P_RingFoam;
uniform float P_Glow;
uniform float P_Glitter;
uniform float P_GlitterPower;
uniform float P_Flash;
uniform vec4 P_DeepColor;
uniform vec4 P_ScatterColor;
uniform vec4 P_MoonDir;
uniform vec4 P_MoonColor;
void MaterialMain(inout FMaterialInputs M)
{
    vec2 P = M.VertexColor.xy;
    float H;
    vec2 Slope;
    vec2 Shift;
    SeaSample(P, M.Time, H, Slope, Shift);
    vec3 N = normalize(vec3(-Slope, 1.0));
    vec3 V = normalize(M.CameraPosition - M.WorldPosition);
    float Fresnel = 0.02 + 0.98 * pow(1.0 - max(dot(N, V), 0.0), 5.0);
    // Light scattered through the wave bodies: strongest on the crests and steep faces.
    float Crest = clamp(M.VertexColor.z * 0.5 + 0.5, 0.0, 1.0);
    float Scatter = clamp(Crest * Crest + (1.0 - N.z) * 4.0, 0.0, 1.0);
    vec3 C = mix(P_DeepColor.rgb, P_ScatterColor.rgb, Scatter);
    vec3 L = length(P_MoonDir.xyz) > 1e-4 ? normalize(P_MoonDir.xyz) : vec3(0.0, 0.0, 1.0);
    float Spark = pow(max(dot(reflect(-V, N), L), 0.0), max(P_GlitterPower, 1.0));
    float Ripple = 0.5 + 0.5 * sin(dot(P, vec2(0.031, 0.047)) + M.Time * 2.3) * sin(dot(P, vec2(-0.043, 0.029)) - M.Time * 1.7);
    vec3 Glint = P_MoonColor.rgb * (Spark * P_Glitter * (0.3 + 1.7 * Ripple) + Fresnel * 0.25);
    float R = length(P);
    float Ring = P_RingFoam * (1.0 - smoothstep(0.0, 260.0, abs(R - P_BodyRadius))) * (0.6 + 0.4 * Ripple);
    float Whitecap = smoothstep(0.5, 0.9, SeaSteepness(P, M.Time)) * smoothstep(0.0, 1.0, M.VertexColor.z);
    vec3 Foam = vec3(0.75, 0.82, 0.9) * clamp(Ring + Whitecap * 0.5, 0.0, 1.0);
    M.BaseColor = C * 0.5 + Foam;
    M.Emissive = C * max(P_Glow, 0.0) + Glint + Foam * 0.3 + vec3(P_Flash) * 0.4 * C;
    M.Roughness = 0.08;
}
)";
    return D;
});
}
