// Renderer costs offscreen at 1920 x 1080 (llvmpipe in CI), each next to a bare OpenGL program
// doing the same passes in the same context, each in its plainest form, so the ratio of a pair
// measures the engine's own overhead and nothing else (target: the engine within 1.3x):
//   InstancedQuads/0: a cube and 10,000 instanced quads, lit as the engine lights its basic shape
//     material (diffuse and specular of one sun), into an HDR colour target with depth,
//     bloom (a bright-pass down to an eighth of the size, a horizontal and a vertical blur) and
//     tone mapping with the default settings (bloom, vignette) into the display-encoded output.
//   InstancedQuads/1: the same with the sun's 2048 x 2048 shadow map (every caster drawn a second
//     time into it, four filtered taps per lit pixel).
//   Overlay: 2,000 overlay triangles (1,000 alpha-blended quads) over an empty frame.
//   UnreadFrame (engine only): InstancedQuads/1 drawn in full against the same frame left undrawn.
// BareGLGeometryOnly draws the same triangles with none of the passes (what the full-screen
// passes cost shows as its difference to BareGL/0). Every iteration ends with glFinish so the
// GPU work is inside the measured time, and each program reports the share of lit output pixels
// ("Lit") so the pairs can be seen to draw the same picture. llvmpipe spreads rasterising over
// one thread per core, so on a busy machine wall times swing widely: LP_NUM_THREADS=2 gives
// steadier numbers, and --benchmark_repetitions with the medians compares runs. For exact
// before/after counts, LP_NUM_THREADS=0 puts all of llvmpipe's work on the calling thread, and
// valgrind --tool=callgrind --zero-before='benchmark::State::StartKeepRunning()'
// --dump-before='benchmark::State::FinishKeepRunning()' with a tiny --benchmark_min_time counts
// the instructions of the timed frames alone.

#include "Render/MaterialInstance.h"
#include "Render/MaterialRegistry.h"
#include "Render/MeshRegistry.h"
#include "Render/Renderer.h"

#include "Core/Math/RotationMatrix.h"
#include "Core/Math/Transform.h"

#include "BareGL.h"

#include <benchmark/benchmark.h>

#define EGL_NO_X11
#include <epoxy/gl.h>

#include <cmath>
#include <span>
#include <vector>

