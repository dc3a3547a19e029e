/*
 * Places, fades and hides the dream level's picture planes so that they line up on screen with the
 * level. UpdateLayers weighs the side view against the 3D view, fades blocks and pictures against
 * each other, fits the terrain, back and light planes, and ends with the foreground pieces and
 * ground bands. UpdateBackgrounds handles the far pictures on its own and hands over to
 * UpdateCaveBackgrounds in cave mode. These methods read SideCameraLocation, CameraTargetPx and
 * bFullySideView but do not set them, so those must hold the current camera before the calls.
 */
#include "Dream/MorvekDreamScene.h"

#include "Dream/MorvekDreamCoordinates.h"
#include "Dream/MorvekDreamGroundBands.h"
#include "Flow/MorvekFlowSubsystem.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Core/Math/MathUtility.h"
#include "Framework/Components/StaticMeshComponent.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
// Eases 0 to 1 with no slope at either end; input outside the range is clamped first. 0.25 gives
// (3 - 0.5) * 0.0625 = 0.156, and 0.5 stays 0.5.
float Smoothstep01(float X)
{
    const float T = FMath::Clamp(X, 0.0f, 1.0f);
    return (3.0f - 2.0f * T) * T * T;
}

FLinearColor AsVector(double X, double Y, double Z, double W = 0.0)
{
    return FLinearColor(float(X), float(Y), float(Z), float(W));
}

void SetVisible(UStaticMeshComponent* Component, bool bVisible)
{
    if (Component && Component->IsVisible() != bVisible)
        Component->SetVisibility(bVisible);
}

// A plane of the camera's view, enlarged by E about the camera's line of sight (CamW) so that a
// plane farther away keeps its size on screen.
void PlaceBackgroundPlane(FMorvekDreamBackgroundLayer& Layer, const FVector& P, double Y, double E, const FVector& CamW,
                          float Fade)
{
    // P is the picture's top-left corner; it moves away from CamW by E while the size grows by E.
    // With E = 1.03, a corner 1000 cm left of the line of sight moves to 1030 cm left. Layer.Plane
    // is used unchecked, so callers skip layers without one.
    const double Left = CamW.X + (P.X - CamW.X) * E;
    const double Top = CamW.Z + (P.Z - CamW.Z) * E;
    const double Width = DreamCmPerPixel * Layer.SizePx.X * E;
    const double Height = DreamCmPerPixel * Layer.SizePx.Y * E;
    Layer.Plane->SetRelativeLocation(FVector(Left + Width / 2.0, Y, Top - Height / 2.0));
    Layer.Plane->SetRelativeScale3D(FVector(Width / 100.0, Height / 100.0, 1.0));
    if (UMaterialInstanceDynamic* M = Layer.Material.Get())
    {
        M->SetVectorParameterValue("TexOrigin", AsVector(Left, Y, Top));
        M->SetVectorParameterValue("TexSize", AsVector(Width, Height, 0.0));
        M->SetScalarParameterValue("Fade", Fade);
    }
}
}

// Share of the way from the dream plane to the camera at which PlaneY stands: with the camera
// 34000 cm out, a plane 340 cm in front gives 0.01. A plane behind gives a negative share, which
// enlarges the fitted plane. Without a full side view, or with the camera less than 1 cm in front,
// the result is 0.
float AMorvekDreamScene::GetParallaxFraction(float PlaneY) const
{
    if (!bFullySideView)
        return 0.0f;
    const FVector O = GetDreamOrigin();
    const double D = SideCameraLocation.Y - O.Y;
    return D > 1.0 ? float((PlaneY - O.Y) / D) : 0.0f;
}

