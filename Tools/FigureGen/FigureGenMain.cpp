// FigureGen: compiles text figure rigs into the figure files the game loads by object path.
//
//   FigureGen --out DIR [--stamp FILE] RIG...
//
// Every figure becomes DIR/Art/Figures/SK_<Figure>.skmesh (skeleton, skinned mesh) and each of
// its clips DIR/Art/Figures/A_<Figure>_<Clip>.skanim; the colours of all files share one palette
// picture, DIR/Art/Figures/T_MorvekFigure_Palette.png (see Anim/FigureFile.h for the formats).
// Files that define a rig are read first.
// A rig file is a list of commands, one a line ('#' starts a comment). Lengths in cm, angles in
// degrees (pitch, yaw, roll), X forward, Y right, Z up, the figure standing on Z = 0:
//   rig NAME                         starts a skeleton
//   bone NAME PARENT X Y Z           a bone of it at X Y Z from its parent ('-': a root)
//   color NAME RRGGBB                a palette colour
//   figure NAME RIG MATERIAL         starts a figure on RIG drawn with the parent MATERIAL
//   tube BONE TO R0 R1 COLOR         a tapered tube from BONE to the bone TO, weighted from BONE
//                                    into TO across the joint
//   limb BONE X Y Z R0 R1 COLOR      a tube from BONE to the point X Y Z from it, moved by BONE
//   box BONE X Y Z EX EY EZ COLOR    a box of half size EX EY EZ centred X Y Z from BONE
//   ball BONE X Y Z R COLOR          a ball of radius R centred X Y Z from BONE
//   clip NAME SECONDS                starts a clip of the figure
//   key T BONE P Y R                 the bone's local rotation at T seconds
//   move T BONE X Y Z                the bone's offset from its rest location at T seconds
// Keys of a bone are eased linearly between their times and held before and after them.
// Exit code 1 on the first malformed line (file and line number reported).

#include "Core/Math/Quat.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Image/Image.h"
#include "Image/ImageLoader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Serves both as the width of the palette picture and as the cap on colours: colour index i owns
// column i, and WriteFigure turns it into a texture coordinate by dividing by this width.
constexpr int PaletteWidth = 64;
// Relative to the output directory, while PalettePath below is the object path written into the
// figure files. Both have to name the same picture, so change them together.
constexpr const char* PaletteFile = "Art/Figures/T_MorvekFigure_Palette.png";
constexpr const char* PalettePath = "/Game/MorvekDemo/Art/Figures/T_MorvekFigure_Palette";
constexpr int TubeSides = 10;

// Parent is an index into the same rig's Bones, -1 for a root. It is smaller than the bone's own
// index, because the bone command looks parents up among the bones already read.
struct FBoneDef
{
    std::string Name;
    int Parent = -1;
    FVector Local;
};

struct FRig
{
    std::vector<FBoneDef> Bones;
    // Returns the bone's index, or -1 when the name is unknown; callers test for a negative result
    // before indexing.
    int Find(const std::string& Name) const
    {
        for (size_t I = 0; I < Bones.size(); ++I)
            if (Bones[I].Name == Name)
                return int(I);
        return -1;
    }
    // Adds up offsets from the bone to its root. A plain sum is enough because rest rotations are
    // written as identity: a bone 20 above a root at height 90 comes out at 110. The walk ends
    // because parents come earlier in the list.
    FVector Position(int Bone) const
    {
        FVector P(0, 0, 0);
        for (int B = Bone; B >= 0; B = Bones[size_t(B)].Parent)
            P += Bones[size_t(B)].Local;
        return P;
    }
};

// P and N are in figure space in the rest pose, not relative to a bone. Colour is a palette index,
// and the weights set by Weight() add up to 1.
struct FVertex
{
    FVector P, N;
    int Colour = 0;
    std::array<int, 4> Bones{0, 0, 0, 0};
    std::array<float, 4> Weights{1, 0, 0, 0};
};

struct FKey
{
    float T = 0;
    FVector V;   // pitch yaw roll, or an offset
};

