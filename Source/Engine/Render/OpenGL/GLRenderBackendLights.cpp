// Which lights a view and each of its draws upload into the mesh programs' light slots.
#include "Render/OpenGL/GLRenderBackend.h"

#include <algorithm>
#include <cmath>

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
    View.Options.bShadow = View.ShadowLight && View.Options.NumDirectionalLights > 0 && Picked[0].Light == View.ShadowLight;
    View.Options.bFog = View.Scene->GetHeightFog().bEnabled;
    View.Options.bAmbient = View.Scene->GetSky().bSkyLight;
    // UploadItemLights leaves out the lights that share no channel with a draw.
    View.Options.bLocalChannelsPicked = true;
    View.Options.bLocalInverseSquare = std::all_of(View.LocalLights.begin(), View.LocalLights.end(),
                                                   [](const FLightDesc* L) { return L->bUseInverseSquaredFalloff; });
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

bool FOpenGLRenderBackend::CanLight(const FLightDesc& L, uint8 Channels, const FVector& Centre, double GeometryRadius)
{
    // Conservative: true unless the light adds exactly zero everywhere on the sphere.
    if ((L.LightingChannels & Channels) == 0)
        return false;
    const double Margin = 1.0;   // cm, for the shader's single-precision maths
    const double Radius = GeometryRadius + Margin;
    const FVector V = Centre - L.Location;
    const double Reach = Radius + std::max<double>(L.AttenuationRadius, 1.0);
    const double DistSq = V.SizeSquared();
    if (DistSq >= Reach * Reach)
        return false;
    if (L.Type != ELightType::Spot)
        return true;
    // Outside the outer cone the spot factor is zero. Distance from the centre to the cone's
    // side line is at most the distance to the cone, so culling by it never drops a lit point.
    const double Outer = std::clamp(double(L.OuterConeAngle), 0.0, 89.0) * 3.14159265358979 / 180.0;
    const double Along = V | L.Direction.GetSafeNormal();
    if (Along < -Radius)
        return false;
    const double Across = std::sqrt(std::max(DistSq - Along * Along, 0.0));
    return std::cos(Outer) * Across - std::sin(Outer) * Along <= Radius;
}

int32 FOpenGLRenderBackend::ReachingLights(const FMeshDrawItem& Item, const FViewState& View, FLightList& Out)
{
    // The local lights whose reach touches the item's bounding sphere, in the view's order
    // (nearest the camera first) while slots last; the rest add nothing to its pixels.
    const int32 Slots = View.Options.NumLocalLights;
    int32 Count = 0;
    for (const FLightDesc* L : View.LocalLights)
    {
        if (Count == Slots)
            break;
        const double Reach = Item.BoundsRadius + std::max<double>(L->AttenuationRadius, 1.0);
        if ((L->Location - Item.BoundsCentre).SizeSquared() < Reach * Reach)
            Out[size_t(Count++)] = L;
    }
    return Count;
}

FOpenGLRenderBackend::FLitPlane FOpenGLRenderBackend::GetLitPlane(const FMeshDrawItem& Item)
{
    // Only where the fragment's normal is the uploaded one carried through the primitive's matrix.
    FLitPlane Out;
    const FPrimitiveDesc& Desc = Item.Info->Desc;
    if (Desc.Kind != EPrimitiveKind::StaticMesh || !Desc.Mesh || Item.Definition->bTwoSided || !Item.Definition->VertexSource.empty())
        return Out;
    const FGLMesh* Mesh = GetMesh(Desc.Mesh);
    if (!Mesh || !Mesh->bOneNormal)
        return Out;
    // The vertex stage's normal: the local one through the inverse of the matrix (the cross
    // products of its rows), signed by the determinant.
    const FMatrix& M = Desc.LocalToWorld;
    const FVector R0(M.M[0][0], M.M[0][1], M.M[0][2]), R1(M.M[1][0], M.M[1][1], M.M[1][2]), R2(M.M[2][0], M.M[2][1], M.M[2][2]);
    const FVector& L = Mesh->OneNormal;
    const FVector C12 = R1 ^ R2;
    const double Det = R0 | C12;
    const FVector N = (C12 * L.X + (R2 ^ R0) * L.Y + (R0 ^ R1) * L.Z) * (Det < 0.0 ? -1.0 : 1.0);
    const double Length = N.Size();
    if (!(Length > 0.0) || Det == 0.0)
        return Out;
    Out.Normal = N * (1.0 / Length);
    // Normal . (p.x R0 + p.y R1 + p.z R2) is |det| / |N| times L . p.
    Out.Least = std::abs(Det) / Length * Mesh->LeastAlongNormal + (Out.Normal | FVector(M.M[3][0], M.M[3][1], M.M[3][2]));
    Out.bValid = true;
    return Out;
}

