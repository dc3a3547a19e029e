// Standing surfaces and footprints of the landed claws. A far claw that has come down is a step:
// its top is a grid of world points (from the claw profile in 3D, a flat slab matching the claw
// sprite in the flat view) meshed into a collision mesh the player stands on. Footprints are a
// few rotated boxes along the bent arm, for telegraphs, hit tests and pushing the player out.
// Surfaces are rebuilt only on events (a landing, the flat mode changing, the arena shown again).

#include "Arena/MorvekArenaHazards.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/Components/DynamicMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"

#include "Arena/MorvekArenaDirector.h"
#include "Player/MorvekPlayerCharacter.h"

#include "Core/FileHelper.h"
#include "Core/Math/MathUtility.h"
#include "Core/Paths.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/DynamicMeshComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Json/Json.h"
#include "Render/MeshData.h"

#include <algorithm>
#include <cmath>

// Turns landed claws into ground the player can stand on and keeps the player from being stuck
// inside them. A height profile or a flat outline becomes a grid of points in Arm.Surface, and
// that grid becomes the collision mesh; the height queries read the same grid, so both agree.
// bSurfaceBuilt marks an arm as standing and gates the queries, the rebuilds and the push.
// Footprint boxes are computed afresh from a pose on each call. bFlatMode and bDirectorHidden must
// be set before a rebuild, because the builders read them to choose the shape and the collision
// state.
DEFINE_LOG_CATEGORY_STATIC(LogMorvekArenaClaws);

namespace
{
constexpr double MeshUnitShare = 0.010518565;   // 1 / the arm mesh's 95.07 units
// The along value at which the distance along the arm is zero. With an arm of 9507 cm one mesh
// unit is about 100 cm, so an along value of -12.51 lies 60 units, or about 6000 cm, out.
constexpr double MeshBaseAlong = 47.49;

constexpr double Rad(double Degrees) { return Degrees * UE_PI / 180.0; }

// (along, across) of P in the box's frame.
void BoxLocal(const FMorvekClawFootprintBox& Box, const FVector& P, double& OutAlong, double& OutAcross)
{
    const double Yaw = Rad(Box.YawDegrees);
    const double Dx = P.X - Box.CentreX;
    const double Dy = P.Y - Box.CentreY;
    // Turns the offset back by the box's yaw: at 90 degrees a point 10 cm from the centre towards
    // +Y gives along 10 and across 0.
    OutAlong = Dx * std::cos(Yaw) + Dy * std::sin(Yaw);
    OutAcross = -Dx * std::sin(Yaw) + Dy * std::cos(Yaw);
}

bool InBox(const FMorvekClawFootprintBox& Box, const FVector& P, double Margin)
{
    double Along, Across;
    BoxLocal(Box, P, Along, Across);
    // Edges count as inside. Height is not looked at, so callers that care about Z have to test it
    // themselves.
    return std::abs(Along) <= Margin + Box.HalfLength && std::abs(Across) <= Margin + Box.HalfWidth;
}

double HorizontalLength(const FVector& V) { return std::sqrt(V.X * V.X + V.Y * V.Y); }
}

// ---- Claw profile ------------------------------------------------------------------------------

void AMorvekArenaHazards::LoadClawProfile()
{
    // Emptied before the read, so a failed load leaves ProfileRows at 0 and BuildClawSurface then
    // produces a surface without rows.
    ProfileHeights.clear();
    ProfileRows = ProfileColumns = 0;
    const FString Path = FPaths::Combine(FPaths::ProjectContentDir(), "Data/arena_claw_profile.json");
    FString Text;
    if (!FFileHelper::LoadFileToString(Text, Path))
    {
        UE_LOG(LogMorvekArenaClaws, Warning, "Claw profile: %s could not be read; no claw can be stood on in 3D", Path.c_str());
        return;
    }
    ParseClawProfile(Text);
}

