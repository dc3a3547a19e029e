// The boss arena drawn offscreen by the engine's renderer and by a frozen plain OpenGL copy of its first algorithm
// programs in the same context (part of GameBenchmarks).
#include "GameBenchEngine.h"

#include "Arena/MorvekArenaHazards.h"
#include "Boss/MorvekBoss.h"
#include "Game/MorvekGameMode.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekReflectionPane.h"

#include "Framework/ActorIterator.h"
#include "Framework/Components/SceneCaptureComponent2D.h"
#include "Framework/Controller.h"

#include "Framework/Components/MinimalViewInfo.h"
#include "Framework/Components/RenderSceneSubsystem.h"
#include "Render/MaterialInstance.h"
#include "Render/MeshData.h"
#include "Render/MeshRegistry.h"
#include "NaiveShaderSources.h"
#include "Render/PostProcessSettings.h"
#include "Render/RenderScene.h"
#include "Render/Renderer.h"
#include "Render/SceneDrawList.h"
#include "Render/ViewMatrices.h"

#include "BareGL.h"

#include <benchmark/benchmark.h>

#define EGL_NO_X11
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace
{
// ---- The pair -------------------------------------------------------------------------------------
// The engine's renderer draws the arena scene (after two seconds of play, claws out) from the
// player's camera, in first person (Arg side 0) or in the side view the fight opens in (side 1), at
// Arg width x width * 9 / 16. BM_BossArena_Naive is a frozen plain OpenGL copy of the renderer's
// first algorithm in the same context: the same view's visible primitives (meshes, transforms,
// blending, culling) shaded by the same GLSL the materials are built into, with the material's
// whole body in every depth pass, no depth pre-pass, the first local lights whose reach touches
// each draw's bounds, the full-size scene and the pixel look's post material run per pixel; the
// sun's shadow map, the sky, the HDR scene target, the custom depth the pixel look reads, bloom at
// an eighth of the size, tone mapping and the after-tone-mapping materials over a copy of the
// picture. It draws after one engine frame, so it samples the textures the engine uploaded into
// this context, as the engine's own frame does. Everything that can be is set up once (uniforms
// stay in the programs). Engine / Naive is what the renderer's algorithms save; both report the
// picture's Mean and, once the other has drawn the same shot, Over16: the share of pixels more
// than 16 levels apart in any channel.
// BM_BossArena_BareGLGeometryOnly draws the same triangles with one plain unlit shader and none of
// the passes: its difference to BareGL is what the shading and the full-screen passes cost (the
// arena's cards are placed in their materials' vertex stage, so it draws no rain or spray at all).
// On llvmpipe nearly all of the frame is per-pixel shading; LP_NUM_THREADS=0 with the CPU column
// gives the steadiest figures on a busy machine.

FRenderer* ArenaRenderer()
{
    // The renderer is built by this static's initialiser on the first call, so later calls share
    // one object and one GL context. Nothing here deletes it: the textures and programs the
    // benchmarks make live in that context until they delete them themselves.
    static FRenderer* Renderer = [] {
        auto* R = new FRenderer();
        FRenderInitParams Params;
        Params.Mode = ERenderMode::Offscreen;
        Params.ResX = 1920;
        Params.ResY = 1080;
        R->Init(Params);
        return R;
    }();
    // A renderer that came up without GL gives nullptr, which the benchmarks turn into a skip
    // rather than making GL calls without a context.
    return Renderer->IsNullRender() ? nullptr : Renderer;
}

// The share of output pixels brighter than black and their mean brightness, to show both
// programs draw the same picture.
void CountLit(benchmark::State& State, const uint8* BGRA, size_t Pixels)
{
    // A pixel counts as lit when its three colour bytes OR'ed together exceed 8, a quick test
    // rather than a brightness: (4, 4, 4) gives 4 and is dark, (8, 1, 0) gives 9 and is lit. Alpha
    // is left out of both figures.
    size_t Lit = 0;
    double Sum = 0.0;
    for (size_t I = 0; I < Pixels; ++I)
    {
        const uint8* P = BGRA + I * 4;
        Lit += (P[0] | P[1] | P[2]) > 8 ? 1 : 0;
        Sum += (P[0] + P[1] + P[2]) / 3.0;
    }
    // An empty picture reports 0 for both counters instead of dividing by zero.
    State.counters["Lit"] = Pixels ? double(Lit) / double(Pixels) : 0.0;
    State.counters["Mean"] = Pixels ? Sum / double(Pixels) : 0.0;
}

// What a benchmark needs to draw the arena. Scene points into the world's render subsystem and is
// not owned, so it is good only while the FArenaRenderBench holding that world lives. View is a
// copy taken once, so later ticks do not move it.
struct FArenaView
{
    FRenderScene* Scene = nullptr;
    FSceneView View;
};

// The arena's states: first person and the side view for the pair, and the shell mirror's.
enum class EArenaShot : int32
{
    // The values of the first two shots are the benchmark's "side" argument, cast straight from
    // State.range(0), so they must keep matching the numbers ArenaShots registers.
    FirstPerson = 0,
    Side = 1,
    // Not registered as a side argument; the shell mirror benchmark asks for it by name so that
    // GetArena gives it a world of its own.
    ShellMirror = 2,
};

// Multiplies before it divides, so the integer division loses nothing at the registered widths:
// 1920 * 9 / 16 = 1080 and 640 * 9 / 16 = 360.
int32 ShotHeight(int32 Width)
{
    return Width * 9 / 16;
}

// Top row first, BGRA, as the engine's screenshots.
using FPicture = std::vector<uint8>;

// Each program's last picture of a shot at a size; the arena is played into the same state for a
// shot every time it is made, so the other program's picture of the same key is the same frame.
std::map<std::pair<int32, int32>, FPicture>& Pictures(bool bNaive)
{
    // Keyed by shot and width, in that order. The maps last for the whole process, which is what
    // lets one benchmark compare its picture with one drawn by a benchmark that has already
    // returned.
    static std::map<std::pair<int32, int32>, FPicture> Engine, Naive;
    return bNaive ? Naive : Engine;
}

// The share of pixels whose B, G or R differs by more than 16 levels.
double ShareOver16(const FPicture& A, const FPicture& B)
{
    // Pictures of different sizes, or empty ones, give -1, which cannot be taken for a share
    // between 0 and 1.
    if (A.size() != B.size() || A.empty())
        return -1.0;
    // Each pixel counts once however many of its channels differ, because the inner loop stops at
    // the first hit. A difference of exactly 16 passes and 17 counts; the subtraction is done in
    // int32 so that it can go negative. Alpha is not compared.
    size_t Over = 0;
    for (size_t I = 0; I < A.size(); I += 4)
        for (size_t C = 0; C < 3; ++C)
            if (std::abs(int32(A[I + C]) - int32(B[I + C])) > 16)
            {
                ++Over;
                break;
            }
    return double(Over) / double(A.size() / 4);
}

// Mean and lit share of this program's picture, and its distance to the other program's.
void ReportPicture(benchmark::State& State, bool bNaive, int32 Shot, int32 Width, FPicture Picture)
{
    // The order matters: the counters and the comparison read Picture before the last line moves
    // it into the map. The first program to draw a shot finds no partner and reports no Over16.
    CountLit(State, Picture.data(), Picture.size() / 4);
    const auto Key = std::make_pair(Shot, Width);
    const auto Other = Pictures(!bNaive).find(Key);
    if (Other != Pictures(!bNaive).end())
        State.counters["Over16"] = ShareOver16(Picture, Other->second);
    Pictures(bNaive)[Key] = std::move(Picture);
}

// Brings a fresh world into the shot's state and takes its view. Out is written only on success;
// false means that the player, the hazards or the render subsystem was not there, and GetArena
// then passes on nullptr.
bool PrepareArena(FBenchEngine& Bench, FArenaView& Out, ERealityMode Mode)
{
    UWorld* World = Bench.World();
    AMorvekPlayerCharacter* Player = World ? AMorvekPlayerCharacter::Get(World) : nullptr;
    AMorvekArenaHazards* Hazards = AMorvekArenaHazards::Find(World);
    URenderSceneSubsystem* Scenes = World ? World->GetSubsystem<URenderSceneSubsystem>() : nullptr;
    if (!Player || !Hazards || !Scenes)
        return false;
    // The mode is set before the ticks, so the whole stretch of play runs in it and the view read
    // afterwards belongs to it.
    if (Player->Reality)
        Player->Reality->SetModeImmediate(Mode);
    Hazards->SetClawsOut(true);
    for (int32 I = 0; I < 200; ++I)
        Bench.Engine->Tick();
    // The view is read after the last tick. From here on the benchmarks draw this same snapshot,
    // so their frames do not depend on how many iterations ran.
    FMinimalViewInfo Info;
    Scenes->GetView(Info);
    Out.Scene = &Scenes->GetScene();
    Out.View = Info.ToSceneView();
    return true;
}

// One played arena with everything that refers to it. Bench is declared first and so destroyed
// last: the views and the scene pointer below it go before the world they were taken from.
struct FArenaRenderBench
{
    FBenchEngine Bench{"?Scene=Boss", AMorvekGameMode::StaticClass()};
    FArenaView Arena;
    // Stays false when PrepareArena failed. The holder is kept even then, so asking again for the
    // same shot fails at once instead of starting another engine.
    bool bReady = false;
    EArenaShot Shot = EArenaShot::FirstPerson;
    std::unique_ptr<FSceneView> ShellView;   // the shell mirror's view, made by its benchmark
};

// The single slot for the current arena, returned by reference so that GetArena can replace it,
// the shell mirror benchmark can store its view in it and ReleaseArenaRenderBench can empty it.
std::unique_ptr<FArenaRenderBench>& ArenaHolder()
{
    static std::unique_ptr<FArenaRenderBench> Holder;
    return Holder;
}

// The arena after its two seconds of play in the shot's view, made on first use and kept while
// the benchmarks ask for the same shot; another shot plays a new arena into its own state (with
// interleaved repetitions a world kept across views would draw another frame each time).
const FArenaView* GetArena(EArenaShot Shot = EArenaShot::FirstPerson)
{
    // Drops the old arena before a new one is made, so two of them do not exist side by side. Any
    // FArenaView pointer handed out for the earlier shot dangles from here on, so a benchmark must
    // not keep one across a call for another shot.
    std::unique_ptr<FArenaRenderBench>& Holder = ArenaHolder();
    if (Holder && Holder->Shot != Shot)
        Holder.reset();
    // Google Benchmark may call a benchmark function several times while it looks for an iteration
    // count. Those calls ask for the same shot and find the holder filled, so the play is not
    // repeated for each of them.
    if (!Holder)
    {
        // Her attacks draw on the process-wide random stream, which the benchmarks run before this one
        // advance by however many iterations they timed: without a fixed seed the two seconds of play
        // end on another attack, and the pair draws another picture from run to run.
        FMath::RandInit(20261227);
        Holder = std::make_unique<FArenaRenderBench>();
        Holder->Shot = Shot;
        // Only the side shot plays in Side2D; the shell mirror's arena is prepared in first person
        // like shot 0.
        Holder->bReady = PrepareArena(Holder->Bench, Holder->Arena, Shot == EArenaShot::Side ? ERealityMode::Side2D : ERealityMode::FirstPerson3D);
    }
    return Holder->bReady ? &Holder->Arena : nullptr;
}

// The engine's picture of the arena as it stands (shaders compile and textures upload on it).
FPicture EnginePicture(FRenderer& Renderer, const FArenaView& Arena, int32 W, int32 H)
{
    // Draws one frame and returns it as bytes. The callback fills the local Shot by reference, so
    // this relies on the screenshot being delivered before RenderFrame returns; without a delivery
    // the result is an empty picture.
    Renderer.SetViewportSize(W, H);
    Renderer.GetOverlays().Reset();
    std::vector<FColor> Shot;
    Renderer.RequestScreenshot({"", false, [&Shot](int32, int32, const std::vector<FColor>& Pixels) { Shot = Pixels; }});
    // The time passed here, 2.0, is the uTime the naive programs are given, so materials that move
    // with time stand at the same moment in both pictures.
    Renderer.RenderFrame(*Arena.Scene, &Arena.View, 2.0);
    glFinish();
    // The copy takes FColor as four bytes in B, G, R, A order, which is the layout FPicture and
    // the comparison expect.
    FPicture Out(Shot.size() * 4);
    std::memcpy(Out.data(), Shot.data(), Out.size());
    return Out;
}

// Times the engine's whole frame for one shot and size. The picture is taken before the loop, so
// shader builds and texture uploads fall outside the timing, and the loop then repeats the
// identical frame.
void BM_BossArena_Engine(benchmark::State& State)
{
    const EArenaShot Shot = static_cast<EArenaShot>(State.range(0));
    const int32 W = int32(State.range(1)), H = ShotHeight(W);
    FRenderer* Renderer = ArenaRenderer();
    const FArenaView* Found = Renderer ? GetArena(Shot) : nullptr;
    if (!Found)
    {
        // Skipping needs the return as well: SkipWithError only marks the run, and the code below
        // would go on with a null arena.
        State.SkipWithError("no OpenGL context or no boss arena");
        return;
    }
    const FArenaView& Arena = *Found;
    ReportPicture(State, false, int32(Shot), W, EnginePicture(*Renderer, Arena, W, H));
    for (auto _ : State)
    {
        Renderer->RenderFrame(*Arena.Scene, &Arena.View, 2.0);
        // GL calls may return before the work is done. Waiting here puts each frame's drawing
        // inside its own iteration instead of letting it pile up in the queue.
        glFinish();
    }
    // Taken from the last timed frame; the scene and the view do not change in the loop, so it
    // stands for the others.
    State.counters["Draws"] = double(Renderer->GetLastFrame().Stats.DrawCalls);
    State.counters["Triangles"] = double(Renderer->GetLastFrame().Stats.Triangles);
}
// First person and the side view at 1920 x 1080 and 640 x 360.
void ArenaShots(benchmark::internal::Benchmark* B)
{
    // Names and values go in the order the benchmarks read them: range(0) is the side, range(1)
    // the width. The loops register (0, 1920), (1, 1920), (0, 640) and (1, 640).
    B->ArgNames({"side", "width"});
    for (int32 Width : {1920, 640})
        for (int32 Side : {0, 1})
            B->Args({Side, Width});
}
BENCHMARK(BM_BossArena_Engine)->Apply(ArenaShots)->Unit(benchmark::kMillisecond);

// Builds its draw list and buffers once from the engine's visible items, then times nothing but
// the GL calls that draw them. It takes no arguments and uses the first-person arena at full size.
void BM_BossArena_BareGLGeometryOnly(benchmark::State& State)
{
    FRenderer* Renderer = ArenaRenderer();
    const FArenaView* Found = Renderer ? GetArena() : nullptr;
    if (!Found)
    {
        State.SkipWithError("no OpenGL context or no boss arena");
        return;
    }
    const FArenaView& Arena = *Found;
    constexpr int32 W = 1920, H = 1080;
    Renderer->SetViewportSize(W, H);
    // Visibility and draw order come from the engine's own code for the same view, so both
    // programs start from the same list; the cost of building it is not in the timed part.
    const FViewMatrices Matrices = ViewMatrices::Compute(Arena.View, W, H);
    const FViewDrawList List = SceneDrawList::Build(*Arena.Scene, Arena.View, Matrices);

    const GLuint Program = BareCompile(R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (uModel * vec4(aPos, 1.0)); })",
                                   R"(#version 330 core
uniform vec4 uColor;
out vec4 oColor;
void main() { oColor = uColor; })");

    // One buffer pair per mesh, uploaded once.
    struct FBareMesh
    {
        GLuint Vao = 0, Vbo = 0, Ibo = 0;
    };
    // Draws below keep pointers to this map's values. That works because an unordered_map may
    // rehash but does not move its elements; a container that relocates them would leave the
    // pointers dangling.
    std::unordered_map<const FMeshData*, FBareMesh> Meshes;
    struct FBareDraw
    {
        const FBareMesh* Mesh;
        GLsizei Count;
        // An offset in bytes into the index buffer, not an index.
        size_t First;
        std::vector<std::array<float, 16>> Models;
        bool bBlend;
    };
    // Returns the matrix by value, so that a draw can hold its transforms ready for upload and the
    // timed frame converts nothing.
    auto ToFloats = [](const FMatrix& M) {
        std::array<float, 16> F;
        BareMatrixFloats(M, F.data());
        return F;
    };
    std::vector<FBareDraw> Draws;
    for (const FMeshDrawItem& Item : List.Items)
    {
        const FMeshData* Mesh = Item.Info->Desc.Mesh.get();
        FBareMesh& Bare = Meshes[Mesh];
        // A zero Vao marks a mesh not uploaded yet. Items sharing a mesh, such as its several
        // sections, find it filled and reuse the buffers.
        if (!Bare.Vao)
        {
            // The engine's frame may have given a built mesh's streams back once its buffers held them.
            FMeshRegistry::Get().RestoreStreams(*Mesh);
            glGenVertexArrays(1, &Bare.Vao);
            glBindVertexArray(Bare.Vao);
            glGenBuffers(1, &Bare.Vbo);
            glBindBuffer(GL_ARRAY_BUFFER, Bare.Vbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(Mesh->Positions.size() * sizeof(FVector3f)), Mesh->Positions.data(), GL_STATIC_DRAW);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FVector3f), nullptr);
            glGenBuffers(1, &Bare.Ibo);
            // The element buffer binding is part of the vertex array, so it is made while Bare.Vao
            // is bound. That is why the frame only has to bind the Vao before glDrawElements.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Bare.Ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(Mesh->Indices.size() * 4), Mesh->Indices.data(), GL_STATIC_DRAW);
        }
        const FMeshSection& Section = Mesh->Sections[size_t(Item.Section)];
        // Indices are 32-bit, so a section that begins at index 300 begins at byte 1200. Any pass
        // other than Opaque is treated as blended.
        FBareDraw Draw{&Bare, GLsizei(Section.NumIndices), size_t(Section.FirstIndex) * 4, {}, Item.Pass != EMeshDrawPass::Opaque};
        if (Item.Info->Desc.Kind == EPrimitiveKind::InstancedMesh)
        {
            // Each instance that is not parked gets a matrix and later a glDrawElements call of
            // its own. With row vectors the instance's transform stands on the left and so applies
            // first, followed by the primitive's.
            for (const FMeshInstance& Instance : Item.Info->Instances)
                if (!SceneDrawList::IsInstanceParked(Instance.Transform))
                    Draw.Models.push_back(ToFloats(Instance.Transform * Item.Info->Desc.LocalToWorld));
        }
        else
            Draw.Models.push_back(ToFloats(Item.Info->Desc.LocalToWorld));
        Draws.push_back(std::move(Draw));
    }
    GLuint Fbo, Color, Depth;
    glGenTextures(1, &Color);
    glBindTexture(GL_TEXTURE_2D, Color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, W, H, 0, GL_RGBA, GL_FLOAT, nullptr);
    glGenTextures(1, &Depth);
    glBindTexture(GL_TEXTURE_2D, Depth);
    // A floating-point depth buffer suits the reversed depth used here, where nearer means
    // greater: it has its finest steps near 0, the far end.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, W, H, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glGenFramebuffers(1, &Fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, Fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, Color, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, Depth, 0);
    const std::array<float, 16> ViewProj = ToFloats(Matrices.ViewProjection);
    const GLint ModelLoc = glGetUniformLocation(Program, "uModel");
    const GLint ViewProjLoc = glGetUniformLocation(Program, "uViewProj");
    const GLint ColorLoc = glGetUniformLocation(Program, "uColor");
    // Sets the state it depends on each time, as it runs once for the picture and then once per
    // iteration.
    auto Frame = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, Fbo);
        glViewport(0, 0, W, H);
        glEnable(GL_DEPTH_TEST);
        // Depth is reversed: the buffer is cleared to 0 as the farthest value, and a fragment
        // passes when its depth is greater. Changing the test or the clear value alone would
        // reject or misorder the geometry.
        glDepthFunc(GL_GREATER);
        glClearDepth(0.0);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(Program);
        glUniformMatrix4fv(ViewProjLoc, 1, GL_FALSE, ViewProj.data());
        for (const FBareDraw& D : Draws)
        {
            if (D.bBlend)
            {
                // Blended draws test against the depth buffer but do not write it, so they do not
                // hide what is drawn behind them later in the list. The other branch undoes both
                // settings, so the order of the two kinds does not matter to the state.
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            }
            else
            {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
            glUniform4f(ColorLoc, 0.5f, 0.4f, 0.6f, D.bBlend ? 0.3f : 1.0f);
            glBindVertexArray(D.Mesh->Vao);
            for (const std::array<float, 16>& Model : D.Models)
            {
                glUniformMatrix4fv(ModelLoc, 1, GL_FALSE, Model.data());
                // With an element buffer bound through the Vao, the pointer argument is read as
                // the byte offset into it.
                glDrawElements(GL_TRIANGLES, D.Count, GL_UNSIGNED_INT, (void*)D.First);
            }
        }
        glDisable(GL_BLEND);
        // Depth writes must be on again before the next frame: glClear obeys the depth mask, so a
        // list ending in a blended draw would otherwise leave the old depth in place.
        glDepthMask(GL_TRUE);
        glFinish();
    };
    // The first frame runs untimed, so any work the driver puts off until first use is paid here,
    // and its picture feeds the counters.
    Frame();
    std::vector<uint8> Pixels(size_t(W) * H * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Fbo);
    glReadPixels(0, 0, W, H, GL_BGRA, GL_UNSIGNED_BYTE, Pixels.data());
    // The rows come bottom first from glReadPixels; for a count and a mean the order makes no
    // difference, so they are not flipped.
    CountLit(State, Pixels.data(), size_t(W) * H);
    for (auto _ : State)
        Frame();
    // Counts list entries, not GL calls: an instanced item with 50 live instances is one entry
    // here but 50 calls in the frame.
    State.counters["Draws"] = double(Draws.size());
    // The function may be entered again in the same context, so what it made is deleted here. The
    // target is unbound first so that the context's later users do not start on it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &Fbo);
    glDeleteTextures(1, &Color);
    glDeleteTextures(1, &Depth);
    for (auto& [Mesh, Bare] : Meshes)
    {
        glDeleteBuffers(1, &Bare.Vbo);
        glDeleteBuffers(1, &Bare.Ibo);
        glDeleteVertexArrays(1, &Bare.Vao);
    }
    glDeleteProgram(Program);
    glBindVertexArray(0);
}
BENCHMARK(BM_BossArena_BareGLGeometryOnly)->Unit(benchmark::kMillisecond);

