// Links the mesh programs the OpenGL back end builds and asks the driver which uniforms each
// fragment stage reads. The software rasteriser reads a fragment shader's uniforms lane by lane,
// so what is the same for a whole draw (the engine's values, and the material's scalar and vector
// parameters as far as the driver's varying limit goes) reaches that stage as a flat input from
// the vertex stage, which must write every input the fragment stage reads (the driver links a
// missing one and leaves it undefined). Skipped when no GL context can be made.

#include "Render/MaterialDefinition.h"
#include "Render/MaterialRegistry.h"
#include "Render/OpenGL/GLShaderSources.h"
#include "Render/Renderer.h"

#include <gtest/gtest.h>

#define EGL_NO_X11
#include <epoxy/gl.h>

#include <set>
#include <string>
#include <vector>

namespace
{
GLuint CompileStage(GLenum Kind, const FString& Source)
{
    const GLuint Shader = glCreateShader(Kind);
    const char* Text = Source.c_str();
    glShaderSource(Shader, 1, &Text, nullptr);
    glCompileShader(Shader);
    return Shader;
}

// The driver's log of a program that did not link.
std::string LinkLog(GLuint Program)
{
    char Info[4096] = {};
    glGetProgramInfoLog(Program, sizeof(Info), nullptr, Info);
    return Info;
}

// The program's uniforms the fragment stage reads (array names without their index), or an empty
// set with Log filled when the program does not link.
std::set<std::string> FragmentUniforms(const FString& Vertex, const FString& Fragment, std::string& Log)
{
    const GLuint Program = glCreateProgram();
    const GLuint VS = CompileStage(GL_VERTEX_SHADER, Vertex), FS = CompileStage(GL_FRAGMENT_SHADER, Fragment);
    glAttachShader(Program, VS);
    glAttachShader(Program, FS);
    glLinkProgram(Program);
    glDeleteShader(VS);
    glDeleteShader(FS);
    std::set<std::string> Read;
    GLint Linked = 0;
    glGetProgramiv(Program, GL_LINK_STATUS, &Linked);
    if (!Linked)
    {
        Log = LinkLog(Program);
        glDeleteProgram(Program);
        return Read;
    }
    GLint Count = 0;
    glGetProgramInterfaceiv(Program, GL_UNIFORM, GL_ACTIVE_RESOURCES, &Count);
    for (GLint I = 0; I < Count; ++I)
    {
        const GLenum Property = GL_REFERENCED_BY_FRAGMENT_SHADER;
        GLint Referenced = 0;
        glGetProgramResourceiv(Program, GL_UNIFORM, GLuint(I), 1, &Property, 1, nullptr, &Referenced);
        char Name[256] = {};
        glGetProgramResourceName(Program, GL_UNIFORM, GLuint(I), sizeof(Name), nullptr, Name);
        std::string N = Name;
        if (Referenced)
            Read.insert(N.substr(0, N.find('[')));
    }
    glDeleteProgram(Program);
    return Read;
}

// The names of a stage's inputs (GL_PROGRAM_INPUT) or outputs (GL_PROGRAM_OUTPUT), built on its own,
// so nothing is dropped for want of a reader. Empty with Log filled when it does not build.
std::set<std::string> StageInterface(GLenum Kind, const FString& Source, GLenum Interface, std::string& Log)
{
    const char* Text = Source.c_str();
    const GLuint Program = glCreateShaderProgramv(Kind, 1, &Text);
    std::set<std::string> Names;
    GLint Linked = 0;
    glGetProgramiv(Program, GL_LINK_STATUS, &Linked);
    if (!Linked)
        Log = LinkLog(Program);
    GLint Count = 0;
    glGetProgramInterfaceiv(Program, Interface, GL_ACTIVE_RESOURCES, &Count);
    for (GLint I = 0; Linked && I < Count; ++I)
    {
        char Name[256] = {};
        glGetProgramResourceName(Program, Interface, GLuint(I), sizeof(Name), nullptr, Name);
        Names.insert(Name);
    }
    glDeleteProgram(Program);
    return Names;
}

// Reads the camera and the time, in custom depth too (a masked material decides coverage there).
const FMaterialDefinition* CameraMaterial()
{
    const char* const Path = "/Game/Test/M_ReadsTheCameraAndTime";
    if (const FMaterialDefinition* Existing = FMaterialRegistry::Get().Find(Path))
        return Existing;
    FMaterialDefinition D;
    D.Path = FName(Path);
    D.BlendMode = EMaterialBlendMode::Masked;
    D.FragmentSource = R"(
void MaterialMain(inout FMaterialInputs M)
{
    M.BaseColor = vec3(0.5);
    M.Opacity = length(M.WorldPosition - M.CameraPosition) < 5000.0 + M.Time ? 1.0 : 0.0;
}
)";
    return FMaterialRegistry::Get().Register(D);
}