bool AMorvekArenaHazards::ParseClawProfile(const FString& Text)
{
    constexpr const char* File = "Data/arena_claw_profile.json";
    ProfileHeights.clear();
    // The counts stay 0 until the whole text is accepted. A failure further down may leave new
    // step values behind, but with no rows BuildClawSurface does not use them.
    ProfileRows = ProfileColumns = 0;
    FJsonValue Json;
    if (!FJson::Parse(Text, Json, File) || !Json.is_object())
    {
        UE_LOG(LogMorvekArenaClaws, Warning, "Claw profile: %s is not a JSON object; no claw can be stood on in 3D", File);
        return false;
    }
    ProfileAlongStart = FJson::GetFloat(Json, "AlongStart", 0.0f);
    ProfileAlongStep = FJson::GetFloat(Json, "AlongStep", 0.0f);
    ProfileAcrossHalf = FJson::GetFloat(Json, "AcrossHalf", 0.0f);
    ProfileAcrossStep = FJson::GetFloat(Json, "AcrossStep", 0.0f);
    ProfileNoSurface = FJson::GetFloat(Json, "NoSurface", 0.0f);
    const FJsonValue* Rows = FJson::TryGetArray(Json, "Rows");
    // The tests are written as "not greater than" so that a NaN is refused as well. Both steps
    // must be positive: one moves the rows along the arm, the other is a divisor when the bridge
    // width is worked out.
    if (!Rows || Rows->empty() || !(ProfileAlongStep > 0.0f) || !(ProfileAcrossStep > 0.0f) || !(ProfileAcrossHalf >= 0.0f))
    {
        UE_LOG(LogMorvekArenaClaws, Warning, "Claw profile: %s has no rows, or a step or half width that is not positive; ignored",
               File);
        return false;
    }
    const FJsonValue& First = (*Rows)[0];
    // The first row sets the width for the whole grid. Longer rows are cut to it and shorter ones
    // are filled up with no surface, so the index J * ProfileColumns + K holds for every row.
    const int32 Columns = First.is_array() ? int32(First.size()) : 0;
    // A surface needs two rows to span a cell, and the slam's stand depth reads the next row and
    // the middle column: a single row or an empty first row is no profile at all.
    if (Rows->size() < 2 || Columns < 1)
    {
        UE_LOG(LogMorvekArenaClaws, Warning, "Claw profile: %s needs at least two rows of heights; ignored", File);
        return false;
    }
    int32 Unusable = 0;
    for (const FJsonValue& Row : *Rows)
        for (int32 C = 0; C < Columns; ++C)
        {
            float Height = ProfileNoSurface;
            const bool bNumber = Row.is_array() && size_t(C) < Row.size() && Row[size_t(C)].is_number();
            // An entry that is missing or not a number becomes no surface without being counted;
            // only numbers that AsFloat refuses add to the warning. Height is set again because
            // the failed call may have written to it.
            if (bNumber && !FJson::AsFloat(Row[size_t(C)], Height))
            {
                Height = ProfileNoSurface;
                ++Unusable;
            }
            ProfileHeights.push_back(Height);
        }
    if (Unusable > 0)
        UE_LOG(LogMorvekArenaClaws, Warning, "Claw profile: %s has %d heights out of range; they read as no surface", File, Unusable);
    ProfileRows = int32(Rows->size());
    ProfileColumns = Columns;
    return true;
}

// ---- Surfaces ----------------------------------------------------------------------------------

void AMorvekArenaHazards::BuildClawSurface(int32 ArmIndex, const FMorvekClawPose& Pose, FMorvekClawSurface& Out) const
{
    // Reset comes before the row test, so without a profile the caller gets an empty surface and
    // not the previous landing's points.
    Out.Reset(ProfileColumns);
    if (ProfileRows <= 0)
        return;
    const FMorvekArenaClawTuning& C = Tuning.Claws;
    const double R = GetDeckRadius();
    // Heights up to 1 above the no-surface value still read as no surface, which leaves room for
    // rounding in the stored numbers.
    const double SurfaceFloor = ProfileNoSurface + 1.0;
    // The widest gap, in columns, that gets filled, roughly 80 cm across. With columns 20 cm apart
    // after scaling, 160 / 20 gives 8 and the bridge is 4 columns.
    const int32 Bridge = int32(160.0 / (ProfileAcrossStep * C.CrossScale)) / 2;
    std::vector<double> Heights(size_t(ProfileColumns), 0.0);
    for (int32 J = 0; J < ProfileRows; ++J)
    {
        // The distance falls as J grows, so the rows run from the claw's tip back towards the base
        // of the arm. That is why the limits below can end the loop instead of skipping a row.
        const double S = C.ArmLengthCm * MeshUnitShare * (MeshBaseAlong - (ProfileAlongStart + J * ProfileAlongStep));
        if (S < 600.0)
            break;
        const FVector Axis = GetClawArmPoint(ArmIndex, Pose, float(S));
        // The first nine rows are exempt from the rim and height limits, so the tip end keeps its
        // surface wherever it came down. After that the step ends 90 cm inside the deck's rim or
        // where the arm climbs above 620 cm.
        if (Out.Rows > 8 && (HorizontalLength(Axis) > R - 90.0 || Axis.Z > 620.0))
            break;
        for (int32 K = 0; K < ProfileColumns; ++K)
            Heights[size_t(K)] = ProfileHeights[size_t(J * ProfileColumns + K)];
        int32 Previous = -1;
        for (int32 K = 0; K < ProfileColumns; ++K)
        {
            // Previous stays on the last column with a surface. Gaps before the first such column
            // or after the last one have nothing to lean on and stay open.
            if (Heights[size_t(K)] <= SurfaceFloor)
                continue;
            if (Previous >= 0 && K - Previous > 1 && K - Previous - 1 <= Bridge)
                for (int32 G = Previous + 1; G < K; ++G)
                {
                    // Straight line between the two sides of the gap: heights 2 at column 3 and 5
                    // at column 6 give 3 at column 4 and 4 at column 5.
                    const double T = double(G - Previous) / double(K - Previous);
                    Heights[size_t(G)] = Heights[size_t(Previous)] + T * (Heights[size_t(K)] - Heights[size_t(Previous)]);
                }
            Previous = K;
        }
        for (int32 K = 0; K < ProfileColumns; ++K)
        {
            const bool bSurface = Heights[size_t(K)] > SurfaceFloor;
            const double Across = (K * ProfileAcrossStep - ProfileAcrossHalf) * C.CrossScale;
            const FVector P = GetClawArmPoint(ArmIndex, Pose, float(S), float(Across), bSurface ? float(-Heights[size_t(K)] * C.CrossScale) : 0.0f);
            // Points without a surface are stored too, because the mesh and the queries index the
            // grid as row * columns + column. The Valid flag is what keeps them out, and it also
            // drops points at or below 4 cm.
            Out.Points.push_back(P);
            Out.Valid.push_back(bSurface && P.Z > 4.0 ? 1 : 0);
        }
        ++Out.Rows;
    }
}