namespace
{
constexpr int32 Width = 1920;
constexpr int32 Height = 1080;
constexpr int32 NumQuads = 10000;
constexpr int32 NumOverlayQuads = 1000;

FRenderer* GetRenderer()
{
    static FRenderer* Renderer = [] {
        auto* R = new FRenderer();
        FRenderInitParams Params;
        Params.Mode = ERenderMode::Offscreen;
        Params.ResX = Width;
        Params.ResY = Height;
        R->Init(Params);
        return R;
    }();
    return Renderer->IsNullRender() ? nullptr : Renderer;
}

// Quads on a 100 x 100 grid filling the view of a camera at the origin looking down +X.
FVector QuadLocation(int32 I)
{
    const int32 Column = I % 100, Row = I / 100;
    return FVector(1000.0, (Column - 49.5) * 18.0, (Row - 49.5) * 10.0);
}

void BuildInstancedScene(FRenderScene& Scene, bool bShadows)
{
    Scene.Clear();
    auto Material = FMaterialInstance::Create(FMaterialRegistry::Get().Find("/Engine/BasicShapes/BasicShapeMaterial"));
    Material->SetVectorParameterValue("Color", FLinearColor(0.8f, 0.3f, 0.2f, 1.0f));
    FPrimitiveDesc Cube;
    Cube.Mesh = FMeshRegistry::Get().Find("/Engine/BasicShapes/Cube");
    Cube.LocalToWorld = FMatrix::MakeTranslation(FVector(400, 0, 0));
    Cube.Materials = {Material};
    Scene.AddPrimitive(Cube);

    FPrimitiveDesc Quads;
    Quads.Kind = EPrimitiveKind::InstancedMesh;
    Quads.Mesh = FMeshRegistry::Get().Find("/Engine/BasicShapes/Plane");
    Quads.Materials = {Material};
    const FPrimitiveHandle Handle = Scene.AddPrimitive(Quads);
    std::vector<FMeshInstance> Instances(NumQuads);
    // The plane faces +Z; turn it to face the camera (-X) at 8 cm across.
    const FMatrix Facing = FRotationMatrix::MakeFromXY(FVector(0, 1, 0), FVector(0, 0, -1));
    for (int32 I = 0; I < NumQuads; ++I)
        Instances[I].Transform = FMatrix::MakeScale(FVector(0.08, 0.08, 1)) * Facing * FMatrix::MakeTranslation(QuadLocation(I));
    Scene.SetInstances(Handle, std::move(Instances));

    FLightDesc Sun;
    Sun.Type = ELightType::Directional;
    Sun.Direction = FVector(1, 0.3, -0.5).GetSafeNormal();
    Sun.Intensity = 4.0f;
    Sun.bCastShadows = bShadows;
    Scene.AddLight(Sun);
}

// The share of output pixels brighter than black, to show both programs draw the same picture.
double LitShare(std::span<const uint8> BGRA)
{
    size_t Lit = 0;
    for (size_t I = 0; I + 3 < BGRA.size(); I += 4)
        Lit += (BGRA[I] | BGRA[I + 1] | BGRA[I + 2]) > 8 ? 1 : 0;
    return BGRA.empty() ? 0.0 : double(Lit) / double(BGRA.size() / 4);
}

// State.range(0): 1 with the sun's shadow map (every quad drawn a second time into it).
void BM_InstancedQuads_Engine(benchmark::State& State)
{
    FRenderer* Renderer = GetRenderer();
    if (!Renderer)
    {
        State.SkipWithError("no OpenGL context");
        return;
    }
    BuildInstancedScene(Renderer->GetScene(), State.range(0) != 0);
    Renderer->GetOverlays().Reset();
    FSceneView View;
    View.FOV = 90.0f;
    // Shaders compile on the first frame; its picture is kept for the lit share.
    double Lit = 0.0;
    Renderer->RequestScreenshot({"", true, [&Lit](int32, int32, const std::vector<FColor>& Pixels) {
                                     Lit = LitShare({reinterpret_cast<const uint8*>(Pixels.data()), Pixels.size() * 4});
                                 }});
    Renderer->RenderFrame(&View);
    glFinish();
    for (auto _ : State)
    {
        Renderer->RenderFrame(&View);
        glFinish();
    }
    State.counters["Triangles"] = double(Renderer->GetLastFrame().Stats.Triangles);
    State.counters["Lit"] = Lit;
    Renderer->GetScene().Clear();
}
BENCHMARK(BM_InstancedQuads_Engine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Frames no screenshot reads, offscreen: State.range(0) 0 draws each in full (the shadowed
// InstancedQuads/1 scene), 1 leaves them undrawn as offscreen runs do. The pair shows what an
// unread frame still costs (building its draw lists and record).
void BM_UnreadFrame_Engine(benchmark::State& State)
{
    FRenderer* Renderer = GetRenderer();
    if (!Renderer)
    {
        State.SkipWithError("no OpenGL context");
        return;
    }
    BuildInstancedScene(Renderer->GetScene(), true);
    Renderer->GetOverlays().Reset();
    FSceneView View;
    View.FOV = 90.0f;
    Renderer->RenderFrame(&View);   // shaders compile on a drawn frame
    glFinish();
    Renderer->SetSkipUnreadFrames(State.range(0) != 0);
    for (auto _ : State)
    {
        Renderer->RenderFrame(&View);
        glFinish();
    }
    State.counters["Skipped"] = Renderer->GetLastFrame().bMainViewSkipped ? 1.0 : 0.0;
    Renderer->SetSkipUnreadFrames(false);
    Renderer->GetScene().Clear();
}
BENCHMARK(BM_UnreadFrame_Engine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- The bare program ------------------------------------------------------------------------

// World position: the mesh turned by uLocal, scaled by the instance's w and moved to its xyz.
const char* const BareMeshVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aOffsetScale;
uniform mat4 uViewProj;
uniform mat3 uLocal;
out vec3 vWorld;
out vec3 vNormal;
void main()
{
    vWorld = uLocal * aPos * aOffsetScale.w + aOffsetScale.xyz;
    vNormal = uLocal * aNormal;
    gl_Position = uViewProj * vec4(vWorld, 1.0);
})";

const char* const BareLitFS = R"(
in vec3 vWorld;
in vec3 vNormal;
uniform vec3 uToSun;
uniform mat4 uShadowMatrix;
uniform sampler2DShadow uShadowMap;
out vec4 oColor;
// The engine's lighting of its basic shape material by one sun (intensity 4): Lambert diffuse
// plus normalised Blinn-Phong at roughness 0.6, seen from the camera at the origin.
void main()
{
    vec3 N = normalize(vNormal);
    vec3 H = normalize(uToSun + normalize(-vWorld));
    const float Shininess = 2.0 / (0.6 * 0.6 * 0.6 * 0.6) - 2.0;
    float Spec = pow(max(dot(N, H), 0.0), Shininess) * (Shininess + 8.0) / (8.0 * 3.14159265);
    float Lit = max(dot(N, uToSun), 0.0);
#ifdef SHADOW
    vec4 S = uShadowMatrix * vec4(vWorld, 1.0);
    vec2 T = vec2(1.0 / 2048.0);
    float L = texture(uShadowMap, vec3(S.xy + vec2(-0.5, -0.5) * T, S.z));
    L += texture(uShadowMap, vec3(S.xy + vec2(0.5, -0.5) * T, S.z));
    L += texture(uShadowMap, vec3(S.xy + vec2(-0.5, 0.5) * T, S.z));
    L += texture(uShadowMap, vec3(S.xy + vec2(0.5, 0.5) * T, S.z));
    Lit *= L * 0.25;
#endif
    oColor = vec4((vec3(0.8, 0.3, 0.2) / 3.14159265 + 0.04 * Spec) * (Lit * 4.0), 1.0);
})";

const char* const BareDepthVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aOffsetScale;
uniform mat4 uViewProj;
uniform mat3 uLocal;
void main() { gl_Position = uViewProj * vec4(uLocal * aPos * aOffsetScale.w + aOffsetScale.xyz, 1.0); })";

const char* const BareDepthFS = R"(#version 330 core
void main() {})";

