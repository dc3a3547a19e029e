#pragma once
// The sound generator's building blocks: curves over time, oscillators, noise, envelopes, a
// state-variable filter, echo and a small reverb. Everything works on mono float samples in
// -1..1 at one sample rate; times are seconds, frequencies hertz, gains linear factors.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace SoundGen
{
// Deterministic random numbers (one stream per layer, seeded from the sound's name), so a recipe
// always renders the same samples.
struct FRandom
{
    uint32_t State = 0x12345678u;
    explicit FRandom(uint32_t Seed = 1) : State(Seed ? Seed : 1) {}
    uint32_t Next()
    {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        return State;
    }
    float Unit() { return float(Next() >> 8) * (1.0f / 16777216.0f); }   // [0, 1)
    float Signed() { return Unit() * 2.0f - 1.0f; }                       // [-1, 1)
};

uint32_t HashString(const std::string& Text);

// A value over a layer's time: constant, a sweep from its first to its last point across the
// layer, or breakpoints at given seconds. Exponential curves interpolate in the log domain (for
// frequencies); their points must be positive.
struct FCurve
{
    std::vector<std::pair<float, float>> Points;   // (seconds, value); seconds < 0: spread over the length
    bool bExponential = false;

    static FCurve Constant(float Value) { return FCurve{{{0.0f, Value}}, false}; }
    [[nodiscard]] float At(float Seconds, float Length) const;
    [[nodiscard]] float First() const { return Points.empty() ? 0.0f : Points.front().second; }
    [[nodiscard]] bool IsSet() const { return !Points.empty(); }
    void Scale(float Factor);
};

enum class EWave { Sine, Square, Saw, Triangle, Pulse, Noise, Pink, Brown };
enum class EFilter { None, LowPass, HighPass, BandPass, Notch };
enum class ELfoTarget { None, Pitch, Gain, Cutoff };

// Attack, hold, decay to the sustain level, and a release that ends with the layer.
struct FEnvelope
{
    float Attack = 0.003f;
    float Hold = 0.0f;
    float Decay = 0.0f;
    float Sustain = 1.0f;
    float Release = 0.02f;
    [[nodiscard]] float At(float Seconds, float Length) const;
};

// One sounding element: an oscillator or noise source with its pitch, gain and filter curves.
struct FLayer
{
    EWave Wave = EWave::Sine;
    FCurve Frequency = FCurve::Constant(440.0f);
    float DetuneCents = 0.0f;
    int Unison = 1;                 // stacked copies spread by UnisonCents
    float UnisonCents = 12.0f;
    float PulseWidth = 0.5f;
    float FmRatio = 0.0f;           // > 0: sine phase modulation at Frequency x FmRatio
    FCurve FmIndex = FCurve::Constant(0.0f);
    float Start = 0.0f;
    float Length = -1.0f;           // < 0: to the end of the sound
    FEnvelope Envelope;
    FCurve Gain = FCurve::Constant(1.0f);
    EFilter Filter = EFilter::None;
    FCurve Cutoff = FCurve::Constant(2000.0f);
    float Resonance = 0.7f;         // filter Q
    ELfoTarget LfoTarget = ELfoTarget::None;
    float LfoRate = 5.0f;
    float LfoDepth = 0.0f;          // pitch: cents; gain: fraction; cutoff: octaves
    float Drive = 0.0f;             // > 0: soft saturation
    uint32_t Seed = 1;
};

// Topology-preserving state-variable filter: stable for cutoffs that move every sample.
class FStateVariableFilter
{
public:
    float Process(float In, EFilter Type, float CutoffHz, float Q, float SampleRate);

private:
    float Ic1 = 0.0f;
    float Ic2 = 0.0f;
};

// Adds the layer into Out (which spans the whole sound) at SampleRate.
void RenderLayer(const FLayer& Layer, std::vector<float>& Out, float SampleRate);

struct FEcho
{
    float Delay = 0.0f;     // seconds; 0: none
    float Feedback = 0.35f;
    float Mix = 0.3f;
};
struct FReverb
{
    float Room = 0.0f;      // 0..1 room size; 0: none
    float Damp = 0.4f;
    float Mix = 0.25f;
};

void ApplyEcho(std::vector<float>& Samples, const FEcho& Echo, float SampleRate);
void ApplyReverb(std::vector<float>& Samples, const FReverb& Reverb, float SampleRate);
void ApplyDrive(std::vector<float>& Samples, float Drive);
// Scales to the given peak (nothing for silence).
void Normalize(std::vector<float>& Samples, float Peak);
// Short fades at both ends so a one-shot never clicks.
void FadeEdges(std::vector<float>& Samples, float SampleRate, float FadeInSeconds, float FadeOutSeconds);
// Makes Samples[0, Length) loop: what lies beyond Length is either added onto the start (tails of
// notes ringing over the seam) or cross-faded into it (continuous textures). Trims to Length.
void WrapTail(std::vector<float>& Samples, size_t Length);
void CrossfadeLoop(std::vector<float>& Samples, size_t Length);

// "A4" = 440 Hz, "C#3", "Eb5"; false when Text is not a note name.
bool NoteToFrequency(const std::string& Text, float& OutHz);

// Writes 16-bit mono PCM WAV; false when the file cannot be written. bLoop adds a sampler chunk
// with one loop over the whole sound, which tells the game's audio to play it as a loop.
bool WriteWav16(const std::string& Path, const std::vector<float>& Samples, int SampleRate, bool bLoop = false);
}
