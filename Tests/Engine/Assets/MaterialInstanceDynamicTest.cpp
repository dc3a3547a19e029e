/*
 * Checks that a dynamic material instance keeps its own parameter values over those of its parent,
 * and that the game-side objects and the render-side instance agree on them. A material registered
 * in code supplies four declared parameters; the fixture loads it and the tests create instances
 * from it under a common owner. Reads go from the instance to its parent and end at the material's
 * defaults, while writes stay in the instance they were made on. Textures are followed twice, as
 * objects and as the handles the render instance hands out.
 */
#include "Assets/MaterialInstanceDynamic.h"

#include "Assets/LoadObject.h"
#include "Assets/Material.h"
#include "Assets/Package.h"
#include "Assets/Texture2D.h"
#include "Object/Class.h"
#include "Render/MaterialDefinition.h"
#include "Render/MaterialInstance.h"
#include "Render/MaterialRegistry.h"

#include <gtest/gtest.h>

namespace
{
// Runs before the tests, so that LoadObject in SetUp can find the material by this path without a
// file.
const FMaterialRegistration PanelRegistration([] {
    FMaterialDefinition D;
    D.Path = FName("/Game/MorvekDemo/MidTest/M_Panel");
    // The order matters: BaseTexture is the first texture declared, and a test expects it as the
    // first texture parameter name.
    D.Parameters = {FMaterialParameterInfo::Texture("BaseTexture"), FMaterialParameterInfo::Texture("Mask"),
                    FMaterialParameterInfo::Scalar("Glow", 0.5f),
                    FMaterialParameterInfo::Vector("Tint", FLinearColor(1.0f, 1.0f, 1.0f, 1.0f))};
    return D;
});

// Gives each test a fresh owner package and the shared parent material. What a test creates under
// Owner goes away with it, so the tests need no clean-up of their own.
class MaterialInstanceDynamicTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Made before the ASSERT below, because googletest runs TearDown even after a fatal
        // failure in SetUp, and TearDown uses Owner.
        Owner = NewObject<UPackage>();
        Panel = LoadObject<UMaterial>(nullptr, "/Game/MorvekDemo/MidTest/M_Panel");
        ASSERT_NE(Panel, nullptr);
    }
    void TearDown() override
    {
        // Marking comes first, so that the collection that follows finds the package and what it
        // owns ready to be freed.
        Owner->MarkAsGarbage();
        CollectGarbage();
    }

    // Returns a texture that already has a valid render handle, thanks to UpdateResource. A test
    // that needs a texture without one has to call CreateTransient itself.
    UTexture2D* MakeTexture(int32 Size = 4)
    {
        UTexture2D* T = UTexture2D::CreateTransient(Size, Size, PF_B8G8R8A8, NAME_None, Owner);
        T->UpdateResource();
        return T;
    }

    UObject* Owner = nullptr;
    // Not created under Owner, so it outlives the test's objects; tests must leave its values
    // alone, since later tests load the same path.
    UMaterial* Panel = nullptr;
};
}

TEST_F(MaterialInstanceDynamicTest, ParametersSetAndReadBack)
{
    UMaterialInstanceDynamic* Mid = UMaterialInstanceDynamic::Create(Panel, Owner);
    ASSERT_NE(Mid, nullptr);
    EXPECT_EQ(Mid->GetOuter(), Owner);
    EXPECT_EQ(Mid->GetParent(), Panel);
    EXPECT_EQ(Mid->GetBaseMaterial(), Panel);

    float Glow = 0.0f;
    EXPECT_TRUE(Mid->GetScalarParameterValue(FName("Glow"), Glow));
    EXPECT_EQ(Glow, 0.5f);   // the definition's default
    // Written in lower case and read back as Glow: parameter names ignore letter case.
    Mid->SetScalarParameterValue(FName("glow"), 2.0f);
    EXPECT_TRUE(Mid->GetScalarParameterValue(FName("Glow"), Glow));
    EXPECT_EQ(Glow, 2.0f);
    Mid->SetVectorParameterValue(FName("Tint"), FLinearColor(0.1f, 0.2f, 0.3f, 1.0f));
    FLinearColor Tint;
    EXPECT_TRUE(Mid->GetVectorParameterValue(FName("Tint"), Tint));
    EXPECT_EQ(Tint.G, 0.2f);

    // Parameters the material does not declare are ignored.
    Mid->SetScalarParameterValue(FName("Nope"), 1.0f);
    EXPECT_FALSE(Mid->GetScalarParameterValue(FName("Nope"), Glow));
    // The question is asked per type: Tint is declared, but as a vector, so it is no scalar
    // parameter.
    EXPECT_FALSE(Mid->HasScalarParameter(FName("Tint")));
    EXPECT_TRUE(Mid->HasTextureParameter(FName("mask")));

    // The parent material is untouched.
    EXPECT_TRUE(Panel->GetScalarParameterValue(FName("Glow"), Glow));
    EXPECT_EQ(Glow, 0.5f);
}

