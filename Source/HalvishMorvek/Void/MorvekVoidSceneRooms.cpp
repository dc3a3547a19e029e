// The void's dining corner (slot-mesh room or room of shapes), the crab, the nursery, the key
// sign and the dressing's spots.

#include "Void/MorvekVoidScene.h"

#include "Void/MorvekVoidDressing.h"

#include "Props/MorvekPropActor.h"
#include "Props/MorvekPropCrab.h"

#include "Core/Math/RotationMatrix.h"
#include "Framework/Components/PointLightComponent.h"
#include "Framework/Components/SpotLightComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"

#include <cmath>

namespace
{
// PlaceDressingSpots leads its second run of lanterns toward this point.
const FVector ExitSpot(-1250.0, 2900.0, 0.0);
const FRotator Down(-90.0, 0.0, 0.0);
const FRotator NoTurn(0.0, 0.0, 0.0);
const FLinearColor DarkWood(0.09f, 0.045f, 0.025f, 1.0f);
const FLinearColor Wood(0.2f, 0.1f, 0.05f, 1.0f);
const FLinearColor Ink(0.02f, 0.015f, 0.01f, 1.0f);
const FLinearColor Porcelain(0.92f, 0.92f, 0.9f, 1.0f);
const FLinearColor Cream(0.85f, 0.8f, 0.66f, 1.0f);
const FLinearColor Skin(1.0f, 0.74f, 0.08f, 1.0f);
const FLinearColor Hair(0.33f, 0.17f, 0.07f, 1.0f);
const FLinearColor Lamplight(1.0f, 0.7f, 0.36f, 1.0f);
const FName WoodTag("VoidHit.Wood");

// Accepts null so that the result of AddBox can be passed straight in.
void Tag(UStaticMeshComponent* Part)
{
    if (Part)
        Part->ComponentTags.push_back(WoodTag);
}

// The result can be null, so callers that add parts test it first. A None slot leaves the prop
// without a visual slot.
AMorvekPropActor* SlotProp(UWorld* World, FName Slot, const FVector& Location, float Yaw = 0.0f)
{
    AMorvekPropActor* Prop = SpawnPropActor(World, Location, FRotator(0.0, Yaw, 0.0));
    if (Prop && !Slot.IsNone())
        Prop->SetVisualSlot(Slot);
    return Prop;
}

// The audio director finds the table by this tag and sets the dining tune by the player's distance to it.
const FName DinnerTableTag("Void.DinnerTable");

// Zero degrees is +X and 90 is +Y, so OnCircle(88, 180) gives (-88, 0, 0) up to rounding.
FVector OnCircle(double Radius, double Degrees, double Z = 0.0)
{
    const double A = Degrees * PI / 180.0;
    return FVector(Radius * std::cos(A), Radius * std::sin(A), Z);
}
}

