// The dining room's three meshes, built in code at start-up and registered under /Game paths so
// the visual slots can name them: the shell (floor, walls, ceiling, hearth), the furniture and the
// tabletop with its dishes.
//
// All three share the frame of the room's light table, in model centimetres: the room's floor at
// z = 0, the tabletop the player walks on at z = 76.8 (the room actor's own height), the player's
// lane at y = 32 along the table's near edge. The room is 600 x 550 x 270: x -300..300, y -300
// (window wall) to 250 (hearth wall), a doorway in the -X wall into a small hall. The slot table
// stands the meshes at the room's scale (25) and 1920 cm down, so z = 76.8 lands on the actor.
//
// The meshes keep the engine's default material (lit grey times the vertex colour), so the look
// is carried by vertex colours: bytes are twice the linear albedo. Material slots still split
// floor, walls, ceiling, trim and the rest, so a packaged material can later take one over.
// Surfaces that can be stood on are closed boxes several centimetres thick (at room scale, a
// metre or more), so character sweeps never slip through.

#include "Render/MeshRegistry.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
using F3 = FVector3f;

// ---- Builder ----

class FRoomMeshBuilder
{
public:
    explicit FRoomMeshBuilder(std::initializer_list<const char*> SlotNames)
    {
        for (const char* Name : SlotNames)
            Mesh->SlotNames.emplace_back(Name);
        SlotIndices.resize(SlotNames.size());
    }

    // Later geometry goes to material slot Slot, painted Color.
    void Use(int32 Slot, FColor InColor)
    {
        CurrentSlot = Slot;
        Color = InColor;
    }
    void Paint(FColor InColor) { Color = InColor; }

    // A quad with corners in order around its edge, facing N.
    void Quad(const F3& A, const F3& B, const F3& C, const F3& D, const F3& N)
    {
        const uint32 I0 = Vertex(A, N), I1 = Vertex(B, N), I2 = Vertex(C, N), I3 = Vertex(D, N);
        Triangle(I0, I1, I2, N);
        Triangle(I0, I2, I3, N);
    }

    // An axis-aligned rectangle on the plane {Axis = At}, spanning [U0, U1] x [V0, V1] on the other
    // two axes (in X, Y, Z order), facing +Axis when Sign > 0.
    void Face(int32 Axis, float At, float Sign, float U0, float U1, float V0, float V1)
    {
        const int32 UAxis = Axis == 0 ? 1 : 0;
        const int32 VAxis = Axis == 2 ? 1 : 2;
        auto Corner = [&](float U, float V) {
            F3 P;
            P[Axis] = At;
            P[UAxis] = U;
            P[VAxis] = V;
            return P;
        };
        F3 N;
        N[Axis] = Sign > 0.0f ? 1.0f : -1.0f;
        Quad(Corner(U0, V0), Corner(U1, V0), Corner(U1, V1), Corner(U0, V1), N);
    }

    // A closed box facing outward.
    void Box(const F3& Min, const F3& Max)
    {
        for (int32 Axis = 0; Axis < 3; ++Axis)
        {
            const int32 U = Axis == 0 ? 1 : 0;
            const int32 V = Axis == 2 ? 1 : 2;
            Face(Axis, Max[Axis], 1.0f, Min[U], Max[U], Min[V], Max[V]);
            Face(Axis, Min[Axis], -1.0f, Min[U], Max[U], Min[V], Max[V]);
        }
    }
    void BoxAt(float X, float Y, float Z, float HalfX, float HalfY, float Height)
    {
        Box(F3(X - HalfX, Y - HalfY, Z), F3(X + HalfX, Y + HalfY, Z + Height));
    }

    // A solid of revolution about the vertical line through Base: Profile holds (radius, height)
    // points from the bottom centre outward, up and back in, so every band faces outward. A
    // profile that starts and ends on the axis is closed.
    void Lathe(const F3& Base, std::initializer_list<FVector2f> Profile, int32 Segments)
    {
        LatheAbout(Base, Profile, Segments, 2);
    }
    // The same about a line parallel to X (logs, rolls).
    void LatheAlongX(const F3& Base, std::initializer_list<FVector2f> Profile, int32 Segments)
    {
        LatheAbout(Base, Profile, Segments, 0);
    }

    std::shared_ptr<FMeshData> Finish()
    {
        for (int32 Slot = 0; Slot < int32(SlotIndices.size()); ++Slot)
        {
            const std::vector<uint32>& Part = SlotIndices[size_t(Slot)];
            if (Part.empty())
                continue;
            FMeshSection Section;
            Section.MaterialSlot = Slot;
            Section.FirstIndex = uint32(Mesh->Indices.size());
            Section.NumIndices = uint32(Part.size());
            Mesh->Sections.push_back(Section);
            Mesh->Indices.insert(Mesh->Indices.end(), Part.begin(), Part.end());
        }
        Mesh->ComputeBounds();
        return Mesh;
    }

private:
    uint32 Vertex(const F3& P, const F3& N)
    {
        // Planar UVs in model metres on the plane the normal faces most.
        const float AX = std::fabs(N.X), AY = std::fabs(N.Y), AZ = std::fabs(N.Z);
        const FVector2f UV = AZ >= AX && AZ >= AY ? FVector2f(P.X, P.Y) : (AX >= AY ? FVector2f(P.Y, -P.Z) : FVector2f(P.X, -P.Z));
        Mesh->Positions.push_back(P);
        Mesh->Normals.push_back(N);
        Mesh->UVs.push_back(FVector2f(UV.X / 100.0f, UV.Y / 100.0f));
        Mesh->Colors.push_back(Color);
        return uint32(Mesh->Positions.size() - 1);
    }

    // Front faces wind counter-clockwise seen from outside in the left-handed frame, which puts
    // the right-handed cross product of the edges against the normal.
    void Triangle(uint32 A, uint32 B, uint32 C, const F3& N)
    {
        const F3& PA = Mesh->Positions[A];
        const F3 Cross = (Mesh->Positions[B] - PA) ^ (Mesh->Positions[C] - PA);
        std::vector<uint32>& Out = SlotIndices[size_t(CurrentSlot)];
        if ((Cross | N) > 0.0f)
            Out.insert(Out.end(), {A, C, B});
        else
            Out.insert(Out.end(), {A, B, C});
    }

