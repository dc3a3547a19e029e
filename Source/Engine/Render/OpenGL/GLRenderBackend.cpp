// The OpenGL 3.3 core back end (through libepoxy). The only code of the engine that includes GL.
// A frame: upload changed textures, draw each scene capture into its render target, draw the main
// view into an HDR scene target at the screen percentage, run post-process materials, bloom and
// tone mapping into the display-encoded output target, read back the scene-only screenshot,
// draw the overlays, read back the finished screenshot, then copy the output to the window.
// Depth is reversed (near 1, far 0) with a float depth buffer; glClipControl gives 0..1 clip
// depth where the driver has it, otherwise the projection is remapped to -1..1.

#include "Render/RenderBackend.h"

#include "Render/MaterialDefinition.h"
#include "Render/MaterialInstance.h"
#include "Render/OpenGL/GLShaderSources.h"
#include "Render/OverlayDrawList.h"
#include "Render/RenderLog.h"
#include "Render/RenderScene.h"
#include "Render/RenderWindow.h"
#include "Render/SceneDrawList.h"
#include "Render/TextureRegistry.h"

#define EGL_NO_X11
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>

namespace
{
constexpr GLuint AttribPosition = 0, AttribNormal = 1, AttribUV = 2, AttribColor = 3;
constexpr GLuint AttribWorld0 = 4, AttribCustom0 = 7, AttribCustom1 = 8;
constexpr GLuint AttribBoneIndices = 9, AttribBoneWeights = 10;
constexpr int32 InstanceFloats = 18;   // three matrix columns and six custom floats
constexpr int32 ShadowTextureUnit = 15;   // material textures count up from 0
constexpr int32 ShadowMapResolution = 2048;
constexpr double ShadowHalfExtent = 4000.0;   // centimetres around the camera
constexpr double ShadowDepthRange = 40000.0;

struct FMeshVertex
{
    float Position[3];
    float Normal[3];
    float UV[2];
    uint8 Color[4];   // B, G, R, A (read with the GL_BGRA attribute size)
};
static_assert(sizeof(FMeshVertex) == 36);

// ---- Shaders ----------------------------------------------------------------------------------

GLuint CompileShader(GLenum Type, const FString& Source, const char* DebugName)
{
    const GLuint Shader = glCreateShader(Type);
    const char* Text = Source.c_str();
    glShaderSource(Shader, 1, &Text, nullptr);
    glCompileShader(Shader);
    GLint Ok = 0;
    glGetShaderiv(Shader, GL_COMPILE_STATUS, &Ok);
    if (!Ok)
    {
        char Log[4096] = {};
        glGetShaderInfoLog(Shader, sizeof(Log), nullptr, Log);
        UE_LOG(LogRender, Error, "Shader %s (%s) failed to compile:\n%s", DebugName,
               Type == GL_VERTEX_SHADER ? "vertex" : "fragment", Log);
        glDeleteShader(Shader);
        return 0;
    }
    return Shader;
}

GLuint LinkProgram(const FString& VertexSource, const FString& FragmentSource, const char* DebugName)
{
    const GLuint VS = CompileShader(GL_VERTEX_SHADER, VertexSource, DebugName);
    const GLuint FS = CompileShader(GL_FRAGMENT_SHADER, FragmentSource, DebugName);
    if (!VS || !FS)
    {
        glDeleteShader(VS);
        glDeleteShader(FS);
        return 0;
    }
    const GLuint Program = glCreateProgram();
    glAttachShader(Program, VS);
    glAttachShader(Program, FS);
    glBindAttribLocation(Program, AttribPosition, "aPosition");
    glLinkProgram(Program);
    glDeleteShader(VS);
    glDeleteShader(FS);
    GLint Ok = 0;
    glGetProgramiv(Program, GL_LINK_STATUS, &Ok);
    if (!Ok)
    {
        char Log[4096] = {};
        glGetProgramInfoLog(Program, sizeof(Log), nullptr, Log);
        UE_LOG(LogRender, Error, "Shader %s failed to link:\n%s", DebugName, Log);
        glDeleteProgram(Program);
        return 0;
    }
    return Program;
}

struct FGLProgram
{
    GLuint Id = 0;
    std::unordered_map<std::string, GLint> Locations;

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
    // The local lights last uploaded into this program's slots when lights are picked per draw.
    std::array<const void*, GLShaderSources::MaxLights> UploadedLights{};
};

// ---- Targets ----------------------------------------------------------------------------------

struct FGLTarget
{
    GLuint Fbo = 0;
    GLuint Color = 0;
    GLuint Depth = 0;   // depth texture (sampled by post-process) or 0
    int32 Width = 0;
    int32 Height = 0;

    void Release()
    {
        if (Fbo)
            glDeleteFramebuffers(1, &Fbo);
        if (Color)
            glDeleteTextures(1, &Color);
        if (Depth)
            glDeleteTextures(1, &Depth);
        *this = FGLTarget();
    }

    // (Re)creates at the size when it differs. ColorFormat GL_RGBA16F, GL_RGBA8, GL_RG32F...
    void Ensure(int32 W, int32 H, GLenum ColorFormat, bool bWithDepth)
    {
        W = std::max(W, 1);
        H = std::max(H, 1);
        if (Fbo && Width == W && Height == H)
            return;
        Release();
        Width = W;
        Height = H;
        glGenFramebuffers(1, &Fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, Fbo);
        glGenTextures(1, &Color);
        glBindTexture(GL_TEXTURE_2D, Color);
        const GLenum Format = ColorFormat == GL_RG32F ? GL_RG : GL_RGBA;
        const GLenum Type = (ColorFormat == GL_RGBA8 || ColorFormat == GL_SRGB8_ALPHA8) ? GL_UNSIGNED_BYTE : GL_FLOAT;
        glTexImage2D(GL_TEXTURE_2D, 0, ColorFormat, W, H, 0, Format, Type, nullptr);
        const GLint Filter = ColorFormat == GL_RG32F ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, Filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, Filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, Color, 0);
        if (bWithDepth)
        {
            glGenTextures(1, &Depth);
            glBindTexture(GL_TEXTURE_2D, Depth);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, W, H, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, Depth, 0);
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            UE_LOG(LogRender, Error, "Render target %dx%d is incomplete", W, H);
    }
};

struct FGLTexture
{
    GLuint Id = 0;
    FTextureDesc Desc;
    FGLTarget Target;   // render targets draw through this (Target.Color is Id)
};

struct FGLMesh
{
    std::weak_ptr<const FMeshData> Source;
    GLuint Vao = 0;
    GLuint Vbo = 0;
    GLuint Ibo = 0;
    GLuint SkinVbo = 0;   // skinned meshes: four bone numbers and four weights a vertex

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

void FillVertices(const FMeshData& Mesh, std::vector<FMeshVertex>& Out)
{
    Out.resize(Mesh.Positions.size());
    const bool bNormals = Mesh.Normals.size() == Mesh.Positions.size();
    const bool bUVs = Mesh.UVs.size() == Mesh.Positions.size();
    const bool bColors = Mesh.Colors.size() == Mesh.Positions.size();
    for (size_t I = 0; I < Out.size(); ++I)
    {
        FMeshVertex& V = Out[I];
        const FVector3f& P = Mesh.Positions[I];
        V.Position[0] = P.X;
        V.Position[1] = P.Y;
        V.Position[2] = P.Z;
        const FVector3f N = bNormals ? Mesh.Normals[I] : FVector3f(0.0f, 0.0f, 1.0f);
        V.Normal[0] = N.X;
        V.Normal[1] = N.Y;
        V.Normal[2] = N.Z;
        V.UV[0] = bUVs ? Mesh.UVs[I].X : 0.0f;
        V.UV[1] = bUVs ? Mesh.UVs[I].Y : 0.0f;
        const FColor C = bColors ? Mesh.Colors[I] : FColor(255, 255, 255, 255);
        V.Color[0] = C.B;
        V.Color[1] = C.G;
        V.Color[2] = C.R;
        V.Color[3] = C.A;
    }
}

void SetupMeshAttributes(GLuint Vbo, GLuint Ibo)
{
    glBindBuffer(GL_ARRAY_BUFFER, Vbo);
    glEnableVertexAttribArray(AttribPosition);
    glVertexAttribPointer(AttribPosition, 3, GL_FLOAT, GL_FALSE, sizeof(FMeshVertex), (void*)offsetof(FMeshVertex, Position));
    glEnableVertexAttribArray(AttribNormal);
    glVertexAttribPointer(AttribNormal, 3, GL_FLOAT, GL_FALSE, sizeof(FMeshVertex), (void*)offsetof(FMeshVertex, Normal));
    glEnableVertexAttribArray(AttribUV);
    glVertexAttribPointer(AttribUV, 2, GL_FLOAT, GL_FALSE, sizeof(FMeshVertex), (void*)offsetof(FMeshVertex, UV));
    glEnableVertexAttribArray(AttribColor);
    // GL_BGRA size: the bytes are B, G, R, A and arrive in the shader as (R, G, B, A).
    glVertexAttribPointer(AttribColor, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(FMeshVertex), (void*)offsetof(FMeshVertex, Color));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Ibo);
}

