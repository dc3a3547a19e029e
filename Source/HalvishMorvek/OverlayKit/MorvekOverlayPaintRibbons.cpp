// FMorvekOverlayPaint: the ribbon knots. Each knot is eight closed bands on the unit sphere of
// four-dimensional space, turned in three planes, projected from the fourth axis, viewed in
// perspective and drawn additively, once plain and once with the ribbon picture along the bands.
#include "OverlayKit/MorvekOverlayPaint.h"

#include "OverlayKit/MorvekOverlayImage.h"
#include "OverlayKit/MorvekOverlayPainter.h"

#include "Framework/EngineGlobals.h"
#include "Slate/Geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace
{
struct FStrand
{
    float Torus;   // the band's two circles have radii cos(Torus) and sin(Torus)
    float Phase;
    float Width;
};

constexpr FStrand Strands[8] = {{0.5f, 0.0f, 0.85f},   {0.5f, 2.3f, 0.34f},   {0.5f, 4.0f, 0.7f},
                                {0.785f, 0.9f, 0.95f}, {0.785f, 3.0f, 0.38f}, {0.785f, 4.7f, 0.75f},
                                {1.07f, 1.6f, 0.8f},   {1.07f, 3.9f, 0.9f}};

// One value per point across a band, j = 0..6.
constexpr float RailMask[7] = {1.f, 1.f, 0.f, 0.f, 0.f, 1.f, 1.f};
constexpr float WhiteGain[7] = {0.f, 0.56f, 0.15f, 0.09f, 0.15f, 0.56f, 0.f};
constexpr float PictureGain[7] = {0.f, 0.5f, 0.62f, 0.62f, 0.62f, 0.5f, 0.f};
constexpr float WidthFactor[7] = {-0.57f, -0.5f, -0.42f, 0.f, 0.42f, 0.5f, 0.57f};

constexpr FLinearColor CoreColour(0.5f, 0.3f, 0.95f, 1.f);
constexpr FLinearColor RimColour(0.86f, 0.82f, 1.f, 1.f);

constexpr int32 Rows = 65;   // row 64 repeats row 0, closing the band
constexpr int32 Across = 7;
constexpr int32 PointsPerStrand = Rows * Across;
constexpr int32 CellsPerStrand = (Rows - 1) * (Across - 1);
constexpr int32 Knots = 4;
constexpr int32 BandsPerKnot = 8;
constexpr int32 Bands = Knots * BandsPerKnot;

// A band's points rounded up to whole groups of four, so its flat loop has no remainder.
constexpr int32 PaddedPoints = (PointsPerStrand + 3) / 4 * 4;

// One band's points on the unit sphere (x0..x3) and where they land: window pixels, alpha, and
// which sides of the screen a point lies beyond (left 1, right 2, above 4, below 8; a cell whose
// four corners share a bit is off screen).
struct FBandPoints
{
    std::array<float, PaddedPoints> X0, X1, X2, X3;
    std::array<float, PaddedPoints> WindowX, WindowY, Alpha;
    std::array<int32, PaddedPoints> Outside;
};

const FVector2f WhiteUV(0.5f, 0.5f);

int64 LastRibbonFrame = -1;

float SmoothCubic(float X)
{
    X = FMath::Clamp(X, 0.f, 1.f);
    return X * X * (3.f - 2.f * X);
}

// The rows' fixed angles u = i pi / 32 and their multiples, worked out once: a band's ripples
// are then sums of products rather than sines (sin(n u + c) = sin(n u) cos c + cos(n u) sin c).
struct FRowAngles
{
    float CU[Rows], SU[Rows], C3[Rows], S3[Rows], C5[Rows], S5[Rows];
    FRowAngles()
    {
        for (int32 I = 0; I < Rows; ++I)
        {
            const float U = float(I % 64) * std::numbers::pi_v<float> / 32.f;
            CU[I] = std::cos(U);
            SU[I] = std::sin(U);
            C3[I] = std::cos(3.f * U);
            S3[I] = std::sin(3.f * U);
            C5[I] = std::cos(5.f * U);
            S5[I] = std::sin(5.f * U);
        }
    }
};

const FRowAngles& RowAngles()
{
    static const FRowAngles Angles;
    return Angles;
}
}