// ---- The same work by hand --------------------------------------------------------------------

struct FBareProgram
{
    // Zero means not built yet, which is how GetProgram tells a new map entry from a finished one.
    GLuint Id = 0;
    // The first local light slot's arrays and the per-draw uniforms, looked up once.
    GLint LocalPosition = -1, LocalDirection = -1, LocalColour = -1, LocalSpot = -1, NumLocal = -1, Channels = -1, Stencil = -1;
    GLint DirectionalChannels = -1, Bones = -1;
    // GL gives -1 for a name the linked program does not use and ignores uniform writes to -1. The
    // setup can therefore set the same list of uniforms on each program without asking which of
    // them its shader kept.
    GLint Loc(const char* Name) const { return glGetUniformLocation(Id, Name); }
};

// Part of the program key. Both depth passes share the depth-only shader path; they differ in the
// matrix, the light's for Shadow and the camera's for CustomDepth.
enum class EBarePass
{
    Colour,
    Shadow,        // depth from the sun
    CustomDepth,   // depth and stencil value from the camera
};

// The leading :: is needed. Inside this namespace the plain name finds this overload first, and
// since a C string converts to FString the function would call itself without end.
GLuint BareCompile(const FString& VS, const FString& FS)
{
    return ::BareCompile(VS.c_str(), FS.c_str());
}