// Every place here is an offset from O, the floor point under the middle of the table. Besides
// spawning the props it fills MotherChair, DiningSpot, MotherFigure, FireLight and FireFlames,
// which the tick methods read each frame. Walls, panels and floor are separate actors because each
// takes its own surface material.
void AMorvekVoidScene::BuildDiningRoom(const FVector& O)
{
    UWorld* World = GetWorld();
    if (AMorvekPropActor* Walls = SpawnPropActor(World, O, NoTurn))
    {
        // Boxes are given as centre and size. This one runs from Y -360 to 140 and up to 310; the
        // next carries on from 140 to 290 but only to 200, so the wall steps down toward its open
        // end. The two boxes along Y -366 do the same at X 70.
        Walls->AddBox(FVector(-358.0, -110.0, 155.0), FVector(16.0, 500.0, 310.0), Cream, true);
        Walls->AddBox(FVector(-358.0, 215.0, 100.0), FVector(16.0, 150.0, 200.0), Cream, true);
        Walls->AddBox(FVector(-140.0, -366.0, 155.0), FVector(420.0, 16.0, 310.0), Cream, true);
        Walls->AddBox(FVector(150.0, -366.0, 85.0), FVector(160.0, 16.0, 170.0), Cream, true);
        Walls->ApplySurfaceMaterial(TEXT("wallpaper_ch_1979_91_828/wallpaper_ch_1979_91_828_violet_diff_2k"), 230.0f,
                                    FLinearColor(0.75f, 0.7f, 0.9f, 1.0f), 0.9f);
    }
    if (AMorvekPropActor* Panels = SpawnPropActor(World, O, NoTurn))
    {
        // The panel's back lies at X -350.5, half a unit inside the wall face at -350, so no gap
        // shows between them. The panel on the other wall is sunk by the same half unit.
        Panels->AddBox(FVector(-348.0, -45.0, 48.0), FVector(5.0, 670.0, 96.0), DarkWood, false);
        Panels->AddBox(FVector(-60.0, -356.0, 48.0), FVector(580.0, 5.0, 96.0), DarkWood, false);
        Panels->ApplySurfaceMaterial(TEXT("dark_paneled_wood/dark_paneled_wood_diff_2k"), 190.0f, FLinearColor(0.8f, 0.72f, 0.7f, 1.0f), 0.55f);
    }
    if (AMorvekPropActor* Floor = SpawnPropActor(World, O, NoTurn))
    {
        Floor->AddBox(FVector(-40.0, -40.0, 1.0), FVector(640.0, 640.0, 2.0), Wood, false);
        // This strip starts at X 280, exactly where the main floor ends, and widens the boards on
        // the open side.
        Floor->AddBox(FVector(330.0, 60.0, 1.0), FVector(100.0, 300.0, 2.0), Wood, false);
        Floor->ApplySurfaceMaterial(TEXT("plank_flooring_04/plank_flooring_04_diff_2k"), 240.0f, FLinearColor(0.7f, 0.62f, 0.6f, 1.0f), 0.5f);
    }
    if (AMorvekPropActor* Pictures = SpawnPropActor(World, O, NoTurn))
    {
        // X -349 holds the pictures one unit off the wall face at -350.
        Pictures->AddSlotMesh(FName("Void.PictureOrnate"), FVector(-349.0, 0.0, 200.0), NoTurn);
        Pictures->AddSlotMesh(FName("Void.Picture"), FVector(-349.0, -235.0, 150.0), NoTurn);
    }
    // The boards end at Z 2, so the rug at 2.2 lies just clear of them and the two surfaces do not
    // flicker through each other.
    SlotProp(World, FName("Void.Rug"), O + FVector(0.0, 0.0, 2.2));

    if (AMorvekPropActor* Table = SlotProp(World, FName("Void.DinnerTable"), O))
    {
        Table->Tags.push_back(DinnerTableTag);
        Table->AddBlocker(FVector(0.0, 0.0, 40.0), FVector(118.0, 118.0, 80.0));
        Table->AddSlotMesh(FName("Void.DinnerTable.Cloth"), FVector(0.0, 0.0, 32.9), NoTurn);
        // Three places are laid; the +X side, at 0 degrees, stays free.
        for (const double G : {90.0, 180.0, 270.0})
        {
            // The extra half turn sets each chair opposite to its direction from the table. The
            // one at 180 degrees ends up at (-88, 0) with a yaw of 360, which is no turn at all.
            UStaticMeshComponent* Chair = Table->AddSlotMesh(FName("Void.Chair"), OnCircle(88.0, G), FRotator(0.0, G + 180.0, 0.0));
            // The exact comparison is sound because G only takes the values written in the list.
            // This chair stands at DiningSpot, and TickMotherSeat measures the seat from it.
            if (G == 180.0)
                MotherChair = Chair;
            Table->AddBlocker(OnCircle(92.0, G, 48.0), FVector(48.0, 48.0, 96.0));
            // 77.6 is the height shared by everything that stands on the table, so a table of
            // another height means changing all of these.
            Table->AddSlotMesh(FName("Void.Plate"), OnCircle(45.0, G, 77.6), FRotator(0.0, G, 0.0));
            const double A = G * PI / 180.0;
            // The cup goes 40 units outward and 24 sideways, along the direction G + 90. At G =
            // 180 that gives (-40, -24), beside the plate at (-45, 0).
            Table->AddSlotMesh(FName("Void.Teacup"),
                               FVector(40.0 * std::cos(A) - 24.0 * std::sin(A), 40.0 * std::sin(A) + 24.0 * std::cos(A), 77.6),
                               FRotator(0.0, G + 40.0, 0.0));
        }
        Table->AddSlotMesh(FName("Void.VaseLilies"), FVector(36.0, -36.0, 77.6), NoTurn);
        Table->AddSlotMesh(FName("Void.Teapot"), FVector(26.0, 26.0, 77.6), FRotator(0.0, 35.0, 0.0));
        Table->AddSlotMesh(FName("Void.Cake"), FVector(-27.0, 27.0, 77.6), NoTurn);
        Table->AddSlotMesh(FName("Void.Croissant"), FVector(-28.0, -24.0, 77.6), FRotator(0.0, 20.0, 0.0));
        Table->AddSlotMesh(FName("Void.Croissant"), FVector(6.0, 2.0, 77.6), FRotator(0.0, 110.0, 0.0));
        Table->AddSlotMesh(FName("Void.PendantLamp"), FVector(0.0, 0.0, 172.0), NoTurn);
        Table->AddSpotLight(FVector(0.0, 0.0, 170.0), Down, 12.0f, 58.0f, 600.0f, Lamplight, true);
        Table->AddPointLight(FVector(0.0, 0.0, 150.0), 1.0f, 420.0f, Lamplight, false);
        // MakeFromX turns the light's X axis along the given vector. From (150, 60, 205) the
        // vector (-238, -60, -77) leads to (-88, 0, 128), a point above the mother's chair. If the
        // light moves, the vector has to be worked out again.
        Table->AddSpotLight(FVector(150.0, 60.0, 205.0), FRotationMatrix::MakeFromX(FVector(-238.0, -60.0, -77.0)).Rotator(),
                            22.0f, 13.0f, 500.0f, FLinearColor(1.0f, 0.8f, 0.55f, 1.0f), false);
    }

    // The same offset as the 180 degree chair. Tick plays the dish taps near this point, and
    // UpdateNursery measures the mother's line from it.
    DiningSpot = O + FVector(-88.0, 0.0, 0.0);
    // Placed at floor level for now; TickMotherSeat moves the figure onto the chair once its pose
    // can be measured.
    MotherFigure = SlotProp(World, FName("Mother.Seated"), DiningSpot);

    if (AMorvekPropActor* Fireplace = SlotProp(World, FName("Void.Fireplace"), O + FVector(-320.0, 0.0, 0.0)))
    {
        Fireplace->AddBlocker(FVector(0.0, 0.0, 71.0), FVector(48.0, 180.0, 142.0));
        // 142 is the top of the blocker above, so the candles stand on the mantel.
        Fireplace->AddSlotMesh(FName("Void.CandleTriple"), FVector(0.0, -58.0, 142.0), NoTurn);
        Fireplace->AddSlotMesh(FName("Void.CandleTriple"), FVector(0.0, 58.0, 142.0), NoTurn);
        // The 6.0 holds only until the first tick, since TickFire then sets the intensity every
        // frame.
        FireLight = Fireplace->AddPointLight(FVector(34.0, 0.0, 45.0), 6.0f, 380.0f, FLinearColor(1.0f, 0.45f, 0.12f, 1.0f), false);
        struct FFlame
        {
            FVector At;
            FVector2D Size;
            FLinearColor Color;
            float Intensity, Opacity;
        };
        // The cards are stacked toward the room at X 4, 6 and 8, each smaller and brighter than
        // the one behind it, so the pale core shows in front of the red edge.
        const FFlame Flames[] = {{FVector(4.0, 0.0, 40.0), FVector2D(64.0, 62.0), FLinearColor(1.0f, 0.2f, 0.03f, 1.0f), 1.3f, 0.9f},
                                 {FVector(6.0, -7.0, 36.0), FVector2D(42.0, 50.0), FLinearColor(1.0f, 0.5f, 0.08f, 1.0f), 1.9f, 1.0f},
                                 {FVector(8.0, 5.0, 30.0), FVector2D(24.0, 34.0), FLinearColor(1.0f, 0.88f, 0.45f, 1.0f), 2.6f, 1.0f}};
        for (const FFlame& Flame : Flames)
            if (UStaticMeshComponent* Card = Fireplace->AddGlowCard(Flame.At, Flame.Size, Flame.Color, Flame.Intensity, Flame.Opacity, false, true))
                FireFlames.push_back(Card);
        // This light is not stored, so it stays steady while FireLight flickers.
        Fireplace->AddPointLight(FVector(26.0, 0.0, 190.0), 1.5f, 260.0f, FLinearColor(1.0f, 0.75f, 0.4f, 1.0f), false);
    }
    // The yaw of 90 also turns the blocker: its 202 side runs along the room's X and its 67 side
    // is the depth from the wall.
    if (AMorvekPropActor* Cabinet = SlotProp(World, FName("Void.Cabinet"), O + FVector(30.0, -310.0, 0.0), 90.0f))
        Cabinet->AddBlocker(FVector(0.0, 0.0, 112.0), FVector(67.0, 202.0, 224.0));
}

