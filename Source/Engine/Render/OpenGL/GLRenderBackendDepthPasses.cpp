// The depth-only passes of a view: the opaque depth pre-pass (and which draws it finds hidden),
// custom depth with its stencil values, and the sun's shadow map.
#include "Render/OpenGL/GLRenderBackend.h"

#include "Render/CustomDepthCull.h"
#include "Render/MaterialInstance.h"

#include <algorithm>
#include <cmath>

// Lays down depth for a view in three separate passes, all with reversed depth: the clear value is
// 0, nearer is greater, and GL_GREATER keeps the nearest surface. The pre-pass draws the picked
// items into whatever framebuffer is bound and, on a software rasteriser, wraps each in an
// occlusion query that HiddenByPrePass reads back by the same item index. The custom depth and
// shadow passes bind their own targets and leave them bound. DrawShadowMap also records the chosen
// light and its matrix in the view, and PickLights compares that light by address, so the shadow
// map has to come first.
void FOpenGLRenderBackend::DrawDepthPrePass(const FRenderViewRecord& ViewRecord, const FViewState& View,
                                            const std::vector<bool>& Picked)
{
    // Depth first, so the colour pass shades each pixel's nearest opaque surface once.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_GREATER);
    glDisable(GL_BLEND);
    const FMaterialDefinition* CurrentDefinition = nullptr;
    bool bCurrentSkinned = false;
    FMaterialProgram* Program = nullptr;
    for (size_t ItemIndex = 0; ItemIndex < ViewRecord.DrawList.Items.size(); ++ItemIndex)
    {
        const FMeshDrawItem& Item = ViewRecord.DrawList.Items[ItemIndex];
        if (!Picked[ItemIndex])
            continue;
        const bool bSkinned = Item.Info->Desc.Kind == EPrimitiveKind::SkinnedMesh;
        // Program, view uniforms and culling change only when the definition or the skinning does,
        // so runs of items that share both pay for the switch once.
        if (Item.Definition != CurrentDefinition || bSkinned != bCurrentSkinned)
        {
            CurrentDefinition = Item.Definition;
            bCurrentSkinned = bSkinned;
            Program = GetDepthOnlyProgram(Item.Definition, bSkinned, true);
            // The definition is already recorded as current, so a missing program stays null for
            // the whole run and the check below skips the later items too.
            if (!Program)
                continue;
            glUseProgram(Program->Program.Id);
            SetViewUniforms(Program->Program, View, *View.Scene);
            if (Item.Definition->bTwoSided)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
        }
        if (!Program)
            continue;
        BindMaterialParameters(*Program, *Item.Material, 0);
        // Query names are kept between calls and only added to: with 10 names held and 25 items,
        // 15 more are generated and the first 10 stay as they are.
        if (bSoftwareRasteriser && PrePassQueries.size() < ViewRecord.DrawList.Items.size())
        {
            const size_t Had = PrePassQueries.size();
            PrePassQueries.resize(ViewRecord.DrawList.Items.size(), 0);
            glGenQueries(GLsizei(PrePassQueries.size() - Had), PrePassQueries.data() + Had);
        }
        // The query counts against the depth drawn so far. An item covered only by a later one
        // still passes samples, so it is not reported as hidden.
        if (bSoftwareRasteriser)
            glBeginQuery(GL_ANY_SAMPLES_PASSED, PrePassQueries[ItemIndex]);
        DrawItem(Item, *Program, View);
        if (bSoftwareRasteriser)
            glEndQuery(GL_ANY_SAMPLES_PASSED);
        // The flags are written without a resize, so the array must already cover every item.
        // Skipped items keep the flag they had.
        PrePassQueried[ItemIndex] = bSoftwareRasteriser;
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Tells whether no sample of the item passed the depth test in the pre-pass. An item without a
// query answers false and so counts as visible.
bool FOpenGLRenderBackend::HiddenByPrePass(size_t ItemIndex)
{
    if (ItemIndex >= PrePassQueried.size() || !PrePassQueried[ItemIndex])
        return false;
    // The first answer waits for the pre-pass to be drawn; the rest are ready by then.
    GLuint AnyPassed = 1;
    glGetQueryObjectuiv(PrePassQueries[ItemIndex], GL_QUERY_RESULT, &AnyPassed);
    return AnyPassed == 0;
}

// Fills the custom depth target and CustomDepthRects, the list of screen areas that the drawn
// items may have written. Modes of 3 and above also carry the stencil values; lower positive modes
// write 0 for them.
void FOpenGLRenderBackend::DrawCustomDepth(const FRenderViewRecord& ViewRecord, const FViewState& View, int32 Mode)
{
    CustomDepthTarget.Ensure(SceneTarget.Width, SceneTarget.Height, GL_RG32F, true);
    glBindFramebuffer(GL_FRAMEBUFFER, CustomDepthTarget.Fbo);
    glViewport(0, 0, CustomDepthTarget.Width, CustomDepthTarget.Height);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(0.0);
    // glClear obeys the depth mask, so writes must be on before the clear.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    CustomDepthRects.clear();
    // Leaving only after the clears means that a view without custom depth gets an empty target
    // and an empty list, not those of the previous view.
    if (Mode <= 0 || ViewRecord.DrawList.CustomDepthPrimitives.empty())
        return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_GREATER);
    glDisable(GL_BLEND);
    // Nearest first: the depth test then turns away the hidden fragments of what lies behind
    // before their material runs (the nearest surface wins either way).
    std::vector<const FMeshDrawItem*> Ordered;
    for (const FMeshDrawItem& Item : ViewRecord.DrawList.Items)
        if (Item.Pass != EMeshDrawPass::MeshOverlay && Item.Info->Desc.bRenderCustomDepth)
            Ordered.push_back(&Item);
    // Stable, so items at equal distance keep their draw list order.
    std::stable_sort(Ordered.begin(), Ordered.end(),
                     [](const FMeshDrawItem* A, const FMeshDrawItem* B) { return A->SortDistance < B->SortDistance; });
    // The picks run parallel to Ordered, so the sort has to be finished before this call.
    const std::vector<CustomDepthCull::FDraw> Picked = CustomDepthCull::PickDraws(Ordered, ViewRecord.Matrices);
    const int32 W = CustomDepthTarget.Width, H = CustomDepthTarget.Height;
    // A rectangle in target pixels, a pixel wider each way than the bounds' projection.
    const auto ToPixels = [&](const CustomDepthCull::FDraw& Where) {
        FCustomDepthRect R;
        R.bWhole = Where.bWhole;
        if (Where.bWhole)
            return R;
        // Flipping negates both ends and swaps them, so that Y0 stays the smaller. With H = 1000,
        // a range of 0.25 to 0.5 becomes -0.5 to -0.25, which gives rows 249 to 376 with the extra
        // pixel.
        const double Y0 = View.bFlipY ? -Where.MaxY : Where.MinY, Y1 = View.bFlipY ? -Where.MinY : Where.MaxY;
        R.X0 = std::clamp(int32(std::floor((Where.MinX * 0.5 + 0.5) * W)) - 1, 0, W);
        R.X1 = std::clamp(int32(std::ceil((Where.MaxX * 0.5 + 0.5) * W)) + 1, 0, W);
        R.Y0 = std::clamp(int32(std::floor((Y0 * 0.5 + 0.5) * H)) - 1, 0, H);
        R.Y1 = std::clamp(int32(std::ceil((Y1 * 0.5 + 0.5) * H)) + 1, 0, H);
        return R;
    };
    for (size_t Index = 0; Index < Ordered.size(); ++Index)
    {
        const CustomDepthCull::FDraw& Where = Picked[Index];
        if (!Where.bDraw)
            continue;
        const FCustomDepthRect Scissor = ToPixels(Where);
        if (Scissor.bWhole)
            glDisable(GL_SCISSOR_TEST);
        else
        {
            // Bounds well off the screen clamp to an empty range. With W = 1000, 1.2 to 1.5 gives
            // 1000 for both ends, and the item is neither drawn nor listed.
            if (Scissor.X1 <= Scissor.X0 || Scissor.Y1 <= Scissor.Y0)
                continue;
            glEnable(GL_SCISSOR_TEST);
            glScissor(Scissor.X0, Scissor.Y0, Scissor.X1 - Scissor.X0, Scissor.Y1 - Scissor.Y0);
        }
        const FMeshDrawItem& Item = *Ordered[Index];
        // What a post material may have to read per pixel: where this draw's stencil can be.
        FCustomDepthRect Written = ToPixels(CustomDepthCull::ScreenBounds(Item, ViewRecord.Matrices));
        Written.Stencil = Mode >= 3 ? uint32(Item.Info->Desc.CustomDepthStencilValue) : 0u;
        // Listed before the program is looked up, so an item whose program is missing still has
        // its rectangle here. The list may cover too much, but not too little on that account.
        CustomDepthRects.push_back(Written);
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
    // The last draw may have left its scissor on, which would clip later drawing and clears.
    glDisable(GL_SCISSOR_TEST);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
}

// Renders the casters from the sun into a lazily created depth texture and hands the light, lookup
// matrix and texel size to the view. With no suitable light or no casters it returns early and
// leaves those view fields untouched.
void FOpenGLRenderBackend::DrawShadowMap(const FRenderViewRecord& ViewRecord, FViewState& View)
{
    const FRenderScene& Scene = *View.Scene;
    const FLightDesc* Sun = nullptr;
    Scene.GetLights().ForEach([&](FLightHandle, const FLightDesc& L) {
        // The first visible, shadow-casting directional light wins, unless a later one is the
        // atmosphere's sun and the current choice is not.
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
        // Sampling returns the result of a comparison instead of a depth. GL_GEQUAL suits reversed
        // depth: a receiver is lit when it is at least as near to the light as the stored caster.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_GEQUAL);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &ShadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, ShadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, ShadowMap, 0);
        // The framebuffer has no colour attachment, so its draw and read buffers are turned off.
        // This is framebuffer state and needs setting only once.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }

    // An orthographic box along the light around the camera, moved in whole texels so the
    // shadow edges do not crawl as the camera moves.
    const FVector Dir = Sun->Direction.GetSafeNormal();
    // A light within about 8 degrees of vertical is nearly parallel to Z, which would leave the
    // look-at axes ill-defined, so X serves as up instead.
    const FVector Up = std::abs(Dir.Z) > 0.99 ? FVector(1, 0, 0) : FVector(0, 0, 1);
    const FMatrix Axes = FMatrix::MakeLookAt(FVector(0, 0, 0), Dir, Up);
    const double Texel = 2.0 * ShadowHalfExtent / ShadowMapSize;
    FVector Centre = Axes.TransformPosition(View.CameraPosition);
    // Rounds in light space, across the light only. With a texel of 2 units, 7.3 becomes
    // floor(3.65) * 2 = 6, and the box stays put until the camera crosses into the next texel.
    Centre.X = std::floor(Centre.X / Texel) * Texel;
    Centre.Y = std::floor(Centre.Y / Texel) * Texel;
    Centre = Axes.InverseTransformPosition(Centre);
    // Starting half the range back puts the camera's surroundings in the middle of the depth
    // range, so casters between them and the light are included.
    const FVector Eye = Centre - Dir * (ShadowDepthRange * 0.5);
    const FMatrix LightViewProjection = FMatrix::MakeLookAt(Eye, Eye + Dir, Up) *
                                        ViewMatrices::MakeOrtho(2.0 * ShadowHalfExtent, 2.0 * ShadowHalfExtent, 0.0, ShadowDepthRange);
    FMatrix Fix = FMatrix::Identity;
    if (!bClipControl)
    {
        // Without clip control, GL expects clip depth in -1..1. This maps z to 2z - w, and the
        // viewport transform undoes it: 0.25 becomes -0.5 and is stored as 0.25 again.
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
    // The lowered stored depth lets a surface pass the GL_GEQUAL test against itself, rather than
    // speckle itself with shadow.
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
            // A slot beyond the material list, or an empty entry in it, falls back to the default
            // material, so the section still casts.
            Item.Material = Slot < Info->Desc.Materials.size() && Info->Desc.Materials[Slot] ? Info->Desc.Materials[Slot]
                                                                                             : DefaultMaterial;
            Item.Definition = Item.Material->GetDefinition();
            if (Item.Definition->IsTranslucent())
                continue;
            // Casters whose body does not decide coverage draw depth alone.
            const bool bSkinned = Info->Desc.Kind == EPrimitiveKind::SkinnedMesh;
            FMaterialProgram* Program = GetDepthOnlyProgram(Item.Definition, bSkinned, false);
            // The pre-pass skips items without a depth-only program; here they use the full mesh
            // program, as skipping them would lose their shadow.
            if (!Program)
                Program = GetMeshProgram(Item.Definition, true, View.Options, bSkinned);
            if (!Program)
                continue;
            glUseProgram(Program->Program.Id);
            Program->Program.SetMatrix("uViewProjection", RasterMatrix);
            // This plane gives a distance of 1 for every point, so it clips nothing.
            Program->Program.Set4f("uClipPlane", 0.0f, 0.0f, 0.0f, 1.0f);
            Program->Program.Set1f("uTime", float(View.Time));
            BindMaterialParameters(*Program, *Item.Material, 0);
            DrawItem(Item, *Program, ShadowView);
        }
    }
    // Left on, the offset would bias the depth of later passes.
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
    // Built from the matrix without the clip depth fix, because the stored depth is already in
    // 0..1. The scale and shift take x and y from -1..1 to 0..1.
    View.ShadowMatrix = LightViewProjection * ToTexture;
    View.ShadowTexel = static_cast<float>(Texel);
}