void UploadMesh(FGLMesh& Out, const FMeshData& Mesh, GLenum Usage)
{
    std::vector<FMeshVertex> Vertices;
    FillVertices(Mesh, Vertices);
    if (!Out.Vao)
    {
        glGenVertexArrays(1, &Out.Vao);
        glGenBuffers(1, &Out.Vbo);
        glGenBuffers(1, &Out.Ibo);
    }
    glBindVertexArray(Out.Vao);
    glBindBuffer(GL_ARRAY_BUFFER, Out.Vbo);
    glBufferData(GL_ARRAY_BUFFER, Vertices.size() * sizeof(FMeshVertex), Vertices.data(), Usage);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Out.Ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, Mesh.Indices.size() * sizeof(uint32), Mesh.Indices.data(), GL_STATIC_DRAW);
    SetupMeshAttributes(Out.Vbo, Out.Ibo);
    if (Mesh.IsSkinned())
    {
        std::vector<float> Skin;
        Skin.reserve(Mesh.Skin.size() * 8);
        for (const FSkinInfluence& Influence : Mesh.Skin)
        {
            for (uint8 Bone : Influence.Bones)
                Skin.push_back(float(Bone));
            Skin.insert(Skin.end(), Influence.Weights, Influence.Weights + 4);
        }
        if (!Out.SkinVbo)
            glGenBuffers(1, &Out.SkinVbo);
        glBindBuffer(GL_ARRAY_BUFFER, Out.SkinVbo);
        glBufferData(GL_ARRAY_BUFFER, Skin.size() * sizeof(float), Skin.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(AttribBoneIndices);
        glVertexAttribPointer(AttribBoneIndices, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
        glEnableVertexAttribArray(AttribBoneWeights);
        glVertexAttribPointer(AttribBoneWeights, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), (void*)(4 * sizeof(float)));
    }
    glBindVertexArray(0);
}

// Column C of the row-vector matrix M, as the shader's aWorldCol attributes want it.
void MatrixColumns(const FMatrix& M, float* Out12)
{
    for (int32 C = 0; C < 3; ++C)
        for (int32 R = 0; R < 4; ++R)
            Out12[C * 4 + R] = static_cast<float>(M.M[R][C]);
}

double Det3(const FMatrix& M)
{
    return M.M[0][0] * (M.M[1][1] * M.M[2][2] - M.M[1][2] * M.M[2][1]) -
           M.M[0][1] * (M.M[1][0] * M.M[2][2] - M.M[1][2] * M.M[2][0]) +
           M.M[0][2] * (M.M[1][0] * M.M[2][1] - M.M[1][1] * M.M[2][0]);
}

GLint ToGLAddress(ETextureAddress A)
{
    switch (A)
    {
    case ETextureAddress::Clamp: return GL_CLAMP_TO_EDGE;
    case ETextureAddress::Mirror: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
    }
}

// ---- The back end -----------------------------------------------------------------------------

class FOpenGLRenderBackend final : public IRenderBackend
{
public:
    bool Init(bool bOffscreen, int32 Width, int32 Height, bool bFullscreen, const FString& Title);
    void Shutdown() override;
    void GetOutputSize(int32& OutWidth, int32& OutHeight) const override { Window.GetSize(OutWidth, OutHeight); }
    void SetOutputSize(int32 Width, int32 Height) override { Window.SetSize(Width, Height); }
    void RenderFrame(const FRenderFrameInputs& Inputs, FRenderFrameRecord& Record) override;
    void Present() override { Window.Present(); }
    FRenderWindow* GetWindow() override { return &Window; }

private:
    FRenderWindow Window;
    bool bClipControl = false;
    GLuint EmptyVao = 0;
    GLuint DefaultTextures[3] = {0, 0, 0};   // white, black, flat normal
    std::unordered_map<FTextureHandle, FGLTexture> Textures;
    std::unordered_map<const FMeshData*, FGLMesh> Meshes;
    std::unordered_map<FPrimitiveHandle, FGLPrimitive> PrimitiveBuffers;
    // By material, depth-only flag and the view's shader options.
    std::map<std::tuple<const FMaterialDefinition*, bool, uint32>, FMaterialProgram> MeshPrograms;
    std::unordered_map<const FMaterialDefinition*, FMaterialProgram> PostPrograms;
    FGLProgram SkyProgram, BloomDownProgram, BloomBlurProgram, CopyProgram;
    FGLProgram TonemapPrograms[128];   // by variant bits: bloom, saturation, contrast, vignette, same size, exposure, gain
    FGLProgram OverlayPrograms[8];   // by variant bits: texture, encode, ignore texture alpha
    FGLTarget SceneTarget, CustomDepthTarget, PostTargets[2], OutputTarget, BloomTargets[2];
    GLuint OverlayVao = 0, OverlayVbo = 0, OverlayIbo = 0;
    GLuint ShadowFbo = 0, ShadowMap = 0, ShadowPlaceholder = 0;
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
    bool bCustomDepthHasContent = false;
    int32 ReportedGLErrors = 0;

    // Per-view state for drawing meshes.
    struct FViewState
    {
        FMatrix ViewProjection;   // as uploaded (flip and depth remap applied)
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
        // More local lights than slots: each draw takes the ones nearest its bounds.
        std::vector<const FLightDesc*> LocalLights;
        int32 FirstLocalSlot = 0;
        bool bPerDrawLights = false;
    };
    void PickLights(FViewState& View) const;
    // One light's four uniform vectors.
    static void FillLightSlot(float* Position, float* Direction, float* Colour, float* Spot, const FLightDesc& Light);
    // Fills the local slots with the lights nearest the item's bounds and uploads them when they
    // differ from what the program holds.
    void PickItemLights(const FMeshDrawItem& Item, FMaterialProgram& Program, const FViewState& View) const;

    void UploadTextures();
    GLuint ResolveTexture(FTextureHandle Handle, EMaterialDefaultTexture Default, bool* bOutLinear = nullptr) const;
    FGLMesh* GetMesh(const std::shared_ptr<const FMeshData>& Mesh);
    FMaterialProgram* GetMeshProgram(const FMaterialDefinition* Definition, bool bCustomDepth,
                                     const GLShaderSources::FMeshShaderOptions& Options, bool bSkinned = false);
    FMaterialProgram* GetPostProgram(const FMaterialDefinition* Definition);
    void BindMaterialParameters(FMaterialProgram& Program, const FMaterialInstance& Material, int32 FirstUnit);
    void SetViewUniforms(FGLProgram& Program, const FViewState& View, const FRenderScene& Scene);
    void DrawView(const FRenderViewRecord& ViewRecord, const FViewState& View, GLuint Fbo, int32 Width, int32 Height,
                  const FLinearColor& Clear);
    void DrawItem(const FMeshDrawItem& Item, FMaterialProgram& Program, const FViewState& View);
    // The primitive's palette into the skinned program's uBones (identity bones without one).
    void UploadBonePalette(const FPrimitiveSceneInfo& Info, FMaterialProgram& Program);
    std::vector<float> PaletteScratch;
    void DrawCustomDepth(const FRenderViewRecord& ViewRecord, const FViewState& View, int32 Mode);
    void DrawShadowMap(const FRenderViewRecord& ViewRecord, FViewState& View);
    void PostProcess(const FRenderViewRecord& ViewRecord, const FFinalPostProcessSettings& Post, int32 OutW, int32 OutH,
                     double Time);
    // One post-process material over the full target bound for drawing, reading SceneColor.
    void DrawPostMaterial(FMaterialProgram& Program, const FWeightedBlendable& Blendable, GLuint SceneColor,
                          const FRenderViewRecord& ViewRecord, double Time);
    void DrawOverlays(const FOverlayDrawList& Overlays, int32 Width, int32 Height);
    FGLProgram* GetOverlayProgram(int32 Variant);
    FGLProgram* GetTonemapProgram(int32 Variant);
    void ReadOutput(FImage& Out);
    void DrawFullscreen();
    FViewState MakeViewState(const FRenderViewRecord& ViewRecord, const FRenderScene& Scene, double Time, bool bFlipY) const;
    void CollectGarbage(const FRenderScene& Scene);
};

bool FOpenGLRenderBackend::Init(bool bOffscreen, int32 Width, int32 Height, bool bFullscreen, const FString& Title)
{
    if (!Window.Create(bOffscreen, Width, Height, bFullscreen, Title))
        return false;
    bClipControl = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    if (bClipControl)
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glGenVertexArrays(1, &EmptyVao);

    const uint8 Pixels[3][4] = {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 128, 128, 255}};   // BGRA
    glGenTextures(3, DefaultTextures);
    for (int32 I = 0; I < 3; ++I)
    {
        glBindTexture(GL_TEXTURE_2D, DefaultTextures[I]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, Pixels[I]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }

    // Shadow samplers always have a depth texture bound, even with no shadow this frame.
    glGenTextures(1, &ShadowPlaceholder);
    glBindTexture(GL_TEXTURE_2D, ShadowPlaceholder);
    const float FarDepth = 0.0f;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, 1, 1, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &FarDepth);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_GEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    const FString FullscreenVS = GLShaderSources::FullscreenVertexShader;
    SkyProgram.Id = LinkProgram(FullscreenVS, GLShaderSources::SkyFragmentShader, "Sky");
    BloomDownProgram.Id = LinkProgram(FullscreenVS, GLShaderSources::BloomDownFragmentShader, "BloomDown");
    BloomBlurProgram.Id = LinkProgram(FullscreenVS, GLShaderSources::BloomBlurFragmentShader, "BloomBlur");
    CopyProgram.Id = LinkProgram(FullscreenVS, GLShaderSources::CopyFragmentShader, "Copy");
    if (!SkyProgram.Id || !GetTonemapProgram(0) || !BloomDownProgram.Id || !BloomBlurProgram.Id || !CopyProgram.Id ||
        !GetOverlayProgram(0))
    {
        UE_LOG(LogRender, Error, "The renderer's own shaders failed to build");
        Shutdown();
        return false;
    }

    glGenQueries(3, TimerQueries);
    glGenVertexArrays(1, &OverlayVao);
    glGenBuffers(1, &OverlayVbo);
    glGenBuffers(1, &OverlayIbo);
    glBindVertexArray(OverlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, OverlayVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(FOverlayVertex), (void*)offsetof(FOverlayVertex, Position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(FOverlayVertex), (void*)offsetof(FOverlayVertex, UV));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(FOverlayVertex), (void*)offsetof(FOverlayVertex, Color));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, OverlayIbo);
    glBindVertexArray(0);

    // Textures made before the renderer started (or by an earlier back end) upload on the first frame.
    FTextureRegistry::Get().MarkAllForUpload();
    return true;
}

