// The dining room, the flower cage and the clocks of the void, built in code at start-up and
// registered under /Game paths so the visual slots can name them. Each stands on its origin with
// its front toward +X; sizes in cm (depth X, width Y, height Z):
//   Void.DinnerTable        a round table 120 across, its top at 77.6;
//   Void.DinnerTable.Cloth  its cloth, hanging from the top (placed 32.9 up) to 10 above the floor;
//   Void.Plate, Void.Teacup, Void.VaseLilies, Void.Teapot, Void.Cake, Void.Croissant: the table's things;
//   Void.PendantLamp        a shade 50 across hanging on its cord (origin at the shade's rim);
//   Void.Rug                a rug 300 x 220;
//   Void.Picture            a framed picture 6 deep, 70 wide, 90 high (centred on its origin);
//   Void.PictureOrnate      a gilt oval frame 8 deep, 100 wide, 130 high (centred);
//   Void.Fireplace          a mantel 48 deep, 180 wide, 142 high with its firebox;
//   Void.CandleTriple       a candelabrum of three candles 40 high;
//   Void.Pedestal, Void.Cage, Void.Flower: a pedestal 61 high, a domed cage 160 high on it, a lily inside;
//   Void.Clock.Face         a handless clock face 115 high, hung from its top;
//   Void.Clock.Alarm        a giant alarm clock 100 high.

#include "Meshes/MorvekShapeMeshBuilder.h"

#include "Render/MeshRegistry.h"

#include <cmath>