    void LatheAbout(const F3& Base, std::initializer_list<FVector2f> Profile, int32 Segments, int32 Axis)
    {
        // Axis 2: radius in X/Y, height along Z. Axis 0: radius in Y/Z, height along X.
        auto Place = [&](float Radius, float Height, float Angle) {
            const float C = std::cos(Angle) * Radius, S = std::sin(Angle) * Radius;
            return Axis == 2 ? Base + F3(C, S, Height) : Base + F3(Height, C, S);
        };
        auto Direction = [&](float Radial, float Along, float Angle) {
            const float C = std::cos(Angle) * Radial, S = std::sin(Angle) * Radial;
            return Axis == 2 ? F3(C, S, Along) : F3(Along, C, S);
        };
        const std::vector<FVector2f> Points(Profile);
        for (size_t I = 0; I + 1 < Points.size(); ++I)
        {
            const FVector2f P0 = Points[I], P1 = Points[I + 1];
            const float DR = P1.X - P0.X, DH = P1.Y - P0.Y;
            const float Len = std::sqrt(DR * DR + DH * DH);
            if (Len <= 0.0f)
                continue;
            const float NR = DH / Len, NH = -DR / Len;   // outward for a profile walked bottom-out-up-in
            for (int32 S = 0; S < Segments; ++S)
            {
                const float A0 = 2.0f * std::numbers::pi_v<float> * float(S) / float(Segments);
                const float A1 = 2.0f * std::numbers::pi_v<float> * float(S + 1) / float(Segments);
                const F3 N = Direction(NR, NH, 0.5f * (A0 + A1)).GetSafeNormal();
                const uint32 I0 = Vertex(Place(P0.X, P0.Y, A0), Direction(NR, NH, A0));
                const uint32 I1 = Vertex(Place(P0.X, P0.Y, A1), Direction(NR, NH, A1));
                const uint32 I2 = Vertex(Place(P1.X, P1.Y, A1), Direction(NR, NH, A1));
                const uint32 I3 = Vertex(Place(P1.X, P1.Y, A0), Direction(NR, NH, A0));
                if (P0.X > 0.0f)
                    Triangle(I0, I1, I2, N);
                if (P1.X > 0.0f)
                    Triangle(I0, I2, I3, N);
            }
        }
    }

    std::shared_ptr<FMeshData> Mesh = std::make_shared<FMeshData>();
    std::vector<std::vector<uint32>> SlotIndices;
    int32 CurrentSlot = 0;
    FColor Color = FColor(255, 255, 255);
};

// A colour varied by up to +-Amount of itself, the same for the same Seed.
FColor Vary(FColor C, uint32 Seed, float Amount)
{
    uint32 H = Seed * 2654435761u;
    H ^= H >> 15;
    H *= 2246822519u;
    H ^= H >> 13;
    const float F = 1.0f + Amount * (float(H % 1001u) / 500.0f - 1.0f);
    auto Scale = [F](uint8 V) { return uint8(std::clamp(float(V) * F, 0.0f, 255.0f)); };
    return FColor(Scale(C.R), Scale(C.G), Scale(C.B));
}

// ---- Palette (bytes = 2 x linear albedo) ----

constexpr FColor Oak(124, 66, 30);
constexpr FColor Panel(64, 32, 16);
constexpr FColor PanelRaised(80, 42, 21);
constexpr FColor PaperA(148, 50, 62);
constexpr FColor PaperB(118, 38, 54);
constexpr FColor Cream(236, 206, 164);
constexpr FColor CeilingCream(226, 198, 160);
constexpr FColor Stone(146, 124, 104);
constexpr FColor Soot(34, 26, 22);
constexpr FColor NightGlass(18, 24, 62);
constexpr FColor Mahogany(96, 44, 20);
constexpr FColor MahoganyDark(70, 32, 15);
constexpr FColor Velvet(136, 26, 30);
constexpr FColor Brass(224, 164, 64);
constexpr FColor Wax(250, 236, 204);
constexpr FColor Log(64, 38, 20);
constexpr FColor Ember(255, 112, 24);
constexpr FColor Cloth(246, 236, 214);
constexpr FColor China(252, 250, 242);
constexpr FColor ChinaBand(70, 96, 170);
constexpr FColor Silver(196, 196, 204);

// ---- Room frame (model cm) ----

constexpr float RoomX = 300.0f;          // walls at x = +-RoomX
constexpr float WindowWallY = -300.0f;
constexpr float HearthWallY = 250.0f;
constexpr float CeilingZ = 270.0f;
constexpr float TableTopZ = 76.8f;       // the surface the player walks on
constexpr float TableHalfX = 134.0f;     // the cloth
constexpr float TableHalfY = 50.0f;

// Wall bands from the floor up.
constexpr float SkirtingTop = 12.0f;
constexpr float RailBottom = 90.0f;
constexpr float RailTop = 94.0f;
constexpr float CorniceBottom = 246.0f;

// ---- Walls ----

struct FOpening
{
    float U0, U1, Z0, Z1;
};

// A vertical wall plane {Axis = At} facing Sign along Axis into the room; U runs along the other
// horizontal axis over [U0, U1]; Openings are cut through every band.
struct FWall
{
    int32 Axis;
    float At;
    float Sign;
    float U0, U1;
    std::vector<FOpening> Openings;

    // Wall coordinates (u, z, d: depth into the room) to model space.
    [[nodiscard]] F3 Point(float U, float Z, float D) const
    {
        const float A = At + Sign * D;
        return Axis == 0 ? F3(A, U, Z) : F3(U, A, Z);
    }
};

// Calls Emit(u0, u1, z0, z1) for the parts of [U0, U1] x [Z0, Z1] outside the wall's openings.
template <class F>
void ForClearRects(const FWall& W, float U0, float U1, float Z0, float Z1, F&& Emit)
{
    std::vector<float> Cuts = {U0, U1};
    for (const FOpening& O : W.Openings)
        for (float U : {O.U0, O.U1})
            if (U > U0 && U < U1)
                Cuts.push_back(U);
    std::sort(Cuts.begin(), Cuts.end());
    for (size_t I = 0; I + 1 < Cuts.size(); ++I)
    {
        const float A = Cuts[I], B = Cuts[I + 1], Mid = 0.5f * (A + B);
        if (B - A <= 0.0f)
            continue;
        const FOpening* Hole = nullptr;
        for (const FOpening& O : W.Openings)
            if (Mid > O.U0 && Mid < O.U1 && O.Z0 < Z1 && O.Z1 > Z0)
                Hole = &O;
        if (!Hole)
        {
            Emit(A, B, Z0, Z1);
            continue;
        }
        if (Hole->Z0 > Z0)
            Emit(A, B, Z0, Hole->Z0);
        if (Hole->Z1 < Z1)
            Emit(A, B, Hole->Z1, Z1);
    }
}

