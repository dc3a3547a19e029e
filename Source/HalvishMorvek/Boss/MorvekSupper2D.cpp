#include "Boss/MorvekSupper2D.h"

#include "Boss/MorvekBoss.h"
#include "Boss/MorvekBossSupperStage.h"
#include "Boss/MorvekDiningRoom.h"
#include "Meshes/MorvekRuntimeMaterials.h"
#include "Player/MorvekPlayerCharacter.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Assets/Texture2D.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"

MORVEK_IMPLEMENT_CLASS(UMorvekSupper2D, CLASS_None)
{
    MORVEK_PROPERTY(bDrawCards);
    MORVEK_PROPERTY(SelfLight);
    MORVEK_PROPERTY(LeanInSeconds);
    MORVEK_PROPERTY(Cards);
    MORVEK_PROPERTY(Materials);
    MORVEK_PROPERTY(Sheets);
}

namespace
{
const TCHAR* const SheetPaths[] = {TEXT("/Game/MorvekDemo/Art/Dining2D/T_Dining2D_Room.T_Dining2D_Room"),
                                   TEXT("/Game/MorvekDemo/Art/Dining2D/T_Dining2D_Props.T_Dining2D_Props"),
                                   TEXT("/Game/MorvekDemo/Art/Dining2D/T_Dining2D_Table.T_Dining2D_Table"),
                                   TEXT("/Game/MorvekDemo/Art/Dining2D/T_Dining2D_Mother.T_Dining2D_Mother"),
                                   TEXT("/Game/MorvekDemo/Art/Dining2D/T_Dining2D_MotherFork.T_Dining2D_MotherFork")};
}

UMorvekSupper2D::UMorvekSupper2D()
{
    PrimaryComponentTick.bCanEverTick = true;
}

UMorvekSupper2D* UMorvekSupper2D::Create(AActor* Owner)
{
    if (!Owner || !Owner->GetRootComponent())
        return nullptr;
    UMorvekSupper2D* Flat = NewObject<UMorvekSupper2D>(Owner, FName("Supper2D"));
    Flat->SetupAttachment(Owner->GetRootComponent());
    Flat->RegisterComponent();
    return Flat;
}

void UMorvekSupper2D::BeginPlay()
{
    Super::BeginPlay();
    AMorvekBossSupperStage* Owner = Cast<AMorvekBossSupperStage>(GetOwner());
    if (!Owner)
        return;
    Stage = Owner;
    UMaterialInterface* Parent = LoadObject<UMaterialInterface>(nullptr, MorvekMaterialPaths::PlayerSprite, nullptr, LOAD_Quiet);
    UStaticMesh* Plane = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Plane.Plane"), nullptr, LOAD_Quiet);
    for (const TCHAR* Path : SheetPaths)
        if (UTexture2D* Sheet = LoadObject<UTexture2D>(nullptr, Path, nullptr, LOAD_Quiet))
            Sheets.emplace_back(Sheet);
    if (!Parent || !Plane || Sheets.size() != std::size(SheetPaths))
        return;
    for (size_t I = 0; I < Sheets.size(); ++I)
    {
        UStaticMeshComponent* Card = NewObject<UStaticMeshComponent>(Owner, FName(Printf("Supper2DCard%d", int(I))));
        Card->SetupAttachment(this);
        Card->SetStaticMesh(Plane);
        Card->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        Card->SetCastShadow(false);
        Card->SetUsingAbsoluteLocation(true);
        Card->SetUsingAbsoluteRotation(true);
        Card->SetUsingAbsoluteScale(true);
        Card->SetVisibility(false);
        Card->RegisterComponent();
        UMaterialInstanceDynamic* Material = UMaterialInstanceDynamic::Create(Parent, this);
        Material->SetScalarParameterValue("SelfLight", SelfLight);
        Card->SetMaterial(0, Material);
        Cards.emplace_back(Card);
        Materials.emplace_back(Material);
    }
    bCardsReady = true;
}

void UMorvekSupper2D::HideAll()
{
    for (const TObjectPtr<UStaticMeshComponent>& Card : Cards)
        if (Card && Card->GetVisibleFlag())
            Card->SetVisibility(false);
    bCardsShown = false;
}

void UMorvekSupper2D::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    AMorvekBossSupperStage* Owner = Stage.Get();
    UWorld* World = GetWorld();
    const bool bLive = bCardsReady && Owner && Owner->Room && Owner->Boss.Get() && World &&
                       World->GetFirstPlayerController<APlayerController>() && !Owner->HasEnded();
    if (!bLive)
    {
        HideAll();
        return;
    }
    ElapsedSeconds += DeltaTime;
    const float W = AMorvekPlayerCharacter::GetSideViewWeight(this);
    bCardsShown = bDrawCards && W > 0.004f;
    const bool bHideRoom = bDrawCards && W > 0.5f;
    if (bHideRoom != bRoomHidden)
    {
        bRoomHidden = bHideRoom;
        Owner->Room->SetActorHiddenInGame(bRoomHidden);
    }
    bLadyShownIn3D = !bDrawCards && W > 0.5f;
    // The cards' layout needs the Dining2D sheets, which are not made yet: with them missing the
    // component never gets here, and with bDrawCards off nothing would show anyway.
    if (!bCardsShown)
        HideAll();
}

void UMorvekSupper2D::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    if (bRoomHidden)
        if (AMorvekBossSupperStage* Owner = Stage.Get(); Owner && Owner->Room)
            Owner->Room->SetActorHiddenInGame(false);
    bRoomHidden = false;
    Super::EndPlay(EndPlayReason);
}