// Each row is a pair of points at Y -90 and Y 90 with the same X and Z, so the slab is level
// across its depth. An arm with no entry in SlamClaws gets a surface without rows.
void AMorvekArenaHazards::BuildFlatClawSurface(int32 ArmIndex, FMorvekClawSurface& Out)
{
    Out.Reset(2);
    const FMorvekSlamClaw* Claw = nullptr;
    for (const FMorvekSlamClaw& C : SlamClaws)
        if (C.ArmIndex == ArmIndex)
        {
            Claw = &C;
            break;
        }
    if (!Claw)
        return;
    LoadFlatOutlines();
    const float Top = Claw->TopHeight;
    const bool bLow = Top <= 130.0f;
    // Rounds the top to the nearest multiple of 4 cm: 130 gives floor(33.0) * 4 = 132, and 129
    // gives floor(32.75) * 4 = 128.
    const double Floor = std::floor(Top * 0.25 + 0.5) * 4.0;
    auto AddRow = [&](double X, double Z) {
        Out.Points.push_back(FVector(X, -90.0, Z));
        Out.Points.push_back(FVector(X, 90.0, Z));
        Out.Valid.push_back(1);
        Out.Valid.push_back(1);
        ++Out.Rows;
    };
    const std::vector<FVector2D>& Outline = bLow ? DownOutline : HoldOutline;
    if (Claw->Facing != 0 && Outline.size() > 1)
    {
        const double Sign = Claw->Facing > 0 ? 1.0 : -1.0;
        const double CentreX = bLow ? DownCentreX : HoldCentreX;
        const double TopY = bLow ? DownTopY : HoldTopY;
        const int32 N = int32(Outline.size());
        for (int32 I = 0; I < N; ++I)
        {
            // A claw facing the other way is mirrored in X, and its outline is walked from the
            // end. Doing both keeps the rows running in the same direction, so the triangles keep
            // their winding.
            const FVector2D& Pixel = Outline[size_t(Sign > 0.0 ? I : N - 1 - I)];
            // Pixel Y grows downwards, so a pixel above TopY raises the surface: 3 pixels higher
            // at 4 cm each adds 12 cm to Floor. The result is held at 6 cm or more.
            AddRow((Pixel.X - CentreX) * Sign * CmPerPixel + Claw->Target.X, std::max((TopY - Pixel.Y) * CmPerPixel + Floor, 6.0));
        }
        return;
    }
    // Without a facing or a usable outline the step is a plain slab: two rows, one at each end of
    // the half width, make a single cell.
    const double W = FlatStepHalfWidths[bLow ? 1 : 0];
    AddRow(Claw->Target.X - W, Floor);
    AddRow(Claw->Target.X + W, Floor);
}

void AMorvekArenaHazards::LoadFlatOutlines()
{
    if (bFlatOutlinesLoaded)
        return;
    // Set before the file is read, so a failed read is not tried again. The outlines then stay
    // empty and the plain slab is used.
    bFlatOutlinesLoaded = true;
    FJsonValue Json;
    if (!FJson::ParseFile(FPaths::Combine(FPaths::ProjectContentDir(), "Data/arena_2d.json"), Json) || !Json.is_object())
        return;
    // The flat view's own load says what is wrong with the file; this keeps what it can use.
    CmPerPixel = FJson::GetFloat(Json, "CmPerPixel", 4.0f);
    if (!(CmPerPixel > 0.0f))
        CmPerPixel = 4.0f;
    // The platform array is read as X0, Y, X1; X0 = 40 and X1 = 88 put the centre at 64. If it is
    // unusable the profile is not read either, since the points mean nothing without that centre
    // and top. The negated sum test also refuses NaN.
    auto ReadOutline = [&](const char* PlatformKey, const char* ProfileKey, float& OutCentreX, float& OutTopY, std::vector<FVector2D>& OutLine) {
        const FJsonValue* Platform = FJson::TryGetArray(Json, PlatformKey);
        double X0, Y, X1;
        if (!Platform || Platform->size() < 3 || !FJson::AsNumber((*Platform)[0], X0) || !FJson::AsNumber((*Platform)[1], Y)
            || !FJson::AsNumber((*Platform)[2], X1) || !(std::fabs(X0) + std::fabs(Y) + std::fabs(X1) < 1.0e7))
            return;
        OutCentreX = float((X0 + X1) / 2.0);
        OutTopY = float(Y);
        const FJsonValue* Profile = FJson::TryGetArray(Json, ProfileKey);
        if (!Profile)
            return;
        for (const FJsonValue& Point : *Profile)
        {
            double Px, Py;
            // A bad point is left out and the rest are kept, so one wrong entry does not cost the
            // whole outline.
            if (Point.is_array() && Point.size() >= 2 && FJson::AsNumber(Point[0], Px) && FJson::AsNumber(Point[1], Py)
                && std::fabs(Px) + std::fabs(Py) < 1.0e7)
                OutLine.push_back(FVector2D(Px, Py));
        }
    };
    ReadOutline("ClawHoldPlatform", "ClawHoldProfile", HoldCentreX, HoldTopY, HoldOutline);
    ReadOutline("ClawDownPlatform", "ClawDownProfile", DownCentreX, DownTopY, DownOutline);
}