const char* const BareFullscreenVS = R"(#version 330 core
out vec2 vUV;
void main()
{
    vec2 P = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = P;
    gl_Position = vec4(P * 2.0 - 1.0, 0.0, 1.0);
})";

const char* const BareBloomDownFS = R"(#version 330 core
in vec2 vUV;
out vec4 oColor;
uniform sampler2D uSource;
uniform vec2 uTexel;
void main()
{
    vec3 C = texture(uSource, vUV - uTexel).rgb + texture(uSource, vUV + uTexel).rgb;
    C += texture(uSource, vUV + vec2(uTexel.x, -uTexel.y)).rgb + texture(uSource, vUV + vec2(-uTexel.x, uTexel.y)).rgb;
    C *= 0.25;
    float Luma = max(max(C.r, C.g), C.b);
    oColor = vec4(C * 0.05 * Luma / (1.0 + Luma), 1.0);
})";

const char* const BareBlurFS = R"(#version 330 core
in vec2 vUV;
out vec4 oColor;
uniform sampler2D uSource;
uniform vec2 uDirection;
void main()
{
    const float W[5] = float[](0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);
    vec3 C = texture(uSource, vUV).rgb * W[0];
    for (int I = 1; I < 5; ++I)
        C += (texture(uSource, vUV + uDirection * float(I) * 1.5).rgb +
              texture(uSource, vUV - uDirection * float(I) * 1.5).rgb) * W[I];
    oColor = vec4(C, 1.0);
})";

const char* const BareTonemapFS = R"(#version 330 core
in vec2 vUV;
out vec4 oColor;
uniform sampler2D uScene;
uniform sampler2D uBloom;
void main()
{
    vec3 C = texelFetch(uScene, ivec2(gl_FragCoord.xy), 0).rgb + texture(uBloom, vUV).rgb * 0.675;
    C = clamp((C * (2.51 * C + 0.03)) / (C * (2.43 * C + 0.59) + 0.14), 0.0, 1.0);
    vec2 D = vUV - 0.5;
    float Edge = clamp(dot(D, D) * 2.0, 0.0, 1.0);
    oColor = vec4(C * (1.0 - 0.4 * Edge * Edge * 1.5), 1.0);
})";

