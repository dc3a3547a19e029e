// SoundGen: renders every sound of the recipe files into 16-bit mono WAV files.
//   SoundGen --out <folder> [--stamp <file>] [--rate <hz>] <recipe.json | folder>...
// A folder argument takes every *.json in it, sorted. Files land at <folder>/<name>.wav. The
// stamp file is written last, so a build that stops halfway runs again.

#include "Recipe.h"
#include "Synth.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

// Returns 2 for bad usage, 1 when reading, expanding or rendering fails, and 0 on success.
int main(int Argc, char** Argv)
{
    std::string OutDir;
    std::string Stamp;
    int Rate = SoundGen::DefaultSampleRate;
    std::vector<std::string> Inputs;
    for (int I = 1; I < Argc; ++I)
    {
        const std::string Arg = Argv[I];
        if (Arg == "--out" && I + 1 < Argc)
            OutDir = Argv[++I];
        else if (Arg == "--stamp" && I + 1 < Argc)
            Stamp = Argv[++I];
        else if (Arg == "--rate" && I + 1 < Argc)
            Rate = std::max(8000, std::atoi(Argv[++I]));
        else
            Inputs.push_back(Arg);
    }
    if (OutDir.empty() || Inputs.empty())
    {
        std::fprintf(stderr, "usage: SoundGen --out <folder> [--stamp <file>] [--rate <hz>] <recipes>...\n");
        return 2;
    }

    const auto Begin = std::chrono::steady_clock::now();
    SoundGen::FRecipeBook Book;
    std::string Error;
    for (const std::string& Input : Inputs)
    {
        std::vector<std::string> Files;
        // With an error code, a path that does not exist counts as "not a directory" instead of
        // throwing, and AddFile then reports it.
        std::error_code Ec;
        if (fs::is_directory(Input, Ec))
        {
            for (const auto& Entry : fs::directory_iterator(Input))
                if (Entry.path().extension() == ".json")
                    Files.push_back(Entry.path().string());
            // Directory order is unspecified, and a later preset replaces an earlier one of the
            // same name, so sorting keeps the result stable.
            std::sort(Files.begin(), Files.end());
        }
        else
            Files.push_back(Input);
        for (const std::string& File : Files)
            if (!Book.AddFile(File, Error))
            {
                std::fprintf(stderr, "SoundGen: %s\n", Error.c_str());
                return 1;
            }
    }

    // Expanded only once all inputs are loaded, so a sound can use a preset from a later file.
    std::vector<SoundGen::FSoundJob> Jobs;
    if (!Book.ExpandJobs(Jobs, Error))
    {
        std::fprintf(stderr, "SoundGen: %s\n", Error.c_str());
        return 1;
    }

    std::atomic<size_t> Next{0};
    std::atomic<bool> bFailed{false};
    std::mutex ErrorLock;
    auto Worker = [&]
    {
        // The atomic increment hands each index to exactly one thread. After a failure no new job
        // starts, but those already running finish.
        for (size_t I = Next++; I < Jobs.size() && !bFailed; I = Next++)
        {
            const SoundGen::FSoundJob& Job = Jobs[I];
            std::vector<float> Samples;
            std::string JobError;
            bool bOk = SoundGen::RenderSound(Job, Rate, Samples, JobError);
            if (bOk)
            {
                const fs::path Path = fs::path(OutDir) / (Job.Name + ".wav");
                std::error_code Ec;
                // Names may contain folders, as in "SFX/ui_menu_move". The error code is not
                // checked because a folder that could not be made shows up as a failed write.
                fs::create_directories(Path.parent_path(), Ec);
                bOk = SoundGen::WriteWav16(Path.string(), Samples, Rate, Job.Recipe.contains("loop"));
                if (!bOk)
                    JobError = Path.string() + ": cannot be written";
            }
            if (!bOk)
            {
                // Keeps messages from several failing workers apart.
                std::lock_guard<std::mutex> Lock(ErrorLock);
                std::fprintf(stderr, "SoundGen: %s\n", JobError.c_str());
                bFailed = true;
            }
        }
    };
    // Patterns (the long music) first, so they do not all end up on the last thread.
    std::stable_sort(Jobs.begin(), Jobs.end(), [](const auto& A, const auto& B)
                     { return A.Recipe.contains("pattern") && !B.Recipe.contains("pattern"); });
    // hardware_concurrency may return 0 when the count is unknown, hence the minimum of one
    // thread.
    const unsigned Threads = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    std::vector<std::thread> Pool;
    for (unsigned T = 0; T < Threads; ++T)
        Pool.emplace_back(Worker);
    // The workers hold references to locals of main, so they must all end before bFailed is judged
    // or main returns.
    for (std::thread& T : Pool)
        T.join();
    // Leaves before the stamp is written, so one failed job keeps the build out of date.
    if (bFailed)
        return 1;

    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count();
    std::printf("SoundGen: %zu sounds in %.2f s\n", Jobs.size(), Seconds);
    if (!Stamp.empty())
    {
        std::ofstream Out(Stamp, std::ios::trunc);
        Out << Jobs.size() << " sounds\n";
    }
    return 0;
}
