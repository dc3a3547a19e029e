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

void FOpenGLRenderBackend::PickItemLights(const FMeshDrawItem& Item, FMaterialProgram& Program, const FViewState& View,
                                          const FItemPart* Part) const
{
    // The local lights whose reach touches the item's bounding sphere, in the view's order
    // (nearest the camera first) while slots last; the rest add nothing to its pixels.
    const int32 Slots = View.Options.NumLocalLights;
    std::array<const FLightDesc*, GLShaderSources::MaxLights> Reaching{};
    int32 Count = 0;
    for (const FLightDesc* L : View.LocalLights)
    {
        if (Count == Slots)
            break;
        const double Reach = Item.BoundsRadius + std::max<double>(L->AttenuationRadius, 1.0);
        if ((L->Location - Item.BoundsCentre).SizeSquared() < Reach * Reach)
            Reaching[size_t(Count++)] = L;
    }
    // Of those, upload only the ones that can add light to the item's geometry (or the part of it
    // drawn); the slots are still taken by the reach above, so a draw at its limit, and each part
    // of it, keeps the lights the whole draw had.
    const FVector& Centre = Part ? Part->Centre : Item.BoundsCentre;
    const double Radius = Part ? Part->Radius : Item.GeometryRadius;
    const uint8 Channels = Item.Info->Desc.LightingChannels;
    Count = int32(std::remove_if(Reaching.begin(), Reaching.begin() + Count,
                                 [&](const FLightDesc* L) { return !CanLight(*L, Channels, Centre, Radius); }) -
                  Reaching.begin());
    if (Count == Program.UploadedLocalCount &&
        std::equal(Reaching.begin(), Reaching.begin() + Count, Program.UploadedLights.begin()))
        return;
    float Position[GLShaderSources::MaxLights * 4];
    float Direction[GLShaderSources::MaxLights * 4];
    float Colour[GLShaderSources::MaxLights * 4];
    float Spot[GLShaderSources::MaxLights * 4];
    for (int32 I = 0; I < Count; ++I)
    {
        Program.UploadedLights[size_t(I)] = Reaching[size_t(I)];
        FillLightSlot(Position + I * 4, Direction + I * 4, Colour + I * 4, Spot + I * 4, *Reaching[size_t(I)]);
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

bool FOpenGLRenderBackend::DrawByLightClusters(const FMeshDrawItem& Item, FMaterialProgram& Program, const FViewState& View)
{
    const FPrimitiveDesc& Desc = Item.Info->Desc;
    if (Desc.Kind != EPrimitiveKind::StaticMesh || !Desc.Mesh)
        return false;
    const FMeshSection& Section = Desc.Mesh->Sections[size_t(Item.Section)];
    if (Section.LightClusters.empty())
        return false;
    // Runs that leave a gap or overlap would draw another picture: then the section goes whole.
    uint32 Next = Section.FirstIndex;
    for (const FMeshLightCluster& C : Section.LightClusters)
    {
        if (C.FirstIndex != Next)
            return false;
        Next += C.NumIndices;
    }
    if (Next != Section.FirstIndex + Section.NumIndices)
        return false;
    const FMatrix& M = Desc.LocalToWorld;
    double Scale = 0.0;
    for (int32 R = 0; R < 3; ++R)
        Scale = std::max(Scale, std::sqrt(M.M[R][0] * M.M[R][0] + M.M[R][1] * M.M[R][1] + M.M[R][2] * M.M[R][2]));
    // In order, so the triangles meet the depth and stencil tests as one draw would.
    for (const FMeshLightCluster& C : Section.LightClusters)
    {
        FItemPart Part;
        Part.Centre = M.TransformPosition(C.Centre);
        Part.Radius = C.Radius * Scale;
        Part.FirstIndex = C.FirstIndex;
        Part.NumIndices = C.NumIndices;
        PickItemLights(Item, Program, View, &Part);
        DrawItem(Item, Program, View, &Part);
    }
    return true;
}