// Both maps are keyed by bone index in the figure's rig. An entry is made together with its first
// key, so no list in them is empty once reading succeeds, which Sample needs.
struct FClip
{
    std::string Name;
    float Length = 0;
    std::map<int, std::vector<FKey>> Rotations, Moves;
};

// Indices holds three entries per triangle and counts from the start of the figure's own Vertices,
// so each shape adds its first vertex index as a base.
struct FFigure
{
    std::string Name, Rig, Material;
    std::vector<FVertex> Vertices;
    std::vector<unsigned> Indices;
    std::vector<FClip> Clips;
};

// Everything read so far, shared by all input files. The current rig and the last figure carry
// over from line to line and from file to file, so the reading order chosen in main matters.
struct FState
{
    std::map<std::string, FRig> Rigs;
    std::map<std::string, int> Colours;
    std::vector<std::array<int, 3>> Palette;
    std::vector<FFigure> Figures;
    std::string CurrentRig;
};

// WB is the share of bone B and A gets the rest; the two spare slots name bone 0 with weight 0.
// Rigid shapes pass the same bone twice with WB 0.
void Weight(FVertex& V, int A, int B, float WB)
{
    V.Bones = {A, B, 0, 0};
    V.Weights = {1.0f - WB, WB, 0.0f, 0.0f};
}

// Adds a triangle wound as the renderer's front faces want (see BasicShapes) for an outward normal.
void AddTriangle(FFigure& F, unsigned A, unsigned B, unsigned C, const FVector& Outward)
{
    const FVector& PA = F.Vertices[A].P;
    // Callers may give the corners in either order. With A (0,0,0), B (1,0,0), C (0,1,0) and
    // Outward (0,0,1) the cross product is (0,0,1), the dot product is 1, and B and C are swapped.
    const FVector Cross = FVector::CrossProduct(F.Vertices[B].P - PA, F.Vertices[C].P - PA);
    if (FVector::DotProduct(Cross, Outward) > 0.0)
        std::swap(B, C);
    F.Indices.insert(F.Indices.end(), {A, B, C});
}

// Finds two unit vectors at right angles to Axis and to each other. Axis must be of unit length,
// or the 0.9 test below means nothing.
void Basis(const FVector& Axis, FVector& U, FVector& W)
{
    // The cross product with a parallel vector vanishes, so a nearly vertical axis takes X as its
    // reference: for (0,0,1), U becomes (0,1,0) and W (-1,0,0).
    const FVector Ref = std::abs(Axis.Z) < 0.9 ? FVector(0, 0, 1) : FVector(1, 0, 0);
    U = FVector::CrossProduct(Axis, Ref).GetSafeNormal();
    W = FVector::CrossProduct(Axis, U).GetSafeNormal();
}

