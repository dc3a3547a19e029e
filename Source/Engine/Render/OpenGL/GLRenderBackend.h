#pragma once
// The OpenGL back end's own types, shared by its implementation files (GLRenderBackend.cpp: set-up,
// resources, scene drawing and the frame; ...Lights.cpp: light picking; ...PostProcess.cpp: post
// materials, bloom and tone mapping; ...Overlays.cpp: overlays and read-back). Only the back end
// includes this header: it brings in GL.

#include "Render/RenderBackend.h"

#include "Render/MaterialDefinition.h"
#include "Render/OpenGL/GLShaderSources.h"
#include "Render/RenderScene.h"
#include "Render/RenderWindow.h"
#include "Render/SceneDrawList.h"
#include "Render/TextureRegistry.h"

#define EGL_NO_X11
#include <epoxy/gl.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

struct FImage;
class FMaterialInstance;
class FOverlayDrawList;
struct FWeightedBlendable;
struct FFinalPostProcessSettings;

inline constexpr GLuint AttribPosition = 0, AttribNormal = 1, AttribUV = 2, AttribColor = 3;
inline constexpr GLuint AttribWorld0 = 4, AttribCustom0 = 7, AttribCustom1 = 8;
inline constexpr GLuint AttribBoneIndices = 9, AttribBoneWeights = 10;
inline constexpr int32 InstanceFloats = 18;   // three matrix columns and six custom floats
inline constexpr int32 ShadowTextureUnit = 15;   // material textures count up from 0
inline constexpr int32 ShadowMapResolution = 2048;
inline constexpr double ShadowHalfExtent = 4000.0;   // centimetres around the camera
inline constexpr double ShadowDepthRange = 40000.0;

struct FMeshVertex
{
    float Position[3];
    float Normal[3];
    float UV[2];
    uint8 Color[4];   // B, G, R, A (read with the GL_BGRA attribute size)
};
static_assert(sizeof(FMeshVertex) == 36);

// Compiles and links a vertex and fragment program; 0 (with the log written) when either fails.
GLuint LinkProgram(const FString& VertexSource, const FString& FragmentSource, const char* DebugName);

struct FGLProgram
{
    GLuint Id = 0;
    std::unordered_map<std::string, GLint> Locations;
    // Where the first local light slot's arrays start, looked up once per first slot.
    struct FLightSlotLocations
    {
        int32 First = -1;
        GLint Position = -1, Direction = -1, Colour = -1, Spot = -1;
    } LocalSlots;

    GLint Loc(const char* Name)
    {
        auto It = Locations.find(Name);
        if (It != Locations.end())
            return It->second;
        const GLint L = Id ? glGetUniformLocation(Id, Name) : -1;
        Locations.emplace(Name, L);
        return L;
    }
    void Set1i(const char* Name, int32 V) { glUniform1i(Loc(Name), V); }
    void Set1f(const char* Name, float V) { glUniform1f(Loc(Name), V); }
    void Set2f(const char* Name, float X, float Y) { glUniform2f(Loc(Name), X, Y); }
    void Set3f(const char* Name, float X, float Y, float Z) { glUniform3f(Loc(Name), X, Y, Z); }
    void Set4f(const char* Name, float X, float Y, float Z, float W) { glUniform4f(Loc(Name), X, Y, Z, W); }
    void SetColor3(const char* Name, const FLinearColor& C) { Set3f(Name, C.R, C.G, C.B); }
    void SetColor4(const char* Name, const FLinearColor& C) { Set4f(Name, C.R, C.G, C.B, C.A); }
    void SetMatrix(const char* Name, const FMatrix& M)
    {
        // Row-major data read as column-major: the shader's M * v is the engine's v * M.
        float F[16];
        for (int32 R = 0; R < 4; ++R)
            for (int32 C = 0; C < 4; ++C)
                F[R * 4 + C] = static_cast<float>(M.M[R][C]);
        glUniformMatrix4fv(Loc(Name), 1, GL_FALSE, F);
    }
};

