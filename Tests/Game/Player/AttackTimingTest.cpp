/*
 * Converts JSON text into attack rows and back, and checks which members come from the text and
 * which keep their defaults. One test reads a partly filled row, one feeds a value of the wrong
 * type, and one copies a row and sends it through text and back. Together they pin the difference
 * between members stored in the file and members that only code sets.
 */
#include "Player/AttackTiming.h"

#include "Json/JsonObjectConverter.h"

#include <gtest/gtest.h>

namespace
{
// A row as the data file writes it: nested hits, moves, a top, a dome, an event-cue map, keys in
// any case, numbers written as integers, an unknown key, and most keys left out.
const char* const RowFixture = R"({
  "AttackID": "B01.Sweep",
  "windupseconds": 1,
  "Parryable": false,
  "AllowedRealityModes": ["Side2D"],
  "Hits": [
    { "Name": "swipe", "TimeSeconds": 0.9, "Shape": "Ring", "DamageHP": 2, "Look": 3 },
    { "TimeSeconds": 1.4, "TravelCm": 600 }
  ],
  "Cues": [ { "TimeSeconds": 0.2, "Cue": "Morvek.B01.Sweep1.Windup", "Ring": true } ],
  "EventCues": { "GlintStruck": "Morvek.Glint", "seambreak": "Morvek.Seam" },
  "Moves": [ { "Target": "Past", "DistanceCm": 300 } ],
  "Umbrella": [ { "TimeSeconds": 0.5, "Pose": "Shield" } ],
  "Top": { "Enabled": true, "TravelSeconds": 4 },
  "Brood": { "Count": 3 },
  "Dome": { "Enabled": true, "Solid": false },
  "NotAField": 12
})";
}

TEST(AttackTiming, FixtureRowConvertsWithDefaultsForMissingKeys)
{
    FAttackTiming Row;
    // Has to succeed although the text holds the unknown key NotAField. The ASSERT stops the test,
    // since the checks below would otherwise read an unfilled row.
    ASSERT_TRUE(FJsonObjectConverter::JsonObjectStringToUStruct(RowFixture, &Row));

    EXPECT_EQ(Row.AttackID, "B01.Sweep");
    // Covers two conversions at once: the key is written in lower case, and the integer 1 fills a
    // float.
    EXPECT_FLOAT_EQ(Row.WindupSeconds, 1.0f);
    EXPECT_FALSE(Row.Parryable);
    EXPECT_EQ(Row.AllowedRealityModes, std::vector<FString>{"Side2D"});
    // Left out: the code defaults stand.
    EXPECT_FLOAT_EQ(Row.RecoverySeconds, 0.7f);
    EXPECT_FLOAT_EQ(Row.GhostFraction, 0.5f);
    EXPECT_FLOAT_EQ(Row.GuardMultiplier, 0.4f);
    EXPECT_FLOAT_EQ(Row.LegsOutSeconds, -1.0f);
    EXPECT_TRUE(Row.DrawWarningShapes);

    ASSERT_EQ(Row.Hits.size(), 2u);
    EXPECT_EQ(Row.Hits[0].Name, "swipe");
    EXPECT_EQ(Row.Hits[0].Shape, "Ring");
    EXPECT_FLOAT_EQ(Row.Hits[0].DamageHP, 2.0f);
    EXPECT_EQ(Row.Hits[0].Look, 3);
    EXPECT_FLOAT_EQ(Row.Hits[0].GhostFraction, -1.0f);  // takes the row's when read
    // The second hit gives only its time and travel, so its other members show the defaults of a
    // hit. Array elements are filled in by the same rule as the row itself.
    EXPECT_EQ(Row.Hits[1].Name, "");
    EXPECT_EQ(Row.Hits[1].Shape, "Fan");
    EXPECT_FLOAT_EQ(Row.Hits[1].TravelCm, 600.0f);
    EXPECT_FLOAT_EQ(Row.Hits[1].RadiusCm, 160.0f);
    EXPECT_EQ(Row.Hits[1].TopCrossing, 1);

    ASSERT_EQ(Row.Cues.size(), 1u);
    EXPECT_TRUE(Row.Cues[0].Ring);
    ASSERT_EQ(Row.Moves.size(), 1u);
    EXPECT_EQ(Row.Moves[0].Target, "Past");
    EXPECT_FLOAT_EQ(Row.Moves[0].DurationSeconds, 0.4f);
    ASSERT_EQ(Row.Umbrella.size(), 1u);
    EXPECT_EQ(Row.Umbrella[0].Pose, "Shield");

    EXPECT_TRUE(Row.Top.Enabled);
    EXPECT_FLOAT_EQ(Row.Top.TravelSeconds, 4.0f);
    // The text names only two keys of Top, so a nested struct that is present still keeps its own
    // defaults for the rest.
    EXPECT_FLOAT_EQ(Row.Top.WindUpSeconds, 1.3f);
    EXPECT_EQ(Row.Brood.Count, 3);
    EXPECT_FLOAT_EQ(Row.Brood.ThrowCm, 280.0f);
    EXPECT_TRUE(Row.Dome.Enabled);
    EXPECT_FALSE(Row.Dome.Solid);
    EXPECT_FLOAT_EQ(Row.Dome.RadiusCm, 650.0f);

    // Event names are looked up without regard to case.
    ASSERT_EQ(Row.EventCues.size(), 2u);
    // The two lookups go opposite ways: a mixed-case key found in lower case, then a lower-case
    // key found in mixed case.
    EXPECT_EQ(Row.EventCues.at("glintstruck"), "Morvek.Glint");
    EXPECT_EQ(Row.EventCues.at("SeamBreak"), "Morvek.Seam");

    // Members the file never fills.
    EXPECT_EQ(Row.HitIndex, -1);
    EXPECT_FLOAT_EQ(Row.ExtraPerfectWindowSeconds, -1.0f);
    EXPECT_TRUE(Row.Segments.empty());
}