// The engine's passes by hand: shadow map (bShadows), HDR scene, bloom, tone mapping; or, without
// bPasses, the scene's triangles alone into the HDR target.
void RunInstancedQuadsBareGL(benchmark::State& State, bool bShadows, bool bPasses)
{
    if (!GetRenderer())
    {
        State.SkipWithError("no OpenGL context");
        return;
    }
    const FString LitSource = FString("#version 330 core\n") + (bShadows ? "#define SHADOW 1\n" : "") + BareLitFS;
    const GLuint LitProgram = BareCompile(BareMeshVS, LitSource.c_str());
    const GLuint DepthProgram = BareCompile(BareDepthVS, BareDepthFS);
    const GLuint DownProgram = BareCompile(BareFullscreenVS, BareBloomDownFS);
    const GLuint BlurProgram = BareCompile(BareFullscreenVS, BareBlurFS);
    const GLuint TonemapProgram = BareCompile(BareFullscreenVS, BareTonemapFS);
    const auto Plane = FMeshRegistry::Get().Find("/Engine/BasicShapes/Plane");
    const auto Cube = FMeshRegistry::Get().Find("/Engine/BasicShapes/Cube");
    std::vector<float> Vertices;
    std::vector<uint32> Indices;
    for (const auto& Mesh : {Cube, Plane})
    {
        const uint32 Base = uint32(Vertices.size() / 6);
        for (size_t I = 0; I < Mesh->Positions.size(); ++I)
        {
            const FVector3f P = Mesh->Positions[I], N = Mesh->Normals[I];
            Vertices.insert(Vertices.end(), {P.X, P.Y, P.Z, N.X, N.Y, N.Z});
        }
        for (uint32 Index : Mesh->Indices)
            Indices.push_back(Base + Index);
    }
    std::vector<float> Instances;
    for (int32 I = 0; I < NumQuads; ++I)
    {
        const FVector L = QuadLocation(I);
        Instances.insert(Instances.end(), {float(L.X), float(L.Y), float(L.Z), 0.08f});
    }
    const float CubeInstance[4] = {400.0f, 0.0f, 0.0f, 1.0f};
    // Column-major: the plane's X to world Y, its Y to world -Z, its Z (normal) to world -X.
    const float QuadLocal[9] = {0, 1, 0, 0, 0, -1, -1, 0, 0};
    const float CubeLocal[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    GLuint Vao, EmptyVao, Vbo, Ibo, InstanceVbo, CubeVbo;
    glGenVertexArrays(1, &Vao);
    glGenVertexArrays(1, &EmptyVao);
    glBindVertexArray(Vao);
    glGenBuffers(1, &Vbo);
    glBindBuffer(GL_ARRAY_BUFFER, Vbo);
    glBufferData(GL_ARRAY_BUFFER, Vertices.size() * 4, Vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, (void*)12);
    glGenBuffers(1, &Ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, Indices.size() * 4, Indices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &InstanceVbo);
    glBindBuffer(GL_ARRAY_BUFFER, InstanceVbo);
    glBufferData(GL_ARRAY_BUFFER, Instances.size() * 4, Instances.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &CubeVbo);
    glBindBuffer(GL_ARRAY_BUFFER, CubeVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(CubeInstance), CubeInstance, GL_STATIC_DRAW);
    glEnableVertexAttribArray(2);
    glVertexAttribDivisor(2, 1);

    FBareTarget Scene, Shadow, BloomA, BloomB, Output;
    Scene.Make(Width, Height, GL_RGBA16F, true);
    if (bShadows)
        Shadow.Make(2048, 2048, 0, true);
    if (bPasses)
    {
        BloomA.Make(Width / 8, Height / 8, GL_RGBA16F, false);
        BloomB.Make(Width / 8, Height / 8, GL_RGBA16F, false);
        Output.Make(Width, Height, GL_SRGB8_ALPHA8, false);
    }

    FSceneView View;
    View.FOV = 90.0f;
    const FViewMatrices M = ViewMatrices::Compute(View, Width, Height);
    float VP[16], LightVP[16], ShadowMatrix[16];
    BareMatrixFloats(M.ViewProjection, VP);
    // The engine's shadow box: 80 m across along the sun, centred on the camera (at the origin).
    const FVector SunDirection = FVector(1, 0.3, -0.5).GetSafeNormal();
    const FVector Eye = -SunDirection * 20000.0;
    const FMatrix Light = FMatrix::MakeLookAt(Eye, Eye + SunDirection, FVector(0, 0, 1)) *
                          ViewMatrices::MakeOrtho(8000.0, 8000.0, 0.0, 40000.0);
    FMatrix ToTexture = FMatrix::Identity;
    ToTexture.M[0][0] = ToTexture.M[1][1] = ToTexture.M[3][0] = ToTexture.M[3][1] = 0.5;
    BareMatrixFloats(Light, LightVP);
    BareMatrixFloats(Light * ToTexture, ShadowMatrix);
    const GLsizei PlaneIndices = GLsizei(Plane->Indices.size()), CubeIndices = GLsizei(Cube->Indices.size());

    // The cube first, as the engine draws its primitives in the order they were added.
    auto DrawMeshes = [&](GLuint Program) {
        glUseProgram(Program);
        glUniformMatrix4fv(glGetUniformLocation(Program, "uViewProj"), 1, GL_FALSE,
                           Program == DepthProgram ? LightVP : VP);
        glBindVertexArray(Vao);
        glUniformMatrix3fv(glGetUniformLocation(Program, "uLocal"), 1, GL_FALSE, CubeLocal);
        glBindBuffer(GL_ARRAY_BUFFER, CubeVbo);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
        glDrawElementsInstanced(GL_TRIANGLES, CubeIndices, GL_UNSIGNED_INT, nullptr, 1);
        glUniformMatrix3fv(glGetUniformLocation(Program, "uLocal"), 1, GL_FALSE, QuadLocal);
        glBindBuffer(GL_ARRAY_BUFFER, InstanceVbo);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
        glDrawElementsInstanced(GL_TRIANGLES, PlaneIndices, GL_UNSIGNED_INT, (void*)(uintptr_t(CubeIndices) * 4), NumQuads);
    };
    auto Fullscreen = [&](const FBareTarget& Target, GLuint Program) {
        glBindFramebuffer(GL_FRAMEBUFFER, Target.Fbo);
        glViewport(0, 0, Target.W, Target.H);
        glUseProgram(Program);
        glBindVertexArray(EmptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    };
    auto Draw = [&] {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_GREATER);
        glClearDepth(0.0);
        if (bShadows)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, Shadow.Fbo);
            glViewport(0, 0, Shadow.W, Shadow.H);
            glClear(GL_DEPTH_BUFFER_BIT);
            glDisable(GL_CULL_FACE);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1.5f, -2.0f);
            DrawMeshes(DepthProgram);
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, Scene.Fbo);
        glViewport(0, 0, Width, Height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_CULL_FACE);
        glUseProgram(LitProgram);
        glUniform3f(glGetUniformLocation(LitProgram, "uToSun"), float(-SunDirection.X), float(-SunDirection.Y),
                    float(-SunDirection.Z));
        glUniformMatrix4fv(glGetUniformLocation(LitProgram, "uShadowMatrix"), 1, GL_FALSE, ShadowMatrix);
        glUniform1i(glGetUniformLocation(LitProgram, "uShadowMap"), 1);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, Shadow.Depth);
        glActiveTexture(GL_TEXTURE0);
        DrawMeshes(LitProgram);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        if (bPasses)
        {
            glBindTexture(GL_TEXTURE_2D, Scene.Color);
            glUseProgram(DownProgram);
            glUniform2f(glGetUniformLocation(DownProgram, "uTexel"), 2.0f / Width, 2.0f / Height);
            Fullscreen(BloomA, DownProgram);
            glUseProgram(BlurProgram);
            glBindTexture(GL_TEXTURE_2D, BloomA.Color);
            glUniform2f(glGetUniformLocation(BlurProgram, "uDirection"), 1.0f / BloomA.W, 0.0f);
            Fullscreen(BloomB, BlurProgram);
            glBindTexture(GL_TEXTURE_2D, BloomB.Color);
            glUniform2f(glGetUniformLocation(BlurProgram, "uDirection"), 0.0f, 1.0f / BloomA.H);
            Fullscreen(BloomA, BlurProgram);
            glUseProgram(TonemapProgram);
            glUniform1i(glGetUniformLocation(TonemapProgram, "uBloom"), 1);
            glBindTexture(GL_TEXTURE_2D, Scene.Color);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, BloomA.Color);
            glActiveTexture(GL_TEXTURE0);
            glEnable(GL_FRAMEBUFFER_SRGB);
            Fullscreen(Output, TonemapProgram);
            glDisable(GL_FRAMEBUFFER_SRGB);
        }
        glFinish();
    };
    Draw();
    std::vector<uint8> Pixels(size_t(Width) * Height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, bPasses ? Output.Fbo : Scene.Fbo);
    glReadPixels(0, 0, Width, Height, GL_BGRA, GL_UNSIGNED_BYTE, Pixels.data());
    for (auto _ : State)
        Draw();
    State.counters["Lit"] = LitShare(Pixels);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (FBareTarget* T : {&Scene, &Shadow, &BloomA, &BloomB, &Output})
        if (T->Fbo)
            T->Release();
    glDeleteBuffers(1, &Vbo);
    glDeleteBuffers(1, &Ibo);
    glDeleteBuffers(1, &InstanceVbo);
    glDeleteBuffers(1, &CubeVbo);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &Vao);
    glDeleteVertexArrays(1, &EmptyVao);
    for (GLuint P : {LitProgram, DepthProgram, DownProgram, BlurProgram, TonemapProgram})
        glDeleteProgram(P);
}

