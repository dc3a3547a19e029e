#pragma once
// UTextRenderComponent: a line (or lines) of text standing in the world, in the component's Y-Z
// plane and readable from its +X side: letters advance along -Y, lines go down -Z. WorldSize is
// the line height in cm (before the component's scale); a negative scale mirrors the text.
// Drawn in the engine's default font as glyph quads with the unlit, two-sided text material,
// coloured TextRenderColor (sRGB). No collision.

#include "Core/Math/Color.h"
#include "Framework/Components/MeshComponent.h"

class FMaterialInstance;

enum EHorizTextAligment : uint8
{
    EHTA_Left,
    EHTA_Center,
    EHTA_Right,
};

enum EVerticalTextAligment : uint8
{
    EVRTA_TextTop,
    EVRTA_TextCenter,
    EVRTA_TextBottom,
    EVRTA_QuadTop,
};

class UTextRenderComponent : public UMeshComponent
{
    MORVEK_CLASS(UTextRenderComponent, UMeshComponent)
public:
    UTextRenderComponent();

    FString Text;
    float WorldSize = 26.0f;
    FColor TextRenderColor = FColor(255, 255, 255, 255);
    EHorizTextAligment HorizontalAlignment = EHTA_Left;
    EVerticalTextAligment VerticalAlignment = EVRTA_TextBottom;

    void SetText(const FString& Value);
    void SetWorldSize(float Value);
    void SetTextRenderColor(FColor Value);
    void SetHorizontalAlignment(EHorizTextAligment Value);
    void SetVerticalAlignment(EVerticalTextAligment Value);

    // The text's box in cm: X 0, Y its width, Z its height (before / after the component's scale).
    [[nodiscard]] FVector GetTextLocalSize() const;
    [[nodiscard]] FVector GetTextWorldSize() const;

    void MarkRenderStateDirty() override;
    FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;

protected:
    std::shared_ptr<const FMeshData> GetRenderMesh() const override { return Mesh; }
    EPrimitiveKind GetPrimitiveKind() const override { return EPrimitiveKind::DynamicMesh; }
    void OnRenderStateCreated(FRenderScene& Scene) override;

private:
    // Lays the text out again when it changed (the glyph quads, one section per font atlas
    // page). Deferred until needed, so components set up in constructors touch no font.
    void EnsureLayout() const;
    void RebuildMesh() const;
    void SendMesh(FRenderScene& Scene);

    std::shared_ptr<FMeshData> Mesh;
    mutable std::vector<std::shared_ptr<FMaterialInstance>> PageMaterials;   // per section
    mutable FVector2f LocalSize = FVector2f(0.0f, 0.0f);                      // cm
    mutable bool bLayoutDirty = true;
};
