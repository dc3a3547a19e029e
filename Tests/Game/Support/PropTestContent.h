/*
 * Gives a test a scratch folder that the asset search treats as content for as long as the object
 * lives. The constructor empties the folder and registers it, the write methods fill it, and the
 * destructor unregisters and deletes it. Two live objects in one process need different tags, or
 * the second wipes the first one's files.
 */
#pragma once
// A temporary content root for the prop and material tests: pictures and data files written in
// code, searched after the project's Content/ while it lives.

#include "Assets/AssetPaths.h"
#include "Image/ImageLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

class FPropTestContent
{
public:
    explicit FPropTestContent(const char* Tag)
    {
        Dir = std::filesystem::temp_directory_path() / ("morvek_props_" + std::string(Tag) + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        FAssetPaths::AddContentRoot(Dir.string());
    }
    ~FPropTestContent()
    {
        // Unregistered first, so no asset lookup reaches a folder that is being deleted.
        FAssetPaths::RemoveContentRoot(Dir.string());
        std::error_code Ignored;
        std::filesystem::remove_all(Dir, Ignored);
    }
    FPropTestContent(const FPropTestContent&) = delete;
    FPropTestContent& operator=(const FPropTestContent&) = delete;

    [[nodiscard]] FString Path(const FString& Relative) const { return (Dir / Relative).string(); }

    void WritePng(const FString& Relative, const FImage& Image) const
    {
        std::filesystem::create_directories((Dir / Relative).parent_path());
        // A failed assertion returns from this method alone; the calling test carries on, marked
        // as failed.
        ASSERT_TRUE(FImageLoader::WritePNG(Path(Relative), Image));
    }
    void WritePng(const FString& Relative, int32 Width, int32 Height, FImagePixel Fill = {10, 20, 30, 255}) const
    {
        WritePng(Relative, FImage(Width, Height, Fill));
    }
    void WriteText(const FString& Relative, const FString& Text) const
    {
        std::filesystem::create_directories((Dir / Relative).parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete on
        // return.
        std::ofstream(Path(Relative), std::ios::binary) << Text;
    }

    std::filesystem::path Dir;
};
