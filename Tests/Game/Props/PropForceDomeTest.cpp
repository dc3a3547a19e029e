// The force dome: its states, pulses, the material it drives and the hold on the player.

#include "Props/MorvekForceDome.h"
#include "Support/PlayerTestTypes.h"

#include "Assets/MaterialInstanceDynamic.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/StaticMeshComponent.h"

#include <gtest/gtest.h>

namespace
{
// V starts at -1, so a parameter the material lacks gives a recognisable value besides the named
// failure. Material must exist, so call this after Raise.
float Param(AMorvekForceDome* Dome, const char* Name)
{
    float V = -1.0f;
    EXPECT_TRUE(Dome->Material->GetScalarParameterValue(Name, V)) << Name;
    return V;
}
}

TEST(PropForceDome, RaiseClampsAndRunsThroughItsStates)
{
    FPlayerTestWorld W(0.01);
    auto* Dome = W->SpawnActor<AMorvekForceDome>(FVector::ZeroVector, FRotator());
    ASSERT_NE(Dome, nullptr);
    EXPECT_TRUE(Dome->Shell->bHiddenInGame);
    // Both calls are ignored on a dome that has not been raised.
    Dome->Break();
    Dome->Pulse(1.0f);
    EXPECT_EQ(Dome->State, 0);
    EXPECT_EQ(Dome->PulseCount, 0);

    // Radius 50 and rise time 0 are too small and become 100 cm and 0.01 s. The shell's scale
    // follows the clamped radius: 100 / 50 = 2.
    Dome->Raise(FVector(100, 200, 0), 50.0f, 0.0f, true);
    EXPECT_EQ(Dome->State, 1);
    EXPECT_FLOAT_EQ(Dome->RadiusCm, 100.0f);
    EXPECT_FLOAT_EQ(Dome->RiseSeconds, 0.01f);
    EXPECT_EQ(Dome->GetActorLocation(), FVector(100, 200, 0));
    ASSERT_NE(Dome->Material, nullptr);
    EXPECT_FALSE(Dome->Shell->bHiddenInGame);
    EXPECT_TRUE(Dome->Shell->GetComponentScale().Equals(FVector(2, 2, 2), 1e-9));
    // One 0.01 s tick covers the whole clamped rise.
    W.Tick();
    EXPECT_EQ(Dome->State, 2);

    // Halfway down, at 0.3 s, the strength parameter has dropped with the pulse: 0.6 x 0.5 = 0.3.
    Dome->Pulse(0.6f);
    W.RunFor(0.3);
    EXPECT_NEAR(Param(Dome, "Pulse"), 0.5f, 0.02f);
    EXPECT_NEAR(Param(Dome, "PulseStrength"), 0.3f, 0.02f);
    EXPECT_EQ(Dome->PulseCount, 1);

    Dome->Break();
    EXPECT_EQ(Dome->State, 3);
    W.RunFor(0.6);
    EXPECT_EQ(Dome->State, 0);
    EXPECT_TRUE(Dome->Shell->bHiddenInGame);

    // HideNow in mid-rise goes straight to state 0, without passing through state 3 as Break does.
    Dome->Raise(FVector::ZeroVector, 650.0f, 0.45f, true);
    Dome->HideNow();
    EXPECT_EQ(Dome->State, 0);
    EXPECT_TRUE(Dome->Shell->bHiddenInGame);
}

TEST(PropForceDome, SolidDomeHoldsThePlayerInside)
{
    FPlayerTestWorld W(0.01);
    AMorvekPlayerCharacter* Player = W.SpawnPlayer(FVector(700, 0, 0));
    auto* Dome = W->SpawnActor<AMorvekForceDome>(FVector::ZeroVector, FRotator());
    // The player at 700 is outside the 650 cm radius and is set back to 650 - 55 = 595.
    Dome->Raise(FVector(0, 0, 0), 650.0f, 0.45f, true);
    W.Tick();
    EXPECT_NEAR(Player->GetActorLocation().X, 595.0, 0.5);
    EXPECT_NEAR(Player->GetActorLocation().Y, 0.0, 0.5);
    EXPECT_EQ(Dome->PushCount, 1);
    EXPECT_FLOAT_EQ(Dome->PulseStrength, 0.45f);
    // The side view hides the shell; the hold still applies.
    EXPECT_TRUE(Dome->Shell->bHiddenInGame);

    // Running outward: the outward part of the velocity goes, the sideways part stays.
    Player->GetCharacterMovement()->Velocity = FVector(600, 100, 0);
    // Unchecked, 600 cm/s would carry him 6 cm further out in this 0.01 s tick.
    W.Tick();
    EXPECT_LE(Player->GetActorLocation().X, 595.5);
    EXPECT_LE(Player->GetCharacterMovement()->Velocity.X, 1.0);
    EXPECT_EQ(Dome->PushCount, 1);   // within 0.4 s of the last push
    W.RunFor(0.5);
    // The 0.4 s are over, so this push counts. Displacing him along Y shows that the limit is
    // radial.
    Player->SetActorLocation(FVector(0, 800, Player->GetActorLocation().Z));
    W.Tick();
    EXPECT_EQ(Dome->PushCount, 2);
    EXPECT_NEAR(Player->GetActorLocation().Y, 595.0, 0.5);
}

TEST(PropForceDome, OpenDomeNeverMovesThePlayer)
{
    FPlayerTestWorld W(0.01);
    AMorvekPlayerCharacter* Player = W.SpawnPlayer(FVector(700, 0, 0));
    auto* Dome = W->SpawnActor<AMorvekForceDome>(FVector::ZeroVector, FRotator());
    // The last argument makes the dome open: 700 is again outside the radius, yet he stays there.
    Dome->Raise(FVector(0, 0, 0), 650.0f, 0.45f, false);
    W.RunFor(0.2);
    EXPECT_NEAR(Player->GetActorLocation().X, 700.0, 1.0);
    EXPECT_EQ(Dome->PushCount, 0);
}
