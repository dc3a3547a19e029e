/*
 * Builds the GLSL text for meshes, material post-processing, sky, exposure, bloom, tone mapping,
 * fades and the overlay; it returns or holds strings and makes no GL call. A mesh program comes as
 * two strings whose generators each work out, from the material and the varying limit, which
 * parameters travel as flat vertex outputs, so two texts meant to link must be made with the same
 * material and limit. Each generator writes version and defines first, then shared declarations,
 * then the material's source, then a main that uses it. Options become #define lines or a choice
 * of main, so another option means another program. Fixed strings without a #version line need
 * one, and their defines, put in front.
 */
#include "Render/OpenGL/GLShaderSources.h"

#include "Render/MaterialDefinition.h"
#include "Render/RenderScene.h"

#include <algorithm>
#include <regex>
#include <vector>

namespace
{
// Goes into both the mesh and the post-process fragment text ahead of the material's source, which
// can then use the struct and SRGBToLinear. Both mains set every field before they call
// MaterialMain, so a new field needs a value in both. SRGBToLinear chooses per channel through
// step: 0.04 lies under 0.04045 and becomes 0.04 / 12.92, about 0.0031, while 0.5 takes the power
// branch and becomes about 0.214.
const char* const MaterialInputsStruct = R"(
vec3 SRGBToLinear(vec3 C)
{
    return mix(C / 12.92, pow((C + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), C));
}

struct FMaterialInputs
{
    vec2 UV;
    vec4 VertexColor;
    vec3 WorldPosition;
    vec3 WorldNormal;
    vec3 CameraPosition;
    float CustomData[6];
    float Time;
    vec3 BaseColor;
    vec3 Emissive;
    float Opacity;
    float Roughness;
    float Metallic;
};
)";

// Turns the material's settings into the defines that the mesh fragment text tests. Shading and
// blending are separate choices: a Translucent shading model only means lit and an Additive one
// only means unlit, while how the result is written depends on BlendMode alone. OPACITY_MASK_CLIP
// is defined for each material but read only under BLEND_MASKED; %f prints it with a decimal
// point, so 0.5 becomes the float literal 0.500000.
FString MaterialDefines(const FMaterialDefinition& M)
{
    FString D;
    switch (M.ShadingModel)
    {
    case EMaterialShadingModel::Lit: D += "#define SHADING_LIT 1\n"; break;
    case EMaterialShadingModel::Unlit: D += "#define SHADING_UNLIT 1\n"; break;
    case EMaterialShadingModel::Translucent: D += "#define SHADING_LIT 1\n"; break;
    case EMaterialShadingModel::Additive: D += "#define SHADING_UNLIT 1\n"; break;
    }
    switch (M.BlendMode)
    {
    case EMaterialBlendMode::Opaque: D += "#define BLEND_OPAQUE 1\n"; break;
    case EMaterialBlendMode::Masked: D += "#define BLEND_MASKED 1\n"; break;
    case EMaterialBlendMode::Translucent: D += "#define BLEND_TRANSLUCENT 1\n"; break;
    case EMaterialBlendMode::Additive: D += "#define BLEND_ADDITIVE 1\n"; break;
    }
    if (M.bTwoSided)
        D += "#define TWO_SIDED 1\n";
    D += Printf("#define OPACITY_MASK_CLIP %f\n", M.OpacityMaskClip);
    return D;
}

// The mesh vertex stage's own outputs, a vec4 slot each (the shadow matrix four): counted as if
// the driver packed none of them together, so what is added beside them always links.
constexpr int32 EngineVaryingSlots = 22;

// A declaration "uniform float P_Name;" or "uniform vec4 P_Name;" in a material's source.
struct FParameterDeclaration
{
    // Begin and End are offsets into the scanned string, End being one past the semicolon. They
    // hold only while the text before them is unchanged.
    size_t Begin = 0;
    size_t End = 0;
    bool bScalar = false;
    FString Name;   // the uniform's name, "P_Color"
};

// Scans with a regular expression and returns the matches in source order, which the fragment
// generator relies on when it erases them from the back. The expression is static, so it is
// compiled once. Only float and vec4 uniforms whose names start with P_ are found; a sampler, for
// example, is passed over and stays as written.
std::vector<FParameterDeclaration> FindParameterDeclarations(const FString& Source)
{
    static const std::regex Declaration(R"(\buniform\s+(float|vec4)\s+(P_\w+)\s*;)");
    std::vector<FParameterDeclaration> Found;
    for (auto It = std::sregex_iterator(Source.begin(), Source.end(), Declaration); It != std::sregex_iterator(); ++It)
    {
        const size_t Begin = size_t(It->position(0));
        // Looks back to the start of the declaration's line, then forward for the first "//". A
        // comment mark before Begin means the declaration is commented out and is skipped. A mark
        // after it, on a later line, or npos for none at all compares greater than Begin, so the
        // declaration counts. On the first line of the source rfind gives npos and the search
        // starts at 0.
        const size_t LineStart = Source.rfind('\n', Begin);
        const size_t Comment = Source.find("//", LineStart == FString::npos ? 0 : LineStart);
        if (Comment < Begin)
            continue;
        Found.push_back({Begin, Begin + size_t(It->length(0)), (*It)[1] == "float", (*It)[2].str()});
    }
    return Found;
}

// A material parameter the fragment stage reads as a flat input: component Component of the
// vertex stage's output vMaterialParameter<Slot> (scalars share a slot four at a time, a vector
// fills one).
struct FFlatParameter
{
    // The uniform's full name with its P_ prefix, used as the uniform in the vertex text and as a
    // macro name in the fragment text.
    FString Name;
    bool bScalar = false;
    int32 Slot = 0;
    // Index into "xyzw" for a scalar; 0 and unused for a vector.
    int32 Component = 0;
};

