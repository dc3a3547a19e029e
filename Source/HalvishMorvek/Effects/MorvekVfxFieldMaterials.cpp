// The effects' parent materials: the glow and soft quads of the effects field, which draw each
// quad's shape from its six custom floats (red, green, blue, alpha, shape code, softness), and the
// rim material of the afterimages. One registration each (see Render/MaterialDefinition.h).

#include "Render/MaterialRegistry.h"

#include <vector>

namespace
{
// Coverage 0..1 of a quad point for the shape codes of EMorvekVfxShape. UV runs 0..1 across the
// quad; X carries the width (the quad's axis), Y the height.
constexpr const char* ShapeCoverageSource = R"(
float VfxShapeCoverage(vec2 UV, float Shape, float Softness)
{
    vec2 P = UV * 2.0 - 1.0;
    float R = length(P);
    float Edge = max(fwidth(R) * 1.5, 0.002);
    int Code = int(Shape + 0.5);
    if (Code == 0)          // Dot: a soft round glow
    {
        float C = clamp(1.0 - R, 0.0, 1.0);
        return C * C * (3.0 - 2.0 * C);
    }
    if (Code == 1)          // Ring: Softness is the thickness share of the radius
    {
        float Inner = 1.0 - clamp(Softness, 0.02, 1.0);
        return smoothstep(Inner - Edge, Inner + Edge, R) * (1.0 - smoothstep(1.0 - Edge, 1.0, R));
    }
    if (Code == 2)          // Line: a bar with soft long edges and short soft ends
    {
        float Across = 1.0 - smoothstep(1.0 - max(Softness, 0.05), 1.0, abs(P.y));
        float Along = 1.0 - smoothstep(0.85, 1.0, abs(P.x));
        return Across * Along;
    }
    if (Code == 3)          // Disc: filled, its rim softened by Softness
        return 1.0 - smoothstep(1.0 - max(Softness * 0.5, Edge), 1.0, R);
    if (Code == 4)          // Spark: a streak bright in the middle, tapering to both ends
    {
        float Along = clamp(1.0 - abs(P.x), 0.0, 1.0);
        float Across = clamp(1.0 - abs(P.y), 0.0, 1.0);
        return sqrt(Along) * Across * Across;
    }
    if (Code == 5)          // Sector: the slice of a disc around +X whose share is Softness
    {
        float Half = clamp(Softness, 0.0, 1.0) * 3.14159265;
        float Angle = abs(atan(P.y, P.x));
        float AngleEdge = max(fwidth(Angle) * 1.5, 0.002);
        float InSlice = 1.0 - smoothstep(Half - AngleEdge, Half, Angle);
        return InSlice * (1.0 - smoothstep(1.0 - Edge, 1.0, R)) * (0.35 + 0.65 * R);
    }
    if (Code == 7)          // Card: a plain mesh (no custom floats) shows a soft-edged rectangle
    {
        float E = 2.0 * min(min(UV.x, 1.0 - UV.x), min(UV.y, 1.0 - UV.y));
        return smoothstep(0.0, 0.5, E);
    }
    // Shadow: a soft dark blob
    float C = clamp(1.0 - R, 0.0, 1.0);
    return C * sqrt(C);
}

// Instances carry their colour, alpha, shape and softness in the custom floats; a plain mesh
// (glow cards on props) has all six at zero and draws as a white card, coloured by "Color".
void VfxQuadInputs(inout FMaterialInputs M, out vec4 Color, out float Coverage)
{
    Color = vec4(M.CustomData[0], M.CustomData[1], M.CustomData[2], M.CustomData[3]);
    float Shape = M.CustomData[4];
    float Softness = M.CustomData[5];
    if (Color == vec4(0.0) && Shape == 0.0 && Softness == 0.0)
    {
        Color = vec4(1.0);
        Shape = 7.0;
    }
    Coverage = VfxShapeCoverage(M.UV, Shape, Softness);
}
)";

// The shader reads each parameter as a uniform named P_ plus the name given here, so both must
// change together. With these defaults of 1 a quad shows its own colour and alpha unchanged.
std::vector<FMaterialParameterInfo> QuadParameters()
{
    return {FMaterialParameterInfo::Vector("Color", FLinearColor(1.0f, 1.0f, 1.0f, 1.0f)),
            FMaterialParameterInfo::Scalar("Intensity", 1.0f), FMaterialParameterInfo::Scalar("Opacity", 1.0f)};
}