// Shrinks the level's rectangle toward the camera by K, so the plane covers on screen what the
// level covers at the dream plane. With K = 0.01 a 10000 cm level becomes 9900 cm wide. The
// material gets the same corner and size, otherwise the picture would slide on its plane.
void AMorvekDreamScene::FitPlaneToView(UStaticMeshComponent* Plane, UMaterialInstanceDynamic* Material, float PlaneY,
                                       FName SizeParameter)
{
    if (!Plane)
        return;
    const FVector O = GetDreamOrigin();
    const FVector2D Size = GetLevelSizeCm();
    const double K = GetParallaxFraction(PlaneY);
    const double S = 1.0 - K;
    const double Width = S * Size.X;
    const double Height = S * Size.Y;
    const double Left = O.X + (SideCameraLocation.X - O.X) * K;
    const double Top = O.Z + (SideCameraLocation.Z - O.Z) * K;
    Plane->SetRelativeLocation(FVector(Left + Width / 2.0, PlaneY, Top - Height / 2.0));
    Plane->SetRelativeScale3D(FVector(Width / 100.0, Height / 100.0, 1.0));
    if (Material)
    {
        Material->SetVectorParameterValue("TexOrigin", AsVector(Left, PlaneY, Top));
        Material->SetVectorParameterValue(SizeParameter, AsVector(Width, Height, 0.0));
    }
}

void AMorvekDreamScene::UpdateLayers(AMorvekPlayerCharacter* Player, float ShiftBlend)
{
    const float A = AMorvekPlayerCharacter::GetSideViewWeight(this);
    const float B = ShiftBlend;

    if (UMaterialInstanceDynamic* Vignette = VignetteMaterial.Get())
    {
        const UMorvekFlowSubsystem* Flow = UMorvekFlowSubsystem::Get(this);
        const bool bOn = !Flow || Flow->IsDreamVignetteEnabled();
        Vignette->SetScalarParameterValue("Vis", bOn ? Smoothstep01(SceneSeconds / 0.9f) * A : 0.0f);
        Vignette->SetScalarParameterValue("T", SceneSeconds);
        Vignette->SetScalarParameterValue("Motion", Flow && Flow->IsReducedEffects() ? 0.0f : 1.0f);
    }

    // Blocks hide only in the full side view, where the pictures carry the level.
    const bool bShowBlocks = B > 0.001f || A < 0.999f;
    if (bShowBlocks != bBlocksShown)
    {
        bBlocksShown = bShowBlocks;
        for (const TObjectPtr<UStaticMeshComponent>& Block : Blocks)
            if (Block)
                Block->SetVisibility(bShowBlocks);
    }

    const double Key = 2.0 * A + B;
    if (std::fabs(Key - LastViewKey) > 1e-8)
    {
        LastViewKey = Key;
        for (const TObjectPtr<UMaterialInstanceDynamic>& M : BlockMaterials)
            if (M)
                M->SetScalarParameterValue("Fade", 1.0f - A);
        if (TerrainMaterial)
            TerrainMaterial->SetScalarParameterValue("Fade", A);
        SetVisible(TerrainLayer, A > 0.001f);
        if (LightMaterial)
            LightMaterial->SetScalarParameterValue("Strength", A);
        SetVisible(LightLayer, A > 0.001f);
        if (UStaticMeshComponent* Back = BackLayer.Get())
        {
            // In 3D the back picture retreats to just in front of the blocks' back faces.
            const double Y = BackLayerY + (5.0 - 2.0 * Level.TilePx * BlockDepthTiles - BackLayerY) * Smoothstep01(B);
            // Only the depth is set here. FitPlaneToView below reads this Y back to work out X, Z
            // and scale, so the move has to come first.
            FVector L = Back->GetRelativeLocation();
            L.Y = Y;
            Back->SetRelativeLocation(L);
            if (BackMaterial)
            {
                const FVector O = GetDreamOrigin();
                BackMaterial->SetVectorParameterValue("TexOrigin", AsVector(O.X, Y, O.Z));
            }
        }
    }

    // The fits run on every call, outside the check above, because the camera can move while both
    // weights stand still.
    const FName TexSize("TexSize");
    if (TerrainLayer)
        FitPlaneToView(TerrainLayer, TerrainMaterial, float(TerrainLayer->GetRelativeLocation().Y), TexSize);
    if (BackLayer)
        FitPlaneToView(BackLayer, BackMaterial, float(BackLayer->GetRelativeLocation().Y), TexSize);
    if (LightLayer)
        FitPlaneToView(LightLayer, LightMaterial, float(LightLayer->GetRelativeLocation().Y), TexSize);
    UpdateForegroundPieces(Player, A);
    if (UMorvekDreamGroundBands* Bands = GroundBands.Get())
    {
        const FVector O = GetDreamOrigin();
        Bands->Update(FVector2D((SideCameraLocation.X - O.X) / 4.0, (O.Z - SideCameraLocation.Z) / 4.0), A, SideCameraLocation,
                      bFullySideView);
    }
}

