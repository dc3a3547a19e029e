// The OpenGL 3.3 core back end (through libepoxy). The only code of the engine that includes GL.
// A frame: upload changed textures, draw each scene capture into its render target, draw the main
// view into an HDR scene target at the screen percentage, run post-process materials, bloom and
// tone mapping into the display-encoded output target, read back the scene-only screenshot,
// draw the overlays, read back the finished screenshot, then copy the output to the window.
// A frame marked unread draws its scene captures only.
// Depth is reversed (near 1, far 0) with a float depth buffer; glClipControl gives 0..1 clip
// depth where the driver has it, otherwise the projection is remapped to -1..1.

#include "Render/OpenGL/GLRenderBackend.h"

#include "Render/DepthPrePass.h"
#include "Render/MaterialInstance.h"
#include "Render/MeshRegistry.h"
#include "Render/OverlayDrawList.h"
#include "Render/RenderLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
// A render target's texture, bound: one level, clamped, sampled with Filter.
void SetTargetSampling(GLint Filter)
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, Filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, Filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Only level 0 is ever allocated; a highest level of 0 keeps the texture complete whatever the
    // filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

// ---- Shaders ----------------------------------------------------------------------------------

// Marks a program that failed to link, or looks up its material parameters' uniforms; the program
// to use, or null.
FMaterialProgram* FinishMaterialProgram(FMaterialProgram& Program, const FMaterialDefinition& Definition)
{
    if (!Program.Program.Id)
    {
        // The failed entry stays in its cache, so later lookups return null instead of compiling
        // the same source every frame.
        Program.bFailed = true;
        return nullptr;
    }
    // Pushed in the order of Definition.Parameters, because BindMaterialParameters pairs the two
    // lists by index. A uniform the linker dropped gives -1 and still takes its place in the list.
    for (const FMaterialParameterInfo& Info : Definition.Parameters)
        Program.ParameterLocations.push_back(glGetUniformLocation(Program.Program.Id, ("P_" + Info.Name.ToString()).c_str()));
    return &Program;
}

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

// Weaves the mesh's separate streams into one array of vertices. Normals, UVs and colours count
// only when they are exactly as long as Positions; otherwise the whole mesh gets the fallback
// (normal +Z, UV 0, white). With 100 positions and 99 normals, all 100 vertices get +Z.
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
        // Stored in the byte order SetupMeshAttributes declares with GL_BGRA; the two must change
        // together.
        V.Color[0] = C.B;
        V.Color[1] = C.G;
        V.Color[2] = C.R;
        V.Color[3] = C.A;
    }
}

// Records the vertex layout in whichever vertex array is bound, so the caller binds its own first.
// UploadMesh uses it for a mesh's own array, and DrawItem for an instanced primitive's array that
// reads the shared mesh buffers.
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
    // Unlike GL_ARRAY_BUFFER, the index buffer binding belongs to the vertex array, so draws need
    // only bind that array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Ibo);
}

// Makes the GL objects on the first call and refills the same ones after that, so their names stay
// valid. Usage applies to the vertices; the indices go up as GL_STATIC_DRAW in either case.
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
    // Notes whether all normals are exactly equal, and the least distance of the vertices along
    // the first one. A flat quad at Z = 50 with normals (0, 0, 1) gives true and 50. An empty mesh
    // gives false and 1e300. Once the normals differ, the distance is still measured along the
    // first vertex's normal, so it describes a plane only together with bOneNormal.
    Out.bOneNormal = !Vertices.empty();
    Out.LeastAlongNormal = 1e300;
    if (Out.bOneNormal)
    {
        const float* N = Vertices[0].Normal;
        Out.OneNormal = FVector(N[0], N[1], N[2]);
        for (const FMeshVertex& V : Vertices)
        {
            Out.bOneNormal = Out.bOneNormal && V.Normal[0] == N[0] && V.Normal[1] == N[1] && V.Normal[2] == N[2];
            Out.LeastAlongNormal = std::min(Out.LeastAlongNormal, Out.OneNormal | FVector(V.Position[0], V.Position[1], V.Position[2]));
        }
    }
    if (Mesh.IsSkinned())
    {
        // Eight floats a vertex: four bone indices, then four weights. The stride is therefore 32
        // bytes and the weights start at byte 16. The indices travel as floats because the
        // attribute is declared GL_FLOAT.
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
    // Unbound so that a later bind of an index buffer does not change this mesh's vertex array.
    glBindVertexArray(0);
}

// Column C of the row-vector matrix M, as the shader's aWorldCol attributes want it.
void MatrixColumns(const FMatrix& M, float* Out12)
{
    // A translation of (10, 20, 30) sits in row 3 and lands in Out12[3], [7] and [11]. The fourth
    // column is left out: for an affine transform it is (0, 0, 0, 1).
    for (int32 C = 0; C < 3; ++C)
        for (int32 R = 0; R < 4; ++R)
            Out12[C * 4 + R] = static_cast<float>(M.M[R][C]);
}

// Determinant of the upper 3 x 3 part. It is negative when the transform mirrors, as a scale of
// (-1, 1, 1) does with -1, and DrawItem then swaps the winding of front faces.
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
}

GLuint LinkProgram(const FString& VertexSource, const FString& FragmentSource, const char* DebugName)
{
    const GLuint VS = CompileShader(GL_VERTEX_SHADER, VertexSource, DebugName);
    const GLuint FS = CompileShader(GL_FRAGMENT_SHADER, FragmentSource, DebugName);
    if (!VS || !FS)
    {
        // Either name may be 0 here, when that stage failed to compile; glDeleteShader ignores 0.
        glDeleteShader(VS);
        glDeleteShader(FS);
        return 0;
    }
    const GLuint Program = glCreateProgram();
    glAttachShader(Program, VS);
    glAttachShader(Program, FS);
    // An attribute binding takes effect at the next link, so it has to come before glLinkProgram.
    glBindAttribLocation(Program, AttribPosition, "aPosition");
    glLinkProgram(Program);
    // Attached shaders are only marked by this and go away with the program, so they need no
    // tracking after the link.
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

// ---- Targets ----------------------------------------------------------------------------------

void FGLTarget::Release()
{
    // The reset at the end clears the names and the size too, so a second Release does nothing and
    // the next Ensure makes everything again.
    if (Fbo)
        glDeleteFramebuffers(1, &Fbo);
    if (Color)
        glDeleteTextures(1, &Color);
    if (Depth)
        glDeleteTextures(1, &Depth);
    *this = FGLTarget();
}

// (Re)creates at the size when it differs. ColorFormat GL_RGBA16F, GL_RGBA8, GL_RG32F...
void FGLTarget::Ensure(int32 W, int32 H, GLenum ColorFormat, bool bWithDepth)
{
    // A texture of zero width or height would leave the framebuffer incomplete, as with a
    // minimised window.
    W = std::max(W, 1);
    H = std::max(H, 1);
    // Only the size is compared, so one target must be asked for with the same format and depth
    // choice each time. A target that needs depth later gets it from EnsureDepth.
    if (Fbo && Width == W && Height == H)
        return;
    Release();
    Width = W;
    Height = H;
    glGenFramebuffers(1, &Fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, Fbo);
    glGenTextures(1, &Color);
    glBindTexture(GL_TEXTURE_2D, Color);
    // No pixels are passed, but glTexImage2D still checks that the format and type suit the
    // internal format.
    const GLenum Format = ColorFormat == GL_RG32F ? GL_RG : GL_RGBA;
    const GLenum Type = (ColorFormat == GL_RGBA8 || ColorFormat == GL_SRGB8_ALPHA8) ? GL_UNSIGNED_BYTE : GL_FLOAT;
    glTexImage2D(GL_TEXTURE_2D, 0, ColorFormat, W, H, 0, Format, Type, nullptr);
    // Linear filtering would mix the values of neighbouring texels, so RG32F is read texel by
    // texel.
    SetTargetSampling(ColorFormat == GL_RG32F ? GL_NEAREST : GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, Color, 0);
    // EnsureDepth checks the framebuffer itself once depth is attached, so the check here is for
    // targets with colour alone.
    if (bWithDepth)
        EnsureDepth();
    else if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        UE_LOG(LogRender, Error, "Render target %dx%d is incomplete", W, H);
}

void FGLTarget::EnsureDepth()
{
    // Does nothing when depth is already there, which lets RenderFrame call it for each scene
    // capture in every frame.
    if (!Fbo || Depth)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, Fbo);
    glGenTextures(1, &Depth);
    glBindTexture(GL_TEXTURE_2D, Depth);
    // With stencil: the colour pass after the depth pre-pass marks the pixels it has shaded.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH32F_STENCIL8, Width, Height, 0, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV,
                 nullptr);
    SetTargetSampling(GL_NEAREST);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, Depth, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        UE_LOG(LogRender, Error, "Render target %dx%d is incomplete", Width, Height);
}