// A mesh material's program and the uniform locations of its parameters.
struct FMaterialProgram
{
    FGLProgram Program;
    std::vector<GLint> ParameterLocations;   // parallel to the definition's Parameters
    bool bFailed = false;
    // The local lights last uploaded into this program's slots (they are picked per draw).
    std::array<const void*, GLShaderSources::MaxLights> UploadedLights{};
    int32 UploadedLocalCount = -1;
};

// ---- Targets ----------------------------------------------------------------------------------

struct FGLTarget
{
    GLuint Fbo = 0;
    GLuint Color = 0;
    GLuint Depth = 0;   // depth texture (sampled by post-process) or 0
    int32 Width = 0;
    int32 Height = 0;

    void Release();
    // (Re)creates at the size when it differs. ColorFormat GL_RGBA16F, GL_RGBA8, GL_RG32F...
    void Ensure(int32 W, int32 H, GLenum ColorFormat, bool bWithDepth);
    // Adds the depth and stencil (32-bit float depth, 8-bit stencil) to a made target without.
    void EnsureDepth();
};

struct FGLTexture
{
    GLuint Id = 0;
    FTextureDesc Desc;
    FGLTarget Target;   // render targets draw through this (Target.Color is Id)
    bool bAwaitingDraw = false;   // made from a source: uploaded when first sampled
};

struct FGLMesh
{
    std::weak_ptr<const FMeshData> Source;
    GLuint Vao = 0;
    GLuint Vbo = 0;
    GLuint Ibo = 0;
    GLuint SkinVbo = 0;   // skinned meshes: four bone numbers and four weights a vertex
    // Where every vertex has the same normal (a flat mesh): that normal as uploaded and the least
    // of Normal . Position over the vertices, so a lamp behind the mesh's plane is known.
    bool bOneNormal = false;
    FVector OneNormal = FVector(0.0, 0.0, 1.0);
    double LeastAlongNormal = 0.0;

    void Release()
    {
        if (Vao)
            glDeleteVertexArrays(1, &Vao);
        if (Vbo)
            glDeleteBuffers(1, &Vbo);
        if (Ibo)
            glDeleteBuffers(1, &Ibo);
        if (SkinVbo)
            glDeleteBuffers(1, &SkinVbo);
        Vao = Vbo = Ibo = SkinVbo = 0;
    }
};

struct FGLPrimitive
{
    // Instanced meshes: a VAO over the shared mesh buffers plus this instance buffer.
    GLuint InstanceVao = 0;
    GLuint InstanceVbo = 0;
    uint32 InstanceRevision = 0;
    const FMeshData* InstanceMesh = nullptr;
    int32 NumInstances = 0;
    // Dynamic meshes: own buffers.
    FGLMesh Dynamic;
    uint32 TopologyRevision = 0;
    uint32 VertexRevision = 0;
    bool bSeen = false;

    void Release()
    {
        if (InstanceVao)
            glDeleteVertexArrays(1, &InstanceVao);
        if (InstanceVbo)
            glDeleteBuffers(1, &InstanceVbo);
        InstanceVao = InstanceVbo = 0;
        Dynamic.Release();
    }
};

class FOpenGLRenderBackend final : public IRenderBackend
{
public:
    bool Init(bool bOffscreen, int32 Width, int32 Height, bool bFullscreen, const FString& Title);
    void Shutdown() override;
    void GetOutputSize(int32& OutWidth, int32& OutHeight) const override { Window.GetSize(OutWidth, OutHeight); }
    void SetOutputSize(int32 Width, int32 Height) override { Window.SetSize(Width, Height); }
    void RenderFrame(const FRenderFrameInputs& Inputs, FRenderFrameRecord& Record) override;
    // A window's swap paces the frames; offscreen, this waits until the frame before is drawn.
    void Present() override;
    FRenderWindow* GetWindow() override { return &Window; }
    [[nodiscard]] uint32 GetNativeTexture(FTextureHandle Texture) const override;
    int32 ReleaseSceneResources() override;
    void ReleaseDestroyedTextures() override;

private:
    void ReleaseMaterialPrograms();
    void ReleaseTexture(FTextureHandle Handle);

