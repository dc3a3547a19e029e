/*
 * Checks how material definitions are registered and found, and how instances layer parameter
 * values on top of them. A read goes from the instance's own override to its parent instance and
 * last to the default in the definition, while a write is accepted if the definition declares that
 * name with that type. The registry is shared by the whole process and keeps the first definition
 * given for a path, so what one test registers is still there for the next and each test material
 * needs a path of its own. Most instances are made inside a test, so their overrides end with it.
 */
#include "Render/MaterialInstance.h"
#include "Render/MaterialRegistry.h"
#include "Render/TextureRegistry.h"

#include <gtest/gtest.h>

namespace
{
const FMaterialDefinition* BasicShape()
{
    return FMaterialRegistry::Get().Find("/Engine/BasicShapes/BasicShapeMaterial");
}

// A parent with one parameter of each kind, registered once for these tests.
const FMaterialDefinition* TestParent()
{
    // The static's initialiser runs on the first call and later calls return the same pointer, so
    // tests can compare definitions by address. Texture parameters carry no default here, unlike
    // the scalar and the vector.
    static const FMaterialDefinition* Parent = [] {
        FMaterialDefinition D;
        D.Path = FName("/Game/Test/M_TestParent");
        D.Parameters = {FMaterialParameterInfo::Scalar("Glow", 0.25f),
                        FMaterialParameterInfo::Vector("Tint", FLinearColor(0.5f, 0.5f, 0.5f, 1.0f)),
                        FMaterialParameterInfo::Texture("BaseTexture"), FMaterialParameterInfo::Texture("Mask")};
        D.FragmentSource = "void MaterialMain(inout FMaterialInputs M) {}\n";
        return FMaterialRegistry::Get().Register(D);
    }();
    return Parent;
}
}

TEST(MaterialRegistry, EngineMaterialsResolveByEitherPathForm)
{
    const FMaterialDefinition* Basic = BasicShape();
    ASSERT_NE(Basic, nullptr);
    // The form with the object name after the dot and the all-lowercase form must give the same
    // pointer, not an equal copy: instances compare and share definitions by address.
    EXPECT_EQ(FMaterialRegistry::Get().Find("/Engine/BasicShapes/BasicShapeMaterial.BasicShapeMaterial"), Basic);
    EXPECT_EQ(FMaterialRegistry::Get().Find("/engine/basicshapes/basicshapematerial"), Basic);
    EXPECT_EQ(Basic->GetName(), "BasicShapeMaterial");
    EXPECT_EQ(Basic->ShadingModel, EMaterialShadingModel::Lit);

    const FMaterialDefinition* Emissive =
        FMaterialRegistry::Get().Find("/Engine/EngineMaterials/EmissiveTexturedMaterial.EmissiveTexturedMaterial");
    ASSERT_NE(Emissive, nullptr);
    EXPECT_EQ(Emissive->ShadingModel, EMaterialShadingModel::Unlit);
    EXPECT_NE(FMaterialRegistry::GetDefaultMaterial(), nullptr);
    EXPECT_EQ(FMaterialRegistry::Get().Find("/Game/Missing/M_None"), nullptr);
}

TEST(MaterialRegistry, SecondRegistrationOfAPathKeepsTheFirst)
{
    const FMaterialDefinition* First = TestParent();
    FMaterialDefinition Again;
    // This is the dotted form of a path TestParent() has already registered, with no parameters
    // set. Register must hand back the existing entry and ignore the new one, or instances made
    // earlier would lose their four parameters.
    Again.Path = FName("/Game/Test/M_TestParent.M_TestParent");
    EXPECT_EQ(FMaterialRegistry::Get().Register(Again), First);
    EXPECT_EQ(First->Parameters.size(), 4u);
}

TEST(MaterialInstance, BasicShapeColorAndTintDefaultToWhite)
{
    auto Instance = FMaterialInstance::Create(BasicShape());
    for (const char* Name : {"Color", "Tint", "color"})
    {
        // Starting from transparent black shows that the getter wrote the value: a call that
        // returned true and left C alone would fail the comparison. The lowercase name checks that
        // lookup ignores case.
        FLinearColor C(0, 0, 0, 0);
        ASSERT_TRUE(Instance->GetVectorParameterValue(Name, C)) << Name;
        EXPECT_EQ(C, FLinearColor(1, 1, 1, 1)) << Name;
    }
}

