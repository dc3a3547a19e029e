// TexGen: draws the game's procedural textures and overlay pictures as PNG files.
//
//   TexGen --out DIR [--stamp FILE]
//   TexGen --dream-level LEVEL.json --out DIR [--stamp FILE]   (the dream level's pictures only)
//
// Every picture is made from code (periodic noise and shapes), so the same build always writes the
// same bytes. The surface textures repeat without a seam and have power-of-two sides, so the
// loader builds their mip chains. Exit code 1 when a picture cannot be written.

#include "ArenaPictures.h"
#include "DreamLevelPictures.h"
#include "Pictures.h"

#include "Image/Image.h"
#include "Image/ImageLoader.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
// One picture to draw and where to put it. Path is not copied, so it must point to text that
// outlives the job, as the literals in MakeJobs do.
struct FJob
{
    const char* Path;   // under the output folder
    // Runs on a worker thread alongside the other jobs, so it must not change shared state.
    std::function<FPicture()> Make;
};

// Wraps a shader as a job without drawing anything yet. Size and Shader are captured by value
// because the job is run long after this call has returned.
std::function<FPicture()> Tile(int32_t Size, FRgb (*Shader)(float, float))
{
    return [Size, Shader] { return ShadeTile(Size, Shader); };
}

// Paths have to differ from one another, since the jobs run at the same time and write their own
// files.
std::vector<FJob> MakeJobs()
{
    using namespace SurfacePictures;
    // The pixel sizes are set here and not by the file names: the pictures ending in 2k are drawn
    // at 1024.
    constexpr int32_t Surface = 1024, Forest = 512;
    return {
        {"Art/Textures/dark_wood/dark_wood_diff_2k.png", Tile(Surface, DarkWood)},
        {"Art/Textures/seaworn_stone_tiles/seaworn_stone_tiles_diff_2k.png", Tile(Surface, SeawornStoneTiles)},
        {"Art/Textures/shell_floor_01/shell_floor_01_diff_2k.png", Tile(Surface, ShellFloor)},
        {"Art/Textures/floral_jacquard/floral_jacquard_diff_2k.png", Tile(Surface, FloralJacquard)},
        {"Art/Textures/plank_flooring_04/plank_flooring_04_diff_2k.png", Tile(Surface, PlankFlooring)},
        {"Art/Textures/dark_paneled_wood/dark_paneled_wood_diff_2k.png", Tile(Surface, DarkPaneledWood)},
        {"Art/Textures/wallpaper_ch_1979_91_828/wallpaper_ch_1979_91_828_violet_diff_2k.png", Tile(Surface, VioletWallpaper)},
        {"Art/Textures/giant_crab/giant_crab_shell_diff.png", Tile(512, CrabShell)},
        {"UI/TutorialForest/bark.png", Tile(Forest, Bark)},
        {"UI/TutorialForest/leaves.png", Tile(Forest, Leaves)},
        {"UI/TutorialForest/grass.png", Tile(Forest, Grass)},
        {"UI/TutorialForest/earth.png", Tile(Forest, Earth)},
        {"UI/TutorialForest/backdrop.png", [] { return ForestPictures::Backdrop(1024, 576); }},
        {"UI/Breakout/ribbons.png", [] { return OverlayPictures::Ribbons(512); }},
        {"UI/Assemble/tutorial_2d.png", [] { return AssemblePictures::TutorialIsland2D(960, 540); }},
        {"UI/Breakout/worlds/world_fantasy.png", [] { return WorldPictures::World(WorldPictures::EKind::Fantasy, 512, 256); }},
        {"UI/Breakout/worlds/world_lava.png", [] { return WorldPictures::World(WorldPictures::EKind::Lava, 512, 256); }},
        {"UI/Breakout/worlds/world_ocean.png", [] { return WorldPictures::World(WorldPictures::EKind::Ocean, 512, 256); }},
        {"UI/Breakout/worlds/world_desert.png", [] { return WorldPictures::World(WorldPictures::EKind::Desert, 512, 256); }},
        {"UI/Breakout/worlds/world_ice.png", [] { return WorldPictures::World(WorldPictures::EKind::Ice, 512, 256); }},
        {"UI/Ending/victory_crowd.png", [] { return OverlayPictures::VictoryCrowd(1280, 720); }},
        {"UI/VoidFrames/frame_01_seaside.png", [] { return VoidFramePictures::Seaside(512, 288); }},
        {"UI/VoidFrames/frame_02_window.png", [] { return VoidFramePictures::MoonWindow(512, 288); }},
        {"UI/VoidFrames/frame_03_lamp.png", [] { return VoidFramePictures::LampRoom(512, 288); }},
        {"UI/kit/backdrop_night_sea.png", [] { return OverlayPictures::NightSea(480, 270); }},
        {"UI/title_bg.png", [] { return OverlayPictures::TitleShore(960, 540); }},
    };
}