    FRenderWindow Window;
    bool bClipControl = false;
    int32 MaxVaryingComponents = 0;   // the least of the driver's varying limits
    GLuint EmptyVao = 0;
    GLuint DefaultTextures[3] = {0, 0, 0};   // white, black, flat normal
    std::unordered_map<FTextureHandle, FGLTexture> Textures;
    std::unordered_map<const FMeshData*, FGLMesh> Meshes;
    std::unordered_map<FPrimitiveHandle, FGLPrimitive> PrimitiveBuffers;
    // By material, depth-only flag and the view's shader options.
    std::map<std::tuple<const FMaterialDefinition*, bool, uint32>, FMaterialProgram> MeshPrograms;
    // Depth-only programs: by material, skinned, and whether the vertex stage is the colour pass's.
    std::map<std::tuple<const FMaterialDefinition*, bool, bool>, FMaterialProgram> DepthPrograms;
    std::unordered_map<FString, GLuint> DepthProgramsBySource;     // linked once per vertex stage
    // By material, kind and static switches on.
    std::map<std::tuple<const FMaterialDefinition*, GLShaderSources::EPostShader, uint32>, FMaterialProgram> PostPrograms;
    FGLProgram SkyProgram, BloomDownProgram, BloomBlurProgram, ExposureProgram, FadeProgram;
    FGLProgram CellSceneUpscaleProgram;
    // By variant bits: bloom, saturation, contrast, vignette, same size, exposure, gain, auto exposure.
    FGLProgram TonemapPrograms[256];
    FGLProgram OverlayPrograms[8];   // by variant bits: texture, encode, ignore texture alpha
    FGLTarget SceneTarget, CustomDepthTarget, PostTargets[2], OutputTarget, BloomTargets[2];
    FGLTarget CellTarget;        // a post material's cell pass, one texel a cell
    FGLTarget CellColourTarget;   // its cells' colours: untagged below, the key stencil's above
    // This frame's custom-depth draws: the stencil value each wrote and the rectangle of custom
    // depth's pixels it can have written (x, y from the lower left, exclusive ends), or everywhere.
    struct FCustomDepthRect
    {
        uint32 Stencil = 0;
        bool bWhole = true;
        int32 X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    };
    std::vector<FCustomDepthRect> CustomDepthRects;
    std::vector<FCustomDepthRect> TaggedScratch;   // those a post material reads per pixel
    std::vector<FCustomDepthRect> KeyedScratch;    // those with its key stencil
    FGLTarget CellSceneTarget;   // the main view's scene at a cell size, before it is scaled up
    float TextureLodBias = 0.0f;         // set on each material texture bound while drawing it
    std::vector<GLuint> BiasedTextures;  // given a bias this frame, set back to 0 after
    // Eye adaptation: two 1 x 1 targets in turn (the adapted log2 luminance in red), the one last
    // written, whether it holds a value of the previous frame, and the previous frame's time.
    FGLTarget ExposureTargets[2];
    int32 ExposureCurrent = 0;
    bool bExposureHistory = false;
    double ExposureTime = 0.0;
    GLuint OverlayVao = 0, OverlayVbo = 0, OverlayIbo = 0;
    GLuint ShadowFbo = 0, ShadowMap = 0, ShadowPlaceholder = 0;
    // Offscreen, the end of the last presented frame: nothing else makes the CPU wait for the
    // driver, which would queue frame after frame (a software rasteriser holds each one's binned
    // draws in memory until it is drawn).
    GLsync PresentedFrame = nullptr;
    // GPU time per frame, read a couple of frames late so the CPU never waits on it.
    GLuint TimerQueries[3] = {0, 0, 0};
    bool bTimerIssued[3] = {false, false, false};
    double LastGpuMilliseconds = 0.0;
    int32 ShadowMapSize = 0;
    std::vector<float> InstanceScratch;
    int32 DrawCalls = 0;
    int64 Triangles = 0;
    int32 SkinnedDraws = 0;
    int32 SkinnedBones = 0;
    uint64 FrameCounter = 0;
    bool bSweepAtNextFrame = false;   // a travel: the next frame frees the buffers of primitives gone
    bool bCustomDepthHasContent = false;
    int32 ReportedGLErrors = 0;