void AMorvekArenaHazards::BuildClawSurfaceMesh(int32 ArmIndex)
{
    FMorvekClawArm& Arm = Arms[size_t(ArmIndex)];
    if (!Arm.SurfaceMesh)
        return;
    const FMorvekClawSurface& S = Arm.Surface;
    FMeshData Mesh;
    // Top vertices 2 cm under the grid, shared between cells; a separate set for the underside.
    const int32 Count = S.Rows * S.Columns;
    // The first pass fills indices 0 to Count - 1 for the top, the second the same number for the
    // underside. In a grid of 3 rows by 4 columns, Top(1, 2) is 6 and Under(1, 2) is 18.
    for (int32 Pass = 0; Pass < 2; ++Pass)
        for (int32 I = 0; I < Count; ++I)
            Mesh.Positions.push_back(FVector3f(S.Points[size_t(I)] - FVector(0.0, 0.0, 2.0)));
    auto Top = [&](int32 R, int32 C) { return uint32(R * S.Columns + C); };
    auto Under = [&](int32 R, int32 C) { return uint32(Count + R * S.Columns + C); };
    auto Tri = [&](uint32 A, uint32 B, uint32 C) {
        Mesh.Indices.push_back(A);
        Mesh.Indices.push_back(B);
        Mesh.Indices.push_back(C);
    };
    auto Wall = [&](const FVector& A, const FVector& B) {
        const uint32 Base = uint32(Mesh.Positions.size());
        Mesh.Positions.push_back(FVector3f(A - FVector(0.0, 0.0, 2.0)));
        Mesh.Positions.push_back(FVector3f(B - FVector(0.0, 0.0, 2.0)));
        Mesh.Positions.push_back(FVector3f(FVector(B.X, B.Y, -2.0)));
        Mesh.Positions.push_back(FVector3f(FVector(A.X, A.Y, -2.0)));
        Tri(Base, Base + 1, Base + 2);
        Tri(Base, Base + 2, Base + 3);
        // The same two triangles again with reversed winding, so the wall faces both ways. The
        // four edges of a cell can then share this helper without caring about the order of A and
        // B.
        Tri(Base, Base + 2, Base + 1);
        Tri(Base, Base + 3, Base + 2);
    };
    auto P = [&](int32 R, int32 C) -> const FVector& { return S.Points[size_t(R * S.Columns + C)]; };
    for (int32 R = 0; R + 1 < S.Rows; ++R)
        for (int32 C = 0; C + 1 < S.Columns; ++C)
        {
            if (!S.IsCellFull(R, C))
                continue;
            Tri(Top(R, C), Top(R + 1, C), Top(R + 1, C + 1));
            Tri(Top(R, C), Top(R + 1, C + 1), Top(R, C + 1));
            // The underside uses the opposite winding to the top, so its faces point the other
            // way.
            Tri(Under(R, C), Under(R + 1, C + 1), Under(R + 1, C));
            Tri(Under(R, C), Under(R, C + 1), Under(R + 1, C + 1));
            // A wall goes up wherever the neighbouring cell is not full, at holes inside the grid
            // as well as at its rim. At the rim this asks for row or column -1 and for one past
            // the last cell, so IsCellFull has to answer false there.
            if (!S.IsCellFull(R - 1, C))
                Wall(P(R, C), P(R, C + 1));
            if (!S.IsCellFull(R + 1, C))
                Wall(P(R + 1, C), P(R + 1, C + 1));
            if (!S.IsCellFull(R, C - 1))
                Wall(P(R, C), P(R + 1, C));
            if (!S.IsCellFull(R, C + 1))
                Wall(P(R, C + 1), P(R + 1, C + 1));
        }
    // Worked out before the move below, which takes the indices away. A surface built while the
    // director is hidden gets its mesh but no collision.
    const bool bSolid = !Mesh.Indices.empty() && !bDirectorHidden;
    Arm.SurfaceMesh->SetMesh(std::move(Mesh));
    Arm.SurfaceMesh->SetCollisionEnabled(bSolid ? ECollisionEnabled::QueryAndPhysics : ECollisionEnabled::NoCollision);
}