bool FOpenGLRenderBackend::LiesBehind(const FLightDesc& L, const FLitPlane& Plane)
{
    // A centimetre behind, for the shader's single-precision positions and normals.
    const double Margin = 1.0;
    return Plane.bValid && (Plane.Normal | L.Location) <= Plane.Least - Margin;
}

bool FOpenGLRenderBackend::CanLightBounds(const FLightDesc& L, uint8 Channels, const FLitBounds& Bounds)
{
    if (!CanLight(L, Channels, Bounds.Centre, Bounds.Radius) || LiesBehind(L, Bounds.Plane))
        return false;
    if (!Bounds.bBox)
        return true;
    // The shader's window is zero from the attenuation radius on; a centimetre more, as CanLight.
    const double Reach = std::max<double>(L.AttenuationRadius, 1.0) + 1.0;
    const FVector Nearest(std::clamp(L.Location.X, Bounds.Min.X, Bounds.Max.X), std::clamp(L.Location.Y, Bounds.Min.Y, Bounds.Max.Y),
                          std::clamp(L.Location.Z, Bounds.Min.Z, Bounds.Max.Z));
    return (Nearest - L.Location).SizeSquared() < Reach * Reach;
}

void FOpenGLRenderBackend::UploadItemLights(const FMeshDrawItem& Item, FMaterialProgram& Program, const FViewState& View,
                                            const FLightList& Reaching, int32 NumReaching, const FLitBounds& Bounds) const
{
    // Of the reaching lights, upload only the ones that can add light to the geometry in the
    // sphere; the slots are still taken by the reach above, so a draw at its limit, and each part
    // of it, keeps the lights the whole draw had (in the same order: a light that adds exactly
    // zero changes no sum when it is left out).
    FLightList Lights;
    int32 Count = 0;
    const uint8 Channels = Item.Info->Desc.LightingChannels;
    for (int32 I = 0; I < NumReaching; ++I)
        if (CanLightBounds(*Reaching[size_t(I)], Channels, Bounds))
            Lights[size_t(Count++)] = Reaching[size_t(I)];
    if (Count == Program.UploadedLocalCount && std::equal(Lights.begin(), Lights.begin() + Count, Program.UploadedLights.begin()))
        return;
    float Position[GLShaderSources::MaxLights * 4];
    float Direction[GLShaderSources::MaxLights * 4];
    float Colour[GLShaderSources::MaxLights * 4];
    float Spot[GLShaderSources::MaxLights * 4];
    for (int32 I = 0; I < Count; ++I)
    {
        Program.UploadedLights[size_t(I)] = Lights[size_t(I)];
        FillLightSlot(Position + I * 4, Direction + I * 4, Colour + I * 4, Spot + I * 4, *Lights[size_t(I)]);
    }
    Program.UploadedLocalCount = Count;
    glUniform1i(Program.Program.Loc("uNumLocalLights"), Count);
    if (Count == 0)
        return;
    FGLProgram::FLightSlotLocations& Slot = Program.Program.LocalSlots;
    if (Slot.First != View.FirstLocalSlot)
    {
        const std::string First = "[" + std::to_string(View.FirstLocalSlot) + "]";
        Slot.First = View.FirstLocalSlot;
        Slot.Position = Program.Program.Loc(("uLightPosition" + First).c_str());
        Slot.Direction = Program.Program.Loc(("uLightDirection" + First).c_str());
        Slot.Colour = Program.Program.Loc(("uLightColor" + First).c_str());
        Slot.Spot = Program.Program.Loc(("uLightSpot" + First).c_str());
    }
    glUniform4fv(Slot.Position, Count, Position);
    glUniform4fv(Slot.Direction, Count, Direction);
    glUniform4fv(Slot.Colour, Count, Colour);
    glUniform4fv(Slot.Spot, Count, Spot);
}