void FOpenGLRenderBackend::Shutdown()
{
    if (!Window.IsCreated())
        return;
    for (auto& [Handle, Texture] : Textures)
    {
        if (Texture.Desc.bRenderTarget)
            Texture.Target.Release();
        else if (Texture.Id)
            glDeleteTextures(1, &Texture.Id);
    }
    Textures.clear();
    for (auto& [Key, Mesh] : Meshes)
        Mesh.Release();
    Meshes.clear();
    for (auto& [Key, Buffers] : PrimitiveBuffers)
        Buffers.Release();
    PrimitiveBuffers.clear();
    for (auto& [Key, Program] : MeshPrograms)
        if (Program.Program.Id)
            glDeleteProgram(Program.Program.Id);
    MeshPrograms.clear();
    for (auto& [Key, Program] : PostPrograms)
        if (Program.Program.Id)
            glDeleteProgram(Program.Program.Id);
    PostPrograms.clear();
    for (FGLProgram* P : {&SkyProgram, &BloomDownProgram, &BloomBlurProgram, &CopyProgram})
    {
        if (P->Id)
            glDeleteProgram(P->Id);
        *P = FGLProgram();
    }
    for (FGLProgram& P : TonemapPrograms)
    {
        if (P.Id)
            glDeleteProgram(P.Id);
        P = FGLProgram();
    }
    for (FGLProgram& P : OverlayPrograms)
    {
        if (P.Id)
            glDeleteProgram(P.Id);
        P = FGLProgram();
    }
    for (FGLTarget* T : {&SceneTarget, &CustomDepthTarget, &PostTargets[0], &PostTargets[1], &OutputTarget,
                         &BloomTargets[0], &BloomTargets[1]})
        T->Release();
    glDeleteTextures(3, DefaultTextures);
    glDeleteTextures(1, &ShadowPlaceholder);
    glDeleteQueries(3, TimerQueries);
    if (ShadowMap)
        glDeleteTextures(1, &ShadowMap);
    if (ShadowFbo)
        glDeleteFramebuffers(1, &ShadowFbo);
    ShadowMap = ShadowFbo = ShadowPlaceholder = 0;
    glDeleteVertexArrays(1, &EmptyVao);
    glDeleteVertexArrays(1, &OverlayVao);
    glDeleteBuffers(1, &OverlayVbo);
    glDeleteBuffers(1, &OverlayIbo);
    Window.Destroy();
}

// ---- Resources --------------------------------------------------------------------------------

void FOpenGLRenderBackend::UploadTextures()
{
    FTextureRegistry::Get().ProcessChanges(
        [this](const FTextureRegistry::FPendingUpload& Pending) {
            FGLTexture& Texture = Textures[Pending.Handle];
            const FTextureDesc& Desc = *Pending.Desc;
            if (Desc.bRenderTarget)
            {
                if (!Texture.Target.Fbo)
                {
                    Texture.Target.Ensure(Desc.Width, Desc.Height, GL_RGBA16F, true);
                    Texture.Id = Texture.Target.Color;
                    glBindFramebuffer(GL_FRAMEBUFFER, Texture.Target.Fbo);
                    glClearColor(Desc.ClearColor.R, Desc.ClearColor.G, Desc.ClearColor.B, Desc.ClearColor.A);
                    glClear(GL_COLOR_BUFFER_BIT);
                }
                Texture.Desc = Desc;
                return;
            }
            if (Pending.bFull && Pending.Mips->empty())
            {
                // Pixels already handed to an earlier back end and freed: nothing to upload.
                if (!Texture.Id)
                    UE_LOG(LogRender, Warning, "Texture %s has no pixels left to upload", Desc.Name.ToString().c_str());
                return;
            }
            if (Pending.bFull)
            {
                if (!Texture.Id)
                    glGenTextures(1, &Texture.Id);
                glBindTexture(GL_TEXTURE_2D, Texture.Id);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
                glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
                const GLenum Internal = Desc.bSRGB ? GL_SRGB8_ALPHA8 : GL_RGBA8;
                const int32 NumMips = static_cast<int32>(Pending.Mips->size());
                for (int32 Mip = 0; Mip < NumMips; ++Mip)
                {
                    const FTextureMip& Level = (*Pending.Mips)[Mip];
                    glTexImage2D(GL_TEXTURE_2D, Mip, Internal, Level.Width, Level.Height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                                 Level.Pixels.data());
                }
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, std::max(NumMips - 1, 0));
                const bool bMips = NumMips > 1;
                GLint MinFilter = GL_LINEAR, MagFilter = GL_LINEAR;
                switch (Desc.Filter)
                {
                case ETextureFilter::Nearest:
                    MinFilter = bMips ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
                    MagFilter = GL_NEAREST;
                    break;
                case ETextureFilter::Bilinear: MinFilter = bMips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR; break;
                case ETextureFilter::Trilinear: MinFilter = bMips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR; break;
                }
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilter);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, MagFilter);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, ToGLAddress(Desc.AddressX));
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, ToGLAddress(Desc.AddressY));
                Texture.Desc = Desc;
            }
            if (Texture.Id && !Pending.bFull)
            {
                glBindTexture(GL_TEXTURE_2D, Texture.Id);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
                for (const FTextureRegionUpdate& Region : *Pending.Regions)
                    glTexSubImage2D(GL_TEXTURE_2D, Region.Mip, Region.X, Region.Y, Region.Width, Region.Height, GL_BGRA,
                                    GL_UNSIGNED_BYTE, Region.Pixels.data());
            }
        },
        [this](FTextureHandle Handle) {
            auto It = Textures.find(Handle);
            if (It == Textures.end())
                return;
            if (It->second.Desc.bRenderTarget)
                It->second.Target.Release();
            else if (It->second.Id)
                glDeleteTextures(1, &It->second.Id);
            Textures.erase(It);
        },
        false);
}

GLuint FOpenGLRenderBackend::ResolveTexture(FTextureHandle Handle, EMaterialDefaultTexture Default, bool* bOutLinear) const
{
    if (bOutLinear)
        *bOutLinear = false;
    if (Handle.IsValid())
    {
        auto It = Textures.find(Handle);
        if (It != Textures.end() && It->second.Id)
        {
            if (bOutLinear)
                *bOutLinear = It->second.Desc.bSRGB || It->second.Desc.bRenderTarget;
            return It->second.Id;
        }
    }
    return DefaultTextures[static_cast<int32>(Default)];
}

FGLMesh* FOpenGLRenderBackend::GetMesh(const std::shared_ptr<const FMeshData>& Mesh)
{
    if (!Mesh)
        return nullptr;
    FGLMesh& Entry = Meshes[Mesh.get()];
    // A mesh freed and another made at the same address must not reuse the old buffers.
    if (Entry.Vao && Entry.Source.lock() == Mesh)
        return &Entry;
    UploadMesh(Entry, *Mesh, GL_STATIC_DRAW);
    Entry.Source = Mesh;
    return &Entry;
}

FMaterialProgram* FOpenGLRenderBackend::GetMeshProgram(const FMaterialDefinition* Definition, bool bCustomDepth,
                                                       const GLShaderSources::FMeshShaderOptions& Options, bool bSkinned)
{
    const bool bLit = !bCustomDepth && Definition->ShadingModel != EMaterialShadingModel::Unlit &&
                      Definition->ShadingModel != EMaterialShadingModel::Additive;
    // Depth-only and unlit programs do not depend on the lights; only fog matters for unlit.
    GLShaderSources::FMeshShaderOptions Used;
    if (bLit)
        Used = Options;
    else if (!bCustomDepth)
        Used.bFog = Options.bFog;
    const auto Key = std::make_tuple(Definition, bCustomDepth, Used.Key() | (bSkinned ? 1u << 20 : 0u));
    auto It = MeshPrograms.find(Key);
    if (It != MeshPrograms.end())
        return It->second.bFailed ? nullptr : &It->second;
    FMaterialProgram& Program = MeshPrograms[Key];
    const FString Name = Definition->Path.ToString();
    Program.Program.Id = LinkProgram(GLShaderSources::MakeMeshVertexShader(*Definition, bCustomDepth, bSkinned),
                                     GLShaderSources::MakeMeshFragmentShader(*Definition, bCustomDepth, Used), Name.c_str());
    if (!Program.Program.Id)
    {
        Program.bFailed = true;
        return nullptr;
    }
    for (const FMaterialParameterInfo& Info : Definition->Parameters)
        Program.ParameterLocations.push_back(glGetUniformLocation(Program.Program.Id, ("P_" + Info.Name.ToString()).c_str()));
    return &Program;
}