// Builds the corner from plain shapes at a fixed place in the world. It sets DiningSpot, so the
// sounds and the mother's line work as in the other room, but no fire, flames or chair; the tick
// methods test those pointers and pass over them when they are null.
void AMorvekVoidScene::BuildShapeDiningRoom()
{
    UWorld* World = GetWorld();
    if (AMorvekPropActor* Corner = SlotProp(World, FName("Void.DinnerCorner"), FVector(-1750.0, -1750.0, 0.0)))
    {
        const FLinearColor Wall(0.22f, 0.16f, 0.33f, 1.0f);
        Corner->AddBox(FVector(0.0, 0.0, 2.0), FVector(900.0, 900.0, 4.0), Wood, false);
        Corner->AddBox(FVector(-440.0, 0.0, 160.0), FVector(20.0, 900.0, 320.0), Wall, true);
        Corner->AddBox(FVector(0.0, -440.0, 160.0), FVector(900.0, 20.0, 320.0), Wall, true);
        // The panels reach one unit into the wall face at -430, which hides the joint.
        Tag(Corner->AddBox(FVector(-428.0, 0.0, 50.0), FVector(6.0, 880.0, 100.0), DarkWood, false));
        Tag(Corner->AddBox(FVector(0.0, -428.0, 50.0), FVector(880.0, 6.0, 100.0), DarkWood, false));
        Corner->AddBox(FVector(-427.0, 150.0, 200.0), FVector(4.0, 110.0, 80.0), FLinearColor(0.3f, 0.35f, 0.25f, 1.0f), false);
        // The turn lays the cylinder's axis along Y, so the disc hangs flat against the wall.
        Corner->AddCylinder(FVector(120.0, -427.0, 205.0), 120.0f, 5.0f, Wood, FRotator(90.0, 90.0, 0.0));
    }
    // 150 units from the table's centre on its -X side, close to the chair radius of 152 used
    // below.
    DiningSpot = FVector(-1990.0, -1840.0, 0.0);

    if (AMorvekPropActor* Table = SlotProp(World, FName("Void.DinnerTable"), FVector(-1840.0, -1840.0, 0.0)))
    {
        Table->Tags.push_back(DinnerTableTag);
        Table->AddCylinder(FVector(0.0, 0.0, 38.0), 30.0f, 76.0f, DarkWood);
        Table->AddCylinder(FVector(0.0, 0.0, 60.0), 226.0f, 34.0f, FLinearColor(0.68f, 0.64f, 0.53f, 1.0f));
        // The top spans Z 76 to 82. The plates and dishes below are placed to stand on 82.
        Table->AddCylinder(FVector(0.0, 0.0, 79.0), 222.0f, 6.0f, Cream, NoTurn, true);
        for (const double G : {0.0, 90.0, 180.0, 270.0})
        {
            const FRotator Turn(0.0, G, 0.0);
            // Out points from the table to the seat and Side a quarter turn further, so one set of
            // offsets serves all four places. At G = 180 they are (-1, 0) and (0, -1).
            const FVector Out = OnCircle(1.0, G);
            const FVector Side = OnCircle(1.0, G + 90.0);
            Table->AddShape(EMorvekPropShape::Cube, Out * 152.0 + FVector(0.0, 0.0, 46.0), Turn, FVector(46.0, 46.0, 5.0), DarkWood, false);
            Table->AddShape(EMorvekPropShape::Cube, Out * 174.0 + FVector(0.0, 0.0, 80.0), Turn, FVector(5.0, 46.0, 64.0), DarkWood, false);
            // The legs stand 19 units to each side of the seat's centre at 152, hence 133 and 171.
            // They end at Z 44, half a unit inside the seat, which begins at 43.5.
            for (const double R : {133.0, 171.0})
                for (const double S : {-19.0, 19.0})
                    Table->AddShape(EMorvekPropShape::Cube, Out * R + Side * S + FVector(0.0, 0.0, 22.0), Turn,
                                    FVector(4.0, 4.0, 44.0), DarkWood, false);
            Table->AddCylinder(Out * 78.0 + FVector(0.0, 0.0, 83.0), 27.0f, 2.0f, Porcelain);
            Table->AddCylinder(Out * 70.0 + Side * 26.0 + FVector(0.0, 0.0, 86.0), 9.0f, 7.0f, Porcelain);
        }
        Table->AddCylinder(FVector(-14.0, -6.0, 85.0), 44.0f, 6.0f, Porcelain);
        // Five rolls 72 degrees apart fill the ring. Their height of 92 comes from OnCircle, so
        // the dish's offset carries a Z of 0.
        for (int32 I = 0; I < 5; ++I)
            Table->AddSphere(FVector(-14.0, -6.0, 0.0) + OnCircle(11.0, 72.0 * I, 92.0), FVector(13.0, 13.0, 9.0),
                             FLinearColor(0.85f, 0.5f, 0.12f, 1.0f), false);
        Table->AddCylinder(FVector(26.0, 22.0, 93.0), 10.0f, 22.0f, FLinearColor(0.3f, 0.45f, 0.7f, 1.0f));
        Table->AddSphere(FVector(26.0, 22.0, 116.0), FVector(20.0, 20.0, 12.0), Porcelain, false);
        Table->AddSphere(FVector(32.0, 16.0, 122.0), FVector(14.0, 14.0, 9.0), Porcelain, false);
        if (UStaticMeshComponent* Shade = Table->AddCone(FVector(0.0, 0.0, 262.0), 116.0f, 46.0f, FLinearColor(0.85f, 0.45f, 0.1f, 1.0f)))
            Shade->SetCastShadow(false);
        // The shade's lower edge is at 262 - 23 = 239, so a light at 236 starts just below it and
        // shines down unhindered.
        Table->AddSpotLight(FVector(0.0, 0.0, 236.0), Down, 26.0f, 52.0f, 700.0f, Lamplight, true);
        Table->AddPointLight(FVector(0.0, 0.0, 300.0), 3.0f, 420.0f, Lamplight, false);
    }

    // The shape mother is not MotherFigure: she stays where she is built.
    if (AMorvekPropActor* Mother = SlotProp(World, FName("Mother.Seated"), DiningSpot))
    {
        Mother->AddCylinder(FVector(0.0, 0.0, 84.0), 44.0f, 66.0f, FLinearColor(0.9f, 0.85f, 0.7f, 1.0f));
        Mother->AddCylinder(FVector(8.0, 0.0, 55.0), 58.0f, 14.0f, FLinearColor(0.81f, 0.765f, 0.63f, 1.0f));
        // Parts given this pivot take their positions from it, so face and hair nod as one. A part
        // added without Head would stay behind.
        USceneComponent* Head = Mother->AddPivot(FVector(0.0, 0.0, 118.0));
        Mother->AddSwing(Head, FRotator(4.0, 0.0, 0.0), 2.6f, 0.5f);
        Mother->AddSphere(FVector(0.0, 0.0, 22.0), FVector(46.0), Skin, false, Head);
        Mother->AddSphere(FVector(-9.0, 0.0, 28.0), FVector(46.0, 58.0, 46.0), Hair, false, Head);
        Mother->AddSphere(FVector(2.0, -25.0, 18.0), FVector(24.0, 22.0, 26.0), Hair, false, Head);
        Mother->AddSphere(FVector(2.0, 25.0, 18.0), FVector(24.0, 22.0, 26.0), Hair, false, Head);
        Mother->AddSphere(FVector(4.0, 0.0, 44.0), FVector(34.0, 40.0, 16.0), Hair, false, Head);
        Mother->AddBox(FVector(22.5, -8.5, 27.0), FVector(2.0, 8.0, 2.0), Ink, false, Head);
        Mother->AddBox(FVector(22.5, 8.5, 27.0), FVector(2.0, 8.0, 2.0), Ink, false, Head);
        // Seven short boxes draw the smile. Z rises from 12 in the middle to 18.75 at both ends,
        // and X falls from 22.8 to 20.7 to follow the round face. They are 3.8 wide at a spacing
        // of 3.6, so they overlap and leave no gaps.
        for (int32 I = -3; I <= 3; ++I)
            Mother->AddBox(FVector(22.8 - 0.7 * std::abs(I), 3.6 * I, 12.0 + 0.75 * I * I), FVector(2.0, 3.8, 2.2), Ink, false, Head);
        USceneComponent* ForkArm = Mother->AddPivot(FVector(6.0, -25.0, 106.0), nullptr, FRotator(-32.0, 8.0, 0.0));
        USceneComponent* OtherArm = Mother->AddPivot(FVector(6.0, 25.0, 106.0), nullptr, FRotator(-38.0, -8.0, 0.0));
        for (USceneComponent* Arm : {ForkArm, OtherArm})
        {
            // A box 44 long centred at 22 begins at the pivot, so the arm turns about the shoulder
            // and not about its middle.
            Mother->AddBox(FVector(22.0, 0.0, 0.0), FVector(44.0, 9.0, 9.0), Skin, false, Arm);
            Mother->AddSphere(FVector(46.0, 0.0, 0.0), FVector(11.0), Skin, false, Arm);
        }
        // The fork belongs to ForkArm and moves with it; the other arm gets no swing.
        Mother->AddBox(FVector(52.0, 0.0, 7.0), FVector(3.0, 3.0, 17.0), FLinearColor(0.8f, 0.8f, 0.85f, 1.0f), false, ForkArm);
        Mother->AddSwing(ForkArm, FRotator(36.0, 0.0, 0.0), 2.6f, 0.0f);
        Mother->AddBlocker(FVector(0.0, 0.0, 75.0), FVector(64.0, 64.0, 150.0));
    }
}

