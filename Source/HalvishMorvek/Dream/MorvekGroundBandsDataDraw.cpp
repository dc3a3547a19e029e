/*
 * Paints parallax ground into a pixel buffer: bands of floors, ceilings, walls and small pieces,
 * each band moved about the camera by its own factor and painted over the bands before it.
 * DrawGroundBands first works out the moved wall columns and surface rows, then hands them to an
 * FBandContext. Its passes must keep their order, because DrawFloors also fills in the ends that
 * DrawPieces and DrawCorners read. Every pass ends in BlendPictureRect, which does the clipping.
 * The buffer holds premultiplied colour until a last loop turns it into straight alpha.
 */
#include "Dream/MorvekGroundBandsData.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// The canvas while painting: premultiplied colour, level pixel (x, y) at (x - Left, y - Top).
struct FCanvas
{
    std::vector<uint32>& Pixels;
    int32 Left, Top, Width, Height;
};

// Puts a straight-alpha source S over a premultiplied D and returns premultiplied colour. A source
// channel of 200 at alpha 128 over a stored 100 gives T = 25728, a source part of 100, K = 127 and
// a kept part of 49, so 149.
inline uint32 BlendOne(uint32 S, uint32 D)
{
    const uint32 A = S >> 24;
    if (A == 0)
        return D;
    if (A == 255)
        return S;
    // K is the destination's share out of 256, so a shift can stand in for a division. Alpha 1
    // gives 255 and alpha 254 gives 1.
    const uint32 K = 256 - A - (A >= 128 ? 1 : 0);
    uint32 Out = 0;
    for (int32 Shift = 0; Shift < 24; Shift += 8)
    {
        // Adding 128 here and T >> 8 below gives channel times alpha divided by 255, rounded,
        // without dividing.
        const uint32 T = ((S >> Shift) & 255u) * A + 128;
        const uint32 V = ((T + (T >> 8)) >> 8) + ((((D >> Shift) & 255u) * K) >> 8);
        Out |= std::min(V, 255u) << Shift;
    }
    return Out | (std::min(A + (((D >> 24) * K) >> 8), 255u) << 24);
}

// Clipping moves source and destination by the same amount, so a picture pixel keeps its place:
// source x -3 with width 10 becomes source x 0, width 7, and a destination 3 further right.
// Fractions in the arguments are dropped towards zero, so whole numbers are expected.
void BlendPictureRect(const FCanvas& C, const FMorvekGroundPicture& Pic, double SourceX, double SourceY, double Width,
                      double Height, double DestX, double DestY)
{
    int32 SX = int32(SourceX), SY = int32(SourceY), W = int32(Width), H = int32(Height);
    int32 DX = int32(DestX) - C.Left, DY = int32(DestY) - C.Top;
    // Clip to the source picture.
    if (SX < 0)
    {
        W += SX;
        DX -= SX;
        SX = 0;
    }
    if (SY < 0)
    {
        H += SY;
        DY -= SY;
        SY = 0;
    }
    W = std::min(W, Pic.Width - SX);
    H = std::min(H, Pic.Height - SY);
    // Clip to the canvas.
    if (DX < 0)
    {
        W += DX;
        SX -= DX;
        DX = 0;
    }
    if (DY < 0)
    {
        H += DY;
        SY -= DY;
        DY = 0;
    }
    W = std::min(W, C.Width - DX);
    H = std::min(H, C.Height - DY);
    // A rectangle that misses the picture or the canvas has a zero or negative size by now; the
    // indexing below relies on this exit.
    if (W <= 0 || H <= 0)
        return;
    for (int32 J = 0; J < H; ++J)
    {
        const uint32* Src = &Pic.Pixels[size_t(SY + J) * size_t(Pic.Width) + size_t(SX)];
        uint32* Dst = &C.Pixels[size_t(DY + J) * size_t(C.Width) + size_t(DX)];
        for (int32 I = 0; I < W; ++I)
            Dst[I] = BlendOne(Src[I], Dst[I]);
    }
}