FMaterialProgram* FOpenGLRenderBackend::GetPostProgram(const FMaterialDefinition* Definition)
{
    auto It = PostPrograms.find(Definition);
    if (It != PostPrograms.end())
        return It->second.bFailed ? nullptr : &It->second;
    FMaterialProgram& Program = PostPrograms[Definition];
    const FString Name = Definition->Path.ToString();
    Program.Program.Id = LinkProgram(GLShaderSources::FullscreenVertexShader,
                                     GLShaderSources::MakePostProcessFragmentShader(*Definition), Name.c_str());
    if (!Program.Program.Id)
    {
        Program.bFailed = true;
        return nullptr;
    }
    for (const FMaterialParameterInfo& Info : Definition->Parameters)
        Program.ParameterLocations.push_back(glGetUniformLocation(Program.Program.Id, ("P_" + Info.Name.ToString()).c_str()));
    return &Program;
}

void FOpenGLRenderBackend::BindMaterialParameters(FMaterialProgram& Program, const FMaterialInstance& Material, int32 FirstUnit)
{
    const FMaterialDefinition& Definition = *Material.GetDefinition();
    int32 Unit = FirstUnit;
    for (size_t I = 0; I < Definition.Parameters.size(); ++I)
    {
        const FMaterialParameterInfo& Info = Definition.Parameters[I];
        const GLint Loc = Program.ParameterLocations[I];
        if (Loc < 0)
            continue;
        switch (Info.Type)
        {
        case EMaterialParameterType::Scalar:
        {
            float V = Info.ScalarDefault;
            Material.GetScalarParameterValue(Info.Name, V);
            glUniform1f(Loc, V);
            break;
        }
        case EMaterialParameterType::Vector:
        {
            FLinearColor V = Info.VectorDefault;
            Material.GetVectorParameterValue(Info.Name, V);
            glUniform4f(Loc, V.R, V.G, V.B, V.A);
            break;
        }
        case EMaterialParameterType::Texture:
        {
            FTextureHandle T;
            Material.GetTextureParameterValue(Info.Name, T);
            glActiveTexture(GL_TEXTURE0 + Unit);
            glBindTexture(GL_TEXTURE_2D, ResolveTexture(T, Info.TextureDefault));
            glUniform1i(Loc, Unit);
            ++Unit;
            break;
        }
        }
    }
    glActiveTexture(GL_TEXTURE0);
}

void FOpenGLRenderBackend::CollectGarbage(const FRenderScene& Scene)
{
    for (auto It = Meshes.begin(); It != Meshes.end();)
    {
        if (It->second.Source.expired())
        {
            It->second.Release();
            It = Meshes.erase(It);
        }
        else
            ++It;
    }
    for (auto It = PrimitiveBuffers.begin(); It != PrimitiveBuffers.end();)
    {
        if (!Scene.FindPrimitive(It->first))
        {
            It->second.Release();
            It = PrimitiveBuffers.erase(It);
        }
        else
            ++It;
    }
}

// ---- Scene drawing ----------------------------------------------------------------------------

FOpenGLRenderBackend::FViewState FOpenGLRenderBackend::MakeViewState(const FRenderViewRecord& ViewRecord,
                                                                     const FRenderScene& Scene, double Time, bool bFlipY) const
{
    FViewState State;
    State.Scene = &Scene;
    State.Time = Time;
    State.bFlipY = bFlipY;
    State.CameraPosition = ViewRecord.View.Location;
    FMatrix Fix = FMatrix::Identity;
    if (bFlipY)
        Fix.M[1][1] = -1.0;   // render targets store the picture top row first, as textures do
    if (!bClipControl)
    {
        // Clip depth 0..1 to OpenGL's -1..1: z' = 2z - w.
        Fix.M[2][2] = 2.0;
        Fix.M[3][2] = -1.0;
        Fix.M[3][3] = 1.0;
        if (bFlipY)
            Fix.M[1][1] = -1.0;
    }
    State.ViewProjection = ViewRecord.Matrices.ViewProjection * Fix;
    if (ViewRecord.View.bUseClipPlane)
    {
        const FVector N = ViewRecord.View.ClipPlaneNormal.GetSafeNormal();
        State.bClipPlane = true;
        State.ClipPlane = {float(N.X), float(N.Y), float(N.Z), float(-(N | ViewRecord.View.ClipPlanePoint))};
    }
    return State;
}

void FOpenGLRenderBackend::PickLights(FViewState& View) const
{
    // Directional lights first (the shadowed one at index 0), then the nearest points and spots.
    struct FPicked
    {
        const FLightDesc* Light;
        double Order;
    };
    std::vector<FPicked> Picked;
    View.SunDirection = FVector(0.0, 0.0, 1.0);
    bool bHaveSun = false;
    View.Scene->GetLights().ForEach([&](FLightHandle, const FLightDesc& L) {
        if (!L.bVisible || L.Intensity <= 0.0f)
            return;
        if (L.Type == ELightType::Directional)
        {
            if (L.bAtmosphereSunLight || !bHaveSun)
            {
                View.SunDirection = -L.Direction.GetSafeNormal();
                bHaveSun = true;
            }
            Picked.push_back({&L, &L == View.ShadowLight ? -2.0 : -1.0});
        }
        else
        {
            const double D = (L.Location - View.CameraPosition).Size() - L.AttenuationRadius;
            Picked.push_back({&L, std::max(D, 0.0)});
        }
    });
    std::stable_sort(Picked.begin(), Picked.end(), [](const FPicked& A, const FPicked& B) { return A.Order < B.Order; });
    const int32 N = std::min<int32>(static_cast<int32>(Picked.size()), GLShaderSources::MaxLights);
    View.Options.NumDirectionalLights = 0;
    View.Options.NumLocalLights = 0;
    View.LocalLights.clear();
    for (const FPicked& P : Picked)
        if (P.Light->Type != ELightType::Directional)
            View.LocalLights.push_back(P.Light);
    for (int32 I = 0; I < N; ++I)
    {
        const FLightDesc& L = *Picked[I].Light;
        if (L.Type == ELightType::Directional)
            ++View.Options.NumDirectionalLights;
        else
            ++View.Options.NumLocalLights;
        FillLightSlot(View.LightPosition + I * 4, View.LightDirection + I * 4, View.LightColor + I * 4, View.LightSpot + I * 4, L);
    }
    View.FirstLocalSlot = View.Options.NumDirectionalLights;
    View.bPerDrawLights = static_cast<int32>(View.LocalLights.size()) > View.Options.NumLocalLights;
    View.Options.bShadow = View.ShadowLight && View.Options.NumDirectionalLights > 0 && Picked[0].Light == View.ShadowLight;
    View.Options.bFog = View.Scene->GetHeightFog().bEnabled;
    View.Options.bAmbient = View.Scene->GetSky().bSkyLight;
}

void FOpenGLRenderBackend::FillLightSlot(float* Pos, float* Dir, float* Col, float* Spot, const FLightDesc& L)
{
    {
        const FVector D = L.Direction.GetSafeNormal();
        Pos[0] = float(L.Location.X);
        Pos[1] = float(L.Location.Y);
        Pos[2] = float(L.Location.Z);
        Pos[3] = 1.0f;
        Dir[0] = float(D.X);
        Dir[1] = float(D.Y);
        Dir[2] = float(D.Z);
        Dir[3] = L.AttenuationRadius;
        Col[0] = L.Color.R * L.Intensity;
        Col[1] = L.Color.G * L.Intensity;
        Col[2] = L.Color.B * L.Intensity;
        Col[3] = L.bUseInverseSquaredFalloff ? -1.0f : std::max(L.LightFalloffExponent, 0.01f);
        if (L.Type == ELightType::Spot)
        {
            const float Outer = std::clamp(L.OuterConeAngle, 0.0f, 89.0f) * 3.14159265f / 180.0f;
            const float Inner = std::clamp(L.InnerConeAngle, 0.0f, L.OuterConeAngle) * 3.14159265f / 180.0f;
            Spot[0] = std::cos(Outer);
            Spot[1] = std::cos(Inner);
        }
        else
        {
            Spot[0] = -2.0f;   // every direction inside the "cone": the factor is 1
            Spot[1] = -1.0f;
        }
        Spot[2] = float(L.LightingChannels);
        Spot[3] = L.SourceRadius;
    }
}

void FOpenGLRenderBackend::PickItemLights(const FMeshDrawItem& Item, FMaterialProgram& Program, const FViewState& View) const
{
    // The local lights whose reach comes nearest the item's bounding sphere, nearest first.
    const int32 Slots = View.Options.NumLocalLights;
    std::array<std::pair<double, const FLightDesc*>, GLShaderSources::MaxLights> Best{};
    int32 Count = 0;
    for (const FLightDesc* L : View.LocalLights)
    {
        const double Gap = std::max((L->Location - Item.BoundsCentre).Size() - Item.BoundsRadius - L->AttenuationRadius, 0.0);
        if (Count == Slots && Gap >= Best[size_t(Count - 1)].first)
            continue;
        int32 At = Count < Slots ? Count++ : Count - 1;
        while (At > 0 && Best[size_t(At - 1)].first > Gap)
        {
            Best[size_t(At)] = Best[size_t(At - 1)];
            --At;
        }
        Best[size_t(At)] = {Gap, L};
    }
    bool bSame = true;
    for (int32 I = 0; I < Slots; ++I)
        bSame &= Program.UploadedLights[size_t(I)] == Best[size_t(I)].second;
    if (bSame)
        return;
    float Position[GLShaderSources::MaxLights * 4];
    float Direction[GLShaderSources::MaxLights * 4];
    float Colour[GLShaderSources::MaxLights * 4];
    float Spot[GLShaderSources::MaxLights * 4];
    for (int32 I = 0; I < Slots; ++I)
    {
        Program.UploadedLights[size_t(I)] = Best[size_t(I)].second;
        FillLightSlot(Position + I * 4, Direction + I * 4, Colour + I * 4, Spot + I * 4, *Best[size_t(I)].second);
    }
    const std::string First = "[" + std::to_string(View.FirstLocalSlot) + "]";
    glUniform4fv(Program.Program.Loc(("uLightPosition" + First).c_str()), Slots, Position);
    glUniform4fv(Program.Program.Loc(("uLightDirection" + First).c_str()), Slots, Direction);
    glUniform4fv(Program.Program.Loc(("uLightColor" + First).c_str()), Slots, Colour);
    glUniform4fv(Program.Program.Loc(("uLightSpot" + First).c_str()), Slots, Spot);
}