uint8_t ToByte(float V)
{
    // Clamps first, because highlights can push a colour above 1 and converting an out-of-range
    // float to a byte is undefined. Adding 0.5 rounds to nearest: 0.5 becomes 128, and 1 gives
    // 255.5, cut to 255.
    return uint8_t(Clamp01(V) * 255.0f + 0.5f);
}

FImage ToImage(const FPicture& Picture)
{
    FImage Image(Picture.Width, Picture.Height);
    for (int32_t Y = 0; Y < Picture.Height; ++Y)
        for (int32_t X = 0; X < Picture.Width; ++X)
        {
            const FRgb& C = Picture.Pixels[size_t(Y) * size_t(Picture.Width) + size_t(X)];
            // The pixel takes blue first, then green and red; alpha is fully opaque.
            Image.SetPixel(X, Y, FImagePixel{ToByte(C.B), ToByte(C.G), ToByte(C.R), 255});
        }
    return Image;
}
}

// Reads the options, then either draws the dream level and stops, or runs the job list and after
// it the arena pictures. The stamp is left to the very end of both paths, so a failed run returns
// before touching it.
int main(int Argc, char** Argv)
{
    std::string OutDir, Stamp, DreamLevel;
    for (int I = 1; I < Argc; ++I)
    {
        const std::string Arg = Argv[I];
        // An option given last without its value fails the bounds test and falls through to the
        // usage message. Taking the value advances I, so it is not read as an option; a repeated
        // option keeps its last value.
        if (Arg == "--out" && I + 1 < Argc)
            OutDir = Argv[++I];
        else if (Arg == "--stamp" && I + 1 < Argc)
            Stamp = Argv[++I];
        else if (Arg == "--dream-level" && I + 1 < Argc)
            DreamLevel = Argv[++I];
        else
        {
            std::fprintf(stderr, "usage: TexGen [--dream-level FILE] --out DIR [--stamp FILE]\n");
            return 1;
        }
    }
    if (OutDir.empty())
    {
        std::fprintf(stderr, "TexGen: --out is required\n");
        return 1;
    }

    if (!DreamLevel.empty())
    {
        int32_t Count = 0;
        if (!DrawDreamLevelPictures(DreamLevel, OutDir, Count))
            return 1;
        if (!Stamp.empty())
            std::ofstream(Stamp) << Count << " dream pictures\n";
        return 0;
    }

    const std::vector<FJob> Jobs = MakeJobs();
    // One char per job, not a vector of bool: that packs its flags into shared words, and
    // neighbouring threads would race on them.
    std::vector<char> Written(Jobs.size(), 0);
    std::vector<std::thread> Workers;
    for (size_t I = 0; I < Jobs.size(); ++I)
        Workers.emplace_back([&, I] {
            const std::filesystem::path Path = std::filesystem::path(OutDir) / Jobs[I].Path;
            Written[I] = FImageLoader::WritePNG(Path.string(), ToImage(Jobs[I].Make())) ? 1 : 0;
        });
    // Joining makes the results in Written visible here, and it has to happen before a return:
    // destroying a thread that is still joinable ends the program.
    for (std::thread& Worker : Workers)
        Worker.join();
    // Checked in list order and not in order of finishing, so the same failures give the same
    // message from run to run.
    for (size_t I = 0; I < Jobs.size(); ++I)
    {
        if (!Written[I])
        {
            std::fprintf(stderr, "TexGen: cannot write %s/%s\n", OutDir.c_str(), Jobs[I].Path);
            return 1;
        }
    }
    int32_t ArenaCount = 0;
    if (!DrawArenaPictures(OutDir, ArenaCount))
    {
        std::fprintf(stderr, "TexGen: cannot write the arena's flat layers under %s\n", OutDir.c_str());
        return 1;
    }
    // Counts both sets: 26 jobs and, say, 10 arena pictures give "36 pictures".
    if (!Stamp.empty())
        std::ofstream(Stamp) << Jobs.size() + size_t(ArenaCount) << " pictures\n";
    return 0;
}
