// The overlay the effects director lays over an actor (the boss's hit flash, the player's ghost
// glow) reaches the 3D meshes only: a 2D sprite's card under it shows as a glowing box behind
// the figure.

#include "Boss/MorvekBoss.h"
#include "Boss/MorvekBossSprite.h"
#include "EffectsDirector/MorvekVfxDirector.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/MorvekPlayerSprite.h"
#include "Player/RealityComponent.h"
#include "Support/PlayerTestTypes.h"

#include "Assets/MaterialInterface.h"
#include "Assets/LoadObject.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/World.h"

#include <gtest/gtest.h>

namespace
{
// Whether a mesh is a 2D sprite's picture: the player's sprite itself or a card on either sprite.
bool IsSpriteCard(const UMeshComponent* Mesh)
{
    const USceneComponent* Parent = Mesh->GetAttachParent();
    return Mesh->IsA<UMorvekPlayerSprite>() || (Parent && (Parent->IsA<UMorvekPlayerSprite>() || Parent->IsA<UMorvekBossSprite>()));
}

struct FOverlayCount
{
    int32 Cards = 0, CardsOverlaid = 0, Others = 0, OthersOverlaid = 0;
};

FOverlayCount CountOverlays(AActor& Actor)
{
    FOverlayCount C;
    std::vector<UMeshComponent*> Meshes;
    Actor.GetComponents(Meshes);
    for (const UMeshComponent* Mesh : Meshes)
    {
        const bool bOverlaid = Mesh->GetOverlayMaterial() != nullptr;
        if (IsSpriteCard(Mesh))
            ++C.Cards, C.CardsOverlaid += bOverlaid;
        else
            ++C.Others, C.OthersOverlaid += bOverlaid;
    }
    return C;
}
}

TEST(VfxActorOverlay, TheFlashAndTheGlowLeaveBothSpritesCardsAlone)
{
    FPlayerTestWorld W(1.0 / 60.0, nullptr, true);
    W.SpawnPlayer();
    AMorvekBoss* Boss = W.World->SpawnActor<AMorvekBoss>(FVector(600.0, 0.0, 150.0), FRotator(0.0, 180.0, 0.0));
    Boss->bAutoAttack = false;
    Boss->bSpeaks = false;
    W.Tick(3);
    UMorvekVfxDirector* Director = UMorvekVfxDirector::Get(W.World.Get());
    ASSERT_NE(Director, nullptr);
    UMaterialInterface* Flash = LoadObject<UMaterialInterface>(nullptr, "/Engine/BasicShapes/BasicShapeMaterial.BasicShapeMaterial");
    ASSERT_NE(Flash, nullptr);

    // Her sprite's cards come with its picture; one more card on it stands for them either way.
    UMorvekBossSprite* BossSprite = Boss->FindComponentByClass<UMorvekBossSprite>();
    ASSERT_NE(BossSprite, nullptr);
    UStaticMeshComponent* Card = NewObject<UStaticMeshComponent>(Boss, FName("TestBossCard"));
    Card->SetupAttachment(BossSprite);
    Card->RegisterComponent();
    // And a plain mesh of her own, which the flash must reach.
    UStaticMeshComponent* Body = NewObject<UStaticMeshComponent>(Boss, FName("TestBossBody"));
    Body->SetupAttachment(Boss->GetRootComponent());
    Body->RegisterComponent();

    for (AActor* Actor : {static_cast<AActor*>(W.Player), static_cast<AActor*>(Boss)})
    {
        Director->SetActorOverlay(Actor, Flash);
        const FOverlayCount On = CountOverlays(*Actor);
        EXPECT_GT(On.Cards, 0) << Actor->GetName();
        EXPECT_EQ(On.CardsOverlaid, 0) << Actor->GetName() << ": a sprite card took the overlay";
        EXPECT_GT(On.Others, 0) << Actor->GetName();
        EXPECT_EQ(On.OthersOverlaid, On.Others) << Actor->GetName();
        Director->SetActorOverlay(Actor, nullptr);
        EXPECT_EQ(CountOverlays(*Actor).OthersOverlaid, 0) << Actor->GetName();
    }
}
