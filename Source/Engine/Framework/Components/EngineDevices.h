#pragma once
// FEngineDevices: the renderer and the audio device the components reach. The launcher makes
// both and registers them here for the life of the run; tests may register their own. Not owned.
// Without a registered audio device a silent one (null back end) is made on first use, so
// logic that plays sounds runs and keeps its bookkeeping with no launcher at all.

class FAudioDevice;
class FRenderer;

class FEngineDevices
{
public:
    // Null when no renderer was registered (unit tests): components then only keep their world's
    // render scene.
    [[nodiscard]] static FRenderer* GetRenderer();
    static void SetRenderer(FRenderer* Renderer);

    // Never null.
    [[nodiscard]] static FAudioDevice& GetAudioDevice();
    // Null returns to the built-in silent device.
    static void SetAudioDevice(FAudioDevice* Device);
};
