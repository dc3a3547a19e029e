// Cost of the audio device's frame update with 32 voices playing, half of them spatial and all
// fading, on the null back end and on OpenAL Soft's null output driver.

#include "Audio/AudioDevice.h"
#include "Audio/NullAudioBackend.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
std::shared_ptr<const FSoundData> MakeLoop()
{
    auto Sound = std::make_shared<FSoundData>();
    Sound->SourcePath = "Bench/loop.wav";
    Sound->NumChannels = 1;
    Sound->SampleRate = 48000;
    Sound->Samples.assign(48000, 1000);
    return Sound;
}

void RunUpdate(benchmark::State& State, FAudioDevice& Device)
{
    const auto Sound = MakeLoop();
    for (int32 I = 0; I < 32; ++I)
    {
        FAudioPlayParams Params;
        Params.bLooping = true;
        Params.bSpatial = (I % 2) == 0;
        Params.Location = FVector(100.0 * I, 50.0 * I, 0.0);
        const FAudioVoiceHandle H = Device.Play(Sound, Params);
        Device.FadeTo(H, 0.1f, 1e6f);   // keeps every voice's level changing each frame
    }
    double Yaw = 0.0;
    for (auto _ : State)
    {
        Yaw += 0.01;
        Device.SetListener(FVector(std::sin(Yaw) * 500.0, 0.0, 0.0), FVector(std::cos(Yaw), std::sin(Yaw), 0.0),
                           FVector(0.0, 0.0, 1.0));
        Device.Update(1.0 / 60.0);
    }
    State.counters["voices"] = Device.GetNumActiveVoices();
}

void BM_AudioUpdate32Null(benchmark::State& State)
{
    FAudioDevice Device(std::make_unique<FNullAudioBackend>());
    RunUpdate(State, Device);
}

void BM_AudioUpdate32OpenAL(benchmark::State& State)
{
    setenv("ALSOFT_DRIVERS", "null", 0);
    FAudioDevice Device;
    if (Device.IsNullBackend())
    {
        State.SkipWithError("OpenAL Soft opened no device");
        return;
    }
    RunUpdate(State, Device);
}
}

BENCHMARK(BM_AudioUpdate32Null);
BENCHMARK(BM_AudioUpdate32OpenAL);
BENCHMARK_MAIN();
