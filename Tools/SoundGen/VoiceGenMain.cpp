// VoiceGen: speaks every option of every dialogue line with espeak-ng, once per voice set, into
// the recordings the game looks for:
//   <out>/<set folder>/vo_<set prefix>_<line>_<take>.wav
// with <line> the line id in lower case, every character that is not a letter or digit made "_",
// and <take> the option's index. How each speaker and each set sounds is read from a voice file:
//   { "sets": { "Turbo": {"folder": "VoiceTurbo", "prefix": "turbo", "speed": 1.2, "pitch": 6}, ... },
//     "speakers": { "Morvek": {"voice": "en+m3", "speed": 130, "pitch": 25, "reverb": {...}}, "": {...} } }
// (set speed multiplies the speaker's words per minute, set pitch is added to the speaker's).
// Every recording must end within its line's seconds (the option's "OptionSeconds" when above 0,
// else "Seconds"), so the subtitle never vanishes while the voice still speaks: a recording too
// long has its ends trimmed and its pauses longer than MaxPauseSeconds shortened, and when still
// too long is spoken again faster, up to MaxSpeedFactor times the speaker's rate. A line that cannot fit at
// that rate is reported, and the build fails: lengthen its seconds in dialogue.json.
//   VoiceGen --espeak <program> --dialogue <dialogue.json> --voices <voices.json> --out <folder> [--stamp <file>]

