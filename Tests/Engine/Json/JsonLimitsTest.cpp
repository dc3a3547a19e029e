// Text no file means: nesting past the limit in either shape, lists far longer than any file
// uses, and numbers no float or integer holds. Each is refused as a parse or conversion failure,
// never a crash, a hang or an infinity.
#include "../Object/ObjectTestTypes.h"

#include "Core/Log.h"
#include "Json/JsonObjectConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
FString Deep(int32 Levels, char Open = '[', char Close = ']')
{
    return FString(size_t(Levels), Open) + FString(size_t(Levels), Close);
}

// "[Entry, Entry, ...]" with Count entries.
FString List(size_t Count, const FString& Entry)
{
    FString Out = "[";
    for (size_t I = 0; I < Count; ++I)
        Out += (I ? ", " : "") + Entry;
    return Out + "]";
}

// Warnings logged while it lives.
struct FWarnings
{
    std::vector<FString> Lines;
    FWarnings()
    {
        MorvekLog::SetSink([this](const FLogCategory&, ELogVerbosity V, const FString& M) {
            if (V <= ELogVerbosity::Warning)
                Lines.push_back(M);
        });
    }
    ~FWarnings() { MorvekLog::SetSink({}); }
};
}

TEST(JsonLimits, NestingPastTheLimitIsAParseErrorInEveryShape)
{
    struct FCase
    {
        const char* Name;
        FString Text;
    };
    const FCase Cases[] = {
        {"deep root", Deep(100000)},
        // Adding "B" after the deep first member used to copy it recursively and overflow the stack.
        {"deep first member", "{\"A\": " + Deep(90000) + ", \"B\": 1}"},
        {"deep objects", "{\"A\": " + Deep(100000, '{', '}') + "}"},
        {"just past the limit", "{\"A\": " + Deep(FJson::MaxDepth) + "}"},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        FWarnings Log;
        FJsonValue Out = FJsonValue::object({{"kept", true}});
        EXPECT_FALSE(FJson::Parse(C.Text, Out, "Data/some_file.json"));
        EXPECT_EQ(Out, FJsonValue::object({{"kept", true}})) << "the output is left as it was";
        ASSERT_EQ(Log.Lines.size(), 1u);
        EXPECT_NE(Log.Lines[0].find("Data/some_file.json"), FString::npos) << Log.Lines[0];
    }

    // Up to the limit is read, and brackets inside strings are not nesting.
    FJsonValue Out;
    EXPECT_TRUE(FJson::Parse("{\"A\": " + Deep(FJson::MaxDepth - 1) + ", \"B\": 1}", Out));
    EXPECT_TRUE(FJson::Parse("{\"A\": \"" + FString(5000, '[') + "\\\"[[\", \"B\": 1}", Out));
    EXPECT_EQ(Out["B"], 1);
}

TEST(JsonLimits, AListLongerThanTheCapIsRefusedAndItsMemberNamed)
{
    struct FCase
    {
        FString Text;
        const char* Member;
    };
    const FCase Cases[] = {
        {"{\"Claws\": {\"FarAnglesDegrees\": " + List(100000, "30") + "}}", "\"Claws.FarAnglesDegrees\""},
        {"{\"bands\": [{\"floors\": " + List(FJson::MaxListEntries + 1, "{\"x0\": 1}") + "}]}", "\"bands[0].floors\""},
        {List(100000, "1"), "(top)"},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Member);
        FWarnings Log;
        FJsonValue Out = FJsonValue::object({{"kept", true}});
        EXPECT_FALSE(FJson::Parse(C.Text, Out, "Data/some_file.json"));
        EXPECT_EQ(Out, FJsonValue::object({{"kept", true}}));
        ASSERT_EQ(Log.Lines.size(), 1u);
        EXPECT_NE(Log.Lines[0].find("Data/some_file.json"), FString::npos) << Log.Lines[0];
        EXPECT_NE(Log.Lines[0].find(C.Member), FString::npos) << Log.Lines[0];
    }
    // Up to the cap is read; bulk data may ask for no cap at all.
    FJsonValue Out;
    EXPECT_TRUE(FJson::Parse("{\"A\": " + List(FJson::MaxListEntries, "1") + "}", Out));
    EXPECT_TRUE(FJson::Parse("{\"A\": " + List(100000, "1") + "}", Out, "figure", FJson::NoListLimit));
    EXPECT_EQ(Out["A"].size(), 100000u);
}

