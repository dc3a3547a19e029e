/*
 * Turns JSON recipe text into a list of jobs, and each job into mono samples. FRecipeBook gathers
 * presets and sounds from the added texts; ExpandJobs then applies the presets and makes one
 * self-contained job per output file, so add every text before calling it. RenderSound needs only
 * its job: it reads pattern notes and layers into one FLayer list, renders them into a shared
 * buffer, then applies effects, loop handling and level. The helpers it calls report bad input by
 * throwing, which it turns into false plus a text. Seeds derive from sound names, not from a
 * clock.
 */
#include "Recipe.h"

#include "Synth.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace SoundGen
{
using Json = nlohmann::json;

namespace
{
// Recipe errors travel as exceptions inside this file only; RenderSound turns them into text.
struct FRecipeError
{
    std::string Text;
};

// Being noreturn, this can end a function that returns a value, as in ValueOf. FRecipeError has no
// std::exception base, so only a handler naming it, like the one in RenderSound, catches it.
[[noreturn]] void Fail(const std::string& Text) { throw FRecipeError{Text}; }

// Only a missing key gives the default; a present null or string fails. Callers that need a whole
// number cast the result, which truncates: 2.9 becomes 2.
float Number(const Json& Object, const char* Key, float Default)
{
    const auto It = Object.find(Key);
    if (It == Object.end())
        return Default;
    if (!It->is_number())
        Fail(std::string("\"") + Key + "\" must be a number");
    return It->get<float>();
}

float ValueOf(const Json& V, bool bPitch)
{
    if (V.is_number())
        return V.get<float>();
    if (bPitch && V.is_string())
    {
        float Hz = 0.0f;
        if (NoteToFrequency(V.get<std::string>(), Hz))
            return Hz;
        Fail("not a note: " + V.get<std::string>());
    }
    Fail("expected a number" + std::string(bPitch ? " or a note" : "") + ", got " + V.dump());
}

// Accepts three shapes: a single value, a plain list, or an object with timed "points". bPitch
// allows note names as values; bExponential is the default that an object's "exp" can override.
FCurve ReadCurve(const Json& V, bool bExponential, bool bPitch)
{
    FCurve Curve;
    Curve.bExponential = bExponential;
    if (V.is_array())
    {
        if (V.empty())
            Fail("empty curve");
        // A plain list has no times, so each point gets -1 as a marker for "untimed".
        for (const Json& P : V)
            Curve.Points.emplace_back(-1.0f, ValueOf(P, bPitch));
    }
    else if (V.is_object())
    {
        const auto It = V.find("points");
        if (It == V.end() || !It->is_array() || It->empty())
            Fail("a curve object needs \"points\"");
        for (const Json& P : *It)
        {
            if (!P.is_array() || P.size() != 2 || !P[0].is_number())
                Fail("curve points are [seconds, value]");
            // Clamping at zero keeps an explicit time from looking like the -1 marker of an
            // untimed point.
            Curve.Points.emplace_back(std::max(0.0f, P[0].get<float>()), ValueOf(P[1], bPitch));
        }
        if (V.contains("exp"))
            Curve.bExponential = V["exp"].get<bool>();
    }
    else
        Curve.Points.emplace_back(0.0f, ValueOf(V, bPitch));
    return Curve;
}

EWave ReadWave(const std::string& Name)
{
    // Built once on first use; C++ makes that initialisation thread-safe, which matters because
    // jobs are rendered on several threads.
    static const std::map<std::string, EWave> Waves = {
        {"sine", EWave::Sine},   {"square", EWave::Square}, {"saw", EWave::Saw},   {"tri", EWave::Triangle},
        {"pulse", EWave::Pulse}, {"noise", EWave::Noise},   {"pink", EWave::Pink}, {"brown", EWave::Brown}};
    const auto It = Waves.find(Name);
    if (It == Waves.end())
        Fail("unknown wave \"" + Name + "\"");
    return It->second;
}

// Starts from a default FLayer and overwrites what the recipe gives, so order matters where a
// default depends on an earlier field. Unknown keys are ignored.
FLayer ReadLayer(const Json& J, uint32_t Seed)
{
    if (!J.is_object())
        Fail("a layer must be an object");
    FLayer L;
    L.Seed = Seed;
    if (J.contains("wave"))
        L.Wave = ReadWave(J["wave"].get<std::string>());
    // "freq" wins when both keys are present; "note" is read in exactly the same way.
    if (J.contains("freq"))
        L.Frequency = ReadCurve(J["freq"], true, true);
    else if (J.contains("note"))
        L.Frequency = ReadCurve(J["note"], true, true);
    L.DetuneCents = Number(J, "detune", 0.0f);
    L.Unison = int(Number(J, "unison", 1.0f));
    L.UnisonCents = Number(J, "spread", 12.0f);
    L.PulseWidth = Number(J, "pw", 0.5f);
    if (J.contains("fm"))
    {
        const Json& Fm = J["fm"];
        L.FmRatio = Number(Fm, "ratio", 1.0f);
        L.FmIndex = Fm.contains("index") ? ReadCurve(Fm["index"], false, false) : FCurve::Constant(1.0f);
    }
    L.Start = Number(J, "start", 0.0f);
    L.Length = Number(J, "length", -1.0f);
    if (J.contains("env"))
    {
        const Json& E = J["env"];
        L.Envelope.Attack = Number(E, "a", L.Envelope.Attack);
        L.Envelope.Hold = Number(E, "h", 0.0f);
        L.Envelope.Decay = Number(E, "d", 0.0f);
        // The default depends on the decay read just above: {"d": 0.2} alone falls to silence (0),
        // while an envelope without decay stays at full level (1).
        L.Envelope.Sustain = Number(E, "s", L.Envelope.Decay > 0.0f ? 0.0f : 1.0f);
        L.Envelope.Release = Number(E, "r", L.Envelope.Release);
    }
    if (J.contains("gain"))
        L.Gain = ReadCurve(J["gain"], false, false);
    if (J.contains("filter"))
    {
        const Json& F = J["filter"];
        const std::string Type = F.value("type", "lp");
        // EFilter::None doubles as "not recognised" here, so a recipe gets no filter by leaving
        // out "filter", not by naming a type for it.
        L.Filter = Type == "lp" ? EFilter::LowPass : Type == "hp" ? EFilter::HighPass
                 : Type == "bp" ? EFilter::BandPass : Type == "notch" ? EFilter::Notch : EFilter::None;
        if (L.Filter == EFilter::None)
            Fail("unknown filter \"" + Type + "\"");
        L.Cutoff = F.contains("cutoff") ? ReadCurve(F["cutoff"], true, true) : FCurve::Constant(2000.0f);
        L.Resonance = Number(F, "q", 0.7f);
    }
    if (J.contains("lfo"))
    {
        const Json& O = J["lfo"];
        const std::string Target = O.value("target", "pitch");
        L.LfoTarget = Target == "pitch" ? ELfoTarget::Pitch : Target == "gain" ? ELfoTarget::Gain
                    : Target == "cutoff" ? ELfoTarget::Cutoff : ELfoTarget::None;
        if (L.LfoTarget == ELfoTarget::None)
            Fail("unknown lfo target \"" + Target + "\"");
        L.LfoRate = Number(O, "rate", 5.0f);
        L.LfoDepth = Number(O, "depth", 0.0f);
    }
    L.Drive = Number(J, "drive", 0.0f);
    return L;
}

// Moves the cutoff with the frequency so that the filter keeps its place relative to the note and
// the timbre holds. Envelope times and the LFO rate stay as they are.
void ApplyPitch(FLayer& L, float Factor)
{
    if (Factor == 1.0f)
        return;
    L.Frequency.Scale(Factor);
    L.Cutoff.Scale(Factor);
}

// Splits at whitespace. A bar line must stand alone to be dropped: "C3 . | E3 -" gives four
// tokens, so "|" takes up no step.
std::vector<std::string> Tokens(const std::string& Seq)
{
    std::vector<std::string> Out;
    std::istringstream In(Seq);
    std::string Token;
    while (In >> Token)
        if (Token != "|")
            Out.push_back(Token);
    return Out;
}

std::vector<std::string> SplitChord(const std::string& Token)
{
    std::vector<std::string> Out;
    size_t Begin = 0;
    // The <= lets a trailing "+" produce an empty last piece, which then goes through the note
    // check like the others. "C3+E3" gives "C3" and "E3".
    while (Begin <= Token.size())
    {
        const size_t End = Token.find('+', Begin);
        Out.push_back(Token.substr(Begin, End == std::string::npos ? std::string::npos : End - Begin));
        if (End == std::string::npos)
            break;
        Begin = End + 1;
    }
    return Out;
}

// The notes of a pattern as layers.
void ReadPattern(const Json& P, float Pitch, uint32_t Seed, std::vector<FLayer>& OutLayers, float& OutSeconds)
{
    const float Bpm = Number(P, "bpm", 100.0f);
    const int Beats = int(Number(P, "beats", 4.0f));
    const int Steps = int(Number(P, "steps", 4.0f));
    const int Bars = int(Number(P, "bars", 4.0f));
    if (Bpm <= 0.0f || Beats <= 0 || Steps <= 0 || Bars <= 0)
        Fail("pattern needs positive bpm, beats, steps and bars");
    // With the defaults, 60 / 100 / 4 = 0.15 s per step and 4 * 4 * 4 = 64 steps, so the pattern
    // lasts 9.6 s.
    const float StepSeconds = 60.0f / Bpm / float(Steps);
    const int TotalSteps = Bars * Beats * Steps;
    OutSeconds = StepSeconds * float(TotalSteps);
    const auto It = P.find("tracks");
    if (It == P.end() || !It->is_array())
        Fail("pattern needs \"tracks\"");
    uint32_t TrackIndex = 0;
    for (const Json& Track : *It)
    {
        // Counted before the skip for an empty sequence, so emptying one track leaves the seeds of
        // the later tracks unchanged.
        ++TrackIndex;
        const Json Inst = Track.value("inst", Json::object());
        const FLayer Base = ReadLayer(Inst, Seed);
        const bool bOwnPitch = Inst.contains("freq") || Inst.contains("note");
        const float Gate = Number(Track, "gate", 0.85f);
        const float Gain = Number(Track, "gain", 1.0f);
        const float Transpose = std::pow(2.0f, Number(Track, "transpose", 0.0f) / 12.0f);
        const int StartBar = int(Number(Track, "fromBar", 0.0f));
        // "fromBar" counts from 0 and "toBar" is exclusive: with 4 beats of 4 steps, 1 to 3 plays
        // steps 16 to 47. The pattern's end caps it.
        const int EndStep = std::min(TotalSteps, int(Number(Track, "toBar", float(Bars))) * Beats * Steps);
        const std::vector<std::string> Seq = Tokens(Track.value("seq", std::string()));
        // Also keeps the modulo by Seq.size() below from dividing by zero.
        if (Seq.empty())
            continue;
        for (int Step = StartBar * Beats * Steps; Step < EndStep; ++Step)
        {
            // Indexed by the step within the whole pattern, not within the track's range: a
            // 24-token sequence starting at bar 1 of a 4 x 4 pattern begins with token 16.
            const std::string& Token = Seq[size_t(Step) % Seq.size()];
            if (Token == "." || Token == "-")
                continue;
            // Counts the "-" steps after the note, also across the point where the sequence
            // repeats. The outer loop later skips those steps.
            int Held = 1;
            while (Step + Held < EndStep && Seq[size_t(Step + Held) % Seq.size()] == "-")
                ++Held;
            const bool bHit = Token == "x" || Token == "X";
            std::vector<float> Pitches;
            // A pitch of 0 marks a hit, so the retuning below is skipped and the instrument keeps
            // its own frequency.
            if (bHit)
                Pitches.push_back(0.0f);
            else
                for (const std::string& Note : SplitChord(Token))
                {
                    float Hz = 0.0f;
                    if (!NoteToFrequency(Note, Hz))
                        Fail("pattern token \"" + Token + "\" is not a note, x, X, . or -");
                    Pitches.push_back(Hz);
                }
            for (float Hz : Pitches)
            {
                FLayer L = Base;
                // Differs by step and track so that repeated notes do not share one noise
                // sequence; the notes of one chord do share a seed.
                L.Seed = Seed ^ (uint32_t(Step) * 2654435761u) ^ (TrackIndex * 40503u);
                L.Start = float(Step) * StepSeconds + std::max(0.0f, Base.Start);
                // Replaces any "length" of the instrument. The release comes on top of the gated
                // time: "C3 - -" at 0.15 s per step and gate 0.85 gives 0.3825 s plus release.
                L.Length = float(Held) * StepSeconds * Gate + L.Envelope.Release;
                if (Hz > 0.0f)
                {
                    // Scaling the whole curve keeps its sweep: 200 to 50 Hz played at 100 Hz
                    // becomes 100 to 25 Hz. The check on First() guards the division.
                    if (bOwnPitch && L.Frequency.First() > 0.0f)
                        L.Frequency.Scale(Hz / L.Frequency.First());
                    else
                        L.Frequency = FCurve::Constant(Hz);
                }
                // The track's transposition moves the frequency only, while the sound's pitch
                // moves the cutoff too. RenderSound does not pitch pattern layers again, so it has
                // to happen here.
                L.Frequency.Scale(Transpose);
                ApplyPitch(L, Pitch);
                L.Gain.Scale(Gain * (Token == "x" ? 0.7f : 1.0f));
                OutLayers.push_back(L);
            }
        }
    }
}
}

bool FRecipeBook::AddFile(const std::string& Path, std::string& OutError)
{
    std::ifstream In(Path, std::ios::binary);
    if (!In)
    {
        OutError = Path + ": cannot be read";
        return false;
    }
    std::stringstream Text;
    Text << In.rdbuf();
    return AddText(Text.str(), Path, OutError);
}

bool FRecipeBook::AddText(const std::string& Text, const std::string& Origin, std::string& OutError)
{
    // The arguments after the text mean no callback, no exceptions and comments allowed; bad text
    // comes back as a discarded value.
    const Json Root = Json::parse(Text, nullptr, false, true);
    if (Root.is_discarded() || !Root.is_object())
    {
        OutError = Origin + ": not a JSON object";
        return false;
    }
    // Presets share one map across all texts, so a later one replaces an earlier one of the same
    // name. Sounds are only appended, with their origin kept for error messages.
    if (const auto It = Root.find("presets"); It != Root.end() && It->is_object())
        for (const auto& [Name, Preset] : It->items())
            Presets[Name] = Preset;
    if (const auto It = Root.find("sounds"); It != Root.end() && It->is_array())
        for (const Json& Sound : *It)
            Sounds.emplace_back(Origin, Sound);
    return true;
}

// Replaces "preset" references in place, in the object itself, its layers and its track
// instruments. Each nesting level adds to Depth, so presets that name each other end in an error
// instead of endless recursion.
bool FRecipeBook::ResolvePresets(Json& Object, std::string& OutError, int Depth) const
{
    if (Depth > 8)
    {
        OutError = "presets nest too deep";
        return false;
    }
    if (Object.is_object() && Object.contains("preset"))
    {
        const std::string Name = Object["preset"].get<std::string>();
        const auto It = Presets.find(Name);
        if (It == Presets.end())
        {
            OutError = "unknown preset \"" + Name + "\"";
            return false;
        }
        Json Merged = It->second;
        if (!ResolvePresets(Merged, OutError, Depth + 1))
            return false;
        Json Own = Object;
        Own.erase("preset");
        // Objects merge key by key, arrays are replaced whole, and null removes a key. A preset
        // env {a: 0.01, d: 0.2} with own env {d: 0.5} gives {a: 0.01, d: 0.5}.
        Merged.merge_patch(Own);
        Object = std::move(Merged);
    }
    // Runs after the merge because the object's own layers, which may name presets, are only now
    // in place.
    if (Object.is_object())
        for (const char* Key : {"layers"})
            if (Object.contains(Key) && Object[Key].is_array())
                for (Json& Layer : Object[Key])
                    if (!ResolvePresets(Layer, OutError, Depth + 1))
                        return false;
    if (Object.is_object() && Object.contains("pattern") && Object["pattern"].contains("tracks"))
        for (Json& Track : Object["pattern"]["tracks"])
            if (Track.contains("inst") && !ResolvePresets(Track["inst"], OutError, Depth + 1))
                return false;
    return true;
}

bool FRecipeBook::ExpandJobs(std::vector<FSoundJob>& OutJobs, std::string& OutError) const
{
    for (const auto& [Origin, Source] : Sounds)
    {
        Json Sound = Source;
        // Read before presets are applied, so a preset cannot supply the name.
        const std::string Name = Sound.is_object() ? Sound.value("name", std::string()) : std::string();
        if (Name.empty())
        {
            OutError = Origin + ": a sound without a name";
            return false;
        }
        if (!ResolvePresets(Sound, OutError))
        {
            OutError = Origin + ": " + Name + ": " + OutError;
            return false;
        }
        std::vector<Json> Variants;
        if (Sound.contains("variants") && Sound["variants"].is_array())
        {
            for (const Json& Patch : Sound["variants"])
            {
                Json V = Sound;
                V.erase("variants");
                V.merge_patch(Patch);
                // The patch may bring in a "preset" of its own. Fields already in the sound win
                // over that preset, so it only fills gaps.
                if (!ResolvePresets(V, OutError))
                    return false;
                Variants.push_back(V);
            }
        }
        else
        {
            const int Count = Sound.value("count", 1);
            const float Vary = Sound.value("varyPitch", 0.0f);
            // Seeded by the name, so the pitches don't depend on other sounds. With "pitch" 2 and
            // "varyPitch" 0.05, each variant lands between 1.9 and 2.1.
            FRandom Random(HashString(Name));
            for (int I = 0; I < Count; ++I)
            {
                Json V = Sound;
                if (Count > 1)
                {
                    V["pitch"] = V.value("pitch", 1.0f) * (1.0f + Vary * Random.Signed());
                    V["seedOffset"] = I;
                }
                Variants.push_back(V);
            }
        }
        // A "variants" list with a single entry still gives "_01", whereas a count of 1 keeps the
        // plain name.
        const bool bNumbered = Variants.size() > 1 || Sound.contains("variants");
        for (size_t I = 0; I < Variants.size(); ++I)
        {
            char Suffix[16];
            std::snprintf(Suffix, sizeof(Suffix), "_%02d", int(I + 1));
            OutJobs.push_back({bNumbered ? Name + Suffix : Name, Variants[I]});
        }
    }
    return true;
}

// Works on locals and the const job, so several jobs can render at once. OutSamples is written
// only on success.
bool RenderSound(const FSoundJob& Job, int SampleRate, std::vector<float>& OutSamples, std::string& OutError)
{
    try
    {
        const Json& R = Job.Recipe;
        const float Rate = float(SampleRate);
        const uint32_t Seed = HashString(Job.Name) ^ (uint32_t(R.value("seedOffset", 0)) * 977u);
        const float Pitch = Number(R, "pitch", 1.0f) * std::pow(2.0f, Number(R, "transpose", 0.0f) / 12.0f);

        std::vector<FLayer> Layers;
        float PatternSeconds = 0.0f;
        if (R.contains("pattern"))
            ReadPattern(R["pattern"], Pitch, Seed, Layers, PatternSeconds);
        if (const auto It = R.find("layers"); It != R.end())
        {
            if (!It->is_array())
                Fail("\"layers\" must be a list");
            uint32_t Index = 0;
            for (const Json& J : *It)
            {
                FLayer L = ReadLayer(J, Seed + 7919u * ++Index);
                ApplyPitch(L, Pitch);
                Layers.push_back(L);
            }
        }
        // Without a pattern the default is 0, which makes "seconds" mandatory. The upper limit
        // also bounds the buffer: 120 s at 44100 Hz is 5,292,000 samples.
        const float Seconds = Number(R, "seconds", PatternSeconds);
        if (Seconds <= 0.0f || Seconds > 120.0f)
            Fail("\"seconds\" must be in (0, 120]");
        if (Layers.empty())
            Fail("nothing to play: no layers and no pattern");

        const std::string Loop = R.value("loop", std::string());
        if (!Loop.empty() && Loop != "wrap" && Loop != "crossfade")
            Fail("\"loop\" is \"wrap\" or \"crossfade\"");
        const size_t Length = size_t(std::lround(Seconds * Rate));
        // Extra room past the end for the loop step to fold back. A crossfade takes a quarter of
        // the sound up to 1.5 s: 4 s gives 1 s, 10 s gives 1.5 s.
        const float TailSeconds = Loop == "wrap" ? 3.0f : Loop == "crossfade" ? std::min(1.5f, Seconds * 0.25f) : 0.0f;
        std::vector<float> Buffer(Length + size_t(TailSeconds * Rate), 0.0f);
        for (const FLayer& L : Layers)
            RenderLayer(L, Buffer, Rate);

        // Effects run over the tail as well, before it is folded, so echo and reverb carry across
        // the loop point.
        ApplyDrive(Buffer, Number(R, "drive", 0.0f));
        if (R.contains("echo"))
        {
            const Json& E = R["echo"];
            ApplyEcho(Buffer, FEcho{Number(E, "delay", 0.0f), Number(E, "feedback", 0.35f), Number(E, "mix", 0.3f)}, Rate);
        }
        if (R.contains("reverb"))
        {
            const Json& V = R["reverb"];
            ApplyReverb(Buffer, FReverb{Number(V, "room", 0.5f), Number(V, "damp", 0.4f), Number(V, "mix", 0.25f)}, Rate);
        }
        if (Loop == "wrap")
            WrapTail(Buffer, Length);
        else if (Loop == "crossfade")
            CrossfadeLoop(Buffer, Length);
        else
        {
            Buffer.resize(Length);
            // Short ramps avoid clicks at the edges; a 0.12 s sound fades out over 0.012 s. Loops
            // skip this, as a fade would leave a dip at the seam.
            FadeEdges(Buffer, Rate, 0.001f, std::min(0.02f, Seconds * 0.1f));
        }
        // Comes after the loop step, since mixing the tail in changes the peak.
        const float Peak = Number(R, "peak", 0.89f);
        if (Peak > 0.0f)
            Normalize(Buffer, Peak);
        // Applied after normalising, which would otherwise cancel it: peak 0.89 with gain 0.5 ends
        // at 0.445.
        const float Gain = Number(R, "gain", 1.0f);
        if (Gain != 1.0f)
            for (float& S : Buffer)
                S *= Gain;
        OutSamples = std::move(Buffer);
        return true;
    }
    catch (const FRecipeError& Error)
    {
        OutError = Job.Name + ": " + Error.Text;
    }
    catch (const Json::exception& Error)
    {
        // Reached when a field has the wrong JSON type for a direct get or value call, such as a
        // number for "wave".
        OutError = Job.Name + ": " + Error.what();
    }
    return false;
}
}
