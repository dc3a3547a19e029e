/*
 * Looks scene builders up by scene name through their class default objects and checks what they
 * answer without a world. The menu scenes want no player pawn and build to the identity transform.
 * The lookup walks the derived classes, so the second test makes sure the abstract bases stay out
 * of that walk.
 */
#include "Scenes/MorvekSceneBuilder.h"
#include "UI/MorvekUIMenuScene.h"

#include <gtest/gtest.h>

namespace
{
// Builders answer from their class default objects, without a world.
AMorvekSceneBuilder* FindBuilderClassDefault(FName Scene)
{
    for (UClass* Class : GetDerivedClasses(AMorvekSceneBuilder::StaticClass()))
        if (AMorvekSceneBuilder* Builder = Class->GetDefaultObject<AMorvekSceneBuilder>())
            if (Builder->GetSceneName() == Scene)
                return Builder;
    return nullptr;
}
}

TEST(MorvekSceneBuilder, MenuScenesAnswerByNameWithoutAWorld)
{
    // The last two spellings differ from earlier ones only in case, which FName ignores when
    // comparing.
    for (const char* Scene : {"Title", "SaveSlots", "Intro", "Ending", "title", "ENDING"})
    {
        AMorvekSceneBuilder* Builder = FindBuilderClassDefault(Scene);
        ASSERT_NE(Builder, nullptr) << Scene;
        EXPECT_FALSE(Builder->WantsPlayerPawn()) << Scene;
        EXPECT_TRUE(Builder->BuildScene().Equals(FTransform::Identity)) << Scene;
        EXPECT_TRUE(Builder->GetClass()->IsChildOf(AMorvekUIMenuScene::StaticClass()));
    }
    EXPECT_EQ(FindBuilderClassDefault("NoSuchScene"), nullptr);
}

TEST(MorvekSceneBuilder, BasesAreAbstractAndSkipped)
{
    EXPECT_TRUE(AMorvekSceneBuilder::StaticClass()->IsAbstract());
    EXPECT_TRUE(AMorvekUIMenuScene::StaticClass()->IsAbstract());
    for (UClass* Class : GetDerivedClasses(AMorvekSceneBuilder::StaticClass()))
        EXPECT_FALSE(Class->IsAbstract()) << Class->GetName();
}