// Fills [From, To) with a picture strip repeated every Period pixels, its seams at Anchor + K *
// Period wherever the range starts. With Anchor 5, Period 100 and the range 90 to 210, it draws 15
// pixels from strip column 85, then 100 from column 0, then 5 from column 0.
void TileGroundAcross(const FCanvas& C, const FMorvekGroundPicture& Pic, double BaseX, double SourceY, double Anchor, int32 Period,
                      double From, double To, double DestY, double Height)
{
    const double P = double(Period);
    // The 0.001 keeps a range that ends exactly on a seam from counting the tile that starts
    // there.
    const int64 K0 = int64(std::floor((From - Anchor) / P)), K1 = int64(std::floor((To - Anchor - 0.001) / P));
    for (int64 K = K0; K <= K1; ++K)
    {
        const double S = Anchor + double(K) * P;
        const double X0 = std::max(S, From);
        const double N = std::floor(std::min(S + P, To) - X0 + 0.5);
        if (N > 0.0)
            BlendPictureRect(C, Pic, BaseX + std::floor(X0 - S + 0.5), SourceY, N, Height, X0, DestY);
    }
}

// The same tiling turned to run down: seams lie at Anchor + K * Period in y, and BaseY is the
// strip's first row in the picture.
void TileGroundDown(const FCanvas& C, const FMorvekGroundPicture& Pic, double SourceX, double BaseY, double Anchor, int32 Period,
                    double From, double To, double DestX, double Width)
{
    const double P = double(Period);
    const int64 K0 = int64(std::floor((From - Anchor) / P)), K1 = int64(std::floor((To - Anchor - 0.001) / P));
    for (int64 K = K0; K <= K1; ++K)
    {
        const double S = Anchor + double(K) * P;
        const double Y0 = std::max(S, From);
        const double N = std::floor(std::min(S + P, To) - Y0 + 0.5);
        if (N > 0.0)
            BlendPictureRect(C, Pic, SourceX, BaseY + std::floor(Y0 - S + 0.5), Width, N, DestX, Y0);
    }
}

// Quarters of [A, B), each from the next dither copy (sparsest first for a fade in).
template <class FTile>
void FadeQuarters(double A, double B, bool bIn, FTile&& Tile)
{
    // Neighbouring quarters share a rounded edge, so they leave no gap or overlap: a length of 10
    // is cut at 0, 3, 5, 8 and 10. A length of 2 is cut at 0, 1, 1, 2 and 2, and its empty
    // quarters are skipped.
    double Q[5];
    for (int32 I = 0; I <= 4; ++I)
        Q[I] = std::floor(double(I) * (B - A) / 4.0 + 0.5) + A;
    for (int32 I = 0; I < 4; ++I)
        if (Q[I + 1] > Q[I])
            Tile(Q[I], Q[I + 1], bIn ? I : 3 - I);
}

// One floor or ceiling of the current band after parallax. DrawGroundBands sets Y; DrawFloors sets
// the rest. An entry that DrawFloors passes over keeps Right at 0, which DrawPieces and
// DrawCorners take as "skip".
struct FSurfaceEntry
{
    double Y = 0.0;
    double Left = 0.0;
    double Right = 0.0;
    double LeftLimit = 0.0;
    double RightLimit = 0.0;
};

// What the passes of one band share. It holds references only, so the tables must outlive it. J
// picks the band's rows in the sheets, D is the parallax factor less 1, (U, F) is the tiling
// origin, and L, T, R, B bound the visible area.
struct FBandContext
{
    const FMorvekGroundBandsData& Data;
    const FMorvekGroundBand& Band;
    const FCanvas& Canvas;
    const std::vector<double>& WallX;
    int32 J;
    double D, U, F, CameraX;
    double L, T, R, B;

    // U is whole, so the result is a whole pixel; a fractional position would be cut towards zero
    // when drawn.
    [[nodiscard]] double SnapX(double V) const { return std::floor(V - U + 0.5) + U; }
    [[nodiscard]] double SnapY(double V) const { return std::floor(V - F + 0.5) + F; }

