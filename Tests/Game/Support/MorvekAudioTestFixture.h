#pragma once
// A real engine run for the audio's tests (see FMorvekFlowTest), with a content root of its own
// holding small test sounds, a cue table given as text, and the engine's silent audio device
// advanced with every frame so fades and ends happen as in the game.

#include "Support/MorvekFlowTestFixture.h"

#include "Audio/MorvekAudio.h"
#include "AudioDirector/MorvekAudioDirector.h"
#include "AudioDirector/MorvekAudioDirectorSources.h"

#include "Assets/AssetPaths.h"
#include "Audio/AudioDevice.h"
#include "Core/Strings.h"
#include "Framework/Components/AudioComponent.h"
#include "Framework/Components/EngineDevices.h"

#include <cstdio>
#include <cmath>
#include <cstring>
#include <fstream>

class FMorvekAudioTest : public FMorvekFlowTest
{
protected:
    void SetUp() override
    {
        FMorvekFlowTest::SetUp();
        ContentRoot = Root + "/AudioContent";
        std::filesystem::create_directories(ContentRoot);
        FAssetPaths::AddContentRoot(ContentRoot);
        SavedSources = FMorvekAudioDirectorSources::Get();
        // No scene music unless a test asks for it.
        FMorvekAudioDirectorSources::Get() = FMorvekAudioDirectorSources();
        Device().StopAll();
        Device().Update(0.0);
    }

    void TearDown() override
    {
        FMorvekFlowTest::TearDown();
        FMorvekAudioDirectorSources::Get() = SavedSources;
        FAssetPaths::RemoveContentRoot(ContentRoot);
        Device().StopAll();
        Device().Update(0.0);
    }

    // Starts the engine and gives the audio the table Table (JSON text).
    void StartWith(const FString& Table, const FString& URL = "?Scene=Title", const FString& Switches = "",
                   double FixedFPS = 100.0)
    {
        Start(URL, Switches, FixedFPS);
        Audio = UMorvekAudio::Get(Engine->GetGameInstance());
        ASSERT_NE(Audio, nullptr);
        Audio->bCuesLoaded = true;
        ASSERT_TRUE(Audio->ParseCueTable(Table));
        // The flow handed the profile's volumes over at the world's start; tests start from 1.
        Audio->SetMusicVolume(1.0f);
        Audio->SetEffectsVolume(1.0f);
        Audio->SetVoiceVolume(1.0f);
    }

    // A mono 16-bit tone at "<root>/Audio/<Relative>.wav", i.e. package "/Game/MorvekDemo/Audio/<Relative>".
    // bLoop marks it as a loop the way the sound generator does.
    void WriteSound(const FString& Relative, double Seconds = 0.5, bool bLoop = false)
    {
        const std::filesystem::path Path = std::filesystem::path(ContentRoot) / "Audio" / (Relative + ".wav");
        std::filesystem::create_directories(Path.parent_path());
        const uint32 Rate = 8000;
        const uint32 Frames = uint32(Seconds * Rate);
        std::vector<uint8> Bytes;
        auto Put = [&](const void* P, size_t N) { Bytes.insert(Bytes.end(), (const uint8*)P, (const uint8*)P + N); };
        auto U32 = [&](uint32 V) { Put(&V, 4); };
        auto U16 = [&](uint16 V) { Put(&V, 2); };
        const uint32 Sampler = bLoop ? 8 + 36 + 24 : 0;
        Put("RIFF", 4);
        U32(36 + Sampler + Frames * 2);
        Put("WAVEfmt ", 8);
        U32(16);
        U16(1);
        U16(1);
        U32(Rate);
        U32(Rate * 2);
        U16(2);
        U16(16);
        if (bLoop)
        {
            Put("smpl", 4);
            U32(60);
            for (uint32 V : {0u, 0u, 125000u, 60u, 0u, 0u, 0u, 1u, 0u, 0u, 0u, 0u, Frames - 1, 0u, 0u})
                U32(V);
        }
        Put("data", 4);
        U32(Frames * 2);
        for (uint32 I = 0; I < Frames; ++I)
            U16(uint16(int16(8000.0 * std::sin(double(I) * 0.3))));
        std::ofstream(Path, std::ios::binary).write((const char*)Bytes.data(), std::streamsize(Bytes.size()));
    }

    static FString Package(const FString& Relative) { return "/Game/MorvekDemo/Audio/" + Relative; }

    // Frames of 1/100 s; the run's audio hook advances the device with each.
    void Frames(int32 Count) { Step(Count); }

    static FAudioDevice& Device() { return FEngineDevices::GetAudioDevice(); }

    // The voices playing a sound whose file path ends with Relative + ".wav".
    static std::vector<FAudioVoiceInfo> VoicesOf(const FString& Relative)
    {
        std::vector<FAudioVoiceInfo> Out;
        const FString Tail = "/Audio/" + Relative + ".wav";
        for (const FAudioVoiceInfo& Voice : Device().GetActiveVoices())
            if (Voice.SoundPath.size() >= Tail.size() &&
                Str::EqualsIgnoreCase(std::string_view(Voice.SoundPath).substr(Voice.SoundPath.size() - Tail.size()), Tail))
                Out.push_back(Voice);
        return Out;
    }

    // The one voice of a loop component.
    static FAudioVoiceInfo VoiceOf(UAudioComponent* Component)
    {
        FAudioVoiceInfo Info;
        if (Component)
            (void)Device().GetVoiceInfo(Component->GetVoiceHandle(), Info);
        return Info;
    }

    FString ContentRoot;
    UMorvekAudio* Audio = nullptr;
    FMorvekAudioDirectorSources SavedSources;
};