void FOpenGLRenderBackend::SetViewUniforms(FGLProgram& P, const FViewState& View, const FRenderScene& Scene)
{
    P.SetMatrix("uViewProjection", View.ViewProjection);
    P.Set3f("uCameraPosition", float(View.CameraPosition.X), float(View.CameraPosition.Y), float(View.CameraPosition.Z));
    P.Set1f("uTime", float(View.Time));
    P.Set4f("uClipPlane", View.ClipPlane[0], View.ClipPlane[1], View.ClipPlane[2], View.bClipPlane ? View.ClipPlane[3] : 1.0f);

    glUniform4fv(P.Loc("uLightPosition"), GLShaderSources::MaxLights, View.LightPosition);
    glUniform4fv(P.Loc("uLightDirection"), GLShaderSources::MaxLights, View.LightDirection);
    glUniform4fv(P.Loc("uLightColor"), GLShaderSources::MaxLights, View.LightColor);
    glUniform4fv(P.Loc("uLightSpot"), GLShaderSources::MaxLights, View.LightSpot);
    glActiveTexture(GL_TEXTURE0 + ShadowTextureUnit);
    glBindTexture(GL_TEXTURE_2D, View.Options.bShadow ? ShadowMap : ShadowPlaceholder);
    glActiveTexture(GL_TEXTURE0);
    P.Set1i("uShadowMap", ShadowTextureUnit);
    P.SetMatrix("uShadowMatrix", View.ShadowMatrix);
    P.Set1f("uShadowTexel", View.ShadowTexel);
    const FVector& SunDirection = View.SunDirection;

    const FSkyDesc& Sky = Scene.GetSky();
    if (Sky.bSkyLight)
    {
        P.SetColor3("uAmbientUpper", Sky.SkyLightColor * Sky.SkyLightIntensity);
        P.SetColor3("uAmbientLower", Sky.LowerHemisphereColor * Sky.SkyLightIntensity);
    }
    else
    {
        P.Set3f("uAmbientUpper", 0.0f, 0.0f, 0.0f);
        P.Set3f("uAmbientLower", 0.0f, 0.0f, 0.0f);
    }
    const FHeightFogDesc& Fog = Scene.GetHeightFog();
    P.Set4f("uFogA", Fog.FogDensity / 1000.0f, Fog.FogHeightFalloff / 1000.0f, Fog.FogHeight, std::clamp(Fog.FogMaxOpacity, 0.0f, 1.0f));
    P.Set4f("uFogB", Fog.StartDistance, Fog.FogCutoffDistance, Fog.bEnabled ? 1.0f : 0.0f,
            std::max(Fog.DirectionalInscatteringExponent, 1.0f));
    P.SetColor3("uFogColor", Fog.FogInscatteringColor);
    P.SetColor3("uFogDirectionalColor", Fog.DirectionalInscatteringColor);
    P.Set3f("uSunDirection", float(SunDirection.X), float(SunDirection.Y), float(SunDirection.Z));
}

void FOpenGLRenderBackend::DrawItem(const FMeshDrawItem& Item, FMaterialProgram& Program, const FViewState& View)
{
    const FPrimitiveSceneInfo& Info = *Item.Info;
    const FPrimitiveDesc& Desc = Info.Desc;
    const FMeshData& Mesh = *Desc.Mesh;
    const FMeshSection& Section = Mesh.Sections[Item.Section];
    GLuint Vao = 0;
    int32 Instances = 1;

    if (Desc.Kind == EPrimitiveKind::InstancedMesh)
    {
        FGLPrimitive& Buffers = PrimitiveBuffers[Item.Primitive];
        FGLMesh* GLMesh = GetMesh(Desc.Mesh);
        if (!GLMesh)
            return;
        if (!Buffers.InstanceVao || Buffers.InstanceMesh != &Mesh)
        {
            if (!Buffers.InstanceVao)
            {
                glGenVertexArrays(1, &Buffers.InstanceVao);
                glGenBuffers(1, &Buffers.InstanceVbo);
            }
            glBindVertexArray(Buffers.InstanceVao);
            SetupMeshAttributes(GLMesh->Vbo, GLMesh->Ibo);
            glBindBuffer(GL_ARRAY_BUFFER, Buffers.InstanceVbo);
            const GLsizei Stride = InstanceFloats * sizeof(float);
            for (GLuint A = 0; A < 3; ++A)
            {
                glEnableVertexAttribArray(AttribWorld0 + A);
                glVertexAttribPointer(AttribWorld0 + A, 4, GL_FLOAT, GL_FALSE, Stride, (void*)(uintptr_t(A * 4 * sizeof(float))));
                glVertexAttribDivisor(AttribWorld0 + A, 1);
            }
            glEnableVertexAttribArray(AttribCustom0);
            glVertexAttribPointer(AttribCustom0, 4, GL_FLOAT, GL_FALSE, Stride, (void*)(12 * sizeof(float)));
            glVertexAttribDivisor(AttribCustom0, 1);
            glEnableVertexAttribArray(AttribCustom1);
            glVertexAttribPointer(AttribCustom1, 2, GL_FLOAT, GL_FALSE, Stride, (void*)(16 * sizeof(float)));
            glVertexAttribDivisor(AttribCustom1, 1);
            Buffers.InstanceMesh = &Mesh;
            Buffers.InstanceRevision = 0;
        }
        if (Buffers.InstanceRevision != Info.InstanceRevision)
        {
            InstanceScratch.clear();
            InstanceScratch.reserve(Info.Instances.size() * InstanceFloats);
            for (const FMeshInstance& I : Info.Instances)
            {
                if (SceneDrawList::IsInstanceParked(I.Transform))
                    continue;
                float Cols[12];
                MatrixColumns(I.Transform * Desc.LocalToWorld, Cols);
                InstanceScratch.insert(InstanceScratch.end(), Cols, Cols + 12);
                InstanceScratch.insert(InstanceScratch.end(), I.CustomData, I.CustomData + 6);
            }
            glBindBuffer(GL_ARRAY_BUFFER, Buffers.InstanceVbo);
            glBufferData(GL_ARRAY_BUFFER, InstanceScratch.size() * sizeof(float), InstanceScratch.data(), GL_DYNAMIC_DRAW);
            Buffers.NumInstances = static_cast<int32>(InstanceScratch.size() / InstanceFloats);
            Buffers.InstanceRevision = Info.InstanceRevision;
        }
        Vao = Buffers.InstanceVao;
        Instances = Buffers.NumInstances;
    }
    else
    {
        if (Desc.Kind == EPrimitiveKind::DynamicMesh)
        {
            FGLPrimitive& Buffers = PrimitiveBuffers[Item.Primitive];
            if (!Buffers.Dynamic.Vao || Buffers.TopologyRevision != Info.TopologyRevision)
            {
                UploadMesh(Buffers.Dynamic, Mesh, GL_DYNAMIC_DRAW);
                Buffers.TopologyRevision = Info.TopologyRevision;
                Buffers.VertexRevision = Info.VertexRevision;
            }
            else if (Buffers.VertexRevision != Info.VertexRevision)
            {
                std::vector<FMeshVertex> Vertices;
                FillVertices(Mesh, Vertices);
                glBindBuffer(GL_ARRAY_BUFFER, Buffers.Dynamic.Vbo);
                glBufferData(GL_ARRAY_BUFFER, Vertices.size() * sizeof(FMeshVertex), Vertices.data(), GL_DYNAMIC_DRAW);
                Buffers.VertexRevision = Info.VertexRevision;
            }
            Vao = Buffers.Dynamic.Vao;
        }
        else
        {
            FGLMesh* GLMesh = GetMesh(Desc.Mesh);
            if (!GLMesh)
                return;
            Vao = GLMesh->Vao;
        }
        float Cols[12];
        MatrixColumns(Desc.LocalToWorld, Cols);
        glVertexAttrib4fv(AttribWorld0 + 0, Cols + 0);
        glVertexAttrib4fv(AttribWorld0 + 1, Cols + 4);
        glVertexAttrib4fv(AttribWorld0 + 2, Cols + 8);
        glVertexAttrib4f(AttribCustom0, 0.0f, 0.0f, 0.0f, 0.0f);
        glVertexAttrib4f(AttribCustom1, 0.0f, 0.0f, 0.0f, 0.0f);
        if (Desc.Kind == EPrimitiveKind::SkinnedMesh)
            UploadBonePalette(Info, Program);
    }
    if (Instances <= 0)
        return;

    const bool bMirrored = Desc.Kind == EPrimitiveKind::InstancedMesh ? false : Det3(Desc.LocalToWorld) < 0.0;
    glFrontFace((bMirrored != View.bFlipY) ? GL_CW : GL_CCW);
    glUniform1i(Program.Program.Loc("uPrimitiveChannels"), Desc.LightingChannels);
    glBindVertexArray(Vao);
    const void* Offset = reinterpret_cast<const void*>(uintptr_t(Section.FirstIndex) * sizeof(uint32));
    if (Desc.Kind == EPrimitiveKind::InstancedMesh)
        glDrawElementsInstanced(GL_TRIANGLES, GLsizei(Section.NumIndices), GL_UNSIGNED_INT, Offset, Instances);
    else
        glDrawElements(GL_TRIANGLES, GLsizei(Section.NumIndices), GL_UNSIGNED_INT, Offset);
    ++DrawCalls;
    Triangles += int64(Section.NumIndices / 3) * Instances;
}