    // Finds where one end of a surface is drawn. Outer and Inner ends follow their moved wall and
    // need a valid wall index; the other kinds move the end itself about the camera.
    [[nodiscard]] double EndX(const FMorvekGroundFloor& Fl, bool bLeft) const
    {
        const EMorvekGroundEnd Kind = bLeft ? Fl.EndL : Fl.EndR;
        const int32 V = bLeft ? Fl.VL : Fl.VR;
        const double X = bLeft ? Fl.X0 : Fl.X1;
        switch (Kind)
        {
            case EMorvekGroundEnd::Outer: return SnapX(WallX[size_t(V)]);
            case EMorvekGroundEnd::Inner: return SnapX(WallX[size_t(V)] + (bLeft ? -Band.Ext : Band.Ext));
            case EMorvekGroundEnd::Join:
            {
                const double E = SnapX(X + (X - CameraX) * D);
                // Blended floors reach 6 pixels past the join. With the join at 200, one runs to
                // 206 and the other starts at 194, where its 12-pixel fade in covers the overlap.
                return (bLeft ? Fl.bBlendL : Fl.bBlendR) ? E + (bLeft ? -6.0 : 6.0) : E;
            }
            default: break;
        }
        if (V >= 0)
            return SnapX(WallX[size_t(V)]);
        // An end with no wall may draw back but not go past the surface's own end. For a left end
        // at 100 with inset 4 and D -0.1, a camera at 300 gives 124, while a camera at 0 gives 94,
        // which is raised to 100.
        return bLeft ? SnapX(std::max(X + Band.Inset + (X - CameraX) * D, X)) : SnapX(std::min(X - Band.Inset + (X - CameraX) * D, X));
    }

    // Draws each surface as a tiled middle with a fade or a cap at its ends, and records those
    // ends in Table. Table must match List in size and already hold the moved Y values.
    void DrawFloors(const std::vector<FMorvekGroundFloor>& List, std::vector<FSurfaceEntry>& Table, bool bCeiling) const
    {
        const int32 Cw = Band.Cw;
        for (size_t Index = 0; Index < List.size(); ++Index)
        {
            const FMorvekGroundFloor& Fl = List[Index];
            FSurfaceEntry& E = Table[Index];
            if (Fl.X0 - 140.0 > R || Fl.X1 + 140.0 < L)
                continue;
            const double Yp = E.Y;
            // The depth left once the surface has moved, so the far edge stays put. A floor at 300
            // with depth 60, drawn at 310, has 48 left; with the 12 rows above the line it spans
            // 298 to 358.
            const double Dd = bCeiling ? Yp - Fl.Y + Fl.Depth - 2.0 : Fl.Y + Fl.Depth - 2.0 - Yp;
            // An Md under 160 also stops the surface half of Md from its resting line.
            const double Lim = Fl.Md >= 160.0 ? 1e9 : bCeiling ? Yp - Fl.Y + Fl.Md / 2.0 : Fl.Md / 2.0 + Fl.Y - Yp;
            const double H = std::min(double(Band.Rows) + 12.0, std::floor(std::min(Lim, Dd)) + 12.0);
            if (H < 16.0)
                continue;
            const double Top = bCeiling ? Yp + 12.0 - H : Yp - 12.0;
            // Each band owns 80 rows of the sheet. Floors are cut from the top of them and
            // ceilings from the bottom, so a shallower strip loses rows on the side away from the
            // surface.
            const double Row = bCeiling ? 80.0 * J + 80.0 - H : 80.0 * J;
            if (Top > B || Top + H < T)
                continue;
            const double Left = EndX(Fl, true), Right = EndX(Fl, false);
            if (Right - Left < 4.0)
                continue;
            // Stored before the test against L and R below, since a corner reaches beyond the end
            // and can be visible when the surface is not.
            E.Left = Left;
            E.Right = Right;
            if (!bCeiling)
            {
                // Limits that keep pieces off corners, wall bumps and end caps; a joined end sets
                // none. Ceilings need no limits because DrawPieces is given floors only.
                E.LeftLimit = Fl.EndL == EMorvekGroundEnd::Outer  ? Left + 1.3 * Cw
                              : Fl.EndL == EMorvekGroundEnd::Inner ? WallX[size_t(Fl.VL)] + Band.Bump + 3.0
                              : Fl.EndL == EMorvekGroundEnd::None  ? Left + Cw - 2.0
                                                                   : -1e9;
                E.RightLimit = Fl.EndR == EMorvekGroundEnd::Outer  ? Right - 1.3 * Cw
                               : Fl.EndR == EMorvekGroundEnd::Inner ? WallX[size_t(Fl.VR)] - Band.Bump - 3.0
                               : Fl.EndR == EMorvekGroundEnd::None  ? Right - Cw + 2.0
                                                                    : 1e9;
            }
            if (Left > R || Right < L)
                continue;
            const FMorvekGroundSheet& Sheet = Data.Sheets[size_t(Fl.Mat)];
            const FMorvekGroundPicture& Pic = bCeiling ? Sheet.Ceiling : Sheet.Floor;
            const FMorvekGroundPicture& Fades = bCeiling ? Sheet.CeilingFades : Sheet.FloorFades;
            // Only the left side of a blended join fades; the floor on its other side runs on
            // solid beneath it.
            const bool bFadeIn = Fl.EndL == EMorvekGroundEnd::Inner || Fl.bBlendL;
            const bool bFadeOut = Fl.EndR == EMorvekGroundEnd::Inner;
            // The tiled middle overlaps an end cap by one pixel. Clamping to Right, and then to
            // Lm, keeps a short surface from getting a reversed range.
            const double Lm = Fl.EndL == EMorvekGroundEnd::None ? Left + Cw - 1.0 : bFadeIn ? std::min(Left + 12.0, Right) : Left;
            const double Rm = Fl.EndR == EMorvekGroundEnd::None ? Right - Cw + 1.0 : bFadeOut ? std::max(Right - 12.0, Lm) : Right;
            const double From = std::max(L - 1.0, Lm), To = std::min(R + 1.0, Rm);
            if (From < To)
                TileGroundAcross(Canvas, Pic, 0.0, Row, U, Band.P, From, To, Top, H);
            // The dither copies lie side by side, 192 columns apart. Anchoring them at U like the
            // middle makes the pattern run on through the fade.
            const auto Fade = [&](double A, double Bq, int32 Copy) {
                TileGroundAcross(Canvas, Fades, 192.0 * Copy, Row, U, Band.P, A, Bq, Top, H);
            };
            if (bFadeIn && Lm > Left)
                FadeQuarters(Left, Lm, true, Fade);
            if (bFadeOut && Rm < Right)
                FadeQuarters(Rm, Right, false, Fade);
            if (Fl.EndL == EMorvekGroundEnd::None && Left + Cw > L)
                BlendPictureRect(Canvas, Pic, 192.0, Row, Cw, H, Left, Top);
            if (Fl.EndR == EMorvekGroundEnd::None && Right - Cw < R)
                BlendPictureRect(Canvas, Pic, 384.0, Row, Cw, H, Right - Cw, Top);
        }
    }