// The parameters the fragment source declares that reach it flat, in the material's order, as
// far as the slots left beside the engine's own outputs go. A flat input costs the rasteriser its
// set-up once a triangle, so a material that places or moves its own vertices (particles, waves,
// bending arms: many small triangles) keeps its parameters uniforms; measured in the arena, where
// those draws cost more with flat inputs than they saved.
std::vector<FFlatParameter> FlatParameters(const FMaterialDefinition& M, int32 MaxVaryingComponents)
{
    // The result must depend on nothing but the two arguments, because the vertex and fragment
    // generators each call this and their slot numbers and components have to agree. An empty
    // result is normal: the parameters then stay ordinary uniforms.
    std::vector<FFlatParameter> Flat;
    // A slot is four components. A limit of 128 gives 32 slots and leaves 10 beside the engine's
    // 22, while a limit of 64 gives 16 and leaves none. A new output in the mesh vertex stage must
    // also raise EngineVaryingSlots, or a material with many parameters could ask for more than
    // the limit.
    const int32 FreeSlots = MaxVaryingComponents / 4 - EngineVaryingSlots;
    if (FreeSlots <= 0 || !M.VertexSource.empty())
        return Flat;
    const std::vector<FParameterDeclaration> Declared = FindParameterDeclarations(M.FragmentSource);
    int32 Slots = 0;
    int32 ScalarSlot = -1;
    // 4 stands for "no scalar slot open", so the first scalar opens one.
    int32 NextComponent = 4;
    for (const FMaterialParameterInfo& Info : M.Parameters)
    {
        if (Info.Type == EMaterialParameterType::Texture)
            continue;
        const bool bScalar = Info.Type == EMaterialParameterType::Scalar;
        const FString Name = "P_" + Info.Name.ToString();
        const auto Same = [&](const auto& D) { return D.Name == Name; };
        const auto Decl = std::find_if(Declared.begin(), Declared.end(), Same);
        // Leaves out a parameter the fragment source does not declare, one declared with the other
        // type, and a second parameter of the same name. The last matters because each entry
        // becomes a uniform line in the vertex text and a macro in the fragment text, and neither
        // may appear twice with different slots.
        if (Decl == Declared.end() || Decl->bScalar != bScalar || std::any_of(Flat.begin(), Flat.end(), Same))
            continue;
        // Scalars fill the open slot before they take a new one, even when vectors came between.
        // Scalar A, vector B, scalar C gives A slot 0 x, B slot 1 and C slot 0 y; the fifth scalar
        // opens another slot. When the free slots run out a parameter is left out and stays a
        // uniform, but later scalars can still use components left in the open slot.
        if (bScalar && NextComponent < 4)
            Flat.push_back({Name, true, ScalarSlot, NextComponent++});
        else if (Slots < FreeSlots)
        {
            if (bScalar)
            {
                ScalarSlot = Slots;
                NextComponent = 1;
            }
            Flat.push_back({Name, bScalar, Slots++, 0});
        }
    }
    return Flat;
}

// Takes the highest slot rather than the last entry's, since a late scalar may sit in an early
// slot: in A slot 0, B slot 1, C slot 0 the answer is 2. An empty list gives 0, so no flat outputs
// are written.
int32 FlatSlots(const std::vector<FFlatParameter>& Flat)
{
    int32 Slots = 0;
    for (const FFlatParameter& F : Flat)
        Slots = std::max(Slots, F.Slot + 1);
    return Slots;
}
}