// A tapered tube from P0 to P1; weight of bone B along the tube by Blend(t).
template <typename FBlend>
void AddTube(FFigure& F, const FVector& P0, const FVector& P1, double R0, double R1, int Colour, int A, int B, FBlend Blend)
{
    // Ends that coincide give no direction to build rings around, so such a tube adds no vertices.
    const FVector Axis = (P1 - P0).GetSafeNormal();
    if (Axis.IsNearlyZero())
        return;
    FVector U, W;
    Basis(Axis, U, W);
    // Five rings put T at 0, 0.25, 0.5, 0.75 and 1. The inner rings are what lets a tube bend
    // gradually, since the skin weight can only change from ring to ring.
    constexpr int Rings = 5;
    // The figure may already hold other shapes, so the ring indices below start from here.
    const unsigned First = unsigned(F.Vertices.size());
    for (int R = 0; R < Rings; ++R)
    {
        const double T = double(R) / (Rings - 1);
        const FVector C = P0 + (P1 - P0) * T;
        const double Radius = R0 + (R1 - R0) * T;
        for (int S = 0; S < TubeSides; ++S)
        {
            const double Angle = 2.0 * 3.14159265358979 * S / TubeSides;
            const FVector Dir = U * std::cos(Angle) + W * std::sin(Angle);
            FVertex V;
            V.P = C + Dir * Radius;
            V.N = Dir;
            V.Colour = Colour;
            Weight(V, A, B, float(Blend(T)));
            F.Vertices.push_back(V);
        }
    }
    for (int R = 0; R + 1 < Rings; ++R)
        for (int S = 0; S < TubeSides; ++S)
        {
            // The modulo closes the ring: side 9 joins back to side 0. J0 and J1 are the same two
            // sides one ring further on.
            const unsigned I0 = First + unsigned(R * TubeSides + S), I1 = First + unsigned(R * TubeSides + (S + 1) % TubeSides);
            const unsigned J0 = I0 + TubeSides, J1 = I1 + TubeSides;
            // The sum of two neighbouring normals points out through the middle of the side, which
            // is accurate enough to orient both of its triangles.
            const FVector Out = F.Vertices[I0].N + F.Vertices[I1].N;
            AddTriangle(F, I0, I1, J1, Out);
            AddTriangle(F, I0, J1, J0, Out);
        }
    // The caps get their own copies of the end rings, because a vertex holds one normal and the
    // rim needs a radial one for the side and an axial one for the cap.
    for (int End = 0; End < 2; ++End)
    {
        const FVector Normal = End == 0 ? -Axis : Axis;
        FVertex Centre;
        Centre.P = End == 0 ? P0 : P1;
        Centre.N = Normal;
        Centre.Colour = Colour;
        Weight(Centre, A, B, float(Blend(End == 0 ? 0.0 : 1.0)));
        const unsigned Ring = First + unsigned(End == 0 ? 0 : (Rings - 1) * TubeSides);
        const unsigned CapFirst = unsigned(F.Vertices.size());
        F.Vertices.push_back(Centre);
        for (int S = 0; S < TubeSides; ++S)
        {
            // Taken by value, keeping position, colour and weights. A reference into Vertices
            // could dangle once push_back moves the array.
            FVertex V = F.Vertices[Ring + unsigned(S)];
            V.N = Normal;
            F.Vertices.push_back(V);
        }
        for (int S = 0; S < TubeSides; ++S)
            AddTriangle(F, CapFirst, CapFirst + 1 + unsigned(S), CapFirst + 1 + unsigned((S + 1) % TubeSides), Normal);
    }
}

// C is the centre in figure space and E the half sizes. Each of the six faces has four vertices of
// its own, 24 in total, so that normals stay flat and edges sharp.
void AddBox(FFigure& F, const FVector& C, const FVector& E, int Colour, int Bone)
{
    for (int Axis = 0; Axis < 3; ++Axis)
        for (int Sign = -1; Sign <= 1; Sign += 2)
        {
            FVector N(0, 0, 0);
            N[Axis] = Sign;
            // The two axes that span the face: for Axis 1 (Y) they are 2 (Z) and 0 (X).
            const int A1 = (Axis + 1) % 3, A2 = (Axis + 2) % 3;
            const unsigned First = unsigned(F.Vertices.size());
            for (int K = 0; K < 4; ++K)
            {
                FVector P = C;
                P[Axis] += Sign * E[Axis];
                // K walks round the face: (-,-), (+,-), (+,+), (-,+) along A1 and A2. The two
                // triangles below rely on this order, sharing the diagonal from corner 0 to corner
                // 2.
                P[A1] += ((K == 1 || K == 2) ? 1 : -1) * E[A1];
                P[A2] += (K >= 2 ? 1 : -1) * E[A2];
                FVertex V;
                V.P = P;
                V.N = N;
                V.Colour = Colour;
                Weight(V, Bone, Bone, 0.0f);
                F.Vertices.push_back(V);
            }
            AddTriangle(F, First, First + 1, First + 2, N);
            AddTriangle(F, First, First + 2, First + 3, N);
        }
}