void WallFace(FRoomMeshBuilder& B, const FWall& W, float U0, float U1, float Z0, float Z1, float Depth)
{
    const F3 P = W.Point(U0, Z0, Depth);
    B.Face(W.Axis, W.Axis == 0 ? P.X : P.Y, W.Sign, U0, U1, Z0, Z1);
}

// A box standing out of the wall from depth D0 to D1.
void WallBox(FRoomMeshBuilder& B, const FWall& W, float U0, float U1, float Z0, float Z1, float D0, float D1)
{
    const F3 A = W.Point(U0, Z0, D0), C = W.Point(U1, Z1, D1);
    B.Box(F3(std::min(A.X, C.X), std::min(A.Y, C.Y), Z0), F3(std::max(A.X, C.X), std::max(A.Y, C.Y), Z1));
}

// Skirting, panelled wainscot, chair rail, striped paper and cornice, all around the openings.
void BuildWallBands(FRoomMeshBuilder& B, const FWall& W, int32 TrimSlot, int32 PaperSlot, uint32 Seed)
{
    B.Use(TrimSlot, MahoganyDark);
    ForClearRects(W, W.U0, W.U1, 0.0f, SkirtingTop,
                  [&](float U0, float U1, float Z0, float Z1) { WallBox(B, W, U0, U1, Z0, Z1, 0.0f, 1.8f); });
    B.Paint(Panel);
    ForClearRects(W, W.U0, W.U1, SkirtingTop, RailBottom,
                  [&](float U0, float U1, float Z0, float Z1) { WallFace(B, W, U0, U1, Z0, Z1, 0.0f); });
    // Raised panels wherever a whole one fits.
    constexpr float PanelPitch = 50.0f, PanelInset = 6.0f;
    B.Paint(PanelRaised);
    for (float U = W.U0; U + PanelPitch <= W.U1 + 0.01f; U += PanelPitch)
    {
        const float A = U + PanelInset, C = U + PanelPitch - PanelInset;
        bool bClear = true;
        for (const FOpening& O : W.Openings)
            bClear = bClear && (C <= O.U0 || A >= O.U1 || O.Z0 >= RailBottom);
        if (bClear)
            WallBox(B, W, A, C, SkirtingTop + 8.0f, RailBottom - 8.0f, 0.0f, 0.8f);
    }
    B.Paint(MahoganyDark);
    ForClearRects(W, W.U0, W.U1, RailBottom, RailTop,
                  [&](float U0, float U1, float Z0, float Z1) { WallBox(B, W, U0, U1, Z0, Z1, 0.0f, 2.2f); });
    // Paper in 15 cm stripes of two tones.
    B.Use(PaperSlot, PaperA);
    constexpr float Stripe = 15.0f;
    int32 Index = 0;
    for (float U = W.U0; U < W.U1 - 0.01f; U += Stripe, ++Index)
    {
        B.Paint(Vary(Index % 2 == 0 ? PaperA : PaperB, Seed + uint32(Index), 0.03f));
        ForClearRects(W, U, std::min(U + Stripe, W.U1), RailTop, CorniceBottom,
                      [&](float U0, float U1, float Z0, float Z1) { WallFace(B, W, U0, U1, Z0, Z1, 0.0f); });
    }
    B.Use(TrimSlot, Cream);
    ForClearRects(W, W.U0, W.U1, CorniceBottom, CeilingZ - 10.0f,
                  [&](float U0, float U1, float Z0, float Z1) { WallBox(B, W, U0, U1, Z0, Z1, 0.0f, 3.0f); });
    ForClearRects(W, W.U0, W.U1, CeilingZ - 10.0f, CeilingZ,
                  [&](float U0, float U1, float Z0, float Z1) { WallBox(B, W, U0, U1, Z0, Z1, 0.0f, 6.0f); });
}

// The inner sides (reveals) of an opening through a wall Thickness deep, facing into the hole.
void BuildReveals(FRoomMeshBuilder& B, const FWall& W, const FOpening& O, float Thickness, bool bSill)
{
    const float Outer = -Thickness;
    auto Side = [&](float U, float Toward) {
        const F3 A = W.Point(U, O.Z0, 0.0f), C = W.Point(U, O.Z1, Outer);
        if (W.Axis == 0)
            B.Face(1, U, Toward, std::min(A.X, C.X), std::max(A.X, C.X), O.Z0, O.Z1);
        else
            B.Face(0, U, Toward, std::min(A.Y, C.Y), std::max(A.Y, C.Y), O.Z0, O.Z1);
    };
    Side(O.U0, 1.0f);
    Side(O.U1, -1.0f);
    const F3 A = W.Point(O.U0, O.Z1, 0.0f), C = W.Point(O.U1, O.Z1, Outer);
    const F3 Lo(std::min(A.X, C.X), std::min(A.Y, C.Y), 0.0f), Hi(std::max(A.X, C.X), std::max(A.Y, C.Y), 0.0f);
    B.Face(2, O.Z1, -1.0f, Lo.X, Hi.X, Lo.Y, Hi.Y);
    if (bSill)
        B.Face(2, O.Z0, 1.0f, Lo.X, Hi.X, Lo.Y, Hi.Y);
}

// A frame of trim around an opening on the wall face.
void BuildArchitrave(FRoomMeshBuilder& B, const FWall& W, const FOpening& O, float Width, float Depth, bool bBottom)
{
    WallBox(B, W, O.U0 - Width, O.U0, bBottom ? O.Z0 - Width : O.Z0, O.Z1 + Width, 0.0f, Depth);
    WallBox(B, W, O.U1, O.U1 + Width, bBottom ? O.Z0 - Width : O.Z0, O.Z1 + Width, 0.0f, Depth);
    WallBox(B, W, O.U0, O.U1, O.Z1, O.Z1 + Width, 0.0f, Depth);
    if (bBottom)
        WallBox(B, W, O.U0 - Width - 2.0f, O.U1 + Width + 2.0f, O.Z0 - 3.0f, O.Z0, 0.0f, Depth + 3.0f);
}