#include "Synth.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace
{
constexpr float MaxSpeedFactor = 1.5f;    // faster than this no longer sounds like speech
constexpr float MaxPauseSeconds = 0.22f;
constexpr float SilenceShare = 0.02f;     // of the peak: quieter samples count as silence

struct FJob
{
    std::string Espeak;
    std::string Voice;
    std::string Text;
    int Speed = 150;                 // words per minute
    int Pitch = 50;
    std::string Path;                // the recording
    std::string Line;                // the line id, for messages
    float Seconds = 0.0f;            // the line's length; 0 no limit
    float ReverbRoom = 0.0f;
    float ReverbMix = 0.0f;
};

std::string LineName(const std::string& Key)
{
    std::string Out;
    for (size_t I = 0; I < Key.size(); ++I)
    {
        const unsigned char C = static_cast<unsigned char>(Key[I]);
        if ((C >= 'a' && C <= 'z') || (C >= '0' && C <= '9'))
            Out += char(C);
        else if (C >= 'A' && C <= 'Z')
            Out += char(C - 'A' + 'a');
        else if ((C & 0xC0) != 0x80)
            Out += '_';
    }
    return Out;
}

bool ReadJson(const std::string& Path, Json& Out)
{
    std::ifstream In(Path);
    if (!In)
        return false;
    std::stringstream Text;
    Text << In.rdbuf();
    Out = Json::parse(Text.str(), nullptr, false);
    return Out.is_object();
}

bool Run(const std::vector<std::string>& Args)
{
    std::vector<char*> Argv;
    for (const std::string& A : Args)
        Argv.push_back(const_cast<char*>(A.c_str()));
    Argv.push_back(nullptr);
    pid_t Pid = 0;
    if (posix_spawnp(&Pid, Argv[0], nullptr, nullptr, Argv.data(), environ) != 0)
        return false;
    int Status = 0;
    return waitpid(Pid, &Status, 0) == Pid && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

// The samples of a 16-bit mono PCM WAV (espeak-ng's output).
bool ReadWav16(const std::string& Path, std::vector<float>& Out, int& OutRate)
{
    std::ifstream In(Path, std::ios::binary);
    const std::vector<unsigned char> B((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    if (B.size() < 12 || std::memcmp(B.data(), "RIFF", 4) != 0 || std::memcmp(B.data() + 8, "WAVE", 4) != 0)
        return false;
    auto U32 = [&](size_t At) { return uint32_t(B[At] | (B[At + 1] << 8) | (B[At + 2] << 16) | (uint32_t(B[At + 3]) << 24)); };
    auto U16 = [&](size_t At) { return uint16_t(B[At] | (B[At + 1] << 8)); };
    size_t Pos = 12;
    bool bFormat = false;
    while (Pos + 8 <= B.size())
    {
        const uint32_t Size = U32(Pos + 4);
        if (std::memcmp(B.data() + Pos, "fmt ", 4) == 0 && Pos + 24 <= B.size())
        {
            bFormat = U16(Pos + 8) == 1 && U16(Pos + 10) == 1 && U16(Pos + 22) == 16;
            OutRate = int(U32(Pos + 12));
        }
        else if (std::memcmp(B.data() + Pos, "data", 4) == 0)
        {
            if (!bFormat)
                return false;
            const size_t Count = std::min<size_t>(Size, B.size() - Pos - 8) / 2;
            Out.resize(Count);
            for (size_t I = 0; I < Count; ++I)
                Out[I] = float(int16_t(U16(Pos + 8 + I * 2))) / 32768.0f;
            return true;
        }
        Pos += 8 + Size + (Size & 1);
    }
    return false;
}

// Drops the silence before the first and after the last sound, and shortens every pause within
// to MaxPauseSeconds.
void TrimSilence(std::vector<float>& Samples, int Rate)
{
    float Peak = 0.0f;
    for (float S : Samples)
        Peak = std::max(Peak, std::abs(S));
    const float Threshold = Peak * SilenceShare;
    const size_t MaxPause = size_t(MaxPauseSeconds * float(Rate));
    std::vector<float> Out;
    Out.reserve(Samples.size());
    size_t Quiet = 0;   // silent samples seen since the last sound
    size_t QuietStart = 0;
    bool bSpoken = false;
    for (size_t I = 0; I < Samples.size(); ++I)
    {
        if (std::abs(Samples[I]) <= Threshold)
        {
            if (Quiet++ == 0)
                QuietStart = I;
            continue;
        }
        if (bSpoken && Quiet > 0)
        {
            // Keep the pause's start and end, so the sound fades as spoken on both sides.
            const size_t Keep = std::min(Quiet, MaxPause);
            Out.insert(Out.end(), Samples.begin() + long(QuietStart), Samples.begin() + long(QuietStart + Keep / 2));
            Out.insert(Out.end(), Samples.begin() + long(I - (Keep - Keep / 2)), Samples.begin() + long(I));
        }
        Quiet = 0;
        bSpoken = true;
        Out.push_back(Samples[I]);
    }
    Samples.swap(Out);
}

// Speaks the job at Speed; the samples, trimmed when bTrim.
bool Speak(const FJob& Job, int Speed, bool bTrim, std::vector<float>& Samples, int& Rate)
{
    const std::vector<std::string> Args = {Job.Espeak, "-v", Job.Voice, "-s", std::to_string(Speed), "-p",
                                           std::to_string(Job.Pitch), "-a", "160", "-w", Job.Path, Job.Text};
    Samples.clear();
    if (!Run(Args) || !ReadWav16(Job.Path, Samples, Rate) || Samples.empty() || Rate <= 0)
        return false;
    if (bTrim)
        TrimSilence(Samples, Rate);
    return !Samples.empty();
}
}

int main(int Argc, char** Argv)
{
    std::string Espeak, Dialogue, Voices, OutDir, Stamp;
    for (int I = 1; I + 1 < Argc; I += 2)
    {
        const std::string Key = Argv[I];
        const std::string Value = Argv[I + 1];
        if (Key == "--espeak") Espeak = Value;
        else if (Key == "--dialogue") Dialogue = Value;
        else if (Key == "--voices") Voices = Value;
        else if (Key == "--out") OutDir = Value;
        else if (Key == "--stamp") Stamp = Value;
    }
    if (Espeak.empty() || Dialogue.empty() || Voices.empty() || OutDir.empty())
    {
        std::fprintf(stderr, "usage: VoiceGen --espeak <program> --dialogue <file> --voices <file> --out <folder> [--stamp <file>]\n");
        return 2;
    }
    Json Lines, Setup;
    if (!ReadJson(Dialogue, Lines) || !ReadJson(Voices, Setup))
    {
        std::fprintf(stderr, "VoiceGen: %s or %s is not a JSON object\n", Dialogue.c_str(), Voices.c_str());
        return 1;
    }
    const Json Sets = Setup.value("sets", Json::object());
    const Json Speakers = Setup.value("speakers", Json::object());

    std::vector<FJob> Jobs;
    for (const Json& Line : Lines.value("lines", Json::array()))
    {
        if (!Line.is_object() || !Line.contains("Id") || !Line["Id"].is_string())
            continue;
        const std::string Name = LineName(Line["Id"].get<std::string>());
        const std::string Speaker = Line.value("Speaker", std::string());
        const Json Voice = Speakers.contains(Speaker) ? Speakers[Speaker] : Speakers.value("", Json::object());
        const Json Options = Line.value("Options", Json::array());
        for (size_t Take = 0; Take < Options.size(); ++Take)
        {
            if (!Options[Take].is_string())
                continue;
            for (const auto& [SetName, Set] : Sets.items())
            {
                const fs::path Path = fs::path(OutDir) / Set.value("folder", SetName) /
                                      ("vo_" + Set.value("prefix", SetName) + "_" + Name + "_" + std::to_string(Take) + ".wav");
                const int Speed = int(Voice.value("speed", 150.0) * Set.value("speed", 1.0));
                const int Pitch = std::clamp(int(Voice.value("pitch", 50.0) + Set.value("pitch", 0.0)), 0, 99);
                FJob Job;
                Job.Path = Path.string();
                Job.Espeak = Espeak;
                Job.Voice = Voice.value("voice", std::string("en"));
                Job.Text = Options[Take].get<std::string>();
                Job.Speed = Speed;
                Job.Pitch = Pitch;
                Job.Line = Line["Id"].get<std::string>();
                Job.Seconds = Line.value("Seconds", 0.0f);
                const Json OptionSeconds = Line.value("OptionSeconds", Json::array());
                if (Take < OptionSeconds.size() && OptionSeconds[Take].is_number() && OptionSeconds[Take].get<float>() > 0.0f)
                    Job.Seconds = OptionSeconds[Take].get<float>();
                if (Voice.contains("reverb"))
                {
                    Job.ReverbRoom = Voice["reverb"].value("room", 0.5f);
                    Job.ReverbMix = Voice["reverb"].value("mix", 0.2f);
                }
                Jobs.push_back(std::move(Job));
            }
        }
    }

    std::atomic<size_t> Next{0};
    std::atomic<bool> bFailed{false};
    std::atomic<bool> bUnfit{false};
    std::mutex ErrorLock;
    auto Worker = [&]
    {
        for (size_t I = Next++; I < Jobs.size() && !bFailed; I = Next++)
        {
            const FJob& Job = Jobs[I];
            std::error_code Ec;
            fs::create_directories(fs::path(Job.Path).parent_path(), Ec);
            std::vector<float> Samples;
            int Rate = 0;
            int Speed = Job.Speed;
            const int MaxSpeed = int(float(Job.Speed) * MaxSpeedFactor);
            auto TooLong = [&] { return Job.Seconds > 0.0f && float(Samples.size()) > Job.Seconds * float(Rate); };
            bool bOk = Speak(Job, Speed, false, Samples, Rate);
            // A line that runs over loses its long pauses first, then is spoken faster until it
            // fits; the rate needed is nearly proportional to the length.
            if (bOk && TooLong())
                TrimSilence(Samples, Rate);
            for (int Try = 0; bOk && Try < 4 && TooLong() && Speed < MaxSpeed; ++Try)
            {
                const float Over = float(Samples.size()) / (Job.Seconds * float(Rate));
                Speed = std::min(MaxSpeed, std::max(Speed + 1, int(std::ceil(float(Speed) * Over * 1.03f))));
                bOk = Speak(Job, Speed, true, Samples, Rate);
            }
            if (bOk && TooLong())
            {
                std::lock_guard<std::mutex> Lock(ErrorLock);
                std::fprintf(stderr, "VoiceGen: %s needs %.2f s at %d words a minute, more than its %.2f s: lengthen its seconds\n",
                             Job.Line.c_str(), double(Samples.size()) / Rate, Speed, double(Job.Seconds));
                bUnfit = true;   // every such line is reported before the run fails
            }
            if (bOk)
            {
                // A little room, a level like the other sounds, and no click at the ends.
                SoundGen::ApplyReverb(Samples, SoundGen::FReverb{Job.ReverbRoom, 0.4f, Job.ReverbMix}, float(Rate));
                SoundGen::FadeEdges(Samples, float(Rate), 0.002f, 0.02f);
                SoundGen::Normalize(Samples, 0.89f);
                bOk = SoundGen::WriteWav16(Job.Path, Samples, Rate);
            }
            if (!bOk)
            {
                std::lock_guard<std::mutex> Lock(ErrorLock);
                std::fprintf(stderr, "VoiceGen: could not make %s\n", Job.Path.c_str());
                bFailed = true;
                std::remove(Job.Path.c_str());
            }
        }
    };
    std::vector<std::thread> Pool;
    for (unsigned T = 0; T < std::max(1u, std::min(16u, std::thread::hardware_concurrency())); ++T)
        Pool.emplace_back(Worker);
    for (std::thread& T : Pool)
        T.join();
    if (bFailed || bUnfit)
        return 1;
    std::printf("VoiceGen: %zu recordings\n", Jobs.size());
    if (!Stamp.empty())
        std::ofstream(Stamp, std::ios::trunc) << Jobs.size() << " recordings\n";
    return 0;
}