// Reads scalar, vector and texture parameters per fragment (two declared on one line); with its
// own vertex stage, reads one of them there too.
const FMaterialDefinition* ParameterMaterial(const char* Path, EMaterialShadingModel Shading, EMaterialBlendMode Blend,
                                             bool bOwnVertexStage = false)
{
    if (const FMaterialDefinition* Existing = FMaterialRegistry::Get().Find(Path))
        return Existing;
    FMaterialDefinition D;
    D.Path = FName(Path);
    D.ShadingModel = Shading;
    D.BlendMode = Blend;
    D.Parameters = {FMaterialParameterInfo::Vector("Color", FLinearColor(1, 1, 1, 1)), FMaterialParameterInfo::Scalar("Fade", 1.0f),
                    FMaterialParameterInfo::Texture("Tex"), FMaterialParameterInfo::Scalar("Glow", 0.0f),
                    FMaterialParameterInfo::Vector("Tint", FLinearColor(1, 1, 1, 1)), FMaterialParameterInfo::Scalar("Lift", 0.0f)};
    if (bOwnVertexStage)
        D.VertexSource = R"(
uniform float P_Fade;
uniform float P_Lift;
void MaterialVertex(inout FMaterialVertexInputs V)
{
    V.LocalPosition.z += P_Lift * P_Fade;
}
)";
    D.FragmentSource = R"(
uniform vec4 P_Color;
uniform float P_Fade; uniform float P_Glow;
uniform sampler2D P_Tex;
uniform vec4 P_Tint;
void MaterialMain(inout FMaterialInputs M)
{
    vec4 T = texture(P_Tex, M.UV);
    M.BaseColor = P_Color.rgb * P_Tint.rgb * T.rgb;
    M.Emissive = vec3(P_Glow);
    M.Opacity = P_Fade * P_Tint.a * T.a;
}
)";
    return FMaterialRegistry::Get().Register(D);
}

// Reads more vector parameters than the driver lets the vertex stage hand on.
const FMaterialDefinition* ManyParametersMaterial()
{
    const char* const Path = "/Game/Test/M_ReadsManyParameters";
    if (const FMaterialDefinition* Existing = FMaterialRegistry::Get().Find(Path))
        return Existing;
    FMaterialDefinition D;
    D.Path = FName(Path);
    FString Declarations, Sum = "vec3(0.0)";
    for (int32 I = 0; I < 40; ++I)
    {
        D.Parameters.push_back(FMaterialParameterInfo::Vector(FName(Printf("V%d", I)), FLinearColor(0, 0, 0, 0)));
        Declarations += Printf("uniform vec4 P_V%d;\n", I);
        Sum += Printf(" + P_V%d.rgb", I);
    }
    D.FragmentSource = Declarations + "void MaterialMain(inout FMaterialInputs M) { M.BaseColor = " + Sum + "; }\n";
    return FMaterialRegistry::Get().Register(D);
}
}

