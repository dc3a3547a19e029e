/*
 * Turns JSON text into reflected structures and objects, and back, and checks which input is
 * accepted and what the target holds afterwards. Most tests start from a default-built value,
 * convert a small literal into it and compare members, so a member the text leaves out shows its
 * default. Failed conversions are checked against data put in beforehand, which has to survive.
 * One test uses the field lookups on a parsed document directly, without a structure. The object
 * test also has to mark and collect what it makes.
 */
#include "../Object/ObjectTestTypes.h"

#include "Json/JsonObjectConverter.h"
#include "Object/CoreStructs.h"

#include <gtest/gtest.h>

TEST(JsonConverter, FillsByNameWithoutCaseAndKeepsDefaults)
{
    FTestRow Row;
    // The keys differ in case from the members on purpose, and "unknown" matches no member: it is
    // skipped and does not fail the conversion.
    ASSERT_TRUE(FJsonObjectConverter::JsonObjectStringToUStruct(
        R"({"id":"B01","COUNT":7,"unknown":{"x":1},"Mood":"Angry","Tag":"Fork",
            "Hits":[{"Damage":25},{"Shape":"Sphere"}],"Levels":{"music":0.5,"sfx":1},"Main":{"damage":3}})",
        &Row));
    EXPECT_EQ(Row.Id, "B01");
    EXPECT_EQ(Row.Count, 7);
    EXPECT_TRUE(Row.bEnabled);         // missing: default from code
    EXPECT_DOUBLE_EQ(Row.Weight, 0.5);
    EXPECT_EQ(Row.Mood, ETestMood::Angry);
    EXPECT_EQ(Row.Tag, FName("fork"));
    ASSERT_EQ(Row.Hits.size(), 2u);
    EXPECT_FLOAT_EQ(Row.Hits[0].Damage, 25.f);
    EXPECT_EQ(Row.Hits[0].Shape, "Box");   // element defaults come from code too
    EXPECT_FLOAT_EQ(Row.Hits[1].Damage, 10.f);
    EXPECT_EQ(Row.Hits[1].Shape, "Sphere");
    EXPECT_FLOAT_EQ(Row.Levels.at("music"), 0.5f);
    EXPECT_FLOAT_EQ(Row.Main.Damage, 3.f);
}

TEST(JsonConverter, ArraysAreReplacedNotAppended)
{
    FTestRow Row;
    // Three old entries against one new one: an appending converter would leave four, and one that
    // overwrote by index would leave 9, 2, 3. The empty list then has to clear the array, not
    // count as missing.
    Row.Marks = {1.f, 2.f, 3.f};
    ASSERT_TRUE(FJsonObjectConverter::JsonObjectStringToUStruct(R"({"Marks":[9]})", &Row));
    EXPECT_EQ(Row.Marks, std::vector<float>{9.f});
    ASSERT_TRUE(FJsonObjectConverter::JsonObjectStringToUStruct(R"({"Marks":[]})", &Row));
    EXPECT_TRUE(Row.Marks.empty());
}

TEST(JsonConverter, WrongTypeFailsTheWholeConversionAndKeepsOldData)
{
    // Most entries put a valid "Id" before the faulty part, so a converter that wrote members
    // straight into the row would already have changed Id to "X" when it failed. 1e20 is a proper
    // number, but past what an int32 holds. The last entries fail earlier: a list at the top, text
    // that is cut off, and no text.
    const char* Bad[] = {
        R"({"Id":"X","Count":"many"})",
        R"({"Id":"X","Count":{"n":1}})",
        R"({"Id":"X","Hits":{"Damage":1}})",
        R"({"Id":"X","Hits":[{"Damage":"lots"}]})",
        R"({"Id":"X","Mood":"Grumpy"})",
        R"({"Id":"X","Main":[1,2]})",
        R"({"Id":"X","Count":1e20})",
        R"([1,2,3])",
        R"({"Id":"X",)",
        "",
    };
    for (const char* Text : Bad)
    {
        // A new row for each text keeps one case from hiding another. Id and Hits are set away
        // from their defaults, so a row reset to defaults would be caught too; Count stays at its
        // default of 3.
        FTestRow Row;
        Row.Id = "Old";
        Row.Hits = {FTestHit{}};
        EXPECT_FALSE(FJsonObjectConverter::JsonObjectStringToUStruct(Text, &Row)) << Text;
        EXPECT_EQ(Row.Id, "Old") << Text;
        EXPECT_EQ(Row.Count, 3) << Text;
        EXPECT_EQ(Row.Hits.size(), 1u) << Text;
    }
}

TEST(JsonConverter, LenientScalars)
{
    struct FCase { const char* Json; int32 Count; bool bEnabled; const char* Id; };
    // Scalars convert across types when the meaning is plain: "12" is read as 12, 0 as false,
    // "TRUE" as true in any case, and 5 becomes the text "5". A fraction is cut, not rounded, so
    // 4.9 gives 4.
    const FCase Cases[] = {
        {R"({"Count":"12","bEnabled":0,"Id":5})", 12, false, "5"},
        {R"({"Count":4.9,"bEnabled":"TRUE","Id":true})", 4, true, "true"},
    };
    for (const FCase& C : Cases)
    {
        FTestRow Row;
        ASSERT_TRUE(FJsonObjectConverter::JsonObjectStringToUStruct(C.Json, &Row)) << C.Json;
        EXPECT_EQ(Row.Count, C.Count);
        EXPECT_EQ(Row.bEnabled, C.bEnabled);
        EXPECT_EQ(Row.Id, C.Id);
    }
}