namespace GLShaderSources
{
// Puts together the vertex stage for one material and variant. The flat parameters are worked out
// without regard to bDepthOnly, so depth-only text carries them too. The lighting, fog and shadow
// outputs are missing under DEPTH_ONLY, so such a text can link only with a fragment stage that
// does not read them, such as one built for custom depth.
FString MakeMeshVertexShader(const FMaterialDefinition& Material, bool bDepthOnly, bool bSkinned, int32 MaxVaryingComponents)
{
    const std::vector<FFlatParameter> Flat = FlatParameters(Material, MaxVaryingComponents);
    // The version line has to come before everything but comments and white space, so the defines
    // are added after it.
    FString S = "#version 330 core\n";
    if (bDepthOnly)
        S += "#define DEPTH_ONLY 1\n";
    // MAX_SKIN_BONES sizes uBones at three vec4 a bone, so bone 5 occupies entries 15, 16 and 17.
    // Bone indices in the vertex data must stay below MaxSkinBones.
    if (bSkinned)
        S += Printf("#define SKINNED 1\n#define MAX_SKIN_BONES %d\n", MaxSkinBones);
    // Guards the call in main, since MaterialVertex exists only when the material brings vertex
    // source.
    if (!Material.VertexSource.empty())
        S += "#define HAS_MATERIAL_VERTEX 1\n";
    S += Printf("#define MAX_LIGHTS %d\n", MaxLights);
    S += R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
// Columns 0..2 of the row-vector local-to-world matrix: world.x = dot(vec4(p, 1), aWorldCol0).
layout(location = 4) in vec4 aWorldCol0;
layout(location = 5) in vec4 aWorldCol1;
layout(location = 6) in vec4 aWorldCol2;
layout(location = 7) in vec4 aCustom0;
layout(location = 8) in vec2 aCustom1;
#ifdef SKINNED
layout(location = 9) in vec4 aBoneIndices;
layout(location = 10) in vec4 aBoneWeights;
// Per bone the three columns of its row-vector palette matrix, as aWorldCol holds them.
uniform vec4 uBones[MAX_SKIN_BONES * 3];
#endif

uniform mat4 uViewProjection;
uniform vec4 uClipPlane;
uniform float uTime;

// Values that are the same for the whole draw, handed to the fragment stage unchanged (exact):
// this rasteriser reads each uniform of a fragment shader lane by lane, a flat input once a
// block. What the fragment program does not read is dropped when the two are linked.
uniform vec3 uCameraPosition;
flat out vec3 vCameraPosition;
flat out float vTime;
#ifndef DEPTH_ONLY
uniform vec3 uAmbientUpper;
uniform vec3 uAmbientLower;
uniform vec4 uFogA;
uniform vec4 uFogB;
uniform vec3 uFogColor;
uniform vec3 uFogDirectionalColor;
uniform vec3 uSunDirection;
flat out vec3 vAmbientUpper;
flat out vec3 vAmbientLower;
flat out vec4 vFogA;
flat out vec4 vFogB;
flat out vec3 vFogColor;
flat out vec3 vFogDirectionalColor;
flat out vec3 vSunDirection;
uniform vec4 uLightDirection[MAX_LIGHTS];
uniform vec4 uLightColor[MAX_LIGHTS];
uniform float uDirectionalChannels[MAX_LIGHTS];
uniform mat4 uShadowMatrix;
uniform float uShadowTexel;
uniform sampler2DShadow uShadowMap;
flat out vec3 vFirstDirectionalDirection;   // slot 0 when it holds a directional light
flat out vec3 vFirstDirectionalColor;       // its colour, times the draw's channel test (1 or 0)
flat out mat4 vShadowMatrix;
flat out vec2 vShadowTexel;                 // world size of a shadow-map texel, its size in the map
#endif

// The depth pre-pass and the colour pass after it must place every fragment at the same depth.
invariant gl_Position;
out vec3 vWorldPosition;
out vec3 vWorldNormal;
out vec2 vUV;
out vec4 vColor;
out vec4 vCustom0;
out vec2 vCustom1;

struct FMaterialVertexInputs
{
    vec3 LocalPosition;
    vec3 LocalNormal;
    vec2 UV;
    vec4 VertexColor;
    float CustomData[6];
    float Time;
};
)";
    // The material's parameters its fragment stage reads flat: a uniform read once a vertex, not
    // once a fragment (such a material has no vertex source of its own to declare them too).
    for (const FFlatParameter& F : Flat)
        S += Printf("uniform %s %s;\n", F.bScalar ? "float" : "vec4", F.Name.c_str());
    // One vec4 output for each slot in use; the fragment generator declares inputs of the same
    // names, type and flat qualifier, and the two have to match to link.
    const int32 Slots = FlatSlots(Flat);
    for (int32 Slot = 0; Slot < Slots; ++Slot)
        S += Printf("flat out vec4 vMaterialParameter%d;\n", Slot);
    // Goes in after FMaterialVertexInputs, which the material's function takes, and before main,
    // which calls it.
    if (!Material.VertexSource.empty())
        S += Material.VertexSource;
    // The order in main matters: skinning replaces the local position and normal first, the
    // material then moves the skinned vertex, and only then is it placed in the world. Adding 0.5
    // before the cast rounds a bone index held as float, so 2.9999 becomes bone 3. Weights are not
    // normalised here, so they must already sum to 1. Normals keep their angle under uneven scale:
    // with x scaled by 2, normal (1, 1, 0) turns toward (1, 2, 0). The text stops short of main's
    // closing brace, because the assignments below still belong inside it.
    S += R"(
void main()
{
    FMaterialVertexInputs V;
    V.LocalPosition = aPosition;
    V.LocalNormal = aNormal;
    V.UV = aUV;
    V.VertexColor = aColor;
    V.CustomData[0] = aCustom0.x; V.CustomData[1] = aCustom0.y; V.CustomData[2] = aCustom0.z;
    V.CustomData[3] = aCustom0.w; V.CustomData[4] = aCustom1.x; V.CustomData[5] = aCustom1.y;
    V.Time = uTime;
#ifdef SKINNED
    {
        vec4 C0 = vec4(0.0), C1 = vec4(0.0), C2 = vec4(0.0);
        for (int I = 0; I < 4; ++I)
        {
            int B = int(aBoneIndices[I] + 0.5) * 3;
            float W = aBoneWeights[I];
            C0 += uBones[B] * W;
            C1 += uBones[B + 1] * W;
            C2 += uBones[B + 2] * W;
        }
        vec4 SP = vec4(aPosition, 1.0);
        V.LocalPosition = vec3(dot(SP, C0), dot(SP, C1), dot(SP, C2));
        V.LocalNormal = vec3(dot(aNormal, C0.xyz), dot(aNormal, C1.xyz), dot(aNormal, C2.xyz));
    }
#endif
#ifdef HAS_MATERIAL_VERTEX
    MaterialVertex(V);
#endif
    vec4 P = vec4(V.LocalPosition, 1.0);
    vec3 World = vec3(dot(P, aWorldCol0), dot(P, aWorldCol1), dot(P, aWorldCol2));
    vWorldPosition = World;
#ifdef DEPTH_ONLY
    vWorldNormal = vec3(0.0, 0.0, 1.0);
#else
    // Normals go through the inverse of the matrix; its columns are the cross products of the
    // matrix rows (over the determinant, of which only the sign matters before normalising).
    vec3 R0 = vec3(aWorldCol0.x, aWorldCol1.x, aWorldCol2.x);
    vec3 R1 = vec3(aWorldCol0.y, aWorldCol1.y, aWorldCol2.y);
    vec3 R2 = vec3(aWorldCol0.z, aWorldCol1.z, aWorldCol2.z);
    vec3 C12 = cross(R1, R2);
    vec3 N = C12 * V.LocalNormal.x + cross(R2, R0) * V.LocalNormal.y + cross(R0, R1) * V.LocalNormal.z;
    vWorldNormal = normalize(N * sign(dot(R0, C12)));
#endif
    vUV = V.UV;
    vColor = V.VertexColor;
    vCustom0 = aCustom0;
    vCustom1 = aCustom1;
    vCameraPosition = uCameraPosition;
    vTime = uTime;
#ifndef DEPTH_ONLY
    vAmbientUpper = uAmbientUpper;
    vAmbientLower = uAmbientLower;
    vFogA = uFogA;
    vFogB = uFogB;
    vFogColor = uFogColor;
    vFogDirectionalColor = uFogDirectionalColor;
    vSunDirection = uSunDirection;
    vFirstDirectionalDirection = uLightDirection[0].xyz;
    vFirstDirectionalColor = uLightColor[0].rgb * uDirectionalChannels[0];
    vShadowMatrix = uShadowMatrix;
    vShadowTexel = vec2(uShadowTexel, 1.0 / float(textureSize(uShadowMap, 0).x));
#endif
    gl_Position = uViewProjection * vec4(World, 1.0);
    gl_ClipDistance[0] = dot(vec4(World, 1.0), uClipPlane);
)";
    // Writes one assignment a slot. With scalars P_A and P_C in slot 0 and vector P_B in slot 1
    // the lines read "vMaterialParameter0 = vec4(P_A, P_C, 0.0, 0.0);" and "vMaterialParameter1 =
    // P_B;".
    for (int32 Slot = 0; Slot < Slots; ++Slot)
    {
        FString Parts[4] = {"0.0", "0.0", "0.0", "0.0"};
        FString Whole;
        // A slot holds either scalars or one vector, never both, so whether Whole is empty is
        // enough to tell which form to write.
        for (const FFlatParameter& F : Flat)
            if (F.Slot == Slot)
                (F.bScalar ? Parts[F.Component] : Whole) = F.Name;
        // The joined string is a temporary that lives until the end of this statement, so its
        // c_str() stays valid for the Printf call.
        S += Printf("    vMaterialParameter%d = %s;\n", Slot,
                    Whole.empty() ? ("vec4(" + Parts[0] + ", " + Parts[1] + ", " + Parts[2] + ", " + Parts[3] + ")").c_str()
                                  : Whole.c_str());
    }
    S += "}\n";
    return S;
}