TEST(JsonLimits, NumbersNoFloatOrIntegerHoldsAreRefused)
{
    FJsonValue Object;
    ASSERT_TRUE(FJson::Parse(R"({"Huge": 1e308, "Small": -1e300, "Fine": 3.5e38, "Big": 3e9})", Object));
    float F = 7.f;
    EXPECT_FALSE(FJson::TryGetNumber(Object, "Huge", F));
    EXPECT_FALSE(FJson::TryGetNumber(Object, "Small", F));
    EXPECT_FLOAT_EQ(F, 7.f);
    EXPECT_FALSE(FJson::TryGetNumber(Object, "Fine", F)) << "3.5e38 is past the largest float";
    EXPECT_FLOAT_EQ(FJson::GetFloat(Object, "Huge", 2.f), 2.f);
    int32 I = 4;
    EXPECT_FALSE(FJson::TryGetNumber(Object, "Big", I));
    EXPECT_EQ(FJson::CountNumbersBeyond(Object, 1.0e6), 4);
    EXPECT_EQ(FJson::CountNumbersBeyond(Object, 1.0e308), 0);

    // In a structure a float out of range and an integer past its type are members of the wrong
    // type: the conversion fails and the structure keeps what it had.
    for (const char* Text : {R"({"Hits": [{"Damage": 1e308}]})", R"({"Count": 2147483648})", R"({"Count": -1e308})"})
    {
        SCOPED_TRACE(Text);
        FTestRow Row;
        Row.Count = 9;
        EXPECT_FALSE(FJsonObjectConverter::JsonObjectStringToUStruct(Text, &Row));
        EXPECT_EQ(Row.Count, 9);
        EXPECT_TRUE(Row.Hits.empty());
    }
    FTestRow Row;
    ASSERT_TRUE(FJsonObjectConverter::JsonObjectStringToUStruct(R"({"Count": -2147483648, "Hits": [{"Damage": 3e38}]})", &Row));
    EXPECT_EQ(Row.Count, -2147483647 - 1);
    EXPECT_FLOAT_EQ(Row.Hits.at(0).Damage, 3e38f);
}

TEST(JsonLimits, ADataFileSaysOnceWhatWasWrongAndNamesItself)
{
    struct FCase
    {
        FString Text;
        const char* Said;
    };
    const FCase Cases[] = {
        {"", "not valid JSON"},
        {"{\"A\": " + Deep(100000) + ", \"B\": 1}", "nested deeper"},
        {"[1, 2]", "not a JSON object"},
        {R"({"Id": "B01", "Hits": [{"Damage": 1e308}]})", "\"Damage\""},
        {"{\"Id\": \"B01\", \"Hits\": " + List(100000, "{\"Damage\": 1}") + "}", "\"Hits\" lists more than 4096 entries"},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Said);
        FWarnings Log;
        FTestRow Row;
        EXPECT_FALSE(FJsonObjectConverter::DataFileTextToUStruct(C.Text, &Row, "Data/rows.json", "the defaults are kept"));
        EXPECT_EQ(Row.Id, FTestRow().Id);
        ASSERT_EQ(Log.Lines.size(), 1u);
        EXPECT_NE(Log.Lines[0].find("Data/rows.json"), FString::npos) << Log.Lines[0];
        EXPECT_NE(Log.Lines[0].find(C.Said), FString::npos) << Log.Lines[0];
        EXPECT_NE(Log.Lines[0].find("the defaults are kept"), FString::npos) << Log.Lines[0];
    }
}