TEST(MaterialInstance, OverridesOnlyDeclaredParametersOfTheRightType)
{
    auto Instance = FMaterialInstance::Create(TestParent());
    // Read before the write, since an accepted override must raise the revision. The test asks for
    // a larger number, not for a step of exactly one.
    const uint32 Revision = Instance->GetRevision();
    EXPECT_TRUE(Instance->SetScalarParameterValue("Glow", 3.0f));
    EXPECT_GT(Instance->GetRevision(), Revision);
    EXPECT_FALSE(Instance->SetScalarParameterValue("Tint", 1.0f));                    // a vector
    EXPECT_FALSE(Instance->SetVectorParameterValue("Missing", FLinearColor::Red));    // undeclared
    // The two refused writes must leave nothing behind, so the count stays at the one scalar from
    // the accepted call.
    EXPECT_TRUE(Instance->GetScalarOverrides().size() == 1 && Instance->GetVectorOverrides().empty());

    float Glow = 0.0f;
    EXPECT_TRUE(Instance->GetScalarParameterValue("GLOW", Glow));
    EXPECT_FLOAT_EQ(Glow, 3.0f);
    // A failed read leaves the caller's variable as it was, so callers can put their own fallback
    // in it first.
    float Untouched = 42.0f;
    EXPECT_FALSE(Instance->GetScalarParameterValue("Missing", Untouched));
    EXPECT_FLOAT_EQ(Untouched, 42.0f);

    FLinearColor Tint;
    EXPECT_TRUE(Instance->GetVectorParameterValue("Tint", Tint));
    EXPECT_EQ(Tint, FLinearColor(0.5f, 0.5f, 0.5f, 1.0f));

    // Clearing drops the override of 3.0, and the next read falls through to the definition's
    // 0.25.
    Instance->ClearParameterValues();
    EXPECT_TRUE(Instance->GetScalarParameterValue("Glow", Glow));
    EXPECT_FLOAT_EQ(Glow, 0.25f);
}

TEST(MaterialInstance, TextureParametersAndQueries)
{
    auto Instance = FMaterialInstance::Create(TestParent());
    FName First;
    ASSERT_TRUE(Instance->GetFirstTextureParameterName(First));
    // "First" follows the order of declaration in the definition: BaseTexture comes before Mask,
    // and the scalar and vector ahead of them are passed over.
    EXPECT_EQ(First, FName("BaseTexture"));
    EXPECT_TRUE(Instance->HasTextureParameter("Mask"));
    EXPECT_FALSE(Instance->HasTextureParameter("Glow"));
    EXPECT_TRUE(Instance->HasScalarParameter("Glow"));
    EXPECT_TRUE(Instance->HasVectorParameter("Tint"));

    FTextureHandle T;
    // The read succeeds because the parameter is declared, even though no texture is set. The
    // return value tells whether the name exists, and the handle tells whether there is a texture.
    EXPECT_TRUE(Instance->GetTextureParameterValue("Mask", T));
    EXPECT_FALSE(T.IsValid());   // the default texture
    const FTextureHandle Given{3, 7};
    EXPECT_TRUE(Instance->SetTextureParameterValue("Mask", Given));
    EXPECT_TRUE(Instance->GetTextureParameterValue("Mask", T));
    EXPECT_EQ(T, Given);

    auto Basic = FMaterialInstance::Create(BasicShape());
    EXPECT_FALSE(Basic->GetFirstTextureParameterName(First));
    auto Emissive = FMaterialInstance::Create(FMaterialRegistry::Get().Find("/Engine/EngineMaterials/EmissiveTexturedMaterial"));
    EXPECT_TRUE(Emissive->GetFirstTextureParameterName(First));
}