// Puts together the fragment stage for one material and variant. With bCustomDepth the same
// material code runs, so masks and opacity still cut fragments away, but main writes device depth
// to r and the stencil value to g, the layout the post-process text reads from uCustomDepth, and
// no lighting is worked out.
FString MakeMeshFragmentShader(const FMaterialDefinition& Material, bool bCustomDepth, const FMeshShaderOptions& Options,
                               int32 MaxVaryingComponents)
{
    FString S = "#version 330 core\n" + MaterialDefines(Material);
    if (bCustomDepth)
        S += "#define CUSTOM_DEPTH_PASS 1\n";
    // Custom depth forces the light counts to 0 and leaves out fog, shadow and ambient below. This
    // is needed, not just cheaper: the inputs that code reads are not declared under
    // CUSTOM_DEPTH_PASS, so it would fail to compile.
    S += Printf("#define NUM_DIR_LIGHTS %d\n#define NUM_LOCAL_LIGHTS %d\n", bCustomDepth ? 0 : Options.NumDirectionalLights,
                bCustomDepth ? 0 : Options.NumLocalLights);
    // Fog adds up a density that falls off exponentially with height along the ray from the
    // camera. Shape is the average of that fall-off over the ray: a Falloff of 1 gives (1 -
    // exp(-1)) / 1, about 0.632. Near 0, a level ray, it is taken as 1 to avoid dividing zero by
    // zero. The result is capped at the maximum opacity, and drops to none beyond the cutoff
    // distance when that is above 0.
    if (Options.bFog && !bCustomDepth)
        S += "#define FOG 1\n";
    // Only directional slot 0 is shadowed, so without a directional light the shadow code would
    // have no caller. Four comparisons half a texel off centre are averaged: three lit and one
    // dark give 0.75.
    if (Options.bShadow && !bCustomDepth && Options.NumDirectionalLights > 0)
        S += "#define SHADOW 1\n";
    if (Options.bAmbient && !bCustomDepth)
        S += "#define AMBIENT 1\n";
    // Removes the per-fragment channel test, so it may be set only when the local lights uploaded
    // for the draw already share a channel with it; otherwise they would light objects they should
    // leave alone.
    if (Options.bLocalChannelsPicked)
        S += "#define LOCAL_CHANNELS_PICKED 1\n";
    // Removes the choice of falloff, so it fits only when the local lights in use are inverse
    // square (w below 0). Such a light with radius 1000, seen from 500 cm, gives 10000 / 250000 =
    // 0.04 times the window 0.9375 squared, about 0.035. Without this define a light of exponent 2
    // at the same place gives 0.75 squared, about 0.56.
    if (Options.bLocalInverseSquare)
        S += "#define LOCAL_INVERSE_SQUARE 1\n";
    // The same constant as in the vertex text. Both stages declare uLightDirection, uLightColor
    // and uDirectionalChannels, and a uniform shared by linked stages must have the same array
    // size in each. Directional and local slots follow one another in these arrays, so their
    // counts together must not exceed MaxLights.
    S += Printf("#define MAX_LIGHTS %d\n", MaxLights);
    S += R"(
in vec3 vWorldPosition;
in vec3 vWorldNormal;
in vec2 vUV;
in vec4 vColor;
in vec4 vCustom0;
in vec2 vCustom1;
flat in vec3 vCameraPosition;
flat in float vTime;
#ifndef CUSTOM_DEPTH_PASS
flat in vec3 vAmbientUpper;
flat in vec3 vAmbientLower;
flat in vec4 vFogA;   // density per cm, falloff per cm, height, max opacity
flat in vec4 vFogB;   // start distance, cutoff distance, enabled, directional exponent
flat in vec3 vFogColor;
flat in vec3 vFogDirectionalColor;
flat in vec3 vSunDirection;   // toward the sun
flat in vec3 vFirstDirectionalDirection;
flat in vec3 vFirstDirectionalColor;
flat in mat4 vShadowMatrix;
flat in vec2 vShadowTexel;
#endif
out vec4 oColor;

uniform vec3 uCameraPosition;
uniform float uTime;
uniform vec4 uLightPosition[MAX_LIGHTS];    // xyz
uniform vec4 uLightDirection[MAX_LIGHTS];   // xyz where it shines, w attenuation radius
uniform vec4 uLightColor[MAX_LIGHTS];       // rgb colour * intensity, w falloff exponent (< 0: inverse square)
uniform vec4 uLightSpot[MAX_LIGHTS];        // cos outer, cos inner, channel mask, source radius
uniform int uPrimitiveChannels;
uniform float uDirectionalChannels[MAX_LIGHTS];   // directional slots: 1 where the draw shares a channel with the light, else 0
uniform int uNumLocalLights;   // local slots in use for this draw, at most NUM_LOCAL_LIGHTS
uniform vec3 uAmbientUpper;
uniform vec3 uAmbientLower;
uniform vec4 uFogA;   // density per cm, falloff per cm, height, max opacity
uniform vec4 uFogB;   // start distance, cutoff distance, enabled, directional exponent
uniform vec3 uFogColor;
uniform vec3 uFogDirectionalColor;
uniform vec3 uSunDirection;   // toward the sun
uniform float uCustomStencil;
uniform mat4 uShadowMatrix;         // world -> shadow map (xy 0..1, z reversed depth 0..1)
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;         // world size of one shadow-map texel
)";
    S += MaterialInputsStruct;
    // The parameters that come flat: their declarations give way to the inputs, under their names.
    const std::vector<FFlatParameter> Flat = FlatParameters(Material, MaxVaryingComponents);
    // Worked out again here rather than passed in, so the names and numbers match the vertex text
    // only for equal arguments.
    for (int32 Slot = 0; Slot < FlatSlots(Flat); ++Slot)
        S += Printf("flat in vec4 vMaterialParameter%d;\n", Slot);
    // Keeps the material's source unchanged where it reads a parameter: a scalar in slot 0,
    // component 1 becomes "#define P_C vMaterialParameter0.y", and a vector maps to the whole
    // input.
    for (const FFlatParameter& F : Flat)
        S += Printf("#define %s vMaterialParameter%d%s\n", F.Name.c_str(), F.Slot,
                    F.bScalar ? (FString(".") + "xyzw"[F.Component]).c_str() : "");
    FString Body = Material.FragmentSource;
    const std::vector<FParameterDeclaration> Declared = FindParameterDeclarations(Body);
    // The declarations of flat parameters have to go, since the macro would otherwise turn
    // "uniform float P_C;" into "uniform float vMaterialParameter0.y;", which is not valid GLSL.
    // Erasing from the last to the first keeps the offsets of those still to come correct.
    // Parameters that are not flat keep their uniform declarations.
    for (auto D = Declared.rbegin(); D != Declared.rend(); ++D)
        if (std::any_of(Flat.begin(), Flat.end(), [&](const FFlatParameter& F) { return F.Name == D->Name; }))
            Body.erase(D->Begin, D->End - D->Begin);
    S += Body;
    // Main sets defaults first, so a material may leave fields alone, and discards only after
    // MaterialMain has set the opacity. Roughness becomes a highlight exponent: 0.5 to the fourth
    // power is 0.0625, giving 2 / 0.0625 - 2 = 30, and the 0.002 floor caps it at 998. Additive
    // output is already multiplied by opacity and has alpha 0. Fog only dims it, with no fog
    // colour added, as that would brighten the picture behind it again. Translucent output keeps
    // its opacity in alpha; the other blend modes write 1.
    S += R"(
const float PI = 3.14159265;

float FogFactor(vec3 P)
{
#ifdef FOG
    vec3 V = P - vCameraPosition;
    float L = max(length(V), 0.001);
    float Start = min(vFogB.x / L, 1.0);
    float Lf = max(L - vFogB.x, 0.0);
    float H0 = vCameraPosition.z + V.z * Start - vFogA.z;
    float Falloff = clamp(vFogA.y * V.z * (1.0 - Start), -80.0, 80.0);
    float Shape = abs(Falloff) > 0.001 ? (1.0 - exp(-Falloff)) / Falloff : 1.0;
    float Integral = vFogA.x * exp(-vFogA.y * H0) * Lf * Shape;
    float Cut = vFogB.y > 0.0 ? step(L, vFogB.y) : 1.0;
    return clamp(1.0 - exp(-Integral), 0.0, vFogA.w) * Cut;
#else
    return 0.0;
#endif
}