// State.range(0): 1 with the shadow map, as the engine's.
void BM_InstancedQuads_BareGL(benchmark::State& State)
{
    RunInstancedQuadsBareGL(State, State.range(0) != 0, true);
}
BENCHMARK(BM_InstancedQuads_BareGL)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_InstancedQuads_BareGLGeometryOnly(benchmark::State& State)
{
    RunInstancedQuadsBareGL(State, false, false);
}
BENCHMARK(BM_InstancedQuads_BareGLGeometryOnly)->Unit(benchmark::kMillisecond);

FVector2f OverlayQuadOrigin(int32 I)
{
    return FVector2f(float((I * 37) % (Width - 64)), float((I * 53) % (Height - 64)));
}

void BM_Overlay_Engine(benchmark::State& State)
{
    FRenderer* Renderer = GetRenderer();
    if (!Renderer)
    {
        State.SkipWithError("no OpenGL context");
        return;
    }
    Renderer->GetScene().Clear();
    Renderer->RenderFrame(nullptr);
    glFinish();
    for (auto _ : State)
    {
        FOverlayDrawList& Overlays = Renderer->GetOverlays();
        Overlays.Reset();
        FOverlayBatchKey Key;
        for (int32 I = 0; I < NumOverlayQuads; ++I)
            Overlays.AddQuad(Key, OverlayQuadOrigin(I), FVector2f(64, 64), FColor(255, 200, 100, 128));
        Renderer->RenderFrame(nullptr);
        glFinish();
    }
    State.counters["Triangles"] = double(Renderer->GetLastFrame().OverlayTriangles);
    Renderer->GetOverlays().Reset();
}
BENCHMARK(BM_Overlay_Engine)->Unit(benchmark::kMillisecond);

