/*
 * Renders layers into a shared mono buffer, processes whole buffers in place and writes them as
 * WAV. For each sample RenderLayer reads the curves, runs the oscillator or noise, then filter,
 * drive and gain, and adds the result to Out, so layers mix by being rendered into the same buffer
 * in turn. Echo and reverb keep the buffer's length, so room for their tails must already be
 * there. WrapTail and CrossfadeLoop use the samples beyond the loop's end and then cut them off,
 * so they must come after the steps that produce that tail.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace SoundGen
{
namespace
{
constexpr float Pi = 3.14159265358979f;
constexpr float TwoPi = 2.0f * Pi;

float Clamp(float V, float Lo, float Hi) { return V < Lo ? Lo : (V > Hi ? Hi : V); }

// Band-limited step correction: removes most aliasing of the hard edges of saw and pulse waves.
float PolyBlep(float Phase, float Increment)
{
    if (Increment <= 0.0f)
        return 0.0f;
    // The correction runs from -1 at the wrap to 0 one increment later, and mirrors that from 0 to
    // +1 before the wrap. With increment 0.1, phase 0.05 gives -0.25 and phase 0.95 gives +0.25.
    if (Phase < Increment)
    {
        const float T = Phase / Increment;
        return T + T - T * T - 1.0f;
    }
    if (Phase > 1.0f - Increment)
    {
        const float T = (Phase - 1.0f) / Increment;
        return T * T + T + T + 1.0f;
    }
    return 0.0f;
}

struct FPinkState
{
    float B0 = 0, B1 = 0, B2 = 0, B3 = 0, B4 = 0, B5 = 0, B6 = 0;
    float Next(float White)
    {
        B0 = 0.99886f * B0 + White * 0.0555179f;
        B1 = 0.99332f * B1 + White * 0.0750759f;
        B2 = 0.96900f * B2 + White * 0.1538520f;
        B3 = 0.86650f * B3 + White * 0.3104856f;
        B4 = 0.55000f * B4 + White * 0.5329522f;
        B5 = -0.7616f * B5 - White * 0.0168980f;
        // B6 still holds the previous sample's share here; updating it before this sum would
        // remove the one-sample delay.
        const float Out = B0 + B1 + B2 + B3 + B4 + B5 + B6 + White * 0.5362f;
        B6 = White * 0.115926f;
        return Out * 0.11f;
    }
};
}

uint32_t HashString(const std::string& Text)
{
    uint32_t H = 2166136261u;
    for (unsigned char C : Text)
    {
        H ^= C;
        H *= 16777619u;
    }
    // 32-bit FNV-1a. Zero is replaced because a xorshift generator such as FRandom would stay at
    // zero forever.
    return H ? H : 1u;
}

float FCurve::At(float Seconds, float Length) const
{
    if (Points.empty())
        return 0.0f;
    if (Points.size() == 1)
        return Points.front().second;
    // A negative time on the first point switches the whole curve to even spacing and ignores the
    // other points' times: three points over 2 s sit at 0, 1 and 2 s.
    const bool bSpread = Points.front().first < 0.0f;
    const size_t N = Points.size();
    auto TimeOf = [&](size_t I) { return bSpread ? Length * float(I) / float(N - 1) : Points[I].first; };
    if (Seconds <= TimeOf(0))
        return Points.front().second;
    for (size_t I = 1; I < N; ++I)
    {
        const float T1 = TimeOf(I);
        // Takes the first segment whose end is not yet passed, so points must be in time order.
        // Two points at the same second make a step: the earlier value holds at that second, the
        // later one just after it.
        if (Seconds > T1)
            continue;
        const float T0 = TimeOf(I - 1);
        const float A = Points[I - 1].second;
        const float B = Points[I].second;
        const float X = T1 > T0 ? (Seconds - T0) / (T1 - T0) : 1.0f;
        // Equal times give equal ratios: halfway from 880 to 220 is 440, where the linear blend
        // gives 550. A zero or negative end has no usable ratio and falls back to linear.
        if (bExponential && A > 0.0f && B > 0.0f)
            return A * std::pow(B / A, X);
        return A + (B - A) * X;
    }
    return Points.back().second;
}

void FCurve::Scale(float Factor)
{
    for (auto& P : Points)
        P.second *= Factor;
}

float FEnvelope::At(float T, float Length) const
{
    float Level;
    if (T < Attack)
        Level = Attack > 0.0f ? T / Attack : 1.0f;
    else if (T < Attack + Hold)
        Level = 1.0f;
    else if (Decay > 0.0f && T < Attack + Hold + Decay)
    {
        // X falls from 1 to 0, so the squared curve meets Sustain without a jump. With Sustain
        // 0.2, halfway through the decay gives 0.2 + 0.8 * 0.25 = 0.4.
        const float X = 1.0f - (T - Attack - Hold) / Decay;
        Level = Sustain + (1.0f - Sustain) * X * X;
    }
    else
        Level = Sustain;
    if (Release > 0.0f)
    {
        // The release multiplies whichever stage is running, so a layer too short to finish its
        // decay still ends at zero. Halfway through the release the factor is 0.25.
        const float R = Clamp((Length - T) / Release, 0.0f, 1.0f);
        Level *= R * R;
    }
    return Level;
}

float FStateVariableFilter::Process(float In, EFilter Type, float CutoffHz, float Q, float SampleRate)
{
    // tan grows without bound as the cutoff nears half the sample rate, so it is held at 45
    // percent: 19845 Hz at 44100.
    const float Fc = Clamp(CutoffHz, 20.0f, SampleRate * 0.45f);
    const float G = std::tan(Pi * Fc / SampleRate);
    const float K = 1.0f / std::max(Q, 0.05f);
    const float A1 = 1.0f / (1.0f + G * (G + K));
    const float A2 = G * A1;
    const float A3 = G * A2;
    const float V3 = In - Ic2;
    // Both outputs must be computed from the old Ic1 and Ic2 before either is updated below.
    const float V1 = A1 * Ic1 + A2 * V3;
    const float V2 = Ic2 + A2 * Ic1 + A3 * V3;
    Ic1 = 2.0f * V1 - Ic1;
    Ic2 = 2.0f * V2 - Ic2;
    switch (Type)
    {
    case EFilter::LowPass: return V2;
    case EFilter::HighPass: return In - K * V1 - V2;
    case EFilter::BandPass: return V1;
    case EFilter::Notch: return In - K * V1;
    case EFilter::None: break;
    }
    return In;
}

void RenderLayer(const FLayer& L, std::vector<float>& Out, float SampleRate)
{
    const long long Total = (long long)Out.size();
    const long long First = (long long)std::lround(std::max(L.Start, 0.0f) * SampleRate);
    if (First >= Total)
        return;
    // Curves and envelope follow this full length even when the buffer ends earlier; Count then
    // only cuts the rendering short, and the release may not be reached.
    const float Length = L.Length >= 0.0f ? L.Length : float(Total - First) / SampleRate;
    const long long Count = std::min<long long>((long long)(Length * SampleRate), Total - First);

    const int Unison = std::clamp(L.Unison, 1, 8);
    std::vector<float> Phases(size_t(Unison), 0.0f);
    std::vector<float> Spread(size_t(Unison), 1.0f);
    FRandom Random(L.Seed);
    for (int U = 0; U < Unison; ++U)
    {
        // Three copies with UnisonCents 12 lie at -6, 0 and +6 cents around the detuned pitch.
        const float Offset = Unison > 1 ? (float(U) / float(Unison - 1) - 0.5f) * L.UnisonCents : 0.0f;
        Spread[size_t(U)] = std::pow(2.0f, (Offset + L.DetuneCents) / 1200.0f);
        Phases[size_t(U)] = Unison > 1 ? Random.Unit() : 0.0f;
    }
    float FmPhase = 0.0f;
    FPinkState Pink;
    float Brown = 0.0f;
    FStateVariableFilter Filter;
    // Copies with random phases add up in power rather than amplitude, so four copies are scaled
    // by 0.5, not 0.25.
    const float Norm = 1.0f / std::sqrt(float(Unison));

    for (long long I = 0; I < Count; ++I)
    {
        const float T = float(I) / SampleRate;
        const float Lfo = L.LfoTarget != ELfoTarget::None ? std::sin(TwoPi * L.LfoRate * T) * L.LfoDepth : 0.0f;
        float Hz = L.Frequency.At(T, Length);
        if (L.LfoTarget == ELfoTarget::Pitch)
            Hz *= std::pow(2.0f, Lfo / 1200.0f);

        float Fm = 0.0f;
        if (L.FmRatio > 0.0f)
        {
            Fm = L.FmIndex.At(T, Length) * std::sin(TwoPi * FmPhase);
            FmPhase += Hz * L.FmRatio / SampleRate;
            FmPhase -= std::floor(FmPhase);
        }

        float V = 0.0f;
        switch (L.Wave)
        {
        case EWave::Noise: V = Random.Signed(); break;
        case EWave::Pink: V = Pink.Next(Random.Signed()); break;
        case EWave::Brown:
            // The factor just below 1 pulls the running sum back toward zero; without it the
            // random walk could drift ever further.
            Brown = (Brown + 0.02f * Random.Signed()) * 0.998f;
            V = Brown * 3.5f;
            break;
        default:
            for (int U = 0; U < Unison; ++U)
            {
                float& Phase = Phases[size_t(U)];
                // Staying below 0.5 keeps PolyBlep's two correction zones from overlapping.
                const float Inc = Clamp(Hz * Spread[size_t(U)] / SampleRate, 0.0f, 0.49f);
                // Fm is in radians and Phase in cycles. The offset goes into P only, so modulation
                // does not build up in the running phase.
                float P = Phase + Fm / TwoPi;
                P -= std::floor(P);
                float S = 0.0f;
                switch (L.Wave)
                {
                case EWave::Sine: S = std::sin(TwoPi * P); break;
                case EWave::Triangle: S = 1.0f - 4.0f * std::fabs(P - 0.5f); break;
                case EWave::Saw: S = 2.0f * P - 1.0f - PolyBlep(P, Inc); break;
                case EWave::Square:
                case EWave::Pulse:
                {
                    const float Width = L.Wave == EWave::Square ? 0.5f : Clamp(L.PulseWidth, 0.05f, 0.95f);
                    S = P < Width ? 1.0f : -1.0f;
                    S += PolyBlep(P, Inc);
                    // Shifts the phase so the falling edge at Width lands on 0, where PolyBlep
                    // expects it: with Width 0.25, P 0.3 becomes 0.05. This edge goes down, so its
                    // correction is subtracted.
                    float Q = P - Width + 1.0f;
                    Q -= std::floor(Q);
                    S -= PolyBlep(Q, Inc);
                    break;
                }
                default: break;
                }
                V += S;
                Phase += Inc;
                Phase -= std::floor(Phase);
            }
            V *= Norm;
            break;
        }

        if (L.Filter != EFilter::None)
        {
            float Cut = L.Cutoff.At(T, Length);
            if (L.LfoTarget == ELfoTarget::Cutoff)
                Cut *= std::pow(2.0f, Lfo);
            V = Filter.Process(V, L.Filter, Cut, L.Resonance, SampleRate);
        }
        // The division keeps an input of 1 at 1. Drive comes before gain, so the envelope does not
        // change how strongly the layer saturates.
        if (L.Drive > 0.0f)
            V = std::tanh(V * (1.0f + L.Drive)) / std::tanh(1.0f + L.Drive);
        float Gain = L.Gain.At(T, Length) * L.Envelope.At(T, Length);
        // The floor stops a depth above 1 from turning the signal upside down.
        if (L.LfoTarget == ELfoTarget::Gain)
            Gain *= std::max(0.0f, 1.0f + Lfo);
        Out[size_t(First + I)] += V * Gain;
    }
}

void ApplyEcho(std::vector<float>& Samples, const FEcho& Echo, float SampleRate)
{
    const size_t Delay = size_t(std::max(0.0f, Echo.Delay) * SampleRate);
    if (Delay == 0)
        return;
    std::vector<float> Line(Delay, 0.0f);
    size_t Index = 0;
    const float Feedback = Clamp(Echo.Feedback, 0.0f, 0.95f);
    for (float& S : Samples)
    {
        const float Delayed = Line[Index];
        // The line must store S before the echo is mixed into it; Mix then scales each repeat only
        // once. With the defaults, an impulse of 1 returns as 0.3, then 0.105.
        Line[Index] = S + Delayed * Feedback;
        S += Delayed * Echo.Mix;
        Index = (Index + 1) % Delay;
    }
}

void ApplyReverb(std::vector<float>& Samples, const FReverb& Reverb, float SampleRate)
{
    if (Reverb.Room <= 0.0f || Reverb.Mix <= 0.0f)
        return;
    // Four damped combs in parallel, then two all-passes in series.
    static const int CombTunings[4] = {1116, 1188, 1277, 1356};
    static const int AllPassTunings[2] = {556, 441};
    // The tunings are sample counts at 44100 Hz. At 22050 Hz with Room 0.5 the scale is 0.5, so
    // 1116 becomes 558.
    const float Scale = SampleRate / 44100.0f * (0.6f + 0.8f * Clamp(Reverb.Room, 0.0f, 1.0f));
    const float Feedback = 0.7f + 0.27f * Clamp(Reverb.Room, 0.0f, 1.0f);
    const float Damp = Clamp(Reverb.Damp, 0.0f, 0.95f);

    struct FComb { std::vector<float> Buffer; size_t Index = 0; float Store = 0.0f; };
    struct FAllPass { std::vector<float> Buffer; size_t Index = 0; };
    FComb Combs[4];
    FAllPass AllPasses[2];
    // At least one sample per buffer, since the index below is taken modulo the buffer size.
    for (int C = 0; C < 4; ++C)
        Combs[C].Buffer.assign(size_t(std::max(1.0f, CombTunings[C] * Scale)), 0.0f);
    for (int A = 0; A < 2; ++A)
        AllPasses[A].Buffer.assign(size_t(std::max(1.0f, AllPassTunings[A] * Scale)), 0.0f);

    const float Mix = Clamp(Reverb.Mix, 0.0f, 1.0f);
    for (float& S : Samples)
    {
        const float In = S * 0.25f;
        float Wet = 0.0f;
        for (FComb& C : Combs)
        {
            const float Y = C.Buffer[C.Index];
            // Smooths what is fed back, so high frequencies die away sooner than low ones; Damp 0
            // turns this off.
            C.Store = Y * (1.0f - Damp) + C.Store * Damp;
            C.Buffer[C.Index] = In + C.Store * Feedback;
            C.Index = (C.Index + 1) % C.Buffer.size();
            Wet += Y;
        }
        for (FAllPass& A : AllPasses)
        {
            const float Buffered = A.Buffer[A.Index];
            const float Y = Buffered - Wet;
            A.Buffer[A.Index] = Wet + Buffered * 0.5f;
            A.Index = (A.Index + 1) % A.Buffer.size();
            Wet = Y;
        }
        S = S * (1.0f - Mix) + Wet * Mix;
    }
}

void ApplyDrive(std::vector<float>& Samples, float Drive)
{
    if (Drive <= 0.0f)
        return;
    const float K = 1.0f + Drive;
    for (float& S : Samples)
        S = std::tanh(S * K);
}

void Normalize(std::vector<float>& Samples, float Peak)
{
    float Max = 0.0f;
    for (float S : Samples)
        Max = std::max(Max, std::fabs(S));
    // Avoids dividing by zero and blowing up rounding residue to full level.
    if (Max < 1e-9f)
        return;
    const float Gain = Peak / Max;
    for (float& S : Samples)
        S *= Gain;
}

void FadeEdges(std::vector<float>& Samples, float SampleRate, float FadeInSeconds, float FadeOutSeconds)
{
    const size_t N = Samples.size();
    // Fades longer than the buffer are cut to its length; where both overlap, their factors
    // multiply.
    const size_t In = std::min(N, size_t(std::max(0.0f, FadeInSeconds) * SampleRate));
    const size_t Out = std::min(N, size_t(std::max(0.0f, FadeOutSeconds) * SampleRate));
    for (size_t I = 0; I < In; ++I)
        Samples[I] *= float(I) / float(In);
    for (size_t I = 0; I < Out; ++I)
        Samples[N - 1 - I] *= float(I) / float(Out);
}

void WrapTail(std::vector<float>& Samples, size_t Length)
{
    if (Length == 0 || Samples.size() <= Length)
    {
        Samples.resize(Length, 0.0f);
        return;
    }
    // The modulo lets a tail longer than the loop go round several times: with Length 100, sample
    // 250 is added to sample 50.
    for (size_t I = Length; I < Samples.size(); ++I)
        Samples[I % Length] += Samples[I];
    Samples.resize(Length);
}

void CrossfadeLoop(std::vector<float>& Samples, size_t Length)
{
    const size_t Extra = Samples.size() > Length ? Samples.size() - Length : 0;
    const size_t Fade = std::min(Extra, Length / 2);
    // Equal-power blend of the continuation past the end into the start.
    for (size_t I = 0; I < Fade; ++I)
    {
        // At the start X is near 0, so Samples[0] is almost Samples[Length], the natural successor
        // of the loop's last sample. That hides the seam.
        const float X = (float(I) + 0.5f) / float(Fade);
        Samples[I] = Samples[I] * std::sin(0.5f * Pi * X) + Samples[Length + I] * std::cos(0.5f * Pi * X);
    }
    Samples.resize(Length, 0.0f);
}

bool NoteToFrequency(const std::string& Text, float& OutHz)
{
    if (Text.size() < 2)
        return false;
    static const int Semitones[7] = {9, 11, 0, 2, 4, 5, 7};   // A B C D E F G
    const char Letter = char(std::toupper((unsigned char)Text[0]));
    if (Letter < 'A' || Letter > 'G')
        return false;
    int Semi = Semitones[Letter - 'A'];
    size_t Pos = 1;
    if (Text[Pos] == '#')
        ++Semi, ++Pos;
    else if (Text[Pos] == 'b')
        --Semi, ++Pos;
    if (Pos >= Text.size())
        return false;
    char* End = nullptr;
    const long Octave = std::strtol(Text.c_str() + Pos, &End, 10);
    if (End == Text.c_str() + Pos || *End != '\0')
        return false;
    // A4 gives 12 * 5 + 9 = 69, the reference for 440 Hz. Cb4 has Semi -1 and correctly gives 59,
    // the B below.
    const int Midi = int(12 * (Octave + 1)) + Semi;
    OutHz = 440.0f * std::pow(2.0f, float(Midi - 69) / 12.0f);
    return true;
}

bool WriteWav16(const std::string& Path, const std::vector<float>& Samples, int SampleRate, bool bLoop)
{
    FILE* File = std::fopen(Path.c_str(), "wb");
    if (!File)
        return false;
    auto Put32 = [&](uint32_t V) { uint8_t B[4] = {uint8_t(V), uint8_t(V >> 8), uint8_t(V >> 16), uint8_t(V >> 24)}; std::fwrite(B, 1, 4, File); };
    auto Put16 = [&](uint16_t V) { uint8_t B[2] = {uint8_t(V), uint8_t(V >> 8)}; std::fwrite(B, 1, 2, File); };
    const uint32_t DataBytes = uint32_t(Samples.size() * 2);
    const uint32_t SamplerBytes = bLoop ? 8 + 36 + 24 : 0;
    std::fwrite("RIFF", 1, 4, File);
    // The size leaves out the first 8 bytes of the file: 100 looped samples give 36 + 68 + 200 =
    // 304 in a file of 312.
    Put32(36 + SamplerBytes + DataBytes);
    std::fwrite("WAVEfmt ", 1, 8, File);
    Put32(16);
    Put16(1);                        // PCM
    Put16(1);                        // mono
    Put32(uint32_t(SampleRate));
    Put32(uint32_t(SampleRate) * 2);
    Put16(2);
    Put16(16);
    if (bLoop)
    {
        std::fwrite("smpl", 1, 4, File);
        Put32(36 + 24);
        // The third field is the sample period in nanoseconds, 125000 at 8000 Hz, so SampleRate
        // must not be zero; 60 is middle C.
        const uint32_t Header[9] = {0, 0, uint32_t(1000000000u / uint32_t(SampleRate)), 60, 0, 0, 0, 1, 0};
        for (uint32_t V : Header)
            Put32(V);
        // The loop end names the last sample played, so 100 samples end at 99.
        const uint32_t LoopRecord[6] = {0, 0, 0, uint32_t(Samples.empty() ? 0 : Samples.size() - 1), 0, 0};
        for (uint32_t V : LoopRecord)
            Put32(V);
    }
    std::fwrite("data", 1, 4, File);
    Put32(DataBytes);
    std::vector<int16_t> Pcm(Samples.size());
    // Clamping comes first because a louder sample would not fit into 16 bits.
    for (size_t I = 0; I < Samples.size(); ++I)
        Pcm[I] = int16_t(std::lround(Clamp(Samples[I], -1.0f, 1.0f) * 32767.0f));
    for (int16_t S : Pcm)
        Put16(uint16_t(S));
    const bool bOk = std::ferror(File) == 0;
    // fclose is called first so the file is closed even after a write error; it can also report a
    // failure while flushing.
    return std::fclose(File) == 0 && bOk;
}
}