// Row-vector engine matrix as GL reads it (column-major, so the shader's M * v is v * M).
void BareMatrix(GLint Loc, const FMatrix& M)
{
    // Writes to the program in use, so glUseProgram must come before it.
    float F[16];
    BareMatrixFloats(M, F);
    glUniformMatrix4fv(Loc, 1, GL_FALSE, F);
}

// One light's four uniform vectors, as the mesh shaders read them.
void BareLightSlot(const FLightDesc& L, float* Pos, float* Dir, float* Col, float* Spot)
{
    // Packs a light into four vec4s: position; direction with the radius in w; colour times
    // intensity with the falloff in w; then the cone's cosines, the channels and the source
    // radius. Each pointer must have room for four floats.
    const FVector D = L.Direction.GetSafeNormal();
    Pos[0] = float(L.Location.X), Pos[1] = float(L.Location.Y), Pos[2] = float(L.Location.Z), Pos[3] = 1.0f;
    Dir[0] = float(D.X), Dir[1] = float(D.Y), Dir[2] = float(D.Z), Dir[3] = L.AttenuationRadius;
    Col[0] = L.Color.R * L.Intensity, Col[1] = L.Color.G * L.Intensity, Col[2] = L.Color.B * L.Intensity;
    // The sign carries the falloff mode: -1 stands for inverse square, and the lower limit of 0.01
    // keeps an exponent positive so that it cannot be mistaken for it.
    Col[3] = L.bUseInverseSquaredFalloff ? -1.0f : std::max(L.LightFalloffExponent, 0.01f);
    const bool bSpot = L.Type == ELightType::Spot;
    // Cosines of the outer and inner angles. An outer angle of 60 and an inner of 0 give 0.5 and
    // 1.0; the inner is limited to the outer, so its cosine is never the smaller. Lights that are
    // not spots get -2 and -1, the bottom of the cosine range or below, so no direction falls
    // outside their cone.
    Spot[0] = bSpot ? std::cos(std::clamp(L.OuterConeAngle, 0.0f, 89.0f) * 3.14159265f / 180.0f) : -2.0f;
    Spot[1] = bSpot ? std::cos(std::clamp(L.InnerConeAngle, 0.0f, L.OuterConeAngle) * 3.14159265f / 180.0f) : -1.0f;
    // The channel bits travel as a float and are turned back into an integer in DrawAll; small
    // masks come through exactly.
    Spot[2] = float(L.LightingChannels);
    Spot[3] = L.SourceRadius;
}

struct FBareLights
{
    int32 Count = 0;
    std::array<float, 64> Position{}, Direction{}, Colour{}, Spot{};
};