void FOpenGLRenderBackend::PickItemLights(const FMeshDrawItem& Item, FMaterialProgram& Program, const FViewState& View,
                                          const FLitPlane& Plane) const
{
    FLightList Reaching;
    const int32 Count = ReachingLights(Item, View, Reaching);
    FLitBounds Bounds;
    Bounds.Centre = Item.GeometryCentre;
    Bounds.Radius = Item.GeometryRadius;
    Bounds.Plane = Plane;
    UploadItemLights(Item, Program, View, Reaching, Count, Bounds);
}

namespace
{
// A convex polygon of at most a box face clipped by four planes.
struct FClipPolygon
{
    std::array<FVector, 12> Points;
    int32 Count = 0;
};

// Keeps the part of the polygon where Plane (a, b, c, d: a x + b y + c z + d) is at least zero.
void ClipByPlane(FClipPolygon& Poly, const std::array<double, 4>& Plane)
{
    auto Side = [&](const FVector& P) { return Plane[0] * P.X + Plane[1] * P.Y + Plane[2] * P.Z + Plane[3]; };
    FClipPolygon Out;
    for (int32 I = 0; I < Poly.Count; ++I)
    {
        const FVector& A = Poly.Points[size_t(I)];
        const FVector& B = Poly.Points[size_t((I + 1) % Poly.Count)];
        const double Da = Side(A), Db = Side(B);
        if (Da >= 0.0 && Out.Count < int32(Out.Points.size()))
            Out.Points[size_t(Out.Count++)] = A;
        if (((Da >= 0.0) != (Db >= 0.0)) && Out.Count < int32(Out.Points.size()))
            Out.Points[size_t(Out.Count++)] = A + (B - A) * (Da / (Da - Db));
    }
    Poly = Out;
}
}