TEST(MaterialInstance, ChildSeesParentInstanceLiveAndOverridesWin)
{
    auto Parent = FMaterialInstance::Create(TestParent());
    Parent->SetScalarParameterValue("Glow", 2.0f);
    // The cast picks the overload that takes a parent instance. The child holds a link to that
    // parent and no snapshot of its values, which is what the later reads rely on.
    auto Child = FMaterialInstance::Create(std::shared_ptr<const FMaterialInstance>(Parent));
    EXPECT_EQ(Child->GetDefinition(), TestParent());
    EXPECT_EQ(Child->GetParentInstance(), Parent);

    float Glow = 0.0f;
    Child->GetScalarParameterValue("Glow", Glow);
    EXPECT_FLOAT_EQ(Glow, 2.0f);
    Parent->SetScalarParameterValue("Glow", 5.0f);   // seen without re-making the child
    Child->GetScalarParameterValue("Glow", Glow);
    EXPECT_FLOAT_EQ(Glow, 5.0f);
    Child->SetScalarParameterValue("Glow", 9.0f);
    Child->GetScalarParameterValue("Glow", Glow);
    EXPECT_FLOAT_EQ(Glow, 9.0f);
    // The child's 9.0 is stored in the child alone, so the parent still reads 5.0.
    Parent->GetScalarParameterValue("Glow", Glow);
    EXPECT_FLOAT_EQ(Glow, 5.0f);
}

TEST(MaterialInstance, CopyTakesEveryOverrideIncludingTheSourcesParents)
{
    auto Grand = FMaterialInstance::Create(TestParent());
    Grand->SetScalarParameterValue("Glow", 1.0f);
    Grand->SetVectorParameterValue("Tint", FLinearColor::Red);
    auto Source = FMaterialInstance::Create(std::shared_ptr<const FMaterialInstance>(Grand));
    Source->SetScalarParameterValue("Glow", 4.0f);   // nearer override wins over the parent's
    Source->SetTextureParameterValue("BaseTexture", FTextureHandle{1, 2});

    auto Target = FMaterialInstance::Create(TestParent());
    // The copy flattens the source's chain into the target: Glow is 4.0 from Source itself, not
    // Grand's 1.0, and Tint is red from Grand, which Source never set.
    Target->CopyParameterOverrides(*Source);
    float Glow = 0.0f;
    FLinearColor Tint;
    FTextureHandle Tex;
    Target->GetScalarParameterValue("Glow", Glow);
    Target->GetVectorParameterValue("Tint", Tint);
    Target->GetTextureParameterValue("BaseTexture", Tex);
    EXPECT_FLOAT_EQ(Glow, 4.0f);
    EXPECT_EQ(Tint, FLinearColor::Red);
    EXPECT_EQ(Tex, (FTextureHandle{1, 2}));

    // Into a material that lacks those parameters: only the shared names are taken.
    auto Basic = FMaterialInstance::Create(BasicShape());
    Basic->CopyParameterOverrides(*Source);
    // Glow is not declared by the basic shape, so it is dropped without an entry, while Tint
    // exists in both and arrives from two levels up.
    EXPECT_TRUE(Basic->GetScalarOverrides().empty());
    FLinearColor BasicTint;
    Basic->GetVectorParameterValue("Tint", BasicTint);
    EXPECT_EQ(BasicTint, FLinearColor::Red);
}

TEST(MaterialInstance, NullParentFallsBackToTheDefaultMaterial)
{
    // A bare nullptr could stand for either kind of parent, so the cast names the definition
    // overload.
    auto Instance = FMaterialInstance::Create(static_cast<const FMaterialDefinition*>(nullptr));
    EXPECT_EQ(Instance->GetDefinition(), FMaterialRegistry::GetDefaultMaterial());
}

TEST(MaterialRegistry, ShadingModelImpliesTheBlendMode)
{
    FMaterialDefinition Glow;
    Glow.Path = FName("/Game/Test/M_TestAdditive");
    Glow.ShadingModel = EMaterialShadingModel::Additive;
    const FMaterialDefinition* Registered = FMaterialRegistry::Get().Register(Glow);
    // The blend mode was not set on the definition passed in: Register fills it in from the
    // shading model, on the stored copy that it returns.
    EXPECT_EQ(Registered->BlendMode, EMaterialBlendMode::Additive);
    EXPECT_TRUE(Registered->IsTranslucent());
    FMaterialDefinition Glass;
    Glass.Path = FName("/Game/Test/M_TestTranslucent");
    Glass.ShadingModel = EMaterialShadingModel::Translucent;
    EXPECT_EQ(FMaterialRegistry::Get().Register(Glass)->BlendMode, EMaterialBlendMode::Translucent);
}