TEST_F(MaterialInstanceDynamicTest, TexturesAreHeldAsObjectsAndHandles)
{
    UMaterialInstanceDynamic* Mid = UMaterialInstanceDynamic::Create(Panel, Owner);
    UTexture2D* Texture = MakeTexture();
    Mid->SetTextureParameterValue(FName("BaseTexture"), Texture);
    UTexture* Out = nullptr;
    EXPECT_TRUE(Mid->GetTextureParameterValue(FName("BaseTexture"), Out));
    EXPECT_EQ(Out, Texture);
    FTextureHandle Handle;
    // The render side must name the same texture by handle that the object side returned as a
    // pointer.
    EXPECT_TRUE(Mid->GetRenderInstance()->GetTextureParameterValue(FName("BaseTexture"), Handle));
    EXPECT_EQ(Handle, Texture->GetTextureHandle());
    // Declared but never set: the call succeeds and writes null, which differs from the failure
    // for Glow below, a parameter of another type.
    EXPECT_TRUE(Mid->GetTextureParameterValue(FName("Mask"), Out));
    EXPECT_EQ(Out, nullptr);
    EXPECT_FALSE(Mid->GetTextureParameterValue(FName("Glow"), Out));

    FName First;
    EXPECT_TRUE(Mid->GetFirstTextureParameterName(First));
    EXPECT_EQ(First, FName("BaseTexture"));
    std::vector<UTexture*> Used;
    Mid->GetUsedTextures(Used);
    // Mask has no texture, so it adds no null entry to the list.
    EXPECT_EQ(Used, std::vector<UTexture*>{Texture});

    // A destroyed texture reads as none.
    Texture->MarkAsGarbage();
    // Still true, since the parameter exists; the reference alone is gone. No garbage collection
    // is needed for this.
    EXPECT_TRUE(Mid->GetTextureParameterValue(FName("BaseTexture"), Out));
    EXPECT_EQ(Out, nullptr);
}

TEST_F(MaterialInstanceDynamicTest, TextureSetBeforeItsResourceFollowsIt)
{
    UMaterialInstanceDynamic* Mid = UMaterialInstanceDynamic::Create(Panel, Owner);
    UTexture2D* Texture = UTexture2D::CreateTransient(2, 2, PF_B8G8R8A8, NAME_None, Owner);
    Mid->SetTextureParameterValue(FName("BaseTexture"), Texture);
    FTextureHandle Handle;
    // The texture has no render texture yet, so the handle is invalid even though the object is
    // already set.
    Mid->GetRenderInstance()->GetTextureParameterValue(FName("BaseTexture"), Handle);
    EXPECT_FALSE(Handle.IsValid());

    Texture->UpdateResource();
    ASSERT_TRUE(Texture->GetTextureHandle().IsValid());
    // The parameter is not set again in between, so the instance itself has to pick up the handle
    // made by UpdateResource.
    Mid->GetRenderInstance()->GetTextureParameterValue(FName("BaseTexture"), Handle);
    EXPECT_EQ(Handle, Texture->GetTextureHandle());

    // A sampler change makes a new render texture; the instance follows it again.
    const FTextureHandle Before = Texture->GetTextureHandle();
    Texture->Filter = TF_Nearest;
    Texture->UpdateResource();
    EXPECT_NE(Texture->GetTextureHandle(), Before);
    Mid->GetRenderInstance()->GetTextureParameterValue(FName("BaseTexture"), Handle);
    EXPECT_EQ(Handle, Texture->GetTextureHandle());
}