// ---- Shell ----

enum EShellSlot : int32
{
    ShellFloor,
    ShellWalls,
    ShellCeiling,
    ShellTrim,
    ShellHearth,
    ShellGlass,
};

constexpr FOpening Doorway{75.0f, 165.0f, 0.0f, 210.0f};       // in the -X wall, along y
constexpr FOpening WindowHole{-60.0f, 60.0f, 100.0f, 235.0f};  // in the window wall, along x
constexpr float WallThickness = 15.0f;
constexpr float BreastHalfX = 75.0f;                            // the chimney breast
constexpr float BreastFrontY = 195.0f;
constexpr FOpening Firebox{-40.0f, 40.0f, 0.0f, 80.0f};         // the hearth's mouth, along x
constexpr float FireboxBackY = 235.0f;
constexpr FOpening Surround{-62.0f, 62.0f, 0.0f, 112.0f};        // stone around the mouth
constexpr float HallBackX = -420.0f;
constexpr float HallY0 = 45.0f, HallY1 = 195.0f, HallTop = 240.0f;

void BuildFloor(FRoomMeshBuilder& B, float X0, float X1, float Y0, float Y1, uint32 Seed)
{
    constexpr float Thickness = 8.0f;
    B.Use(ShellFloor, MahoganyDark);
    // The slab's sides and underside; the boards make its top.
    B.Face(0, X0, -1.0f, Y0, Y1, -Thickness, 0.0f);
    B.Face(0, X1, 1.0f, Y0, Y1, -Thickness, 0.0f);
    B.Face(1, Y0, -1.0f, X0, X1, -Thickness, 0.0f);
    B.Face(1, Y1, 1.0f, X0, X1, -Thickness, 0.0f);
    B.Face(2, -Thickness, -1.0f, X0, X1, Y0, Y1);
    // Boards along x, 12 to 14 cm wide, up to 120 cm long, joints staggered row by row.
    constexpr float BoardLength = 120.0f;
    const int32 Rows = std::max(1, int32(std::round((Y1 - Y0) / 13.75f)));
    const float RowWidth = (Y1 - Y0) / float(Rows);
    for (int32 Row = 0; Row < Rows; ++Row)
    {
        const float Y = Y0 + float(Row) * RowWidth;
        float X = X0;
        float Next = X0 + std::fmod(float(Row) * 43.0f, BoardLength) + 20.0f;
        for (int32 Board = 0; X < X1 - 0.01f; ++Board)
        {
            const float End = std::min(Next, X1);
            B.Paint(Vary(Oak, Seed + uint32(Row * 31 + Board), 0.12f));
            B.Face(2, 0.0f, 1.0f, X, End, Y, Y + RowWidth);
            X = End;
            Next = X + BoardLength;
        }
    }
}

std::shared_ptr<FMeshData> MakeShell()
{
    FRoomMeshBuilder B({"Floor", "Walls", "Ceiling", "Trim", "Hearth", "Glass"});

    BuildFloor(B, -RoomX, RoomX, WindowWallY, HearthWallY, 11);

    const FWall DoorWall{0, -RoomX, 1.0f, WindowWallY, HearthWallY, {Doorway}};
    const FWall EastWall{0, RoomX, -1.0f, WindowWallY, HearthWallY, {}};
    const FWall WindowWall{1, WindowWallY, 1.0f, -RoomX, RoomX, {WindowHole}};
    const FWall HearthWall{1, HearthWallY, -1.0f, -RoomX, RoomX, {{-BreastHalfX, BreastHalfX, 0.0f, CeilingZ}}};
    // The chimney breast: its front with the stone surround cut out, and its two sides.
    const FWall BreastFront{1, BreastFrontY, -1.0f, -BreastHalfX, BreastHalfX, {Surround}};
    const FWall BreastWest{0, -BreastHalfX, -1.0f, BreastFrontY, HearthWallY, {}};
    const FWall BreastEast{0, BreastHalfX, 1.0f, BreastFrontY, HearthWallY, {}};
    uint32 Seed = 100;
    for (const FWall* W : {&DoorWall, &EastWall, &WindowWall, &HearthWall, &BreastFront, &BreastWest, &BreastEast})
        BuildWallBands(B, *W, ShellTrim, ShellWalls, Seed += 50);

    // Doorway: reveals, a frame, and the hall beyond (floor, three walls, ceiling, facing in).
    B.Use(ShellTrim, Panel);
    BuildReveals(B, DoorWall, Doorway, WallThickness, false);
    B.Paint(MahoganyDark);
    BuildArchitrave(B, DoorWall, Doorway, 8.0f, 2.5f, false);
    const float HallFront = -RoomX - WallThickness;
    BuildFloor(B, HallBackX, -RoomX, HallY0, HallY1, 7);
    B.Use(ShellWalls, PaperB);
    B.Face(0, HallBackX, 1.0f, HallY0, HallY1, 0.0f, HallTop);
    B.Face(1, HallY0, 1.0f, HallBackX, HallFront, 0.0f, HallTop);
    B.Face(1, HallY1, -1.0f, HallBackX, HallFront, 0.0f, HallTop);
    B.Paint(PaperA);
    B.Face(0, HallFront, -1.0f, HallY0, Doorway.U0, 0.0f, HallTop);
    B.Face(0, HallFront, -1.0f, Doorway.U1, HallY1, 0.0f, HallTop);
    B.Face(0, HallFront, -1.0f, Doorway.U0, Doorway.U1, Doorway.Z1, HallTop);
    B.Use(ShellCeiling, CeilingCream);
    B.Face(2, HallTop, -1.0f, HallBackX, HallFront, HallY0, HallY1);

    // Window: reveals, night glass behind mullions, a frame and a sill.
    B.Use(ShellTrim, Cream);
    BuildReveals(B, WindowWall, WindowHole, WallThickness, true);
    B.Use(ShellGlass, NightGlass);
    WallFace(B, WindowWall, WindowHole.U0, WindowHole.U1, WindowHole.Z0, WindowHole.Z1, -WallThickness + 3.0f);
    B.Use(ShellTrim, Cream);
    const float GlassD0 = -WallThickness + 3.0f, GlassD1 = -WallThickness + 6.0f;
    WallBox(B, WindowWall, -2.0f, 2.0f, WindowHole.Z0, WindowHole.Z1, GlassD0, GlassD1);
    for (float Z : {145.0f, 190.0f})
        WallBox(B, WindowWall, WindowHole.U0, WindowHole.U1, Z - 2.0f, Z + 2.0f, GlassD0, GlassD1);
    BuildArchitrave(B, WindowWall, WindowHole, 7.0f, 2.5f, true);

    // Hearth: the stone surround around the mouth, the sooty firebox and the hearth stone.
    B.Use(ShellHearth, Stone);
    const FWall SurroundWall{1, BreastFrontY, -1.0f, Surround.U0, Surround.U1, {Firebox}};
    ForClearRects(SurroundWall, Surround.U0, Surround.U1, Surround.Z0, Surround.Z1,
                  [&](float U0, float U1, float Z0, float Z1) { WallBox(B, SurroundWall, U0, U1, Z0, Z1, 0.0f, 2.0f); });
    B.Box(F3(-85.0f, BreastFrontY - 30.0f, 0.0f), F3(85.0f, BreastFrontY + 2.0f, 2.5f));
    B.Paint(Soot);
    const FWall MouthWall{1, BreastFrontY - 2.0f, -1.0f, Firebox.U0, Firebox.U1, {}};
    BuildReveals(B, MouthWall, Firebox, FireboxBackY - BreastFrontY + 2.0f, false);
    B.Face(1, FireboxBackY, -1.0f, Firebox.U0, Firebox.U1, Firebox.Z0, Firebox.Z1);
    B.Face(2, 2.5f, 1.0f, Firebox.U0, Firebox.U1, BreastFrontY, FireboxBackY);

    // Ceiling with three beams across the room.
    B.Use(ShellCeiling, CeilingCream);
    B.Face(2, CeilingZ, -1.0f, -RoomX, RoomX, WindowWallY, HearthWallY);
    B.Use(ShellTrim, MahoganyDark);
    for (float X : {-150.0f, 0.0f, 150.0f})
        B.Box(F3(X - 8.0f, WindowWallY, CeilingZ - 14.0f), F3(X + 8.0f, HearthWallY, CeilingZ));

    return B.Finish();
}

