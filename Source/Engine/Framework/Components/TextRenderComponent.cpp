/*
 * Turns a string into textured glyph quads and hands them to the render scene. Setters store their
 * value and call MarkRenderStateDirty, which flags the layout as stale and, on a registered
 * component, rebuilds it, refreshes the bounds and sends mesh and materials straight away. Before
 * registration the flag just waits until a size query or OnRenderStateCreated calls EnsureLayout.
 * RebuildMesh writes the mesh, the page materials and the local size together, so the three
 * describe the same text.
 */
#include "Framework/Components/TextRenderComponent.h"

#include "Core/Strings.h"
#include "Render/MaterialInstance.h"
#include "Render/MaterialRegistry.h"
#include "Slate/Canvas.h"
#include "Slate/SlateFontCache.h"

#include <map>

MORVEK_IMPLEMENT_CLASS(UTextRenderComponent, CLASS_None)
{
    MORVEK_PROPERTY(Text);
    MORVEK_PROPERTY(WorldSize);
}

namespace
{
constexpr const char* TextMaterialPath = "/Engine/EngineMaterials/DefaultTextMaterialOpaque";
const FName FontParameter("Font");
// Glyphs are rasterised at this many pixels per line, whatever the world size.
constexpr float RasterPixelsPerLine = 64.0f;
}

UTextRenderComponent::UTextRenderComponent() : Mesh(std::make_shared<FMeshData>())
{
    CollisionEnabled = ECollisionEnabled::NoCollision;
}

void UTextRenderComponent::SetText(const FString& Value)
{
    if (Value == Text)
        return;
    Text = Value;
    MarkRenderStateDirty();
}

void UTextRenderComponent::SetWorldSize(float Value)
{
    WorldSize = Value;
    MarkRenderStateDirty();
}

void UTextRenderComponent::SetTextRenderColor(FColor Value)
{
    TextRenderColor = Value;
    MarkRenderStateDirty();
}

void UTextRenderComponent::SetHorizontalAlignment(EHorizTextAligment Value)
{
    HorizontalAlignment = Value;
    MarkRenderStateDirty();
}

void UTextRenderComponent::SetVerticalAlignment(EVerticalTextAligment Value)
{
    VerticalAlignment = Value;
    MarkRenderStateDirty();
}

FVector UTextRenderComponent::GetTextLocalSize() const
{
    EnsureLayout();
    return FVector(0.0, LocalSize.X, LocalSize.Y);
}

FVector UTextRenderComponent::GetTextWorldSize() const
{
    EnsureLayout();
    const FVector Scale = GetComponentScale();
    // The absolute value keeps the size positive for mirrored text: a width of 130 cm at Y scale
    // -2 gives 260.
    return FVector(0.0, LocalSize.X * std::abs(Scale.Y), LocalSize.Y * std::abs(Scale.Z));
}

void UTextRenderComponent::EnsureLayout() const
{
    if (!bLayoutDirty)
        return;
    // Cleared before the rebuild, so text that yields no quads also counts as laid out and is not
    // tried again on each call.
    bLayoutDirty = false;
    RebuildMesh();
}

