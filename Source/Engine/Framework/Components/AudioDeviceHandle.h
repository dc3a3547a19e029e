#pragma once
// FAudioDeviceHandle: what GEngine->GetMainAudioDevice() answers: the engine's audio device
// (see FEngineDevices), usable as a pointer. Always valid: without a launcher it is the silent device.

class FAudioDevice;

class FAudioDeviceHandle
{
public:
    explicit FAudioDeviceHandle(FAudioDevice* InDevice) : Device(InDevice) {}

    [[nodiscard]] bool IsValid() const { return Device != nullptr; }
    explicit operator bool() const { return IsValid(); }
    [[nodiscard]] FAudioDevice* GetAudioDevice() const { return Device; }
    FAudioDevice* operator->() const { return Device; }

private:
    FAudioDevice* Device = nullptr;
};
