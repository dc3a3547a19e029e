#pragma once
// Sound recipes: JSON text that names sounds and says how to make them.
//
//   { "presets": { "<name>": { ...fields of a sound or of a layer... } },
//     "sounds":  [ { "name": "SFX/ui_menu_move", "seconds": 0.12, "layers": [ {...} ], ... } ] }
//
// A sound or a layer with "preset" starts from that preset (presets are shared by every recipe
// file, and may themselves name a preset); its own fields replace the preset's.
//
// Sound fields: "seconds" (length of the file), "layers", "pattern" (music, below), "gain",
// "drive", "echo" {delay, feedback, mix}, "reverb" {room, damp, mix}, "peak" (normalised peak,
// default 0.89; 0 keeps the level), "loop": "wrap" (tails of the end ring on at the start) or
// "crossfade" (textures), "pitch" (factor), "transpose" (semitones), and the variant fields:
// "count" with "varyPitch" (n files, each pitched by up to +-varyPitch at random), or "variants"
// (a list of objects merged onto the sound, one file each). Files of a sound with variants are
// named "<name>_01", "<name>_02", ...
//
// Layer fields: "wave" (sine, square, saw, tri, pulse, noise, pink, brown), "freq" or "note"
// (a number, a note name such as "C#4", a list swept evenly over the layer, or
// {"points": [[seconds, value], ...]}), "detune" (cents), "unison" and "spread" (cents), "pw",
// "fm" {ratio, index}, "start", "length", "env" {a, h, d, s, r}, "gain" (curve), "filter"
// {type: lp|hp|bp|notch, cutoff (curve), q}, "lfo" {target: pitch|gain|cutoff, rate, depth},
// "drive".
//
// Pattern: {"bpm", "beats" (per bar, 4), "steps" (per beat, 4), "bars", "tracks": [{"inst":
// layer, "seq": "C3 . E3 - | x . X .", "gate" (0..1), "gain", "transpose", "fromBar", "toBar"}]}. Tokens: a note or a
// chord "C3+E3+G3" (the instrument's pitch moved to it), "x" or "X" (a hit at the instrument's own
// pitch, soft or loud), "." rest, "-" holds the previous note a step longer; "|" is ignored. A
// sequence repeats until the pattern ends; "seconds" defaults to the pattern's length.

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace SoundGen
{
struct FSoundJob
{
    std::string Name;       // file path below the output folder, without ".wav"
    nlohmann::json Recipe;  // presets applied, one variant
};

class FRecipeBook
{
public:
    bool AddFile(const std::string& Path, std::string& OutError);
    bool AddText(const std::string& Text, const std::string& Origin, std::string& OutError);
    // Every file to make, variants expanded; false on a recipe error (named in OutError).
    bool ExpandJobs(std::vector<FSoundJob>& OutJobs, std::string& OutError) const;

private:
    bool ResolvePresets(nlohmann::json& Object, std::string& OutError, int Depth = 0) const;

    std::map<std::string, nlohmann::json> Presets;
    std::vector<std::pair<std::string, nlohmann::json>> Sounds;   // origin, sound
};

constexpr int DefaultSampleRate = 44100;

// Renders one job into mono samples of exactly seconds x SampleRate; false (with OutError) on a
// malformed recipe.
bool RenderSound(const FSoundJob& Job, int SampleRate, std::vector<float>& OutSamples, std::string& OutError);
}
