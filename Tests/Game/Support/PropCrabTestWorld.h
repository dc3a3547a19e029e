#pragma once
// A game world for the ferry crab: the prop test world (game instance, no visual slots, audio) begun,
// with a floor whose top is at z = 0, the real player character in the 3D view possessed by a
// player controller, and the crab's cues given a short test tone each so plays can be counted.

#include "Support/PlayerTestTypes.h"
#include "Support/PropTestContent.h"
#include "Support/PropTestWorld.h"

#include "Audio/MorvekAudio.h"
#include "Flow/MorvekConsoleVariables.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekPropCrab.h"

#include "Audio/WavWriter.h"
#include "Core/FileHelper.h"
#include "Core/Paths.h"
#include "Framework/ActorSpawnParameters.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/BoxComponent.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/PlayerController.h"
#include "Input/InputRouter.h"
#include "Input/InputState.h"

#include <cmath>
#include <fstream>
#include <functional>

class FPropCrabTestWorld : public FPropTestWorld
{
protected:
    void SetUp() override
    {
        FPropTestWorld::SetUp();
        ResetKeys();
        FPlayerTestWorld::UseProfiles(FPlayerTestWorld::FixtureProfiles);
        CVarMorvekMovementProfile->Set(2, ECVF_SetByCode);
        WriteTone("Audio/SFX/CrabTest/tone.wav");
        Audio = UMorvekAudio::Get(World);
        ASSERT_NE(Audio, nullptr);
        Audio->bCuesLoaded = true;
        FString Table = R"({"cues": [)";
        for (const char* Cue : {"world_crab_creak", "world_crab_step", "void_crack", "world_mirror_crack"})
            Table += FString(Table.back() == '[' ? "" : ",") + R"({"CueID": ")" + Cue +
                     R"(", "Files": ["/Game/MorvekDemo/Audio/SFX/CrabTest/tone"]})";
        ASSERT_TRUE(Audio->ParseCueTable(Table + "]}"));

        // The shape crab unless a test names its slots (the shipped ones: UseShippedSlots).
        Visuals->ParseTable(R"({"slots": []})");
        BeginPlay();
        ATestBlockBox* Floor = World->SpawnActor<ATestBlockBox>(FVector(0.0, 0.0, -50.0), FRotator());
        Floor->Box->SetBoxExtent(FVector(6000.0, 6000.0, 50.0));
        Controller = World->SpawnActor<APlayerController>(FVector::ZeroVector, FRotator());
        Player = World->SpawnActor<AMorvekPlayerCharacter>(FVector(0.0, -3000.0, 90.0), FRotator());
        Controller->Possess(Player);
        Move = Player->GetCharacterMovement();
        Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
        Tick(2);
    }

    void TearDown() override
    {
        FPropTestWorld::TearDown();
        ResetKeys();
    }

    // The shipped visual slots: the art crab with both real claws.
    void UseShippedSlots()
    {
        const FString Path = FPaths::Combine(FPaths::ProjectContentDir(), "Data/visual_slots.json");
        FString Text;
        ASSERT_TRUE(FFileHelper::LoadFileToString(Text, Path)) << Path;
        ASSERT_TRUE(Visuals->ParseTable(Text, Path));
    }

    // The crab at the default sides; Setup runs before it begins play (as the scene sets it up).
    AMorvekPropCrab* SpawnCrab(const std::function<void(AMorvekPropCrab*)>& Setup = {})
    {
        FActorSpawnParameters Params;
        Params.bDeferConstruction = true;
        Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
        AMorvekPropCrab* Crab = World->SpawnActor<AMorvekPropCrab>(FVector::ZeroVector, FRotator(), Params);
        if (Setup)
            Setup(Crab);
        Crab->FinishSpawning(FTransform::Identity);
        return Crab;
    }

    [[nodiscard]] double HalfHeight() const { return Player->GetCapsuleComponent()->GetScaledCapsuleHalfHeight(); }
    // The player standing still with its feet at Feet (on the ground when Feet is on the floor).
    void PlaceFeet(const FVector& Feet)
    {
        Player->SetActorLocation(Feet + FVector(0.0, 0.0, HalfHeight() + 2.0), false, nullptr, ETeleportType::TeleportPhysics);
        Move->Velocity = FVector::ZeroVector;
    }

    void Tick(int32 Frames = 1)
    {
        for (int32 I = 0; I < Frames; ++I)
        {
            FInputRouter::Get().GetPlayerState().BeginFrame();
            World->Tick(float(StepSeconds));
            CollectGarbage();
        }
    }
    void RunFor(double Seconds) { Tick(int32(std::floor(Seconds / StepSeconds + 0.5))); }
    // Ticks until Done() holds (at most Limit frames); the frames run, or -1.
    template <class F>
    int32 TickUntil(F Done, int32 Limit)
    {
        for (int32 I = 1; I <= Limit; ++I)
        {
            Tick();
            if (Done())
                return I;
        }
        return -1;
    }

    static constexpr double StepSeconds = 1.0 / 120.0;
    FPropTestContent Content{"crab"};
    FMovementProfilesKept KeptProfiles;
    UMorvekAudio* Audio = nullptr;
    APlayerController* Controller = nullptr;
    AMorvekPlayerCharacter* Player = nullptr;
    UCharacterMovementComponent* Move = nullptr;

private:
    static void ResetKeys()
    {
        FInputState& Keys = FInputRouter::Get().GetPlayerState();
        Keys.ReleaseAll();
        Keys.BeginFrame();
        Keys.BeginFrame();
    }

    // A mono 16-bit tone of 0.1 s.
    void WriteTone(const FString& Relative) const
    {
        std::vector<int16> Samples(800);
        for (size_t I = 0; I < Samples.size(); ++I)
            Samples[I] = int16(6000.0 * std::sin(double(I) * 0.3));
        FWavWriter Wav;
        ASSERT_TRUE(Wav.Open(Content.Path(Relative), 1, 8000));
        ASSERT_TRUE(Wav.Append(Samples));
        ASSERT_TRUE(Wav.Close());
    }
};