TEST(AttackTiming, WrongTypeLeavesTheRowUntouched)
{
    FAttackTiming Row;
    Row.AttackID = "Kept";
    // AttackID is valid and stands before the bad time in the text. It must still read "Kept"
    // afterwards, so a failure deep inside a hit may not leave earlier values written to the row.
    EXPECT_FALSE(FJsonObjectConverter::JsonObjectStringToUStruct(
        R"({"AttackID": "Other", "Hits": [ { "TimeSeconds": "late" } ]})", &Row));
    EXPECT_EQ(Row.AttackID, "Kept");
    EXPECT_TRUE(Row.Hits.empty());
}

TEST(AttackTiming, CopyKeepsCodeMembersAndWritesEveryFileKey)
{
    FAttackTiming Row;
    Row.AttackID = "Brood.Snap";
    Row.HitIndex = 2;
    Row.ExtraPerfectWindowSeconds = 0.5f;
    // Segments is another member the file does not fill, so the copy has to carry it over by
    // itself.
    Row.Segments.push_back({"B01", 0.6f, 0, 2});
    const FAttackTiming Copy = Row;
    EXPECT_EQ(Copy.HitIndex, 2);
    EXPECT_FLOAT_EQ(Copy.ExtraPerfectWindowSeconds, 0.5f);
    ASSERT_EQ(Copy.Segments.size(), 1u);
    EXPECT_EQ(Copy.Segments[0].HitCount, 2);

    // Written back and read again, a row keeps its file keys; the code members are not written.
    const FString Text = FJsonObjectConverter::UStructToJsonObjectString(Row);
    EXPECT_EQ(Text.find("HitIndex"), FString::npos);
    // This key was not set above, which shows that members left at their defaults are written too.
    EXPECT_NE(Text.find("SequenceCuePrefix"), FString::npos);
    FAttackTiming Back;
    ASSERT_TRUE(FJsonObjectConverter::JsonObjectStringToUStruct(Text, &Back));
    EXPECT_EQ(Back.AttackID, "Brood.Snap");
    // The 2 set above was not in the text, so the row read back has the default again.
    EXPECT_EQ(Back.HitIndex, -1);
}