#ifdef FOG
vec3 FogColorToward(vec3 P)
{
    vec3 Dir = normalize(P - vCameraPosition);
    return vFogColor + vFogDirectionalColor * pow(max(dot(Dir, vSunDirection), 0.0), vFogB.w);
}
#endif

#ifdef SHADOW
float DirectionalShadow(vec3 P, vec3 N, vec3 L)
{
    // Offset along the normal by about a texel so surfaces do not shadow themselves.
    vec3 Offset = N * (vShadowTexel.x * 1.5) + L * (vShadowTexel.x * 0.5);
    // The light's projection is orthographic (w is 1): no divide.
    vec3 S = (vShadowMatrix * vec4(P + Offset, 1.0)).xyz;
    // Outside the map (clamped to its border) counts as lit.
    vec3 Inside = step(vec3(0.0), S.xyz) * step(S.xyz, vec3(1.0));
    vec2 T = vec2(vShadowTexel.y);
    float Lit = texture(uShadowMap, vec3(S.xy + vec2(-0.5, -0.5) * T, S.z));
    Lit += texture(uShadowMap, vec3(S.xy + vec2(0.5, -0.5) * T, S.z));
    Lit += texture(uShadowMap, vec3(S.xy + vec2(-0.5, 0.5) * T, S.z));
    Lit += texture(uShadowMap, vec3(S.xy + vec2(0.5, 0.5) * T, S.z));
    return mix(1.0, Lit * 0.25, Inside.x * Inside.y * Inside.z);
}
#endif

float ChannelMask(int I)
{
    return (int(uLightSpot[I].z) & uPrimitiveChannels) != 0 ? 1.0 : 0.0;
}

vec3 Reflect(vec3 N, vec3 V, vec3 L, vec3 Diffuse, vec3 Specular, float Shininess)
{
    float NdotL = max(dot(N, L), 0.0);
    vec3 H = normalize(L + V);
    float Spec = pow(max(dot(N, H), 0.0), Shininess) * (Shininess + 8.0) / (8.0 * PI);
    return NdotL * (Diffuse / PI + Specular * Spec);
}

// Lights are uploaded directional first. The directional count is fixed per program variant;
// each draw uploads only the local lights that reach it, so a draw far from every lamp pays for
// none of them (a light out of reach adds exactly zero).
vec3 ShadeLights(vec3 N, vec3 V, vec3 P, vec3 Diffuse, vec3 Specular, float Roughness)
{
    vec3 Sum = vec3(0.0);
    float Shininess = 2.0 / max(Roughness * Roughness * Roughness * Roughness, 0.002) - 2.0;
#if NUM_DIR_LIGHTS > 0
    {
        // The channel test is worked out per draw, in the light's colour (it is 1 or 0).
        vec3 L = -vFirstDirectionalDirection;
        float Atten = 1.0;
#ifdef SHADOW
        Atten = DirectionalShadow(P, N, L);
#endif
        Sum += vFirstDirectionalColor * Atten * Reflect(N, V, L, Diffuse, Specular, Shininess);
    }
#if NUM_DIR_LIGHTS > 1
    for (int I = 1; I < NUM_DIR_LIGHTS; ++I)
    {
        vec3 L = -uLightDirection[I].xyz;
        Sum += uLightColor[I].rgb * uDirectionalChannels[I] * Reflect(N, V, L, Diffuse, Specular, Shininess);
    }
#endif
#endif
#if NUM_LOCAL_LIGHTS > 0
    for (int I = NUM_DIR_LIGHTS; I < NUM_DIR_LIGHTS + min(uNumLocalLights, NUM_LOCAL_LIGHTS); ++I)
    {
        vec3 D = uLightPosition[I].xyz - P;
        float Dist2 = dot(D, D);
        float Dist = sqrt(Dist2);
        vec3 L = D / max(Dist, 0.0001);
        float Radius = max(uLightDirection[I].w, 1.0);
        // Inverse square: candelas over metres squared, faded to zero at the attenuation radius.
        float MinDist = max(uLightSpot[I].w, 1.0);
        float R = Dist / Radius;
        float Window = clamp(1.0 - R * R * R * R, 0.0, 1.0);
        float InverseSquare = 10000.0 / max(Dist2, MinDist * MinDist) * Window * Window;
#ifdef LOCAL_INVERSE_SQUARE
        float Atten = InverseSquare;
#else
        float R2 = min(Dist2 / (Radius * Radius), 1.0);
        float Exponent = pow(1.0 - R2, max(uLightColor[I].w, 0.01));
        float Atten = uLightColor[I].w < 0.0 ? InverseSquare : Exponent;
#endif
        // Points upload cone cosines that make this 1.
        float C = dot(-L, uLightDirection[I].xyz);
        float Cone = clamp((C - uLightSpot[I].x) / max(uLightSpot[I].y - uLightSpot[I].x, 0.0001), 0.0, 1.0);
#ifdef LOCAL_CHANNELS_PICKED
        Atten *= Cone * Cone;
#else
        Atten *= Cone * Cone * ChannelMask(I);
#endif
        Sum += uLightColor[I].rgb * Atten * Reflect(N, V, L, Diffuse, Specular, Shininess);
    }
#endif
    return Sum;
}

void main()
{
    FMaterialInputs M;
    M.UV = vUV;
    M.VertexColor = vColor;
    M.WorldPosition = vWorldPosition;
    vec3 N = normalize(vWorldNormal);
#ifdef TWO_SIDED
    if (!gl_FrontFacing)
        N = -N;
#endif
    M.WorldNormal = N;
    M.CameraPosition = vCameraPosition;
    M.CustomData[0] = vCustom0.x; M.CustomData[1] = vCustom0.y; M.CustomData[2] = vCustom0.z;
    M.CustomData[3] = vCustom0.w; M.CustomData[4] = vCustom1.x; M.CustomData[5] = vCustom1.y;
    M.Time = vTime;
    M.BaseColor = vec3(1.0);
    M.Emissive = vec3(0.0);
    M.Opacity = 1.0;
    M.Roughness = 0.5;
    M.Metallic = 0.0;
    MaterialMain(M);
#ifdef BLEND_MASKED
    if (M.Opacity < OPACITY_MASK_CLIP)
        discard;
#endif
#ifdef CUSTOM_DEPTH_PASS
#ifdef BLEND_TRANSLUCENT
    // A see-through fragment paints nothing, so it claims no custom depth or stencil either.
    if (M.Opacity < 1.0 / 255.0)
        discard;
#endif
    oColor = vec4(gl_FragCoord.z, uCustomStencil, 0.0, 1.0);
#else
    vec3 Color = M.Emissive;
#ifdef SHADING_LIT
    vec3 V = normalize(vCameraPosition - vWorldPosition);
    vec3 Base = clamp(M.BaseColor, 0.0, 64.0);
    vec3 Diffuse = Base * (1.0 - M.Metallic);
    vec3 Specular = mix(vec3(0.04), Base, M.Metallic);
#ifdef AMBIENT
    Color += Diffuse * mix(vAmbientLower, vAmbientUpper, N.z * 0.5 + 0.5);
#endif
    Color += ShadeLights(N, V, vWorldPosition, Diffuse, Specular, clamp(M.Roughness, 0.04, 1.0));
#endif
#ifdef FOG
    float Fog = FogFactor(vWorldPosition);
#ifdef BLEND_ADDITIVE
    oColor = vec4(Color * (1.0 - Fog) * clamp(M.Opacity, 0.0, 1.0), 0.0);
#elif defined(BLEND_TRANSLUCENT)
    oColor = vec4(mix(Color, FogColorToward(vWorldPosition), Fog), clamp(M.Opacity, 0.0, 1.0));
#else
    oColor = vec4(mix(Color, FogColorToward(vWorldPosition), Fog), 1.0);
#endif
#else
    // Without fog nothing is mixed in (the fog colour is not worked out for a zero share).
#ifdef BLEND_ADDITIVE
    oColor = vec4(Color * clamp(M.Opacity, 0.0, 1.0), 0.0);
#elif defined(BLEND_TRANSLUCENT)
    oColor = vec4(Color, clamp(M.Opacity, 0.0, 1.0));
#else
    oColor = vec4(Color, 1.0);
#endif
#endif
#endif
}
)";
    return S;
}