    // Places the pieces that stand on floors. It must follow DrawFloors for the same band, which
    // supplies the ends and limits.
    void DrawPieces(const std::vector<FSurfaceEntry>& Floors) const
    {
        const double M = D * 260.0 + 32.0;
        for (const FMorvekGroundPiece& P : Band.Pieces)
        {
            if (P.Wx < L - M)
                continue;
            // Ends the loop instead of skipping, so Band.Pieces must be sorted by rising Wx.
            if (P.Wx > R + M)
                break;
            const FSurfaceEntry& E = Floors[size_t(P.Floor)];
            if (E.Right == 0.0)
                continue;
            const double X0 = P.X + P.Sx;
            const double X = SnapX(X0 + (X0 - CameraX) * D);
            // A piece is drawn whole or not at all: it must fit between the floor's limits.
            if (!(E.LeftLimit <= X && X + P.W <= E.RightLimit && X <= R && X + P.W >= L))
                continue;
            // Pieces sit in cells 32 wide and 36 high, and row 31 of a cell lands on the surface
            // line. Sx and Sy offset source and destination alike.
            const double Y = P.Sy + E.Y - 31.0;
            if (Y > B || Y + P.H < T)
                continue;
            BlendPictureRect(Canvas, Data.Sheets[size_t(P.Mat)].Pieces, 32.0 * P.V + P.Sx, 36.0 * J + P.Sy, P.W, P.H, X, Y);
        }
    }

    // Gives the moved row of the surface a wall end is tied to, or 0 when the link has no valid
    // index.
    [[nodiscard]] double LinkY(const FMorvekGroundLink& Link, const std::vector<FSurfaceEntry>& Floors,
                               const std::vector<FSurfaceEntry>& Ceilings) const
    {
        const std::vector<FSurfaceEntry>& Table = Link.bUnder ? Ceilings : Floors;
        return Link.I >= 0 && size_t(Link.I) < Table.size() ? Table[size_t(Link.I)].Y : 0.0;
    }