// Glow and soft quads colour alike; only their blending differs.
constexpr const char* QuadFragmentSource = R"(
uniform vec4 P_Color;
uniform float P_Intensity;
uniform float P_Opacity;
void MaterialMain(inout FMaterialInputs M)
{
    vec4 Color;
    float Coverage;
    VfxQuadInputs(M, Color, Coverage);
    M.Emissive = Color.rgb * P_Color.rgb * P_Intensity;
    M.Opacity = clamp(Color.a * P_Color.a * P_Opacity * Coverage, 0.0, 1.0);
}
)";

const FMaterialRegistration GlowMaterial([] {
    FMaterialDefinition D;
    // The path stops at the asset name, while the field's GlowMaterialPath repeats the name after
    // a dot.
    D.Path = FName("/Game/MorvekDemo/Art/VFX/M_MorvekVfx_Glow");
    // Additive quads only brighten what is behind them, and overlapping ones add up; a black one
    // leaves no trace.
    D.ShadingModel = EMaterialShadingModel::Additive;
    // Quads that lie on the ground or keep a fixed rotation can be seen from behind, so both sides
    // are drawn.
    D.bTwoSided = true;
    D.Parameters = QuadParameters();
    // The shape functions must come first, since GLSL needs VfxQuadInputs declared before
    // MaterialMain calls it. Shape codes follow the order of EMorvekVfxShape: Shadow, code 6,
    // matches no test and reaches the last lines of the coverage function, and 7 is set only
    // inside the shader. Coverage scales the opacity, not the emissive colour: a Dot of alpha 0.8
    // has coverage 0.5 halfway to its rim, so its opacity there is 0.4.
    D.FragmentSource = FString(ShapeCoverageSource) + QuadFragmentSource;
    return D;
});

const FMaterialRegistration SoftMaterial([] {
    FMaterialDefinition D;
    D.Path = FName("/Game/MorvekDemo/Art/VFX/M_MorvekVfx_Soft");
    // Unlit fits a shader that writes its colour to Emissive alone, so scene lights do not tint
    // the quads.
    D.ShadingModel = EMaterialShadingModel::Unlit;
    // Translucent blending covers the background by the quad's opacity, so dark colours such as a
    // foot shadow can darken it, which the additive glow cannot.
    D.BlendMode = EMaterialBlendMode::Translucent;
    D.bTwoSided = true;
    D.Parameters = QuadParameters();
    // Parked instances have six zero floats and so take the white card branch here as in the glow
    // material; their zero scale is what keeps them from showing.
    D.FragmentSource = FString(ShapeCoverageSource) + QuadFragmentSource;
    return D;
});

// Afterimages: a glowing rim (brighter where the surface turns away from the camera) over a faint
// fill, added onto the scene.
const FMaterialRegistration GhostMaterial([] {
    FMaterialDefinition D;
    D.Path = FName("/Game/MorvekDemo/Art/VFX/M_MorvekVfx_Ghost");
    D.ShadingModel = EMaterialShadingModel::Additive;
    // AddGhost sets all five on every ghost's instance, RimPower and Fill with these same numbers,
    // so changing a default here alone does not alter the afterimages.
    D.Parameters = {FMaterialParameterInfo::Vector("Color", FLinearColor(1.0f, 1.0f, 1.0f, 1.0f)),
                    FMaterialParameterInfo::Scalar("Intensity", 1.0f), FMaterialParameterInfo::Scalar("Opacity", 1.0f),
                    FMaterialParameterInfo::Scalar("RimPower", 1.6f), FMaterialParameterInfo::Scalar("Fill", 0.35f)};
    // A surface facing the camera has no rim and glows with Fill alone, 0.35. Turned by 60
    // degrees, Facing is 0.5 and the rim 0.5^1.6, about 0.33, which makes 0.68; at the silhouette
    // the sum is 1.35. The lower bound on the exponent avoids pow(0, 0), which GLSL leaves
    // undefined. The alpha of Color is not read: the fade comes only through Opacity, which
    // TickGhosts lowers.
    D.FragmentSource = R"(
uniform vec4 P_Color;
uniform float P_Intensity;
uniform float P_Opacity;
uniform float P_RimPower;
uniform float P_Fill;
void MaterialMain(inout FMaterialInputs M)
{
    vec3 V = normalize(M.CameraPosition - M.WorldPosition);
    float Facing = abs(dot(normalize(M.WorldNormal), V));
    float Rim = pow(clamp(1.0 - Facing, 0.0, 1.0), max(P_RimPower, 0.01));
    M.Emissive = P_Color.rgb * P_Intensity * (Rim + P_Fill);
    M.Opacity = clamp(P_Opacity, 0.0, 1.0);
}
)";
    return D;
});
}