// ---- Furniture ----

enum EFurnitureSlot : int32
{
    FurnitureWood,
    FurnitureUpholstery,
    FurnitureMetal,
    FurnitureFabric,
    FurnitureWax,
    FurnitureFire,
};

// A chair whose seat centre stands at (X, Y), facing Facing (a unit vector along x or y).
void BuildChair(FRoomMeshBuilder& B, float X, float Y, float FacingX, float FacingY)
{
    constexpr float Half = 22.0f, SeatZ = 46.0f, Leg = 2.0f, BackTop = 104.0f;
    // Local (forward, side) to model space.
    auto At = [&](float Forward, float Side) {
        return F3(X + FacingX * Forward - FacingY * Side, Y + FacingY * Forward + FacingX * Side, 0.0f);
    };
    auto LocalBox = [&](float F0, float F1, float S0, float S1, float Z0, float Z1) {
        const F3 A = At(F0, S0), C = At(F1, S1);
        B.Box(F3(std::min(A.X, C.X), std::min(A.Y, C.Y), Z0), F3(std::max(A.X, C.X), std::max(A.Y, C.Y), Z1));
    };
    B.Use(FurnitureWood, Mahogany);
    for (float F : {-Half + Leg, Half - Leg})
        for (float S : {-Half + Leg, Half - Leg})
            LocalBox(F - Leg, F + Leg, S - Leg, S + Leg, 0.0f, F < 0.0f ? BackTop : SeatZ - 4.0f);
    LocalBox(-Half, Half, -Half, Half, SeatZ - 4.0f, SeatZ - 1.0f);
    // Stretchers, the back's rails and two splats.
    LocalBox(-Half + Leg, Half - Leg, -Half + 1.0f, -Half + 3.0f, 14.0f, 17.0f);
    LocalBox(-Half + Leg, Half - Leg, Half - 3.0f, Half - 1.0f, 14.0f, 17.0f);
    LocalBox(-Half + 0.5f, -Half + 3.5f, -Half + Leg, Half - Leg, BackTop - 9.0f, BackTop - 1.0f);
    LocalBox(-Half + 0.5f, -Half + 3.5f, -Half + Leg, Half - Leg, SeatZ + 8.0f, SeatZ + 11.0f);
    for (float S : {-6.0f, 6.0f})
        LocalBox(-Half + 1.0f, -Half + 3.0f, S - 2.5f, S + 2.5f, SeatZ + 11.0f, BackTop - 9.0f);
    B.Paint(MahoganyDark);
    LocalBox(-Half - 0.5f, -Half + 4.0f, -Half - 0.5f, Half + 0.5f, BackTop - 1.0f, BackTop + 1.5f);
    B.Use(FurnitureUpholstery, Velvet);
    LocalBox(-Half + 2.0f, Half - 0.5f, -Half + 1.0f, Half - 1.0f, SeatZ - 1.0f, SeatZ + 3.0f);
}

// A wall candle: back plate, arm and cup, the candle's wick just under FlameAt. WallNormal points
// from the wall into the room.
void BuildSconce(FRoomMeshBuilder& B, const F3& FlameAt, const F3& WallNormal, float WallAt)
{
    const int32 Axis = std::fabs(WallNormal.X) > 0.5f ? 0 : 1;
    const float Sign = WallNormal[Axis] > 0.0f ? 1.0f : -1.0f;
    auto Span = [&](float D0, float D1, float HalfWidth, float Z0, float Z1) {
        F3 Lo = FlameAt, Hi = FlameAt;
        const float A = WallAt + Sign * D0, C = WallAt + Sign * D1;
        Lo[Axis] = std::min(A, C);
        Hi[Axis] = std::max(A, C);
        const int32 Side = 1 - Axis;
        Lo[Side] = FlameAt[Side] - HalfWidth;
        Hi[Side] = FlameAt[Side] + HalfWidth;
        Lo.Z = Z0;
        Hi.Z = Z1;
        B.Box(Lo, Hi);
    };
    const float Reach = std::fabs(FlameAt[Axis] - WallAt);
    const float CupZ = FlameAt.Z - 18.0f;
    B.Use(FurnitureMetal, Brass);
    Span(0.0f, 1.2f, 4.5f, CupZ - 14.0f, CupZ + 4.0f);
    Span(1.2f, Reach, 0.8f, CupZ - 3.0f, CupZ - 1.5f);
    F3 Cup = FlameAt;
    Cup.Z = CupZ - 3.0f;
    B.Lathe(Cup, {{0.0f, 0.0f}, {1.0f, 0.0f}, {2.6f, 2.5f}, {2.8f, 3.2f}, {1.2f, 3.2f}, {0.0f, 3.2f}}, 10);
    B.Use(FurnitureWax, Wax);
    F3 Candle = FlameAt;
    Candle.Z = CupZ + 0.2f;
    B.Lathe(Candle, {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 15.0f}, {0.0f, 15.5f}}, 8);
}

