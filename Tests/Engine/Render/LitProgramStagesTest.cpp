// Links the mesh programs the OpenGL back end builds and asks the driver which uniforms each
// fragment stage reads. The software rasteriser reads a fragment shader's uniforms lane by lane,
// so what is the same for a whole draw reaches that stage as a flat input from the vertex stage,
// which must write every input the fragment stage reads (the driver links a missing one and
// leaves it undefined). Skipped when no GL context can be made.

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
    struct FCase
    {
        const char* Name;
        const FMaterialDefinition* Material;
        bool bCustomDepth;
        bool bSkinned;
        GLShaderSources::FMeshShaderOptions Options;
        const FNames* NotRead;   // uniforms the fragment stage must not read
    };
    const FCase Cases[] = {
        {"one sun", Shape, false, false, {1, 0, false, false, false}, &FirstSun},
        {"one sun with its shadow", Shape, false, false, {1, 0, false, true, false}, &FirstSunAndShadow},
        {"one sun with its shadow, fog and sky", Shape, false, false, {1, 0, true, true, true}, &ShadowFogAndSky},
        {"skinned, one sun with its shadow", Shape, false, true, {1, 0, false, true, false}, &FirstSunAndShadow},
        {"two suns with a shadow and lamps", Shape, false, false, {2, 3, false, true, false}, &Shadow},
        {"lamps only", Shape, false, false, {0, 4, false, false, false}, &Camera},
        {"custom depth, reading the camera and time", CameraMaterial(), true, false, {}, &Camera},
        {"lit, reading the camera and time", CameraMaterial(), false, false, {1, 0, true, true, true}, &ShadowFogAndSky},
    };
    for (const FCase& C : Cases)
    {
        const FString Vertex = GLShaderSources::MakeMeshVertexShader(*C.Material, C.bCustomDepth, C.bSkinned);
        const FString Fragment = GLShaderSources::MakeMeshFragmentShader(*C.Material, C.bCustomDepth, C.Options);
        std::string Log;
        const std::set<std::string> Read = FragmentUniforms(Vertex, Fragment, Log);
        EXPECT_TRUE(Log.empty()) << C.Name << ": " << Log;
        for (const std::string& Name : *C.NotRead)
            EXPECT_EQ(Read.count(Name), 0u) << C.Name << ": the fragment stage reads " << Name << " per fragment";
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
