/*
 * Runs the asset loader from path string to finished object, over engine shapes, materials and
 * meshes registered in code, and PNG and WAV files written into a temporary content root. The
 * loader and the mesh and texture registries are reached through their Get() singletons, so what
 * one test loads or registers can still be there in the next; tests that write files therefore
 * each use a folder of their own. The release tests depend on order: begin a use period, ask for
 * assets, release the unused ones, collect garbage, and only then check what is left.
 */
#include "Assets/AssetLoader.h"

#include "Assets/ConstructorHelpers.h"
#include "Assets/LoadObject.h"
#include "Assets/Material.h"
#include "Assets/PackageName.h"
#include "Assets/SoftObjectPtr.h"
#include "Assets/SoundWave.h"
#include "Assets/StaticMesh.h"
#include "Assets/Texture2D.h"
#include "AssetsTestUtils.h"
#include "Audio/AudioDevice.h"
#include "Audio/SoundData.h"
#include "Render/BasicShapes.h"
#include "Render/MaterialDefinition.h"
#include "Render/MeshRegistry.h"
#include "Render/MaterialRegistry.h"
#include "Render/TextureRegistry.h"

#include <gtest/gtest.h>

namespace
{
class AssetLoaderTest : public ::testing::Test
{
protected:
    // gtest builds a new fixture for each test, so a test has to write the files it loads. A file
    // written as LoaderTest/Late/late_pic.png is asked for as
    // /Game/MorvekDemo/LoaderTest/Late/late_pic, without its extension.
    AssetsTest::FTempContentRoot Root{"loader"};
};

TEST_F(AssetLoaderTest, BasicShapesAreMeshesWithTheShapeMaterial)
{
    // Some paths carry the object name after the dot and some leave it out; both forms have to
    // load.
    for (const char* Path : {"/Engine/BasicShapes/Cube.Cube", "/Engine/BasicShapes/Sphere", "/Engine/BasicShapes/Cylinder.Cylinder",
                             "/Engine/BasicShapes/Cone", "/Engine/BasicShapes/Plane.Plane"})
    {
        UStaticMesh* Mesh = LoadObject<UStaticMesh>(nullptr, Path);
        ASSERT_NE(Mesh, nullptr) << Path;
        // Fatal on a wrong count, because the next check indexes slot 0.
        ASSERT_EQ(Mesh->GetStaticMaterials().size(), 1u) << Path;
        EXPECT_EQ(Mesh->GetStaticMaterials()[0].MaterialSlotName, FName("Material"));
        // Slot names match without regard to case: "material" finds the slot "Material" at index
        // 0, while an unknown name gives INDEX_NONE rather than slot 0.
        EXPECT_EQ(Mesh->GetMaterialIndex(FName("material")), 0);
        EXPECT_EQ(Mesh->GetMaterialIndex(FName("Other")), INDEX_NONE);
        UMaterialInterface* Material = Mesh->GetMaterial(0);
        ASSERT_NE(Material, nullptr);
        EXPECT_EQ(Material->GetPathName(), "/Engine/BasicShapes/BasicShapeMaterial.BasicShapeMaterial");
        // There is one slot, so index 1 is just past the end and has to give null, not the default
        // material.
        EXPECT_EQ(Mesh->GetMaterial(1), nullptr);
    }
    UStaticMesh* Cube = LoadObject<UStaticMesh>(nullptr, "/Engine/BasicShapes/Cube.Cube");
    // BoxExtent is half the size: a cube 100 units wide, centred on the origin, runs from -50 to
    // 50 and has an extent of 50.
    EXPECT_NEAR(Cube->GetBounds().BoxExtent.X, 50.0, 1e-4);
    EXPECT_NEAR(Cube->GetBounds().BoxExtent.Z, 50.0, 1e-4);
    EXPECT_NEAR(Cube->GetBoundingBox().Min.Y, -50.0, 1e-4);
    // The plane has no thickness, so its bounds must come out flat in Z.
    EXPECT_NEAR(LoadObject<UStaticMesh>(nullptr, "/Engine/BasicShapes/Plane")->GetBounds().BoxExtent.Z, 0.0, 1e-4);
}

TEST_F(AssetLoaderTest, OneObjectPerAssetWhateverTheSpelling)
{
    // The first request's pointer is the reference for the ones below. Comparing pointers shows
    // that the other spellings reach the same object, not an equal copy.
    UObject* A = FAssetLoader::Get().LoadAsset("/Engine/BasicShapes/Cube.Cube");
    EXPECT_EQ(FAssetLoader::Get().LoadAsset("/Engine/BasicShapes/Cube"), A);
    EXPECT_EQ(FAssetLoader::Get().LoadAsset("/engine/basicshapes/CUBE.cube"), A);
    EXPECT_EQ(A->GetPathName(), "/Engine/BasicShapes/Cube.Cube");
    EXPECT_EQ(A->GetName(), "Cube");
    // An asset built in code keeps its registered spelling whatever the first request's.
    UObject* Default = FAssetLoader::Get().LoadAsset("/engine/ENGINEMATERIALS/defaultmaterial");
    ASSERT_NE(Default, nullptr);
    EXPECT_EQ(Default->GetPathName(), "/Engine/EngineMaterials/DefaultMaterial.DefaultMaterial");
}

TEST_F(AssetLoaderTest, EngineAndCodeMaterialsAreParentMaterials)
{
    auto* Shape = LoadObject<UMaterial>(nullptr, "/Engine/BasicShapes/BasicShapeMaterial.BasicShapeMaterial");
    ASSERT_NE(Shape, nullptr);
    // A parent material is its own base, which ends the walk from an instance up to its parent.
    EXPECT_EQ(Shape->GetBaseMaterial(), Shape);
    EXPECT_TRUE(Shape->HasVectorParameter(FName("Color")));
    // Parameters are told apart by type as well as name: "Color" exists as a vector, so asking for
    // a scalar of that name fails.
    EXPECT_FALSE(Shape->HasScalarParameter(FName("Color")));
    FLinearColor Color;
    EXPECT_TRUE(Shape->GetVectorParameterValue(FName("color"), Color));
    ASSERT_NE(Shape->GetRenderInstance(), nullptr);

    auto* Emissive = LoadObject<UMaterialInterface>(nullptr, "/Engine/EngineMaterials/EmissiveTexturedMaterial");
    ASSERT_NE(Emissive, nullptr);
    FName First;
    EXPECT_TRUE(Emissive->GetFirstTextureParameterName(First));
    EXPECT_EQ(First, FName("Texture"));
    // A non-null marker, never dereferenced. If the call returned true without writing its output,
    // the pointer would still be 1 and the null check below would fail. The parameter exists but
    // has no texture set, so true together with null is the right answer.
    UTexture* Texture = reinterpret_cast<UTexture*>(1);
    EXPECT_TRUE(Emissive->GetTextureParameterValue(FName("Texture"), Texture));
    EXPECT_EQ(Texture, nullptr);

    // A material the game registers in code under a /Game path.
    static FMaterialRegistration Registration([] {
        // The registration is a static local, made once when control first gets here and kept
        // until the program ends. Its path must therefore not clash with one that another test
        // registers.
        FMaterialDefinition D;
        D.Path = FName("/Game/MorvekDemo/LoaderTest/M_LoaderTest");
        D.Parameters = {FMaterialParameterInfo::Scalar("Intensity", 2.0f)};
        return D;
    });
    auto* Game = LoadObject<UMaterialInterface>(nullptr, "/Game/MorvekDemo/LoaderTest/M_LoaderTest.M_LoaderTest");
    ASSERT_NE(Game, nullptr);
    float Intensity = 0.0f;
    EXPECT_TRUE(Game->GetScalarParameterValue(FName("Intensity"), Intensity));
    EXPECT_EQ(Intensity, 2.0f);
    // The package counts as existing although this test writes no file for it; the registration in
    // code is enough.
    EXPECT_TRUE(FPackageName::DoesPackageExist("/Game/MorvekDemo/LoaderTest/M_LoaderTest"));
}

TEST_F(AssetLoaderTest, CodeMeshesWearTheMaterialAndPictureTheyName)
{
    // Declares the texture parameter "BaseTexture", the name under which the checks below look for
    // the mesh's picture.
    static FMaterialRegistration Registration([] {
        FMaterialDefinition D;
        D.Path = FName("/Game/MorvekDemo/LoaderTest/M_MeshLook");
        D.Parameters = {FMaterialParameterInfo::Texture("BaseTexture")};
        return D;
    });
    // Written before any mesh is loaded, since the cases that name this picture need it on disk by
    // then.
    Root.WritePng("LoaderTest/Textures/shell/shell_diff.png", 8, 8);
    // Makes separate mesh data on each call, so setting the two paths for one case can't change a
    // mesh registered by an earlier one.
    auto MakeBox = [](const FString& Material, const FString& Texture) {
        auto Mesh = std::make_shared<FMeshData>(BasicShapes::MakeCube());
        Mesh->MaterialPath = Material;
        Mesh->TexturePath = Texture;
        return Mesh;
    };
    const FString Look = "/Game/MorvekDemo/LoaderTest/M_MeshLook.M_MeshLook";
    const FString Shell = "/Game/MorvekDemo/LoaderTest/Textures/shell/shell_diff.shell_diff";
    // One mesh to register and what it should wear. bOwnMaterial means slot 0 holds something
    // other than the engine's default material; bPicture means its "BaseTexture" gives a texture.
    struct FCase
    {
        const char* Path;
        FString Material, Texture;
        bool bOwnMaterial, bPicture;
    };
    // Named and loading: the material, on an instance holding the picture; a missing picture
    // leaves the bare parent; a missing material the engine's default, picture or not.
    const FCase Cases[] = {{"/Game/LoaderTest/SM_Dressed", Look, Shell, true, true},
                           {"/Game/LoaderTest/SM_Bare", Look, "/Game/MorvekDemo/LoaderTest/Textures/none.none", true, false},
                           {"/Game/LoaderTest/SM_Lost", "/Game/MorvekDemo/LoaderTest/M_None.M_None", Shell, false, false},
                           {"/Game/LoaderTest/SM_Plain", "", "", false, false}};
    // Loaded once and compared by pointer, which works because a path gives one object however
    // often it is asked for.
    auto* Default = LoadObject<UMaterialInterface>(nullptr, "/Engine/EngineMaterials/DefaultMaterial");
    for (const FCase& C : Cases)
    {
        // The mesh data has to be registered before the load, as no file stands behind these
        // paths.
        ASSERT_TRUE(FMeshRegistry::Get().Register(C.Path, MakeBox(C.Material, C.Texture))) << C.Path;
        auto* Mesh = LoadObject<UStaticMesh>(nullptr, C.Path);
        ASSERT_NE(Mesh, nullptr) << C.Path;
        UMaterialInterface* Material = Mesh->GetMaterial(0);
        ASSERT_NE(Material, nullptr) << C.Path;
        // SM_Lost shows the fallback: M_None doesn't load, so slot 0 is the default material
        // itself and the comparison gives false. Its picture file does exist, yet it must not
        // appear on the default.
        EXPECT_EQ(Material != Default, C.bOwnMaterial) << C.Path;
        // The call's result is ignored on purpose. Picture starts as null, so a material without
        // this parameter counts as having no picture.
        UTexture* Picture = nullptr;
        Material->GetTextureParameterValue(FName("BaseTexture"), Picture);
        EXPECT_EQ(Picture != nullptr, C.bPicture) << C.Path;
    }
}

// A code mesh stays through every release. The picture its material wears stays while periods ask
// for the mesh; a period that does not lets it go (no world shows the mesh), and asking for the
// mesh again puts the same picture back on.
TEST_F(AssetLoaderTest, ReleaseKeepsThePictureOfAMeshAskedForAndRedressesItWhenAskedAgain)
{
    static FMaterialRegistration Registration([] {
        FMaterialDefinition D;
        D.Path = FName("/Game/MorvekDemo/LoaderTest/M_KeptLook");
        D.Parameters = {FMaterialParameterInfo::Texture("BaseTexture")};
        return D;
    });
    // The sides differ, so the size checks after a reload would notice width and height being
    // swapped.
    Root.WritePng("LoaderTest/Textures/kept/kept_diff.png", 8, 4);
    auto Box = std::make_shared<FMeshData>(BasicShapes::MakeCube());
    Box->MaterialPath = "/Game/MorvekDemo/LoaderTest/M_KeptLook.M_KeptLook";
    Box->TexturePath = "/Game/MorvekDemo/LoaderTest/Textures/kept/kept_diff.kept_diff";
    ASSERT_TRUE(FMeshRegistry::Get().Register("/Game/LoaderTest/SM_KeptDressed", Box));
    auto* Mesh = LoadObject<UStaticMesh>(nullptr, "/Game/LoaderTest/SM_KeptDressed");
    ASSERT_NE(Mesh, nullptr);
    // Goes through slot 0 on each call instead of keeping a material or texture pointer, because a
    // release may take the picture away and a later load put it back. It uses the raw Mesh
    // pointer, so call it only while the mesh is known to be alive.
    auto Picture = [Mesh] {
        UTexture* Texture = nullptr;
        Mesh->GetMaterial(0)->GetTextureParameterValue(FName("BaseTexture"), Texture);
        return Texture;
    };
    UTexture* Before = Picture();
    ASSERT_NE(Before, nullptr);

    FAssetLoader& Loader = FAssetLoader::Get();
    // A weak pointer doesn't keep the mesh alive, so if it is still valid after a collection,
    // something other than this test is holding the mesh.
    const TWeakObjectPtr<UStaticMesh> KeptMesh(Mesh);
    // One use period: whether the mesh is asked for in it, and whether the picture should still be
    // loaded once the release is over.
    struct FPeriod
    {
        bool bAsk;
        bool bPictureLoaded;   // after the release
    };
    // Asked: all stays. Not asked: the picture goes, the mesh stays. Asked again: dressed again.
    for (const FPeriod P : {FPeriod{true, true}, FPeriod{false, false}, FPeriod{true, true}})
    {
        // Requests made before this call no longer count. Without it, the load at the top of the
        // test or the previous round's lookups could keep the picture in the period that doesn't
        // ask.
        Loader.BeginUsePeriod();
        if (P.bAsk)
            ASSERT_EQ(LoadObject<UStaticMesh>(nullptr, "/Game/LoaderTest/SM_KeptDressed"), Mesh);
        // The release lets go of what the period didn't ask for and the collection then destroys
        // it, so the checks on what is gone have to come after both.
        Loader.ReleaseUnusedFileAssets();
        CollectGarbage();
        const char* Period = P.bAsk ? "asked" : "not asked";
        ASSERT_TRUE(KeptMesh.IsValid()) << Period;
        // Looks the picture up without loading it, so it can't bring back what the release
        // dropped. A lookup also counts as a use, which does no harm here since the release is
        // already done.
        EXPECT_EQ(Loader.FindLoadedAsset(Box->TexturePath) != nullptr, P.bPictureLoaded) << Period;
        if (!P.bPictureLoaded)
            continue;
        auto* Worn = Cast<UTexture2D>(Picture());
        ASSERT_NE(Worn, nullptr) << Period;
        // The material has to wear the very texture the loader now lists, not one left over from
        // before the release.
        EXPECT_EQ(Worn, Loader.FindLoadedAsset(Box->TexturePath)) << Period;
        EXPECT_EQ(Worn->GetSizeX(), 8) << Period;
        EXPECT_EQ(Worn->GetSizeY(), 4) << Period;
        // The object alone isn't enough: its handle must also name a live entry in the texture
        // registry.
        EXPECT_TRUE(FTextureRegistry::Get().IsValid(Worn->GetTextureHandle())) << Period;
    }
}

// A mesh its builder makes again goes in a release once a period has not asked for it, its data
// with it, and loads (built anew) when next asked for; while asked for it stays the one mesh.
TEST_F(AssetLoaderTest, ReleaseDropsABuiltMeshNotAskedForAndBuildsItAgainWhenAsked)
{
    const char* Path = "/Game/LoaderTest/SM_BuiltLate.SM_BuiltLate";
    // Counts the builder's runs, which tells a mesh that was built anew from one that was simply
    // found again.
    int32 Builds = 0;
    FMeshRegistry::Get().RegisterBuilder(Path, [&Builds] {
        ++Builds;
        return std::make_shared<FMeshData>(BasicShapes::MakeCube());
    });
    FAssetLoader& Loader = FAssetLoader::Get();
    // Held weakly, like the mesh data below, so that the test itself doesn't stop the release from
    // dropping them.
    TWeakObjectPtr<UStaticMesh> Mesh(LoadObject<UStaticMesh>(nullptr, Path));
    ASSERT_TRUE(Mesh.IsValid());
    std::weak_ptr<const FMeshData> Data = Mesh->GetMeshData();
    struct FPeriod
    {
        bool bAsk;
        // A running total since the start of the test, not a count for this period.
        int32 Builds;   // after the period's asking and release
    };
    // The load before the loop is build 1. Period one asks and finds that mesh, so the total stays
    // 1; period two doesn't ask, and the mesh goes without a build; period three has to build
    // again, making 2; period four finds that mesh, still 2.
    for (const FPeriod P : {FPeriod{true, 1}, FPeriod{false, 1}, FPeriod{true, 2}, FPeriod{true, 2}})
    {
        Loader.BeginUsePeriod();
        // The load has to fall between the start of the period and the release, or it wouldn't
        // protect the mesh.
        UStaticMesh* Asked = P.bAsk ? LoadObject<UStaticMesh>(nullptr, Path) : nullptr;
        Loader.ReleaseUnusedFileAssets();
        CollectGarbage();
        const char* Period = P.bAsk ? "asked" : "not asked";
        EXPECT_EQ(Builds, P.Builds) << Period;
        if (!P.bAsk)
        {
            // The object, the loader's entry and the vertex data are checked one by one, because
            // any of them could outlive the others if something still held it.
            EXPECT_FALSE(Mesh.IsValid()) << Period;
            EXPECT_EQ(Loader.FindLoadedAsset(Path), nullptr) << Period;
            EXPECT_TRUE(Data.expired()) << "the dropped mesh's data is still held";
            continue;
        }
        ASSERT_NE(Asked, nullptr) << Period;
        EXPECT_EQ(Loader.FindLoadedAsset(Path), Asked) << Period;
        ASSERT_NE(Asked->GetMeshData(), nullptr) << Period;
        EXPECT_EQ(Asked->GetMeshData()->Positions.size(), BasicShapes::MakeCube().Positions.size()) << Period;
        // Period three makes a new mesh, so both weak references move on to the current one.
        // Otherwise a later period that doesn't ask would be checking a mesh long gone.
        Mesh = Asked;
        Data = Asked->GetMeshData();
    }
}

TEST_F(AssetLoaderTest, PictureLoadsAsTextureOfItsSize)
{
    Root.WritePng("LoaderTest/Textures/wood/wood_diff.png", 16, 8);
    auto* Texture = LoadObject<UTexture2D>(nullptr, "/Game/MorvekDemo/LoaderTest/Textures/wood/wood_diff.wood_diff");
    ASSERT_NE(Texture, nullptr);
    EXPECT_EQ(Texture->GetSizeX(), 16);
    EXPECT_EQ(Texture->GetSizeY(), 8);
    // The sizes are 16x8, 8x4, 4x2, 2x1 and 1x1: each side halves and stops at 1, which makes five
    // levels.
    EXPECT_EQ(Texture->GetNumMips(), 5);   // 16x8 down to 1x1
    EXPECT_TRUE(Texture->SRGB);
    EXPECT_EQ(Texture->GetPlatformData(), nullptr);   // assets keep no CPU copy
    ASSERT_TRUE(FTextureRegistry::Get().IsValid(Texture->GetTextureHandle()));
    FTextureDesc Desc;
    // Reads the registry's own description, so the texture object and the resource behind its
    // handle are shown to agree on width and mip count.
    ASSERT_TRUE(FTextureRegistry::Get().GetDesc(Texture->GetTextureHandle(), Desc));
    EXPECT_EQ(Desc.Width, 16);
    EXPECT_EQ(Desc.Filter, ETextureFilter::Trilinear);
    EXPECT_EQ(FTextureRegistry::Get().GetNumMips(Texture->GetTextureHandle()), 5);
    // The texture is also a UTexture, which is how most callers ask for it.
    EXPECT_EQ(LoadObject<UTexture>(nullptr, "/Game/MorvekDemo/LoaderTest/Textures/wood/wood_diff"), Texture);
}

TEST_F(AssetLoaderTest, WavLoadsAsSoundOfItsDuration)
{
    // 12000 frames at 8000 per second last 1.5 seconds, the duration expected below.
    Root.WriteWav("LoaderTest/Audio/Music/music_test.wav", 12000, 8000);
    // Asked for by the base class, and the object that comes back is still a USoundWave.
    auto* Sound = LoadObject<USoundBase>(nullptr, "/Game/MorvekDemo/LoaderTest/Audio/Music/music_test.music_test");
    ASSERT_NE(Sound, nullptr);
    EXPECT_TRUE(Sound->IsA<USoundWave>());
    EXPECT_FLOAT_EQ(Sound->GetDuration(), 1.5f);
    ASSERT_NE(Sound->GetSoundData(), nullptr);
    EXPECT_EQ(Sound->GetSoundData()->SampleRate, 8000);
}

TEST_F(AssetLoaderTest, MissingAssetsLoadNullWithOneWarningPerPath)
{
    // The recorder has to be in place before the first miss, because a path warns only once and
    // that warning would otherwise go uncounted.
    AssetsTest::FLogRecorder Log("LogAssets");
    EXPECT_EQ(LoadObject<UObject>(nullptr, "/Game/MorvekDemo/LoaderTest/Nothing/here"), nullptr);
    EXPECT_EQ(LoadObject<UObject>(nullptr, "/Game/MorvekDemo/LoaderTest/Nothing/here.here"), nullptr);
    EXPECT_EQ(LoadObject<UObject>(nullptr, "/Game/MorvekDemo/LoaderTest/Nothing/HERE"), nullptr);
    // The three requests differ only in the object name and in case, so they are one path and
    // share a single warning. The next path is new and brings the count to 2.
    EXPECT_EQ(Log.Warnings.size(), 1u);
    EXPECT_EQ(LoadObject<UObject>(nullptr, "/Game/MorvekDemo/LoaderTest/Nothing/else"), nullptr);
    EXPECT_EQ(Log.Warnings.size(), 2u);
    // Quiet loads say nothing.
    EXPECT_EQ(LoadObject<UObject>(nullptr, "/Game/MorvekDemo/LoaderTest/Nothing/quiet", nullptr, LOAD_NoWarn), nullptr);
    // A path that climbs with ".." and a null path both have to give null without a crash. The
    // cast gives the null a character pointer type for the call.
    EXPECT_EQ(LoadObject<UObject>(nullptr, "/Game/MorvekDemo/../../etc/passwd", nullptr, LOAD_Quiet), nullptr);
    EXPECT_EQ(LoadObject<UObject>(nullptr, (const TCHAR*)nullptr, nullptr, LOAD_Quiet), nullptr);
    // Still 2: none of the three quiet requests added a warning.
    EXPECT_EQ(Log.Warnings.size(), 2u);
    EXPECT_FALSE(FPackageName::DoesPackageExist("/Game/MorvekDemo/LoaderTest/Nothing/here"));
}

TEST_F(AssetLoaderTest, FileAddedAfterAMissLoadsLater)
{
    const char* Path = "/Game/MorvekDemo/LoaderTest/Late/late_pic";
    // Misses on purpose before the file is written. The loader must not remember this as final, or
    // the load below would fail although the picture is there by then.
    EXPECT_EQ(LoadObject<UTexture2D>(nullptr, Path, nullptr, LOAD_NoWarn), nullptr);
    Root.WritePng("LoaderTest/Late/late_pic.png", 2, 2);
    EXPECT_NE(LoadObject<UTexture2D>(nullptr, Path), nullptr);
}

TEST_F(AssetLoaderTest, AssetOfAnotherClassLoadsNull)
{
    Root.WritePng("LoaderTest/Mixed/pic.png", 4, 4);
    // A PNG asked for as a sound, then a material asked for as a mesh: the paths are good but the
    // class is wrong, so the result is null and not a pointer of the wrong type.
    EXPECT_EQ(LoadObject<USoundBase>(nullptr, "/Game/MorvekDemo/LoaderTest/Mixed/pic", nullptr, LOAD_NoWarn), nullptr);
    EXPECT_EQ(LoadObject<UStaticMesh>(nullptr, "/Engine/BasicShapes/BasicShapeMaterial", nullptr, LOAD_NoWarn), nullptr);
    // The asset itself stays loaded under its own class.
    EXPECT_NE(LoadObject<UTexture2D>(nullptr, "/Game/MorvekDemo/LoaderTest/Mixed/pic"), nullptr);
}

TEST_F(AssetLoaderTest, UndecodableFileLoadsNull)
{
    // The extension is enough for the file to be found, so these loads get as far as decoding.
    // Failure there has to give null, like a missing file.
    Root.WriteText("LoaderTest/Broken/bad.png", "not a picture");
    Root.WriteText("LoaderTest/Broken/bad_sound.wav", "not a sound");
    EXPECT_EQ(LoadObject<UTexture2D>(nullptr, "/Game/MorvekDemo/LoaderTest/Broken/bad", nullptr, LOAD_NoWarn), nullptr);
    EXPECT_EQ(LoadObject<USoundWave>(nullptr, "/Game/MorvekDemo/LoaderTest/Broken/bad_sound", nullptr, LOAD_NoWarn), nullptr);
}

TEST_F(AssetLoaderTest, ObjectFinderAtConstruction)
{
    // The finder does its load in the constructor, so Succeeded and Object can be read at once.
    ConstructorHelpers::FObjectFinder<UStaticMesh> Sphere(TEXT("/Engine/BasicShapes/Sphere.Sphere"));
    EXPECT_TRUE(Sphere.Succeeded());
    EXPECT_EQ(Sphere.Object->GetName(), "Sphere");
    ConstructorHelpers::FObjectFinder<UMaterialInterface> Missing(TEXT("/Game/MorvekDemo/LoaderTest/M_Missing.M_Missing"));
    EXPECT_FALSE(Missing.Succeeded());
    EXPECT_EQ(Missing.Object, nullptr);
}

TEST_F(AssetLoaderTest, SoftPathsResolveAndLoad)
{
    Root.WriteWav("LoaderTest/Soft/soft_sound.wav", 800);
    FSoftObjectPath Path("/Game/MorvekDemo/LoaderTest/Soft/soft_sound");
    ASSERT_TRUE(Path.IsValid());
    // The object name left out above is filled in from the last part of the package path.
    EXPECT_EQ(Path.ToString(), "/Game/MorvekDemo/LoaderTest/Soft/soft_sound.soft_sound");
    EXPECT_EQ(Path.GetLongPackageName(), "/Game/MorvekDemo/LoaderTest/Soft/soft_sound");
    EXPECT_EQ(Path.GetAssetName(), "soft_sound");
    // ResolveObject only looks for an object already loaded, while TryLoad may load it. Before the
    // load the path is valid and still resolves to null.
    EXPECT_EQ(Path.ResolveObject(), nullptr);   // not loaded yet
    UObject* Loaded = Path.TryLoad();
    ASSERT_NE(Loaded, nullptr);
    EXPECT_EQ(Path.ResolveObject(), Loaded);
    // A path made from the loaded object equals the one it was loaded by, and so does one spelled
    // in another case.
    EXPECT_EQ(FSoftObjectPath(Loaded), Path);
    EXPECT_EQ(FSoftObjectPath("/game/morvekdemo/loadertest/soft/SOFT_SOUND.soft_sound"), Path);

    TSoftObjectPtr<USoundWave> Typed(Path);
    EXPECT_EQ(Typed.Get(), Loaded);
    // The path leads to a sound, so loading it as a texture gives null. The pointer still holds
    // its path, and IsNull is about the path, not about whether a load worked.
    TSoftObjectPtr<UTexture2D> Wrong(Path);
    EXPECT_EQ(Wrong.LoadSynchronous(), nullptr);
    EXPECT_FALSE(Wrong.IsNull());

    // A space isn't allowed in a path, so the constructor leaves the soft path null and TryLoad
    // has nothing to load.
    FSoftObjectPath Bad("/Game/With Space/X");
    EXPECT_TRUE(Bad.IsNull());
    EXPECT_EQ(Bad.TryLoad(), nullptr);
}

TEST_F(AssetLoaderTest, PackageExistenceWithoutLoading)
{
    Root.WriteWav("LoaderTest/Exists/vo_line_1.wav", 80);
    EXPECT_TRUE(FPackageName::DoesPackageExist("/Game/MorvekDemo/LoaderTest/Exists/vo_line_1"));
    EXPECT_TRUE(FPackageName::DoesPackageExist("/Game/MorvekDemo/LoaderTest/Exists/vo_line_1.vo_line_1"));
    EXPECT_TRUE(FPackageName::DoesPackageExist("/Game/MorvekDemo/loadertest/exists/VO_LINE_1"));
    // None of the existence checks above may have loaded the sound as a side effect.
    EXPECT_EQ(FAssetLoader::Get().FindLoadedAsset("/Game/MorvekDemo/LoaderTest/Exists/vo_line_1"), nullptr);
    EXPECT_FALSE(FPackageName::DoesPackageExist("/Game/MorvekDemo/LoaderTest/Exists/vo_line_2"));
    // Engine shapes exist by their known names and not by folder: Cone is one of them, Torus
    // isn't.
    EXPECT_TRUE(FPackageName::DoesPackageExist("/Engine/BasicShapes/Cone"));
    EXPECT_FALSE(FPackageName::DoesPackageExist("/Engine/BasicShapes/Torus"));
    EXPECT_FALSE(FPackageName::DoesPackageExist("/Game/MorvekDemo/../LoaderTest"));

    // Checked before registering, so the true answer below can only come from RegisterMapPackage.
    EXPECT_FALSE(FPackageName::DoesPackageExist("/Game/MorvekDemo/LoaderTest/Maps/M_Test"));
    FAssetLoader::Get().RegisterMapPackage("/Game/MorvekDemo/LoaderTest/Maps/M_Test");
    EXPECT_TRUE(FPackageName::DoesPackageExist("/Game/MorvekDemo/LoaderTest/Maps/M_Test"));
    // A map package exists by name but has no asset object behind it, so existing doesn't promise
    // that a load succeeds.
    EXPECT_EQ(LoadObject<UObject>(nullptr, "/Game/MorvekDemo/LoaderTest/Maps/M_Test", nullptr, LOAD_NoWarn), nullptr);
}

TEST_F(AssetLoaderTest, LoadedAssetsAreListedWithTheirClass)
{
    Root.WritePng("LoaderTest/Listed/listed_pic.png", 2, 2);
    ASSERT_NE(LoadObject<UTexture2D>(nullptr, "/Game/MorvekDemo/LoaderTest/Listed/listed_pic"), nullptr);
    ASSERT_NE(LoadObject<UStaticMesh>(nullptr, "/Engine/BasicShapes/Cube"), nullptr);
    // The list may also hold assets loaded by earlier tests, so the entries are searched for by
    // package and its length isn't checked.
    std::vector<FAssetData> Assets;
    FAssetLoader::Get().GetLoadedAssets(Assets);
    auto Find = [&Assets](const char* Package) {
        return std::find_if(Assets.begin(), Assets.end(), [Package](const FAssetData& A) { return A.PackageName == FName(Package); });
    };
    const auto Pic = Find("/Game/MorvekDemo/LoaderTest/Listed/listed_pic");
    // Has to be fatal, as the iterator is dereferenced on the next line.
    ASSERT_NE(Pic, Assets.end());
    EXPECT_EQ(Pic->AssetClass, FName("Texture2D"));
    EXPECT_EQ(Pic->AssetName, FName("listed_pic"));
    EXPECT_EQ(Pic->GetClass(), UTexture2D::StaticClass());
    EXPECT_EQ(Pic->GetObjectPathString(), "/Game/MorvekDemo/LoaderTest/Listed/listed_pic.listed_pic");
    const auto Cube = Find("/Engine/BasicShapes/Cube");
    ASSERT_NE(Cube, Assets.end());
    EXPECT_EQ(Cube->AssetClass, FName("StaticMesh"));
    // The whole list has to be in order of object path, ignoring case. The comparison is strict
    // (below 0), as std::is_sorted requires.
    EXPECT_TRUE(std::is_sorted(Assets.begin(), Assets.end(), [](const FAssetData& A, const FAssetData& B) {
        return Str::CompareIgnoreCase(A.GetObjectPathString(), B.GetObjectPathString()) < 0;
    }));
}
}