std::shared_ptr<FMeshData> MakeFurniture()
{
    FRoomMeshBuilder B({"Wood", "Upholstery", "Metal", "Fabric", "Wax", "Fire"});

    // The dining table under the tabletop: four legs and an apron.
    constexpr float TopUnder = 72.0f;
    B.Use(FurnitureWood, Mahogany);
    for (float X : {-118.0f, 118.0f})
        for (float Y : {-38.0f, 38.0f})
        {
            B.BoxAt(X, Y, 0.0f, 2.5f, 2.5f, 5.0f);
            B.Lathe(F3(X, Y, 5.0f), {{0.0f, 0.0f}, {2.8f, 0.0f}, {2.0f, 30.0f}, {3.4f, 36.0f}, {2.4f, 44.0f},
                                     {3.6f, 50.0f}, {3.6f, 62.0f}, {0.0f, 62.0f}}, 10);
            B.BoxAt(X, Y, 58.0f, 3.6f, 3.6f, TopUnder - 58.0f);
        }
    B.Paint(MahoganyDark);
    B.Box(F3(-118.0f, -39.5f, 62.0f), F3(118.0f, -36.5f, TopUnder));
    B.Box(F3(-118.0f, 36.5f, 62.0f), F3(118.0f, 39.5f, TopUnder));
    B.Box(F3(-119.5f, -38.0f, 62.0f), F3(-116.5f, 38.0f, TopUnder));
    B.Box(F3(116.5f, -38.0f, 62.0f), F3(119.5f, 38.0f, TopUnder));

    // Chairs on the far side and at both ends; the near side stays open for the view.
    for (float X : {-80.0f, 0.0f, 80.0f})
        BuildChair(B, X, -TableHalfY - 30.0f, 0.0f, 1.0f);
    BuildChair(B, -TableHalfX - 34.0f, 0.0f, 1.0f, 0.0f);
    BuildChair(B, TableHalfX + 34.0f, 0.0f, -1.0f, 0.0f);

    // Sideboard against the window wall, west of the window.
    B.Use(FurnitureWood, Mahogany);
    constexpr float BoardY0 = WindowWallY, BoardY1 = WindowWallY + 46.0f;
    B.Paint(MahoganyDark);
    B.Box(F3(-226.0f, BoardY0, 0.0f), F3(-104.0f, BoardY1 - 2.0f, 8.0f));
    B.Paint(Mahogany);
    B.Box(F3(-228.0f, BoardY0, 8.0f), F3(-102.0f, BoardY1, 86.0f));
    B.Paint(MahoganyDark);
    B.Box(F3(-232.0f, BoardY0, 86.0f), F3(-98.0f, BoardY1 + 3.0f, 90.0f));
    for (int32 Door = 0; Door < 3; ++Door)
    {
        const float X0 = -224.0f + float(Door) * 40.0f;
        B.Paint(Vary(Mahogany, uint32(Door) + 3, 0.08f));
        B.Box(F3(X0, BoardY1, 14.0f), F3(X0 + 38.0f, BoardY1 + 1.5f, 64.0f));
        B.Box(F3(X0, BoardY1, 68.0f), F3(X0 + 38.0f, BoardY1 + 1.5f, 82.0f));
        B.Use(FurnitureMetal, Brass);
        B.BoxAt(X0 + 19.0f, BoardY1 + 2.5f, 74.0f, 2.0f, 1.0f, 1.5f);
        B.BoxAt(X0 + (Door == 2 ? 5.0f : 33.0f), BoardY1 + 2.5f, 38.0f, 1.0f, 1.0f, 3.0f);
        B.Use(FurnitureWood, Mahogany);
    }

    // A tall cabinet east of the window: a cupboard below, glazed shelves above.
    constexpr float CabX0 = 112.0f, CabX1 = 222.0f;
    B.Paint(MahoganyDark);
    B.Box(F3(CabX0, WindowWallY, 0.0f), F3(CabX1, WindowWallY + 44.0f, 8.0f));
    B.Paint(Mahogany);
    B.Box(F3(CabX0 + 1.0f, WindowWallY, 8.0f), F3(CabX1 - 1.0f, WindowWallY + 44.0f, 84.0f));
    B.Paint(MahoganyDark);
    B.Box(F3(CabX0 - 2.0f, WindowWallY, 84.0f), F3(CabX1 + 2.0f, WindowWallY + 47.0f, 88.0f));
    B.Paint(Mahogany);
    B.Box(F3(CabX0 + 4.0f, WindowWallY, 88.0f), F3(CabX1 - 4.0f, WindowWallY + 30.0f, 196.0f));
    B.Paint(MahoganyDark);
    B.Box(F3(CabX0, WindowWallY, 196.0f), F3(CabX1, WindowWallY + 34.0f, 204.0f));
    for (float X : {CabX0 + 4.0f, 0.5f * (CabX0 + CabX1) - 1.0f})
    {
        B.Paint(Vary(Mahogany, uint32(X), 0.08f));
        B.Box(F3(X + 2.0f, WindowWallY + 44.0f, 14.0f), F3(X + 51.0f, WindowWallY + 45.5f, 80.0f));
        // Glazed door: a frame round a dark pane.
        B.Paint(MahoganyDark);
        const float Y = WindowWallY + 30.0f;
        B.Box(F3(X + 2.0f, Y, 94.0f), F3(X + 51.0f, Y + 1.5f, 99.0f));
        B.Box(F3(X + 2.0f, Y, 185.0f), F3(X + 51.0f, Y + 1.5f, 190.0f));
        B.Box(F3(X + 2.0f, Y, 99.0f), F3(X + 7.0f, Y + 1.5f, 185.0f));
        B.Box(F3(X + 46.0f, Y, 99.0f), F3(X + 51.0f, Y + 1.5f, 185.0f));
        B.Paint(NightGlass);
        B.Box(F3(X + 7.0f, Y, 99.0f), F3(X + 46.0f, Y + 0.5f, 185.0f));
    }

    // Curtains either side of the window.
    B.Use(FurnitureFabric, Velvet);
    for (float X0 : {WindowHole.U0 - 42.0f, WindowHole.U1 + 4.0f})
        for (int32 Fold = 0; Fold < 4; ++Fold)
        {
            B.Paint(Vary(Velvet, uint32(Fold * 7 + int32(X0)), 0.14f));
            const float X = X0 + float(Fold) * 9.5f;
            B.Box(F3(X, WindowWallY + 4.0f + float(Fold % 2) * 2.5f, 20.0f), F3(X + 9.5f, WindowWallY + 9.0f + float(Fold % 2) * 2.5f, 248.0f));
        }
    B.Use(FurnitureMetal, Brass);
    B.Box(F3(WindowHole.U0 - 50.0f, WindowWallY + 5.0f, 249.0f), F3(WindowHole.U1 + 50.0f, WindowWallY + 8.0f, 252.0f));

    // The mantel: a shelf on corbels over the surround, and a grate of logs in the mouth.
    B.Use(FurnitureWood, MahoganyDark);
    B.Box(F3(-80.0f, BreastFrontY - 14.0f, 112.0f), F3(80.0f, BreastFrontY, 118.0f));
    for (float X : {-68.0f, 68.0f})
        B.Box(F3(X - 5.0f, BreastFrontY - 6.0f, 96.0f), F3(X + 5.0f, BreastFrontY, 112.0f));
    B.Use(FurnitureMetal, FColor(40, 36, 34));
    B.Box(F3(-28.0f, 208.0f, 2.5f), F3(28.0f, 226.0f, 6.0f));
    for (float X : {-26.0f, 26.0f})
        B.Box(F3(X - 1.5f, 206.0f, 2.5f), F3(X + 1.5f, 209.0f, 16.0f));
    B.Use(FurnitureFire, Log);
    B.LatheAlongX(F3(-24.0f, 214.0f, 10.0f), {{0.0f, 0.0f}, {4.0f, 0.0f}, {4.0f, 48.0f}, {0.0f, 48.0f}}, 8);
    B.LatheAlongX(F3(-22.0f, 222.0f, 11.0f), {{0.0f, 0.0f}, {3.6f, 0.0f}, {3.6f, 44.0f}, {0.0f, 44.0f}}, 8);
    B.Paint(Ember);
    B.LatheAlongX(F3(-20.0f, 218.0f, 17.0f), {{0.0f, 0.0f}, {3.2f, 0.0f}, {3.2f, 40.0f}, {0.0f, 40.0f}}, 8);
    B.Box(F3(-22.0f, 210.0f, 6.0f), F3(22.0f, 226.0f, 7.0f));

    // Wall candles, wick just under each sconce light.
    struct FSconce
    {
        F3 Flame;
        F3 Normal;
        float WallAt;
    };
    const FSconce Sconces[] = {
        {F3(80.0f, 240.0f, 197.0f), F3(0.0f, -1.0f, 0.0f), BreastFrontY + 55.0f},
        {F3(-80.0f, 240.0f, 197.0f), F3(0.0f, -1.0f, 0.0f), BreastFrontY + 55.0f},
        {F3(-295.0f, 25.0f, 197.0f), F3(1.0f, 0.0f, 0.0f), -RoomX},
        {F3(-295.0f, 220.0f, 197.0f), F3(1.0f, 0.0f, 0.0f), -RoomX},
        {F3(295.0f, 115.0f, 197.0f), F3(-1.0f, 0.0f, 0.0f), RoomX},
        {F3(295.0f, -115.0f, 197.0f), F3(-1.0f, 0.0f, 0.0f), RoomX},
    };
    for (const FSconce& S : Sconces)
        BuildSconce(B, S.Flame, S.Normal, S.WallAt);

    return B.Finish();
}