// Builds the fragment stage of a post-process material for one of several passes. Cells writes the
// material's result for each grid cell, CellColours shades each cell once at its centre, and
// Expand spreads those colours over the pixels. Other kinds run MaterialMain at each pixel.
// Switches means different things by Kind: static switch bits for FromCells, bit 0 as the
// key-stencil choice for Expand, and nothing elsewhere.
FString MakePostProcessFragmentShader(const FMaterialDefinition& Material, EPostShader Kind, uint32 Switches)
{
    FString S = "#version 330 core\n";
    if (Kind == EPostShader::CellColours)
        S += "#define CELL_COLOURS 1\n";
    if (Kind == EPostShader::FromCells || Kind == EPostShader::CellColours || Kind == EPostShader::Expand)
    {
        // The shared text below does not test these two names, so they take effect only through
        // the material's own source. The Cells pass does not get them, as it is the one that
        // produces the results.
        S += "#define CELL_RESULTS 1\n#define STATIC_SWITCHES 1\n";
        for (size_t I = 0; I < Material.StaticSwitches.size() && I < 16 && Kind == EPostShader::FromCells; ++I)
            if (Switches & (1u << I))
                S += "#define SWITCH_" + Material.StaticSwitches[I].ToString() + " 1\n";
    }
    // The small floor on the depth in WorldPositionAt keeps the unprojection finite where nothing
    // was drawn and the depth is 0. CellValue clamps its texel, so a cell outside the grid reads
    // the nearest edge cell.
    S += R"(
in vec2 vUV;
out vec4 oColor;
uniform sampler2D uSceneColor;
uniform sampler2D uSceneDepth;
uniform sampler2D uCustomDepth;   // r: device depth (0 where none), g: stencil value
uniform mat4 uInvViewProjection;
uniform vec3 uCameraPosition;
uniform float uTime;
uniform float uBlendWeight;

vec3 SceneColor(vec2 UV) { return texture(uSceneColor, UV).rgb; }
float SceneDeviceDepth(vec2 UV) { return texture(uSceneDepth, UV).r; }
vec3 WorldPositionAt(vec2 UV, float DeviceDepth)
{
    vec4 P = uInvViewProjection * vec4(UV * 2.0 - 1.0, max(DeviceDepth, 1e-7), 1.0);
    return P.xyz / P.w;
}
vec3 WorldPositionAt(vec2 UV) { return WorldPositionAt(UV, SceneDeviceDepth(UV)); }
// Distance from the camera in centimetres (very large for the sky).
float SceneDepth(vec2 UV) { return length(WorldPositionAt(UV) - uCameraPosition); }
#ifdef CELL_COLOURS
uniform float uCellStencil;
uniform float uCellRow;   // the target's row of the grid's first row
float CustomStencil(vec2 UV) { return uCellStencil; }   // the cell's colour for that stencil
#else
float CustomStencil(vec2 UV) { return texture(uCustomDepth, UV).g; }
#endif
float CustomDeviceDepth(vec2 UV) { return texture(uCustomDepth, UV).r; }
// The cell pass's results: one texel a cell, texel = cell - uCellOrigin (the grid covers the picture).
uniform sampler2D uCells;
uniform vec2 uCellOrigin;
vec4 CellValue(vec2 Cell) { return texelFetch(uCells, clamp(ivec2(Cell - uCellOrigin), ivec2(0), textureSize(uCells, 0) - 1), 0); }
)";
    S += MaterialInputsStruct;
    // Has to follow the declarations it calls on and come before main. Besides MaterialMain, the
    // source must supply CellMain for Cells, CellOfUV for Expand and CellCentreUV for CellColours.
    S += Material.FragmentSource;
    // The reverse of CellValue's lookup. With uCellOrigin (10, 4) the fragment at (2.5, 0.5) works
    // out cell (12, 4), and CellValue later finds that cell at texel (2, 0). The target's viewport
    // must therefore start at texel 0.
    if (Kind == EPostShader::Cells)
    {
        S += R"(
void main() { oColor = CellMain(uCellOrigin + floor(gl_FragCoord.xy)); }
)";
        return S;
    }
    if (Kind == EPostShader::Expand)
    {
        // Each pixel its cell's colour from the cell-colour pass (bound as the cell results: the
        // stencil-0 colours in its lower half, the key stencil's in its upper), or (Switches 1)
        // the key stencil's at its pixels: one fetch whichever half it reads.
        if (Switches & 1u)
            S += R"(
uniform float uKeyStencil;
void main()
{
    ivec2 Size = textureSize(uCells, 0) / ivec2(1, 2);
    ivec2 Texel = clamp(ivec2(CellOfUV(vUV) - uCellOrigin), ivec2(0), Size - 1);
    Texel.y += abs(CustomStencil(vUV) - uKeyStencil) < 0.5 ? Size.y : 0;
    oColor = texelFetch(uCells, Texel, 0);
}
)";
        else
            S += R"(
void main()
{
    ivec2 Size = textureSize(uCells, 0) / ivec2(1, 2);
    oColor = texelFetch(uCells, clamp(ivec2(CellOfUV(vUV) - uCellOrigin), ivec2(0), Size - 1), 0);
}
)";
        return S;
    }
    // For cell colours, uCellRow is taken off so that a grid drawn higher in the target still
    // starts at its first cell: with origin row 4 and uCellRow 20, target row 20 shades cell row
    // 4. BaseColor and Emissive both start as the scene, so a material that changes neither leaves
    // the picture as it was. Emissive is the field shown at the end.
    S += R"(
