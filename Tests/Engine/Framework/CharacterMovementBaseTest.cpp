// A walking character rides the component it stands on: carried along and round when the base
// moves or turns, not when the base refuses to be stood on, and no longer once it leaves the ground.

#include "CollisionTestTypes.h"
#include "FrameworkTestTypes.h"

#include "Framework/Character.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/BoxComponent.h"

#include <gtest/gtest.h>

namespace
{
constexpr double Dt = 1.0 / 60.0;

// A 4 x 4 m platform 1 m thick, its top at Z = 100, floating over nothing, and a character on it.
struct FPlatformWorld
{
    FPlatformWorld()
    {
        Platform = World->SpawnActor<ABlockTestActor>(FVector(0.0, 0.0, 50.0), FRotator(0.0, 0.0, 0.0));
        Platform->Box->SetBoxExtent(FVector(200.0, 200.0, 50.0));
        Character = World->SpawnActor<ACharacter>(FVector(100.0, 0.0, 100.0 + 88.0 + 2.0), FRotator(0.0, 0.0, 0.0));
        Move = Character->GetCharacterMovement();
        World.Tick(2, Dt);
    }

    FTestWorld World;
    ABlockTestActor* Platform = nullptr;
    ACharacter* Character = nullptr;
    UCharacterMovementComponent* Move = nullptr;
};
}

TEST(CharacterMovementBase, RidesAMovingAndTurningPlatform)
{
    FPlatformWorld W;
    ASSERT_TRUE(W.Move->IsMovingOnGround());
    ASSERT_EQ(W.Move->GetMovementBase(), W.Platform->Box);
    const FVector Start = W.Character->GetActorLocation();

    // 300 cm sideways in 1 cm steps: far past the platform's half size, so only riding keeps it on.
    for (int32 I = 0; I < 300; ++I)
    {
        W.Platform->SetActorLocation(FVector(0.0, I + 1.0, 50.0));
        W.World.Tick(1, Dt);
    }
    EXPECT_TRUE(W.Move->IsMovingOnGround());
    EXPECT_NEAR(W.Character->GetActorLocation().Y - Start.Y, 300.0, 1.5);
    EXPECT_NEAR(W.Character->GetActorLocation().X, Start.X, 1e-3);

    // A half turn about the platform's centre takes the character to the other side of it.
    for (int32 I = 0; I < 180; ++I)
    {
        W.Platform->SetActorRotation(FRotator(0.0, I + 1.0, 0.0));
        W.World.Tick(1, Dt);
    }
    EXPECT_TRUE(W.Move->IsMovingOnGround());
    EXPECT_NEAR(W.Character->GetActorLocation().X, -Start.X, 2.0);
    EXPECT_NEAR(W.Character->GetActorLocation().Y, 300.0, 2.0);
}

TEST(CharacterMovementBase, StaysBehindWhenTheBaseRefusesOrTheCharacterIsAirborne)
{
    struct FCase
    {
        const char* Name;
        bool bRefuse;
        EMovementMode Mode;
    };
    const FCase Cases[] = {
        {"refusing base", true, MOVE_Walking},
        {"held in place", false, MOVE_None},
        {"falling", false, MOVE_Falling},
    };
    for (const FCase& C : Cases)
    {
        FPlatformWorld W;
        if (C.bRefuse)
            W.Platform->Box->CanCharacterStepUpOn = ECB_No;
        W.Move->SetMovementMode(C.Mode);
        if (C.Mode == MOVE_Falling)
            W.Move->GravityScale = 0.0f;
        W.World.Tick(1, Dt);
        const FVector Start = W.Character->GetActorLocation();
        W.Platform->SetActorLocation(FVector(0.0, 20.0, 50.0));
        W.World.Tick(1, Dt);
        EXPECT_NEAR(W.Character->GetActorLocation().Y, Start.Y, 1e-3) << C.Name;
        if (C.bRefuse)
        {
            EXPECT_EQ(W.Move->GetMovementBase(), nullptr) << C.Name;
        }
    }
}
