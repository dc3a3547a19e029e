/*
 * Keeps the registered renderer and audio device as plain global pointers; only the audio getter
 * has a fallback.
 */
#include "Framework/Components/EngineDevices.h"

#include "Audio/AudioDevice.h"

#include <memory>

namespace
{
FRenderer* GRenderer = nullptr;
FAudioDevice* GAudioDevice = nullptr;

FAudioDevice& SilentDevice()
{
    // Made at the first call and kept until the program ends, so references to it outlive a later
    // SetAudioDevice.
    static std::unique_ptr<FAudioDevice> Device = std::make_unique<FAudioDevice>(CreateNullAudioBackend());
    return *Device;
}
}

FRenderer* FEngineDevices::GetRenderer()
{
    return GRenderer;
}

void FEngineDevices::SetRenderer(FRenderer* Renderer)
{
    GRenderer = Renderer;
}

FAudioDevice& FEngineDevices::GetAudioDevice()
{
    return GAudioDevice ? *GAudioDevice : SilentDevice();
}

void FEngineDevices::SetAudioDevice(FAudioDevice* Device)
{
    GAudioDevice = Device;
}