namespace
{
using EShape = FMorvekShapeMeshBuilder::EShape;

// The palette is shared between the builders, so one change here shows in several props: Gold
// colours the rug's band, the oval frame and the flower's heart, and Porcelain both the crockery
// and the two clock dials.
const FColor Walnut(92, 58, 36);
const FColor WalnutLight(122, 82, 52);
const FColor Linen(226, 216, 196);
const FColor Lace(240, 234, 222);
const FColor Porcelain(232, 232, 238);
const FColor Glaze(64, 96, 156);
const FColor Gold(206, 164, 74);
const FColor Brass(180, 140, 60);
const FColor Cream(236, 220, 170);
const FColor Sponge(214, 170, 110);
const FColor Berry(170, 30, 50);
const FColor Crust(196, 130, 60);
const FColor Leaf(60, 110, 50);
const FColor Lily(246, 244, 236);
const FColor Stone(150, 140, 130);
const FColor Soot(30, 26, 24);
const FColor Ember(230, 90, 30);
const FColor Wax(240, 232, 210);
const FColor Wick(30, 24, 20);
const FColor Ink(20, 16, 12);
const FColor Canvas(90, 110, 90);
const FColor Rose(150, 70, 80);
const FColor RugRed(120, 36, 40);

// MakeCloth uses plain numbers that suit this height, so a change here has to be carried over by
// hand to them and to the height the cloth is placed at.
constexpr double TableTop = 77.6;

// Parts are placed by their centres: a slab 4 high at TableTop - 2 has its upper face at 77.6. The
// column runs from 5 to 75, so it ends inside both the foot (0 to 6) and the top (73.6 to 77.6)
// and leaves no gap at either joint.
std::shared_ptr<FMeshData> MakeTable()
{
    FMorvekShapeMeshBuilder B;
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, TableTop - 2.0), FVector(120.0, 120.0, 4.0), Walnut);
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 40.0), FVector(14.0, 14.0, 70.0), WalnutLight);
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 3.0), FVector(70.0, 70.0, 6.0), Walnut);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeCloth()
{
    FMorvekShapeMeshBuilder B;   // origin 32.9 up: the top at 44.7 above it, the hem 22.9 below
    // With the origin 32.9 up, this disc covers 77.5 to 78.1 and so hides the table's own face at
    // 77.6.
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 44.9), FVector(126.0, 126.0, 0.6), Linen);
    // The skirt is 8 wider than the 120 table top, which leaves 4 of clearance all round, and it
    // stops at 44.5, just under the disc.
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 11.0), FVector(128.0, 128.0, 67.0), Linen);
    // The lace shares the skirt's lower edge at -22.5 but stands 1 further out, so the two side
    // walls don't coincide.
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, -21.0), FVector(130.0, 130.0, 3.0), Lace);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakePlate()
{
    FMorvekShapeMeshBuilder B;
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 0.8), FVector(26.0, 26.0, 1.6), Porcelain);
    // The disc reaches 1.85, a little above the plate's face at 1.6; two faces at the same height
    // would flicker against each other.
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 1.7), FVector(16.0, 16.0, 0.3), Glaze);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeTeacup()
{
    FMorvekShapeMeshBuilder B;
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 0.5), FVector(14.0, 14.0, 1.0), Porcelain);
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 4.5), FVector(8.0, 8.0, 7.0), Porcelain);
    // The handle spans Y 3.5 to 6.5 while the cup's wall is at 4, so its inner end is buried and
    // it looks joined on.
    B.Add(EShape::Sphere, FVector(0.0, 5.0, 5.0), FVector(1.5, 3.0, 4.0), Glaze);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeVaseLilies()
{
    FMorvekShapeMeshBuilder B;
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 9.0), FVector(11.0, 11.0, 18.0), Glaze);
    for (int32 I = 0; I < 3; ++I)
    {
        // Three stems 120 degrees apart. For I = 1 the tip is at about (-3.5, 6.1, 40). The stems
        // start at Z 16, 2 below the vase's rim, so their meeting point stays hidden.
        const double A = 2.0 * PI * I / 3.0;
        const FVector Top(7.0 * std::cos(A), 7.0 * std::sin(A), 40.0);
        B.AddRod(FVector(0.0, 0.0, 16.0), Top, 1.0f, Leaf);
        // The cone is centred 3 above the tip and is 7 high, so its base lies at 39.5 and takes in
        // the end of the stem.
        B.Add(EShape::Cone, Top + FVector(0.0, 0.0, 3.0), FVector(8.0, 8.0, 7.0), Lily);
    }
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeTeapot()
{
    FMorvekShapeMeshBuilder B;
    B.Add(EShape::Sphere, FVector(0.0, 0.0, 9.0), FVector(20.0, 20.0, 17.0), Porcelain);
    B.Add(EShape::Sphere, FVector(0.0, 0.0, 18.0), FVector(7.0, 7.0, 4.0), Glaze);
    // The spout starts inside the body, whose radius is 10, and points to +X, the front; the
    // handle goes on the opposite side.
    B.AddRod(FVector(9.0, 0.0, 8.0), FVector(17.0, 0.0, 15.0), 2.5f, Porcelain);
    B.Add(EShape::Cube, FVector(-11.0, 0.0, 10.0), FVector(3.0, 2.0, 9.0), Porcelain);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeCake()
{
    FMorvekShapeMeshBuilder B;
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 0.5), FVector(24.0, 24.0, 1.0), Porcelain);
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 6.0), FVector(18.0, 18.0, 10.0), Sponge);
    // The cream overlaps the sponge by 0.25 in height and is 0.25 wider all round, so no sponge
    // shows through its edge.
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 11.5), FVector(18.5, 18.5, 1.5), Cream);
    B.Add(EShape::Sphere, FVector(0.0, 0.0, 13.5), FVector(3.0), Berry);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeCroissant()
{
    FMorvekShapeMeshBuilder B;
    for (int32 I = -2; I <= 2; ++I)
        B.Add(EShape::Sphere, FVector(-0.6 * I * I, 3.2 * I, 2.5), FVector(5.0, 4.0 - 0.4 * std::abs(I), 5.0 - 0.6 * std::abs(I)), Crust);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakePendantLamp()
{
    FMorvekShapeMeshBuilder B;
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 80.0), FVector(1.0, 1.0, 120.0), Ink);
    B.Add(EShape::Cone, FVector(0.0, 0.0, 10.0), FVector(50.0, 50.0, 20.0), Cream);
    // The bulb spans -3 to 7, so it shows 3 below the rim and is the lowest point of the lamp,
    // under its origin.
    B.Add(EShape::Sphere, FVector(0.0, 0.0, 2.0), FVector(10.0), Wax);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeRug()
{
    FMorvekShapeMeshBuilder B;
    B.Add(EShape::Cube, FVector(0.0, 0.0, 0.5), FVector(300.0, 220.0, 1.0), RugRed);
    // The slabs' tops lie at 1.0, 1.1 and 1.2. The steps of 0.1 keep the layers from flickering,
    // and what each one leaves uncovered forms a red margin 20 wide and a gold band 10 wide.
    B.Add(EShape::Cube, FVector(0.0, 0.0, 0.6), FVector(260.0, 180.0, 1.0), Gold);
    B.Add(EShape::Cube, FVector(0.0, 0.0, 0.7), FVector(240.0, 160.0, 1.0), RugRed);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakePicture()
{
    FMorvekShapeMeshBuilder B;
    B.Add(EShape::Cube, FVector(0.0, 0.0, 0.0), FVector(6.0, 70.0, 90.0), Walnut);
    // The canvas reaches X 3.5, which is 0.5 in front of the frame's face at 3; sunk any deeper
    // than that face it would vanish inside the solid block.
    B.Add(EShape::Cube, FVector(1.5, 0.0, 0.0), FVector(4.0, 58.0, 78.0), Canvas);
    B.Add(EShape::Sphere, FVector(3.0, 6.0, 8.0), FVector(2.0, 26.0, 30.0), Rose);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakePictureOrnate()
{
    FMorvekShapeMeshBuilder B;
    // The pitch of 90 lays the cylinder's axis along X, which turns its local X size into height.
    // That is why 130 comes first and the width of 100 second.
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 0.0), FVector(130.0, 100.0, 8.0), Gold, FRotator(90.0, 0.0, 0.0));
    B.Add(EShape::Cylinder, FVector(2.0, 0.0, 0.0), FVector(110.0, 80.0, 6.0), Canvas, FRotator(90.0, 0.0, 0.0));
    for (int32 I = 0; I < 8; ++I)
    {
        // The studs follow the frame's own edge, with half-axes 50 and 65, so half of each stands
        // outside the oval. I = 2 gives 90 degrees and the top stud at (4, 0, 65).
        const double A = 2.0 * PI * I / 8.0;
        B.Add(EShape::Sphere, FVector(4.0, 50.0 * std::cos(A), 65.0 * std::sin(A)), FVector(6.0), Gold);
    }
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeFireplace()
{
    FMorvekShapeMeshBuilder B;
    for (const double Y : {-70.0, 70.0})
        B.Add(EShape::Cube, FVector(0.0, Y, 64.0), FVector(44.0, 40.0, 128.0), Stone);
    B.Add(EShape::Cube, FVector(0.0, 0.0, 106.0), FVector(44.0, 100.0, 44.0), Stone);
    B.Add(EShape::Cube, FVector(0.0, 0.0, 136.0), FVector(48.0, 180.0, 12.0), WalnutLight);
    // The soot block fills the opening between the pillars up to the lintel's underside at 84. Its
    // face is at X 2 and the stone's at 22, which leaves a recess 20 deep for the logs and embers.
    B.Add(EShape::Cube, FVector(-10.0, 0.0, 42.0), FVector(24.0, 100.0, 84.0), Soot);
    // A roll of 90 lays the log along Y, across the opening; the second log is also yawed by 20 so
    // that the two cross.
    B.Add(EShape::Cylinder, FVector(6.0, -12.0, 8.0), FVector(10.0, 10.0, 60.0), Walnut, FRotator(0.0, 0.0, 90.0));
    B.Add(EShape::Cylinder, FVector(8.0, 12.0, 12.0), FVector(10.0, 10.0, 60.0), Walnut, FRotator(0.0, 20.0, 90.0));
    B.Add(EShape::Sphere, FVector(8.0, 0.0, 8.0), FVector(30.0, 50.0, 10.0), Ember);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeCandleTriple()
{
    FMorvekShapeMeshBuilder B;
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 1.0), FVector(14.0, 14.0, 2.0), Brass);
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 10.0), FVector(2.5, 2.5, 18.0), Brass);
    B.Add(EShape::Cube, FVector(0.0, 0.0, 19.0), FVector(3.0, 30.0, 2.0), Brass);
    for (const double Y : {-14.0, 0.0, 14.0})
    {
        // The exact comparison is sound because Y comes straight from the list of literals. The
        // extra 2 raises the middle candle, whose wick ends at 39 while the outer ones end at 37.
        const double Base = Y == 0.0 ? 22.0 : 20.0;
        B.Add(EShape::Cylinder, FVector(0.0, Y, Base), FVector(5.0, 5.0, 2.0), Brass);
        B.Add(EShape::Cylinder, FVector(0.0, Y, Base + 8.0), FVector(3.0, 3.0, 14.0), Wax);
        B.Add(EShape::Cylinder, FVector(0.0, Y, Base + 16.0), FVector(0.5, 0.5, 2.0), Wick);
    }
    return B.Finish();
}