TEST_F(MaterialInstanceDynamicTest, InstanceOfAnInstanceReadsThroughItsParent)
{
    UMaterialInstanceDynamic* Parent = UMaterialInstanceDynamic::Create(Panel, Owner);
    UTexture2D* Texture = MakeTexture();
    Parent->SetScalarParameterValue(FName("Glow"), 3.0f);
    Parent->SetTextureParameterValue(FName("BaseTexture"), Texture);
    // The child overrides nothing yet, so the values read through it below are those set on
    // Parent, not the defaults of the material.
    UMaterialInstanceDynamic* Child = UMaterialInstanceDynamic::Create(Parent, Owner);
    EXPECT_EQ(Child->GetBaseMaterial(), Panel);
    float Glow = 0.0f;
    EXPECT_TRUE(Child->GetScalarParameterValue(FName("Glow"), Glow));
    EXPECT_EQ(Glow, 3.0f);
    UTexture* Out = nullptr;
    EXPECT_TRUE(Child->GetTextureParameterValue(FName("BaseTexture"), Out));
    EXPECT_EQ(Out, Texture);
    Child->SetScalarParameterValue(FName("Glow"), 4.0f);
    // Setting 4 on the child must not write through: the parent still reads 3.
    EXPECT_TRUE(Parent->GetScalarParameterValue(FName("Glow"), Glow));
    EXPECT_EQ(Glow, 3.0f);
}

TEST_F(MaterialInstanceDynamicTest, CopyParameterOverridesTakesTexturesToo)
{
    UMaterialInstanceDynamic* Source = UMaterialInstanceDynamic::Create(Panel, Owner);
    UTexture2D* Base = MakeTexture();
    UTexture2D* Mask = MakeTexture();
    Source->SetTextureParameterValue(FName("BaseTexture"), Base);
    Source->SetScalarParameterValue(FName("Glow"), 7.0f);
    // Splits the overrides over two levels: Mask is set on the child, BaseTexture and Glow on its
    // parent. The copy must gather both levels, because Target hangs directly on Panel and could
    // not inherit them.
    UMaterialInstanceDynamic* SourceChild = UMaterialInstanceDynamic::Create(Source, Owner);
    SourceChild->SetTextureParameterValue(FName("Mask"), Mask);

    UMaterialInstanceDynamic* Target = UMaterialInstanceDynamic::Create(Panel, Owner);
    Target->CopyParameterOverrides(SourceChild);
    UTexture* Out = nullptr;
    EXPECT_TRUE(Target->GetTextureParameterValue(FName("BaseTexture"), Out));
    EXPECT_EQ(Out, Base);
    EXPECT_TRUE(Target->GetTextureParameterValue(FName("Mask"), Out));
    EXPECT_EQ(Out, Mask);
    float Glow = 0.0f;
    EXPECT_TRUE(Target->GetScalarParameterValue(FName("Glow"), Glow));
    EXPECT_EQ(Glow, 7.0f);
    FTextureHandle Handle;
    Target->GetRenderInstance()->GetTextureParameterValue(FName("Mask"), Handle);
    EXPECT_EQ(Handle, Mask->GetTextureHandle());

    // From a parent material there is nothing to copy.
    Target->ClearParameterValues();
    Target->CopyParameterOverrides(Panel);
    EXPECT_TRUE(Target->GetScalarParameterValue(FName("Glow"), Glow));
    EXPECT_EQ(Glow, 0.5f);
    EXPECT_TRUE(Target->GetTextureParameterValue(FName("BaseTexture"), Out));
    EXPECT_EQ(Out, nullptr);
}

TEST_F(MaterialInstanceDynamicTest, NoParentGivesTheDefaultMaterial)
{
    UMaterialInstanceDynamic* Mid = UMaterialInstanceDynamic::Create(nullptr, Owner);
    ASSERT_NE(Mid, nullptr);
    // With no parent given, the render side falls back to the default material, while GetParent
    // and GetBaseMaterial keep reporting none.
    EXPECT_EQ(Mid->GetMaterialDefinition(), FMaterialRegistry::GetDefaultMaterial());
    EXPECT_EQ(Mid->GetParent(), nullptr);
    EXPECT_EQ(Mid->GetBaseMaterial(), nullptr);
}

TEST_F(MaterialInstanceDynamicTest, OwnedByItsOuter)
{
    UObject* Holder = NewObject<UPackage>(Owner);
    // Held weakly, so the test can watch the instance die without keeping it alive.
    TWeakObjectPtr<UMaterialInstanceDynamic> Mid = UMaterialInstanceDynamic::Create(Panel, Holder);
    EXPECT_TRUE(Mid.IsValid());
    Holder->MarkAsGarbage();
    EXPECT_FALSE(Mid.IsValid());
    // The parent material does not belong to Holder and must survive the instance.
    EXPECT_NE(LoadObject<UMaterial>(nullptr, "/Game/MorvekDemo/MidTest/M_Panel"), nullptr);
}