    // Draws each wall as a tiled strip that fades at the top, and at the bottom too when it ends
    // at a surface. It needs only the Y values of the tables.
    void DrawWalls(const std::vector<FSurfaceEntry>& Floors, const std::vector<FSurfaceEntry>& Ceilings) const
    {
        const double C2 = std::floor((double(Band.Cw) + 1.0) / 2.0);
        for (const int32 Index : Band.Walls)
        {
            const FMorvekGroundWall& W = Data.Walls[size_t(Index)];
            const double X = WallX[size_t(Index)];
            if (X - 100.0 > R || X + 100.0 < L || W.Y0 - 60.0 > B || W.Y1 + 60.0 < T)
                continue;
            // Tied ends follow the moved surface: an Outer top starts half a corner width below
            // it, and a CInner top starts OvB above it. Other tops stay at the wall's own Y0.
            const double Top = W.EndT == EMorvekGroundEnd::Outer    ? SnapY(C2 + LinkY(W.HT, Floors, Ceilings))
                               : W.EndT == EMorvekGroundEnd::CInner ? SnapY(LinkY(W.CT, Floors, Ceilings) - Band.OvB)
                                                                    : SnapY(W.Y0);
            const double Bottom = W.EndB == EMorvekGroundEnd::Inner    ? SnapY(Band.OvB + LinkY(W.HB, Floors, Ceilings))
                                  : W.EndB == EMorvekGroundEnd::COuter ? SnapY(LinkY(W.CB, Floors, Ceilings) - C2)
                                                                       : std::floor(W.Y1 - 2.0 - F) + F;
            if (Bottom - Top < 4.0 || Top > B || Bottom < T)
                continue;
            const bool bFacesRight = W.Face > 0.0;
            // How far the edge has moved into the wall. It is taken off the thickness below, so
            // the back of the wall stays put.
            const double Dd = bFacesRight ? W.Wx - X : X - W.Wx;
            const double Wd = std::min(std::floor(W.Thick - 2.0 - Dd + Band.Top) + 12.0, double(Band.Rows) + 12.0);
            if (Wd < 16.0)
                continue;
            // The strip is cut from the side of the 160-column cell that holds the edge, with 12
            // columns beyond it. A right-facing edge at 200 with Wd 72 takes columns 88 to 160 and
            // covers 140 to 212.
            const double SourceX = bFacesRight ? 160.0 - Wd : 0.0;
            const double DestX = bFacesRight ? X + 12.0 - Wd : X - 12.0;
            const bool bCapped = W.EndB == EMorvekGroundEnd::Inner || W.EndB == EMorvekGroundEnd::COuter;
            // Two fades share the height, so each gets at most half: a height of 20 gives 10 and
            // 10 with no middle, and 40 gives 12, 16 and 12.
            const double Cap = bCapped ? std::min(std::floor((Bottom - Top) / 2.0), 12.0) : std::min(Bottom - Top, 12.0);
            const double Q = Top + Cap;
            const double Rr = bCapped ? Bottom - Cap : Bottom;
            const FMorvekGroundSheet& Sheet = Data.Sheets[size_t(W.Mat)];
            const double From = std::max(T - 1.0, Q), To = std::min(B + 1.0, Rr);
            if (From < To)
                TileGroundDown(Canvas, Sheet.Wall, SourceX, 192.0 * J, F, Band.P, From, To, DestX, Wd);
            const auto Fade = [&](double A, double Bq, int32 Copy) {
                TileGroundDown(Canvas, Sheet.WallFades, SourceX + 160.0 * Copy, 192.0 * J, F, Band.P, A, Bq, DestX, Wd);
            };
            if (Q > Top)
                FadeQuarters(Top, Q, true, Fade);
            if (bCapped && Bottom > Rr)
                FadeQuarters(Rr, Bottom, false, Fade);
        }
    }