void FOpenGLRenderBackend::UploadBonePalette(const FPrimitiveSceneInfo& Info, FMaterialProgram& Program)
{
    const GLint Location = Program.Program.Loc("uBones");
    if (Location < 0)
        return;
    const size_t Bones = Info.BonePalette.empty() ? size_t(MaxSkinBones) : Info.BonePalette.size();
    PaletteScratch.resize(Bones * 12);
    for (size_t B = 0; B < Bones; ++B)
        MatrixColumns(Info.BonePalette.empty() ? FMatrix::Identity : Info.BonePalette[B], &PaletteScratch[B * 12]);
    glUniform4fv(Location, GLsizei(Bones * 3), PaletteScratch.data());
    ++SkinnedDraws;
    SkinnedBones += static_cast<int32>(Info.BonePalette.size());
}

void FOpenGLRenderBackend::DrawView(const FRenderViewRecord& ViewRecord, const FViewState& View, GLuint Fbo, int32 Width,
                                    int32 Height, const FLinearColor& Clear)
{
    const FRenderScene& Scene = *View.Scene;
    const FSkyDesc& Sky = Scene.GetSky();
    glBindFramebuffer(GL_FRAMEBUFFER, Fbo);
    glViewport(0, 0, Width, Height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glClearColor(Clear.R, Clear.G, Clear.B, 1.0f);
    glClearDepth(0.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (Sky.bSkyAtmosphere)
    {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glUseProgram(SkyProgram.Id);
        // The sky program sees the picture as drawn: flip back for render targets.
        FMatrix Unflip = FMatrix::Identity;
        if (View.bFlipY)
            Unflip.M[1][1] = -1.0;
        SkyProgram.SetMatrix("uInvViewProjection", (ViewRecord.Matrices.ViewProjection * Unflip).Inverse());
        SkyProgram.Set3f("uCameraPosition", float(View.CameraPosition.X), float(View.CameraPosition.Y), float(View.CameraPosition.Z));
        SkyProgram.SetColor3("uZenithColor", Sky.ZenithColor);
        SkyProgram.SetColor3("uHorizonColor", Sky.HorizonColor);
        FVector SunDir(0.0, 0.0, 1.0);
        FLinearColor SunColor(0.0f, 0.0f, 0.0f, 1.0f);
        Scene.GetLights().ForEach([&](FLightHandle, const FLightDesc& L) {
            if (L.Type == ELightType::Directional && L.bAtmosphereSunLight && L.bVisible)
            {
                SunDir = -L.Direction.GetSafeNormal();
                SunColor = L.Color * std::min(L.Intensity, 20.0f) * 0.1f;
            }
        });
        SkyProgram.Set3f("uSunDirection", float(SunDir.X), float(SunDir.Y), float(SunDir.Z));
        SkyProgram.SetColor3("uSunColor", SunColor);
        DrawFullscreen();
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_GREATER);
    if (View.bClipPlane)
        glEnable(GL_CLIP_DISTANCE0);
    else
        glDisable(GL_CLIP_DISTANCE0);

    const FMaterialDefinition* CurrentDefinition = nullptr;
    const FMaterialInstance* CurrentMaterial = nullptr;
    uint32 CurrentRevision = 0;
    FMaterialProgram* Program = nullptr;
    EMeshDrawPass CurrentPass = EMeshDrawPass::Opaque;
    bool bFirst = true;
    bool bCurrentSkinned = false;
    for (const FMeshDrawItem& Item : ViewRecord.DrawList.Items)
    {
        if (bFirst || Item.Pass != CurrentPass)
        {
            CurrentPass = Item.Pass;
            bFirst = false;
            if (CurrentPass == EMeshDrawPass::Opaque)
            {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
                glDepthFunc(GL_GREATER);
            }
            else
            {
                glEnable(GL_BLEND);
                glDepthMask(GL_FALSE);
                glDepthFunc(CurrentPass == EMeshDrawPass::MeshOverlay ? GL_GEQUAL : GL_GREATER);
            }
            CurrentMaterial = nullptr;
        }
        const bool bSkinned = Item.Info->Desc.Kind == EPrimitiveKind::SkinnedMesh;
        if (Item.Definition != CurrentDefinition || bSkinned != bCurrentSkinned)
        {
            Program = GetMeshProgram(Item.Definition, false, View.Options, bSkinned);
            CurrentDefinition = Item.Definition;
            bCurrentSkinned = bSkinned;
            CurrentMaterial = nullptr;
            if (!Program)
                continue;
            glUseProgram(Program->Program.Id);
            SetViewUniforms(Program->Program, View, Scene);
            Program->UploadedLights.fill(nullptr);
            if (Item.Definition->bTwoSided)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
            if (Item.Definition->BlendMode == EMaterialBlendMode::Additive)
                glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        }
        if (!Program)
            continue;
        if (Item.Material.get() != CurrentMaterial || Item.Material->GetRevision() != CurrentRevision)
        {
            BindMaterialParameters(*Program, *Item.Material, 0);
            CurrentMaterial = Item.Material.get();
            CurrentRevision = Item.Material->GetRevision();
        }
        if (View.bPerDrawLights)
            PickItemLights(Item, *Program, View);
        DrawItem(Item, *Program, View);
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDisable(GL_CLIP_DISTANCE0);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
}

void FOpenGLRenderBackend::DrawCustomDepth(const FRenderViewRecord& ViewRecord, const FViewState& View, int32 Mode)
{
    CustomDepthTarget.Ensure(SceneTarget.Width, SceneTarget.Height, GL_RG32F, true);
    glBindFramebuffer(GL_FRAMEBUFFER, CustomDepthTarget.Fbo);
    glViewport(0, 0, CustomDepthTarget.Width, CustomDepthTarget.Height);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(0.0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (Mode <= 0 || ViewRecord.DrawList.CustomDepthPrimitives.empty())
        return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_GREATER);
    glDisable(GL_BLEND);
    for (const FMeshDrawItem& Item : ViewRecord.DrawList.Items)
    {
        if (Item.Pass == EMeshDrawPass::MeshOverlay || !Item.Info->Desc.bRenderCustomDepth)
            continue;
        FMaterialProgram* Program =
            GetMeshProgram(Item.Definition, true, View.Options, Item.Info->Desc.Kind == EPrimitiveKind::SkinnedMesh);
        if (!Program)
            continue;
        glUseProgram(Program->Program.Id);
        SetViewUniforms(Program->Program, View, *View.Scene);
        BindMaterialParameters(*Program, *Item.Material, 0);
        Program->Program.Set1f("uCustomStencil", Mode >= 3 ? float(Item.Info->Desc.CustomDepthStencilValue) : 0.0f);
        if (Item.Definition->bTwoSided)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        DrawItem(Item, *Program, View);
    }
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
}

void FOpenGLRenderBackend::DrawShadowMap(const FRenderViewRecord& ViewRecord, FViewState& View)
{
    const FRenderScene& Scene = *View.Scene;
    const FLightDesc* Sun = nullptr;
    Scene.GetLights().ForEach([&](FLightHandle, const FLightDesc& L) {
        if (L.Type == ELightType::Directional && L.bVisible && L.bCastShadows && L.Intensity > 0.0f &&
            (!Sun || (L.bAtmosphereSunLight && !Sun->bAtmosphereSunLight)))
            Sun = &L;
    });
    if (!Sun || ViewRecord.DrawList.ShadowCasters.empty())
        return;
    if (!ShadowFbo)
    {
        ShadowMapSize = ShadowMapResolution;
        glGenTextures(1, &ShadowMap);
        glBindTexture(GL_TEXTURE_2D, ShadowMap);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, ShadowMapSize, ShadowMapSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_GEQUAL);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &ShadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, ShadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, ShadowMap, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }

    // An orthographic box along the light around the camera, moved in whole texels so the
    // shadow edges do not crawl as the camera moves.
    const FVector Dir = Sun->Direction.GetSafeNormal();
    const FVector Up = std::abs(Dir.Z) > 0.99 ? FVector(1, 0, 0) : FVector(0, 0, 1);
    const FMatrix Axes = FMatrix::MakeLookAt(FVector(0, 0, 0), Dir, Up);
    const double Texel = 2.0 * ShadowHalfExtent / ShadowMapSize;
    FVector Centre = Axes.TransformPosition(View.CameraPosition);
    Centre.X = std::floor(Centre.X / Texel) * Texel;
    Centre.Y = std::floor(Centre.Y / Texel) * Texel;
    Centre = Axes.InverseTransformPosition(Centre);
    const FVector Eye = Centre - Dir * (ShadowDepthRange * 0.5);
    const FMatrix LightViewProjection = FMatrix::MakeLookAt(Eye, Eye + Dir, Up) *
                                        ViewMatrices::MakeOrtho(2.0 * ShadowHalfExtent, 2.0 * ShadowHalfExtent, 0.0, ShadowDepthRange);
    FMatrix Fix = FMatrix::Identity;
    if (!bClipControl)
    {
        Fix.M[2][2] = 2.0;
        Fix.M[3][2] = -1.0;
    }
    const FMatrix RasterMatrix = LightViewProjection * Fix;

    glBindFramebuffer(GL_FRAMEBUFFER, ShadowFbo);
    glViewport(0, 0, ShadowMapSize, ShadowMapSize);
    glDepthMask(GL_TRUE);
    glClearDepth(0.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_GREATER);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);   // planes and open meshes cast from both sides
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.5f, -2.0f);   // reversed depth: push casters away from the light

    FViewState ShadowView = View;
    ShadowView.bFlipY = false;
    const auto DefaultMaterial = SceneDrawList::GetDefaultMaterialInstance();
    for (FPrimitiveHandle Handle : ViewRecord.DrawList.ShadowCasters)
    {
        const FPrimitiveSceneInfo* Info = Scene.FindPrimitive(Handle);
        if (!Info || !Info->Desc.Mesh)
            continue;
        for (size_t S = 0; S < Info->Desc.Mesh->Sections.size(); ++S)
        {
            FMeshDrawItem Item;
            Item.Primitive = Handle;
            Item.Info = Info;
            Item.Section = static_cast<int32>(S);
            const size_t Slot = static_cast<size_t>(Info->Desc.Mesh->Sections[S].MaterialSlot);
            Item.Material = Slot < Info->Desc.Materials.size() && Info->Desc.Materials[Slot] ? Info->Desc.Materials[Slot]
                                                                                             : DefaultMaterial;
            Item.Definition = Item.Material->GetDefinition();
            if (Item.Definition->IsTranslucent())
                continue;
            FMaterialProgram* Program =
                GetMeshProgram(Item.Definition, true, View.Options, Info->Desc.Kind == EPrimitiveKind::SkinnedMesh);
            if (!Program)
                continue;
            glUseProgram(Program->Program.Id);
            Program->Program.SetMatrix("uViewProjection", RasterMatrix);
            Program->Program.Set4f("uClipPlane", 0.0f, 0.0f, 0.0f, 1.0f);
            Program->Program.Set1f("uTime", float(View.Time));
            BindMaterialParameters(*Program, *Item.Material, 0);
            DrawItem(Item, *Program, ShadowView);
        }
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);

    // Receivers look up x, y in 0..1 and the reversed depth as drawn.
    FMatrix ToTexture = FMatrix::Identity;
    ToTexture.M[0][0] = 0.5;
    ToTexture.M[1][1] = 0.5;
    ToTexture.M[3][0] = 0.5;
    ToTexture.M[3][1] = 0.5;
    View.ShadowLight = Sun;
    View.ShadowMatrix = LightViewProjection * ToTexture;
    View.ShadowTexel = static_cast<float>(Texel);
}