    // Per-view state for drawing meshes.
    struct FViewState
    {
        FMatrix ViewProjection;   // as uploaded (flip and depth remap applied, and Crop)
        FMatrix Crop = FMatrix::Identity;   // clip x, y onto the part of the view a target holds
        FVector CameraPosition;
        const FRenderScene* Scene = nullptr;
        double Time = 0.0;
        bool bFlipY = false;
        bool bClipPlane = false;
        std::array<float, 4> ClipPlane{0, 0, 0, 0};
        const FLightDesc* ShadowLight = nullptr;   // the directional light whose shadow map is bound
        FMatrix ShadowMatrix = FMatrix::Identity;
        float ShadowTexel = 1.0f;
        // The lights as uploaded (directional first, the shadowed one at 0) and the variant.
        GLShaderSources::FMeshShaderOptions Options;
        float LightPosition[GLShaderSources::MaxLights * 4] = {};
        float LightDirection[GLShaderSources::MaxLights * 4] = {};
        float LightColor[GLShaderSources::MaxLights * 4] = {};
        float LightSpot[GLShaderSources::MaxLights * 4] = {};
        FVector SunDirection = FVector(0.0, 0.0, 1.0);
        // Every visible local light, nearest the camera first; each draw takes those reaching it.
        std::vector<const FLightDesc*> LocalLights;
        int32 FirstLocalSlot = 0;
    };
    void PickLights(FViewState& View) const;
    // One light's four uniform vectors.
    static void FillLightSlot(float* Position, float* Direction, float* Colour, float* Spot, const FLightDesc& Light);
    // Whether the light can add anything to the pixels of geometry inside the world sphere
    // (Centre, Radius) drawn with these lighting channels (reach, spot cone, channels).
    static bool CanLight(const FLightDesc& Light, uint8 Channels, const FVector& Centre, double Radius);
    // The world plane a flat mesh's lit side faces from: points P of the mesh have
    // Normal . P >= Least, and every fragment's shading normal is Normal.
    struct FLitPlane
    {
        bool bValid = false;
        FVector Normal = FVector(0.0, 0.0, 1.0);
        double Least = 0.0;
    };
    // The plane of a draw of a flat static mesh without a vertex stage or two-sided shading;
    // not valid for any other draw.
    FLitPlane GetLitPlane(const FMeshDrawItem& Item);
    // Whether the light lies behind the plane, where it adds exactly zero (N . L <= 0).
    static bool LiesBehind(const FLightDesc& Light, const FLitPlane& Plane);
    // Where the geometry a draw (or a tile of it) shades lies: a world sphere, the world box
    // inside it where known, and a flat mesh's plane.
    struct FLitBounds
    {
        FVector Centre = FVector(0.0, 0.0, 0.0);
        double Radius = 0.0;
        bool bBox = false;
        FVector Min = FVector(0.0, 0.0, 0.0), Max = FVector(0.0, 0.0, 0.0);
        FLitPlane Plane;
    };
    // CanLight for the sphere, and the light's reach touching the box, and not behind the plane.
    static bool CanLightBounds(const FLightDesc& Light, uint8 Channels, const FLitBounds& Bounds);
    using FLightList = std::array<const FLightDesc*, GLShaderSources::MaxLights>;
    // The view's local lights whose reach touches the item's culling sphere, nearest the camera
    // first, while the view's local slots last (the lights the draw may take); their count.
    static int32 ReachingLights(const FMeshDrawItem& Item, const FViewState& View, FLightList& Out);
    // Uploads those of the reaching lights that can light the item's geometry inside the bounds
    // (and their count), when they differ from what the program holds.
    void UploadItemLights(const FMeshDrawItem& Item, FMaterialProgram& Program, const FViewState& View, const FLightList& Reaching,
                          int32 NumReaching, const FLitBounds& Bounds) const;
    // The item's reaching lights that can light its geometry, uploaded.
    void PickItemLights(const FMeshDrawItem& Item, FMaterialProgram& Program, const FViewState& View, const FLitPlane& Plane) const;
    // Draws a static mesh that at least MinTileLights local lights reach once per screen tile of
    // a Width x Height target, each tile with the lights that reach the mesh's box inside the
    // tile's frustum; false (nothing drawn) for other draws and where no tile would take fewer
    // lights than the whole draw.
    bool DrawByScreenTiles(const FMeshDrawItem& Item, FMaterialProgram& Program, const FViewState& View, int32 Width, int32 Height);
    // A multiple of the software rasteriser's 64-pixel bins, so no bin is split between tiles.
    static constexpr int32 TilePixels = 128;
    static constexpr int32 MinTileLights = 2;
    static constexpr int32 MinTiles = 8;   // fewer tiles covered: drawn whole
    static constexpr int32 MaxTileTriangles = 1024;
    struct FScreenTile
    {
        int32 X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;   // the scissor, in pixels from the bottom left
        FLitBounds Bounds;                      // the mesh's box in the tile's frustum
    };
    std::vector<FScreenTile> ScreenTiles;   // scratch of DrawByScreenTiles