namespace
{
// A map load's release: pictures asked for in the new period stay, the others and their textures
// go and load again on request; materials built in code stay whatever was asked.
TEST_F(AssetLoaderTest, ReleaseKeepsWhatTheNewPeriodAskedForAndReloadsTheRest)
{
    Root.WritePng("LoaderTest/Release/kept.png", 4, 4);
    Root.WritePng("LoaderTest/Release/dropped.png", 4, 4);
    const char* KeptPath = "/Game/MorvekDemo/LoaderTest/Release/kept";
    const char* DroppedPath = "/Game/MorvekDemo/LoaderTest/Release/dropped";
    FAssetLoader& Loader = FAssetLoader::Get();
    auto* Kept = LoadObject<UTexture2D>(nullptr, KeptPath);
    auto* Dropped = LoadObject<UTexture2D>(nullptr, DroppedPath);
    auto* Material = Loader.LoadAsset("/Engine/EngineMaterials/DefaultMaterial");
    ASSERT_TRUE(Kept && Dropped && Material);
    // The handle is copied while the texture object is still alive; after the collection Dropped
    // must not be dereferenced.
    const FTextureHandle DroppedTexture = Dropped->GetTextureHandle();

    Loader.BeginUsePeriod();
    // This lookup is the only request for the kept picture in the new period, so finding a loaded
    // asset counts as asking for it just as a load does.
    ASSERT_EQ(Loader.FindLoadedAsset(KeptPath), Kept);
    // At least 1 for the dropped picture. An exact count would depend on which file assets earlier
    // tests left loaded.
    EXPECT_GE(Loader.ReleaseUnusedFileAssets(), 1);
    CollectGarbage();
    EXPECT_EQ(Loader.FindLoadedAsset(KeptPath), Kept);
    EXPECT_EQ(Loader.FindLoadedAsset(DroppedPath), nullptr);
    EXPECT_FALSE(FTextureRegistry::Get().IsValid(DroppedTexture));
    EXPECT_EQ(Loader.FindLoadedAsset("/Engine/EngineMaterials/DefaultMaterial"), Material);
    // Again may be a different object from Dropped, so it is checked through its own handle and
    // not against the old pointer.
    auto* Again = LoadObject<UTexture2D>(nullptr, DroppedPath);
    ASSERT_NE(Again, nullptr);
    EXPECT_TRUE(FTextureRegistry::Get().IsValid(Again->GetTextureHandle()));
}

// Sounds in a release: one still playing keeps its wave (a component can start it again), one
// kept loaded stays, the rest go and load again on request; a playing sound goes once it ends.
TEST_F(AssetLoaderTest, ReleaseKeepsPlayingAndKeptSoundsAndReloadsTheRest)
{
    Root.WriteWav("LoaderTest/ReleaseSound/playing.wav", 800);
    Root.WriteWav("LoaderTest/ReleaseSound/kept.wav", 800);
    Root.WriteWav("LoaderTest/ReleaseSound/idle.wav", 800);
    const char* PlayingPath = "/Game/MorvekDemo/LoaderTest/ReleaseSound/playing";
    const char* KeptPath = "/Game/MorvekDemo/LoaderTest/ReleaseSound/kept";
    const char* IdlePath = "/Game/MorvekDemo/LoaderTest/ReleaseSound/idle";
    FAssetLoader& Loader = FAssetLoader::Get();
    auto* Playing = LoadObject<USoundWave>(nullptr, PlayingPath);
    auto* Kept = LoadObject<USoundWave>(nullptr, KeptPath);
    auto* Idle = LoadObject<USoundWave>(nullptr, IdlePath);
    ASSERT_TRUE(Playing && Kept && Idle);
    // Only a loaded asset can be kept: KeepLoaded returns false for a path that isn't loaded and
    // doesn't load it.
    EXPECT_TRUE(Loader.KeepLoaded(KeptPath));
    EXPECT_FALSE(Loader.KeepLoaded("/Game/MorvekDemo/LoaderTest/ReleaseSound/never_loaded"));
    FAudioDevice Device{CreateNullAudioBackend()};
    FAudioPlayParams Loop;
    // Looping, so the short 800-frame sound can't run out by itself before the release is checked.
    Loop.bLooping = true;
    // The device is given the sound data, not the wave object. The release still has to see that
    // the data is in use and keep the wave it belongs to.
    const FAudioVoiceHandle Voice = Device.Play(Playing->GetSoundData(), Loop);
    ASSERT_TRUE(Device.IsPlaying(Voice));

    // Nothing is asked for between here and the release, so the playing and the kept sound stay
    // for their own reasons and not because of a request.
    Loader.BeginUsePeriod();
    EXPECT_GE(Loader.ReleaseUnusedFileAssets(), 1);
    CollectGarbage();
    EXPECT_EQ(Loader.FindLoadedAsset(PlayingPath), Playing);
    EXPECT_EQ(Loader.FindLoadedAsset(KeptPath), Kept);
    EXPECT_EQ(Loader.FindLoadedAsset(IdlePath), nullptr);
    // Moves the device on after the release, to show that the voice still plays from its data.
    Device.Update(0.1);
    EXPECT_TRUE(Device.IsPlaying(Voice));
    auto* Again = LoadObject<USoundWave>(nullptr, IdlePath);
    ASSERT_NE(Again, nullptr);
    ASSERT_NE(Again->GetSoundData(), nullptr);
    EXPECT_EQ(Again->GetSoundData()->GetNumFrames(), 800);

    // The voice has to end before the next release. The update after Stop gives the device a step
    // in which to finish with it.
    Device.Stop(Voice);
    Device.Update(0.1);
    // The lookups and the reload above belong to the earlier period. Without a new one they would
    // still count as uses and hold the sounds in place.
    Loader.BeginUsePeriod();
    EXPECT_GE(Loader.ReleaseUnusedFileAssets(), 2);   // the ended sound and the reloaded one
    CollectGarbage();
    EXPECT_EQ(Loader.FindLoadedAsset(PlayingPath), nullptr);
    // KeepLoaded was called once, before both periods, and still holds although this period didn't
    // ask for the sound.
    EXPECT_EQ(Loader.FindLoadedAsset(KeptPath), Kept);
}
}