// Builds seven rows of ten vertices from the +Z pole to the -Z pole. Each pole row is ten vertices
// at one point, which keeps the index arithmetic the same for all rows.
void AddBall(FFigure& F, const FVector& C, double R, int Colour, int Bone)
{
    constexpr int Stacks = 6, Slices = 10;
    const unsigned First = unsigned(F.Vertices.size());
    for (int I = 0; I <= Stacks; ++I)
    {
        const double Phi = 3.14159265358979 * I / Stacks;
        for (int J = 0; J < Slices; ++J)
        {
            const double Theta = 2.0 * 3.14159265358979 * J / Slices;
            const FVector N(std::sin(Phi) * std::cos(Theta), std::sin(Phi) * std::sin(Theta), std::cos(Phi));
            FVertex V;
            V.P = C + N * R;
            V.N = N;
            V.Colour = Colour;
            Weight(V, Bone, Bone, 0.0f);
            F.Vertices.push_back(V);
        }
    }
    for (int I = 0; I < Stacks; ++I)
        for (int J = 0; J < Slices; ++J)
        {
            const unsigned A = First + unsigned(I * Slices + J), B = First + unsigned(I * Slices + (J + 1) % Slices);
            const unsigned C2 = A + Slices, D = B + Slices;
            const FVector Out = F.Vertices[A].N + F.Vertices[D].N;
            // In the first band A and B both lie on the pole, so this triangle would have no area.
            // The same holds for C2 and D in the last band, which the next test leaves out.
            if (I > 0)
                AddTriangle(F, A, B, D, Out);
            if (I + 1 < Stacks)
                AddTriangle(F, A, D, C2, Out);
        }
}

// Keys must be non-empty and in time order, as ReadFile ensures. Between keys at 0 s with 0 and 1
// s with 30, T = 0.25 gives 7.5. Where two keys have the same time, the earlier one answers.
FVector Sample(const std::vector<FKey>& Keys, float T)
{
    if (T <= Keys.front().T)
        return Keys.front().V;
    for (size_t I = 1; I < Keys.size(); ++I)
        if (T <= Keys[I].T)
        {
            const float Span = Keys[I].T - Keys[I - 1].T;
            // T lies past the previous key here. When the two keys are no more than a millionth of
            // a second apart, the later value is taken without dividing by the tiny span.
            const double A = Span > 1e-6f ? (T - Keys[I - 1].T) / Span : 1.0;
            return Keys[I - 1].V + (Keys[I].V - Keys[I - 1].V) * A;
        }
    return Keys.back().V;
}

// Five significant digits keep the files small: 3.14159 becomes 3.1416. Values under 1e-9, such as
// the rounding residue of a cosine at a right angle, are written as a plain 0.
void WriteFloat(std::ostream& O, double V)
{
    char Buf[32];
    std::snprintf(Buf, sizeof(Buf), "%.5g", std::abs(V) < 1e-9 ? 0.0 : V);
    O << Buf;
}

// Write puts out one item, which may be several numbers with commas of their own. The result is
// one flat array: two positions give six numbers, not two nested triples.
template <typename T, typename FWrite>
void WriteArray(std::ostream& O, const char* Key, const std::vector<T>& Items, FWrite Write)
{
    O << "\"" << Key << "\": [";
    for (size_t I = 0; I < Items.size(); ++I)
    {
        if (I)
            O << ",";
        Write(Items[I]);
    }
    O << "]";
}

