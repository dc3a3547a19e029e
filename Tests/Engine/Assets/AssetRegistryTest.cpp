/*
 * Checks how the asset registry answers folder and object-path queries, using temporary content
 * roots filled with small files plus one material registered in code. The listing test flattens
 * the answers into strings, so that order, duplicates and classes are compared in one step, then
 * repeats the query with another spelling, recursively, and with paths that must fail. The roots
 * are locals, so their files stay findable until the test ends.
 */
#include "Assets/AssetRegistry.h"

#include "AssetsTestUtils.h"
#include "Render/MaterialDefinition.h"
#include "Render/MaterialRegistry.h"

#include <gtest/gtest.h>

namespace
{
std::vector<FString> Packages(const std::vector<FAssetData>& Assets)
{
    std::vector<FString> Out;
    for (const FAssetData& A : Assets)
        Out.push_back(A.PackageName.ToString() + " " + A.AssetClass.ToString());
    return Out;
}

// Registered while the program's globals are built, so the material is known before a test runs.
// It sits in the folder the listing test fills with files, which makes one query return both kinds
// of source.
const FMaterialRegistration ListedMaterial([] {
    FMaterialDefinition D;
    D.Path = FName("/Game/MorvekDemo/RegistryTest/Voice/M_Listed");
    return D;
});

TEST(AssetRegistry, ListsTheDirectChildrenOfAFolder)
{
    AssetsTest::FTempContentRoot Root("registry");
    // Added second, so its vo_b_1 repeats a name that Root already gave, while vo_c_2 comes from
    // here alone.
    AssetsTest::FTempContentRoot Generated("registry_gen");
    Root.WriteWav("RegistryTest/Voice/vo_b_1.wav", 10);
    Root.WriteWav("RegistryTest/Voice/vo_a_0.ogg", 10);   // listed by name; not decoded
    Root.WritePng("RegistryTest/Voice/Deeper/vo_deep.png", 1, 1);
    Root.WriteText("RegistryTest/Voice/readme.txt", "x");
    // A sound extension is not enough: with a space in its name this file must stay out of the
    // list.
    Root.WriteText("RegistryTest/Voice/bad name.wav", "x");
    Generated.WriteWav("RegistryTest/Voice/vo_c_2.wav", 10);
    Generated.WriteWav("RegistryTest/Voice/vo_b_1.wav", 10);   // already in the first root

    std::vector<FAssetData> Assets;
    ASSERT_TRUE(IAssetRegistry::Get().GetAssetsByPath(FName("/Game/MorvekDemo/RegistryTest/Voice"), Assets));
    EXPECT_EQ(Packages(Assets), (std::vector<FString>{
                                    "/Game/MorvekDemo/RegistryTest/Voice/M_Listed Material",
                                    "/Game/MorvekDemo/RegistryTest/Voice/vo_a_0 SoundWave",
                                    "/Game/MorvekDemo/RegistryTest/Voice/vo_b_1 SoundWave",
                                    "/Game/MorvekDemo/RegistryTest/Voice/vo_c_2 SoundWave",
                                }));
    // The comparison above is non-fatal, so this stops the test before Assets[1] is read from an
    // empty list.
    ASSERT_FALSE(Assets.empty());
    EXPECT_EQ(Assets[1].AssetName, FName("vo_a_0"));
    EXPECT_EQ(Assets[1].PackagePath, FName("/Game/MorvekDemo/RegistryTest/Voice"));
    EXPECT_EQ(Assets[1].GetObjectPathString(), "/Game/MorvekDemo/RegistryTest/Voice/vo_a_0.vo_a_0");

    // Appends; a trailing slash and other letter case name the same folder.
    ASSERT_TRUE(IAssetRegistry::Get().GetAssetsByPath(FName("/game/morvekdemo/registrytest/voice/"), Assets));
    // The four earlier entries are still there and the same four come again: 4 + 4 = 8.
    EXPECT_EQ(Assets.size(), 8u);

    Assets.clear();
    ASSERT_TRUE(IAssetRegistry::Get().GetAssetsByPath(FName("/Game/MorvekDemo/RegistryTest"), Assets, true));
    // The four entries of Voice plus vo_deep from its subfolder.
    EXPECT_EQ(Assets.size(), 5u);
    const std::vector<FString> Recursive = Packages(Assets);
    EXPECT_NE(std::find(Recursive.begin(), Recursive.end(), "/Game/MorvekDemo/RegistryTest/Voice/Deeper/vo_deep Texture2D"),
              Recursive.end());

    Assets.clear();
    // A well-formed folder that does not exist succeeds with an empty list; a path that climbs
    // out, or lies under no content name, fails and adds nothing.
    EXPECT_TRUE(IAssetRegistry::Get().GetAssetsByPath(FName("/Game/MorvekDemo/RegistryTest/Nowhere"), Assets));
    EXPECT_TRUE(Assets.empty());
    EXPECT_FALSE(IAssetRegistry::Get().GetAssetsByPath(FName("/Game/MorvekDemo/../.."), Assets));
    EXPECT_FALSE(IAssetRegistry::Get().GetAssetsByPath(FName("/etc"), Assets));
    EXPECT_TRUE(Assets.empty());
}

TEST(AssetRegistry, EngineFoldersListTheAssetsBuiltInCode)
{
    std::vector<FAssetData> Assets;
    ASSERT_TRUE(IAssetRegistry::Get().GetAssetsByPath(FName("/Engine/BasicShapes"), Assets));
    EXPECT_EQ(Packages(Assets), (std::vector<FString>{
                                    "/Engine/BasicShapes/BasicShapeMaterial Material",
                                    "/Engine/BasicShapes/Cone StaticMesh",
                                    "/Engine/BasicShapes/Cube StaticMesh",
                                    "/Engine/BasicShapes/Cylinder StaticMesh",
                                    "/Engine/BasicShapes/Plane StaticMesh",
                                    "/Engine/BasicShapes/Sphere StaticMesh",
                                }));
}

TEST(AssetRegistry, AssetByObjectPathWithoutLoading)
{
    AssetsTest::FTempContentRoot Root("registry_one");
    Root.WritePng("RegistryOne/one.png", 1, 1);
    const FAssetData Data = IAssetRegistry::Get().GetAssetByObjectPath("/Game/MorvekDemo/RegistryOne/one.one");
    ASSERT_TRUE(Data.IsValid());
    EXPECT_EQ(Data.AssetClass, FName("Texture2D"));
    // An unknown asset gives back an invalid record, so callers test IsValid before using it.
    EXPECT_FALSE(IAssetRegistry::Get().GetAssetByObjectPath("/Game/MorvekDemo/RegistryOne/two").IsValid());
    ASSERT_NE(Data.GetAsset(), nullptr);
}
}
