/*
 * Builds actors whose root is a single collision shape, so that a test can spawn a solid box, a
 * capsule, a trigger sphere or a triangle floor with one call. Each constructor creates its shape
 * as a default subobject and makes it the root, so placing the actor places the shape. The trigger
 * binds its handlers when it begins play and from then on turns overlap events into signed names,
 * in the order they arrive.
 */
#include "CollisionTestTypes.h"

#include "Physics/CollisionProfile.h"
#include "Physics/CollisionTriangleMesh.h"

MORVEK_IMPLEMENT_CLASS(ABlockTestActor, CLASS_None) {}
MORVEK_IMPLEMENT_CLASS(APawnShapeTestActor, CLASS_None) {}
MORVEK_IMPLEMENT_CLASS(ATriggerTestActor, CLASS_None) {}
MORVEK_IMPLEMENT_CLASS(UFloorMeshTestComponent, CLASS_None) {}
MORVEK_IMPLEMENT_CLASS(AFloorMeshTestActor, CLASS_None) {}

ABlockTestActor::ABlockTestActor()
{
    Box = CreateDefaultSubobject<UBoxComponent>("Box");
    Box->InitBoxExtent(FVector(50, 50, 50));
    Box->SetCollisionProfileName(FCollisionProfile::BlockAll_ProfileName);
    RootComponent = Box;
}

APawnShapeTestActor::APawnShapeTestActor()
{
    Capsule = CreateDefaultSubobject<UCapsuleComponent>("Capsule");
    Capsule->InitCapsuleSize(34, 88);
    Capsule->SetCollisionProfileName(FCollisionProfile::Pawn_ProfileName);
    RootComponent = Capsule;
}

ATriggerTestActor::ATriggerTestActor()
{
    Sphere = CreateDefaultSubobject<USphereComponent>("Sphere");
    Sphere->InitSphereRadius(100);
    RootComponent = Sphere;
}

void ATriggerTestActor::BeginPlay()
{
    AActor::BeginPlay();
    // Bound at begin play, so a trigger whose world has not begun play records nothing.
    Sphere->OnComponentBeginOverlap.AddUObject(this, &ATriggerTestActor::OnBegin);
    Sphere->OnComponentEndOverlap.AddUObject(this, &ATriggerTestActor::OnEnd);
}

void ATriggerTestActor::OnBegin(UPrimitiveComponent* Overlapped, AActor* Other, UPrimitiveComponent* OtherComp, int32,
                                bool, const FHitResult&)
{
    // The other component must belong to the other actor; a mismatched pair leaves no entry, which
    // a test sees as a missing name.
    if (Overlapped == Sphere && Other && OtherComp && OtherComp->GetOwner() == Other)
        Events.push_back("+" + Other->GetName());
}

void ATriggerTestActor::OnEnd(UPrimitiveComponent* Overlapped, AActor* Other, UPrimitiveComponent* OtherComp, int32)
{
    if (Overlapped == Sphere && Other && OtherComp && OtherComp->GetOwner() == Other)
        Events.push_back("-" + Other->GetName());
}

UFloorMeshTestComponent::UFloorMeshTestComponent()
{
    SetCollisionProfileName(FCollisionProfile::BlockAll_ProfileName);
    bGenerateOverlapEvents = true;
}

std::shared_ptr<const FCollisionTriangleMesh> UFloorMeshTestComponent::GetBodyComplexMesh() const
{
    // Built on the first call and shared by all floor components afterwards. Both triangles share
    // the diagonal 0-2 and wind the same way, counter-clockwise in X-Y.
    static const std::shared_ptr<const FCollisionTriangleMesh> Mesh = [] {
        const FVector Vertices[] = {{-200, -200, 0}, {200, -200, 0}, {200, 200, 0}, {-200, 200, 0}};
        const int32 Indices[] = {0, 1, 2, 0, 2, 3};
        return FCollisionTriangleMesh::Create(Vertices, Indices);
    }();
    return Mesh;
}

AFloorMeshTestActor::AFloorMeshTestActor()
{
    Floor = CreateDefaultSubobject<UFloorMeshTestComponent>("Floor");
    RootComponent = Floor;
}
