/*
 * Assembles the test actors from default subobjects in their constructors, each showing the
 * engine's basic cube.
 */
#include "Support/MorvekFxTestPlayer.h"

#include "Assets/LoadObject.h"
#include "Assets/StaticMesh.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/StaticMeshComponent.h"

MORVEK_IMPLEMENT_CLASS(ATestLookPlayer, CLASS_None) {}
MORVEK_IMPLEMENT_CLASS(ATestKeepColours, CLASS_None) {}

ATestLookPlayer::ATestLookPlayer()
{
    Camera = CreateDefaultSubobject<UCameraComponent>("Camera");
    // Root is inherited, and the base constructor has run by now; the offset below is relative to
    // it.
    Camera->SetupAttachment(Root);
    Camera->SetRelativeLocation(FVector(-500.0, 0.0, 0.0));
    Mesh = CreateDefaultSubobject<UStaticMeshComponent>("Mesh");
    Mesh->SetupAttachment(Root);
    Mesh->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube")));
}

ATestKeepColours::ATestKeepColours()
{
    Mesh = CreateDefaultSubobject<UStaticMeshComponent>("Mesh");
    // The mesh is itself the root here, so placing the actor places the cube.
    RootComponent = Mesh;
    Mesh->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube")));
    Tags.push_back(FName("MorvekKeepColours"));
}