// ---- Tabletop ----

enum ETabletopSlot : int32
{
    TabletopCloth,
    TabletopChina,
    TabletopMetal,
    TabletopWax,
};

void BuildPlate(FRoomMeshBuilder& B, float X, float Y, float Radius)
{
    const float R = Radius;
    B.Use(TabletopChina, China);
    B.Lathe(F3(X, Y, TableTopZ), {{0.0f, 0.0f}, {0.6f * R, 0.0f}, {0.66f * R, 0.5f}, {0.8f * R, 0.9f},
                                  {R, 1.8f}, {R, 2.2f}, {0.94f * R, 2.2f}, {0.72f * R, 1.1f}, {0.0f, 1.1f}}, 18);
    // A blue ring on the rim.
    B.Paint(ChinaBand);
    B.Lathe(F3(X, Y, TableTopZ + 2.25f), {{0.985f * R, 0.0f}, {0.95f * R, 0.0f}}, 18);
}

void BuildCup(FRoomMeshBuilder& B, float X, float Y)
{
    BuildPlate(B, X, Y, 6.0f);
    B.Use(TabletopChina, China);
    const float Z = TableTopZ + 1.1f;
    B.Lathe(F3(X, Y, Z), {{0.0f, 0.0f}, {2.0f, 0.0f}, {2.4f, 0.8f}, {3.6f, 2.5f}, {4.0f, 6.5f},
                          {3.6f, 6.5f}, {3.2f, 2.8f}, {0.0f, 2.8f}}, 14);
    B.Box(F3(X + 3.8f, Y - 0.5f, Z + 2.0f), F3(X + 5.8f, Y + 0.5f, Z + 5.5f));
}