void AMorvekArenaHazards::RebuildClawSurface(int32 ArmIndex)
{
    if (ArmIndex < 0 || ArmIndex >= int32(Arms.size()))
        return;
    FMorvekClawArm& Arm = Arms[size_t(ArmIndex)];
    // Set even if the surface turns out empty: the flag records that the arm stands, not that it
    // has cells.
    Arm.bSurfaceBuilt = true;
    if (bFlatMode)
        BuildFlatClawSurface(ArmIndex, Arm.Surface);
    else
        BuildClawSurface(ArmIndex, Arm.Pose, Arm.Surface);
    BuildClawSurfaceMesh(ArmIndex);
}

void AMorvekArenaHazards::ClearClawSurface(int32 ArmIndex)
{
    if (ArmIndex < 0 || ArmIndex >= int32(Arms.size()))
        return;
    FMorvekClawArm& Arm = Arms[size_t(ArmIndex)];
    Arm.bSurfaceBuilt = false;
    // The mesh keeps its old triangles until the next build, so switching the collision off is
    // what stops the player from standing on them.
    Arm.Surface.Reset();
    if (Arm.SurfaceMesh)
        Arm.SurfaceMesh->SetCollisionEnabled(ECollisionEnabled::NoCollision);
}

// ---- Footprints --------------------------------------------------------------------------------

void AMorvekArenaHazards::GetClawFootprint(int32 ArmIndex, const FMorvekClawPose& Pose, std::vector<FMorvekClawFootprintBox>& Out) const
{
    Out.clear();
    if (ArmIndex < 0 || ArmIndex >= int32(Arms.size()))
        return;
    const FMorvekArenaClawTuning& C = Tuning.Claws;
    const double L = C.ArmLengthCm;
    const double F = C.FingerLengthCm;
    const double B = C.CrossScale;
    const double R = GetDeckRadius();
    auto Point = [&](double Along) { return GetClawArmPoint(ArmIndex, Pose, float(Along)); };
    auto AddBox = [&](double A1, double A2, double Pad, double HalfWidth) {
        const FVector P = Point(A1);
        const FVector Q = Point(A2);
        const double Top = std::max(P.Z, Q.Z) + Pad;
        const double Span = HorizontalLength(Q - P);
        // Pieces lying below 20 cm are left out, and so are those with almost no horizontal
        // length, whose yaw would have no meaning.
        if (Top < 20.0 || Span < 1.0)
            return;
        FMorvekClawFootprintBox Box;
        Box.CentreX = 0.5 * (P.X + Q.X);
        Box.CentreY = 0.5 * (P.Y + Q.Y);
        // The box stands on Z = 0, so twice HalfHeight is its top. FindFootprintBox and
        // PushPlayerOutOfClaw rely on that.
        Box.HalfHeight = Top / 2.0;
        Box.HalfLength = Span / 2.0;
        Box.HalfWidth = HalfWidth;
        Box.YawDegrees = std::atan2(Q.Y - P.Y, Q.X - P.X) * 180.0 / UE_PI;
        Out.push_back(Box);
    };
    const double TipZ = Point(L).Z;
    const double FingerZ = Point(L - F).Z;
    double G = L;
    // When the tip dips under 10 cm, the finger box is cut where the finger crosses that height.
    // With FingerZ 110, TipZ -90 and F 400 the share is 100 / 200 = 0.5, so the box ends 200 cm
    // short of the tip. At least a tenth of the finger is kept, and TipZ < FingerZ keeps the
    // divisor above zero.
    if (TipZ < 10.0 && TipZ < FingerZ)
        G = L - F + F * std::max(std::min((FingerZ - 10.0) / (FingerZ - TipZ), 1.0), 0.1);
    AddBox(L - F, G, 0.2 * B, 5.5 * B);
    AddBox(L - F - 300.0, L - F, 2.1 * B, 5.75 * B);
    AddBox(L - C.ClawLengthCm, L - F - 300.0, 3.7 * B, 5.75 * B);
    // Walks up the arm in 520 cm pieces. A piece that AddBox refuses does not count towards the
    // limit of nine boxes, but the loop still ends because Next falls below 600.
    for (double D = L - C.ClawLengthCm; Out.size() <= 8;)
    {
        const double Next = D - 520.0;
        const FVector At = Point(Next);
        if (Next < 600.0 || HorizontalLength(At) > R - 130.0 || At.Z > 520.0)
            break;
        AddBox(Next, D, 5.2 * B, 4.5 * B);
        D = Next;
    }
}