// Resolves lights, programs, buffers and parameters into flat draw lists, draws one frame to
// compare with the engine's picture, then times repeats of that frame. What is worked out before
// the Frame lambda is fixed for the run and not part of the timing.
void BM_BossArena_Naive(benchmark::State& State)
{
    const EArenaShot Shot = static_cast<EArenaShot>(State.range(0));
    const int32 W = int32(State.range(1)), H = ShotHeight(W);
    FRenderer* Renderer = ArenaRenderer();
    const FArenaView* Found = Renderer ? GetArena(Shot) : nullptr;
    if (!Found)
    {
        State.SkipWithError("no OpenGL context or no boss arena");
        return;
    }
    const FArenaView& Arena = *Found;
    // One engine frame first: the textures the materials sample are uploaded on it.
    {
        // Stored as the engine's picture of this shot, so Over16 is reported even when this
        // benchmark runs alone through a filter.
        FPicture Engine = EnginePicture(*Renderer, Arena, W, H);
        Pictures(false)[{int32(Shot), W}] = std::move(Engine);
    }
    const FRenderScene& Scene = *Arena.Scene;
    const FViewMatrices Matrices = ViewMatrices::Compute(Arena.View, W, H);
    const FViewDrawList List = SceneDrawList::Build(Scene, Arena.View, Matrices);
    const FFinalPostProcessSettings Post = Scene.ResolvePostProcess(Arena.View);
    const int32 CustomDepthMode = Renderer->GetCustomDepthMode();
    const FVector Eye = Arena.View.Location;

    // Lights: directional first (the shadowed sun at 0), then points and spots nearest the camera.
    const FLightDesc* Sun = nullptr;
    // Each light with its sort key. The pointers lead into the scene's light storage, so no light
    // may be added or removed while this function runs; it does not tick the world.
    std::vector<std::pair<double, const FLightDesc*>> Lights;
    // Picks the light that gets the shadow map: a visible, shadow-casting directional light of
    // positive intensity. The first one found stays unless a later one is the atmosphere's sun and
    // it is not.
    Scene.GetLights().ForEach([&](FLightHandle, const FLightDesc& L) {
        if (L.Type == ELightType::Directional && L.bVisible && L.bCastShadows && L.Intensity > 0.0f &&
            (!Sun || (L.bAtmosphereSunLight && !Sun->bAtmosphereSunLight)))
            Sun = &L;
    });
    // With nothing to cast a shadow there is no map to draw. The light itself is not lost: in the
    // pass below it is sorted as an ordinary directional light.
    if (List.ShadowCasters.empty())
        Sun = nullptr;
    FVector SunDirection(0.0, 0.0, 1.0);
    bool bHaveSun = false;
    Scene.GetLights().ForEach([&](FLightHandle, const FLightDesc& L) {
        if (!L.bVisible || L.Intensity <= 0.0f)
            return;
        if (L.Type != ELightType::Directional)
        {
            // The key is the distance from the camera to the edge of the light's reach. A light
            // 1500 away with a radius of 1000 gets 500; at 600 away the camera is inside its reach
            // and the key is 0.
            Lights.push_back({std::max((L.Location - Eye).Size() - L.AttenuationRadius, 0.0), &L});
            return;
        }
        // Points towards the sun, hence the minus. The first directional light sets it and an
        // atmosphere sun replaces it wherever it comes in the order; with neither, the direction
        // stays straight up.
        if (L.bAtmosphereSunLight || !bHaveSun)
            SunDirection = -L.Direction.GetSafeNormal(), bHaveSun = true;
        // Negative keys put directional lights before the local ones, whose keys start at 0, and
        // -2 puts the shadowed sun in slot 0.
        Lights.push_back({&L == Sun ? -2.0 : -1.0, &L});
    });
    // The stable sort keeps the scene's order among equal keys, which are common: each local light
    // that reaches the camera has 0. Light slots, and so the picture, stay the same from run to
    // run.
    std::stable_sort(Lights.begin(), Lights.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    NaiveShaderSources::FMeshShaderOptions Options;
    // Lights beyond the shader's limit are cut from the end of the sorted list, so the ones
    // farthest from the camera go first.
    const int32 NumLights = std::min<int32>(int32(Lights.size()), NaiveShaderSources::MaxLights);
    FBareLights ViewLights;
    for (int32 I = 0; I < NumLights; ++I)
    {
        (Lights[size_t(I)].second->Type == ELightType::Directional ? Options.NumDirectionalLights : Options.NumLocalLights)++;
        // After the sort the slots hold the directional lights first and then the local ones, so
        // NumDirectionalLights is also the index of the first local slot.
        BareLightSlot(*Lights[size_t(I)].second, &ViewLights.Position[size_t(I) * 4], &ViewLights.Direction[size_t(I) * 4],
                      &ViewLights.Colour[size_t(I) * 4], &ViewLights.Spot[size_t(I) * 4]);
    }
    // The shadow is compiled in only when the sun really holds slot 0.
    Options.bShadow = Sun && NumLights > 0 && Lights[0].second == Sun;
    Options.bFog = Scene.GetHeightFog().bEnabled;
    Options.bAmbient = Scene.GetSky().bSkyLight;

    // The sun's shadow box: 80 m across along the light, centred on the camera.
    const FVector SunDir = Sun ? Sun->Direction.GetSafeNormal() : FVector(0, 0, -1);
    // The look-at matrix needs an up vector that is not parallel to the light. Above 0.99, within
    // about 8 degrees of vertical, X is used in place of Z.
    const FVector SunUp = std::abs(SunDir.Z) > 0.99 ? FVector(1, 0, 0) : FVector(0, 0, 1);
    // Steps back 20000 against the light while the box is 40000 deep, so the camera lies halfway
    // through and casters on both sides of it along the light are covered.
    const FVector ShadowEye = Eye - SunDir * 20000.0;
    const FMatrix LightViewProjection =
        FMatrix::MakeLookAt(ShadowEye, ShadowEye + SunDir, SunUp) * ViewMatrices::MakeOrtho(8000.0, 8000.0, 0.0, 40000.0);
    // Turns clip x and y from -1..1 into texture coordinates 0..1: x * 0.5 + 0.5 sends -1 to 0, 0
    // to 0.5 and 1 to 1. The offsets are in row 3 because vectors multiply from the left; z passes
    // unchanged.
    FMatrix ToTexture = FMatrix::Identity;
    ToTexture.M[0][0] = ToTexture.M[1][1] = ToTexture.M[3][0] = ToTexture.M[3][1] = 0.5;

    // Programs: each material's own, built once; the view's uniforms set once.
    const GLuint White = [] {
        GLuint T;
        const uint8 Pixel[4] = {255, 255, 255, 255};
        glGenTextures(1, &T);
        glBindTexture(GL_TEXTURE_2D, T);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, Pixel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        return T;
    }();
    // Copy has two uses: the materials before tone mapping draw into it, and later it holds the
    // finished picture for the materials after it.
    FBareTarget SceneTarget, ShadowTarget, CustomDepth, BloomA, BloomB, Output, Copy;
    SceneTarget.Make(W, H, GL_RGBA16F, true);
    ShadowTarget.Make(2048, 2048, 0, true);   // the engine's size at every width
    CustomDepth.Make(W, H, GL_RG32F, true);
    // An eighth in integers: 240 x 135 for 1920 x 1080 and 80 x 45 for 640 x 360.
    BloomA.Make(W / 8, H / 8, GL_RGBA16F, false);
    BloomB.Make(W / 8, H / 8, GL_RGBA16F, false);
    Output.Make(W, H, GL_SRGB8_ALPHA8, false);
    Copy.Make(W, H, GL_RGBA16F, false);
    // Draws keep pointers to these programs while more are added. A std::map does not move its
    // nodes, so the pointers hold.
    std::map<std::tuple<const FMaterialDefinition*, EBarePass, bool>, FBareProgram> Programs;
    // Returns the program for a material, pass and skinning, building it on first request and
    // setting the uniforms that stay the same for the whole run. A new program is left in use; one
    // found in the map is not bound, so callers must not count on it being current.
    auto GetProgram = [&](const FMaterialDefinition* D, EBarePass Pass, bool bSkinned) -> FBareProgram& {
        FBareProgram& P = Programs[{D, Pass, bSkinned}];
        if (P.Id)
            return P;
        // Lit materials are built with the view's full options, unlit and additive ones in the
        // colour pass with fog alone, and depth passes with the defaults.
        const bool bDepthOnly = Pass != EBarePass::Colour;
        const bool bLit = !bDepthOnly && D->ShadingModel != EMaterialShadingModel::Unlit && D->ShadingModel != EMaterialShadingModel::Additive;
        NaiveShaderSources::FMeshShaderOptions Used;
        if (bLit)
            Used = Options;
        else if (!bDepthOnly)
            Used.bFog = Options.bFog;
        P.Id = BareCompile(NaiveShaderSources::MakeMeshVertexShader(*D, bDepthOnly, bSkinned), NaiveShaderSources::MakeMeshFragmentShader(*D, bDepthOnly, Used));
        glUseProgram(P.Id);
        BareMatrix(P.Loc("uViewProjection"), Pass == EBarePass::Shadow ? LightViewProjection : Matrices.ViewProjection);
        glUniform3f(P.Loc("uCameraPosition"), float(Eye.X), float(Eye.Y), float(Eye.Z));
        glUniform1f(P.Loc("uTime"), 2.0f);
        // A plane with a zero normal and w of 1 gives 1 for any point, a positive distance, so it
        // cuts nothing away.
        glUniform4f(P.Loc("uClipPlane"), 0.0f, 0.0f, 0.0f, 1.0f);
        // The whole arrays go up once. DrawAll later overwrites just the local slots; the
        // directional ones stay as set here.
        glUniform4fv(P.Loc("uLightPosition"), NaiveShaderSources::MaxLights, ViewLights.Position.data());
        glUniform4fv(P.Loc("uLightDirection"), NaiveShaderSources::MaxLights, ViewLights.Direction.data());
        glUniform4fv(P.Loc("uLightColor"), NaiveShaderSources::MaxLights, ViewLights.Colour.data());
        glUniform4fv(P.Loc("uLightSpot"), NaiveShaderSources::MaxLights, ViewLights.Spot.data());
        // Unit 15 keeps the shadow map clear of the material textures, which SetParameters numbers
        // upwards from 0. Frame binds the map to the same unit.
        glUniform1i(P.Loc("uShadowMap"), 15);
        BareMatrix(P.Loc("uShadowMatrix"), LightViewProjection * ToTexture);
        // The size of one shadow texel in the world: 8000 / 2048, about 3.9 cm.
        glUniform1f(P.Loc("uShadowTexel"), 8000.0f / 2048.0f);
        const FSkyDesc& Sky = Scene.GetSky();
        // Without a sky light the factor is 0, which turns both ambient colours black.
        const float Ambient = Sky.bSkyLight ? Sky.SkyLightIntensity : 0.0f;
        glUniform3f(P.Loc("uAmbientUpper"), Sky.SkyLightColor.R * Ambient, Sky.SkyLightColor.G * Ambient, Sky.SkyLightColor.B * Ambient);
        glUniform3f(P.Loc("uAmbientLower"), Sky.LowerHemisphereColor.R * Ambient, Sky.LowerHemisphereColor.G * Ambient,
                    Sky.LowerHemisphereColor.B * Ambient);
        const FHeightFogDesc& Fog = Scene.GetHeightFog();
        glUniform4f(P.Loc("uFogA"), Fog.FogDensity / 1000.0f, Fog.FogHeightFalloff / 1000.0f, Fog.FogHeight, std::clamp(Fog.FogMaxOpacity, 0.0f, 1.0f));
        glUniform4f(P.Loc("uFogB"), Fog.StartDistance, Fog.FogCutoffDistance, Fog.bEnabled ? 1.0f : 0.0f, std::max(Fog.DirectionalInscatteringExponent, 1.0f));
        glUniform3f(P.Loc("uFogColor"), Fog.FogInscatteringColor.R, Fog.FogInscatteringColor.G, Fog.FogInscatteringColor.B);
        glUniform3f(P.Loc("uFogDirectionalColor"), Fog.DirectionalInscatteringColor.R, Fog.DirectionalInscatteringColor.G,
                    Fog.DirectionalInscatteringColor.B);
        glUniform3f(P.Loc("uSunDirection"), float(SunDirection.X), float(SunDirection.Y), float(SunDirection.Z));
        glUniform1i(P.Loc("uNumLocalLights"), Options.NumLocalLights);
        // Name of the first local slot: with two directional lights "[2]", so the location is that
        // of uLightPosition[2] and an upload of n vectors fills slots 2 to n + 1.
        const std::string First = "[" + std::to_string(Options.NumDirectionalLights) + "]";
        P.LocalPosition = P.Loc(("uLightPosition" + First).c_str());
        P.LocalDirection = P.Loc(("uLightDirection" + First).c_str());
        P.LocalColour = P.Loc(("uLightColor" + First).c_str());
        P.LocalSpot = P.Loc(("uLightSpot" + First).c_str());
        P.NumLocal = P.Loc("uNumLocalLights");
        P.Channels = P.Loc("uPrimitiveChannels");
        P.DirectionalChannels = P.Loc("uDirectionalChannels");
        P.Stencil = P.Loc("uCustomStencil");
        P.Bones = P.Loc("uBones");
        return P;
    };
    // A material's parameters as the shader's P_ uniforms; textures read the white texel.
    struct FBareParameter
    {
        // A parameter ready for upload: its location, its value (a scalar uses V[0] alone) or its
        // texture. The locations belong to one program, so a list must not be used with another.
        GLint Loc;
        EMaterialParameterType Type;
        float V[4];
        GLuint Texture = 0;
    };
    // The material's textures are the ones the engine uploaded into this context (resources, made
    // once); a parameter without one samples its default, as the engine's does.
    const auto MakeDefault = [](const uint8 (&BGRA)[4]) {
        // Makes a single-texel texture from bytes in B, G, R, A order, as the upload format says.
        GLuint T;
        glGenTextures(1, &T);
        glBindTexture(GL_TEXTURE_2D, T);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, BGRA);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        return T;
    };
    // Indexed by the number of the parameter's TextureDefault, so the order must follow that enum
    // and its values must stay below 3.
    const GLuint Defaults[3] = {White, MakeDefault({0, 0, 0, 255}), MakeDefault({255, 128, 128, 255})};
    // Reads an instance's values once, at setup, for one particular program; later changes to the
    // material do not reach the draws.
    auto Parameters = [Renderer, &Defaults](const FBareProgram& P, const FMaterialInstance& M) {
        std::vector<FBareParameter> Out;
        for (const FMaterialParameterInfo& Info : M.GetDefinition()->Parameters)
        {
            // V[0] starts with the scalar default. The getters' results are not checked, so a
            // default stays wherever a getter writes nothing.
            FBareParameter B{P.Loc(("P_" + Info.Name.ToString()).c_str()), Info.Type, {Info.ScalarDefault, 0, 0, 0}};
            if (Info.Type == EMaterialParameterType::Texture)
            {
                FTextureHandle T;
                M.GetTextureParameterValue(Info.Name, T);
                B.Texture = Renderer->GetNativeTexture(T);
                if (!B.Texture)
                    B.Texture = Defaults[static_cast<int32>(Info.TextureDefault)];
            }
            if (Info.Type == EMaterialParameterType::Vector)
            {
                FLinearColor C = Info.VectorDefault;
                M.GetVectorParameterValue(Info.Name, C);
                B.V[0] = C.R, B.V[1] = C.G, B.V[2] = C.B, B.V[3] = C.A;
            }
            else if (Info.Type == EMaterialParameterType::Scalar)
                M.GetScalarParameterValue(Info.Name, B.V[0]);
            // A parameter the shader does not use is dropped. It then costs no uniform call per
            // draw and takes up no texture unit.
            if (B.Loc >= 0)
                Out.push_back(B);
        }
        return Out;
    };
    // Uploads to the program in use, so the right one must be bound first. Textures take units 0,
    // 1, 2 in list order, and unit 0 is active again afterwards, as the code that binds by
    // glBindTexture alone expects.
    auto SetParameters = [&](const std::vector<FBareParameter>& Params) {
        int32 Unit = 0;
        for (const FBareParameter& B : Params)
        {
            if (B.Type == EMaterialParameterType::Scalar)
                glUniform1f(B.Loc, B.V[0]);
            else if (B.Type == EMaterialParameterType::Vector)
                glUniform4fv(B.Loc, 1, B.V);
            else
            {
                glActiveTexture(GL_TEXTURE0 + Unit);
                glBindTexture(GL_TEXTURE_2D, B.Texture);
                glUniform1i(B.Loc, Unit++);
                glActiveTexture(GL_TEXTURE0);
            }
        }
    };

    // Meshes: one interleaved buffer each (position, normal, UV, BGRA colour) and, for instanced
    // primitives, a buffer of three matrix columns and six custom floats an instance.
    struct FBareMesh
    {
        // Buffers that stay 0 were not needed: InstanceVbo is for instanced primitives and SkinVbo
        // for skinned meshes.
        GLuint Vao = 0, Vbo = 0, Ibo = 0, InstanceVbo = 0, SkinVbo = 0;
        int32 Instances = 0;
    };
    // Keyed by primitive and not by mesh, because the instance buffer belongs to the primitive.
    // Two primitives with the same mesh therefore have two copies of its vertices.
    std::unordered_map<FPrimitiveHandle, FBareMesh> Meshes;
    auto GetMesh = [&](const FMeshDrawItem& Item) -> const FBareMesh& {
        FBareMesh& M = Meshes[Item.Primitive];
        if (M.Vao)
            return M;
        const FPrimitiveSceneInfo& Info = *Item.Info;
        const FMeshData& Mesh = *Info.Desc.Mesh;
        // Asks for the vertex and index streams back before they are read, as they may have been
        // given up once the engine uploaded them.
        FMeshRegistry::Get().RestoreStreams(Mesh);
        // A vertex is 36 bytes: eight floats for position, normal and UV, which make 32, and four
        // colour bytes.
        std::vector<uint8> Vertices(Mesh.Positions.size() * 36);
        for (size_t I = 0; I < Mesh.Positions.size(); ++I)
        {
            // The values start as a normal of +Z and a UV of 0. A stream is read only when it has
            // one entry per position; otherwise these stay, and the colour below falls back to
            // white.
            float F[8] = {Mesh.Positions[I].X, Mesh.Positions[I].Y, Mesh.Positions[I].Z, 0, 0, 1, 0, 0};
            if (Mesh.Normals.size() == Mesh.Positions.size())
                F[3] = Mesh.Normals[I].X, F[4] = Mesh.Normals[I].Y, F[5] = Mesh.Normals[I].Z;
            if (Mesh.UVs.size() == Mesh.Positions.size())
                F[6] = Mesh.UVs[I].X, F[7] = Mesh.UVs[I].Y;
            const FColor C = Mesh.Colors.size() == Mesh.Positions.size() ? Mesh.Colors[I] : FColor(255, 255, 255, 255);
            const uint8 Bytes[4] = {C.B, C.G, C.R, C.A};
            std::memcpy(&Vertices[I * 36], F, 32);
            std::memcpy(&Vertices[I * 36 + 32], Bytes, 4);
        }
        glGenVertexArrays(1, &M.Vao);
        glBindVertexArray(M.Vao);
        glGenBuffers(1, &M.Vbo);
        glBindBuffer(GL_ARRAY_BUFFER, M.Vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(Vertices.size()), Vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 36, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 36, (void*)12);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 36, (void*)24);
        glEnableVertexAttribArray(3);
        // GL_BGRA as the size tells GL that the bytes are stored blue first, so the shader still
        // receives red, green, blue and alpha. It requires normalised unsigned bytes. The byte
        // offsets 12, 24 and 32 follow the vertex layout above.
        glVertexAttribPointer(3, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 36, (void*)32);
        glGenBuffers(1, &M.Ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, M.Ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(Mesh.Indices.size() * 4), Mesh.Indices.data(), GL_STATIC_DRAW);
        if (Mesh.IsSkinned())
        {
            // Eight floats a vertex, 32 bytes: four bone indices, written as floats, then four
            // weights from byte 16.
            std::vector<float> Skin;
            for (const FSkinInfluence& Influence : Mesh.Skin)
            {
                for (uint8 Bone : Influence.Bones)
                    Skin.push_back(float(Bone));
                Skin.insert(Skin.end(), Influence.Weights, Influence.Weights + 4);
            }
            glGenBuffers(1, &M.SkinVbo);
            glBindBuffer(GL_ARRAY_BUFFER, M.SkinVbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(Skin.size() * 4), Skin.data(), GL_STATIC_DRAW);
            glEnableVertexAttribArray(9);
            glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, 32, nullptr);
            glEnableVertexAttribArray(10);
            glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, 32, (void*)16);
        }
        if (Info.Desc.Kind == EPrimitiveKind::InstancedMesh)
        {
            std::vector<float> Data;
            for (const FMeshInstance& Instance : Info.Instances)
            {
                if (SceneDrawList::IsInstanceParked(Instance.Transform))
                    continue;
                const FMatrix World = Instance.Transform * Info.Desc.LocalToWorld;
                // Stores the first three columns of the matrix, four floats each. The fourth is
                // left out, since for an affine row-vector matrix it is always 0, 0, 0, 1.
                for (int32 C = 0; C < 3; ++C)
                    for (int32 R = 0; R < 4; ++R)
                        Data.push_back(float(World.M[R][C]));
                Data.insert(Data.end(), Instance.CustomData, Instance.CustomData + 6);
            }
            // 12 matrix floats and 6 custom ones make 18 an instance, so 180 floats are 10
            // instances. Parked ones were skipped and are not counted.
            M.Instances = int32(Data.size() / 18);
            glGenBuffers(1, &M.InstanceVbo);
            glBindBuffer(GL_ARRAY_BUFFER, M.InstanceVbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(Data.size() * 4), Data.data(), GL_STATIC_DRAW);
            // Attributes 4 to 6 are the matrix columns, 7 the first four custom floats and 8 the
            // last two. They start at bytes 0, 16, 32, 48 and 64 of a 72-byte record, and a
            // divisor of 1 moves on once per instance.
            for (GLuint A = 0; A < 5; ++A)
            {
                glEnableVertexAttribArray(4 + A);
                glVertexAttribPointer(4 + A, A == 4 ? 2 : 4, GL_FLOAT, GL_FALSE, 72, (void*)uintptr_t(A * 16));
                glVertexAttribDivisor(4 + A, 1);
            }
        }
        // Unbinding stops the next element buffer bound elsewhere from replacing this one inside
        // the vertex array.
        glBindVertexArray(0);
        return M;
    };

    // A draw with everything looked up: the timed frame follows Program and Vao and uploads the
    // stored values without touching the scene. Program points into the Programs map, which must
    // outlive the draws.
    struct FBareDraw
    {
        const FBareProgram* Program;
        GLuint Vao;
        GLsizei Count;
        size_t First;
        int32 Instances;
        float World[12];
        EMeshDrawPass Pass;
        bool bTwoSided, bAdditive, bMirrored;
        int32 Channels;
        float Stencil;
        std::vector<FBareParameter> Params;
        FBareLights Lights;
        std::vector<float> Bones;   // skinned: three matrix columns a bone
    };
    auto MakeDraw = [&](const FMeshDrawItem& Item, EBarePass Pass) {
        const FPrimitiveDesc& Desc = Item.Info->Desc;
        const FBareMesh& Mesh = GetMesh(Item);
        const FMeshSection& Section = Desc.Mesh->Sections[size_t(Item.Section)];
        const bool bSkinned = Desc.Kind == EPrimitiveKind::SkinnedMesh && Desc.Mesh->IsSkinned();
        // Filled in declaration order, so a field added to or moved in FBareDraw must be added or
        // moved here as well. The stencil value is passed only from custom depth mode 3 up and is
        // 0 below that.
        FBareDraw D{&GetProgram(Item.Definition, Pass, bSkinned), Mesh.Vao, GLsizei(Section.NumIndices), size_t(Section.FirstIndex) * 4,
                    Desc.Kind == EPrimitiveKind::InstancedMesh ? Mesh.Instances : 0, {}, Item.Pass, Item.Definition->bTwoSided,
                    Item.Definition->BlendMode == EMaterialBlendMode::Additive, false, Desc.LightingChannels,
                    CustomDepthMode >= 3 ? float(Desc.CustomDepthStencilValue) : 0.0f, {}, {}, {}};
        D.Params = Parameters(*D.Program, *Item.Material);
        // An empty palette sends the identity for each of the MaxSkinBones bones, which leaves the
        // mesh in its rest pose. Otherwise just the palette's own bones go in, up to that limit:
        // 20 bones give 240 floats, or 60 vectors.
        for (size_t B = 0; bSkinned && B < size_t(MaxSkinBones); ++B)
        {
            const FMatrix& Bone = B < Item.Info->BonePalette.size() ? Item.Info->BonePalette[B] : FMatrix::Identity;
            if (Item.Info->BonePalette.empty() || B < Item.Info->BonePalette.size())
                for (int32 C = 0; C < 3; ++C)
                    for (int32 R = 0; R < 4; ++R)
                        D.Bones.push_back(float(Bone.M[R][C]));
        }
        // The same three columns an instance record holds, here for a single object; DrawAll
        // passes them through attributes 4 to 6.
        for (int32 C = 0; C < 3; ++C)
            for (int32 R = 0; R < 4; ++R)
                D.World[C * 4 + R] = float(Desc.LocalToWorld.M[R][C]);
        const FMatrix& M = Desc.LocalToWorld;
        // A negative determinant of the upper 3 x 3 part means the transform mirrors, as a scale
        // of (-1, 1, 1) with determinant -1 does. That reverses the triangles' winding, so DrawAll
        // has to swap the front face or the wrong sides would be culled.
        D.bMirrored = D.Instances == 0 && M.M[0][0] * (M.M[1][1] * M.M[2][2] - M.M[1][2] * M.M[2][1]) -
                                                  M.M[0][1] * (M.M[1][0] * M.M[2][2] - M.M[1][2] * M.M[2][0]) +
                                                  M.M[0][2] * (M.M[1][0] * M.M[2][1] - M.M[1][1] * M.M[2][0]) < 0.0;
        // The local lights reaching the draw's bounds, nearest the camera first.
        for (size_t I = size_t(Options.NumDirectionalLights); I < Lights.size() && D.Lights.Count < Options.NumLocalLights; ++I)
        {
            // Two spheres, the draw's bounds and the light's reach, must overlap: with radii of
            // 200 and 1000 a light 1300 away is passed over. The search runs through the full
            // sorted list, beyond the view's own slots, and ends once the shader's local slots are
            // full.
            const FLightDesc& L = *Lights[I].second;
            const double Reach = Item.BoundsRadius + std::max<double>(L.AttenuationRadius, 1.0);
            if ((L.Location - Item.BoundsCentre).SizeSquared() >= Reach * Reach)
                continue;
            const size_t At = size_t(D.Lights.Count++) * 4;
            BareLightSlot(L, &D.Lights.Position[At], &D.Lights.Direction[At], &D.Lights.Colour[At], &D.Lights.Spot[At]);
        }
        return D;
    };
    std::vector<FBareDraw> Draws, CustomDepthDraws, ShadowDraws;
    const bool bCustomDepth = CustomDepthMode > 0 && !List.CustomDepthPrimitives.empty();
    for (const FMeshDrawItem& Item : List.Items)
    {
        // The item order of the list is kept, which DrawAll relies on for its pass changes.
        Draws.push_back(MakeDraw(Item, EBarePass::Colour));
        if (bCustomDepth && Item.Pass != EMeshDrawPass::MeshOverlay && Item.Info->Desc.bRenderCustomDepth)
            CustomDepthDraws.push_back(MakeDraw(Item, EBarePass::CustomDepth));
    }
    const auto DefaultMaterial = SceneDrawList::GetDefaultMaterialInstance();
    // Without a shadowed sun the loop runs over an empty list, ShadowDraws stays empty and Frame
    // leaves out the shadow pass.
    for (FPrimitiveHandle Handle : Sun ? List.ShadowCasters : std::vector<FPrimitiveHandle>())
    {
        const FPrimitiveSceneInfo* Info = Scene.FindPrimitive(Handle);
        for (size_t S = 0; Info && Info->Desc.Mesh && S < Info->Desc.Mesh->Sections.size(); ++S)
        {
            // Casters are listed as primitives, so an item is put together for each section. Its
            // Pass and bounds keep their defaults; they affect only the colour pass, which these
            // draws do not enter.
            FMeshDrawItem Item;
            Item.Primitive = Handle;
            Item.Info = Info;
            Item.Section = int32(S);
            const size_t Slot = size_t(Info->Desc.Mesh->Sections[S].MaterialSlot);
            // A slot beyond the list, or one without a material, falls back to the default
            // material, so Definition can be read on the next line.
            Item.Material = Slot < Info->Desc.Materials.size() && Info->Desc.Materials[Slot] ? Info->Desc.Materials[Slot] : DefaultMaterial;
            Item.Definition = Item.Material->GetDefinition();
            if (!Item.Definition->IsTranslucent())
                ShadowDraws.push_back(MakeDraw(Item, EBarePass::Shadow));
        }
    }
    // The full-screen programs: sky, bloom, tone mapping, the post materials.
    const FString FullscreenVS = NaiveShaderSources::FullscreenVertexShader;
    // Only Id is filled in; the stored locations stay -1, as full-screen programs look up what
    // they need by name.
    const FBareProgram Sky{BareCompile(FullscreenVS, NaiveShaderSources::SkyFragmentShader)};
    const FBareProgram Down{BareCompile(FullscreenVS, NaiveShaderSources::BloomDownFragmentShader)};
    const FBareProgram Blur{BareCompile(FullscreenVS, NaiveShaderSources::BloomBlurFragmentShader)};
    // The grade's alpha multiplies its colour, so (2, 2, 2, 0.5) counts as one just as (1, 1, 1,
    // 1) does. Such a setting changes nothing and its step is left out of the shader.
    const auto IsOne = [](const FLinearColor& C) { return C.R * C.A == 1.0f && C.G * C.A == 1.0f && C.B * C.A == 1.0f; };
    const bool bBloom = Post.BloomIntensity > 0.0f;
    // Bit n of Variant switches on Defines[n], so the two must keep the same order. Bloom with a
    // changed contrast and the rest neutral gives 1 + 4 + 16 = 21: BLOOM, CONTRAST and SAME_SIZE.
    // Bit 16 is always set because the output has the scene's size.
    const int32 Variant = (bBloom ? 1 : 0) | (IsOne(Post.ColorSaturation) ? 0 : 2) | (IsOne(Post.ColorContrast) ? 0 : 4) |
                          (Post.VignetteIntensity > 0.0f ? 8 : 0) | 16 | (Post.ExposureScale != 1.0f ? 32 : 0) | (IsOne(Post.ColorGain) ? 0 : 64);
    // GLSL wants #version before anything else, so the defines are added after it and the shader
    // body comes last.
    FString TonemapFS = "#version 330 core\n";
    const char* const Defines[] = {"BLOOM", "SATURATION", "CONTRAST", "VIGNETTE", "SAME_SIZE", "EXPOSURE", "GAIN"};
    for (int32 Bit = 0; Bit < 7; ++Bit)
        if (Variant & (1 << Bit))
            TonemapFS += Printf("#define %s 1\n", Defines[Bit]);
    const FBareProgram Tonemap{BareCompile(FullscreenVS, TonemapFS + NaiveShaderSources::TonemapFragmentShader)};
    glUseProgram(Sky.Id);
    BareMatrix(Sky.Loc("uInvViewProjection"), Matrices.ViewProjection.Inverse());
    glUniform3f(Sky.Loc("uCameraPosition"), float(Eye.X), float(Eye.Y), float(Eye.Z));
    const FSkyDesc& SkyDesc = Scene.GetSky();
    glUniform3f(Sky.Loc("uZenithColor"), SkyDesc.ZenithColor.R, SkyDesc.ZenithColor.G, SkyDesc.ZenithColor.B);
    glUniform3f(Sky.Loc("uHorizonColor"), SkyDesc.HorizonColor.R, SkyDesc.HorizonColor.G, SkyDesc.HorizonColor.B);
    glUniform3f(Sky.Loc("uSunDirection"), float(SunDirection.X), float(SunDirection.Y), float(SunDirection.Z));
    glUseProgram(Down.Id);
    glUniform2f(Down.Loc("uTexel"), 2.0f / W, 2.0f / H);
    glUniform1f(Down.Loc("uThreshold"), Post.BloomThreshold);
    glUniform1f(Down.Loc("uExposure"), Post.ExposureScale);
    glUseProgram(Tonemap.Id);
    // Bloom is read from unit 1. A sampler that is given no unit keeps GL's initial 0, which is
    // where Frame binds the scene colour.
    glUniform1i(Tonemap.Loc("uBloom"), 1);
    glUniform1f(Tonemap.Loc("uBloomIntensity"), Post.BloomIntensity);
    glUniform1f(Tonemap.Loc("uExposure"), Post.ExposureScale);
    glUniform4f(Tonemap.Loc("uSaturation"), Post.ColorSaturation.R, Post.ColorSaturation.G, Post.ColorSaturation.B, Post.ColorSaturation.A);
    glUniform4f(Tonemap.Loc("uContrast"), Post.ColorContrast.R, Post.ColorContrast.G, Post.ColorContrast.B, Post.ColorContrast.A);
    glUniform4f(Tonemap.Loc("uGain"), Post.ColorGain.R, Post.ColorGain.G, Post.ColorGain.B, Post.ColorGain.A);
    glUniform1f(Tonemap.Loc("uVignette"), std::clamp(Post.VignetteIntensity, 0.0f, 1.0f));
    struct FBarePost
    {
        FBareProgram Program;
        bool bAfterTonemap;
        std::vector<FBareParameter> Params;
    };
    std::vector<FBarePost> PostMaterials;
    for (const FWeightedBlendable& Blendable : Post.Blendables)
    {
        const FMaterialDefinition* D = Blendable.Material->GetDefinition();
        FBarePost P{{BareCompile(FullscreenVS, NaiveShaderSources::MakePostProcessFragmentShader(*D))},
                    D->PostProcessStage == EPostProcessStage::AfterTonemapping, {}};
        glUseProgram(P.Program.Id);
        // Scene depth on unit 1 and custom depth on unit 2; Frame must have them bound there
        // whenever a post material runs.
        glUniform1i(P.Program.Loc("uSceneDepth"), 1);
        glUniform1i(P.Program.Loc("uCustomDepth"), 2);
        BareMatrix(P.Program.Loc("uInvViewProjection"), Matrices.ViewProjection.Inverse());
        glUniform3f(P.Program.Loc("uCameraPosition"), float(Eye.X), float(Eye.Y), float(Eye.Z));
        glUniform1f(P.Program.Loc("uTime"), 2.0f);
        glUniform1f(P.Program.Loc("uBlendWeight"), std::min(Blendable.Weight, 1.0f));
        P.Params = Parameters(P.Program, *Blendable.Material);
        PostMaterials.push_back(std::move(P));
    }
    // The core profile refuses to draw without a vertex array bound, even when the shader reads no
    // attributes, so the full-screen passes use an empty one.
    GLuint EmptyVao;
    glGenVertexArrays(1, &EmptyVao);

    // Draws a list in order into the bound target. The caller sets the state for opaque drawing
    // beforehand. Opaque draws must come first in a colour list, because the first change of pass
    // turns blending on and depth writes off and nothing here reverses that; the caller restores
    // it.
    auto DrawAll = [&](const std::vector<FBareDraw>& List, bool bColour) {
        const FBareProgram* Current = nullptr;
        EMeshDrawPass Pass = EMeshDrawPass::Opaque;
        for (const FBareDraw& D : List)
        {
            if (bColour && D.Pass != Pass)
            {
                Pass = D.Pass;
                glEnable(GL_BLEND);
                glDepthMask(GL_FALSE);
                // Under GL_GREATER a layer at the same depth as the surface already drawn would be
                // rejected; GL_GEQUAL lets an overlay pass there.
                glDepthFunc(Pass == EMeshDrawPass::MeshOverlay ? GL_GEQUAL : GL_GREATER);
            }
            if (D.Program != Current)
                glUseProgram((Current = D.Program)->Id);
            if (bColour)
            {
                // The alpha factors, zero for the source and one for the target, leave the
                // target's alpha untouched. For opaque draws the function is set too but has no
                // effect, as blending is off.
                if (D.bAdditive)
                    glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
                else
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
                if (D.bTwoSided)
                    glDisable(GL_CULL_FACE);
                else
                    glEnable(GL_CULL_FACE);
                glFrontFace(D.bMirrored ? GL_CW : GL_CCW);
                // The count is sent even when it is 0: the program may be shared, and the previous
                // draw's lights would otherwise still apply.
                glUniform1i(D.Program->NumLocal, D.Lights.Count);
                if (D.Lights.Count > 0)
                {
                    glUniform4fv(D.Program->LocalPosition, D.Lights.Count, D.Lights.Position.data());
                    glUniform4fv(D.Program->LocalDirection, D.Lights.Count, D.Lights.Direction.data());
                    glUniform4fv(D.Program->LocalColour, D.Lights.Count, D.Lights.Colour.data());
                    glUniform4fv(D.Program->LocalSpot, D.Lights.Count, D.Lights.Spot.data());
                }
                glUniform1i(D.Program->Channels, D.Channels);
                // The lit program takes the sun's channel test per draw; the answer is the one the
                // fragment test gave.
                if (D.Program->DirectionalChannels >= 0)
                {
                    // A light counts for a draw when their channel masks share a bit: masks 1 and
                    // 3 share one and give 1, masks 1 and 2 share none and give 0.
                    float Directional[NaiveShaderSources::MaxLights] = {};
                    for (int32 I = 0; I < Options.NumDirectionalLights; ++I)
                        Directional[I] = (int32(ViewLights.Spot[size_t(I) * 4 + 2]) & D.Channels) != 0 ? 1.0f : 0.0f;
                    glUniform1fv(D.Program->DirectionalChannels, Options.NumDirectionalLights, Directional);
                }
            }
            else
                glUniform1f(D.Program->Stencil, D.Stencil);
            SetParameters(D.Params);
            // A bone is three vec4s, so the float count divided by 4 is the number of vectors.
            if (!D.Bones.empty())
                glUniform4fv(D.Program->Bones, GLsizei(D.Bones.size() / 4), D.Bones.data());
            glBindVertexArray(D.Vao);
            if (D.Instances > 0)
                glDrawElementsInstanced(GL_TRIANGLES, D.Count, GL_UNSIGNED_INT, (void*)D.First, D.Instances);
            else
            {
                // A vertex array without an instance buffer has attributes 4 to 8 switched off,
                // and GL then takes these constant values for each vertex. They are context state
                // and not part of the Vao, so each draw sets them again; the custom floats are 0.
                glVertexAttrib4fv(4, D.World);
                glVertexAttrib4fv(5, D.World + 4);
                glVertexAttrib4fv(6, D.World + 8);
                glVertexAttrib4f(7, 0, 0, 0, 0);
                glVertexAttrib4f(8, 0, 0, 0, 0);
                glDrawElements(GL_TRIANGLES, D.Count, GL_UNSIGNED_INT, (void*)D.First);
            }
        }
    };
    // Draws one attribute-free triangle over the target. The caller binds the inputs and sets
    // blending and the depth test; the program stays in use afterwards, which the blur relies on.
    auto Fullscreen = [&](const FBareTarget& Target, const FBareProgram& Program) {
        glBindFramebuffer(GL_FRAMEBUFFER, Target.Fbo);
        glViewport(0, 0, Target.W, Target.H);
        glUseProgram(Program.Id);
        glBindVertexArray(EmptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    };
    // One whole picture: sun depth, scene, custom depth, post materials before tone mapping,
    // bloom, tone mapping, then the materials after it. Each step samples what an earlier one
    // wrote, so the order is fixed.
    auto Frame = [&] {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_GREATER);
        glClearDepth(0.0);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        if (!ShadowDraws.empty())
        {
            glBindFramebuffer(GL_FRAMEBUFFER, ShadowTarget.Fbo);
            glViewport(0, 0, 2048, 2048);
            glClear(GL_DEPTH_BUFFER_BIT);
            glDisable(GL_CULL_FACE);
            glEnable(GL_POLYGON_OFFSET_FILL);
            // With reversed depth, a smaller value is farther from the light. The negative offset
            // pushes the stored surface away a little, so that a lit surface does not shadow
            // itself through rounding.
            glPolygonOffset(-1.5f, -2.0f);
            DrawAll(ShadowDraws, false);
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, SceneTarget.Fbo);
        glViewport(0, 0, W, H);
        glClearColor(SkyDesc.BackgroundColor.R, SkyDesc.BackgroundColor.G, SkyDesc.BackgroundColor.B, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (SkyDesc.bSkyAtmosphere)
        {
            // Turning the depth test off also stops depth writes, so the sky fills the colour and
            // leaves the cleared depth for the meshes drawn over it.
            glDisable(GL_DEPTH_TEST);
            Fullscreen(SceneTarget, Sky);
            glEnable(GL_DEPTH_TEST);
        }
        // Bound once the map is finished and before the lit draws that read it; unit 0 is made
        // active again for the material textures.
        glActiveTexture(GL_TEXTURE15);
        glBindTexture(GL_TEXTURE_2D, ShadowTarget.Depth);
        glActiveTexture(GL_TEXTURE0);
        DrawAll(Draws, true);
        // Undoes what DrawAll may have left behind. The depth mask matters most: the custom depth
        // clear below would not touch the depth buffer with writes off.
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_GREATER);
        glFrontFace(GL_CCW);
        if (bCustomDepth)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, CustomDepth.Fbo);
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glEnable(GL_CULL_FACE);
            DrawAll(CustomDepthDraws, false);
        }
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        // Names the texture that holds the latest picture, so bloom and tone mapping read the
        // right one whether or not a post material ran.
        GLuint SceneColor = SceneTarget.Color;
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, SceneTarget.Depth);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, CustomDepth.Color);
        glActiveTexture(GL_TEXTURE0);
        FBareTarget* Ping = &Copy;
        for (const FBarePost& P : PostMaterials)
            if (!P.bAfterTonemap)
            {
                glBindTexture(GL_TEXTURE_2D, SceneColor);
                glUseProgram(P.Program.Id);
                SetParameters(P.Params);
                Fullscreen(*Ping, P.Program);
                SceneColor = Ping->Color;
            }
        if (bBloom)
        {
            glBindTexture(GL_TEXTURE_2D, SceneColor);
            // Shrinks the picture into BloomA, blurs it sideways into BloomB and then vertically
            // back into BloomA, where tone mapping looks for it. Two passes are needed because a
            // texture cannot be read while it is being drawn to.
            Fullscreen(BloomA, Down);
            glBindTexture(GL_TEXTURE_2D, BloomA.Color);
            glUseProgram(Blur.Id);
            glUniform2f(Blur.Loc("uDirection"), 1.0f / BloomA.W, 0.0f);
            Fullscreen(BloomB, Blur);
            glBindTexture(GL_TEXTURE_2D, BloomB.Color);
            // No glUseProgram here: the pass before left Blur in use, and this changes its
            // direction for the second run.
            glUniform2f(Blur.Loc("uDirection"), 0.0f, 1.0f / BloomA.H);
            Fullscreen(BloomA, Blur);
        }
        glBindTexture(GL_TEXTURE_2D, SceneColor);
        // Tone mapping reads bloom on unit 1, which held the scene depth. The depth is bound there
        // again afterwards for the remaining post materials.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, BloomA.Color);
        glActiveTexture(GL_TEXTURE0);
        // GL converts linear colour to sRGB on writes to Output only while this is on. It is
        // switched off straight after, so the later materials' values are stored as they come and
        // not encoded a second time.
        glEnable(GL_FRAMEBUFFER_SRGB);
        Fullscreen(Output, Tonemap);
        glDisable(GL_FRAMEBUFFER_SRGB);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, SceneTarget.Depth);
        glActiveTexture(GL_TEXTURE0);
        for (const FBarePost& P : PostMaterials)
            if (P.bAfterTonemap)
            {
                // These materials both read and write the finished picture, so it is copied first
                // and the copy is sampled. The copy is renewed for each material, which therefore
                // sees the result of the one before.
                glBindFramebuffer(GL_READ_FRAMEBUFFER, Output.Fbo);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, Copy.Fbo);
                glBlitFramebuffer(0, 0, W, H, 0, 0, W, H, GL_COLOR_BUFFER_BIT, GL_NEAREST);
                glBindTexture(GL_TEXTURE_2D, Copy.Color);
                glUseProgram(P.Program.Id);
                SetParameters(P.Params);
                Fullscreen(Output, P.Program);
            }
        glFinish();
    };
    // Untimed first frame: it settles the driver's first-use work and supplies the picture for the
    // comparison.
    Frame();
    {
        std::vector<uint8> Rows(size_t(W) * H * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, Output.Fbo);
        glReadPixels(0, 0, W, H, GL_BGRA, GL_UNSIGNED_BYTE, Rows.data());
        FPicture Picture(Rows.size());
        const size_t Pitch = size_t(W) * 4;
        // GL returns the bottom row first while the engine's pictures start at the top, so row 0
        // takes row H - 1, at 1080 lines row 1079. Unflipped, Over16 would compare a picture with
        // its mirror image.
        for (int32 Y = 0; Y < H; ++Y)
            std::memcpy(&Picture[size_t(Y) * Pitch], &Rows[size_t(H - 1 - Y) * Pitch], Pitch);
        ReportPicture(State, true, int32(Shot), W, std::move(Picture));
    }
    for (auto _ : State)
        Frame();
    State.counters["Draws"] = double(Draws.size());

    // Releases what this call created, as the function can be run again in the same context. The
    // engine's own textures, which the parameters merely refer to, are not deleted.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (FBareTarget* T : {&SceneTarget, &ShadowTarget, &CustomDepth, &BloomA, &BloomB, &Output, &Copy})
        T->Release();
    for (const auto& [Handle, M] : Meshes)
    {
        glDeleteBuffers(1, &M.Vbo);
        glDeleteBuffers(1, &M.Ibo);
        // Meshes without instances or skin have 0 here, which glDeleteBuffers ignores.
        glDeleteBuffers(1, &M.InstanceVbo);
        glDeleteBuffers(1, &M.SkinVbo);
        glDeleteVertexArrays(1, &M.Vao);
    }
    for (const auto& [Key, P] : Programs)
        glDeleteProgram(P.Id);
    for (const FBarePost& P : PostMaterials)
        glDeleteProgram(P.Program.Id);
    for (const FBareProgram* P : {&Sky, &Down, &Blur, &Tonemap})
        glDeleteProgram(P->Id);
    glDeleteTextures(1, &White);
    // Starts at the second entry because the first is White, deleted on the line before.
    glDeleteTextures(2, &Defaults[1]);
    glDeleteVertexArrays(1, &EmptyVao);
    glBindVertexArray(0);
}
// Uses the same argument list as the engine's benchmark, so the two have matching picture keys and
// their rows can be compared directly.
BENCHMARK(BM_BossArena_Naive)->Apply(ArenaShots)->Unit(benchmark::kMillisecond);}