// The spawn is deferred so that the path and the delay are set before FinishSpawning starts the
// actor. Setting them afterwards could be too late for code that reads them when play begins.
void AMorvekVoidScene::BuildCrab()
{
    const FTransform At(FQuat::Identity, FVector(0.0, 200.0, 0.0));
    UWorld* World = GetWorld();
    if (AMorvekPropCrab* Spawned = World->SpawnActorDeferred<AMorvekPropCrab>(AMorvekPropCrab::StaticClass(), At, nullptr, nullptr,
                                                                               ESpawnActorCollisionHandlingMethod::AlwaysSpawn))
    {
        // The sides lie at Y 200 and 2100, and each drop point is 480 further out, at -280 and
        // 2580.
        Spawned->SideA = FVector(0.0, 200.0, 0.0);
        Spawned->SideB = FVector(0.0, 2100.0, 0.0);
        Spawned->DropA = FVector(0.0, -280.0, 0.0);
        Spawned->DropB = FVector(0.0, 2580.0, 0.0);
        Spawned->AppearAfterSeconds = CrabAppearSeconds;
        Spawned->FinishSpawning(At);
        Crab = Spawned;
        const FLinearColor Shell(1.0f, 0.9f, 0.8f, 1.0f);
        if (USpotLightComponent* Top = Spawned->AddSpotLight(FVector(0.0, 0.0, 1050.0), Down, 240.0f, 31.0f, 1800.0f,
                                                             FLinearColor(1.0f, 0.93f, 0.85f, 1.0f), true))
            Spawned->AddBodyLight(Top, 240.0f);
        if (UPointLightComponent* Front = Spawned->AddPointLight(FVector(560.0, 0.0, 240.0), 22.0f, 900.0f, Shell, false))
            Spawned->AddBodyLight(Front, 22.0f);
        if (UPointLightComponent* Side = Spawned->AddPointLight(FVector(0.0, -560.0, 240.0), 14.0f, 900.0f, Shell, false))
            Spawned->AddBodyLight(Side, 14.0f);
    }
    // The lamp stands at Y 2580, level with DropB, and its spot light shines straight down beside
    // that point.
    if (AMorvekPropActor* Lamp = SpawnLamp(FVector(-150.0, 2580.0, 0.0), 0.0f))
        Lamp->AddSpotLight(FVector(0.0, 0.0, 520.0), Down, 70.0f, 30.0f, 936.0f, FLinearColor(0.85f, 0.9f, 1.0f, 1.0f), true);
}