bool FMorvekOverlayPaint::RibbonsPaintedThisFrame()
{
    return int64(GFrameCounter) == LastRibbonFrame;
}

void FMorvekOverlayPaint::PaintRibbons(FMorvekOverlayPainter& Painter, const FMorvekOverlayImage* Picture, float Size,
                                       float Brightness, float Time, float Wiggle)
{
    if (!(Size > 0.f) || !(Brightness > MinVisibleAlpha))
        return;
    LastRibbonFrame = int64(GFrameCounter);
    const float S = FMath::Min(Size, 1.6f);
    const float Bright = FMath::Min(Brightness, 1.f);
    const float E = FMath::Clamp(Wiggle, 0.f, 2.f);
    const float T = Time;
    const float W = Painter.Size.X;
    const float H = Painter.Size.Y;
    const bool bPicture = Picture && Picture->HasTexture();

    // Every point of every band, the cells that show and the vertex each needed point becomes:
    // worked out for all bands first, so both passes' elements are made at their final size and
    // filled in place. Kept between frames (game thread only).
    struct FPoints
    {
        std::array<FVector2f, Bands * PointsPerStrand> Window;   // window pixels
        std::array<float, Bands * PointsPerStrand> Alpha;
        std::array<int32, Bands * PointsPerStrand> VertexOf;   // -1: not drawn
        std::array<int32, Bands * CellsPerStrand> Cells;   // first point of each cell shown, by strand
        std::array<int32, Bands> CellsShown;
    };
    static FPoints Points;
    const FSlateRenderTransform& ToWindow = Painter.Geometry.GetAccumulatedRenderTransform();
    const FVector2f ToWindowX = ToWindow.TransformVector(FVector2f(1.f, 0.f));
    const FVector2f ToWindowY = ToWindow.TransformVector(FVector2f(0.f, 1.f));
    const FVector2f WindowOrigin = ToWindow.TransformPoint(FVector2f(0.f, 0.f));
    int32 NumVertices = 0;
    int32 NumCells = 0;

    for (int32 Knot = 0; Knot < Knots; ++Knot)
    {
        const float Hk = float(Knot);
        const float Qk = float(Knot) - 1.5f;
        const float Mu = 0.22f * E * std::sin((0.319f * Qk + 2.9f) * T + 6.51f * Hk) + (0.055f * Qk + 0.5f) * T + 0.95f * Hk;
        const float Nu = 0.2f * E * std::sin((0.407f * Qk + 3.7f) * T + 9.03f * Hk) + (0.0363f * Qk + 0.33f) * T +
            0.627f * Hk + 1.1f;
        const float Kappa = 0.18f * E * std::sin((0.506f * Qk + 4.6f) * T + 8.74f * Hk) +
            0.6f * std::sin((0.0231f * Qk + 0.21f) * T + 1.399f * Hk);
        const float Sigma = (0.0042f * E * std::sin((0.583f * Qk + 5.3f) * T + 11.07f * Hk) +
                             0.0056f * std::sin((0.088f * Qk + 0.8f) * T + 1.52f * Hk) + 0.14f) *
            S * H;
        const float Phi1 = (0.143f * Qk + 1.3f) * T + 2.47f * Hk;
        const float Phi2 = (0.66f * Qk + 6.f) * T + 11.4f * Hk;
        const float Phi3 = (0.77f * Qk + 7.f) * T + 13.3f * Hk;
        // A mirrored knot's x is W - x, written W + (-1) x so that every knot takes the same
        // branch-free path (exactly the same values).
        const float OriginX = Knot == 1 || Knot == 3 ? W : 0.f, SignX = Knot == 1 || Knot == 3 ? -1.f : 1.f;
        const float OriginY = Knot == 2 || Knot == 3 ? H : 0.f, SignY = Knot == 2 || Knot == 3 ? -1.f : 1.f;
        const float CMu = std::cos(Mu), SMu = std::sin(Mu);
        const float CNu = std::cos(Nu), SNu = std::sin(Nu);
        const float CKappa = std::cos(Kappa), SKappa = std::sin(Kappa);

        const FRowAngles& Angles = RowAngles();
        for (int32 K = 0; K < BandsPerKnot; ++K)
        {
            const int32 Strand = BandsPerKnot * Knot + K;
            const int32 First = Strand * PointsPerStrand;
            int32* const VertexOf = &Points.VertexOf[size_t(First)];
            const FStrand& Band = Strands[K];
            const float CA = std::cos(Band.Torus), SA = std::sin(Band.Torus);
            const float Kf = float(K);
            const float C1 = Phi2 + 1.7f * Kf, C2 = Phi1 + Kf, C3 = 2.f * Kf - Phi3;
            const float CosC1 = std::cos(C1), SinC1 = std::sin(C1);
            const float CosC2 = std::cos(C2), SinC2 = std::sin(C2);
            const float CosC3 = std::cos(C3), SinC3 = std::sin(C3);

            // The band's points on the sphere, row by row (the sines are per row), then every
            // point's projection in one flat loop without branches, which the compiler runs on
            // the vector units. The padding point past the last is harmless (the origin).
            FBandPoints Projected;
            for (int32 I = 0; I < Rows; ++I)
            {
                const float U = float(I % 64) * std::numbers::pi_v<float> / 32.f;
                const float W1 = E * (Angles.S5[I] * CosC1 + Angles.C5[I] * SinC1);
                const float W2 = Angles.S3[I] * CosC2 + Angles.C3[I] * SinC2;
                const float W3 = Angles.S3[I] * CosC3 + Angles.C3[I] * SinC3;
                const float D = Band.Phase + U + 0.1f * E * W3;
                const float HalfE = Band.Width * (0.42f + 0.126f * W1 + 0.0588f * W2);
                const float HalfI = Band.Width * (0.5f + 0.15f * W1 + 0.07f * W2);
                const float HalfK = Band.Width * (0.57f + 0.171f * W1 + 0.0798f * W2);
                // cos and sin of the seven angles D - HalfK .. D + HalfK across the band, from
                // those of D and the three half widths.
                const float CD = std::cos(D), SD = std::sin(D);
                const float CHalf[3] = {std::cos(HalfK), std::cos(HalfI), std::cos(HalfE)};
                const float SHalf[3] = {std::sin(HalfK), std::sin(HalfI), std::sin(HalfE)};
                float CPsi[Across], SPsi[Across];
                for (int32 N = 0; N < 3; ++N)
                {
                    CPsi[N] = CD * CHalf[N] + SD * SHalf[N];
                    SPsi[N] = SD * CHalf[N] - CD * SHalf[N];
                    CPsi[Across - 1 - N] = CD * CHalf[N] - SD * SHalf[N];
                    SPsi[Across - 1 - N] = SD * CHalf[N] + CD * SHalf[N];
                }
                CPsi[3] = CD;
                SPsi[3] = SD;
                const float X0 = CA * Angles.CU[I], X1 = CA * Angles.SU[I];
                for (int32 J = 0; J < Across; ++J)
                {
                    const int32 M = Across * I + J;
                    Projected.X0[M] = X0;
                    Projected.X1[M] = X1;
                    Projected.X2[M] = SA * CPsi[J];
                    Projected.X3[M] = SA * SPsi[J];
                }
            }
            Projected.X0[PointsPerStrand] = Projected.X1[PointsPerStrand] = Projected.X2[PointsPerStrand] = Projected.X3[PointsPerStrand] = 0.f;
            for (int32 M = 0; M < PaddedPoints; ++M)
            {
                const float X0 = Projected.X0[M], X1 = Projected.X1[M], X2 = Projected.X2[M], X3 = Projected.X3[M];
                const float A = X0 * CMu - X3 * SMu;
                const float B = X3 * CMu + X0 * SMu;
                const float Y = X1 * CNu - X2 * SNu;
                const float Z = X2 * CNu + X1 * SNu;
                const float V = Z * CKappa - B * SKappa;
                const float Q = Z * SKappa + B * CKappa;
                const float P = 1.f / FMath::Max(1.f - Q, 0.05f);
                float Px = Y * P, Py = A * P, Pz = V * P;
                const float R = std::sqrt(Px * Px + Py * Py + Pz * Pz);
                const float Fade = (1.f - SmoothCubic((R - 1.9f) / 1.5f)) * (0.34f + 0.66f * SmoothCubic(R / 1.3f));
                const float Shrink = R > 3.6f ? 3.6f / R : 1.f;
                Px *= Shrink;
                Py *= Shrink;
                Pz *= Shrink;
                const float Depth = 0.813f * Px + 0.582f * Pz;
                const float G = 9.f / FMath::Max(9.f - Depth, 2.f);
                const float SX = OriginX + SignX * ((1.3f * Py * G + 0.35f) * Sigma);
                const float SY = OriginY + SignY * (((0.582f * Px - 0.813f * Pz) * G + 0.35f) * Sigma);
                Projected.WindowX[M] = SX * ToWindowX.X + SY * ToWindowY.X + WindowOrigin.X;
                Projected.WindowY[M] = SX * ToWindowX.Y + SY * ToWindowY.Y + WindowOrigin.Y;
                Projected.Alpha[M] = FMath::Clamp(0.16f * Depth + 0.6f, 0.2f, 1.f) * Fade * Bright;
                Projected.Outside[M] = (SX < 0.f ? 1 : 0) | (SX > W ? 2 : 0) | (SY < 0.f ? 4 : 0) | (SY > H ? 8 : 0);
            }
            const float* const Alpha = Projected.Alpha.data();
            const int32* const Outside = Projected.Outside.data();
            for (int32 M = 0; M < PointsPerStrand; ++M)
            {
                Points.Window[size_t(First + M)] = FVector2f(Projected.WindowX[M], Projected.WindowY[M]);
                Points.Alpha[size_t(First + M)] = Alpha[M];
            }

            // The cells that show mark their corners; each marked point then becomes one vertex,
            // in point order, and the cells are drawn from those. Which cells show follows the
            // picture, not a pattern: both steps are written without branches.
            int32* const Cells = &Points.Cells[size_t(Strand * CellsPerStrand)];
            std::array<int32, PointsPerStrand> Needed{};
            int32 Shown = 0;
            for (int32 I = 0; I < Rows - 1; ++I)
            {
                for (int32 J = 1; J < Across; ++J)
                {
                    const int32 M = Across * I + J - 1;
                    const int32 A0 = M, A1 = A0 + 1, A7 = A0 + Across, A8 = A7 + 1;
                    const float MaxAlpha = FMath::Max(FMath::Max(Alpha[A0], Alpha[A1]), FMath::Max(Alpha[A7], Alpha[A8]));
                    const int32 Show = int32(!(MaxAlpha < 0.004f) & ((Outside[A0] & Outside[A1] & Outside[A7] & Outside[A8]) == 0));
                    Cells[Shown] = M;   // kept only when the cell shows; Shown is at most this cell's number
                    Shown += Show;
                    Needed[size_t(A0)] |= Show;
                    Needed[size_t(A1)] |= Show;
                    Needed[size_t(A7)] |= Show;
                    Needed[size_t(A8)] |= Show;
                }
            }
            for (int32 M = 0; M < PointsPerStrand; ++M)
            {
                VertexOf[M] = Needed[size_t(M)] ? NumVertices : -1;
                NumVertices += Needed[size_t(M)];
            }
            Points.CellsShown[size_t(Strand)] = Shown;
            NumCells += Shown;
        }
    }

    // Both passes draw the same cells: the white one's indices are written once and copied.
    FMorvekOverlayPainter::FInPlaceVertices WhitePass =
        Painter.EditVertices(WhiteBrush(), NumVertices, 6 * NumCells, true, false);
    FMorvekOverlayPainter::FInPlaceVertices PicturePass;
    if (bPicture)
        PicturePass = Painter.EditVertices(Picture->GetBrush(), NumVertices, 6 * NumCells, true, false);
    const bool bWhite = !WhitePass.Indices.empty();
    const bool bTextured = !PicturePass.Indices.empty();
    if (!bWhite && !bTextured)
        return;
    const FVector2f White = WhitePass.MapUV(WhiteUV.X, WhiteUV.Y);
    FLinearColor BandColour[Across];
    for (int32 J = 0; J < Across; ++J)
        BandColour[J] = CoreColour + (RimColour - CoreColour) * RailMask[J];

    int32 Vertex = 0;
    uint32* Index = bWhite ? WhitePass.Indices.data() : PicturePass.Indices.data();
    for (int32 Strand = 0; Strand < Bands; ++Strand)
    {
        const int32 Knot = Strand / BandsPerKnot;
        const float Kf = float(Strand % BandsPerKnot);
        const bool bMirrorX = Knot == 1 || Knot == 3;
        const bool bMirrorY = Knot == 2 || Knot == 3;
        const int32 First = Strand * PointsPerStrand;
        const int32* const VertexOf = &Points.VertexOf[size_t(First)];
        // The picture's texture point across the band (by j) and along it (by row).
        float TV[Across];
        for (int32 J = 0; J < Across; ++J)
        {
            TV[J] = 0.5f * FMath::Clamp(0.14f + 0.1f * Kf + 0.2f * WidthFactor[J], 0.f, 1.f);
            if (bMirrorY)
                TV[J] = 1.f - TV[J];
        }
        // The sRGB bytes of every drawn inner point's colours, encoded in one batch: white red,
        // green and blue, then the picture's grey. The band's outer points (j = 0 and 6) carry
        // no light in either pass: they are black without encoding.
        std::array<float, 4 * PointsPerStrand> Linear;
        std::array<uint8, 4 * PointsPerStrand> Encoded;
        size_t Channels = 0;
        for (int32 I = 0; I < Rows; ++I)
        {
            for (int32 J = 1; J < Across - 1; ++J)
            {
                const int32 M = Across * I + J;
                if (VertexOf[M] < 0)
                    continue;
                const float PointAlpha = Points.Alpha[size_t(First + M)];
                const float WhiteV = FMath::Clamp(PointAlpha * WhiteGain[J], 0.f, 1.f);
                const FLinearColor& Band = BandColour[J];
                const bool bLit = WhiteV > 0.f;
                Linear[Channels] = bLit ? Band.R * WhiteV : 0.f;
                Linear[Channels + 1] = bLit ? Band.G * WhiteV : 0.f;
                Linear[Channels + 2] = bLit ? Band.B * WhiteV : 0.f;
                Linear[Channels + 3] = PointAlpha * PictureGain[J];
                Channels += 4;
            }
        }
        FLinearColor::LinearToSRGBBytes(std::span<const float>(Linear.data(), Channels), Encoded);
        const uint8* Byte = Encoded.data();
        static_assert(WhiteGain[0] == 0.f && WhiteGain[Across - 1] == 0.f && PictureGain[0] == 0.f &&
                      PictureGain[Across - 1] == 0.f);
        const FColor Dark(0, 0, 0, 0);
        for (int32 I = 0, M = 0; I < Rows; ++I)
        {
            const float Along = FMath::Frac(0.13f * Kf + float(I) / 64.f);
            float TU = 0.03f + 0.36f * (1.f - FMath::Abs(1.f - 2.f * Along));
            if (bMirrorX)
                TU = 1.f - TU;
            for (int32 J = 0; J < Across; ++J, ++M)
            {
                if (VertexOf[M] < 0)
                    continue;
                const FVector2f& At = Points.Window[size_t(First + M)];
                const bool bEdge = J == 0 || J == Across - 1;
                if (bWhite)
                    WhitePass.Vertices[size_t(Vertex)] = {At, White, bEdge ? Dark : FColor(Byte[0], Byte[1], Byte[2], 0)};
                if (bTextured)
                    PicturePass.Vertices[size_t(Vertex)] = {At, PicturePass.MapUV(TU, TV[J]),
                                                            bEdge ? Dark : FColor(Byte[3], Byte[3], Byte[3], 0)};
                if (!bEdge)
                    Byte += 4;
                ++Vertex;
            }
        }
        const int32* const Cells = &Points.Cells[size_t(Strand * CellsPerStrand)];
        for (int32 C = 0; C < Points.CellsShown[size_t(Strand)]; ++C)
        {
            const int32 A0 = Cells[C], A1 = A0 + 1, A7 = A0 + Across, A8 = A7 + 1;
            const uint32 V0 = uint32(VertexOf[A0]), V1 = uint32(VertexOf[A1]), V7 = uint32(VertexOf[A7]), V8 = uint32(VertexOf[A8]);
            Index[0] = V0;
            Index[1] = V7;
            Index[2] = V8;
            Index[3] = V0;
            Index[4] = V8;
            Index[5] = V1;
            Index += 6;
        }
    }
    if (bWhite && bTextured)
        std::copy(WhitePass.Indices.begin(), WhitePass.Indices.end(), PicturePass.Indices.begin());
}