// Writes the mesh file, then one file per clip, and returns false as soon as a stream reports an
// error. Rig must be the one the figure was built on, since vertices and tracks hold its bone
// indices.
bool WriteFigure(const std::filesystem::path& Dir, const FFigure& F, const FRig& Rig, const FState& S)
{
    std::ostringstream O;
    O << "{\"Bones\": [";
    for (size_t B = 0; B < Rig.Bones.size(); ++B)
    {
        const FBoneDef& Bone = Rig.Bones[B];
        // Bones go out in rig order, because both Parent here and SkinBones below are positions in
        // this list.
        O << (B ? ",\n" : "\n") << "{\"Name\": \"" << Bone.Name << "\", \"Parent\": " << Bone.Parent << ", \"Location\": [";
        WriteFloat(O, Bone.Local.X);
        O << ",";
        WriteFloat(O, Bone.Local.Y);
        O << ",";
        WriteFloat(O, Bone.Local.Z);
        O << "], \"Rotation\": [0,0,0,1]}";
    }
    O << "],\n\"Material\": \"" << F.Material << "\", \"Texture\": \"" << PalettePath << "\",\n";
    auto Vec = [&O](const FVector& V) {
        WriteFloat(O, V.X);
        O << ",";
        WriteFloat(O, V.Y);
        O << ",";
        WriteFloat(O, V.Z);
    };
    WriteArray(O, "Positions", F.Vertices, [&](const FVertex& V) { Vec(V.P); });
    O << ",\n";
    WriteArray(O, "Normals", F.Vertices, [&](const FVertex& V) { Vec(V.N.GetSafeNormal()); });
    O << ",\n";
    WriteArray(O, "UVs", F.Vertices, [&](const FVertex& V) {
        // Half a column is added to hit the middle of the texel, away from neighbouring colours:
        // colour 0 gives 0.5 / 64 = 0.0078125. The second coordinate can stay fixed because the
        // rows of the palette picture are identical.
        WriteFloat(O, (V.Colour + 0.5) / PaletteWidth);
        O << ",0.5";
    });
    O << ",\n";
    WriteArray(O, "SkinBones", F.Vertices, [&](const FVertex& V) { O << V.Bones[0] << "," << V.Bones[1] << "," << V.Bones[2] << "," << V.Bones[3]; });
    O << ",\n";
    WriteArray(O, "SkinWeights", F.Vertices, [&](const FVertex& V) {
        for (int K = 0; K < 4; ++K)
        {
            if (K)
                O << ",";
            WriteFloat(O, V.Weights[size_t(K)]);
        }
    });
    O << ",\n";
    WriteArray(O, "Indices", F.Indices, [&](unsigned I) { O << I; });
    O << "}\n";
    (void)S;
    std::ofstream Out(Dir / ("SK_" + F.Name + ".skmesh"));
    Out << O.str();
    if (!Out)
        return false;

    for (const FClip& C : F.Clips)
    {
        std::ostringstream A;
        A << "{\"Length\": ";
        WriteFloat(A, C.Length);
        A << ", \"Tracks\": [";
        // A bone gets one track whether it has rotation keys, move keys or both, so the two maps
        // are merged first.
        std::set<int> Bones;
        for (const auto& [Bone, Keys] : C.Rotations)
            Bones.insert(Bone);
        for (const auto& [Bone, Keys] : C.Moves)
            Bones.insert(Bone);
        bool bFirst = true;
        for (int Bone : Bones)
        {
            // Rotations and locations of a track share one time list, so both are sampled at the
            // union of their key times. Rotation keys at 0 and 1 with a move key at 0.5 give three
            // times and three samples of each.
            std::set<float> Times;
            const auto R = C.Rotations.find(Bone);
            const auto M = C.Moves.find(Bone);
            if (R != C.Rotations.end())
                for (const FKey& K : R->second)
                    Times.insert(K.T);
            if (M != C.Moves.end())
                for (const FKey& K : M->second)
                    Times.insert(K.T);
            A << (bFirst ? "\n" : ",\n") << "{\"Bone\": \"" << Rig.Bones[size_t(Bone)].Name << "\", \"Times\": [";
            bFirst = false;
            bool bComma = false;
            for (float T : Times)
            {
                A << (bComma ? "," : "");
                WriteFloat(A, T);
                bComma = true;
            }
            A << "], \"Rotations\": [";
            bComma = false;
            for (float T : Times)
            {
                // A bone that only moves still gets a rotation for each time, from zero angles.
                // Interpolation is done on the angles, before the conversion to a quaternion.
                const FVector PYR = R != C.Rotations.end() ? Sample(R->second, T) : FVector(0, 0, 0);
                const FQuat Q(FRotator(PYR.X, PYR.Y, PYR.Z));
                for (double V : {Q.X, Q.Y, Q.Z, Q.W})
                {
                    A << (bComma ? "," : "");
                    WriteFloat(A, V);
                    bComma = true;
                }
            }
            A << "]";
            if (M != C.Moves.end())
            {
                A << ", \"Locations\": [";
                bComma = false;
                for (float T : Times)
                {
                    // The rig file gives an offset from rest, but the track holds the full
                    // location relative to the parent: a rest height of 90 with a move of -5 is
                    // written as 85.
                    const FVector L = Rig.Bones[size_t(Bone)].Local + Sample(M->second, T);
                    for (double V : {L.X, L.Y, L.Z})
                    {
                        A << (bComma ? "," : "");
                        WriteFloat(A, V);
                        bComma = true;
                    }
                }
                A << "]";
            }
            A << "}";
        }
        A << "]}\n";
        std::ofstream ClipOut(Dir / ("A_" + F.Name + "_" + C.Name + ".skanim"));
        ClipOut << A.str();
        if (!ClipOut)
            return false;
    }
    return true;
}