    // Draws the corner pictures where a surface meets a wall at an Outer end. It runs last so that
    // they cover the ends of both.
    void DrawCorners(const std::vector<FMorvekGroundFloor>& List, const std::vector<FSurfaceEntry>& Table, bool bCeiling) const
    {
        const double Cw = Band.Cw;
        for (size_t Index = 0; Index < List.size(); ++Index)
        {
            const FMorvekGroundFloor& Fl = List[Index];
            const FSurfaceEntry& E = Table[Index];
            if (E.Right == 0.0)
                continue;
            for (const bool bRight : {true, false})
            {
                if ((bRight ? Fl.EndR : Fl.EndL) != EMorvekGroundEnd::Outer)
                    continue;
                const FMorvekGroundWall& W = Data.Walls[size_t(bRight ? Fl.VR : Fl.VL)];
                double Tt;
                // A Cut wall may stop short, so the corner must end 2 pixels above its bottom;
                // otherwise the height is held to the band's 80 rows.
                if (!bCeiling)
                    Tt = W.EndB == EMorvekGroundEnd::Cut ? std::min(std::floor(W.Y1 - 2.0 - (E.Y - 12.0)), 3.0 * Cw + 12.0)
                                                         : std::min(3.0 * Cw + 12.0, 80.0);
                else
                    Tt = W.EndT == EMorvekGroundEnd::Fade ? std::min(std::floor(E.Y + 12.0 - W.Y0 - 2.0), 3.0 * Cw + 12.0)
                                                          : std::min(3.0 * Cw + 12.0, 80.0);
                if (Tt < 12.0)
                    continue;
                const double Top = bCeiling ? E.Y + 12.0 - Tt : E.Y - 12.0;
                const double X = bRight ? E.Right : E.Left;
                if (X - 3.0 * Cw > R || X + 3.0 * Cw < L || Top > B || Top + Tt < T)
                    continue;
                const FMorvekGroundSheet& Sheet = Data.Sheets[size_t(Fl.Mat)];
                const FMorvekGroundPicture& Pic = bCeiling ? Sheet.Ceiling : Sheet.Floor;
                const double Row = bCeiling ? 80.0 * J + 80.0 - Tt : 80.0 * J;
                // Column 624 lands on a right end and column 816 on a left end. Two corner widths
                // lie over the surface and one lies beyond it.
                if (bRight)
                    BlendPictureRect(Canvas, Pic, 624.0 - 2.0 * Cw, Row, 3.0 * Cw, Tt, X - 2.0 * Cw, Top);
                else
                    BlendPictureRect(Canvas, Pic, 816.0 - Cw, Row, 3.0 * Cw, Tt, X - Cw, Top);
            }
        }
    }
};

// Limits an offset softly: small values pass almost unchanged and large ones level off at S. With
// S 20, an offset of 5 gives about 4.9 and 100 gives just under 20. S must not be zero.
double Shift(double G, double S)
{
    return std::tanh(G / S) * S;
}
}