void AMorvekVoidScene::BuildNursery()
{
    UWorld* World = GetWorld();
    // UpdateNursery measures both the light's range and the child's line from this point.
    NurserySpot = FVector(-300.0, -830.0, 0.0);

    if (AMorvekPropActor* Rug = SpawnPropActor(World, NurserySpot + FVector(0.0, 0.0, 2.2), FRotator(0.0, 74.0, 0.0)))
        if (UStaticMeshComponent* Mesh = Rug->AddSlotMesh(FName("Void.Rug"), FVector::ZeroVector, NoTurn))
            if (USceneComponent* Pivot = Mesh->GetAttachParent())
                Pivot->SetRelativeScale3D(FVector(0.72));

    if (AMorvekPropActor* Bed = SpawnPropActor(World, NurserySpot, FRotator(0.0, -16.0, 0.0)))
    {
        Cradle = Bed;
        Bed->AddBlocker(FVector(0.0, 0.0, 50.0), FVector(150.0, 104.0, 100.0));
        // The cradle, the shapes that replace it and the mouth all hang from this pivot and rock
        // together. The blocker and the light are added without it and stay still.
        USceneComponent* Rock = Bed->AddPivot(FVector::ZeroVector);
        Bed->AddSwing(Rock, FRotator(0.0, 0.0, 3.2), 3.8f, 0.0f);
        // When no cradle mesh is returned, a box and a sphere take its place. The mouth is added
        // in either case, so the speaking child works with both.
        if (!Bed->AddSlotMesh(FName("Void.Cradle"), FVector::ZeroVector, NoTurn, Rock))
        {
            Bed->AddBox(FVector(0.0, 0.0, 48.0), FVector(140.0, 82.0, 46.0), DarkWood, false, Rock);
            Bed->AddSphere(FVector(-32.0, 0.0, 80.0), FVector(30.0), Skin, false, Rock);
        }
        // Built at full ChildMouthSize and hidden. UpdateNursery shows it while the child speaks
        // and scales it from the same size, so both places must use that field.
        if (UStaticMeshComponent* Mouth = Bed->AddShape(EMorvekPropShape::Sphere, ChildMouthSpot, FRotator(-8.0, 0.0, 0.0),
                                                        ChildMouthSize, FLinearColor(0.04f, 0.0f, 0.0f, 1.0f), false, Rock))
        {
            Mouth->SetCastShadow(false);
            Mouth->SetVisibility(false);
            ChildMouth = Mouth;
        }
        // Starts dark and hidden because UpdateNursery alone raises it, from level 0, when the
        // player comes near.
        if (UPointLightComponent* Light = Bed->AddPointLight(FVector(70.0, 30.0, 200.0), 0.0f, 560.0f, FLinearColor(1.0f, 0.82f, 0.6f, 1.0f), false))
        {
            Light->SetVisibility(false);
            NurseryLight = Light;
        }
    }

    // A separate actor with the cradle's place and yaw, so it lines up with the bed without
    // rocking along.
    if (AMorvekPropActor* Mobile = SpawnPropActor(World, NurserySpot, FRotator(0.0, -16.0, 0.0)))
    {
        USceneComponent* Pivot = Mobile->AddPivot(FVector(-24.0, 0.0, 232.0));
        Mobile->AddSwing(Pivot, FRotator(0.0, 80.0, 0.0), 12.0f, 0.0f);
        // The line runs from the pivot's height of 232 up to 1132. It is not attached to Pivot, so
        // it hangs still while the ring turns below it.
        if (UStaticMeshComponent* Line = Mobile->AddBox(FVector(-24.0, 0.0, 682.0), FVector(1.2, 1.2, 900.0), FLinearColor(0.03f, 0.03f, 0.035f, 1.0f), false))
            Line->SetCastShadow(false);
        Mobile->AddCylinder(FVector::ZeroVector, 92.0f, 1.5f, FLinearColor(0.5f, 0.38f, 0.15f, 1.0f), NoTurn, false, Pivot);
        const FLinearColor StarGlow(1.0f, 0.85f, 0.45f, 1.0f);
        for (int32 I = 0; I < 5; ++I)
        {
            // The strings repeat in three lengths: 24, 35, 46, 24, 35. Each box is centred at half
            // its length, so it starts at the ring, and the star hangs 7 below its end, about half
            // the height of its card.
            const double T = 24.0 + 11.0 * (I % 3);
            const FVector Around = OnCircle(45.0, 72.0 * I);
            Mobile->AddBox(Around - FVector(0.0, 0.0, T / 2.0), FVector(0.8, 0.8, T), FLinearColor(0.5f, 0.38f, 0.15f, 1.0f), false, Pivot);
            USceneComponent* Star = Mobile->AddPivot(Around - FVector(0.0, 0.0, T + 7.0), Pivot);
            Mobile->AddGlowCard(FVector::ZeroVector, FVector2D(15.0, 15.0), StarGlow, 1.5f, 1.0f, false, true, Star);
            // A flat card vanishes when seen from its edge, so a second one at right angles keeps
            // the star visible while the mobile turns.
            if (USceneComponent* Crossed = Mobile->AddPivot(FVector::ZeroVector, Star, FRotator(0.0, 90.0, 0.0)))
                Mobile->AddGlowCard(FVector::ZeroVector, FVector2D(15.0, 15.0), StarGlow, 1.5f, 1.0f, false, true, Crossed);
        }
    }
}