void main()
{
#ifdef CELL_COLOURS
    vec2 UV = CellCentreUV(uCellOrigin + (floor(gl_FragCoord.xy) - vec2(0.0, uCellRow)));
#else
    vec2 UV = vUV;
#endif
    FMaterialInputs M;
    M.UV = UV;
    M.VertexColor = vec4(1.0);
    M.WorldPosition = WorldPositionAt(UV);
    M.WorldNormal = vec3(0.0, 0.0, 1.0);
    M.CameraPosition = uCameraPosition;
    for (int I = 0; I < 6; ++I)
        M.CustomData[I] = 0.0;
    M.Time = uTime;
    vec3 Scene = SceneColor(UV);
    M.BaseColor = Scene;
    M.Emissive = Scene;
    M.Opacity = 1.0;
    M.Roughness = 0.5;
    M.Metallic = 0.0;
    MaterialMain(M);
    // At full weight the material's colour as it is: mix may round it toward the scene's.
    float Blend = clamp(M.Opacity * uBlendWeight, 0.0, 1.0);
    oColor = vec4(Blend >= 1.0 ? M.Emissive : mix(Scene, M.Emissive, Blend), 1.0);
}
)";
    return S;
}

// Runs no material code and reads no inputs; depth is written by the fixed pipeline. Nothing is
// discarded here, so holes that a masked material cuts would be filled in the depth buffer.
const char* const DepthOnlyFragmentShader = R"(#version 330 core
void main() {}
)";

// One triangle that covers the screen, made from the vertex number alone: draw three vertices with
// no attributes. Numbers 0, 1, 2 give P (0, 0), (2, 0), (0, 2) and clip positions (-1, -1), (3,
// -1), (-1, 3), so vUV runs from 0 to 1 over the visible part.
const char* const FullscreenVertexShader = R"(#version 330 core
out vec2 vUV;
void main()
{
    vec2 P = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = P;
    gl_Position = vec4(P * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Finds the view direction by unprojecting the pixel at depth 0.5; the depth chosen does not
// matter, since points along one pixel's ray share a direction. Both branches give the horizon
// colour at Up 0, so there is no seam, and the darkening below it reaches 0.35 at Up -0.25. The
// power of 2000 makes the small sun disc and the power of 8 the wide glow, which needs
// uSunDirection to be of unit length.
const char* const SkyFragmentShader = R"(#version 330 core
in vec2 vUV;
out vec4 oColor;
uniform mat4 uInvViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uZenithColor;
uniform vec3 uHorizonColor;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
void main()
{
    vec4 P = uInvViewProjection * vec4(vUV * 2.0 - 1.0, 0.5, 1.0);
    vec3 Dir = normalize(P.xyz / P.w - uCameraPosition);
    float Up = Dir.z;
    vec3 Sky = mix(uHorizonColor, uZenithColor, sqrt(clamp(Up, 0.0, 1.0)));
    if (Up < 0.0)
        Sky = uHorizonColor * mix(1.0, 0.35, clamp(-Up * 4.0, 0.0, 1.0));
    float Sun = max(dot(Dir, uSunDirection), 0.0);
    Sky += uSunColor * (pow(Sun, 2000.0) * 40.0 + pow(Sun, 8.0) * 0.15);
    oColor = vec4(Sky, 1.0);
}
)";

// Variants by #define: BLOOM, SATURATION, CONTRAST, VIGNETTE, SAME_SIZE (scene and output
// match, so texels are read without filtering), EXPOSURE and GAIN (left out at 1: on a software
// rasteriser even a multiply by a uniform costs a good share of the pass). The vertex stage hands
// the settings on flat: this rasteriser reads a fragment's uniforms lane by lane, a flat input
// once a triangle.
const char* const TonemapVertexShader = R"(
out vec2 vUV;
uniform float uBloomIntensity;
uniform float uExposure;
uniform vec4 uSaturation;
uniform vec4 uContrast;
uniform vec4 uGain;
uniform float uVignette;
#ifdef AUTO_EXPOSURE
uniform sampler2D uAdapted;
flat out float vAdaptedScale;
#endif
flat out vec4 vSaturation;
flat out vec4 vContrast;
flat out vec4 vGain;
flat out vec3 vScalars;   // bloom intensity, exposure, vignette
void main()
{
    vec2 P = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = P;
    gl_Position = vec4(P * 2.0 - 1.0, 0.0, 1.0);
    vSaturation = uSaturation;
    vContrast = uContrast;
    vGain = uGain;
    vScalars = vec3(uBloomIntensity, uExposure, uVignette);
#ifdef AUTO_EXPOSURE
    vAdaptedScale = clamp(0.18 / exp2(texelFetch(uAdapted, ivec2(0, 0), 0).r), 1.0 / 16.0, 16.0);
#endif
}
)";

// Must be compiled with the same AUTO_EXPOSURE choice as the vertex stage, which works out
// vAdaptedScale once: an adapted luminance of 0.36 gives 0.18 / 0.36 = 0.5. Grading happens on
// linear light before the filmic curve and the vignette after it. Saturation above 1 can push a
// channel below zero, hence the max. Contrast pivots on 0.18, which stays put. In a corner Edge is
// 1, so a vignette of 0.4 leaves 1 - 0.6 = 0.4 of the colour.
const char* const TonemapFragmentShader = R"(
in vec2 vUV;
out vec4 oColor;
uniform sampler2D uSceneColor;
uniform sampler2D uBloom;
#ifdef AUTO_EXPOSURE
flat in float vAdaptedScale;
#endif
flat in vec4 vSaturation;
flat in vec4 vContrast;
flat in vec4 vGain;
flat in vec3 vScalars;
vec3 Filmic(vec3 X)
{
    // A fitted filmic curve: toe, linear middle, soft shoulder toward 1.
    return clamp((X * (2.51 * X + 0.03)) / (X * (2.43 * X + 0.59) + 0.14), 0.0, 1.0);
}
void main()
{
#ifdef SAME_SIZE
    vec3 C = texelFetch(uSceneColor, ivec2(gl_FragCoord.xy), 0).rgb;
#else
    vec3 C = texture(uSceneColor, vUV).rgb;
#endif
#ifdef BLOOM
    C += texture(uBloom, vUV).rgb * vScalars.x;
#endif
#ifdef EXPOSURE
    C *= vScalars.y;
#endif
#ifdef AUTO_EXPOSURE
    C *= vAdaptedScale;
#endif
#ifdef SATURATION
    C = max(mix(vec3(dot(C, vec3(0.2126, 0.7152, 0.0722))), C, vSaturation.rgb * vSaturation.a), vec3(0.0));
#endif
#ifdef CONTRAST
    C = pow(max(C, vec3(0.0)) / 0.18, vContrast.rgb * vContrast.a) * 0.18;
#endif
#ifdef GAIN
    C *= vGain.rgb * vGain.a;
#endif
    C = Filmic(C);
#ifdef VIGNETTE
    vec2 D = vUV - 0.5;
    float Edge = clamp(dot(D, D) * 2.0, 0.0, 1.0);
    C *= 1.0 - vScalars.z * Edge * Edge * 1.5;
#endif
    // The output target is sRGB: the encoding happens on write.
    oColor = vec4(C, 1.0);
}
)";