bool FOpenGLRenderBackend::DrawByScreenTiles(const FMeshDrawItem& Item, FMaterialProgram& Program, const FViewState& View,
                                             int32 Width, int32 Height)
{
    // A wide mesh whose lamps each light a part of it (the arena's deck) is drawn once per screen
    // tile with the scissor, each tile with only the lamps that reach the mesh where the tile
    // sees it. The triangles and their order are the whole draw's, so every pixel meets the same
    // fragments and the same tests; only lights that add exactly zero there are left out.
    const FPrimitiveDesc& Desc = Item.Info->Desc;
    // Every tile runs the vertex stage over the whole mesh again: only for few triangles.
    if (Desc.Kind != EPrimitiveKind::StaticMesh || !Desc.Mesh || !Item.Definition->VertexSource.empty() || Width <= 0 || Height <= 0 ||
        Item.NumTriangles > MaxTileTriangles)
        return false;
    FLightList Reaching;
    const int32 NumReaching = ReachingLights(Item, View, Reaching);
    FLitBounds Whole;
    Whole.Centre = Item.GeometryCentre;
    Whole.Radius = Item.GeometryRadius;
    Whole.Plane = GetLitPlane(Item);
    int32 NumLighting = 0;
    for (int32 I = 0; I < NumReaching; ++I)
        NumLighting += CanLightBounds(*Reaching[size_t(I)], Desc.LightingChannels, Whole) ? 1 : 0;
    if (NumLighting < MinTileLights)
        return false;

    // The mesh's box in the world, a centimetre larger for the shader's single-precision maths.
    const FMeshBounds& B = Desc.Mesh->Bounds;
    std::array<FVector, 8> Corners;
    for (int32 C = 0; C < 8; ++C)
    {
        const FVector Local(B.Origin.X + ((C & 1) ? 1.0 : -1.0) * B.BoxExtent.X, B.Origin.Y + ((C & 2) ? 1.0 : -1.0) * B.BoxExtent.Y,
                            B.Origin.Z + ((C & 4) ? 1.0 : -1.0) * B.BoxExtent.Z);
        Corners[size_t(C)] = Desc.LocalToWorld.TransformPosition(Local);
    }
    const FVector Centre = Desc.LocalToWorld.TransformPosition(B.Origin);
    for (FVector& C : Corners)
    {
        const FVector Out = C - Centre;
        const double Len = Out.Size();
        C += Len > 0.0 ? Out * (1.0 / Len) : FVector(0.0, 0.0, 0.0);
    }
    static constexpr int32 Faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    FVector BoxMin = Corners[0], BoxMax = Corners[0];
    for (const FVector& C : Corners)
    {
        BoxMin = FVector(std::min(BoxMin.X, C.X), std::min(BoxMin.Y, C.Y), std::min(BoxMin.Z, C.Z));
        BoxMax = FVector(std::max(BoxMax.X, C.X), std::max(BoxMax.Y, C.Y), std::max(BoxMax.Z, C.Z));
    }
    const FVector& Eye = View.CameraPosition;
    const bool bEyeInBox = Eye.X >= BoxMin.X && Eye.X <= BoxMax.X && Eye.Y >= BoxMin.Y && Eye.Y <= BoxMax.Y && Eye.Z >= BoxMin.Z &&
                           Eye.Z <= BoxMax.Z;

    // The tile's four sides as world planes of clip space (x - x0 w >= 0 and so on); together
    // they also keep w >= 0. Each tile is a pixel wider on every side than its scissor.
    const FMatrix& M = View.ViewProjection;
    auto Column = [&](int32 C) { return std::array<double, 4>{M.M[0][C], M.M[1][C], M.M[2][C], M.M[3][C]}; };
    const std::array<double, 4> Cx = Column(0), Cy = Column(1), Cw = Column(3);
    auto Plane = [](const std::array<double, 4>& A, const std::array<double, 4>& W, double Edge, double Sign) {
        std::array<double, 4> P{};
        for (int32 K = 0; K < 4; ++K)
            P[size_t(K)] = Sign * (A[size_t(K)] - Edge * W[size_t(K)]);
        return P;
    };
    const int32 Columns = (Width + TilePixels - 1) / TilePixels;
    const int32 Rows = (Height + TilePixels - 1) / TilePixels;
    // The tiles the box covers on screen (all of them when part of it is behind the eye); a draw
    // within a few tiles is drawn whole.
    int32 Col0 = 0, Col1 = Columns - 1, Row0 = 0, Row1 = Rows - 1;
    {
        double Nx0 = 1e300, Nx1 = -1e300, Ny0 = 1e300, Ny1 = -1e300;
        bool bAllInFront = true;
        for (const FVector& C : Corners)
        {
            const std::array<double, 4> P = M.TransformVector4(C.X, C.Y, C.Z, 1.0);
            if (P[3] <= 1e-6)
            {
                bAllInFront = false;
                break;
            }
            Nx0 = std::min(Nx0, P[0] / P[3]);
            Nx1 = std::max(Nx1, P[0] / P[3]);
            Ny0 = std::min(Ny0, P[1] / P[3]);
            Ny1 = std::max(Ny1, P[1] / P[3]);
        }
        if (bAllInFront)
        {
            // Side: a tile either way for the rounding of the tiles' pixel edges.
            auto Tile = [](double Ndc, int32 Size, int32 N, int32 Side) {
                return std::clamp(int32(std::floor((Ndc + 1.0) * 0.5 * Size / TilePixels)) + Side, 0, N - 1);
            };
            if (Nx1 < -1.0 || Nx0 > 1.0 || Ny1 < -1.0 || Ny0 > 1.0)
                return false;
            if ((Tile(Nx1, Width, Columns, 0) - Tile(Nx0, Width, Columns, 0) + 1) *
                    (Tile(Ny1, Height, Rows, 0) - Tile(Ny0, Height, Rows, 0) + 1) <
                MinTiles)
                return false;
            Col0 = Tile(Nx0, Width, Columns, -1);
            Col1 = Tile(Nx1, Width, Columns, 1);
            Row0 = Tile(Ny0, Height, Rows, -1);
            Row1 = Tile(Ny1, Height, Rows, 1);
        }
    }
    std::vector<FScreenTile>& Tiles = ScreenTiles;
    Tiles.clear();
    bool bFewerLights = false;
    for (int32 Row = Row0; Row <= Row1; ++Row)
        for (int32 Col = Col0; Col <= Col1; ++Col)
        {
            const int32 X0 = Col * TilePixels, X1 = std::min(Width, X0 + TilePixels);
            const int32 Y0 = Row * TilePixels, Y1 = std::min(Height, Y0 + TilePixels);
            const std::array<std::array<double, 4>, 4> Planes = {
                Plane(Cx, Cw, 2.0 * (X0 - 1) / Width - 1.0, 1.0), Plane(Cx, Cw, 2.0 * (X1 + 1) / Width - 1.0, -1.0),
                Plane(Cy, Cw, 2.0 * (Y0 - 1) / Height - 1.0, 1.0), Plane(Cy, Cw, 2.0 * (Y1 + 1) / Height - 1.0, -1.0)};
            // The box inside the tile's frustum: its faces clipped by the tile's sides, and the
            // eye where the four sides meet inside the box.
            FVector Min(1e300, 1e300, 1e300), Max(-1e300, -1e300, -1e300);
            std::array<FVector, 6 * 12 + 1> Points;
            int32 NumPoints = 0;
            for (const auto& Face : Faces)
            {
                FClipPolygon Poly;
                for (int32 K : Face)
                    Poly.Points[size_t(Poly.Count++)] = Corners[size_t(K)];
                for (const auto& P : Planes)
                    ClipByPlane(Poly, P);
                for (int32 K = 0; K < Poly.Count; ++K)
                    Points[size_t(NumPoints++)] = Poly.Points[size_t(K)];
            }
            if (bEyeInBox)
                Points[size_t(NumPoints++)] = Eye;
            if (NumPoints == 0)
                continue;   // no geometry of the mesh can land in this tile
            for (int32 K = 0; K < NumPoints; ++K)
            {
                const FVector& P = Points[size_t(K)];
                Min = FVector(std::min(Min.X, P.X), std::min(Min.Y, P.Y), std::min(Min.Z, P.Z));
                Max = FVector(std::max(Max.X, P.X), std::max(Max.Y, P.Y), std::max(Max.Z, P.Z));
            }
            const FVector TileCentre = (Min + Max) * 0.5;
            double RadiusSq = 0.0;
            for (int32 K = 0; K < NumPoints; ++K)
                RadiusSq = std::max(RadiusSq, (Points[size_t(K)] - TileCentre).SizeSquared());
            FScreenTile& T = Tiles.emplace_back();
            T.X0 = X0;
            T.Y0 = Y0;
            T.X1 = X1;
            T.Y1 = Y1;
            T.Bounds.Centre = TileCentre;
            T.Bounds.Radius = std::sqrt(RadiusSq);
            T.Bounds.bBox = true;
            T.Bounds.Min = Min;
            T.Bounds.Max = Max;
            T.Bounds.Plane = Whole.Plane;
            for (int32 I = 0; I < NumReaching && !bFewerLights; ++I)
                bFewerLights = !CanLightBounds(*Reaching[size_t(I)], Desc.LightingChannels, T.Bounds) &&
                               CanLightBounds(*Reaching[size_t(I)], Desc.LightingChannels, Whole);
        }
    // Where every tile takes every light the whole draw takes, the tiles would only cost.
    if (!bFewerLights)
        return false;
    glEnable(GL_SCISSOR_TEST);
    for (const FScreenTile& T : Tiles)
    {
        glScissor(T.X0, T.Y0, T.X1 - T.X0, T.Y1 - T.Y0);
        UploadItemLights(Item, Program, View, Reaching, NumReaching, T.Bounds);
        DrawItem(Item, Program, View);
    }
    glDisable(GL_SCISSOR_TEST);
    return true;
}