void AMorvekDreamScene::UpdateForegroundPieces(AMorvekPlayerCharacter* Player, float SideWeight)
{
    const FVector2D Atlas = Level.ForegroundAtlasPx;
    const FVector PlayerLocation = Player ? Player->GetActorLocation() : FVector::ZeroVector;
    for (FMorvekDreamForegroundPiece& Piece : Level.ForegroundPieces)
    {
        UStaticMeshComponent* Plane = Piece.Plane.Get();
        if (!Plane)
            continue;
        SetVisible(Plane, SideWeight > 0.001f);
        if (SideWeight <= 0.001f)
            continue;
        // Parallax above 1 moves a piece against the camera. With 1.5, D is 0.5: an anchor 100 px
        // right of the camera target draws the piece 50 px farther right, and the offset reaches
        // zero when the camera arrives at the anchor.
        const double D = Piece.Parallax - 1.0;
        const FMorvekDreamBox& Box = Piece.BoxPx;
        const FVector P = SnapToDreamArtGrid(DreamPixelToWorld(float((Piece.AnchorPx.X - CameraTargetPx.X) * D + Box.Min.X),
                                                               float((Piece.AnchorPx.Y - CameraTargetPx.Y) * D + Box.Min.Y), 0.0f));
        const double Y = DreamPixelToWorld(0.0f, 0.0f, -FrontLayerY).Y;
        const double K = GetParallaxFraction(float(Y));
        const double S = 1.0 - K;
        // Half of 4 cm per pixel, reduced by the pull toward the camera. A 30 px wide box at S = 1
        // gives 60 cm, and 60 / 50 is the scale 1.2 on a 100 cm mesh.
        const double HalfWidth = 2.0 * (Box.Max.X - Box.Min.X) * S;
        const double HalfHeight = 2.0 * (Box.Max.Y - Box.Min.Y) * S;
        const double Left = P.X + (SideCameraLocation.X - P.X) * K;
        const double Top = P.Z + (SideCameraLocation.Z - P.Z) * K;
        Plane->SetRelativeLocation(FVector(Left + HalfWidth, Y, Top - HalfHeight));
        Plane->SetRelativeScale3D(FVector(HalfWidth / 50.0, HalfHeight / 50.0, 1.0));
        if (UMaterialInstanceDynamic* M = Piece.Material.Get())
        {
            M->SetVectorParameterValue("TexSize", AsVector(4.0 * Atlas.X * S, 4.0 * Atlas.Y * S, 0.0));
            M->SetVectorParameterValue("TexOrigin", AsVector(Left - 4.0 * Piece.AtlasU * S, Y, Top));
            M->SetScalarParameterValue("Fade", SideWeight);
            M->SetVectorParameterValue("PlayerPos", AsVector(PlayerLocation.X, PlayerLocation.Y, PlayerLocation.Z));
        }
    }
}

