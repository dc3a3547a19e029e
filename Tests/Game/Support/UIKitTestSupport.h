#pragma once
// Shared by the UI kit's tests: a flow to own a kit, a scratch content root for pictures written
// by the test, the build's generated kit, and the boxes a paint put on an element list.

#include "Support/MorvekFlowTestFixture.h"

#include "UIKit/MorvekUIKit.h"

#include "Assets/AssetPaths.h"
#include "Core/FileHelper.h"
#include "Image/Image.h"
#include "Image/ImageLoader.h"
#include "Slate/SlateDrawElement.h"
#include "Slate/SlateWindowElementList.h"

#include <algorithm>
#include <filesystem>
#include <memory>

// The build's generated Content (the shipped kit) as a content root.
inline void AddGeneratedContentRoot()
{
    FAssetPaths::AddContentRoot(MORVEK_GENERATED_CONTENT_DIR);
}

// A flow with a scratch content root (Scratch) searched after the project's and the build's.
class FUIKitTest : public FMorvekFlowTest
{
protected:
    void SetUp() override
    {
        FMorvekFlowTest::SetUp();
        Scratch = Root + "/Content";
        std::filesystem::create_directories(Scratch + "/UI/kit");
        AddGeneratedContentRoot();
        FAssetPaths::AddContentRoot(Scratch);
        Start("?Scene=Title");
    }
    void TearDown() override
    {
        Kit.reset();
        FAssetPaths::RemoveContentRoot(Scratch);
        FMorvekFlowTest::TearDown();
    }

    FMorvekUIKit& MakeKit()
    {
        UMorvekFlowSubsystem* Owner = Flow;
        Kit = std::make_unique<FMorvekUIKit>(Owner, [Owner](FName Name, UTexture2D* Texture) { Owner->RetainKitImage(Name, Texture); });
        return *Kit;
    }
    // Writes UI/<Relative> under the scratch root.
    void WritePicture(const FString& Relative, const FImage& Image) const
    {
        const std::filesystem::path Path = std::filesystem::path(Scratch) / "UI" / Relative;
        std::filesystem::create_directories(Path.parent_path());
        ASSERT_TRUE(FImageLoader::WritePNG(Path.string(), Image));
    }
    void WriteText(const FString& Relative, const FString& Text) const
    {
        const std::filesystem::path Path = std::filesystem::path(Scratch) / "UI" / Relative;
        std::filesystem::create_directories(Path.parent_path());
        ASSERT_TRUE(FFileHelper::SaveStringToFile(Text, Path.string()));
    }

    FString Scratch;
    std::unique_ptr<FMorvekUIKit> Kit;
};

// Window-pixel bounds of one element.
struct FElementBox
{
    FVector2f Min{1e9f, 1e9f};
    FVector2f Max{-1e9f, -1e9f};
    [[nodiscard]] FVector2f Size() const { return Max - Min; }
};

inline FElementBox BoxOf(const FSlateDrawElement& E)
{
    FElementBox B;
    for (const FOverlayVertex& V : E.GetVertices())
    {
        B.Min = B.Min.ComponentMin(V.Position);
        B.Max = B.Max.ComponentMax(V.Position);
    }
    return B;
}