bool Fail(const std::string& File, int Line, const std::string& Why)
{
    std::fprintf(stderr, "%s:%d: %s\n", File.c_str(), Line, Why.c_str());
    return false;
}

// Applies one file's commands to S and stops at the first bad line. What was read before it stays
// in S, so a false result means S must not be written out.
bool ReadFile(const std::string& Path, FState& S)
{
    std::ifstream In(Path);
    if (!In)
        return Fail(Path, 0, "cannot be read");
    std::string Text;
    int LineNo = 0;
    while (std::getline(In, Text))
    {
        ++LineNo;
        // Cuts the comment before parsing, so it may follow a command on the same line. Blank
        // lines are skipped but still counted, which keeps reported line numbers right.
        if (const size_t Hash = Text.find('#'); Hash != std::string::npos)
            Text.resize(Hash);
        std::istringstream L(Text);
        std::string Cmd;
        if (!(L >> Cmd))
            continue;
        // Looked up anew for each line, because adding a figure can move the array and leave an
        // older pointer dangling.
        FFigure* F = S.Figures.empty() ? nullptr : &S.Figures.back();
        // The indexing creates no rig here, since the figure command refuses names that are not in
        // the map.
        const FRig* FigureRig = F ? &S.Rigs[F->Rig] : nullptr;
        // Gives -1 before the first figure too, so the shape and key commands can use one test for
        // both cases.
        auto BoneOf = [&](const std::string& Name) { return FigureRig ? FigureRig->Find(Name) : -1; };
        auto ColourOf = [&](const std::string& Name) {
            const auto It = S.Colours.find(Name);
            return It == S.Colours.end() ? -1 : It->second;
        };
        if (Cmd == "rig")
        {
            std::string Name;
            if (!(L >> Name))
                return Fail(Path, LineNo, "rig NAME");
            // Naming a rig again replaces it with an empty one.
            S.Rigs[Name] = FRig();
            S.CurrentRig = Name;
        }
        else if (Cmd == "bone")
        {
            std::string Name, Parent;
            double X, Y, Z;
            if (S.CurrentRig.empty() || !(L >> Name >> Parent >> X >> Y >> Z))
                return Fail(Path, LineNo, "bone NAME PARENT X Y Z (inside a rig)");
            FRig& Rig = S.Rigs[S.CurrentRig];
            const int P = Parent == "-" ? -1 : Rig.Find(Parent);
            // A parent has to be listed before its children, which Position() depends on. The size
            // is tested before adding, so the 64th bone is accepted and the 65th refused.
            if ((Parent != "-" && P < 0) || Rig.Find(Name) >= 0 || Rig.Bones.size() >= 64)
                return Fail(Path, LineNo, "unknown parent, repeated bone or more than 64 bones");
            Rig.Bones.push_back(FBoneDef{Name, P, FVector(X, Y, Z)});
        }
        else if (Cmd == "color")
        {
            std::string Name, Hex;
            if (!(L >> Name >> Hex) || Hex.size() != 6 || S.Palette.size() >= size_t(PaletteWidth))
                return Fail(Path, LineNo, "color NAME RRGGBB (at most 64)");
            const unsigned long V = std::stoul(Hex, nullptr, 16);
            // The next free column becomes the colour's index. A repeated name takes a new column,
            // and shapes already built keep the index they had.
            S.Colours[Name] = int(S.Palette.size());
            // Split into red, green and blue: FF8000 becomes 255, 128, 0.
            S.Palette.push_back({int((V >> 16) & 255), int((V >> 8) & 255), int(V & 255)});
        }
        else if (Cmd == "figure")
        {
            FFigure New;
            if (!(L >> New.Name >> New.Rig >> New.Material) || !S.Rigs.count(New.Rig))
                return Fail(Path, LineNo, "figure NAME RIG MATERIAL (a known rig)");
            S.Figures.push_back(New);
        }
        else if (Cmd == "tube")
        {
            std::string A, B, C;
            double R0, R1;
            // The tests run left to right, so F is known to be set and the names are read before
            // they are looked up.
            if (!F || !(L >> A >> B >> R0 >> R1 >> C) || BoneOf(A) < 0 || BoneOf(B) < 0 || ColourOf(C) < 0)
                return Fail(Path, LineNo, "tube BONE TO R0 R1 COLOR");
            // The blend below gives the child bone 0 up to the middle, 0.125 at T = 0.75 and 0.5
            // at the far end, where both bones pull equally.
            const int IA = BoneOf(A), IB = BoneOf(B);
            // The far end bends with the child bone; the near half stays with the bone itself.
            AddTube(*F, FigureRig->Position(IA), FigureRig->Position(IB), R0, R1, ColourOf(C), IA, IB,
                    [](double T) { return T < 0.5 ? 0.0 : (T - 0.5) * (T - 0.5) * 2.0; });
        }
        else if (Cmd == "limb" || Cmd == "box" || Cmd == "ball")
        {
            std::string Bone, C;
            double X, Y, Z;
            // Reads only the part these three commands share; each branch below goes on reading
            // its own sizes and colour from the same stream.
            if (!F || !(L >> Bone >> X >> Y >> Z) || BoneOf(Bone) < 0)
                return Fail(Path, LineNo, Cmd + ": BONE X Y Z ... COLOR");
            const int IB = BoneOf(Bone);
            const FVector At = FigureRig->Position(IB);
            if (Cmd == "limb")
            {
                double R0, R1;
                if (!(L >> R0 >> R1 >> C) || ColourOf(C) < 0)
                    return Fail(Path, LineNo, "limb BONE X Y Z R0 R1 COLOR");
                // One bone with a constant blend of 0 makes the tube rigid, unlike the tube
                // command.
                AddTube(*F, At, At + FVector(X, Y, Z), R0, R1, ColourOf(C), IB, IB, [](double) { return 0.0; });
            }
            else if (Cmd == "box")
            {
                double EX, EY, EZ;
                if (!(L >> EX >> EY >> EZ >> C) || ColourOf(C) < 0)
                    return Fail(Path, LineNo, "box BONE X Y Z EX EY EZ COLOR");
                AddBox(*F, At + FVector(X, Y, Z), FVector(EX, EY, EZ), ColourOf(C), IB);
            }
            else
            {
                double R;
                if (!(L >> R >> C) || ColourOf(C) < 0)
                    return Fail(Path, LineNo, "ball BONE X Y Z R COLOR");
                AddBall(*F, At + FVector(X, Y, Z), R, ColourOf(C), IB);
            }
        }
        else if (Cmd == "clip")
        {
            FClip C;
            if (!F || !(L >> C.Name >> C.Length) || C.Length <= 0.0f)
                return Fail(Path, LineNo, "clip NAME SECONDS (inside a figure)");
            F->Clips.push_back(C);
        }
        else if (Cmd == "key" || Cmd == "move")
        {
            FKey K;
            std::string Bone;
            // The small allowance on the clip's length keeps rounding from refusing a key placed
            // right at its end.
            if (!F || F->Clips.empty() || !(L >> K.T >> Bone >> K.V.X >> K.V.Y >> K.V.Z) || BoneOf(Bone) < 0 ||
                K.T < 0.0f || K.T > F->Clips.back().Length + 1e-4f)
                return Fail(Path, LineNo, Cmd + " T BONE A B C (inside a clip, T within it)");
            auto& Keys = (Cmd == "key" ? F->Clips.back().Rotations : F->Clips.back().Moves)[BoneOf(Bone)];
            // Order is checked for each bone, and separately for key and move, as they fill
            // different lists. Equal times pass.
            if (!Keys.empty() && K.T < Keys.back().T)
                return Fail(Path, LineNo, "keys of a bone go in time order");
            Keys.push_back(K);
        }
        else
            return Fail(Path, LineNo, "unknown command " + Cmd);
    }
    return true;
}
}