void BuildCandlestick(FRoomMeshBuilder& B, float X, float Y)
{
    B.Use(TabletopMetal, Brass);
    B.Lathe(F3(X, Y, TableTopZ), {{0.0f, 0.0f}, {5.0f, 0.0f}, {5.0f, 1.2f}, {2.4f, 2.6f}, {1.2f, 5.0f},
                                  {1.6f, 7.0f}, {1.1f, 9.0f}, {1.1f, 19.0f}, {2.6f, 20.5f}, {2.6f, 21.5f},
                                  {0.0f, 21.5f}}, 12);
    B.Use(TabletopWax, Wax);
    B.Lathe(F3(X, Y, TableTopZ + 21.5f), {{0.0f, 0.0f}, {1.1f, 0.0f}, {1.1f, 16.0f}, {0.0f, 16.5f}}, 10);
}

void BuildTureen(FRoomMeshBuilder& B, float X, float Y)
{
    BuildPlate(B, X, Y, 16.0f);
    B.Use(TabletopChina, China);
    const float Z = TableTopZ + 1.1f;
    B.Lathe(F3(X, Y, Z), {{0.0f, 0.0f}, {7.0f, 0.0f}, {7.0f, 1.5f}, {5.5f, 3.0f}, {10.0f, 6.0f},
                          {13.0f, 11.0f}, {13.0f, 15.0f}, {12.0f, 17.5f}, {12.6f, 18.0f}, {11.0f, 20.5f},
                          {6.0f, 23.5f}, {2.0f, 24.5f}, {2.0f, 26.0f}, {3.2f, 27.0f}, {2.4f, 29.0f},
                          {0.0f, 29.5f}}, 20);
    B.Paint(ChinaBand);
    B.Lathe(F3(X, Y, Z + 12.0f), {{13.1f, 0.0f}, {13.1f, 1.5f}}, 20);
    B.Paint(China);
    for (float Side : {-1.0f, 1.0f})
        B.Box(F3(X + Side * 12.0f - 2.5f, Y - 1.2f, Z + 12.0f), F3(X + Side * 12.0f + 2.5f + Side * 2.5f, Y + 1.2f, Z + 15.0f));
}

// A diner's setting facing (FacingX, FacingY): plate, fork and knife, and a cup CupSide to the
// diner's left (negative: right), none when CupSide is 0.
void BuildSetting(FRoomMeshBuilder& B, float X, float Y, float FacingX, float FacingY, float CupSide)
{
    BuildPlate(B, X, Y, 12.0f);
    auto Along = [&](float Forward, float Side) {
        return F3(X + FacingX * Forward - FacingY * Side, Y + FacingY * Forward + FacingX * Side, TableTopZ);
    };
    B.Use(TabletopMetal, Silver);
    for (float Side : {-16.0f, 16.0f})
    {
        const F3 C = Along(0.0f, Side);
        const float HalfAlongFacing = 9.0f, HalfAcross = Side < 0.0f ? 1.1f : 0.8f;
        const float HX = std::fabs(FacingX) * HalfAlongFacing + std::fabs(FacingY) * HalfAcross;
        const float HY = std::fabs(FacingY) * HalfAlongFacing + std::fabs(FacingX) * HalfAcross;
        B.Box(F3(C.X - HX, C.Y - HY, TableTopZ), F3(C.X + HX, C.Y + HY, TableTopZ + 0.4f));
    }
    if (CupSide == 0.0f)
        return;
    // Up the table from the plate, so a cup never stands on the line along the plate's front.
    const F3 CupAt = Along(18.0f, CupSide);
    BuildCup(B, CupAt.X, CupAt.Y);
}

std::shared_ptr<FMeshData> MakeTabletop()
{
    FRoomMeshBuilder B({"Cloth", "China", "Metal", "Wax"});

    // The cloth is the walking surface: a closed slab, its top at TableTopZ, hanging over the edges.
    B.Use(TabletopCloth, Cloth);
    constexpr float Thickness = 4.8f, Drop = 16.0f;
    B.Box(F3(-TableHalfX, -TableHalfY, TableTopZ - Thickness), F3(TableHalfX, TableHalfY, TableTopZ));
    B.Paint(Vary(Cloth, 5, 0.05f));
    B.Box(F3(-TableHalfX, TableHalfY - 0.6f, TableTopZ - Drop), F3(TableHalfX, TableHalfY, TableTopZ - Thickness));
    B.Box(F3(-TableHalfX, -TableHalfY, TableTopZ - Drop), F3(TableHalfX, -TableHalfY + 0.6f, TableTopZ - Thickness));
    B.Box(F3(-TableHalfX, -TableHalfY + 0.6f, TableTopZ - Drop), F3(-TableHalfX + 0.6f, TableHalfY - 0.6f, TableTopZ - Thickness));
    B.Box(F3(TableHalfX - 0.6f, -TableHalfY + 0.6f, TableTopZ - Drop), F3(TableHalfX, TableHalfY - 0.6f, TableTopZ - Thickness));

    // Everything stands behind y = 20, leaving the lane along the near edge clear. The giant's
    // fight runs across the table from her place in the middle (y about -45..-10), so that place
    // is bare: at the room's scale a plate's rim stands higher than the shoulder camera, and the
    // player would stand sunk in its well. The cups sit up the table, toward its middle.
    for (float X : {-80.0f, 80.0f})
        BuildSetting(B, X, -30.0f, 0.0f, 1.0f, X > 0.0f ? 24.0f : -24.0f);
    BuildSetting(B, -116.0f, -4.0f, 1.0f, 0.0f, 0.0f);
    BuildSetting(B, 116.0f, -4.0f, -1.0f, 0.0f, 0.0f);
    BuildTureen(B, 0.0f, 0.0f);
    for (float X : {-45.0f, 45.0f})
        BuildCandlestick(B, X, 2.0f);

    return B.Finish();
}

const struct FDiningMeshRegistration
{
    FDiningMeshRegistration()
    {
        FMeshRegistry& Registry = FMeshRegistry::Get();
        Registry.RegisterBuilder("/Game/MorvekDemo/Art/Dining/SM_MorvekDining_Shell", [] { return MakeShell(); });
        Registry.RegisterBuilder("/Game/MorvekDemo/Art/Dining/SM_MorvekDining_Furniture", [] { return MakeFurniture(); });
        Registry.RegisterBuilder("/Game/MorvekDemo/Art/Dining/SM_MorvekDining_Tabletop", [] { return MakeTabletop(); });
    }
} DiningMeshes;
}