// Out is resized and cleared even when nothing can be drawn, so old pixels do not survive. A
// negative Layer draws all bands; otherwise only the band with that index is drawn.
void DrawGroundBands(const FMorvekGroundBandsData& Data, double CameraX, double CameraY, int32 Left, int32 Top, int32 Width,
                     int32 Height, std::vector<uint32>& Out, int32 Layer)
{
    const size_t Count = Width < 1 || Height < 1 ? 0 : size_t(Width) * size_t(Height);
    Out.assign(Count, 0u);
    if (Count == 0 || !Data.bLoaded)
        return;
    const FCanvas Canvas{Out, Left, Top, Width, Height};
    const double L = Left - 2.0, T = Top - 2.0, R = double(Left) + Width + 2.0, B = double(Top) + Height + 2.0;

    // Scratch tables kept per thread, so a redraw allocates nothing once they have grown.
    thread_local std::vector<double> WallX;
    thread_local std::vector<FSurfaceEntry> Floors, Ceilings;
    WallX.resize(Data.Walls.size());
    // The table outlives the call, so each wall is put back at rest; one that no band lists still
    // has a usable column.
    for (size_t I = 0; I < Data.Walls.size(); ++I)
        WallX[I] = Data.Walls[I].LxRest;

    for (size_t J = 0; J < Data.Bands.size(); ++J)
    {
        if (Layer >= 0 && size_t(Layer) != J)
            continue;
        const FMorvekGroundBand& Band = Data.Bands[J];
        // A point at x is drawn at x + (x - camera) * D, so a factor of 1 stays still. U and F are
        // where the point 0 lands, rounded.
        const double D = Band.F - 1.0;
        const double U = std::floor(0.5 - D * CameraX), F = std::floor(0.5 - D * CameraY);
        for (const int32 Index : Band.Walls)
        {
            const FMorvekGroundWall& W = Data.Walls[size_t(Index)];
            // Multiplying by Face makes positive mean out of the wall, whichever way it faces. Up
            // limits movement out of the solid and Down movement into it.
            const double Sh = (W.Wx - CameraX) * D * W.Face;
            WallX[size_t(Index)] = std::floor(Shift(Sh, Sh >= 0.0 ? Band.Up : Band.Down) * W.Face + W.X + 0.5);
        }
        Floors.assign(Band.Floors.size(), FSurfaceEntry());
        for (size_t I = 0; I < Band.Floors.size(); ++I)
        {
            const double G = (Band.Floors[I].FloorY - CameraY) * D;
            Floors[I].Y = std::floor(Shift(G, G >= 0.0 ? Band.Down : Band.Up) + Band.Floors[I].Y + 0.5);
        }
        Ceilings.assign(Band.Ceilings.size(), FSurfaceEntry());
        for (size_t I = 0; I < Band.Ceilings.size(); ++I)
        {
            const double G = (Band.Ceilings[I].FloorY - CameraY) * D;
            // Up and Down trade places compared with floors, because moving down takes a ceiling
            // out of its solid side.
            Ceilings[I].Y = std::floor(Shift(G, G > 0.0 ? Band.Up : Band.Down) + Band.Ceilings[I].Y + 0.5);
        }
        // The fills go in just before the last band's surfaces and overwrite earlier bands without
        // blending. When Layer picks another band they are not drawn.
        if (J + 1 == Data.Bands.size())
            for (const int32 Sheet : Data.FillOrder)
            {
                const uint32 Dark = Data.Sheets[size_t(Sheet)].Dark;
                for (const FMorvekGroundRect& Rect : Data.FillRects)
                {
                    if (Rect.Sheet != Sheet)
                        continue;
                    // In 64 bits: a rectangle far off the picture must not wrap around onto it.
                    const auto Span = [](int64 From, int64 To, int32 Size) {
                        return std::pair<int32, int32>(int32(std::clamp<int64>(From, 0, Size)), int32(std::clamp<int64>(To, 0, Size)));
                    };
                    const auto [X0, X1] = Span(int64(Rect.X) - Left, int64(Rect.X) + Rect.W - Left, Width);
                    const auto [Y0, Y1] = Span(int64(Rect.Y) - Top, int64(Rect.Y) + Rect.H - Top, Height);
                    for (int32 Y = Y0; Y < Y1; ++Y)
                        std::fill(Out.begin() + ptrdiff_t(size_t(Y) * size_t(Width) + size_t(X0)),
                                  Out.begin() + ptrdiff_t(size_t(Y) * size_t(Width) + size_t(std::max(X0, X1))), Dark);
                }
            }
        const FBandContext Ctx{Data, Band, Canvas, WallX, int32(J), D, U, F, CameraX, L, T, R, B};
        // Floors come first to fill in the ends, pieces stand on them, and corners go last over
        // surfaces and walls.
        Ctx.DrawFloors(Band.Floors, Floors, false);
        Ctx.DrawPieces(Floors);
        Ctx.DrawFloors(Band.Ceilings, Ceilings, true);
        Ctx.DrawWalls(Floors, Ceilings);
        Ctx.DrawCorners(Band.Floors, Floors, false);
        Ctx.DrawCorners(Band.Ceilings, Ceilings, true);
    }

    // Divides the alpha back out, with rounding. A stored 100 at alpha 128 becomes 199. Alpha 0 is
    // skipped to avoid dividing by zero, and at 255 both forms are equal.
    for (uint32& P : Out)
    {
        const uint32 A = P >> 24;
        if (A == 0 || A == 255)
            continue;
        uint32 Straight = A << 24;
        for (int32 Shift = 0; Shift < 24; Shift += 8)
            Straight |= std::min(255u, (((P >> Shift) & 255u) * 255u + A / 2u) / A) << Shift;
        P = Straight;
    }
}