void FOpenGLRenderBackend::DrawFullscreen()
{
    glBindVertexArray(EmptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++DrawCalls;
}

// ---- Post-process -----------------------------------------------------------------------------

void FOpenGLRenderBackend::DrawPostMaterial(FMaterialProgram& Program, const FWeightedBlendable& Blendable, GLuint SceneColor,
                                            const FRenderViewRecord& ViewRecord, double Time)
{
    glUseProgram(Program.Program.Id);
    FGLProgram& P = Program.Program;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, SceneColor);
    P.Set1i("uSceneColor", 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, SceneTarget.Depth);
    P.Set1i("uSceneDepth", 1);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, CustomDepthTarget.Color ? CustomDepthTarget.Color : DefaultTextures[1]);
    P.Set1i("uCustomDepth", 2);
    P.SetMatrix("uInvViewProjection", ViewRecord.Matrices.ViewProjection.Inverse());
    P.Set3f("uCameraPosition", float(ViewRecord.View.Location.X), float(ViewRecord.View.Location.Y),
            float(ViewRecord.View.Location.Z));
    P.Set1f("uTime", float(Time));
    P.Set1f("uBlendWeight", std::min(Blendable.Weight, 1.0f));
    BindMaterialParameters(Program, *Blendable.Material, 3);
    DrawFullscreen();
}

void FOpenGLRenderBackend::PostProcess(const FRenderViewRecord& ViewRecord, const FFinalPostProcessSettings& Post,
                                       int32 OutW, int32 OutH, double Time)
{
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    GLuint SceneColor = SceneTarget.Color;
    int32 Ping = 0;

    // Post-process materials on the HDR scene, each reading the previous result.
    bool bAnyAfterTonemap = false;
    for (const FWeightedBlendable& Blendable : Post.Blendables)
    {
        const FMaterialDefinition* Definition = Blendable.Material->GetDefinition();
        if (Definition->PostProcessStage == EPostProcessStage::AfterTonemapping)
        {
            bAnyAfterTonemap = true;
            continue;
        }
        FMaterialProgram* Program = GetPostProgram(Definition);
        if (!Program)
            continue;
        FGLTarget& Dest = PostTargets[Ping];
        Dest.Ensure(SceneTarget.Width, SceneTarget.Height, GL_RGBA16F, false);
        glBindFramebuffer(GL_FRAMEBUFFER, Dest.Fbo);
        glViewport(0, 0, Dest.Width, Dest.Height);
        DrawPostMaterial(*Program, Blendable, SceneColor, ViewRecord, Time);
        SceneColor = Dest.Color;
        Ping ^= 1;
    }

    // Bloom: bright parts at an eighth of the size (cheap on a software rasteriser), blurred,
    // added before tone mapping.
    const bool bBloom = Post.BloomIntensity > 0.0f;
    if (bBloom)
    {
        const int32 BW = std::max(SceneTarget.Width / 8, 1), BH = std::max(SceneTarget.Height / 8, 1);
        BloomTargets[0].Ensure(BW, BH, GL_RGBA16F, false);
        BloomTargets[1].Ensure(BW, BH, GL_RGBA16F, false);
        glViewport(0, 0, BW, BH);
        glBindFramebuffer(GL_FRAMEBUFFER, BloomTargets[0].Fbo);
        glUseProgram(BloomDownProgram.Id);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, SceneColor);
        BloomDownProgram.Set1i("uSource", 0);
        BloomDownProgram.Set2f("uTexel", 2.0f / SceneTarget.Width, 2.0f / SceneTarget.Height);
        BloomDownProgram.Set1f("uThreshold", Post.BloomThreshold);
        BloomDownProgram.Set1f("uExposure", Post.ExposureScale);
        DrawFullscreen();
        glUseProgram(BloomBlurProgram.Id);
        BloomBlurProgram.Set1i("uSource", 0);
        for (int32 Pass = 0; Pass < 2; ++Pass)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, BloomTargets[1 - Pass].Fbo);
            glBindTexture(GL_TEXTURE_2D, BloomTargets[Pass].Color);
            BloomBlurProgram.Set2f("uDirection", Pass == 0 ? 1.0f / BW : 0.0f, Pass == 0 ? 0.0f : 1.0f / BH);
            DrawFullscreen();
        }
    }

    // Tone mapping and grading into the display-encoded output, scaled to the output size.
    OutputTarget.Ensure(OutW, OutH, GL_SRGB8_ALPHA8, false);
    glBindFramebuffer(GL_FRAMEBUFFER, OutputTarget.Fbo);
    glViewport(0, 0, OutW, OutH);
    const auto IsOne = [](const FLinearColor& C) { return C.R * C.A == 1.0f && C.G * C.A == 1.0f && C.B * C.A == 1.0f; };
    const int32 Variant = (bBloom ? 1 : 0) | (IsOne(Post.ColorSaturation) ? 0 : 2) | (IsOne(Post.ColorContrast) ? 0 : 4) |
                          (Post.VignetteIntensity > 0.0f ? 8 : 0) |
                          (SceneTarget.Width == OutW && SceneTarget.Height == OutH ? 16 : 0) |
                          (Post.ExposureScale != 1.0f ? 32 : 0) | (IsOne(Post.ColorGain) ? 0 : 64);
    FGLProgram* Tonemap = GetTonemapProgram(Variant);
    if (!Tonemap)
        return;
    glUseProgram(Tonemap->Id);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, SceneColor);
    Tonemap->Set1i("uSceneColor", 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, bBloom ? BloomTargets[0].Color : DefaultTextures[1]);
    Tonemap->Set1i("uBloom", 1);
    Tonemap->Set1f("uBloomIntensity", Post.BloomIntensity);
    Tonemap->Set1f("uExposure", Post.ExposureScale);
    Tonemap->SetColor4("uSaturation", Post.ColorSaturation);
    Tonemap->SetColor4("uContrast", Post.ColorContrast);
    Tonemap->SetColor4("uGain", Post.ColorGain);
    Tonemap->Set1f("uVignette", std::clamp(Post.VignetteIntensity, 0.0f, 1.0f));
    glEnable(GL_FRAMEBUFFER_SRGB);
    DrawFullscreen();
    glDisable(GL_FRAMEBUFFER_SRGB);
    glActiveTexture(GL_TEXTURE0);

    // Materials that work on the finished picture: ping-pong through an 8-bit copy.
    if (bAnyAfterTonemap)
    {
        for (const FWeightedBlendable& Blendable : Post.Blendables)
        {
            const FMaterialDefinition* Definition = Blendable.Material->GetDefinition();
            if (Definition->PostProcessStage != EPostProcessStage::AfterTonemapping)
                continue;
            FMaterialProgram* Program = GetPostProgram(Definition);
            if (!Program)
                continue;
            FGLTarget& Copy = PostTargets[0];
            Copy.Ensure(OutW, OutH, GL_RGBA16F, false);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, OutputTarget.Fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, Copy.Fbo);
            glBlitFramebuffer(0, 0, OutW, OutH, 0, 0, OutW, OutH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, OutputTarget.Fbo);
            glViewport(0, 0, OutW, OutH);
            DrawPostMaterial(*Program, Blendable, Copy.Color, ViewRecord, Time);
        }
        glActiveTexture(GL_TEXTURE0);
    }
}

// ---- Overlays and read-back -------------------------------------------------------------------