// Lantern spots are appended while the frame lists are replaced, so a second call on the same
// dressing would double the lanterns.
void AMorvekVoidScene::PlaceDressingSpots(AMorvekVoidDressing* InDressing) const
{
    if (!InDressing)
        return;
    // Seven lanterns alternate between X 75 and -75 as Y goes from -1700 to -320 in steps of 230.
    for (int32 I = 0; I < 7; ++I)
        InDressing->LanternSpots.push_back(FVector(I % 2 == 0 ? 75.0 : -75.0, -1700.0 + 230.0 * I, 0.0));
    for (int32 I = 0; I < 5; ++I)
    {
        // Dividing by 4.0 runs D from 0 to 1 over the five lanterns; an integer division would
        // leave the first four at 0.
        const double D = I / 4.0;
        // The trail bends toward the exit in two staggered rows: the first lantern is at (-140,
        // 2700), the second at (-382.5, 2602.5) and the last at (-1110, 2790), a little short of
        // ExitSpot.
        InDressing->LanternSpots.push_back(
            FVector(D * (ExitSpot.X + 280.0) - 140.0, D * (ExitSpot.Y - 2810.0) + (I % 2 == 1 ? 2580.0 : 2700.0), 0.0));
    }
    InDressing->FrameSpots = {FVector(-330.0, -1260.0, 0.0), FVector(360.0, -520.0, 0.0), FVector(-640.0, 2400.0, 0.0)};
    // Yaws pair with FrameSpots by index, so both lists need the same length and order.
    InDressing->FrameYaws = {0.0f, 180.0f, 90.0f};
}