// Averages logarithms, so a few very bright samples sway the result less than in a plain mean, and
// the 1.0e-4 floor keeps black from giving minus infinity. The value stays in log2, as the tone
// mapping vertex stage expects at texel (0, 0). From 0.18 toward a measured 0.72, two stops up,
// uShareUp 0.25 moves half a stop, to about 0.255. uSource and the target must be different from
// uPrevious's neighbour in use: read the old value, write the new one elsewhere.
const char* const ExposureFragmentShader = R"(#version 330 core
out vec4 oColor;
uniform sampler2D uSource;
uniform sampler2D uPrevious;
uniform float uShareUp;
uniform float uShareDown;
uniform float uReset;
void main()
{
    // The frame's log2 mean luminance from a 16 x 16 grid of the scene, then the adapted value
    // moved toward it; r = adapted, g = measured.
    float Sum = 0.0;
    for (int Y = 0; Y < 16; ++Y)
        for (int X = 0; X < 16; ++X)
        {
            vec3 C = textureLod(uSource, (vec2(X, Y) + 0.5) / 16.0, 0.0).rgb;
            Sum += log2(max(dot(C, vec3(0.2126, 0.7152, 0.0722)), 1.0e-4));
        }
    float Target = Sum / 256.0;
    // Without a previous adapted value the eye starts from the unadapted picture (scale 1).
    float Previous = uReset > 0.5 ? log2(0.18) : texelFetch(uPrevious, ivec2(0, 0), 0).r;
    float Adapted = Previous + (Target - Previous) * (Target > Previous ? uShareUp : uShareDown);
    oColor = vec4(Adapted, Target, 0.0, 1.0);
}
)";

// Exposure is multiplied in before the threshold, so the cut follows brightness as displayed, and
// divided out again at the end because tone mapping applies it later. With threshold 1, a
// brightest channel of 4 keeps 3 / 4 of the colour and one of 1 or less keeps nothing. A negative
// threshold selects a soft mode with no cut: brightness 1 keeps 0.05 * 1 / 2 = 0.025.
const char* const BloomDownFragmentShader = R"(#version 330 core
in vec2 vUV;
out vec4 oColor;
uniform sampler2D uSource;
uniform vec2 uTexel;
uniform float uThreshold;
uniform float uExposure;
void main()
{
    vec3 C = vec3(0.0);
    C += texture(uSource, vUV + uTexel * vec2(-1.0, -1.0)).rgb;
    C += texture(uSource, vUV + uTexel * vec2(1.0, -1.0)).rgb;
    C += texture(uSource, vUV + uTexel * vec2(-1.0, 1.0)).rgb;
    C += texture(uSource, vUV + uTexel * vec2(1.0, 1.0)).rgb;
    C *= 0.25 * uExposure;
    float Luma = max(max(C.r, C.g), C.b);
    float Keep = uThreshold < 0.0 ? 0.05 * Luma / (1.0 + Luma) : max(Luma - uThreshold, 0.0) / max(Luma, 1e-4);
    oColor = vec4(C * Keep / max(uExposure, 1e-4), 1.0);
}
)";

// Blurs along one direction, so a round blur takes two passes, one for each axis. The centre
// weight plus twice the other four comes to about 1, which keeps the overall brightness; a changed
// weight has to be balanced by the rest. Steps of 1.5 texels put odd taps between texels, so the
// source needs linear filtering.
const char* const BloomBlurFragmentShader = R"(#version 330 core
in vec2 vUV;
out vec4 oColor;
uniform sampler2D uSource;
uniform vec2 uDirection;   // texel step along the blur
void main()
{
    const float W[5] = float[](0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);
    vec3 C = texture(uSource, vUV).rgb * W[0];
    for (int I = 1; I < 5; ++I)
    {
        C += texture(uSource, vUV + uDirection * float(I) * 1.5).rgb * W[I];
        C += texture(uSource, vUV - uDirection * float(I) * 1.5).rgb * W[I];
    }
    oColor = vec4(C, 1.0);
}
)";

// The scene at its cell size scaled up: each pixel takes the colour and depth of the cell-size
// texel it lies in (uStep pixels a texel, texel 0 starting at uOrigin).
const char* const CellSceneUpscaleFragmentShader = R"(#version 330 core
out vec4 oColor;
uniform sampler2D uColor;
uniform sampler2D uDepth;
uniform vec2 uOrigin;
uniform float uStep;
void main()
{
    ivec2 T = clamp(ivec2(floor((gl_FragCoord.xy - uOrigin) / uStep)), ivec2(0), textureSize(uColor, 0) - 1);
    oColor = texelFetch(uColor, T, 0);
    gl_FragDepth = texelFetch(uDepth, T, 0).r;
}
)";

// Writes the colour as given, so the draw needs alpha blending for a partial fade and no sRGB
// conversion on write, which would encode it a second time.
const char* const FadeFragmentShader = R"(#version 330 core
out vec4 oColor;
uniform vec4 uColor;   // display-encoded colour, the fade amount in alpha
void main() { oColor = uColor; }
)";

// Positions are pixels from the top left corner with y downward, so y is flipped for clip space:
// on an 800 x 600 target (0, 0) becomes (-1, 1), (400, 300) becomes (0, 0) and (800, 600) becomes
// (1, -1).
const char* const OverlayVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uTargetSize;
out vec2 vUV;
out vec4 vColor;
void main()
{
    vUV = aUV;
    vColor = aColor;
    gl_Position = vec4(aPosition.x / uTargetSize.x * 2.0 - 1.0, 1.0 - aPosition.y / uTargetSize.y * 2.0, 0.0, 1.0);
}
)";

// Variants by #define (a software rasteriser pays for every uniform branch per pixel):
// HAS_TEXTURE, ENCODE_TEXTURE (the texture samples linear; the overlay blends display-encoded),
// IGNORE_TEXTURE_ALPHA.
const char* const OverlayFragmentShader = R"(
in vec2 vUV;
in vec4 vColor;
out vec4 oColor;
#ifdef HAS_TEXTURE
uniform sampler2D uTexture;
#endif
vec3 LinearToSRGB(vec3 C)
{
    C = max(C, vec3(0.0));
    return mix(C * 12.92, 1.055 * pow(C, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), C));
}
void main()
{
    vec4 C = vColor;
#ifdef HAS_TEXTURE
    vec4 T = texture(uTexture, vUV);
#ifdef ENCODE_TEXTURE
    T.rgb = LinearToSRGB(T.rgb);
#endif
#ifdef IGNORE_TEXTURE_ALPHA
    T.a = 1.0;
#endif
    C *= T;
#endif
    oColor = C;
}
)";
}