    void UploadTextures();
    void UploadTexture(const FTextureRegistry::FPendingUpload& Pending);
    // Uploads a texture made from a source before its first draw (in the frame that draws it).
    void UploadForFirstDraw(FTextureHandle Handle, FGLTexture& Texture);
    // A render target's colour, cleared to its clear colour, made at its first capture or sample.
    void EnsureTargetColour(FGLTexture& Texture);
    GLuint ResolveTexture(FTextureHandle Handle, EMaterialDefaultTexture Default, bool* bOutLinear = nullptr);
    FGLMesh* GetMesh(const std::shared_ptr<const FMeshData>& Mesh);
    // Depth without the material's body, for materials whose body does not decide coverage (null
    // otherwise). bColourVertex: the colour pass's vertex stage, so a pre-pass matches its depths.
    FMaterialProgram* GetDepthOnlyProgram(const FMaterialDefinition* Definition, bool bSkinned, bool bColourVertex);
    // The view's opaque draws DepthPrePass picked (Picked is parallel to the draw list) into the
    // depth buffer, before colour, each counting whether any of its fragments passed the depth
    // test (PrePassQueries, parallel to the draw list; 0 where the pre-pass did not draw it).
    void DrawDepthPrePass(const FRenderViewRecord& ViewRecord, const FViewState& View, const std::vector<bool>& Picked);
    // Whether a draw the pre-pass drew had no fragment in front of what was drawn before it: then
    // it has none at the final depth either (or only ties an earlier draw keeps), and its colour
    // pass would shade nothing. Asked on the software rasteriser only, where the wait for the
    // answer only draws early what the frame draws anyway; a GPU would stall in mid-frame, and its
    // depth test turns such fragments away cheaply.
    bool HiddenByPrePass(size_t ItemIndex);
    std::vector<GLuint> PrePassQueries;      // made as lists grow, kept until shutdown
    std::vector<bool> PrePassQueried;
    bool bSoftwareRasteriser = false;   // llvmpipe or softpipe
    // The software rasteriser draws a batch only once it is handed over, and holds every triangle
    // set up for it until then (a frame of a million small triangles queued ~110 MB): handing it
    // over every so many triangles lets its threads draw while the rest is set up. Each batch it
    // holds keeps bins of its own, so while a few handed over early are still undrawn the current
    // one grows instead (never waited on).
    static constexpr int64 SoftwareFlushTriangles = 50000;
    static constexpr size_t MaxEarlyBatches = 3;
    int64 TrianglesSinceFlush = 0;
    std::vector<GLsync> EarlyBatches;   // a fence after each batch handed over early, until drawn
    void HandOverEarly();
    FMaterialProgram* GetMeshProgram(const FMaterialDefinition* Definition, bool bCustomDepth,
                                     const GLShaderSources::FMeshShaderOptions& Options, bool bSkinned = false);
    FMaterialProgram* GetPostProgram(const FMaterialDefinition* Definition,
                                     GLShaderSources::EPostShader Kind = GLShaderSources::EPostShader::Plain, uint32 Switches = 0);
    void BindMaterialParameters(FMaterialProgram& Program, const FMaterialInstance& Material, int32 FirstUnit);
    void SetViewUniforms(FGLProgram& Program, const FViewState& View, const FRenderScene& Scene);
    // Which of a view's draws DrawView takes: all of them into a cleared target; with the scene at
    // a cell size, those FullSizeDraws leaves out (cleared first), or only those it marks, over
    // the scaled-up scene and tested against its depth.
    enum class EViewDraws : uint8
    {
        All,
        AtCellSize,
        AtFullSize
    };
    void DrawView(const FRenderViewRecord& ViewRecord, const FViewState& View, GLuint Fbo, int32 Width, int32 Height,
                  const FLinearColor& Clear, EViewDraws Draws = EViewDraws::All, const std::vector<bool>* FullSizeDraws = nullptr);
    // The draws that stay full size with the scene at a cell size: those of primitives with
    // bNativePixels or a custom-depth stencil value in FullSizeStencils, and every see-through draw from the first that must be
    // drawn over one of them (after a see-through one; with its centre nearer than an opaque one's).
    static std::vector<bool> PickFullSizeDraws(const FViewDrawList& List, uint32 FullSizeStencils);
    void DrawItem(const FMeshDrawItem& Item, FMaterialProgram& Program, const FViewState& View);
    // The primitive's palette into the skinned program's uBones (identity bones without one).
    void UploadBonePalette(const FPrimitiveSceneInfo& Info, FMaterialProgram& Program);
    std::vector<float> PaletteScratch;
    void DrawCustomDepth(const FRenderViewRecord& ViewRecord, const FViewState& View, int32 Mode);
    void DrawShadowMap(const FRenderViewRecord& ViewRecord, FViewState& View);
    void PostProcess(const FRenderViewRecord& ViewRecord, const FFinalPostProcessSettings& Post, int32 OutW, int32 OutH,
                     double Time);
    // One post-process material over the full target bound for drawing, reading SceneColor.
    // Into the bound target, after the material's cell pass when it has one (which keeps that target).
    void DrawPostMaterial(FMaterialProgram& Program, const FWeightedBlendable& Blendable, GLuint SceneColor,
                          const FRenderViewRecord& ViewRecord, double Time);
    void SetPostUniforms(FMaterialProgram& Program, const FWeightedBlendable& Blendable, GLuint SceneColor,
                         const FRenderViewRecord& ViewRecord, double Time);
    // SetPostUniforms, and Results as the cell results of the grid whose first texel is Origin.
    void BindCellResults(FMaterialProgram& Program, const FWeightedBlendable& Blendable, GLuint SceneColor,
                         const FRenderViewRecord& ViewRecord, double Time, GLuint Results, float OriginX, float OriginY);
    void DrawOverlays(const FOverlayDrawList& Overlays, int32 Width, int32 Height);
    // The view's camera fade over everything in the output target (nothing at amount 0).
    void DrawFade(const FSceneView& View, int32 Width, int32 Height);
    FGLProgram* GetOverlayProgram(int32 Variant);
    FGLProgram* GetTonemapProgram(int32 Variant);
    void ReadOutput(FImage& Out);
    void DrawFullscreen();
    FViewState MakeViewState(const FRenderViewRecord& ViewRecord, const FRenderScene& Scene, double Time, bool bFlipY) const;
    void CollectGarbage(const FRenderScene& Scene);
};
