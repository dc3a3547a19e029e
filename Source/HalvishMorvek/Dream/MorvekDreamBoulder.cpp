/*
 * Turns a level record into a solid obstacle that answers blows by cracking or breaking.
 * ReadRecord must run before BeginPlay, which sizes and places the collision block from the stored
 * width and height. OnSwordHit then compares the damage with SuperDamage and starts a clip, and
 * Tick watches that clip's end to return to idle or to hide the broken rock.
 */
#include "Dream/MorvekDreamBoulder.h"

#include "Dream/MorvekDreamActorHelpers.h"
#include "Dream/MorvekDreamActorRegistry.h"
#include "Props/MorvekDreamSprite.h"

#include "Framework/Components/BoxComponent.h"

#include <algorithm>

MORVEK_IMPLEMENT_CLASS(AMorvekDreamBoulder, CLASS_None)
{
    MORVEK_PROPERTY(SuperDamage);
    MORVEK_PROPERTY(Root);
    MORVEK_PROPERTY(Block);
    MORVEK_PROPERTY(Sprite);
}

AMorvekDreamBoulder::AMorvekDreamBoulder()
{
    PrimaryActorTick.bCanEverTick = true;
    Root = CreateDefaultSubobject<USceneComponent>("Feet");
    SetRootComponent(Root);
    Block = CreateDefaultSubobject<UBoxComponent>("Block");
    Block->SetupAttachment(Root);
    Block->SetCollisionProfileName(FName("BlockAll"));
    Sprite = CreateDefaultSubobject<UMorvekDreamSprite>("Sprite");
    Sprite->SetupAttachment(Root);
}

void AMorvekDreamBoulder::ReadRecord(const FMorvekDreamSpawnInfo& Info)
{
    const FString W = FindRecordValue(Info, "w");
    if (!W.empty())
        WidthPx = ParseRecordNumber(W);
    const FString H = FindRecordValue(Info, "h");
    if (!H.empty())
        HeightPx = ParseRecordNumber(H);
}

void AMorvekDreamBoulder::BeginPlay()
{
    AActor::BeginPlay();
    // The record gives the left edge, so the actor moves right by half its width: 44 px is 176 cm,
    // a shift of 88 cm. Box extents are half sizes too, and raising the block by its half height
    // rests its bottom on the feet.
    SetActorLocation(GetActorLocation() + FVector(2.0 * WidthPx, 0.0, 0.0), false);
    Block->SetBoxExtent(FVector(2.0 * WidthPx, 160.0, 2.0 * HeightPx));
    Block->SetRelativeLocation(FVector(0.0, 0.0, 2.0 * HeightPx));
    Sprite->SetSheet(FName("boulder"));
    Sprite->PlayClip(FName("idle"), true);
}

void AMorvekDreamBoulder::OnSwordHit(AActor* Striker, float Damage)
{
    (void)Striker;
    if (bBroken)
        return;
    if (Damage >= SuperDamage)
    {
        bBroken = true;
        // Collision goes at once, so the way is open while the break clip still plays.
        Block->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        Sprite->PlayClip(FName("break"), true, 0.5f);
        PlayCueAtActor(this, FName("Dream.Boulder.Break"));
        return;
    }
    ++CrackCount;
    FlashTimer = 0.6f;
    Sprite->PlayClip(FName("crack"), true, 0.25f);
    PlayCueAtActor(this, FName("Dream.Crab.Clank"));
}

void AMorvekDreamBoulder::Tick(float DeltaSeconds)
{
    AActor::Tick(DeltaSeconds);
    // A crack's flash of 0.6 fades at 3 per second and is gone after 0.2 s.
    FlashTimer = std::max(FlashTimer - 3.0f * DeltaSeconds, 0.0f);
    Sprite->Flash = FlashTimer;
    if (!bBroken && Sprite->CurrentClip == FName("crack") && Sprite->bClipFinished)
        Sprite->PlayClip(FName("idle"), true);
    if (bBroken && Sprite->bClipFinished)
        Sprite->Opacity = 0.0f;
}