bool AMorvekArenaHazards::FindFootprintBox(const std::vector<FMorvekClawFootprintBox>& Boxes, const FVector& P, float Margin, int32& OutIndex)
{
    for (int32 I = 0; I < int32(Boxes.size()); ++I)
    {
        const FMorvekClawFootprintBox& Box = Boxes[size_t(I)];
        // P.Z - 88 is taken as the height of the feet. A box is skipped once they are higher than
        // 12 cm below its top: for a top of 200 that is any P.Z above 276.
        if (P.Z - 88.0 > 2.0 * Box.HalfHeight - 12.0)
            continue;
        // The first match wins, and GetClawFootprint lists boxes from the tip inwards, so where
        // boxes overlap the outer one is chosen. OutIndex is left untouched on a miss.
        if (InBox(Box, P, Margin))
        {
            OutIndex = I;
            return true;
        }
    }
    return false;
}

// ---- Queries -----------------------------------------------------------------------------------

bool AMorvekArenaHazards::IsInsideClawArm(int32 ArmIndex, const FVector& P, float Probe) const
{
    if (ArmIndex < 0 || ArmIndex >= int32(Arms.size()) || !Arms[size_t(ArmIndex)].bSurfaceBuilt)
        return false;
    const FVector Offsets[5] = {{0.0, 0.0, 0.0}, {Probe, 0.0, 0.0}, {-Probe, 0.0, 0.0}, {0.0, Probe, 0.0}, {0.0, -Probe, 0.0}};
    for (const FVector& O : Offsets)
    {
        float H;
        // The surface is sampled at the centre and at four points around it, always against the
        // same feet height. With a surface at 150 a P.Z of 225 is inside, while 226 is exactly 12
        // cm deep and counts as standing on it.
        if (Arms[size_t(ArmIndex)].Surface.SampleHeight(P + O, H) && P.Z - 88.0 < double(H) - 12.0)
            return true;
    }
    return false;
}

bool AMorvekArenaHazards::IsInsideClaw(const FVector& P) const
{
    for (int32 I = 0; I < int32(Arms.size()); ++I)
        if (IsInsideClawArm(I, P, 17.0f))
            return true;
    return false;
}

float AMorvekArenaHazards::GetClawSurfaceHeightAt(const FVector& P) const
{
    // Starts at 0, so a point with no claw under it reads as deck height, and the highest claw
    // wins where several overlap.
    float Best = 0.0f;
    for (const FMorvekClawArm& Arm : Arms)
    {
        float H;
        if (Arm.bSurfaceBuilt && Arm.Surface.SampleHeight(P, H))
            Best = std::max(Best, H);
    }
    return Best;
}

int32 AMorvekArenaHazards::CountBuiltClaws() const
{
    int32 N = 0;
    for (const FMorvekClawArm& Arm : Arms)
        N += Arm.bSurfaceBuilt ? 1 : 0;
    return N;
}

void AMorvekArenaHazards::GetClawOutlines(std::vector<std::vector<FVector>>& Out) const
{
    Out.clear();
    if (!bFlatMode)
        return;
    for (const FMorvekClawArm& Arm : Arms)
    {
        const FMorvekClawSurface& S = Arm.Surface;
        // Two rows of two points are the least that make a shape. Only the first column is read,
        // which is enough because both columns of a flat row share X and Z.
        if (!Arm.bSurfaceBuilt || S.Rows <= 1 || S.Points.size() <= 3)
            continue;
        std::vector<FVector> Line;
        // The line starts and ends at Z -2 and runs 2 cm under the grid, matching the collision
        // mesh. A plain slab therefore gives four points.
        Line.push_back(FVector(S.Points[0].X, 0.0, -2.0));
        for (int32 R = 0; R < S.Rows; ++R)
        {
            const FVector& First = S.Points[size_t(R * S.Columns)];
            Line.push_back(FVector(First.X, 0.0, First.Z - 2.0));
        }
        Line.push_back(FVector(S.Points[size_t((S.Rows - 1) * S.Columns)].X, 0.0, -2.0));
        Out.push_back(std::move(Line));
    }
}

// ---- Pushing the player out --------------------------------------------------------------------