void FOpenGLRenderBackend::DrawOverlays(const FOverlayDrawList& Overlays, int32 Width, int32 Height)
{
    if (Overlays.IsEmpty())
        return;
    const std::vector<FOverlayBatch>& Batches = Overlays.GetBatches();
    const std::vector<uint32>& Indices = Overlays.GetIndices();
    const std::vector<FOverlayVertex>& Vertices = Overlays.GetVertices();
    glBindFramebuffer(GL_FRAMEBUFFER, OutputTarget.Fbo);
    glViewport(0, 0, Width, Height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBindVertexArray(OverlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, OverlayVbo);
    glBufferData(GL_ARRAY_BUFFER, Vertices.size() * sizeof(FOverlayVertex), Vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, OverlayIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, Indices.size() * sizeof(uint32), Indices.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    FGLProgram* CurrentProgram = nullptr;
    for (const FOverlayBatch& Batch : Batches)
    {
        const FOverlayBatchKey& Key = Batch.Key;
        switch (Key.Blend)
        {
        case EOverlayBlend::Alpha: glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE); break;
        case EOverlayBlend::Additive: glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE); break;
        case EOverlayBlend::Premultiplied: glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE); break;
        }
        if (Key.bClip)
        {
            glEnable(GL_SCISSOR_TEST);
            // Scissor rectangles count from the bottom row.
            glScissor(Key.Clip.X, Height - (Key.Clip.Y + Key.Clip.Height), std::max(Key.Clip.Width, 0),
                      std::max(Key.Clip.Height, 0));
        }
        else
            glDisable(GL_SCISSOR_TEST);
        bool bLinear = false;
        const bool bTextured = Key.Texture.IsValid();
        const GLuint Texture = ResolveTexture(Key.Texture, EMaterialDefaultTexture::White, &bLinear);
        const int32 Variant = bTextured ? (1 | (bLinear ? 2 : 0) | (Key.bIgnoreTextureAlpha ? 4 : 0)) : 0;
        FGLProgram* Program = GetOverlayProgram(Variant);
        if (!Program)
            continue;
        if (Program != CurrentProgram)
        {
            glUseProgram(Program->Id);
            Program->Set2f("uTargetSize", float(Width), float(Height));
            Program->Set1i("uTexture", 0);
            CurrentProgram = Program;
        }
        glBindTexture(GL_TEXTURE_2D, Texture);
        glDrawElements(GL_TRIANGLES, GLsizei(Batch.NumIndices), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(uintptr_t(Batch.FirstIndex) * sizeof(uint32)));
        ++DrawCalls;
        Triangles += Batch.NumIndices / 3;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

FGLProgram* FOpenGLRenderBackend::GetTonemapProgram(int32 Variant)
{
    FGLProgram& Program = TonemapPrograms[Variant & 127];
    if (!Program.Id)
    {
        FString Source = "#version 330 core\n";
        const char* const Defines[] = {"BLOOM", "SATURATION", "CONTRAST", "VIGNETTE", "SAME_SIZE", "EXPOSURE", "GAIN"};
        for (int32 Bit = 0; Bit < 7; ++Bit)
            if (Variant & (1 << Bit))
                Source += Printf("#define %s 1\n", Defines[Bit]);
        Source += GLShaderSources::TonemapFragmentShader;
        Program.Id = LinkProgram(GLShaderSources::FullscreenVertexShader, Source, "Tonemap");
    }
    return Program.Id ? &Program : nullptr;
}

FGLProgram* FOpenGLRenderBackend::GetOverlayProgram(int32 Variant)
{
    FGLProgram& Program = OverlayPrograms[Variant & 7];
    if (!Program.Id)
    {
        FString Source = "#version 330 core\n";
        if (Variant & 1)
            Source += "#define HAS_TEXTURE 1\n";
        if (Variant & 2)
            Source += "#define ENCODE_TEXTURE 1\n";
        if (Variant & 4)
            Source += "#define IGNORE_TEXTURE_ALPHA 1\n";
        Source += GLShaderSources::OverlayFragmentShader;
        Program.Id = LinkProgram(GLShaderSources::OverlayVertexShader, Source, "Overlay");
    }
    return Program.Id ? &Program : nullptr;
}

void FOpenGLRenderBackend::ReadOutput(FImage& Out)
{
    const int32 W = OutputTarget.Width, H = OutputTarget.Height;
    Out = FImage(W, H);
    std::vector<uint8> Rows(size_t(W) * H * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, OutputTarget.Fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, W, H, GL_BGRA, GL_UNSIGNED_BYTE, Rows.data());
    // GL rows count from the bottom; pictures store the top row first.
    const size_t Pitch = size_t(W) * 4;
    for (int32 Y = 0; Y < H; ++Y)
        std::memcpy(&Out.Pixels[size_t(Y) * Pitch], &Rows[size_t(H - 1 - Y) * Pitch], Pitch);
}

// ---- Frame ------------------------------------------------------------------------------------

void FOpenGLRenderBackend::RenderFrame(const FRenderFrameInputs& Inputs, FRenderFrameRecord& Record)
{
    DrawCalls = 0;
    SkinnedDraws = 0;
    SkinnedBones = 0;
    Triangles = 0;
    const int32 Timer = static_cast<int32>(FrameCounter % 3);
    if (bTimerIssued[Timer])
    {
        GLuint64 Nanoseconds = 0;
        GLint Ready = 0;
        glGetQueryObjectiv(TimerQueries[Timer], GL_QUERY_RESULT_AVAILABLE, &Ready);
        if (Ready)
        {
            glGetQueryObjectui64v(TimerQueries[Timer], GL_QUERY_RESULT, &Nanoseconds);
            LastGpuMilliseconds = double(Nanoseconds) * 1e-6;
        }
    }
    glBeginQuery(GL_TIME_ELAPSED, TimerQueries[Timer]);
    bTimerIssued[Timer] = true;
    UploadTextures();
    const FRenderScene& Scene = *Inputs.Scene;
    if ((++FrameCounter % 60) == 0)
        CollectGarbage(Scene);
    const int32 OutW = std::max(Record.OutputWidth, 1), OutH = std::max(Record.OutputHeight, 1);
    const FLinearColor Background = Scene.GetSky().BackgroundColor;

    bool bDrewMain = false;
    for (const FRenderViewRecord& ViewRecord : Record.Views)
    {
        if (ViewRecord.bSceneCapture)
        {
            auto It = Textures.find(ViewRecord.Target);
            if (It == Textures.end() || !It->second.Target.Fbo)
                continue;
            FViewState View = MakeViewState(ViewRecord, Scene, Inputs.TimeSeconds, true);
            PickLights(View);
            DrawView(ViewRecord, View, It->second.Target.Fbo, It->second.Target.Width, It->second.Target.Height, Background);
            continue;
        }
        SceneTarget.Ensure(Record.SceneWidth, Record.SceneHeight, GL_RGBA16F, true);
        FViewState View = MakeViewState(ViewRecord, Scene, Inputs.TimeSeconds, false);
        DrawShadowMap(ViewRecord, View);
        PickLights(View);
        DrawView(ViewRecord, View, SceneTarget.Fbo, SceneTarget.Width, SceneTarget.Height, Background);
        // Cleared once after the last custom-depth primitive goes, then left alone.
        const bool bWantCustomDepth = Inputs.CustomDepthMode > 0 && !ViewRecord.DrawList.CustomDepthPrimitives.empty();
        if (bWantCustomDepth || bCustomDepthHasContent)
            DrawCustomDepth(ViewRecord, View, bWantCustomDepth ? Inputs.CustomDepthMode : 0);
        bCustomDepthHasContent = bWantCustomDepth;
        PostProcess(ViewRecord, ViewRecord.PostProcess, OutW, OutH, Inputs.TimeSeconds);
        bDrewMain = true;
    }
    if (!bDrewMain)
    {
        OutputTarget.Ensure(OutW, OutH, GL_SRGB8_ALPHA8, false);
        glBindFramebuffer(GL_FRAMEBUFFER, OutputTarget.Fbo);
        glViewport(0, 0, OutW, OutH);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (Inputs.OutSceneOnly)
        ReadOutput(*Inputs.OutSceneOnly);
    if (Inputs.Overlays)
        DrawOverlays(*Inputs.Overlays, OutW, OutH);
    if (Inputs.OutWithUI)
        ReadOutput(*Inputs.OutWithUI);

    if (!Window.NeedsOwnFramebuffer())
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, OutputTarget.Fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, OutW, OutH, 0, 0, OutW, OutH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glEndQuery(GL_TIME_ELAPSED);
    Record.Stats.DrawCalls = DrawCalls;
    Record.Stats.Triangles = Triangles;
    Record.Stats.SkinnedDraws = SkinnedDraws;
    Record.Stats.SkinnedBones = SkinnedBones;
    Record.Stats.GpuMilliseconds = LastGpuMilliseconds;
    // A GL error means a fault in this file; report the first few, then stay quiet.
    for (GLenum Error = glGetError(); Error != GL_NO_ERROR; Error = glGetError())
        if (ReportedGLErrors < 8 && ++ReportedGLErrors)
            UE_LOG(LogRender, Error, "OpenGL error 0x%04x in frame %llu", Error, (unsigned long long)FrameCounter);
}
}

std::unique_ptr<IRenderBackend> CreateOpenGLRenderBackend(bool bOffscreen, int32 Width, int32 Height, bool bFullscreen,
                                                          const FString& Title)
{
    auto Backend = std::make_unique<FOpenGLRenderBackend>();
    if (!Backend->Init(bOffscreen, Width, Height, bFullscreen, Title))
        return nullptr;
    return Backend;
}