void AMorvekDreamScene::UpdateBackgrounds()
{
    std::vector<FMorvekDreamBackgroundLayer>& Records = Level.Backgrounds.Layers;
    if (Records.empty())
        return;
    if (Level.Backgrounds.bCaveMode)
    {
        UpdateCaveBackgrounds();
        return;
    }
    const FMorvekDreamBackgrounds& Bg = Level.Backgrounds;
    const float A = AMorvekPlayerCharacter::GetSideViewWeight(this);
    const int32 N = int32(Records.size());
    // Indices are sorted instead of the records, so Weights and Dominant can index Records
    // directly. Equal MidX values keep their list order.
    std::vector<int32> Order(static_cast<size_t>(N));
    std::iota(Order.begin(), Order.end(), 0);
    std::stable_sort(Order.begin(), Order.end(), [&Records](int32 L, int32 R) { return Records[size_t(L)].MidX < Records[size_t(R)].MidX; });

    const FVector O = GetDreamOrigin();
    const FVector CamW = SnapToDreamArtGrid(DreamPixelToWorld(float(CameraTargetPx.X), float(CameraTargetPx.Y), 0.0f));
    const double Cx = (CamW.X - O.X) / DreamCmPerPixel;
    const double Cy = (O.Z - CamW.Z) / DreamCmPerPixel;

    // Walks right past each boundary whose blend zone the camera has fully left. With a boundary
    // at 1000 and Blend 200, Cx = 1050 stops here and gives Ov = (1050 - 900) / 200 = 0.75, while
    // 1101 steps on. A negative CutX puts the boundary halfway between the two pictures' camera
    // ranges.
    int32 I = 0;
    double Boundary = 1000000000.0;
    bool bStopped = false;
    while (I < N - 1)
    {
        const FMorvekDreamBackgroundLayer& Next = Records[size_t(Order[size_t(I + 1)])];
        Boundary = Next.CutX >= 0.0f ? Next.CutX : (Records[size_t(Order[size_t(I)])].CamX1 + Next.CamX0) / 2.0;
        if (Cx > Boundary + Bg.Blend / 2.0)
        {
            ++I;
            continue;
        }
        bStopped = true;
        break;
    }
    if (!bStopped)
        Boundary = 1000000000.0;
    double Ov = FMath::Clamp((Cx - (Boundary - Bg.Blend / 2.0)) / double(Bg.Blend), 0.0, 1.0);
    if (I < N - 1)
    {
        // A picture can also be entered from above: from EnterX0 on, it fades in over 40 px of
        // height, from 20 px above EnterY to 20 px below it. The stronger of the two fades wins.
        const FMorvekDreamBackgroundLayer& Next = Records[size_t(Order[size_t(I + 1)])];
        if (Next.bHasEnter && Cx >= Next.EnterX0)
            Ov = FMath::Max(Ov, FMath::Clamp((Cy - (Next.EnterY - 20.0)) * 0.025, 0.0, 1.0));
    }
    std::vector<double> Weights(size_t(N), 0.0);
    Weights[size_t(Order[size_t(I)])] = 1.0 - Ov;
    int32 Dominant = Order[size_t(I)];
    if (I < N - 1)
    {
        Weights[size_t(Order[size_t(I + 1)])] = Ov;
        if (Ov > 1.0 - Ov)
            Dominant = Order[size_t(I + 1)];
    }
    if (BackdropMaterial)
        BackdropMaterial->SetVectorParameterValue("Tint", Records[size_t(Dominant)].Color);

    const AMorvekPlayerCharacter* Player = BoundPlayer.Get();
    const double D0 = Player && Player->Reality ? double(Player->Reality->SideDistance) : 34000.0;
    for (int32 J = 0; J < N; ++J)
    {
        FMorvekDreamBackgroundLayer& R = Records[size_t(J)];
        if (!R.Plane)
            continue;
        const double W = Weights[size_t(J)];
        SetVisible(R.Plane, W > 0.0 && A > 0.001f);
        if (W <= 0.0)
            continue;
        // The camera position used for parallax stops a little outside the picture's range; beyond
        // that the picture follows the camera fully and stands still on screen. Inside, with FX =
        // 0.1, a camera move of 100 px carries the picture 90 px, so it seems to slide back by 10.
        const double ClampX = FMath::Max(FMath::Min(Cx, double(R.CamX1) + Bg.Fade), double(R.CamX0) - Bg.Fade);
        const double ClampY = FMath::Max(FMath::Min(Cy, double(R.CamY1) + Bg.YPad), double(R.CamY0) - Bg.YPad);
        const double X = Cx - R.AnchorX - (ClampX - R.MidX) * Bg.FX;
        const double Y = Cy + R.TopWy - R.CamY0 - R.AnchorY - (ClampY - R.CamY0) * Bg.FY;
        const FVector P = SnapToDreamArtGrid(DreamPixelToWorld(float(X), float(Y), 0.0f));
        // The dominant picture stands 15 cm behind the other, which fades over it. At Ov = 0.4 the
        // next picture covers the current one at 0.4; past 0.5 the roles swap while both mixes are
        // near one half, so nothing jumps.
        const double PlaneY = (J == Dominant ? 0.0 : 15.0) - BackgroundDepth;
        const double E = (D0 - PlaneY) / D0;
        const double WD = Weights[size_t(Dominant)];
        const float Fade = J == Dominant ? A : float(A * W / FMath::Max(W + WD, 0.001));
        PlaceBackgroundPlane(R, P, PlaneY, E, CamW, Fade);
    }
}