// ---- Set-up ---------------------------------------------------------------------------------

bool FOpenGLRenderBackend::Init(bool bOffscreen, int32 Width, int32 Height, bool bFullscreen, const FString& Title)
{
    if (!Window.Create(bOffscreen, Width, Height, bFullscreen, Title))
        return false;
    bClipControl = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    // Depth 0 is the far end, where a float has its finest steps; mapping through -1..1 would lose
    // them. MakeViewState reads bClipControl to decide whether the projection must be remapped.
    if (bClipControl)
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    // A core profile refuses to draw without a bound vertex array. This one has no attributes and
    // serves DrawFullscreen.
    glGenVertexArrays(1, &EmptyVao);
    // What a mesh vertex stage may hand its fragment stage: the material's parameters go flat as far
    // as this allows.
    GLint Varyings = 0, VertexOutputs = 0, FragmentInputs = 0;
    glGetIntegerv(GL_MAX_VARYING_COMPONENTS, &Varyings);
    glGetIntegerv(GL_MAX_VERTEX_OUTPUT_COMPONENTS, &VertexOutputs);
    glGetIntegerv(GL_MAX_FRAGMENT_INPUT_COMPONENTS, &FragmentInputs);
    // Whatever passes between the stages must fit all three limits, so the smallest rules: 128, 64
    // and 60 give 60.
    MaxVaryingComponents = std::min({Varyings, VertexOutputs, FragmentInputs});

    // ResolveTexture picks among these by the value of EMaterialDefaultTexture, so their order
    // must follow that enum.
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
    // Depth 0 is the far end, and the GL_GEQUAL comparison passes for any reference from 0 up, so
    // a lookup in this texture finds nothing in shadow: 0.4 >= 0 gives fully lit.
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
    ExposureProgram.Id = LinkProgram(FullscreenVS, GLShaderSources::ExposureFragmentShader, "Exposure");
    FadeProgram.Id = LinkProgram(FullscreenVS, GLShaderSources::FadeFragmentShader, "Fade");
    CellSceneUpscaleProgram.Id = LinkProgram(FullscreenVS, GLShaderSources::CellSceneUpscaleFragmentShader, "CellSceneUpscale");
    // Asking for variant 0 of the tone map and overlay programs builds them now, so that a broken
    // one stops start-up and not the first frame.
    if (!SkyProgram.Id || !CellSceneUpscaleProgram.Id || !GetTonemapProgram(0) || !BloomDownProgram.Id || !BloomBlurProgram.Id ||
        !ExposureProgram.Id || !FadeProgram.Id || !GetOverlayProgram(0))
    {
        UE_LOG(LogRender, Error, "The renderer's own shaders failed to build");
        // The window and its context still exist at this point, which the deletes in Shutdown
        // need.
        Shutdown();
        return false;
    }

    glGenQueries(3, TimerQueries);
    const char* RendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // These are Mesa's software rasterisers. For them DrawItem hands the commands over in batches
    // within a frame (HandOverEarly).
    bSoftwareRasteriser = RendererName && (std::strstr(RendererName, "llvmpipe") || std::strstr(RendererName, "softpipe"));
    glGenVertexArrays(1, &OverlayVao);
    glGenBuffers(1, &OverlayVbo);
    glGenBuffers(1, &OverlayIbo);
    // The attribute layout and the index buffer are stored in this vertex array, so both are set
    // while it is bound, and the vertex buffer is bound before the pointers that refer to it.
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

void FOpenGLRenderBackend::Present()
{
    Window.Present();
    // For an offscreen window fences do the holding back: each call waits for the fence the
    // previous call left, then leaves one for the frame just sent. Without this the CPU could
    // queue frames faster than they are drawn.
    if (!Window.IsCreated() || !Window.IsOffscreen())
        return;
    // One frame may stay in flight, as behind a double-buffered swap.
    if (PresentedFrame)
    {
        constexpr GLuint64 TenSeconds = 10000000000ull;
        // The flush bit makes sure the fence itself has been sent, or the wait could run to its
        // limit for nothing. After a time-out the fence is dropped all the same and the frame goes
        // on.
        if (glClientWaitSync(PresentedFrame, GL_SYNC_FLUSH_COMMANDS_BIT, TenSeconds) == GL_TIMEOUT_EXPIRED)
            UE_LOG(LogRender, Warning, "The previous offscreen frame took over ten seconds; not waiting longer");
        glDeleteSync(PresentedFrame);
    }
    PresentedFrame = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void FOpenGLRenderBackend::ReleaseMaterialPrograms()
{
    // An entry whose link failed has id 0 and nothing to delete. Clearing the map forgets the
    // failure as well, so the material is tried again at its next use.
    for (auto& [Key, Program] : MeshPrograms)
        if (Program.Program.Id)
            glDeleteProgram(Program.Program.Id);
    MeshPrograms.clear();
    // Depth programs share their GL program by vertex source: delete each once.
    for (auto& [Source, Id] : DepthProgramsBySource)
        if (Id)
            glDeleteProgram(Id);
    DepthProgramsBySource.clear();
    DepthPrograms.clear();
    for (auto& [Key, Program] : PostPrograms)
        if (Program.Program.Id)
            glDeleteProgram(Program.Program.Id);
    PostPrograms.clear();
}

// Returns how many objects were let go. Depth programs are counted by distinct vertex source,
// since several materials can share one; the shadow map and its framebuffer count as one.
int32 FOpenGLRenderBackend::ReleaseSceneResources()
{
    if (!Window.IsCreated())
        return 0;
    // The old world's own textures (render targets, pictures made in code) go before the next
    // scene loads; kept to the next frame's uploads, the driver would hold them through the load.
    ReleaseDestroyedTextures();
    // Every material program goes: the next scene links again the ones it draws with, so a
    // travelled scene holds what the same scene started on its own holds (the driver keeps each
    // program's compiled variants until the program is deleted).
    int32 Released = int32(MeshPrograms.size() + DepthProgramsBySource.size() + PostPrograms.size());
    ReleaseMaterialPrograms();
    // The old scene's meshes and primitives are gone: the next frame frees their buffers before it
    // makes the next scene's, rather than the sweep every 60 frames up to a second into it.
    bSweepAtNextFrame = true;
    // So do the targets only some scenes draw into (custom depth, post materials, bloom, the cell
    // passes): each is cleared or drawn whole before it is read, and made again at its first use.
    // The scene and output targets every frame draws into stay, and so does the exposure history.
    for (FGLTarget* Target : {&CustomDepthTarget, &PostTargets[0], &PostTargets[1], &BloomTargets[0], &BloomTargets[1],
                              &CellTarget, &CellColourTarget, &CellSceneTarget})
        if (Target->Fbo)
        {
            Target->Release();
            ++Released;
        }
    // The tone map's variants follow each scene's post settings; kept, a scene would hold every
    // variant the scenes before it used (about 1 MB each in the driver).
    for (FGLProgram& Program : TonemapPrograms)
        if (Program.Id)
        {
            // The slot gets an empty program in place of the deleted one, so neither Shutdown nor
            // a second call here deletes the same id twice.
            glDeleteProgram(Program.Id);
            Program = FGLProgram();
            ++Released;
        }
    // And the sun's shadow map (16 MB at 2048 x 2048), which a scene without a shadowing sun never
    // makes: it is cleared before each draw into it.
    if (ShadowFbo)
    {
        glDeleteFramebuffers(1, &ShadowFbo);
        glDeleteTextures(1, &ShadowMap);
        // Zeroed together: ShadowFbo is what the test above reads, and Shutdown tests each of the
        // two before deleting it.
        ShadowFbo = ShadowMap = 0;
        ++Released;
    }
    return Released;
}

void FOpenGLRenderBackend::Shutdown()
{
    // Deleting GL objects needs the context, so nothing is tried without a window, and
    // Window.Destroy comes last.
    if (!Window.IsCreated())
        return;
    if (PresentedFrame)
    {
        glDeleteSync(PresentedFrame);
        PresentedFrame = nullptr;
    }
    for (GLsync Fence : EarlyBatches)
        glDeleteSync(Fence);
    EarlyBatches.clear();
    for (auto& [Handle, Texture] : Textures)
    {
        // A render target's Id is the same GL texture as its Target.Color (see
        // EnsureTargetColour), so exactly one of the two may delete it.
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
    ReleaseMaterialPrograms();
    for (FGLProgram* P : {&SkyProgram, &BloomDownProgram, &BloomBlurProgram, &ExposureProgram, &FadeProgram,
                          &CellSceneUpscaleProgram})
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
    for (FGLTarget* T : {&SceneTarget, &CustomDepthTarget, &PostTargets[0], &PostTargets[1], &CellTarget, &CellColourTarget,
                         &CellSceneTarget, &OutputTarget, &BloomTargets[0], &BloomTargets[1],
                         &ExposureTargets[0], &ExposureTargets[1]})
        T->Release();
    // The exposure targets have just gone, so the next adaptation must not start from what they
    // held.
    bExposureHistory = false;
    glDeleteTextures(3, DefaultTextures);
    glDeleteTextures(1, &ShadowPlaceholder);
    glDeleteQueries(3, TimerQueries);
    if (!PrePassQueries.empty())
        glDeleteQueries(GLsizei(PrePassQueries.size()), PrePassQueries.data());
    PrePassQueries.clear();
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

void FOpenGLRenderBackend::UploadTexture(const FTextureRegistry::FPendingUpload& Pending)
{
    // The entry is made the first time a handle is seen. The cases are then taken in order: a
    // render target records its description only, a deferred texture waits to be sampled, a full
    // upload replaces every mip, and a partial one patches regions of storage that exists.
    FGLTexture& Texture = Textures[Pending.Handle];
    const FTextureDesc& Desc = *Pending.Desc;
    if (Desc.bRenderTarget)
    {
        // No storage yet: its colour comes when a capture draws into it or something samples it
        // (EnsureTargetColour), its depth with the first capture. A mirror out of reach holds nothing.
        Texture.Desc = Desc;
        return;
    }
    if (Pending.bOnFirstDraw)
    {
        // No driver storage until something samples it (ResolveTexture).
        if (Texture.Id)
            glDeleteTextures(1, &Texture.Id);
        // An older picture is dropped here. With bAwaitingDraw set, UploadForFirstDraw asks the
        // registry for the pixels when they are needed, and they come back through this function.
        Texture.Id = 0;
        Texture.Desc = Desc;
        Texture.bAwaitingDraw = true;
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
        // The pixels are four bytes each in rows without padding; the row length is reset in case
        // other code left one set.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        const GLenum Internal = Desc.bSRGB ? GL_SRGB8_ALPHA8 : GL_RGBA8;
        const int32 NumMips = static_cast<int32>(Pending.Mips->size());
        // The chain's length first: told of one level only, the driver stores mip 0 on its
        // own and keeps that copy beside the full chain the next level makes it allocate.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, std::max(NumMips - 1, 0));
        for (int32 Mip = 0; Mip < NumMips; ++Mip)
        {
            const FTextureMip& Level = (*Pending.Mips)[Mip];
            glTexImage2D(GL_TEXTURE_2D, Mip, Internal, Level.Width, Level.Height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         Level.Pixels.data());
        }
        const bool bMips = NumMips > 1;
        GLint MinFilter = GL_LINEAR, MagFilter = GL_LINEAR;
        // A filter between mips is chosen only when there is more than one level. A filter value
        // not listed here keeps plain linear for both directions.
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
    // Regions can only patch existing storage, so a texture that has none yet, such as one
    // awaiting its first draw, passes by. The sampling state and description set by the last full
    // upload stay.
    if (Texture.Id && !Pending.bFull)
    {
        glBindTexture(GL_TEXTURE_2D, Texture.Id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        for (const FTextureRegionUpdate& Region : *Pending.Regions)
            glTexSubImage2D(GL_TEXTURE_2D, Region.Mip, Region.X, Region.Y, Region.Width, Region.Height, GL_BGRA,
                            GL_UNSIGNED_BYTE, Region.Pixels.data());
    }
}

void FOpenGLRenderBackend::UploadTextures()
{
    // The final false lets the registry drop its CPU pixels, since the driver now holds them; the
    // null back end passes true to keep them.
    FTextureRegistry::Get().ProcessChanges(
        [this](const FTextureRegistry::FPendingUpload& Pending) { UploadTexture(Pending); },
        [this](FTextureHandle Handle) { ReleaseTexture(Handle); }, false);
}

void FOpenGLRenderBackend::ReleaseTexture(FTextureHandle Handle)
{
    auto It = Textures.find(Handle);
    if (It == Textures.end())
        return;
    if (It->second.Desc.bRenderTarget)
        It->second.Target.Release();
    else if (It->second.Id)
        glDeleteTextures(1, &It->second.Id);
    Textures.erase(It);
}

void FOpenGLRenderBackend::ReleaseDestroyedTextures()
{
    if (Window.IsCreated())
        FTextureRegistry::Get().ProcessReleases([this](FTextureHandle Handle) { ReleaseTexture(Handle); });
}

uint32 FOpenGLRenderBackend::GetNativeTexture(FTextureHandle Texture) const
{
    // An invalid or unknown handle gives 0, GL's name for no texture. Although the query is const,
    // it may upload a deferred texture, hence the casts below.
    const auto It = Texture.IsValid() ? Textures.find(Texture) : Textures.end();
    if (It == Textures.end())
        return 0u;
    // Whoever asks for the driver's texture is about to use it.
    const_cast<FOpenGLRenderBackend*>(this)->UploadForFirstDraw(Texture, const_cast<FGLTexture&>(It->second));
    return It->second.Id;
}

void FOpenGLRenderBackend::EnsureTargetColour(FGLTexture& Texture)
{
    // The framebuffer exists after the first call, so each render target is made and cleared here
    // once.
    if (!Texture.Desc.bRenderTarget || Texture.Target.Fbo)
        return;
    // Made in the middle of a draw when a material first samples it: the state the clear uses or
    // changes is put back as it was.
    GLint DrawFbo = 0, ReadFbo = 0, Bound = 0;
    GLfloat Clear[4] = {};
    GLboolean Mask[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &DrawFbo);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &ReadFbo);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &Bound);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, Clear);
    glGetBooleanv(GL_COLOR_WRITEMASK, Mask);
    const GLboolean bScissor = glIsEnabled(GL_SCISSOR_TEST);
    const GLboolean bDiscard = glIsEnabled(GL_RASTERIZER_DISCARD);

    const FTextureDesc& Desc = Texture.Desc;
    // Colour only: RenderFrame adds depth when a capture draws into the target, so one that is
    // merely sampled goes without.
    Texture.Target.Ensure(Desc.Width, Desc.Height, GL_RGBA16F, false);
    // The same GL texture under a second name, which lets ResolveTexture and GetNativeTexture
    // treat targets like other textures. Target stays its owner.
    Texture.Id = Texture.Target.Color;
    glBindFramebuffer(GL_FRAMEBUFFER, Texture.Target.Fbo);
    // glClear obeys the scissor box, the colour mask and rasteriser discard. State left by the
    // draw in progress could otherwise clear part of the picture, some of its channels, or
    // nothing.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_RASTERIZER_DISCARD);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(Desc.ClearColor.R, Desc.ClearColor.G, Desc.ClearColor.B, Desc.ClearColor.A);
    glClear(GL_COLOR_BUFFER_BIT);

    // Put back one by one, because the draw and read framebuffers may differ and GL_FRAMEBUFFER
    // sets both.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(DrawFbo));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(ReadFbo));
    // The binding was read from the active texture unit, and nothing since then has changed which
    // unit that is.
    glBindTexture(GL_TEXTURE_2D, GLuint(Bound));
    glClearColor(Clear[0], Clear[1], Clear[2], Clear[3]);
    glColorMask(Mask[0], Mask[1], Mask[2], Mask[3]);
    if (bScissor)
        glEnable(GL_SCISSOR_TEST);
    if (bDiscard)
        glEnable(GL_RASTERIZER_DISCARD);
}

void FOpenGLRenderBackend::UploadForFirstDraw(FTextureHandle Handle, FGLTexture& Texture)
{
    EnsureTargetColour(Texture);
    if (!Texture.bAwaitingDraw)
        return;
    // Cleared before asking, so a texture the registry has no pixels for is asked for once and not
    // at every draw.
    Texture.bAwaitingDraw = false;
    GLint Bound = 0;
    // UploadTexture leaves its texture bound to the active unit; the caller may be halfway through
    // setting up a draw, so its binding is put back afterwards.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &Bound);
    FTextureRegistry::Get().UploadForDraw(Handle, [this](const FTextureRegistry::FPendingUpload& Pending) {
        UploadTexture(Pending);
    });
    glBindTexture(GL_TEXTURE_2D, GLuint(Bound));
}

GLuint FOpenGLRenderBackend::ResolveTexture(FTextureHandle Handle, EMaterialDefaultTexture Default, bool* bOutLinear)
{
    if (bOutLinear)
        *bOutLinear = false;
    if (Handle.IsValid())
    {
        auto It = Textures.find(Handle);
        if (It != Textures.end())
            UploadForFirstDraw(Handle, It->second);
        if (It != Textures.end() && It->second.Id)
        {
            // The sampler decodes sRGB storage, and render targets hold linear floats, so both
            // read as linear values. Other textures and the defaults report false.
            if (bOutLinear)
                *bOutLinear = It->second.Desc.bSRGB || It->second.Desc.bRenderTarget;
            return It->second.Id;
        }
    }
    // Reached for an invalid handle, an unknown one, or a texture that still has no storage, so
    // the caller can bind the result without a test.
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
    FMeshRegistry& Registry = FMeshRegistry::Get();
    // A mesh that gave its arrays back after an earlier upload would read as empty. The registry
    // refills this same object, so UploadMesh finds the arrays in place.
    Registry.RestoreStreams(*Mesh);
    UploadMesh(Entry, *Mesh, GL_STATIC_DRAW);
    // Source is a weak reference: the cache does not keep a mesh alive, and CollectGarbage frees
    // its buffers once the last holder lets go.
    Entry.Source = Mesh;
    // The buffers hold it now; a mesh its builder can make again needs no CPU copy.
    Registry.GiveBackStreams(*Mesh);
    return &Entry;
}

// Null when the material cannot be drawn by depth alone: it is translucent, its depth depends on
// the material's body, or its program failed. DrawView asks again with the same arguments to learn
// whether an item could have been in the pre-pass.
FMaterialProgram* FOpenGLRenderBackend::GetDepthOnlyProgram(const FMaterialDefinition* Definition, bool bSkinned, bool bColourVertex)
{
    if (Definition->IsTranslucent() || Definition->DepthNeedsBody())
        return nullptr;
    // bColourVertex generates the vertex stage as the colour pass does. The colour pass then tests
    // with GL_EQUAL, so both must arrive at the same positions, and the two choices need separate
    // programs.
    const auto Key = std::make_tuple(Definition, bSkinned, bColourVertex);
    auto It = DepthPrograms.find(Key);
    if (It != DepthPrograms.end())
        return It->second.bFailed ? nullptr : &It->second;
    FMaterialProgram& Program = DepthPrograms[Key];
    // Most materials leave the vertex stage alone, so their depth programs are one and the same:
    // link each distinct vertex stage once (every linked program costs the driver its variants).
    // Without the material's body nothing reads its parameters flat: the vertex stage hands on none.
    const FString Vertex = GLShaderSources::MakeMeshVertexShader(*Definition, !bColourVertex, bSkinned);
    if (const auto Shared = DepthProgramsBySource.find(Vertex); Shared != DepthProgramsBySource.end())
        Program.Program.Id = Shared->second;
    else
    {
        const FString Name = Definition->Path.ToString() + " (depth)";
        Program.Program.Id = LinkProgram(Vertex, GLShaderSources::DepthOnlyFragmentShader, Name.c_str());
        // A failed link is stored as 0, so other materials with the same vertex stage fail at once
        // without another compile.
        DepthProgramsBySource.emplace(Vertex, Program.Program.Id);
    }
    // The vertex stage may read the material's parameters.
    return FinishMaterialProgram(Program, *Definition);
}

FMaterialProgram* FOpenGLRenderBackend::GetMeshProgram(const FMaterialDefinition* Definition, bool bCustomDepth,
                                                       const GLShaderSources::FMeshShaderOptions& Options, bool bSkinned)
{
    const bool bLit = !bCustomDepth && Definition->ShadingModel != EMaterialShadingModel::Unlit &&
                      Definition->ShadingModel != EMaterialShadingModel::Additive;
    // Depth-only and unlit programs do not depend on the lights; only fog matters for unlit.
    GLShaderSources::FMeshShaderOptions Used;
    // Options the program does not use stay at their defaults before the key is made, or the same
    // shader would be linked again for each set of lights. An unlit material thus has at most two
    // colour variants, with and without fog, for each kind of vertex stage.
    if (bLit)
        Used = Options;
    else if (!bCustomDepth)
        Used.bFog = Options.bFog;
    // Bit 20 tells the skinned variant apart, so the option key must stay below that bit.
    const auto Key = std::make_tuple(Definition, bCustomDepth, Used.Key() | (bSkinned ? 1u << 20 : 0u));
    auto It = MeshPrograms.find(Key);
    if (It != MeshPrograms.end())
        return It->second.bFailed ? nullptr : &It->second;
    FMaterialProgram& Program = MeshPrograms[Key];
    const FString Name = Definition->Path.ToString();
    Program.Program.Id =
        LinkProgram(GLShaderSources::MakeMeshVertexShader(*Definition, bCustomDepth, bSkinned, MaxVaryingComponents),
                    GLShaderSources::MakeMeshFragmentShader(*Definition, bCustomDepth, Used, MaxVaryingComponents), Name.c_str());
    return FinishMaterialProgram(Program, *Definition);
}

FMaterialProgram* FOpenGLRenderBackend::GetPostProgram(const FMaterialDefinition* Definition, GLShaderSources::EPostShader Kind,
                                                       uint32 Switches)
{
    const auto Key = std::make_tuple(Definition, Kind, Switches);
    auto It = PostPrograms.find(Key);
    if (It != PostPrograms.end())
        return It->second.bFailed ? nullptr : &It->second;
    FMaterialProgram& Program = PostPrograms[Key];
    // Indexed by EPostShader, so the order must follow that enum. The suffix only names the
    // variant in log messages.
    const char* const Suffix[] = {"", " (cells)", " (from cells)", " (cell colours)", " (expand)"};
    const FString Name = Definition->Path.ToString() + Suffix[static_cast<int32>(Kind)];
    Program.Program.Id = LinkProgram(GLShaderSources::FullscreenVertexShader,
                                     GLShaderSources::MakePostProcessFragmentShader(*Definition, Kind, Switches), Name.c_str());
    return FinishMaterialProgram(Program, *Definition);
}

void FOpenGLRenderBackend::BindMaterialParameters(FMaterialProgram& Program, const FMaterialInstance& Material, int32 FirstUnit)
{
    const FMaterialDefinition& Definition = *Material.GetDefinition();
    int32 Unit = FirstUnit;
    for (size_t I = 0; I < Definition.Parameters.size(); ++I)
    {
        const FMaterialParameterInfo& Info = Definition.Parameters[I];
        const GLint Loc = Program.ParameterLocations[I];
        // The program does not use this parameter. A texture skipped here takes no unit either: of
        // three textures with the second unused, the third gets FirstUnit + 1.
        if (Loc < 0)
            continue;
        switch (Info.Type)
        {
        case EMaterialParameterType::Scalar:
        {
            // Starts as the definition's default, which stands when the instance has no value of
            // its own.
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
            // The unit is made active before ResolveTexture, whose deferred upload saves and
            // restores the binding of the active unit only.
            glActiveTexture(GL_TEXTURE0 + Unit);
            const GLuint Id = ResolveTexture(T, Info.TextureDefault);
            glBindTexture(GL_TEXTURE_2D, Id);
            // The bias is stored in the texture object and not in the program, so it would outlast
            // this draw. The ids are collected for RenderFrame to set back to 0; one texture may
            // be listed several times, which only repeats the reset.
            if (TextureLodBias != 0.0f)
            {
                glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, TextureLodBias);
                BiasedTextures.push_back(Id);
            }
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
    // Runs from RenderFrame, where the context is current. A mesh goes when its last holder has
    // let go, and a primitive's own buffers go when the scene no longer knows the primitive.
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
    // Turning the picture over also reverses the winding of every triangle, which DrawItem allows
    // for through bFlipY.
    if (bFlipY)
        Fix.M[1][1] = -1.0;   // render targets store the picture top row first, as textures do
    if (!bClipControl)
    {
        // Clip depth 0..1 to OpenGL's -1..1: z' = 2z - w.
        Fix.M[2][2] = 2.0;
        // With row vectors, column 2 makes the new z: a near point with z = w gives 2w - w = w,
        // which is 1 after the divide, and a far point with z = 0 gives -w, which is -1.
        Fix.M[3][2] = -1.0;
        Fix.M[3][3] = 1.0;
        if (bFlipY)
            Fix.M[1][1] = -1.0;
    }
    State.ViewProjection = ViewRecord.Matrices.ViewProjection * Fix;
    if (ViewRecord.View.bUseClipPlane)
    {
        // The plane is stored so that the dot product with a position is its distance along the
        // normal. With normal (0, 0, 1) and a point at Z = 100 it is (0, 0, 1, -100): a vertex at
        // Z = 150 gets 50, and one at Z = 40 gets -60. GL cuts where a clip distance is negative.
        const FVector N = ViewRecord.View.ClipPlaneNormal.GetSafeNormal();
        State.bClipPlane = true;
        State.ClipPlane = {float(N.X), float(N.Y), float(N.Z), float(-(N | ViewRecord.View.ClipPlanePoint))};
    }
    return State;
}

void FOpenGLRenderBackend::SetViewUniforms(FGLProgram& P, const FViewState& View, const FRenderScene& Scene)
{
    P.SetMatrix("uViewProjection", View.ViewProjection);
    P.Set3f("uCameraPosition", float(View.CameraPosition.X), float(View.CameraPosition.Y), float(View.CameraPosition.Z));
    P.Set1f("uTime", float(View.Time));
    // Without a clip plane the constant term is 1, a positive distance everywhere as long as the
    // normal is zero.
    P.Set4f("uClipPlane", View.ClipPlane[0], View.ClipPlane[1], View.ClipPlane[2], View.bClipPlane ? View.ClipPlane[3] : 1.0f);

    glUniform4fv(P.Loc("uLightPosition"), GLShaderSources::MaxLights, View.LightPosition);
    glUniform4fv(P.Loc("uLightDirection"), GLShaderSources::MaxLights, View.LightDirection);
    glUniform4fv(P.Loc("uLightColor"), GLShaderSources::MaxLights, View.LightColor);
    glUniform4fv(P.Loc("uLightSpot"), GLShaderSources::MaxLights, View.LightSpot);
    P.Set1i("uNumLocalLights", View.Options.NumLocalLights);
    // Materials take their texture units from 0 up, so the shadow unit must lie beyond the last
    // one a material can use.
    glActiveTexture(GL_TEXTURE0 + ShadowTextureUnit);
    glBindTexture(GL_TEXTURE_2D, View.Options.bShadow ? ShadowMap : ShadowPlaceholder);
    glActiveTexture(GL_TEXTURE0);
    P.Set1i("uShadowMap", ShadowTextureUnit);
    P.SetMatrix("uShadowMatrix", View.ShadowMatrix);
    P.Set1f("uShadowTexel", View.ShadowTexel);
    const FVector& SunDirection = View.SunDirection;

    const FSkyDesc& Sky = Scene.GetSky();
    // A program keeps its uniforms from one draw to the next, so a scene without sky light has to
    // write zeros; leaving them out would keep the light of an earlier view.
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
    // Density and falloff are scaled down by a thousand for the shader: a density of 0.02 is sent
    // as 0.00002. The height stays in world units.
    P.Set4f("uFogA", Fog.FogDensity / 1000.0f, Fog.FogHeightFalloff / 1000.0f, Fog.FogHeight, std::clamp(Fog.FogMaxOpacity, 0.0f, 1.0f));
    P.Set4f("uFogB", Fog.StartDistance, Fog.FogCutoffDistance, Fog.bEnabled ? 1.0f : 0.0f,
            std::max(Fog.DirectionalInscatteringExponent, 1.0f));
    P.SetColor3("uFogColor", Fog.FogInscatteringColor);
    P.SetColor3("uFogDirectionalColor", Fog.DirectionalInscatteringColor);
    P.Set3f("uSunDirection", float(SunDirection.X), float(SunDirection.Y), float(SunDirection.Z));
}

// Draws one section of one primitive, bringing its buffers up to date first. The program must be
// in use, with its view and material uniforms set. Instanced primitives own a vertex array over
// the shared mesh buffers, dynamic ones own all their buffers, and the rest share what GetMesh
// returns.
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
        // The vertex array records which buffers it reads, so it is set up again when the
        // primitive changes its mesh.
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
            // One instance is three columns of four floats at bytes 0, 16 and 32, then six custom
            // floats at bytes 48 and 64. That makes 18 floats or 72 bytes, the size InstanceFloats
            // must have. A divisor of 1 moves these attributes on per instance instead of per
            // vertex.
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
            // Stands for nothing uploaded yet, so the comparison below fills the buffer for any
            // other revision.
            Buffers.InstanceRevision = 0;
        }
        if (Buffers.InstanceRevision != Info.InstanceRevision)
        {
            InstanceScratch.clear();
            InstanceScratch.reserve(Info.Instances.size() * InstanceFloats);
            for (const FMeshInstance& I : Info.Instances)
            {
                // Parked instances are left out of the buffer, so the count drawn can be smaller
                // than the scene's: 100 instances with 30 parked draw as 70.
                if (SceneDrawList::IsInstanceParked(I.Transform))
                    continue;
                float Cols[12];
                // With row vectors the instance's own transform comes first and the primitive's
                // second.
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
            // A new topology revision uploads everything, indices included. A new vertex revision
            // alone refills just the vertex buffer. The full upload sends the vertices too, so it
            // takes over both revisions.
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
                // Respecifying the whole buffer lets the driver give it fresh storage, so it need
                // not wait for draws that still read the old contents.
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
        // The vertex arrays of these meshes do not enable the per-instance attributes, so the
        // shader reads the constant values set here. They belong to the context and not to the
        // vertex array, so each draw has to set them.
        glVertexAttrib4fv(AttribWorld0 + 0, Cols + 0);
        glVertexAttrib4fv(AttribWorld0 + 1, Cols + 4);
        glVertexAttrib4fv(AttribWorld0 + 2, Cols + 8);
        glVertexAttrib4f(AttribCustom0, 0.0f, 0.0f, 0.0f, 0.0f);
        glVertexAttrib4f(AttribCustom1, 0.0f, 0.0f, 0.0f, 0.0f);
        if (Desc.Kind == EPrimitiveKind::SkinnedMesh)
            UploadBonePalette(Info, Program);
    }
    // Happens when every instance is parked: the buffer is up to date but there is nothing to
    // draw.
    if (Instances <= 0)
        return;

    // A mirroring transform turns front faces to the back, and so does the flipped picture of a
    // render target; when both apply they cancel out. One draw has one winding for all its
    // instances, so their transforms are not tested.
    const bool bMirrored = Desc.Kind == EPrimitiveKind::InstancedMesh ? false : Det3(Desc.LocalToWorld) < 0.0;
    glFrontFace((bMirrored != View.bFlipY) ? GL_CW : GL_CCW);
    glUniform1i(Program.Program.Loc("uPrimitiveChannels"), Desc.LightingChannels);
    // The third component of a light's uLightSpot entry carries its channel mask as a float. A
    // light on mask 2 reaches a primitive on mask 3, since 2 & 3 is 2, but not one on mask 1.
    // Programs without this uniform skip the work.
    if (const GLint Location = Program.Program.Loc("uDirectionalChannels"); Location >= 0)
    {
        float Channels[GLShaderSources::MaxLights] = {};
        for (int32 I = 0; I < View.Options.NumDirectionalLights; ++I)
            Channels[I] = (static_cast<int32>(View.LightSpot[I * 4 + 2]) & Desc.LightingChannels) != 0 ? 1.0f : 0.0f;
        glUniform1fv(Location, View.Options.NumDirectionalLights, Channels);
    }
    glBindVertexArray(Vao);
    // With an index buffer bound, the pointer argument is an offset in bytes: a first index of 300
    // becomes 1200.
    const void* Offset = reinterpret_cast<const void*>(uintptr_t(Section.FirstIndex) * sizeof(uint32));
    if (Desc.Kind == EPrimitiveKind::InstancedMesh)
        glDrawElementsInstanced(GL_TRIANGLES, GLsizei(Section.NumIndices), GL_UNSIGNED_INT, Offset, Instances);
    else
        glDrawElements(GL_TRIANGLES, GLsizei(Section.NumIndices), GL_UNSIGNED_INT, Offset);
    ++DrawCalls;
    // A section of 36 indices drawn 50 times counts as 12 * 50 = 600 triangles.
    Triangles += int64(Section.NumIndices / 3) * Instances;
    TrianglesSinceFlush += int64(Section.NumIndices / 3) * Instances;
    if (bSoftwareRasteriser && TrianglesSinceFlush >= SoftwareFlushTriangles)
        HandOverEarly();
}

// Flushes the commands so far, so that the rasteriser can start on them while the rest of the
// frame is still being recorded. Each flush leaves a fence, and finished fences are dropped first,
// without waiting. At MaxEarlyBatches unfinished ones it returns with the triangle count
// unchanged, so the next draw tries again.
void FOpenGLRenderBackend::HandOverEarly()
{
    std::erase_if(EarlyBatches, [](GLsync Fence) {
        GLint Status = GL_UNSIGNALED;
        glGetSynciv(Fence, GL_SYNC_STATUS, 1, nullptr, &Status);
        if (Status != GL_SIGNALED)
            return false;
        glDeleteSync(Fence);
        return true;
    });
    if (EarlyBatches.size() >= MaxEarlyBatches)
        return;
    EarlyBatches.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
    glFlush();
    TrianglesSinceFlush = 0;
}

void FOpenGLRenderBackend::UploadBonePalette(const FPrimitiveSceneInfo& Info, FMaterialProgram& Program)
{
    const GLint Location = Program.Program.Loc("uBones");
    if (Location < 0)
        return;
    // Without a palette every bone gets the identity, which draws the mesh in its rest pose.
    // Leaving the uniforms alone would show the pose of whichever mesh used the program before.
    const size_t Bones = Info.BonePalette.empty() ? size_t(MaxSkinBones) : Info.BonePalette.size();
    PaletteScratch.resize(Bones * 12);
    for (size_t B = 0; B < Bones; ++B)
        MatrixColumns(Info.BonePalette.empty() ? FMatrix::Identity : Info.BonePalette[B], &PaletteScratch[B * 12]);
    // Each bone is three columns of four floats, so 60 bones send 180 vectors made of 720 floats.
    glUniform4fv(Location, GLsizei(Bones * 3), PaletteScratch.data());
    ++SkinnedDraws;
    SkinnedBones += static_cast<int32>(Info.BonePalette.size());
}

// Draws one view's list in its own order: clear, sky, depth pre-pass, then the items. At cell size
// it is called twice for a view. AtCellSize draws the items not marked in FullSizeDraws;
// AtFullSize draws the marked ones over the scaled-up picture, so it neither clears nor draws the
// sky.
void FOpenGLRenderBackend::DrawView(const FRenderViewRecord& ViewRecord, const FViewState& View, GLuint Fbo, int32 Width,
                                    int32 Height, const FLinearColor& Clear, EViewDraws Draws,
                                    const std::vector<bool>* FullSizeDraws)
{
    const FRenderScene& Scene = *View.Scene;
    const FSkyDesc& Sky = Scene.GetSky();
    const bool bOver = Draws == EViewDraws::AtFullSize;
    const std::vector<FMeshDrawItem>& Items = ViewRecord.DrawList.Items;
    const auto Takes = [&](const FMeshDrawItem& Item) {
        if (Draws == EViewDraws::All || !FullSizeDraws)
            return true;
        // The index comes from the item's address, so Takes must be given a reference into the
        // list and never a copy. An index past the end of FullSizeDraws counts as not marked.
        const size_t Index = size_t(&Item - Items.data());
        return (Index < FullSizeDraws->size() && (*FullSizeDraws)[Index]) == bOver;
    };
    glBindFramebuffer(GL_FRAMEBUFFER, Fbo);
    glViewport(0, 0, Width, Height);
    // glClear obeys the scissor box and the write masks, so what an earlier pass left of them is
    // undone before it.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glClearColor(Clear.R, Clear.G, Clear.B, 1.0f);
    // Depth 0 is the farthest value, so with GL_GREATER any surface in front of the far plane
    // passes against a cleared pixel.
    glClearDepth(0.0);
    glClearStencil(0);
    glStencilMask(0xFF);
    if (!bOver)
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    if (Sky.bSkyAtmosphere && !bOver)
    {
        // With the depth test off GL writes no depth either, so the sky stays behind everything
        // drawn after it.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glUseProgram(SkyProgram.Id);
        // The sky program sees the picture as drawn: flip back for render targets.
        FMatrix Unflip = FMatrix::Identity;
        if (View.bFlipY)
            Unflip.M[1][1] = -1.0;
        // Built from the record's own matrix and not View.ViewProjection, which keeps the -1..1
        // depth remap out of it; the crop and the flip are therefore applied again here.
        SkyProgram.SetMatrix("uInvViewProjection", (ViewRecord.Matrices.ViewProjection * View.Crop * Unflip).Inverse());
        SkyProgram.Set3f("uCameraPosition", float(View.CameraPosition.X), float(View.CameraPosition.Y), float(View.CameraPosition.Z));
        SkyProgram.SetColor3("uZenithColor", Sky.ZenithColor);
        SkyProgram.SetColor3("uHorizonColor", Sky.HorizonColor);
        FVector SunDir(0.0, 0.0, 1.0);
        FLinearColor SunColor(0.0f, 0.0f, 0.0f, 1.0f);
        Scene.GetLights().ForEach([&](FLightHandle, const FLightDesc& L) {
            if (L.Type == ELightType::Directional && L.bAtmosphereSunLight && L.bVisible)
            {
                SunDir = -L.Direction.GetSafeNormal();
                // The intensity is capped at 20 and then divided by ten: 10 gives a factor of 1,
                // and 50 gives 2. With no such light the sun stays black, and with several the
                // last one visited is used.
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
    // The flags are indexed by position in this view's list, so those of the previous view mean
    // nothing here.
    PrePassQueried.assign(Items.size(), false);
    std::vector<bool> PrePassDraws = DepthPrePass::PickDraws(ViewRecord.DrawList, ViewRecord.Matrices);
    // Narrowed to the items this call draws. Draws at full size use no pre-pass, as their target
    // already holds the scaled-up depth.
    for (size_t ItemIndex = 0; ItemIndex < PrePassDraws.size(); ++ItemIndex)
        PrePassDraws[ItemIndex] = PrePassDraws[ItemIndex] && !bOver && Takes(ViewRecord.DrawList.Items[ItemIndex]);
    if (std::find(PrePassDraws.begin(), PrePassDraws.end(), true) != PrePassDraws.end())
        DrawDepthPrePass(ViewRecord, View, PrePassDraws);

    // These remember what is bound, so that GL state changes only where one item differs from the
    // last. Setting CurrentMaterial to null forces the parameters to be bound again, which a
    // change of program needs because uniforms belong to the program.
    const FMaterialDefinition* CurrentDefinition = nullptr;
    const FMaterialInstance* CurrentMaterial = nullptr;
    uint32 CurrentRevision = 0;
    FMaterialProgram* Program = nullptr;
    EMeshDrawPass CurrentPass = EMeshDrawPass::Opaque;
    bool bFirst = true;
    bool bCurrentSkinned = false;
    for (size_t ItemIndex = 0; ItemIndex < ViewRecord.DrawList.Items.size(); ++ItemIndex)
    {
        const FMeshDrawItem& Item = ViewRecord.DrawList.Items[ItemIndex];
        if (!Takes(Item))
            continue;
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
                // An overlay draws a surface again at the depth it already has, so equal depth
                // must pass. Blended draws are tested against depth but do not write it.
                glDepthFunc(CurrentPass == EMeshDrawPass::MeshOverlay ? GL_GEQUAL : GL_GREATER);
            }
            CurrentMaterial = nullptr;
        }
        const bool bSkinned = Item.Info->Desc.Kind == EPrimitiveKind::SkinnedMesh;
        // The same material has separate programs for skinned and other meshes, so a change of
        // kind counts as a change of program.
        if (Item.Definition != CurrentDefinition || bSkinned != bCurrentSkinned)
        {
            Program = GetMeshProgram(Item.Definition, false, View.Options, bSkinned);
            CurrentDefinition = Item.Definition;
            bCurrentSkinned = bSkinned;
            CurrentMaterial = nullptr;
            // The definition is already remembered as current, so the items after this one with
            // the same material are skipped without another lookup.
            if (!Program)
                continue;
            glUseProgram(Program->Program.Id);
            SetViewUniforms(Program->Program, View, Scene);
            // SetViewUniforms has just rewritten the program's light uniforms, so the remembered
            // count no longer describes them; -1 matches no real count.
            Program->UploadedLocalCount = -1;
            if (Item.Definition->bTwoSided)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
            // Additive materials add their colour unscaled, the others blend by their alpha. Both
            // use the alpha factors zero and one, so the target's own alpha is left as it was.
            if (Item.Definition->BlendMode == EMaterialBlendMode::Additive)
                glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        }
        if (!Program)
            continue;
        if (CurrentPass == EMeshDrawPass::Opaque && HiddenByPrePass(ItemIndex))
            continue;
        if (CurrentPass == EMeshDrawPass::Opaque)
        {
            // What the pre-pass drew shades only its nearest surface and leaves the depth as it is;
            // where two surfaces lie at the same depth the stencil lets the first drawn keep the
            // pixel, as the depth test did without the pre-pass.
            const bool bPrePassed = PrePassDraws[ItemIndex] && GetDepthOnlyProgram(Item.Definition, bSkinned, true) != nullptr;
            // Being picked for the pre-pass is not enough: an item whose material has no depth
            // program could not be drawn there, so it takes the ordinary path and writes its own
            // depth.
            glDepthMask(bPrePassed ? GL_FALSE : GL_TRUE);
            glDepthFunc(bPrePassed ? GL_EQUAL : GL_GREATER);
            if (bPrePassed)
            {
                glEnable(GL_STENCIL_TEST);
                // The test compares the reference with the stored value: 1 > 0 passes and
                // GL_REPLACE then stores 1, so a second surface at the same depth fails with 1 >
                // 1.
                glStencilFunc(GL_GREATER, 1, 0xFF);   // passes where nothing was shaded yet (0)
                glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
            }
            else
                glDisable(GL_STENCIL_TEST);
        }
        else
            glDisable(GL_STENCIL_TEST);
        // The revision is compared as well as the address, so an instance whose parameters have
        // changed is bound again.
        if (Item.Material.get() != CurrentMaterial || Item.Material->GetRevision() != CurrentRevision)
        {
            BindMaterialParameters(*Program, *Item.Material, 0);
            CurrentMaterial = Item.Material.get();
            CurrentRevision = Item.Material->GetRevision();
        }
        // True means the item has been drawn already, so the single draw further down must not
        // repeat it. Otherwise the lights are picked for the item as a whole.
        if (View.Options.NumLocalLights > 0 && DrawByScreenTiles(Item, *Program, View, Width, Height))
            continue;
        if (View.Options.NumLocalLights > 0)
            PickItemLights(Item, *Program, View, GetLitPlane(Item));
        DrawItem(Item, *Program, View);
    }
    // The full-screen passes that follow expect plain state. The clip distance matters most: while
    // it is enabled, a program that does not write one is clipped by undefined values.
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_CLIP_DISTANCE0);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
}

// Marks the draws that go over the scaled-up scene at full size. Opaque items are marked one by
// one. Blended items are marked from the first one that needs it to the end of the list, because
// each blends over those before it. Opaque items must therefore come first in the list.
std::vector<bool> FOpenGLRenderBackend::PickFullSizeDraws(const FViewDrawList& List, uint32 FullSizeStencils)
{
    std::vector<bool> Out(List.Items.size(), false);
    double FarthestTagged = -1.0;   // squared distance of the farthest opaque full-size draw's centre
    bool bRest = false;
    for (size_t I = 0; I < List.Items.size(); ++I)
    {
        const FMeshDrawItem& Item = List.Items[I];
        const uint32 Stencil = uint32(Item.Info->Desc.CustomDepthStencilValue);
        // FullSizeStencils has one bit for each stencil value: a mask of 4 has bit 2 set and marks
        // the value 2. Values of 32 and up are ruled out first, because shifting a 32-bit number
        // that far is undefined; a negative value becomes a large one and drops out as well.
        const bool bTagged = Item.Info->Desc.bNativePixels ||
                             (Item.Info->Desc.bRenderCustomDepth && Stencil < 32 && (FullSizeStencils >> Stencil & 1u) != 0);
        if (Item.Pass == EMeshDrawPass::Opaque)
        {
            Out[I] = bTagged;
            if (bTagged)
                FarthestTagged = std::max(FarthestTagged, Item.SortDistance);
            continue;
        }
        // A blended item at squared distance 900, with a full-size opaque one at 1600, lies in
        // front of it. Drawn at cell size it would be painted over, since blended draws leave no
        // depth to hold the opaque one back. With no marked opaque item the limit is -1, which no
        // distance reaches.
        bRest = bRest || bTagged || Item.SortDistance <= FarthestTagged;
        Out[I] = bRest;
    }
    return Out;
}

// Draws three vertices without attributes, using whatever program, target and state the caller has
// set. It adds to the draw calls but not to the triangle count.
void FOpenGLRenderBackend::DrawFullscreen()
{
    glBindVertexArray(EmptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++DrawCalls;
}

// ---- Frame ------------------------------------------------------------------------------------

void FOpenGLRenderBackend::RenderFrame(const FRenderFrameInputs& Inputs, FRenderFrameRecord& Record)
{
    DrawCalls = 0;
    TrianglesSinceFlush = 0;   // a small frame is never split
    SkinnedDraws = 0;
    SkinnedBones = 0;
    Triangles = 0;
    // Three queries take turns, so a result is read three frames after it was begun and has
    // normally arrived: frame 7 reads slot 1, which frame 4 filled. One that is not ready is
    // passed over and the last known time stays, because asking for it would stall the CPU.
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
    // Only one GL_TIME_ELAPSED query can run at a time, so nothing before the matching glEndQuery
    // may begin another.
    glBeginQuery(GL_TIME_ELAPSED, TimerQueries[Timer]);
    bTimerIssued[Timer] = true;
    UploadTextures();
    const FRenderScene& Scene = *Inputs.Scene;
    // The frame counter moves on here, once a frame. On a 60th frame the flag is not looked at, so
    // one that is set then causes a sweep in the next frame too.
    if ((++FrameCounter % 60) == 0 || std::exchange(bSweepAtNextFrame, false))
        CollectGarbage(Scene);
    const int32 OutW = std::max(Record.OutputWidth, 1), OutH = std::max(Record.OutputHeight, 1);
    const FLinearColor Background = Scene.GetSky().BackgroundColor;

    bool bDrewMain = false;
    const FSceneView* MainView = nullptr;
    for (const FRenderViewRecord& ViewRecord : Record.Views)
    {
        if (ViewRecord.bSceneCapture)
        {
            auto It = Textures.find(ViewRecord.Target);
            // UploadTextures has already run, so a target created since the last frame has its
            // entry by now. A capture whose texture is gone, or is not a render target, is
            // skipped.
            if (It == Textures.end() || !It->second.Desc.bRenderTarget)
                continue;
            EnsureTargetColour(It->second);
            It->second.Target.EnsureDepth();
            // Captures are drawn upside down by GL's measure, hence the true. They make no shadow
            // map of their own; only the main view calls DrawShadowMap.
            FViewState View = MakeViewState(ViewRecord, Scene, Inputs.TimeSeconds, true);
            PickLights(View);
            DrawView(ViewRecord, View, It->second.Target.Fbo, It->second.Target.Width, It->second.Target.Height, Background);
            continue;
        }
        if (Inputs.bSkipMainView)
        {
            // What drawing it would have left behind: no eye-adaptation history (frames that
            // adapt are never skipped) and this frame's time for the next adaptation step.
            bExposureHistory = false;
            ExposureTime = Inputs.TimeSeconds;
            continue;
        }
        // A post size of 0 means the same size as the scene, which leads to the plain path below.
        const int32 PostW = Record.PostWidth > 0 ? Record.PostWidth : Record.SceneWidth;
        const int32 PostH = Record.PostHeight > 0 ? Record.PostHeight : Record.SceneHeight;
        SceneTarget.Ensure(PostW, PostH, GL_RGBA16F, true);
        FViewState View = MakeViewState(ViewRecord, Scene, Inputs.TimeSeconds, false);
        DrawShadowMap(ViewRecord, View);
        PickLights(View);
        if (PostW != Record.SceneWidth || PostH != Record.SceneHeight)
        {
            // The scene at its cell size, scaled up texel for texel (depth too, so what draws at
            // full size over it is hidden where it was), then the draws the post shows at their
            // own pixels at full size.
            CellSceneTarget.Ensure(Record.SceneWidth, Record.SceneHeight, GL_RGBA16F, true);
            const double Step = Record.CellSceneStep;
            // The crop places full-size pixel x at (x - origin) / step in the cell target. With a
            // post width of 1920, 482 cells, a step of 4 and an origin of -4, the span is 1928, so
            // pixel 0 falls at cell 1 and leaves one spare cell to its left.
            const double SpanX = CellSceneTarget.Width * Step, SpanY = CellSceneTarget.Height * Step;
            // Copied after the shadow map and the lights are settled, so both passes are lit
            // alike.
            FViewState CellView = View;
            CellView.Crop.M[0][0] = PostW / SpanX;
            CellView.Crop.M[3][0] = (PostW - 2.0 * Record.CellSceneOrigin[0]) / SpanX - 1.0;
            CellView.Crop.M[1][1] = PostH / SpanY;
            CellView.Crop.M[3][1] = (PostH - 2.0 * Record.CellSceneOrigin[1]) / SpanY - 1.0;
            CellView.ViewProjection = View.ViewProjection * CellView.Crop;
            // Textures keep the detail they show at full size: their level of detail is biased by
            // the texel's size.
            TextureLodBias = -float(std::log2(Step));
            const std::vector<bool> FullSizeDraws = PickFullSizeDraws(ViewRecord.DrawList, Record.FullSizeStencils);
            DrawView(ViewRecord, CellView, CellSceneTarget.Fbo, CellSceneTarget.Width, CellSceneTarget.Height, Background,
                     EViewDraws::AtCellSize, &FullSizeDraws);
            // Reset before the full-size draws bind their textures. A step of 4 gave a bias of -2,
            // two mips finer, and it is still stored in each texture listed, so the loop clears
            // those too.
            TextureLodBias = 0.0f;
            for (const GLuint Id : BiasedTextures)
            {
                glBindTexture(GL_TEXTURE_2D, Id);
                glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, 0.0f);
            }
            BiasedTextures.clear();
            glBindFramebuffer(GL_FRAMEBUFFER, SceneTarget.Fbo);
            glViewport(0, 0, SceneTarget.Width, SceneTarget.Height);
            // GL writes depth only while the depth test is enabled, so it is on with GL_ALWAYS:
            // each pixel takes the scaled-up depth whatever the target held.
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_ALWAYS);
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
            glDisable(GL_CULL_FACE);
            glDisable(GL_STENCIL_TEST);
            glUseProgram(CellSceneUpscaleProgram.Id);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, CellSceneTarget.Depth);
            CellSceneUpscaleProgram.Set1i("uDepth", 1);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, CellSceneTarget.Color);
            CellSceneUpscaleProgram.Set1i("uColor", 0);
            CellSceneUpscaleProgram.Set2f("uOrigin", Record.CellSceneOrigin[0], Record.CellSceneOrigin[1]);
            CellSceneUpscaleProgram.Set1f("uStep", Record.CellSceneStep);
            DrawFullscreen();
            // Uses the uncropped view, and tests against the depth just written, so nearer
            // cell-size surfaces still hide these draws.
            DrawView(ViewRecord, View, SceneTarget.Fbo, SceneTarget.Width, SceneTarget.Height, Background, EViewDraws::AtFullSize,
                     &FullSizeDraws);
        }
        else
        {
            // A scene that no longer draws at cell size does not keep the memory of the second
            // target.
            if (CellSceneTarget.Fbo)
                CellSceneTarget.Release();
            DrawView(ViewRecord, View, SceneTarget.Fbo, SceneTarget.Width, SceneTarget.Height, Background);
        }
        // Cleared once after the last custom-depth primitive goes, then left alone.
        const bool bWantCustomDepth = Inputs.CustomDepthMode > 0 && !ViewRecord.DrawList.CustomDepthPrimitives.empty();
        CustomDepthRects.clear();
        if (bWantCustomDepth || bCustomDepthHasContent)
            DrawCustomDepth(ViewRecord, View, bWantCustomDepth ? Inputs.CustomDepthMode : 0);
        bCustomDepthHasContent = bWantCustomDepth;
        PostProcess(ViewRecord, ViewRecord.PostProcess, OutW, OutH, Inputs.TimeSeconds);
        bDrewMain = true;
        MainView = &ViewRecord.View;
    }
    // A skipped frame stops after the scene captures: its picture goes nowhere.
    if (!Inputs.bSkipMainView)
    {
        // Without a main view the output would still show an earlier picture, so it is made black;
        // overlays can then be drawn over it as usual.
        if (!bDrewMain)
        {
            OutputTarget.Ensure(OutW, OutH, GL_SRGB8_ALPHA8, false);
            glBindFramebuffer(GL_FRAMEBUFFER, OutputTarget.Fbo);
            glViewport(0, 0, OutW, OutH);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        // The order matters, as everything from here works on the same output: the scene-only
        // picture is read before the overlays cover it, and the finished one after the fade.
        if (Inputs.OutSceneOnly)
            ReadOutput(*Inputs.OutSceneOnly);
        if (Inputs.Overlays)
            DrawOverlays(*Inputs.Overlays, OutW, OutH);
        if (MainView)
            DrawFade(*MainView, OutW, OutH);
        if (Inputs.OutWithUI)
            ReadOutput(*Inputs.OutWithUI);

        // Framebuffer 0 is the window's own. Both rectangles have the same size, so the copy is
        // texel for texel.
        if (!Window.NeedsOwnFramebuffer())
        {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, OutputTarget.Fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, OutW, OutH, 0, 0, OutW, OutH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glEndQuery(GL_TIME_ELAPSED);
    Record.Stats.DrawCalls = DrawCalls;
    Record.Stats.Triangles = Triangles;
    Record.Stats.SkinnedDraws = SkinnedDraws;
    Record.Stats.SkinnedBones = SkinnedBones;
    // This is the time of an earlier frame, as the query for the current one has only just ended.
    Record.Stats.GpuMilliseconds = LastGpuMilliseconds;
    // A GL error means a fault in this file; report the first few, then stay quiet.
    for (GLenum Error = glGetError(); Error != GL_NO_ERROR; Error = glGetError())
        if (ReportedGLErrors < 8 && ++ReportedGLErrors)
            UE_LOG(LogRender, Error, "OpenGL error 0x%04x in frame %llu", Error, (unsigned long long)FrameCounter);
}

std::unique_ptr<IRenderBackend> CreateOpenGLRenderBackend(bool bOffscreen, int32 Width, int32 Height, bool bFullscreen,
                                                          const FString& Title)
{
    auto Backend = std::make_unique<FOpenGLRenderBackend>();
    // The caller gets a fully set-up back end or null. When the shaders fail, Init has already
    // called Shutdown, so nothing is left to free but the object.
    if (!Backend->Init(bOffscreen, Width, Height, bFullscreen, Title))
        return nullptr;
    return Backend;
}