// Reads all the input before touching the output directory, so a malformed rig file leaves the
// figures of an earlier run in place.
int main(int Argc, char** Argv)
{
    std::string OutDir, Stamp;
    std::vector<std::string> Files;
    for (int I = 1; I < Argc; ++I)
    {
        const std::string Arg = Argv[I];
        if (Arg == "--out" && I + 1 < Argc)
            OutDir = Argv[++I];
        else if (Arg == "--stamp" && I + 1 < Argc)
            Stamp = Argv[++I];
        else
            Files.push_back(Arg);
    }
    if (OutDir.empty() || Files.empty())
    {
        std::fprintf(stderr, "usage: FigureGen --out DIR [--stamp FILE] RIG...\n");
        return 1;
    }
    // Skeleton files first, so figures in any file can stand on them.
    auto DefinesRig = [](const std::string& Path) {
        // Only a line that begins with "rig " in its first column counts.
        std::ifstream In(Path);
        std::string Line;
        while (std::getline(In, Line))
            if (Line.rfind("rig ", 0) == 0)
                return true;
        return false;
    };
    // Palette columns are handed out in reading order, so sorting makes the result independent of
    // the order of the arguments. The stable partition keeps that order within both groups.
    std::sort(Files.begin(), Files.end());
    std::stable_partition(Files.begin(), Files.end(), DefinesRig);
    FState S;
    for (const std::string& File : Files)
        if (!ReadFile(File, S))
            return 1;
    const std::filesystem::path Dir = std::filesystem::path(OutDir) / "Art" / "Figures";
    // Clears out files of figures and clips that no longer exist. The palette lives in this
    // directory too, so it has to be written after this.
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
    for (const FFigure& F : S.Figures)
        if (!WriteFigure(Dir, F, S.Rigs[F.Rig], S))
        {
            std::fprintf(stderr, "FigureGen: cannot write figure %s\n", F.Name.c_str());
            return 1;
        }
    // Columns without a colour stay white.
    FImage Palette(PaletteWidth, 4, FImagePixel{255, 255, 255, 255});
    for (size_t C = 0; C < S.Palette.size(); ++C)
        for (int Y = 0; Y < 4; ++Y)
            Palette.SetPixel(int(C), Y, FImagePixel{uint8(S.Palette[C][2]), uint8(S.Palette[C][1]), uint8(S.Palette[C][0]), 255});
    if (!FImageLoader::WritePNG((std::filesystem::path(OutDir) / PaletteFile).string(), Palette))
    {
        std::fprintf(stderr, "FigureGen: cannot write the palette\n");
        return 1;
    }
    // Written last, after the failure exits above, so a fresh stamp means that the figures and the
    // palette were written.
    if (!Stamp.empty())
        std::ofstream(Stamp) << "figures\n";
    return 0;
}