TEST(JsonConverter, WritesAndReadsBack)
{
    FTestRow Row;
    Row.Id = "Slot1";
    Row.Mood = ETestMood::Sleepy;
    Row.Hits = {FTestHit{5.f, "Cone"}};
    Row.Levels = {{"b", 2.f}, {"a", 1.f}};
    const FString Text = FJsonObjectConverter::UStructToJsonObjectString(Row);
    // Enumerations are written by name, not by number, which is also the form the reading side
    // takes.
    EXPECT_NE(Text.find(R"("Mood":"Sleepy")"), FString::npos);
    EXPECT_LT(Text.find(R"("Id")"), Text.find(R"("Count")"));  // registration order
    FTestRow Back;
    ASSERT_TRUE(FJsonObjectConverter::JsonObjectStringToUStruct(Text, &Back));
    EXPECT_EQ(Back.Id, "Slot1");
    EXPECT_EQ(Back.Mood, ETestMood::Sleepy);
    ASSERT_EQ(Back.Hits.size(), 1u);
    EXPECT_EQ(Back.Hits[0].Shape, "Cone");
    EXPECT_EQ(Back.Levels, Row.Levels);
}

TEST(JsonConverter, ObjectsRestoreOnFailure)
{
    UTestCritter* Critter = NewObject<UTestCritter>();
    FJsonValue Good, Bad;
    ASSERT_TRUE(FJson::Parse(R"({"Health":5,"Speed":9})", Good));
    // Health is valid here and Speed is not, so the 50 must be undone once Speed fails; the checks
    // below expect the 5 and 9 of the good document.
    ASSERT_TRUE(FJson::Parse(R"({"Health":50,"Speed":"fast"})", Bad));
    EXPECT_TRUE(FJsonObjectConverter::JsonObjectToUObject(Good, Critter));
    EXPECT_EQ(Critter->Health, 5);
    EXPECT_FALSE(FJsonObjectConverter::JsonObjectToUObject(Bad, Critter));
    EXPECT_EQ(Critter->Health, 5);
    EXPECT_FLOAT_EQ(Critter->Speed, 9.f);
    Critter->MarkAsGarbage();
    CollectGarbage();
}

TEST(JsonFields, CaseInsensitiveLookupAndDefaults)
{
    FJsonValue Doc;
    ASSERT_TRUE(FJson::Parse(R"({"Lines":[{"Speaker":"Morvek","Time":1.5}],"name":"x"})", Doc));
    EXPECT_EQ(FJson::GetString(Doc, "Name"), "x");
    EXPECT_EQ(FJson::GetString(Doc, "Missing", "dflt"), "dflt");
    // The array comes back as a pointer into the lookup's result, and null stands for both a
    // missing member and one of another type, as "name" shows below.
    const FJsonValue* Lines = FJson::TryGetArray(Doc, "lines");
    ASSERT_NE(Lines, nullptr);
    EXPECT_DOUBLE_EQ(FJson::GetNumber((*Lines)[0], "time"), 1.5);
    EXPECT_EQ(FJson::TryGetArray(Doc, "name"), nullptr);
    EXPECT_EQ(FJson::Find(FJsonValue(3), "x"), nullptr);
}

namespace
{
// Location starts at three different non-zero values and Tint at all ones, so a member missing
// from the JSON can be told from one that was zeroed.
struct FTestPlacement
{
    MORVEK_STRUCT(FTestPlacement)
    FVector Location = FVector(1, 2, 3);
    FRotator Rotation;
    FLinearColor Tint = FLinearColor(1, 1, 1, 1);
    FIntPoint Cell;
};
}
// Registration is what makes the members visible to the converter; a field added to the structure
// without a line here would not be found by name.
MORVEK_IMPLEMENT_STRUCT(FTestPlacement)
{
    MORVEK_PROPERTY(Location);
    MORVEK_PROPERTY(Rotation);
    MORVEK_PROPERTY(Tint);
    MORVEK_PROPERTY(Cell);
}

TEST(JsonConverter, MathTypesAreObjectsOfTheirMembers)
{
    FTestPlacement P;
    ASSERT_TRUE(FJsonObjectConverter::JsonObjectStringToUStruct(
        R"({"Location":{"x":10,"Z":-4},"Rotation":{"Yaw":90},"Tint":{"R":0.5,"A":0.25},"Cell":{"X":3,"Y":-2}})", &P));
    EXPECT_DOUBLE_EQ(P.Location.X, 10.0);
    EXPECT_DOUBLE_EQ(P.Location.Y, 2.0);   // missing member keeps its default
    EXPECT_DOUBLE_EQ(P.Location.Z, -4.0);
    EXPECT_DOUBLE_EQ(P.Rotation.Yaw, 90.0);
    EXPECT_FLOAT_EQ(P.Tint.R, 0.5f);
    EXPECT_FLOAT_EQ(P.Tint.G, 1.f);
    EXPECT_FLOAT_EQ(P.Tint.A, 0.25f);
    EXPECT_EQ(P.Cell.X, 3);
    EXPECT_EQ(P.Cell.Y, -2);
    // A vector is accepted only as an object with named members. The short list form is a wrong
    // type and fails the conversion, so P still holds the values written out next.
    EXPECT_FALSE(FJsonObjectConverter::JsonObjectStringToUStruct(R"({"Location":[1,2,3]})", &P));
    const FString Text = FJsonObjectConverter::UStructToJsonObjectString(P);
    EXPECT_NE(Text.find(R"("Location":{"X":10.0,"Y":2.0,"Z":-4.0})"), FString::npos) << Text;
}