std::shared_ptr<FMeshData> MakePedestal()
{
    FMorvekShapeMeshBuilder B;
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 4.0), FVector(70.0, 70.0, 8.0), Stone);
    // The shaft runs from 7 to 57 and so enters the foot by 1 and the top slab by 2, which hides
    // both joints.
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 32.0), FVector(44.0, 44.0, 50.0), Stone);
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 58.0), FVector(80.0, 80.0, 6.0), Stone);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeCage()
{
    FMorvekShapeMeshBuilder B;
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 2.0), FVector(110.0, 110.0, 4.0), Brass);
    for (int32 I = 0; I < 14; ++I)
    {
        // Fourteen bars give a step of about 25.7 degrees. Their radius of 53 keeps them within
        // the floor and the upper ring, both of radius 55, and their ends lie inside those two
        // discs.
        const double A = 2.0 * PI * I / 14.0;
        B.AddRod(FVector(53.0 * std::cos(A), 53.0 * std::sin(A), 2.0), FVector(53.0 * std::cos(A), 53.0 * std::sin(A), 116.0), 2.5f, Brass);
    }
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 116.0), FVector(110.0, 110.0, 3.0), Brass);
    B.Add(EShape::Dome, FVector(0.0, 0.0, 117.0), FVector(108.0, 108.0, 36.0), Brass);
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 155.0), FVector(8.0, 8.0, 10.0), Brass);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeFlower()
{
    FMorvekShapeMeshBuilder B;
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 30.0), FVector(3.0, 3.0, 60.0), Leaf);
    B.Add(EShape::Sphere, FVector(8.0, 0.0, 22.0), FVector(20.0, 8.0, 3.0), Leaf, FRotator(35.0, 0.0, 0.0));
    for (int32 I = 0; I < 6; ++I)
    {
        // The angle is needed in radians for the position and in degrees for the yaw, and the two
        // must agree for a petal to point outward. I = 1 gives a centre at about (5, 8.7, 64) and
        // a yaw of 60.
        const double A = 60.0 * I * PI / 180.0;
        B.Add(EShape::Sphere, FVector(10.0 * std::cos(A), 10.0 * std::sin(A), 64.0), FVector(24.0, 9.0, 3.0), Lily, FRotator(28.0, 60.0 * I, 0.0));
    }
    // The heart covers the stem's end at 60 and the place where the petals' inner ends meet.
    B.Add(EShape::Sphere, FVector(0.0, 0.0, 63.0), FVector(8.0), Gold);
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeClockFace()
{
    FMorvekShapeMeshBuilder B;   // hung from its top: the face's centre 57.5 below it
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 57.5), FVector(115.0, 115.0, 10.0), Walnut, FRotator(90.0, 0.0, 0.0));
    // The dial's face is at X 6, in front of the rim's face at 5, and the hour marks begin exactly
    // there and reach 7.
    B.Add(EShape::Cylinder, FVector(3.0, 0.0, 57.5), FVector(100.0, 100.0, 6.0), Porcelain, FRotator(90.0, 0.0, 0.0));
    for (int32 I = 0; I < 12; ++I)
    {
        // The angle runs from +Y towards +Z. I = 3 gives 90 degrees and the mark at the top, Z
        // 98.5.
        const double A = 30.0 * I * PI / 180.0;
        // Each third mark, at the quarters of the dial, is the larger one.
        const double K = (I % 3 == 0) ? 8.0 : 4.5;
        B.Add(EShape::Cube, FVector(6.5, 41.0 * std::cos(A), 57.5 + 41.0 * std::sin(A)), FVector(1.0, K, K), Ink);
    }
    return B.Finish();
}