void AMorvekArenaHazards::PushPlayerOutOfClaw(int32 ArmIndex)
{
    AMorvekPlayerCharacter* Player = GetPlayer();
    if (!Player)
        return;
    const FVector P = Player->GetActorLocation();
    // The wide 34 cm probe also catches a player who only overlaps the edge of the claw.
    if (!IsInsideClawArm(ArmIndex, P, 34.0f))
        return;
    UCharacterMovementComponent* Move = Player->GetCharacterMovement();
    auto Place = [&](const FVector& To, bool bAllVelocity) {
        // Moved without a sweep, since a sweep would be stopped by the very claw the player is
        // inside. Sideways speed is dropped so the player does not run straight back in; falling
        // speed is kept unless bAllVelocity is set.
        Player->SetActorLocation(To, false, nullptr, ETeleportType::TeleportPhysics);
        if (Move)
            Move->Velocity = bAllVelocity ? FVector::ZeroVector : FVector(0.0, 0.0, Move->Velocity.Z);
    };
    if (bFlatMode)
    {
        // Sampled on both sides because a side probe may have found the claw where the centre did
        // not. Adding 92 puts the feet 4 cm above the surface, clear of the 12 cm test.
        const float H = std::max({GetClawSurfaceHeightAt(P), GetClawSurfaceHeightAt(P + FVector(34.0, 0.0, 0.0)),
                                  GetClawSurfaceHeightAt(P - FVector(34.0, 0.0, 0.0))});
        Place(FVector(P.X, P.Y, H + 92.0), true);
        return;
    }

    std::vector<FMorvekClawFootprintBox> Boxes;
    GetClawFootprint(ArmIndex, Arms[size_t(ArmIndex)].Pose, Boxes);
    if (Boxes.empty())
        return;
    int32 BoxIndex = -1;
    if (!FindFootprintBox(Boxes, P, 74.0f, BoxIndex))
    {
        // The surface can reach beyond the boxes, so with no match the box with the nearest centre
        // is used. Boxes is not empty here, so BoxIndex ends up valid.
        double Best = 1e300;
        for (int32 I = 0; I < int32(Boxes.size()); ++I)
        {
            const double D = std::hypot(Boxes[size_t(I)].CentreX - P.X, Boxes[size_t(I)].CentreY - P.Y);
            if (D < Best)
            {
                Best = D;
                BoxIndex = I;
            }
        }
    }
    const FMorvekClawFootprintBox Box = Boxes[size_t(BoxIndex)];

    std::vector<FMorvekClawFootprintBox> Obstacles;
    auto AddFootprint = [&](int32 Arm, const FMorvekClawPose& Pose) {
        // A separate list is needed because GetClawFootprint clears its output, which would wipe
        // the obstacles gathered so far.
        std::vector<FMorvekClawFootprintBox> More;
        GetClawFootprint(Arm, Pose, More);
        Obstacles.insert(Obstacles.end(), More.begin(), More.end());
    };
    for (int32 I = 0; I < int32(Arms.size()); ++I)
        if (Arms[size_t(I)].bSurfaceBuilt || I == ArmIndex)
            AddFootprint(I, Arms[size_t(I)].Pose);
    // Claws still on their way down count at the pose they will land in, so the player is not
    // moved to where the next one strikes.
    for (const FMorvekSlamClaw& Claw : SlamClaws)
        if (!Claw.bLanded && !Claw.bDone && !Claw.bBounced && !Claw.bShielded)
            AddFootprint(Claw.ArmIndex, Claw.TargetPose);

    // The grown box's interval along a line P + t * Dir, in the box's frame.
    const double Grow = 40.0;
    auto ClipLine = [&](const FVector2D& Dir, double& OutT0, double& OutT1) {
        const double Yaw = Rad(Box.YawDegrees);
        const FVector2D Ax(std::cos(Yaw), std::sin(Yaw));
        const FVector2D Ay(-std::sin(Yaw), std::cos(Yaw));
        const FVector2D D(P.X - Box.CentreX, P.Y - Box.CentreY);
        const double Origin[2] = {D.X * Ax.X + D.Y * Ax.Y, D.X * Ay.X + D.Y * Ay.Y};
        const double Step[2] = {Dir.X * Ax.X + Dir.Y * Ax.Y, Dir.X * Ay.X + Dir.Y * Ay.Y};
        const double Half[2] = {Box.HalfLength + Grow, Box.HalfWidth + Grow};
        OutT0 = -1e300;
        OutT1 = 1e300;
        for (int32 K = 0; K < 2; ++K)
        {
            // A line parallel to this pair of sides never crosses them: it misses the box if it
            // starts outside them, and otherwise they set no limit.
            if (std::abs(Step[K]) < 1e-12)
            {
                if (std::abs(Origin[K]) > Half[K])
                    return false;
                continue;
            }
            // For a half length of 100 grown to 140, a start 30 cm along and a unit step, A is
            // -170 and B is 110: the box is left 170 cm behind the player or 110 cm ahead.
            double A = (-Half[K] - Origin[K]) / Step[K];
            double B = (Half[K] - Origin[K]) / Step[K];
            if (A > B)
                std::swap(A, B);
            OutT0 = std::max(OutT0, A);
            OutT1 = std::min(OutT1, B);
        }
        return OutT0 <= OutT1;
    };

    std::vector<FVector> Candidates;
    if (Player->GetRealityMode() == ERealityMode::FirstPerson3D)
    {
        if (std::abs(SlamDirection.X) > 0.0001 || std::abs(SlamDirection.Y) > 0.0001)
        {
            double T0, T1;
            if (ClipLine(SlamDirection, T0, T1) && T0 > -1e8 && T0 < 0.0)
            {
                // Against the slam direction, a spot 260 cm clear of the box is tried before the
                // one just outside it. T0 must be negative so that the way out really lies behind
                // the player.
                Candidates.push_back(P + FVector(SlamDirection.X, SlamDirection.Y, 0.0) * (T0 - 260.0));
                Candidates.push_back(P + FVector(SlamDirection.X, SlamDirection.Y, 0.0) * (T0 - 1.0));
            }
        }
        double Along, Across;
        BoxLocal(Box, P, Along, Across);
        const double Yaw = Rad(Box.YawDegrees);
        const FVector AlongAxis(std::cos(Yaw), std::sin(Yaw), 0.0);
        const FVector AcrossAxis(-std::sin(Yaw), std::cos(Yaw), 0.0);
        // The point on the box's long axis level with the player. From there the side the player
        // is already on comes first, then the opposite one.
        const FVector Base = FVector(Box.CentreX, Box.CentreY, P.Z) + AlongAxis * Along;
        const double Side = Across >= 0.0 ? 1.0 : -1.0;
        Candidates.push_back(Base + AcrossAxis * (Side * (Box.HalfWidth + Grow)));
        Candidates.push_back(Base + AcrossAxis * (-Side * (Box.HalfWidth + Grow)));
    }
    else
    {
        double T0, T1;
        if (ClipLine(FVector2D(1.0, 0.0), T0, T1))
        {
            const FVector After = P + FVector(T1 + 1.0, 0.0, 0.0);
            const FVector Before = P + FVector(T0 - 1.0, 0.0, 0.0);
            // Outside first person the player is moved along X only, the shorter way first: with
            // T0 = -170 and T1 = 110 the order is 111 cm forward, then 171 cm back.
            if (std::abs(T1 + 1.0) <= std::abs(T0 - 1.0))
                Candidates = {After, Before};
            else
                Candidates = {Before, After};
        }
    }
    const double Limit = GetDeckRadius() - 135.0;
    for (const FVector& Candidate : Candidates)
    {
        // Spots within 135 cm of the rim, or beyond it, are passed over so the push cannot send
        // the player off the deck.
        if (HorizontalLength(Candidate) >= Limit)
            continue;
        bool bBlocked = false;
        for (const FMorvekClawFootprintBox& O : Obstacles)
            bBlocked |= InBox(O, Candidate, 36.0);
        if (!bBlocked)
        {
            Place(Candidate, false);
            return;
        }
    }
    // With no free spot left the player is put on top of the claw, above the box or the sampled
    // surface, whichever is higher.
    Place(FVector(P.X, P.Y, std::max(2.0 * Box.HalfHeight, double(GetClawSurfaceHeightAt(P))) + 92.0), false);
}