TEST(LitProgramStages, PerDrawValuesReachTheFragmentStageAsFlatInputs)
{
    FRenderer Renderer;
    FRenderInitParams Params;
    Params.Mode = ERenderMode::Offscreen;
    Params.ResX = 64;
    Params.ResY = 64;
    if (!Renderer.Init(Params) || Renderer.IsNullRender())
        GTEST_SKIP() << "no OpenGL context available";

    const FMaterialDefinition* Shape = FMaterialRegistry::Get().Find("/Engine/BasicShapes/BasicShapeMaterial");
    ASSERT_NE(Shape, nullptr);
    const FMaterialDefinition* Lit = ParameterMaterial("/Game/Test/M_ReadsItsParameters", EMaterialShadingModel::Lit,
                                                       EMaterialBlendMode::Masked);
    const FMaterialDefinition* SeeThrough = ParameterMaterial("/Game/Test/M_ReadsItsParametersSeeThrough",
                                                              EMaterialShadingModel::Translucent, EMaterialBlendMode::Translucent);
    const FMaterialDefinition* Moving = ParameterMaterial("/Game/Test/M_MovesItsVerticesAndReadsItsParameters",
                                                          EMaterialShadingModel::Lit, EMaterialBlendMode::Masked, true);
    GLint Varyings = 0;
    glGetIntegerv(GL_MAX_VARYING_COMPONENTS, &Varyings);
    using FNames = std::vector<std::string>;
    const FNames Camera = {"uCameraPosition", "uTime"};
    const FNames FirstSun = {"uCameraPosition", "uTime", "uLightDirection", "uLightColor", "uDirectionalChannels"};
    FNames FirstSunAndShadow = FirstSun;
    FirstSunAndShadow.insert(FirstSunAndShadow.end(), {"uShadowMatrix", "uShadowTexel"});
    FNames ShadowFogAndSky = FirstSunAndShadow;
    ShadowFogAndSky.insert(ShadowFogAndSky.end(), {"uFogA", "uFogB", "uFogColor", "uFogDirectionalColor",
                                                   "uSunDirection", "uAmbientUpper", "uAmbientLower"});
    // A second sun reads its slot as uniforms; the camera and the shadow still come flat.
    const FNames Shadow = {"uCameraPosition", "uTime", "uShadowMatrix", "uShadowTexel"};
    // The material's scalar and vector parameters come flat as well; its textures stay uniforms.
    const auto With = [](FNames Names, const FNames& More) {
        Names.insert(Names.end(), More.begin(), More.end());
        return Names;
    };
    const FNames ShapeParameters = {"P_Color", "P_Tint"};
    const FNames Parameters = {"P_Color", "P_Fade", "P_Glow", "P_Tint"};
    const FNames Texture = {"P_Tex"};
    // A material that moves its own vertices draws many small triangles: a flat input's set-up once
    // a triangle would cost more than the uniforms once a fragment.
    const FNames ParametersAndTexture = With(Parameters, Texture);
    const FNames ShapeFirstSun = With(FirstSun, ShapeParameters), ShapeFirstSunAndShadow = With(FirstSunAndShadow, ShapeParameters);
    const FNames ShapeShadowFogAndSky = With(ShadowFogAndSky, ShapeParameters), ShapeShadow = With(Shadow, ShapeParameters);
    const FNames ShapeCamera = With(Camera, ShapeParameters);
    const FNames ParametersLit = With(ShadowFogAndSky, Parameters), ParametersCamera = With(Camera, Parameters);
    // What does not fit beside the engine's own outputs stays a uniform, so the program links.
    const FNames FirstFlat = {"P_V0"}, LastUniform = {"P_V39"};
    const FNames None;
    struct FCase
    {
        const char* Name;
        const FMaterialDefinition* Material;
        bool bCustomDepth;
        bool bSkinned;
        GLShaderSources::FMeshShaderOptions Options;
        const FNames* NotRead;   // uniforms the fragment stage must not read
        const FNames* Read;      // uniforms it must still read
    };
    const FCase Cases[] = {
        {"one sun", Shape, false, false, {1, 0, false, false, false}, &ShapeFirstSun, &None},
        {"one sun with its shadow", Shape, false, false, {1, 0, false, true, false}, &ShapeFirstSunAndShadow, &None},
        {"one sun with its shadow, fog and sky", Shape, false, false, {1, 0, true, true, true}, &ShapeShadowFogAndSky, &None},
        {"skinned, one sun with its shadow", Shape, false, true, {1, 0, false, true, false}, &ShapeFirstSunAndShadow, &None},
        {"two suns with a shadow and lamps", Shape, false, false, {2, 3, false, true, false}, &ShapeShadow, &None},
        {"lamps only", Shape, false, false, {0, 4, false, false, false}, &ShapeCamera, &None},
        {"custom depth, reading the camera and time", CameraMaterial(), true, false, {}, &Camera, &None},
        {"lit, reading the camera and time", CameraMaterial(), false, false, {1, 0, true, true, true}, &ShadowFogAndSky, &None},
        {"lit, reading its parameters", Lit, false, false, {1, 0, true, true, true}, &ParametersLit, &Texture},
        {"skinned, reading its parameters", Lit, false, true, {1, 2, false, true, false}, &Parameters, &Texture},
        {"custom depth, reading its parameters", Lit, true, false, {}, &ParametersCamera, &Texture},
        {"see-through, reading its parameters", SeeThrough, false, false, {1, 0, true, true, true}, &ParametersLit, &Texture},
        {"see-through custom depth, reading its parameters", SeeThrough, true, false, {}, &ParametersCamera, &Texture},
        {"moving its own vertices, reading its parameters", Moving, false, false, {1, 0, true, true, true}, &ShadowFogAndSky,
         &ParametersAndTexture},
        {"more parameters than fit", ManyParametersMaterial(), false, false, {1, 0, true, true, true}, &FirstFlat, &LastUniform},
    };
    for (const FCase& C : Cases)
    {
        const FString Vertex = GLShaderSources::MakeMeshVertexShader(*C.Material, C.bCustomDepth, C.bSkinned, Varyings);
        const FString Fragment = GLShaderSources::MakeMeshFragmentShader(*C.Material, C.bCustomDepth, C.Options, Varyings);
        std::string Log;
        const std::set<std::string> Read = FragmentUniforms(Vertex, Fragment, Log);
        EXPECT_TRUE(Log.empty()) << C.Name << ": " << Log;
        for (const std::string& Name : *C.NotRead)
            EXPECT_EQ(Read.count(Name), 0u) << C.Name << ": the fragment stage reads " << Name << " per fragment";
        for (const std::string& Name : *C.Read)
            EXPECT_EQ(Read.count(Name), 1u) << C.Name << ": the fragment stage does not read " << Name << " as a uniform";
        // A fragment input the vertex stage does not write links, but reads an undefined value.
        const std::set<std::string> Written = StageInterface(GL_VERTEX_SHADER, Vertex, GL_PROGRAM_OUTPUT, Log);
        const std::set<std::string> Wanted = StageInterface(GL_FRAGMENT_SHADER, Fragment, GL_PROGRAM_INPUT, Log);
        EXPECT_TRUE(Log.empty()) << C.Name << ": " << Log;
        EXPECT_FALSE(Wanted.empty()) << C.Name;
        for (const std::string& Name : Wanted)
            if (Name.rfind("gl_", 0) != 0)
                EXPECT_EQ(Written.count(Name), 1u) << C.Name << ": the vertex stage does not write " << Name;
    }
}