std::shared_ptr<FMeshData> MakeClockAlarm()
{
    FMorvekShapeMeshBuilder B;
    for (const double Y : {-26.0, 26.0})
        B.AddRod(FVector(0.0, Y * 0.8, 0.0), FVector(0.0, Y, 16.0), 4.0f, Brass);
    B.Add(EShape::Cylinder, FVector(0.0, 0.0, 52.0), FVector(72.0, 72.0, 30.0), Brass, FRotator(90.0, 0.0, 0.0));
    // The dial is a second drum pushed forward: its face lies at X 16, 1 ahead of the brass body's
    // at 15.
    B.Add(EShape::Cylinder, FVector(3.0, 0.0, 52.0), FVector(62.0, 62.0, 26.0), Porcelain, FRotator(90.0, 0.0, 0.0));
    for (const double Y : {-22.0, 22.0})
        B.Add(EShape::Dome, FVector(0.0, Y, 86.0), FVector(26.0, 26.0, 14.0), Brass);
    return B.Finish();
}

// The constructor of this static object does the registering, before main and with no call from
// elsewhere. It stays last in the file because statics of one source file are initialised in
// order, so the colours above are ready by then.
const struct FVoidDiningMeshRegistration
{
    FVoidDiningMeshRegistration()
    {
        FMeshRegistry& Registry = FMeshRegistry::Get();
        const char* Base = "/Game/MorvekDemo/Art/Void/";
        // The functions are handed over as pointers and aren't called here. The names complete the
        // asset paths, so renaming one breaks whatever refers to that path.
        const std::pair<const char*, std::shared_ptr<FMeshData> (*)()> Meshes[] = {
            {"SM_MorvekVoid_DinnerTable", &MakeTable},     {"SM_MorvekVoid_TableCloth", &MakeCloth},
            {"SM_MorvekVoid_Plate", &MakePlate},           {"SM_MorvekVoid_Teacup", &MakeTeacup},
            {"SM_MorvekVoid_VaseLilies", &MakeVaseLilies}, {"SM_MorvekVoid_Teapot", &MakeTeapot},
            {"SM_MorvekVoid_Cake", &MakeCake},             {"SM_MorvekVoid_Croissant", &MakeCroissant},
            {"SM_MorvekVoid_PendantLamp", &MakePendantLamp}, {"SM_MorvekVoid_Rug", &MakeRug},
            {"SM_MorvekVoid_Picture", &MakePicture},       {"SM_MorvekVoid_PictureOrnate", &MakePictureOrnate},
            {"SM_MorvekVoid_Fireplace", &MakeFireplace},   {"SM_MorvekVoid_CandleTriple", &MakeCandleTriple},
            {"SM_MorvekVoid_Pedestal", &MakePedestal},     {"SM_MorvekVoid_Cage", &MakeCage},
            {"SM_MorvekVoid_Flower", &MakeFlower},         {"SM_MorvekVoid_ClockFace", &MakeClockFace},
            {"SM_MorvekVoid_ClockAlarm", &MakeClockAlarm},
        };
        // Base is turned into an FString first, since two plain character pointers can't be added
        // together.
        for (const auto& [Name, Make] : Meshes)
            Registry.RegisterBuilder(FString(Base) + Name, Make);
    }
} VoidDiningMeshes;
}