void AMorvekDreamScene::UpdateCaveBackgrounds()
{
    const FMorvekDreamBackgrounds& Bg = Level.Backgrounds;
    const float A = AMorvekPlayerCharacter::GetSideViewWeight(this);
    const FVector O = GetDreamOrigin();
    const FVector CamW = SnapToDreamArtGrid(DreamPixelToWorld(float(CameraTargetPx.X), float(CameraTargetPx.Y), 0.0f));
    const double Cx = (CamW.X - O.X) / DreamCmPerPixel;
    const double Cy = (O.Z - CamW.Z) / DreamCmPerPixel;

    const size_t Zones = Bg.CaveZones.size();
    std::vector<double> Weights(Zones, 0.0);
    size_t Dominant = 0;
    // A zone's weight rises across the cut on its left and falls across the one on its right.
    // Cut.X is the centre and Cut.Y the width: for (1000, 200) and Cx = 950 the left zone gets
    // 0.75 and the right 0.25. The minimum width of 1 avoids a division by zero.
    for (size_t I = 0; I < Zones; ++I)
    {
        double M = 1.0;
        if (I >= 1 && I - 1 < Bg.Cuts.size())
        {
            const FVector2D& Cut = Bg.Cuts[I - 1];
            M = FMath::Clamp((Cx - (Cut.X - Cut.Y / 2.0)) / FMath::Max(Cut.Y, 1.0), 0.0, 1.0);
        }
        if (I + 1 < Zones && I < Bg.Cuts.size())
        {
            const FVector2D& Cut = Bg.Cuts[I];
            M *= FMath::Clamp((Cut.X + Cut.Y / 2.0 - Cx) / FMath::Max(Cut.Y, 1.0), 0.0, 1.0);
        }
        Weights[I] = M;
        if (M > Weights[Dominant])
            Dominant = I;
    }
    if (BackdropMaterial && Dominant < Bg.CaveZoneColors.size())
        BackdropMaterial->SetVectorParameterValue("Tint", Bg.CaveZoneColors[Dominant]);

    const AMorvekPlayerCharacter* Player = BoundPlayer.Get();
    const double D0 = Player && Player->Reality ? double(Player->Reality->SideDistance) : 34000.0;
    for (FMorvekDreamBackgroundLayer& L : Level.Backgrounds.Layers)
    {
        if (!L.Plane || L.ZoneIndex < 0 || size_t(L.ZoneIndex) >= Zones)
            continue;
        const double V = Weights[size_t(L.ZoneIndex)];
        SetVisible(L.Plane, V > 0.002 && A > 0.001f);
        if (V <= 0.002)
            continue;
        const double S = 1.0 - L.Parallax;
        const FVector P = SnapToDreamArtGrid(DreamPixelToWorld(float(S * Cx + L.PositionPx.X), float(S * Cy + L.PositionPx.Y), 0.0f));
        const bool bDominant = size_t(L.ZoneIndex) == Dominant;
        // Lower Depth stands farther back, 10 cm a step. The 40 cm put fading zones in front: for
        // Depth 0 to 2, even their farthest picture (40 - 20) is nearer than the dominant zone's
        // nearest (0), so they fade over it.
        const double PlaneY = (bDominant ? 0.0 : 40.0) - ((2.0 - L.Depth) * 10.0 + BackgroundDepth);
        const double E = (D0 - PlaneY) / D0;
        PlaceBackgroundPlane(L, P, PlaneY, E, CamW, bDominant ? A : float(V * A));
    }
}
