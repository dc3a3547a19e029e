// Renderer costs offscreen at 1920 x 1080 (llvmpipe in CI), each next to a bare OpenGL program
// drawing the same triangles in the same context, so the two can be compared as a ratio:
//   InstancedQuads: a lit cube and 10,000 instanced quads, HDR scene, tone mapping (the engine
//   also with the sun's shadow map; the bare program has none).
//   Overlay: 2,000 overlay triangles (1,000 alpha-blended quads) over an empty frame.
// Every iteration ends with glFinish so the GPU work is inside the measured time.
// The engine's frame also runs the passes the bare program has no counterpart for (tone mapping
// and, with the default settings, bloom: two full-screen passes), so its ratio on instanced
// quads stays above the overlay's; LP_NUM_THREADS=2 gives steadier numbers on a busy machine.

#include "Render/MaterialInstance.h"
#include "Render/MaterialRegistry.h"
#include "Render/MeshRegistry.h"
#include "Render/Renderer.h"

#include "Core/Math/RotationMatrix.h"
#include "Core/Math/Transform.h"

#include <benchmark/benchmark.h>

#define EGL_NO_X11
#include <epoxy/gl.h>

#include <cmath>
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
    Renderer->RenderFrame(&View);   // shaders compile on the first frame
    glFinish();
    for (auto _ : State)
    {
        Renderer->RenderFrame(&View);
        glFinish();
    }
    State.counters["Triangles"] = double(Renderer->GetLastFrame().Stats.Triangles);
    Renderer->GetScene().Clear();
}
BENCHMARK(BM_InstancedQuads_Engine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

GLuint Compile(const char* VS, const char* FS)
{
    auto Make = [](GLenum Type, const char* Source) {
        const GLuint S = glCreateShader(Type);
        glShaderSource(S, 1, &Source, nullptr);
        glCompileShader(S);
        return S;
    };
    const GLuint P = glCreateProgram();
    const GLuint V = Make(GL_VERTEX_SHADER, VS), F = Make(GL_FRAGMENT_SHADER, FS);
    glAttachShader(P, V);
    glAttachShader(P, F);
    glLinkProgram(P);
    glDeleteShader(V);
    glDeleteShader(F);
    return P;
}

// The same cube and quads with a minimal lit shader into a float colour target with depth.
void BM_InstancedQuads_BareGL(benchmark::State& State)
{
    if (!GetRenderer())
    {
        State.SkipWithError("no OpenGL context");
        return;
    }
    const char* VS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aOffsetScale;
uniform mat4 uViewProj;
out vec3 vNormal;
void main()
{
    vec3 P = vec3(0.0, aPos.x, -aPos.y) * aOffsetScale.w + aOffsetScale.xyz;
    vNormal = vec3(-aNormal.z, 0.0, 0.0);
    gl_Position = uViewProj * vec4(P, 1.0);
})";
    const char* FS = R"(#version 330 core
in vec3 vNormal;
out vec4 oColor;
void main() { oColor = vec4(vec3(0.8, 0.3, 0.2) * max(dot(normalize(vNormal), vec3(-0.9, -0.3, 0.45)), 0.0) + 0.05, 1.0); })";
    const GLuint Program = Compile(VS, FS);
    const auto Plane = FMeshRegistry::Get().Find("/Engine/BasicShapes/Plane");
    const auto Cube = FMeshRegistry::Get().Find("/Engine/BasicShapes/Cube");
    std::vector<float> Vertices;
    std::vector<uint32> Indices;
    for (const auto& Mesh : {Plane, Cube})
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

    GLuint Vao, Vbo, Ibo, InstanceVbo, CubeVbo, Fbo, Color, Depth;
    glGenVertexArrays(1, &Vao);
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

    glGenTextures(1, &Color);
    glBindTexture(GL_TEXTURE_2D, Color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, Width, Height, 0, GL_RGBA, GL_FLOAT, nullptr);
    glGenTextures(1, &Depth);
    glBindTexture(GL_TEXTURE_2D, Depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, Width, Height, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glGenFramebuffers(1, &Fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, Fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, Color, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, Depth, 0);

    FSceneView View;
    View.FOV = 90.0f;
    const FViewMatrices M = ViewMatrices::Compute(View, Width, Height);
    float VP[16];
    for (int32 R = 0; R < 4; ++R)
        for (int32 C = 0; C < 4; ++C)
            VP[R * 4 + C] = float(M.ViewProjection.M[R][C]);
    const GLsizei PlaneIndices = GLsizei(Plane->Indices.size()), CubeIndices = GLsizei(Cube->Indices.size());
    const uint32 CubeBase = uint32(Plane->Positions.size());

    auto Draw = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, Fbo);
        glViewport(0, 0, Width, Height);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_GREATER);
        glClearDepth(0.0);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(Program);
        glUniformMatrix4fv(glGetUniformLocation(Program, "uViewProj"), 1, GL_FALSE, VP);
        glBindVertexArray(Vao);
        glBindBuffer(GL_ARRAY_BUFFER, InstanceVbo);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
        glDrawElementsInstanced(GL_TRIANGLES, PlaneIndices, GL_UNSIGNED_INT, nullptr, NumQuads);
        glBindBuffer(GL_ARRAY_BUFFER, CubeVbo);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
        glDrawElementsInstancedBaseVertex(GL_TRIANGLES, CubeIndices, GL_UNSIGNED_INT,
                                          (void*)(uintptr_t(PlaneIndices) * 4), 1, 0);
        (void)CubeBase;
        glFinish();
    };
    Draw();
    for (auto _ : State)
        Draw();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &Fbo);
    glDeleteTextures(1, &Color);
    glDeleteTextures(1, &Depth);
    glDeleteBuffers(1, &Vbo);
    glDeleteBuffers(1, &Ibo);
    glDeleteBuffers(1, &InstanceVbo);
    glDeleteBuffers(1, &CubeVbo);
    glDeleteVertexArrays(1, &Vao);
    glDeleteProgram(Program);
    glBindVertexArray(0);
}
BENCHMARK(BM_InstancedQuads_BareGL)->Unit(benchmark::kMillisecond);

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
    const GLuint Program = Compile(VS, FS);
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
