#pragma once
// FSlateDrawElement: one element of a widget's paint, already turned into triangles in viewport
// pixels, and the functions that make them. Every Make function appends to the element list on
// the given layer; within a widget higher layers draw above lower ones, and elements on one
// layer draw in the order they were made. Colours are linear (FLinearColor) and reach the
// renderer as 8-bit sRGB per vertex. Invisible input (a null or NoDrawType brush, an empty text,
// fewer than two points, a zero tint alpha) makes nothing.

#include "Core/CoreTypes.h"
#include "Core/Math/LinearColor.h"
#include "Core/Math/Vector2f.h"
#include "Render/OverlayDrawList.h"
#include "Slate/PaintGeometry.h"
#include "Slate/SlateDrawEffect.h"
#include "Slate/SlateVertex.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

class FSlateResourceHandle;
class FSlateWindowElementList;
struct FSlateBrush;
struct FSlateFontInfo;

// Which way a gradient runs. Orient_Horizontal: the colour changes from left to right (stop
// positions are x); Orient_Vertical: from top to bottom (stop positions are y).
enum class EOrientation : uint8
{
    Orient_Horizontal,
    Orient_Vertical,
};

struct FSlateGradientStop
{
    FVector2f Position;   // local units of the paint geometry; only the axis of the gradient counts
    FLinearColor Color;

    FSlateGradientStop() = default;
    FSlateGradientStop(const FVector2f& InPosition, const FLinearColor& InColor) : Position(InPosition), Color(InColor) {}
};

// The arrays of a custom-vertex element made in place (FSlateDrawElement::MakeCustomVertsInPlace).
struct FSlateCustomVertsSpans
{
    std::span<FOverlayVertex> Vertices;
    std::span<uint32> Indices;

    [[nodiscard]] bool IsEmpty() const { return Indices.empty(); }
};

enum class ESlateDrawElementType : uint8
{
    Box,
    RotatedBox,
    CustomVerts,
    Lines,
    Text,
    Gradient,
};

class FSlateDrawElement
{
public:
    // A box filled with the brush (texture region and brush tint) times Tint. A brush without a
    // texture fills solid; one whose texture is gone draws nothing.
    static void MakeBox(FSlateWindowElementList& List, int32 Layer, const FPaintGeometry& Geometry,
                        const FSlateBrush* Brush, ESlateDrawEffect Effects = ESlateDrawEffect::None,
                        const FLinearColor& Tint = FLinearColor::White);
    // The same box turned by AngleRadians (positive turns x toward y, clockwise on screen) about
    // RotationPoint in the box's local space (its centre when not given).
    static void MakeRotatedBox(FSlateWindowElementList& List, int32 Layer, const FPaintGeometry& Geometry,
                               const FSlateBrush* Brush, ESlateDrawEffect Effects, float AngleRadians,
                               std::optional<FVector2f> RotationPoint = std::nullopt,
                               const FLinearColor& Tint = FLinearColor::White);
    // Triangles given directly: positions in absolute pixels, colours 8-bit sRGB as given (with
    // PreMultipliedAlpha they must already be premultiplied), three indices per triangle. Draws
    // nothing for an invalid handle or an index outside Vertices.
    static void MakeCustomVerts(FSlateWindowElementList& List, int32 Layer, const FSlateResourceHandle& Resource,
                                const std::vector<FSlateVertex>& Vertices, const std::vector<uint32>& Indices,
                                ESlateDrawEffect Effects = ESlateDrawEffect::None);
    // A custom-vertex element of NumVertices vertices and NumIndices indices filed at once, whose
    // arrays are handed back for the caller to fill in place: positions in absolute pixels, UVs
    // already in the texture's region, colours as MakeCustomVerts takes them, and every index
    // below NumVertices (unchecked here; the draw list refuses a bad one). Every entry must be
    // written: the arrays come from the list's spares with whatever they held, so a list
    // repainted every frame neither allocates nor clears them. The spans stay valid until the list's Reset. Both
    // are empty and nothing is filed for an invalid handle, no vertices, an index count that is
    // not a whole number of triangles, or an empty clipping zone.
    [[nodiscard]] static FSlateCustomVertsSpans MakeCustomVertsInPlace(FSlateWindowElementList& List, int32 Layer,
                                                                       const FSlateResourceHandle& Resource,
                                                                       int32 NumVertices, int32 NumIndices,
                                                                       ESlateDrawEffect Effects = ESlateDrawEffect::None);
    // An open polyline through Points (local space of Geometry); Thickness in local units (at
    // least one device pixel is drawn; thinner lines fade instead). Antialiased lines have a one
    // pixel soft edge; joints are mitred.
    static void MakeLines(FSlateWindowElementList& List, int32 Layer, const FPaintGeometry& Geometry,
                          const std::vector<FVector2f>& Points, ESlateDrawEffect Effects = ESlateDrawEffect::None,
                          const FLinearColor& Tint = FLinearColor::White, bool bAntialias = true, float Thickness = 1.f);
    // UTF-8 text with its top left at the box's origin, in Font, rasterised for the geometry's
    // scale. Glyphs missing from the font come from the default font.
    static void MakeText(FSlateWindowElementList& List, int32 Layer, const FPaintGeometry& Geometry, std::string_view Text,
                         const FSlateFontInfo& Font, ESlateDrawEffect Effects = ESlateDrawEffect::None,
                         const FLinearColor& Tint = FLinearColor::White);
    // A gradient over the box: colours interpolate between consecutive stops; before the first
    // and after the last stop the end colours continue to the box's edges. One stop fills solid.
    static void MakeGradient(FSlateWindowElementList& List, int32 Layer, const FPaintGeometry& Geometry,
                             const std::vector<FSlateGradientStop>& Stops, EOrientation Orientation,
                             ESlateDrawEffect Effects = ESlateDrawEffect::None);

    // The 8-bit vertex colour of a linear tint: sRGB-encoded, and multiplied by its alpha for
    // PreMultipliedAlpha.
    [[nodiscard]] static FColor EncodeColor(const FLinearColor& Color, ESlateDrawEffect Effects);

    [[nodiscard]] ESlateDrawElementType GetElementType() const { return Type; }
    [[nodiscard]] int32 GetLayer() const { return Layer; }
    [[nodiscard]] int32 GetZOrder() const { return Key.ZOrder; }
    [[nodiscard]] const FOverlayBatchKey& GetBatchKey() const { return Key; }
    [[nodiscard]] const std::vector<FOverlayVertex>& GetVertices() const { return Vertices; }
    [[nodiscard]] const std::vector<uint32>& GetIndices() const { return Indices; }

private:
    friend class FSlateWindowElementList;

    ESlateDrawElementType Type = ESlateDrawElementType::Box;
    int32 Layer = 0;
    FOverlayBatchKey Key;   // ZOrder and clip are filled in by the element list
    std::vector<FOverlayVertex> Vertices;
    std::vector<uint32> Indices;

    FSlateDrawElement(ESlateDrawElementType InType, int32 InLayer, ESlateDrawEffect Effects, FTextureHandle Texture);
    void AddQuad(const FVector2f (&Corners)[4], const FVector2f& UV0, const FVector2f& UV1, const FColor (&Colors)[4]);
    static void MakeBoxCorners(FSlateWindowElementList& List, int32 Layer, ESlateDrawElementType Type,
                               const FSlateRenderTransform& Transform, const FVector2f (&LocalCorners)[4],
                               const FSlateBrush* Brush, ESlateDrawEffect Effects, const FLinearColor& Tint);
};