void UTextRenderComponent::RebuildMesh() const
{
    *Mesh = FMeshData();
    // Everything is reset before the early return below, so empty text leaves no quads, no
    // materials and a zero size. The mesh object is overwritten in place, so holders of the shared
    // pointer see the new contents.
    PageMaterials.clear();
    LocalSize = FVector2f(0.0f, 0.0f);
    const std::u32string Chars = Str::DecodeUtf8(Text);
    const FSlateFontInfo& Font = FCanvas::GetDefaultFont();
    FSlateFontCache& Fonts = FSlateFontCache::Get();
    const float LineHeight = Fonts.GetLineHeight(Font);
    // Written as a negated comparison so that NaN is rejected too; LineHeight is a divisor below.
    if (Chars.empty() || !(LineHeight > 0.0f) || !(WorldSize > 0.0f))
        return;
    // Font units to cm: with WorldSize 26 and a line height of 20 the factor is 1.3, so a string
    // 100 units wide becomes 130 cm.
    const float CmPerUnit = WorldSize / LineHeight;
    const FVector2f Size = Fonts.Measure(Chars, Font);
    LocalSize = FVector2f(Size.X * CmPerUnit, Size.Y * CmPerUnit);
    std::vector<FShapedGlyph> Glyphs;
    Fonts.ShapeText(Chars, Font, 1.0f, RasterPixelsPerLine / LineHeight, Glyphs);

    const float OffX = HorizontalAlignment == EHTA_Center ? -Size.X * 0.5f : HorizontalAlignment == EHTA_Right ? -Size.X : 0.0f;
    // Bottom alignment shifts up by the full height, putting the lower edge of the last line at Z
    // 0. EVRTA_QuadTop takes the same zero offset as EVRTA_TextTop.
    const float OffY = VerticalAlignment == EVRTA_TextCenter ? -Size.Y * 0.5f : VerticalAlignment == EVRTA_TextBottom ? -Size.Y : 0.0f;
    // Layout X runs right and Y runs down, hence both signs flip. Centred text 100 units wide at
    // 1.3 cm per unit spans Y +65 to -65.
    auto ToLocal = [&](float X, float Y) { return FVector3f(0.0f, -(X + OffX) * CmPerUnit, -(Y + OffY) * CmPerUnit); };

    // One section per atlas page, glyphs in text order within it.
    std::map<uint64, std::vector<const FShapedGlyph*>> ByPage;
    // Pages keeps the order in which pages first appear, while the map sorts by key. The loop
    // below follows Pages, and its index ties section, slot and material together.
    std::vector<FTextureHandle> Pages;
    for (const FShapedGlyph& Glyph : Glyphs)
    {
        // Serial fills the high half and index the low half, so handles that share an index but
        // differ in serial stay separate pages.
        const uint64 Key = (uint64(Glyph.Texture.Serial) << 32) | Glyph.Texture.Index;
        if (!ByPage.contains(Key))
            Pages.push_back(Glyph.Texture);
        ByPage[Key].push_back(&Glyph);
    }
    const FMaterialDefinition* Definition = FMaterialRegistry::Get().Find(TextMaterialPath);
    for (size_t Page = 0; Page < Pages.size(); ++Page)
    {
        const FTextureHandle Texture = Pages[Page];
        FMeshSection Section;
        Section.MaterialSlot = int32(Page);
        Section.FirstIndex = uint32(Mesh->Indices.size());
        for (const FShapedGlyph* Glyph : ByPage[(uint64(Texture.Serial) << 32) | Texture.Index])
        {
            // Taken before the four corners are added, since the glyph's indices count from its
            // first vertex.
            const uint32 Base = uint32(Mesh->Positions.size());
            Mesh->Positions.push_back(ToLocal(Glyph->Min.X, Glyph->Min.Y));   // top left
            Mesh->Positions.push_back(ToLocal(Glyph->Min.X, Glyph->Max.Y));   // bottom left
            Mesh->Positions.push_back(ToLocal(Glyph->Max.X, Glyph->Max.Y));   // bottom right
            Mesh->Positions.push_back(ToLocal(Glyph->Max.X, Glyph->Min.Y));   // top right
            Mesh->UVs.push_back(FVector2f(Glyph->UV0.X, Glyph->UV0.Y));
            Mesh->UVs.push_back(FVector2f(Glyph->UV0.X, Glyph->UV1.Y));
            Mesh->UVs.push_back(FVector2f(Glyph->UV1.X, Glyph->UV1.Y));
            Mesh->UVs.push_back(FVector2f(Glyph->UV1.X, Glyph->UV0.Y));
            for (int32 I = 0; I < 4; ++I)
            {
                Mesh->Normals.push_back(FVector3f(1.0f, 0.0f, 0.0f));
                Mesh->Colors.push_back(TextRenderColor);
            }
            // Two triangles share the top left to bottom right diagonal; the second glyph, with
            // Base 4, gets 4, 5, 6 and 4, 6, 7.
            for (uint32 Index : {0u, 1u, 2u, 0u, 2u, 3u})
                Mesh->Indices.push_back(Base + Index);
        }
        Section.NumIndices = uint32(Mesh->Indices.size()) - Section.FirstIndex;
        Mesh->Sections.push_back(Section);
        Mesh->SlotNames.push_back(FName(Printf("Page%d", int32(Page))));
        std::shared_ptr<FMaterialInstance> Material = FMaterialInstance::Create(Definition);
        Material->SetTextureParameterValue(FontParameter, Texture);
        PageMaterials.push_back(std::move(Material));
    }
    Mesh->ComputeBounds();
}

void UTextRenderComponent::SendMesh(FRenderScene& Scene)
{
    if (Mesh->Positions.empty())
        Scene.SetPrimitiveVisibility(RenderHandle, false);   // nothing to show (the scene keeps its last mesh)
    else
        Scene.SetDynamicMesh(RenderHandle, *Mesh);
    for (size_t Slot = 0; Slot < PageMaterials.size(); ++Slot)
        Scene.SetPrimitiveMaterial(RenderHandle, int32(Slot), PageMaterials[Slot]);
}

void UTextRenderComponent::MarkRenderStateDirty()
{
    bLayoutDirty = true;
    if (!IsRegistered())
        return;
    // Layout must come before UpdateBounds, because CalcBounds reads the bounds that RebuildMesh
    // computes.
    EnsureLayout();
    UpdateBounds();
    UMeshComponent::MarkRenderStateDirty();
    if (FRenderScene* Scene = GetRenderScene())
        SendMesh(*Scene);
}

void UTextRenderComponent::OnRenderStateCreated(FRenderScene& Scene)
{
    EnsureLayout();
    SendMesh(Scene);
}

FBoxSphereBounds UTextRenderComponent::CalcBounds(const FTransform& LocalToWorld) const
{
    // An unregistered component does not trigger a layout here; it uses whatever mesh it already
    // has, or the base bounds if that is empty.
    if (IsRegistered())
        EnsureLayout();
    if (Mesh->Positions.empty())
        return UMeshComponent::CalcBounds(LocalToWorld);
    return FBoxSphereBounds(Mesh->Bounds.Origin, Mesh->Bounds.BoxExtent, Mesh->Bounds.SphereRadius).TransformBy(LocalToWorld);
}