// ---- Flat mode and visibility ------------------------------------------------------------------

void AMorvekArenaHazards::SetFlatMode(bool bFlat)
{
    if (bFlat == bFlatMode)
        return;
    // Set before the loop below, because RebuildClawSurface reads it to choose between the flat
    // slab and the 3D profile.
    bFlatMode = bFlat;
    for (UStaticMeshComponent* Mesh : ClawMeshes)
        if (Mesh)
            Mesh->SetHiddenInGame(bFlat);
    for (UStaticMeshComponent* Mesh : WaveMeshes)
        if (Mesh)
            Mesh->SetHiddenInGame(bFlat);
    bool bAny = false;
    for (int32 I = 0; I < int32(Arms.size()); ++I)
        if (Arms[size_t(I)].bSurfaceBuilt)
        {
            RebuildClawSurface(I);
            bAny = true;
        }
    // The reseat window is opened only if a surface actually changed shape.
    if (bAny)
        ReseatUntilSeconds = Now() + 0.3f;
}

void AMorvekArenaHazards::UpdateDirectorVisibility(float T)
{
    // Without a director the arena counts as shown.
    const bool bHidden = Director && Director->IsHidden();
    if (bHidden == bDirectorHidden)
        return;
    // Must change before the rebuild below: BuildClawSurfaceMesh reads it, and with the old value
    // the returning claws would stay without collision.
    bDirectorHidden = bHidden;
    SetActorHiddenInGame(bHidden);
    bool bShown = false;
    for (int32 I = 0; I < int32(Arms.size()); ++I)
    {
        FMorvekClawArm& Arm = Arms[size_t(I)];
        if (!Arm.bSurfaceBuilt)
            continue;
        if (bHidden)
        {
            // bSurfaceBuilt stays true while hidden; it is how the claws to bring back are found
            // later.
            if (Arm.SurfaceMesh)
                Arm.SurfaceMesh->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        }
        else
        {
            RebuildClawSurface(I);
            bShown = true;
        }
    }
    if (bShown)
        ReseatUntilSeconds = T + 0.5f;
}

bool AMorvekArenaHazards::GetSlamClaw(int32 Index, FMorvekSlamClawInfo& Out) const
{
    // On a bad index Out is left as it was, so the return value has to be checked before it is
    // read.
    if (Index < 0 || Index >= int32(SlamClaws.size()))
        return false;
    const FMorvekSlamClaw& C = SlamClaws[size_t(Index)];
    Out.X = float(C.Target.X);
    Out.TopHeight = C.TopHeight;
    Out.StartSeconds = C.StartSeconds;
    Out.ImpactSeconds = C.ImpactSeconds;
    Out.bLanded = C.bLanded;
    Out.bDone = C.bDone;
    Out.bShieldedOrBounced = C.bShielded || C.bBounced;
    return true;
}