namespace
{
// The engine's frame with the boss's all-round shell up, seen from 8 m off its seam so the mirror
// panel fills part of the view: Arg 1 with the panel's reflection captured at its rate (one frame
// in CaptureIntervalFrames), Arg 0 without it (the panel as it was before it reflected); its
// frames run six at a time, two of them with a capture. The shell stays up in its own arena, which
// the pair's shots do not share.
void BM_BossArena_EngineShellMirror(benchmark::State& State)
{
    // Gets its own arena through GetArena, then reaches past the view to the holder for the world,
    // the boss and the place where the prepared view is kept.
    FRenderer* Renderer = ArenaRenderer();
    const FArenaView* Found = Renderer ? GetArena(EArenaShot::ShellMirror) : nullptr;
    FArenaRenderBench* Holder = Found ? ArenaHolder().get() : nullptr;
    UWorld* World = Holder ? Holder->Bench.World() : nullptr;
    AMorvekBoss* Boss = nullptr;
    if (World)
        for (AMorvekBoss* Candidate : TActorRange<AMorvekBoss>(World))
            Boss = Candidate;
    AMorvekPlayerCharacter* Player = Boss ? Boss->FindPlayer() : nullptr;
    URenderSceneSubsystem* Scenes = World ? World->GetSubsystem<URenderSceneSubsystem>() : nullptr;
    if (!Boss || !Player || !Scenes || !Boss->ShellMirrorPane)
    {
        State.SkipWithError("no OpenGL context, no boss arena or no shell mirror");
        return;
    }
    // Set up once, so every repetition and both arguments draw the same view of the same world.
    std::unique_ptr<FSceneView>& Prepared = Holder->ShellView;
    // The view is stored in the holder, so it disappears together with the world it was taken from
    // and a new arena prepares its own.
    if (!Prepared)
    {
        // Takes chance out of the boss: no attacks of her own, the current one cancelled, and a
        // random source that always returns 0.
        Boss->bAutoAttack = false;
        Boss->CancelAttack();
        Boss->RandomSource = [] { return 0.0f; };
        FAttackTiming Row;
        Row.AttackID = "bench_shell_ring";
        Row.Kind = "ShellShield";
        Row.WindupSeconds = 1.0f;
        // A hold of 600 seconds, meant to outlast the ticks run here, so the shell is still up in
        // the view that is measured.
        Row.ShieldHoldSeconds = 600.0f;
        Row.ShieldAllRound = true;
        Boss->StartAttack(Row);
        // Ticks the world through the one-second wind-up, so the shell is raised before the player
        // is placed.
        for (int32 I = 0; I < 130; ++I)
            Holder->Bench.Engine->Tick();
        const FVector Centre = Boss->GetActorLocation();
        // The horizontal direction from the boss to her seam. The player is put 800 cm out along
        // it at his present height and turned to face her, looking down by 8 degrees.
        const FVector Seam = (Boss->GetSeamLocation(1.0f) - Centre).GetSafeNormal2D();
        const FVector To = Centre + Seam * 800.0;
        Player->SetActorLocation(FVector(To.X, To.Y, Player->GetActorLocation().Z));
        if (AController* Controller = Player->GetController())
            Controller->SetControlRotation(FRotator(-8.0, (Centre - To).Rotation().Yaw, 0.0));
        // The view is read after these ticks, so it shows the player's new place and rotation and
        // not the old ones.
        for (int32 I = 0; I < 30; ++I)
            Holder->Bench.Engine->Tick();
        FMinimalViewInfo Info;
        Scenes->GetView(Info);
        Prepared = std::make_unique<FSceneView>(Info.ToSceneView());
    }
    const FSceneView& View = *Prepared;
    const bool bReflect = State.range(0) != 0;
    UMorvekReflectionPane* Pane = Boss->ShellMirrorPane;

    Renderer->SetViewportSize(1920, 1080);
    Renderer->GetOverlays().Reset();
    Renderer->RenderFrame(*Found->Scene, &View, 2.0);   // shaders, and the capture the ticks asked for
    glFinish();
    int64 Frame = 0;
    int64 Captures = 0;
    for (auto _ : State)
    {
        // Captures on frame 0 and then once per interval: at an interval of 3, frames 0 and 3 of
        // the six. The limit of 1 prevents a division by zero, and Frame advances only when
        // reflections are asked for.
        if (bReflect && Frame++ % std::max(Pane->CaptureIntervalFrames, 1) == 0)
            Pane->Capture->CaptureScene();
        Renderer->RenderFrame(*Found->Scene, &View, 2.0);
        glFinish();
        // Counts the captures the renderer actually recorded in this frame, rather than the
        // requests made above.
        for (const FRenderViewRecord& V : Renderer->GetLastFrame().Views)
            Captures += V.bSceneCapture ? 1 : 0;
    }
    // Two captures in six frames report about 0.33. The divisor is at least 1, so a run without
    // iterations does not divide by zero.
    State.counters["CapturesPerFrame"] = Frame > 0 || !bReflect ? double(Captures) / double(std::max<int64>(State.iterations(), 1)) : 0.0;
    State.counters["Draws"] = double(Renderer->GetLastFrame().Stats.DrawCalls);
}
// The count is fixed at six so that both arguments time the same frames and the share of capture
// frames does not shift with the machine's speed.
BENCHMARK(BM_BossArena_EngineShellMirror)->Arg(0)->Arg(1)->Iterations(6)->Unit(benchmark::kMillisecond);
}

// Lies outside the unnamed namespace so that other source files can call it. It destroys the held
// arena with its engine and world at a chosen moment, not at static destruction; a later GetArena
// would build a new one.
void ReleaseArenaRenderBench()
{
    ArenaHolder().reset();
}
