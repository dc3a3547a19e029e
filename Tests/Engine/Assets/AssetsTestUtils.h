#pragma once
// Fixtures of the asset tests: a temporary content root with pictures and sounds written in code,
// and a log recorder.

#include "Assets/AssetPaths.h"
#include "Audio/WavWriter.h"
#include "Core/Log.h"
#include "Image/ImageLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace AssetsTest
{
// A content root under the system's temporary folder, searched after the project's Content/
// while it lives. Folder names carry the process id so parallel test runs never share files.
class FTempContentRoot
{
public:
    explicit FTempContentRoot(const char* Tag)
    {
        Dir = std::filesystem::temp_directory_path() /
              ("morvek_assets_" + std::string(Tag) + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        FAssetPaths::AddContentRoot(Dir.string());
    }
    ~FTempContentRoot()
    {
        FAssetPaths::RemoveContentRoot(Dir.string());
        std::error_code Ignored;
        std::filesystem::remove_all(Dir, Ignored);
    }

    [[nodiscard]] FString Path(const FString& Relative) const { return (Dir / Relative).string(); }

    void WritePng(const FString& Relative, int32 Width, int32 Height, FImagePixel Fill = {10, 20, 30, 255}) const
    {
        ASSERT_TRUE(FImageLoader::WritePNG(Path(Relative), FImage(Width, Height, Fill)));
    }

    // A silent mono 16-bit WAV of Frames frames at Rate.
    void WriteWav(const FString& Relative, int32 Frames, int32 Rate = 8000) const
    {
        FWavWriter Writer;
        ASSERT_TRUE(Writer.Open(Path(Relative), 1, Rate));
        std::vector<int16> Samples(size_t(Frames), int16(100));
        ASSERT_TRUE(Writer.Append(Samples));
        ASSERT_TRUE(Writer.Close());
    }

    void WriteText(const FString& Relative, const char* Text) const
    {
        std::filesystem::create_directories((Dir / Relative).parent_path());
        std::ofstream(Path(Relative)) << Text;
    }

    std::filesystem::path Dir;
};

// Counts warnings of one log category while it lives.
class FLogRecorder
{
public:
    explicit FLogRecorder(const char* InCategory) : Category(InCategory)
    {
        MorvekLog::SetSink([this](const FLogCategory& C, ELogVerbosity V, const FString& Message) {
            if (V == ELogVerbosity::Warning && Category == C.Name)
                Warnings.push_back(Message);
        });
    }
    ~FLogRecorder() { MorvekLog::SetSink({}); }

    std::string Category;
    std::vector<FString> Warnings;
};
}