void BM_Overlay_BareGL(benchmark::State& State)
{
    if (!GetRenderer())
    {
        State.SkipWithError("no OpenGL context");
        return;
    }
    const char* VS = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec4 aColor;
out vec4 vColor;
void main() { vColor = aColor; gl_Position = vec4(aPos.x / 960.0 - 1.0, 1.0 - aPos.y / 540.0, 0.0, 1.0); })";
    const char* FS = R"(#version 330 core
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; })";
    const GLuint Program = BareCompile(VS, FS);
    GLuint Vao, Vbo, Fbo, Color;
    glGenVertexArrays(1, &Vao);
    glBindVertexArray(Vao);
    glGenBuffers(1, &Vbo);
    glBindBuffer(GL_ARRAY_BUFFER, Vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 12, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 12, (void*)8);
    glGenTextures(1, &Color);
    glBindTexture(GL_TEXTURE_2D, Color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Width, Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &Fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, Fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, Color, 0);
    struct FVertex
    {
        float X, Y;
        uint8 C[4];
    };
    std::vector<FVertex> Vertices;
    for (auto _ : State)
    {
        Vertices.clear();
        for (int32 I = 0; I < NumOverlayQuads; ++I)
        {
            const FVector2f O = OverlayQuadOrigin(I);
            const FVertex A{O.X, O.Y, {255, 200, 100, 128}}, B{O.X + 64, O.Y, {255, 200, 100, 128}};
            const FVertex C{O.X + 64, O.Y + 64, {255, 200, 100, 128}}, D{O.X, O.Y + 64, {255, 200, 100, 128}};
            Vertices.insert(Vertices.end(), {A, B, C, A, C, D});
        }
        glBindFramebuffer(GL_FRAMEBUFFER, Fbo);
        glViewport(0, 0, Width, Height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(Program);
        glBindVertexArray(Vao);
        glBindBuffer(GL_ARRAY_BUFFER, Vbo);
        glBufferData(GL_ARRAY_BUFFER, Vertices.size() * sizeof(FVertex), Vertices.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(Vertices.size()));
        glFinish();
    }
    glDisable(GL_BLEND);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &Fbo);
    glDeleteTextures(1, &Color);
    glDeleteBuffers(1, &Vbo);
    glDeleteVertexArrays(1, &Vao);
    glDeleteProgram(Program);
    glBindVertexArray(0);
}
BENCHMARK(BM_Overlay_BareGL)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
