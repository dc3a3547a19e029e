/*
 * Turns compact rows into the list of scenarios that the boss test plays, and thins that list by
 * command line switches. Hand-written rows pass through one converter and plan rows through
 * another, and both kinds end up in the same vector in the order in which they are added. The
 * scene label decides whether two of the rows are added at all. Filtering comes after building and
 * edits the same vector in place, so it can only take scenarios away. Names matter beyond the
 * report: the switches search them for words.
 */
#include "SelfTests/MorvekBossTestScenario.h"

#include "Boss/MorvekBoss.h"
#include "Core/Parse.h"

namespace
{
using D = EBossTestDefence;
using R = EBossHitResult;

// One scenario as the table writes it; lists are given by their enums.
struct FRow
{
    // Also the handle for the Only and Skip switches, which look for words inside it. CheckFloat
    // reads it too: the words "beside her" make the player walk to the boss, so treat such wording
    // as part of the behaviour.
    const char* Name;
    // Left empty on rows that name no single attack, such as the movement, audio and director
    // rows; their Check has to know what to do.
    const char* AttackID;
    // The view in which the row begins, not always the one in which it ends. The reality row for
    // the sweep starts in FirstPerson3D although the attack is expected to flatten the world to
    // 2D.
    ERealityMode View;
    // Chosen with the defence in mind. The same sweep is met at 300 cm to be hit, at 330 cm to
    // step out of reach in 2D, and at 200 cm to side-step the fan in 3D.
    float StartDistanceCm;
    // On the plain rows there is one entry for each strike, in the order of the strikes, and None
    // holds the place of a strike that gets no answer. The count need not match Expected: the
    // first B25 row lists seven dashes but only two results.
    std::vector<D> Defences;
    // One result for each strike, in order, including strikes that never arrive: a perfect parry
    // of the B02 axe leaves Cancelled in the place of the shockwave. Rows whose topic check does
    // its own judging often leave the list empty.
    std::vector<R> Expected;
    // The total over the whole scenario, not the damage of one strike. The B01 sweeps deal 1.0 and
    // 1.5, so taking both costs 2.5. Supper adds the axe's 2.0, which makes 4.5 when its shockwave
    // misses. The guarded strikes in the table cost 40 percent of a hit: 0.4 for the first sweep
    // and 0.8 for the axe, together 1.2 in the supper row that guards both. Change the damage of
    // one strike and the rows that include it have to follow.
    float ExpectedDamage;
    // In the table this goes with at least one Perfect and no Hit or Guarded in the same row. The
    // B19 row with a parry, a guard and a dash therefore has it false, although its first answer
    // is Perfect.
    bool bExpectStagger;
    // Set only on rows that also expect a stagger. The reverse does not hold: several staggering
    // rows leave it false, such as the B34 and B35 parries.
    bool bCounter;
    // The stem of the picture names; checks add endings such as "_dash" or "_float" to it. Empty
    // means that the float checks take no picture, and also that the shots switch drops the row,
    // unless its Check is 33.
    const char* ShotName;
    // Filled only on a few 2D rows that leave each strike unanswered. An answer can cut an attack
    // short: a perfect parry of the B02 axe cancels the shockwave, and the list for B02 includes
    // the shockwave's cue.
    std::vector<FString> Cues;
    // Number of the topic check for the row; 0 is used where defences and results tell the whole
    // story. Several rows may share a number, as the B16 rows share 16. The filter below names 33
    // directly, so changing that number means changing it there too.
    int32 Check;
    // Tells apart rows that share a Check. It is 0 everywhere except on the B16 row that never
    // cuts the fracture, which runs check 16 with the value 1.
    int32 CheckParam;
    // Mostly 30 seconds, and more for rows that play through longer sequences: 45 for the brood
    // carousel, 90 for the director's phases.
    float TimeLimitSeconds;
};

// One plan row: it plays from start to end in the named view (topic 56).
struct FPlanRow
{
    // Goes into the scenario's name as well as its AttackID, so an Only or Skip word can pick a
    // plan row by its attack.
    const char* AttackID;
    // Used twice: printed in the name, and compared with "3D" to choose the view. Anything other
    // than "3D" gives the side view.
    const char* ViewWord;
    // Needs its own value when an attack is listed in both views, as with "B41" and "B41_3D", or
    // the two rows would share one picture name. Empty keeps the row out of a shots run.
    const char* ShotName;
};

// These rows are added between the hand-written rows 103 and 116, so adding or removing one shifts
// the numbers written beside the later rows. An attack may appear twice as long as the view
// differs, because the view is what keeps the two names apart.
const FPlanRow PlanRows[] = {
    {"B39_half_finished_cut", "2D", "B39"},   {"B40_pincer_shot", "3D", "B40"},   {"B41_scallop_shrapnel", "2D", "B41"},
    {"B41_scallop_shrapnel", "3D", "B41_3D"}, {"B42_golden_shelter_burst", "3D", "B42"}, {"B43_stay_here_bell", "3D", "B43"},
    {"B44_shelter_and_claws", "3D", ""},      {"B45_tide_and_claws", "2D", ""},   {"B46_stomp_walk", "2D", "B46"},
    {"B47_vanish_chain", "3D", "B47"},        {"B48_axes_in_tide", "3D", ""},     {"B49_both_waters", "2D", ""},
};

// Copies a row field by field. A field added to FRow has no effect until it is copied here as
// well, and FRow's order does not matter at this point because everything is taken by name.
FMorvekBossTestScenario MakeScenario(const FRow& Row)
{
    FMorvekBossTestScenario S;
    S.Name = Row.Name;
    S.AttackID = Row.AttackID;
    S.View = Row.View;
    S.StartDistanceCm = Row.StartDistanceCm;
    // The enums are stored as plain bytes, so whoever reads the list must cast them back to
    // EBossTestDefence. The order is kept: {Parry, Dash} stays first strike parry, second strike
    // dash.
    for (D Defence : Row.Defences)
        S.Defences.push_back(uint8(Defence));
    // The same conversion for the results, to be read back as EBossHitResult. Mixing up the two
    // lists would still compile, since both hold bytes after this.
    for (R Result : Row.Expected)
        S.Expected.push_back(uint8(Result));
    S.ExpectedDamage = Row.ExpectedDamage;
    S.bExpectStagger = Row.bExpectStagger;
    S.bCounter = Row.bCounter;
    S.ShotName = Row.ShotName;
    // Row is const and usually a temporary made by the call to Add, so the scenario takes its own
    // copy and does not depend on the row afterwards.
    S.Cues = Row.Cues;
    S.Check = Row.Check;
    S.CheckParam = Row.CheckParam;
    S.TimeLimitSeconds = Row.TimeLimitSeconds;
    return S;
}

// Fills in only what sets a plan row apart. Defences, results, cues, the stagger and counter
// flags, CheckParam and the time limit are not touched and keep the defaults of
// FMorvekBossTestScenario, so a change to those defaults reaches all plan rows.
FMorvekBossTestScenario MakePlan(const FPlanRow& Plan)
{
    FMorvekBossTestScenario S;
    // The B41 rows become "Plan B41_scallop_shrapnel 2D: plays from start to end" and the same
    // with 3D. As the word "Plan" opens each of these names, it can serve as a filter word for the
    // whole group.
    S.Name = Printf("Plan %s %s: plays from start to end", Plan.AttackID, Plan.ViewWord);
    S.AttackID = Plan.AttackID;
    // Compared without regard to case, so "3d" would also give the first-person view.
    S.View = Str::EqualsIgnoreCase(Plan.ViewWord, "3D") ? ERealityMode::FirstPerson3D : ERealityMode::Side2D;
    // One distance for all plan rows; a row that needs another has to be written by hand with Add.
    S.StartDistanceCm = 600.0f;
    // No real total can be negative. The hand-written rows that name no damage total, such as
    // those for B31, B38 and B43, carry the same -1.
    S.ExpectedDamage = -1.0f;
    S.ShotName = Plan.ShotName;
    // No hand-written row uses this number, so a change to check 56 touches plan rows only.
    S.Check = 56;
    return S;
}

// Reads the text that follows Key and splits it at each "|", so "B01|B02" gives two words. Key
// must include its equals sign, as the callers below write it.
std::vector<FString> SwitchWords(std::string_view CommandLine, std::string_view Key)
{
    FString Value;
    // A switch that is not there gives an empty list, which the callers take as "do not filter".
    if (!FParse::Value(CommandLine, Key, Value))
        return {};
    return Str::Split(Value, "|", true);
}

// One matching word is enough. The match is a plain search inside the name, so a short word can
// catch more than meant: "B01" finds rows 1 to 8, but also the B17 data row that mentions B01's
// timings and the row "Cut during B01".
bool NameHoldsAny(const FString& Name, const std::vector<FString>& Words)
{
    for (const FString& Word : Words)
        if (Str::Contains(Name, Word, true))
            return true;
    // Also the answer for an empty word list, since the loop then never runs. The Only filter has
    // to guard against this.
    return false;
}
}

// Builds the full list anew on each call. An empty label gives 136 scenarios, "Boss" gives 138,
// and another label gives 137. The numbers beside the rows are those of the full list: without row
// 134, what is marked 135 is in fact the 134th entry. Do not use them as indices; find scenarios
// by name or by Check.
std::vector<FMorvekBossTestScenario> BuildBossTestScenarios(const FString& SceneLabel)
{
    // Lets in the row about the missing Cut seam, which is about the arena of that one scene.
    const bool bBossScene = Str::EqualsIgnoreCase(SceneLabel, "Boss");
    // True for "Boss" as well, so that scene gets both conditional rows. With no label there is no
    // row about false victory completing the scene.
    const bool bAnyScene = !SceneLabel.empty();
    std::vector<FMorvekBossTestScenario> List;
    // Each row is a brace list that fills FRow by position, so the values must stand in the order
    // of its fields. Neighbours of the same type need the most care: swapping the stagger and
    // counter flags, or Check and CheckParam, still compiles and quietly makes a different test.
    auto Add = [&List](const FRow& Row) { List.push_back(MakeScenario(Row)); };
    // Plan rows enter the same list, so from here on the filters treat them like the others.
    auto AddPlan = [&List](const FPlanRow& Plan) { List.push_back(MakePlan(Plan)); };

    /*   1 */ Add({"B01 2D perfect parry, dash the second sweep, counter", "B01_sheltering_sweep", ERealityMode::Side2D, 300.0f, {D::Parry, D::Dash}, {R::Perfect, R::Evaded}, 0.0f, true, true, "", {}, 0, 0, 30.0f});
    /*   2 */ Add({"B01 2D guard, jump the second sweep", "B01_sheltering_sweep", ERealityMode::Side2D, 300.0f, {D::Guard, D::Jump}, {R::Guarded, R::Jumped}, 0.4f, false, false, "", {}, 0, 0, 30.0f});
    /*   3 */ Add({"B01 2D step out of reach", "B01_sheltering_sweep", ERealityMode::Side2D, 330.0f, {D::StepBack, D::None}, {R::Missed, R::Missed}, 0.0f, false, false, "", {}, 0, 0, 30.0f});
    /*   4 */ Add({"B01 2D take both sweeps", "B01_sheltering_sweep", ERealityMode::Side2D, 300.0f, {D::None, D::None}, {R::Hit, R::Hit}, 2.5f, false, false, "B01_2D", {"Morvek.B01.Start", "Morvek.B01.Sweep1.Windup", "Morvek.B01.Sweep1.Impact", "Morvek.B01.Sweep2.Windup", "Morvek.B01.Sweep2.Impact"}, 0, 0, 30.0f});
    /*   5 */ Add({"B01 3D perfect parry, jump the second sweep, counter", "B01_sheltering_sweep", ERealityMode::FirstPerson3D, 300.0f, {D::Parry, D::Jump}, {R::Perfect, R::Jumped}, 0.0f, true, true, "", {}, 0, 0, 30.0f});
    /*   6 */ Add({"B01 3D guard, dash the second sweep", "B01_sheltering_sweep", ERealityMode::FirstPerson3D, 300.0f, {D::Guard, D::Dash}, {R::Guarded, R::Evaded}, 0.4f, false, false, "", {}, 0, 0, 30.0f});
    /*   7 */ Add({"B01 3D side-step out of the fan", "B01_sheltering_sweep", ERealityMode::FirstPerson3D, 200.0f, {D::SideDash, D::None}, {R::Missed, R::Missed}, 0.0f, false, false, "", {}, 0, 0, 30.0f});
    /*   8 */ Add({"B01 3D take both sweeps", "B01_sheltering_sweep", ERealityMode::FirstPerson3D, 300.0f, {D::None, D::None}, {R::Hit, R::Hit}, 2.5f, false, false, "B01_3D", {}, 0, 0, 30.0f});
    /*   9 */ Add({"B02 2D perfect parry the axe (no shockwave), counter", "B02_cradle_breaker", ERealityMode::Side2D, 300.0f, {D::Parry, D::None}, {R::Perfect, R::Cancelled}, 0.0f, true, true, "", {}, 0, 0, 30.0f});
    /*  10 */ Add({"B02 2D guard the axe inside the zone", "B02_cradle_breaker", ERealityMode::Side2D, 300.0f, {D::Guard, D::None}, {R::Guarded, R::Missed}, 0.8f, false, false, "", {}, 0, 0, 30.0f});
    /*  11 */ Add({"B02 2D leave the zone, jump the shockwave", "B02_cradle_breaker", ERealityMode::Side2D, 300.0f, {D::StepBack, D::Jump}, {R::Missed, R::Jumped}, 0.0f, false, false, "", {}, 0, 0, 30.0f});
    /*  12 */ Add({"B02 2D stand in the zone", "B02_cradle_breaker", ERealityMode::Side2D, 300.0f, {D::None, D::None}, {R::Hit, R::Missed}, 2.0f, false, false, "B02_2D", {"Morvek.B02.Start", "Morvek.B02.Axe.Windup", "Morvek.B02.Axe.Impact", "Morvek.B02.Shockwave"}, 0, 0, 30.0f});
    /*  13 */ Add({"B02 2D leave the zone, hold guard: shockwave cannot be guarded", "B02_cradle_breaker", ERealityMode::Side2D, 300.0f, {D::StepBack, D::Guard}, {R::Missed, R::Hit}, 1.0f, false, false, "B02_2D_wave", {}, 0, 0, 30.0f});
    /*  14 */ Add({"B02 3D perfect parry the axe (no shockwave), counter", "B02_cradle_breaker", ERealityMode::FirstPerson3D, 300.0f, {D::Parry, D::None}, {R::Perfect, R::Cancelled}, 0.0f, true, true, "", {}, 0, 0, 30.0f});
    /*  15 */ Add({"B02 3D guard the axe inside the zone", "B02_cradle_breaker", ERealityMode::FirstPerson3D, 300.0f, {D::Guard, D::None}, {R::Guarded, R::Missed}, 0.8f, false, false, "", {}, 0, 0, 30.0f});
    /*  16 */ Add({"B02 3D side-step the zone, jump the shockwave", "B02_cradle_breaker", ERealityMode::FirstPerson3D, 300.0f, {D::SideDash, D::Jump}, {R::Missed, R::Jumped}, 0.0f, false, false, "", {}, 0, 0, 30.0f});
    /*  17 */ Add({"B02 3D stand in the zone", "B02_cradle_breaker", ERealityMode::FirstPerson3D, 300.0f, {D::None, D::None}, {R::Hit, R::Missed}, 2.0f, false, false, "B02_3D", {}, 0, 0, 30.0f});
    /*  18 */ Add({"B02 3D back out of the zone, shockwave lands", "B02_cradle_breaker", ERealityMode::FirstPerson3D, 300.0f, {D::StepBack, D::None}, {R::Missed, R::Hit}, 1.0f, false, false, "B02_3D_wave", {}, 0, 0, 30.0f});
    /*  19 */ Add({"B09 2D perfect parry on the silent beat, counter", "B09_fourth_note", ERealityMode::Side2D, 300.0f, {D::Parry}, {R::Perfect}, 0.0f, true, true, "", {}, 0, 0, 30.0f});
    /*  20 */ Add({"B09 2D guard", "B09_fourth_note", ERealityMode::Side2D, 300.0f, {D::Guard}, {R::Guarded}, 0.8f, false, false, "", {}, 0, 0, 30.0f});
    /*  21 */ Add({"B09 2D dash through the strike", "B09_fourth_note", ERealityMode::Side2D, 300.0f, {D::Dash}, {R::Evaded}, 0.0f, false, false, "", {}, 0, 0, 30.0f});
    /*  22 */ Add({"B09 2D take the strike", "B09_fourth_note", ERealityMode::Side2D, 300.0f, {D::None}, {R::Hit}, 2.0f, false, false, "B09_2D", {"Morvek.B09.Start", "Morvek.B09.Note1", "Morvek.B09.Note2", "Morvek.B09.Note3", "Morvek.B09.Silence", "Morvek.B09.Strike"}, 0, 0, 30.0f});
    /*  23 */ Add({"B09 3D perfect parry on the silent beat, counter", "B09_fourth_note", ERealityMode::FirstPerson3D, 300.0f, {D::Parry}, {R::Perfect}, 0.0f, true, true, "", {}, 0, 0, 30.0f});
    /*  24 */ Add({"B09 3D guard", "B09_fourth_note", ERealityMode::FirstPerson3D, 300.0f, {D::Guard}, {R::Guarded}, 0.8f, false, false, "", {}, 0, 0, 30.0f});
    /*  25 */ Add({"B09 3D back out of reach", "B09_fourth_note", ERealityMode::FirstPerson3D, 300.0f, {D::StepBack}, {R::Missed}, 0.0f, false, false, "", {}, 0, 0, 30.0f});
    /*  26 */ Add({"B09 3D take the strike", "B09_fourth_note", ERealityMode::FirstPerson3D, 300.0f, {D::None}, {R::Hit}, 2.0f, false, false, "B09_3D", {}, 0, 0, 30.0f});
    /*  27 */ Add({"B03 shell shield: blocked in 2D, seam struck from behind in 3D", "B03_missing_plate", ERealityMode::Side2D, 300.0f, {}, {}, 0.0f, false, false, "B03", {}, 3, 0, 30.0f});
    /*  28 */ Add({"B16 2D cut the fracture, perfect parry, counter", "B16_time_held", ERealityMode::Side2D, 300.0f, {D::Parry}, {R::Perfect}, 0.0f, true, true, "", {}, 16, 0, 30.0f});
    /*  29 */ Add({"B16 2D cut the fracture, guard", "B16_time_held", ERealityMode::Side2D, 300.0f, {D::Guard}, {R::Guarded}, 1.2f, false, false, "", {}, 16, 0, 30.0f});
    /*  30 */ Add({"B16 2D cut the fracture, dash through the strike", "B16_time_held", ERealityMode::Side2D, 300.0f, {D::Dash}, {R::Evaded}, 0.0f, false, false, "", {}, 16, 0, 30.0f});
    /*  31 */ Add({"B16 2D cut the fracture, take the strike", "B16_time_held", ERealityMode::Side2D, 300.0f, {D::None}, {R::Hit}, 3.0f, false, false, "B16_2D", {}, 16, 0, 30.0f});
    /*  32 */ Add({"B16 2D never cut: hold ends by itself, perfect parry still possible", "B16_time_held", ERealityMode::Side2D, 300.0f, {D::Parry}, {R::Perfect}, 0.0f, true, false, "", {}, 16, 1, 30.0f});
    /*  33 */ Add({"B16 3D cut the fracture, perfect parry, counter", "B16_time_held", ERealityMode::FirstPerson3D, 300.0f, {D::Parry}, {R::Perfect}, 0.0f, true, true, "", {}, 16, 0, 30.0f});
    /*  34 */ Add({"B16 3D cut the fracture, guard", "B16_time_held", ERealityMode::FirstPerson3D, 300.0f, {D::Guard}, {R::Guarded}, 1.2f, false, false, "", {}, 16, 0, 30.0f});
    /*  35 */ Add({"B16 3D cut the fracture, back out of reach", "B16_time_held", ERealityMode::FirstPerson3D, 300.0f, {D::StepBack}, {R::Missed}, 0.0f, false, false, "", {}, 16, 0, 30.0f});
    /*  36 */ Add({"B16 3D cut the fracture, take the strike", "B16_time_held", ERealityMode::FirstPerson3D, 300.0f, {D::None}, {R::Hit}, 3.0f, false, false, "B16_3D", {}, 16, 0, 30.0f});
    /*  37 */ Add({"B17 data: fork reuses B01 and B02 timings", "B17_household_supper", ERealityMode::Side2D, 300.0f, {}, {}, 0.0f, false, false, "", {}, 17, 0, 30.0f});
    /*  38 */ Add({"B17 2D parry, dash, parry the overhead, counter", "B17_household_supper", ERealityMode::Side2D, 300.0f, {D::Parry, D::Dash, D::Parry, D::None}, {R::Perfect, R::Evaded, R::Perfect, R::Cancelled}, 0.0f, true, true, "", {}, 0, 0, 30.0f});
    /*  39 */ Add({"B17 2D guard, jump, guard the overhead", "B17_household_supper", ERealityMode::Side2D, 300.0f, {D::Guard, D::Jump, D::Guard, D::None}, {R::Guarded, R::Jumped, R::Guarded, R::Missed}, 1.2f, false, false, "", {}, 0, 0, 30.0f});
    /*  40 */ Add({"B17 2D parry, jump, leave the zone, jump the shockwave: clean defence opens her up", "B17_household_supper", ERealityMode::Side2D, 300.0f, {D::Parry, D::Jump, D::StepBack, D::Jump}, {R::Perfect, R::Jumped, R::Missed, R::Jumped}, 0.0f, true, false, "", {}, 0, 0, 30.0f});
    /*  41 */ Add({"B17 2D take everything", "B17_household_supper", ERealityMode::Side2D, 300.0f, {D::None, D::None, D::None, D::None}, {R::Hit, R::Hit, R::Hit, R::Missed}, 4.5f, false, false, "B17_2D", {"Morvek.B17.SupperBegin", "Morvek.B17.B01.Start", "Morvek.B17.B01.Sweep1.Windup", "Morvek.B17.B01.Sweep1.Impact", "Morvek.B17.B01.Sweep2.Impact", "Morvek.B17.B02.Start", "Morvek.B17.B02.Axe.Windup", "Morvek.B17.B02.Axe.Impact", "Morvek.B17.B02.Shockwave"}, 0, 0, 30.0f});
    /*  42 */ Add({"B17 3D parry, jump, parry the overhead, counter", "B17_household_supper", ERealityMode::FirstPerson3D, 300.0f, {D::Parry, D::Jump, D::Parry, D::None}, {R::Perfect, R::Jumped, R::Perfect, R::Cancelled}, 0.0f, true, true, "", {}, 0, 0, 30.0f});
    /*  43 */ Add({"B17 3D guard, dash, guard the overhead", "B17_household_supper", ERealityMode::FirstPerson3D, 300.0f, {D::Guard, D::Dash, D::Guard, D::None}, {R::Guarded, R::Evaded, R::Guarded, R::Missed}, 1.2f, false, false, "", {}, 0, 0, 30.0f});
    /*  44 */ Add({"B17 3D parry, jump, side-step the zone, jump the shockwave: clean defence opens her up", "B17_household_supper", ERealityMode::FirstPerson3D, 300.0f, {D::Parry, D::Jump, D::SideDash, D::Jump}, {R::Perfect, R::Jumped, R::Missed, R::Jumped}, 0.0f, true, false, "", {}, 0, 0, 30.0f});
    /*  45 */ Add({"B17 3D take everything", "B17_household_supper", ERealityMode::FirstPerson3D, 300.0f, {D::None, D::None, D::None, D::None}, {R::Hit, R::Hit, R::Hit, R::Missed}, 4.5f, false, false, "B17_3D", {}, 0, 0, 30.0f});
    /*  46 */ Add({"B17 2D supper in the dining room: parry, jump, parry, counter through the prongs, back to the deck", "B17_household_supper", ERealityMode::Side2D, 300.0f, {D::Parry, D::Jump, D::Parry, D::None}, {R::Perfect, R::Jumped, R::Perfect, R::Cancelled}, 0.0f, true, false, "B17_dining_2D", {}, 34, 0, 30.0f});
    /*  47 */ Add({"B17 3D supper in the dining room: parry, jump, parry, counter through the prongs, back to the deck", "B17_household_supper", ERealityMode::FirstPerson3D, 300.0f, {D::Parry, D::Jump, D::Parry, D::None}, {R::Perfect, R::Jumped, R::Perfect, R::Cancelled}, 0.0f, true, false, "B17_dining_3D", {}, 34, 0, 30.0f});
    /*  48 */ Add({"Cut during B01: first sweep swallowed, second lands after the grace", "B01_sheltering_sweep", ERealityMode::Side2D, 300.0f, {}, {R::Suppressed, R::Hit}, 1.5f, false, false, "", {}, 1, 0, 30.0f});
    /*  49 */ Add({"Cut during B02: axe swallowed", "B02_cradle_breaker", ERealityMode::Side2D, 300.0f, {}, {R::Suppressed, R::Missed}, 0.0f, false, false, "", {}, 1, 0, 30.0f});
    /*  50 */ Add({"Cut during B09: silent strike swallowed", "B09_fourth_note", ERealityMode::Side2D, 300.0f, {}, {R::Suppressed}, 0.0f, false, false, "", {}, 1, 0, 30.0f});
    /*  51 */ Add({"Cut during B17: first fork sweep swallowed, the rest lands", "B17_household_supper", ERealityMode::Side2D, 300.0f, {}, {R::Suppressed, R::Hit, R::Hit, R::Missed}, 3.5f, false, false, "", {}, 1, 0, 30.0f});
    /*  52 */ Add({"B18 2D stand under her", "B18_body_drop", ERealityMode::Side2D, 520.0f, {D::None}, {R::Hit}, 1.5f, false, false, "B18_2D", {"Morvek.B18.Start", "Morvek.B18.Leap", "Morvek.B18.Land", "Morvek.B18.Body"}, 0, 0, 30.0f});
    /*  53 */ Add({"B18 2D walk out from under her", "B18_body_drop", ERealityMode::Side2D, 520.0f, {D::StepBack}, {R::Missed}, 0.0f, false, false, "", {}, 0, 0, 30.0f});
    /*  54 */ Add({"B18 2D dash as she lands", "B18_body_drop", ERealityMode::Side2D, 520.0f, {D::Dash}, {R::Evaded}, 0.0f, false, false, "", {}, 0, 0, 30.0f});
    /*  55 */ Add({"B18 2D hold guard: her body cannot be guarded", "B18_body_drop", ERealityMode::Side2D, 520.0f, {D::Guard}, {R::Hit}, 1.5f, false, false, "", {}, 0, 0, 30.0f});
    /*  56 */ Add({"B18 3D stand under her", "B18_body_drop", ERealityMode::FirstPerson3D, 520.0f, {D::None}, {R::Hit}, 1.5f, false, false, "B18_3D", {}, 0, 0, 30.0f});
    /*  57 */ Add({"B18 3D back out from under her", "B18_body_drop", ERealityMode::FirstPerson3D, 520.0f, {D::StepBack}, {R::Missed}, 0.0f, false, false, "", {}, 0, 0, 30.0f});
    /*  58 */ Add({"B18 3D dash as she lands", "B18_body_drop", ERealityMode::FirstPerson3D, 520.0f, {D::Dash}, {R::Evaded}, 0.0f, false, false, "", {}, 0, 0, 30.0f});
    /*  59 */ Add({"B19 2D parry all three swings, counter", "B19_axe_rush", ERealityMode::Side2D, 700.0f, {D::Parry, D::Parry, D::Parry}, {R::Perfect, R::Perfect, R::Perfect}, 0.0f, true, true, "", {}, 0, 0, 30.0f});
    /*  60 */ Add({"B19 2D guard all three swings", "B19_axe_rush", ERealityMode::Side2D, 700.0f, {D::Guard, D::Guard, D::Guard}, {R::Guarded, R::Guarded, R::Guarded}, 1.2f, false, false, "", {}, 0, 0, 30.0f});
    /*  61 */ Add({"B19 2D back away: she follows, every swing lands", "B19_axe_rush", ERealityMode::Side2D, 700.0f, {D::StepBack, D::None, D::None}, {R::Hit, R::Hit, R::Hit}, 3.0f, false, false, "", {}, 0, 0, 30.0f});
    /*  62 */ Add({"B19 2D take every swing", "B19_axe_rush", ERealityMode::Side2D, 700.0f, {D::None, D::None, D::None}, {R::Hit, R::Hit, R::Hit}, 3.0f, false, false, "B19_2D", {"Morvek.B19.Start", "Morvek.B19.Rush", "Morvek.B19.Swing1.Impact", "Morvek.B19.Swing2.Impact", "Morvek.B19.Swing3.Impact"}, 0, 0, 30.0f});
    /*  63 */ Add({"B19 3D parry all three swings, counter", "B19_axe_rush", ERealityMode::FirstPerson3D, 700.0f, {D::Parry, D::Parry, D::Parry}, {R::Perfect, R::Perfect, R::Perfect}, 0.0f, true, true, "", {}, 0, 0, 30.0f});
    /*  64 */ Add({"B19 3D parry, guard, dash", "B19_axe_rush", ERealityMode::FirstPerson3D, 700.0f, {D::Parry, D::Guard, D::Dash}, {R::Perfect, R::Guarded, R::Evaded}, 0.4f, false, false, "", {}, 0, 0, 30.0f});
    /*  65 */ Add({"B19 3D take every swing", "B19_axe_rush", ERealityMode::FirstPerson3D, 700.0f, {D::None, D::None, D::None}, {R::Hit, R::Hit, R::Hit}, 3.0f, false, false, "B19_3D", {}, 0, 0, 30.0f});
    /*  66 */ Add({"B21 2D gone under the umbrella, back beyond the player: turn and parry the cut", "B21_umbrella_vanish", ERealityMode::Side2D, 350.0f, {D::Parry}, {R::Perfect}, 0.0f, true, false, "B21_2D", {}, 43, 0, 30.0f});
    /*  67 */ Add({"B21 2D dash through her as she cuts", "B21_umbrella_vanish", ERealityMode::Side2D, 350.0f, {D::Dash}, {R::Evaded}, 0.0f, false, false, "", {}, 43, 0, 30.0f});
    /*  68 */ Add({"B21 3D take the cut", "B21_umbrella_vanish", ERealityMode::FirstPerson3D, 350.0f, {D::None}, {R::Hit}, 2.0f, false, false, "B21_3D", {}, 43, 0, 30.0f});
    /*  69 */ Add({"B21 3D guard the cut", "B21_umbrella_vanish", ERealityMode::FirstPerson3D, 350.0f, {D::Guard}, {R::Guarded}, 0.8f, false, false, "", {}, 43, 0, 30.0f});
    /*  70 */ Add({"B22 2D parry both axes out of the air, counter", "B22_boomerang_axes", ERealityMode::Side2D, 300.0f, {D::Parry, D::Parry}, {R::Perfect, R::Perfect}, 0.0f, true, true, "", {}, 0, 0, 30.0f});
    /*  71 */ Add({"B22 2D dash through the first axe, parry the second", "B22_boomerang_axes", ERealityMode::Side2D, 450.0f, {D::Dash, D::Parry}, {R::Evaded, R::Perfect}, 0.0f, true, false, "", {}, 0, 0, 30.0f});
    /*  72 */ Add({"B22 2D jump both throws: the axes come back", "B22_boomerang_axes", ERealityMode::Side2D, 450.0f, {D::Jump, D::Jump}, {R::Hit, R::Hit}, 3.0f, false, false, "", {}, 0, 0, 30.0f});
    /*  73 */ Add({"B22 3D guard both axes", "B22_boomerang_axes", ERealityMode::FirstPerson3D, 450.0f, {D::Guard, D::Guard}, {R::Guarded, R::Guarded}, 1.2f, false, false, "", {}, 0, 0, 30.0f});
    /*  74 */ Add({"B22 2D take both axes: the second flies while the first is still out", "B22_boomerang_axes", ERealityMode::Side2D, 450.0f, {D::None, D::None}, {R::Hit, R::Hit}, 3.0f, false, false, "B22_2D", {"Morvek.B22.Start", "Morvek.B22.Throw1", "Morvek.B22.Throw2"}, 44, 0, 30.0f});
    /*  75 */ Add({"B22 3D take both axes", "B22_boomerang_axes", ERealityMode::FirstPerson3D, 450.0f, {D::None, D::None}, {R::Hit, R::Hit}, 3.0f, false, false, "B22_3D", {}, 44, 0, 30.0f});
    /*  76 */ Add({"B22 3D over the shoulder: both axes fly a loop through the player and home", "B22_boomerang_axes", ERealityMode::FirstPerson3D, 800.0f, {D::None, D::None}, {R::Hit, R::Hit}, 3.0f, false, false, "B22_shoulder", {}, 44, 0, 30.0f});
    /*  77 */ Add({"B23 2D stand under her", "B23_float_and_slam", ERealityMode::Side2D, 500.0f, {D::None, D::None}, {R::Hit, R::Missed}, 2.5f, false, false, "B23_2D", {}, 45, 0, 30.0f});
    /*  78 */ Add({"B23 2D walk out when she folds, jump the shockwave", "B23_float_and_slam", ERealityMode::Side2D, 500.0f, {D::StepBack, D::Jump}, {R::Missed, R::Jumped}, 0.0f, false, false, "", {}, 45, 0, 30.0f});
    /*  79 */ Add({"B23 2D walk out when she folds, stand in the shockwave", "B23_float_and_slam", ERealityMode::Side2D, 500.0f, {D::StepBack, D::None}, {R::Missed, R::Hit}, 1.0f, false, false, "", {}, 45, 0, 30.0f});
    /*  80 */ Add({"B23 3D stand under her", "B23_float_and_slam", ERealityMode::FirstPerson3D, 500.0f, {D::None, D::None}, {R::Hit, R::Missed}, 2.5f, false, false, "B23_3D", {}, 45, 0, 30.0f});
    /*  81 */ Add({"B23 3D back out when she folds, jump the shockwave", "B23_float_and_slam", ERealityMode::FirstPerson3D, 500.0f, {D::StepBack, D::Jump}, {R::Missed, R::Jumped}, 0.0f, false, false, "", {}, 45, 0, 30.0f});
    /*  82 */ Add({"B25 dash through the top, out and back", "B25_umbrella_top", ERealityMode::Side2D, 850.0f, {D::Dash, D::Dash, D::Dash, D::Dash, D::Dash, D::Dash, D::Dash}, {R::Evaded, R::Evaded}, 0.0f, false, false, "B25", {}, 46, 0, 30.0f});
    /*  83 */ Add({"B25 a plain jump does not clear the top", "B25_umbrella_top", ERealityMode::Side2D, 850.0f, {D::Jump, D::Jump, D::None, D::None, D::None, D::Dash, D::Dash}, {R::Hit, R::Hit}, 3.0f, false, false, "", {}, 46, 0, 30.0f});
    /*  84 */ Add({"B25 begun in 3D: the world is flattened, then it comes", "B25_umbrella_top", ERealityMode::FirstPerson3D, 850.0f, {D::None, D::None, D::None, D::None, D::None, D::Dash, D::Dash}, {R::Hit, R::Hit}, 3.0f, false, false, "B25_from3D", {}, 46, 0, 30.0f});
    /*  85 */ Add({"B31 3D first person: the top goes round the whole floor", "B31_umbrella_puck", ERealityMode::FirstPerson3D, 850.0f, {D::None}, {R::Hit}, -1.0f, false, false, "B31_first", {}, 46, 0, 30.0f});
    /*  86 */ Add({"B31 3D over the shoulder: the top goes round the whole floor", "B31_umbrella_puck", ERealityMode::FirstPerson3D, 850.0f, {D::None}, {R::Hit}, -1.0f, false, false, "B31_shoulder", {}, 46, 0, 30.0f});
    /*  87 */ Add({"B26 her overhead becomes the fork: parry it", "B26_fork_overhead", ERealityMode::Side2D, 380.0f, {D::Parry}, {R::Perfect}, 0.0f, true, false, "B26", {}, 48, 0, 30.0f});
    /*  88 */ Add({"B26 take the fork", "B26_fork_overhead", ERealityMode::Side2D, 380.0f, {D::None}, {R::Hit}, 3.0f, false, false, "B26_hit", {}, 48, 0, 30.0f});
    /*  89 */ Add({"B26 back away: the fork follows", "B26_fork_overhead", ERealityMode::Side2D, 380.0f, {D::StepBack}, {R::Hit}, 3.0f, false, false, "", {}, 48, 0, 30.0f});
    /*  90 */ Add({"B26 guard the fork", "B26_fork_overhead", ERealityMode::Side2D, 380.0f, {D::Guard}, {R::Guarded}, 1.2f, false, false, "", {}, 48, 0, 30.0f});
    /*  91 */ Add({"B26 begun in 3D: flattened first, then the snap", "B26_fork_overhead", ERealityMode::FirstPerson3D, 380.0f, {D::Parry}, {R::Perfect}, 0.0f, true, false, "", {}, 48, 0, 30.0f});
    /*  92 */ Add({"Standing 3D: she follows the player with her head, not her body", "", ERealityMode::FirstPerson3D, 320.0f, {}, {}, 0.0f, false, false, "HeadLook", {}, 49, 0, 30.0f});
    /*  93 */ Add({"Lines: hurt, low, parried, the player low", "", ERealityMode::Side2D, 300.0f, {}, {}, 0.0f, false, false, "", {}, 50, 0, 30.0f});
    /*  94 */ Add({"B34 2D parry all three takes", "B34_retake", ERealityMode::Side2D, 450.0f, {D::Parry, D::Parry, D::Parry}, {R::Perfect, R::Perfect, R::Perfect}, 0.0f, true, false, "", {}, 0, 0, 30.0f});
    /*  95 */ Add({"B34 3D parry all three takes", "B34_retake", ERealityMode::FirstPerson3D, 450.0f, {D::Parry, D::Parry, D::Parry}, {R::Perfect, R::Perfect, R::Perfect}, 0.0f, true, false, "", {}, 0, 0, 30.0f});
    /*  96 */ Add({"B34 2D take all three: each blow changes the look of the picture", "B34_retake", ERealityMode::Side2D, 450.0f, {D::None, D::None, D::None}, {R::Hit, R::Hit, R::Hit}, 3.0f, false, false, "B34", {}, 52, 0, 30.0f});
    /*  97 */ Add({"B35 3D parry all six nips", "B35_skitter_chase", ERealityMode::FirstPerson3D, 450.0f, {D::Parry, D::Parry, D::Parry, D::Parry, D::Parry, D::Parry}, {R::Perfect, R::Perfect, R::Perfect, R::Perfect, R::Perfect, R::Perfect}, 0.0f, true, false, "B35_3D", {}, 0, 0, 30.0f});
    /*  98 */ Add({"B35 2D parry all six nips", "B35_skitter_chase", ERealityMode::Side2D, 450.0f, {D::Parry, D::Parry, D::Parry, D::Parry, D::Parry, D::Parry}, {R::Perfect, R::Perfect, R::Perfect, R::Perfect, R::Perfect, R::Perfect}, 0.0f, true, false, "B35_2D", {}, 0, 0, 30.0f});
    /*  99 */ Add({"B35 2D stand and take the nips", "B35_skitter_chase", ERealityMode::Side2D, 450.0f, {D::None, D::None, D::None, D::None, D::None, D::None}, {R::Hit, R::Hit, R::Hit, R::Hit, R::Hit, R::Hit}, 6.0f, false, false, "", {}, 0, 0, 30.0f});
    /* 100 */ Add({"B36 2D parry the gold sweeps, jump the red ones", "B36_axe_waltz", ERealityMode::Side2D, 300.0f, {D::Parry, D::Parry, D::Jump, D::Parry, D::Jump}, {R::Perfect, R::Perfect, R::Jumped, R::Perfect, R::Jumped}, 0.0f, true, false, "B36", {}, 0, 0, 30.0f});
    /* 101 */ Add({"B36 2D stand and take the waltz", "B36_axe_waltz", ERealityMode::Side2D, 300.0f, {D::None, D::None, D::None, D::None, D::None}, {R::Hit, R::Hit, R::Hit, R::Hit, R::Hit}, 6.0f, false, false, "", {}, 0, 0, 30.0f});
    /* 102 */ Add({"B37 2D stand off: the water takes the player twice", "B37_tidal_divide", ERealityMode::Side2D, 800.0f, {D::None, D::None, D::None, D::None, D::None}, {}, 3.0f, false, false, "B37", {}, 53, 0, 30.0f});
    /* 103 */ Add({"B37 2D beside her place it is calm", "B37_tidal_divide", ERealityMode::Side2D, 800.0f, {D::None, D::None, D::None, D::None}, {}, 0.0f, false, false, "B37_calm", {}, 53, 0, 30.0f});
    // 104 to 115: the twelve plan rows
    for (const FPlanRow& Plan : PlanRows)
        AddPlan(Plan);
    /* 116 */ Add({"B43 the bell: a dash, her forcefield, the wheel of blades on three tolls", "B43_stay_here_bell", ERealityMode::Side2D, 900.0f, {}, {}, -1.0f, false, false, "B43", {}, 58, 0, 45.0f});
    /* 117 */ Add({"Dome look: her forcefield from inside, under its roof and outside", "", ERealityMode::FirstPerson3D, 300.0f, {}, {}, -1.0f, false, false, "Dome", {}, 59, 0, 30.0f});
    /* 118 */ Add({"B38 2D the umbrella goes off and the little ones come out", "B38_brood_carousel", ERealityMode::Side2D, 500.0f, {}, {}, -1.0f, false, false, "B38_2D", {}, 55, 0, 45.0f});
    /* 119 */ Add({"B38 3D the umbrella goes off and the little ones come out", "B38_brood_carousel", ERealityMode::FirstPerson3D, 500.0f, {}, {}, -1.0f, false, false, "B38_3D", {}, 55, 0, 45.0f});
    /* 120 */ Add({"Water: she floats above the arena's wave and comes down one of two ways", "", ERealityMode::FirstPerson3D, 700.0f, {}, {}, 0.0f, false, false, "Water", {}, 57, 0, 90.0f});
    /* 121 */ Add({"Arena attacks 2: the stair (claws, then tide), the shield with the claws, the claws coming out", "", ERealityMode::Side2D, 520.0f, {}, {}, 0.0f, false, false, "", {}, 54, 0, 60.0f});
    /* 122 */ Add({"Arena attacks: ClawSlam, Wave and ClawBarrage, with fallback", "", ERealityMode::Side2D, 520.0f, {}, {}, 0.0f, false, false, "", {}, 51, 0, 45.0f});
    /* 123 */ Add({"Movement 2D: she hops up to the player and never stands still", "", ERealityMode::Side2D, 1000.0f, {}, {}, 0.0f, false, false, "Hop_2D", {}, 40, 0, 30.0f});
    /* 124 */ Add({"Movement 3D: she hops up to the player and round them", "", ERealityMode::FirstPerson3D, 1000.0f, {}, {}, 0.0f, false, false, "Hop_3D", {}, 40, 0, 30.0f});
    /* 125 */ Add({"Legs 2D: the staged moment they come out", "B20_legs_out", ERealityMode::Side2D, 300.0f, {}, {}, 0.0f, false, false, "Legs", {}, 41, 0, 30.0f});
    /* 126 */ Add({"Legs 3D: the staged moment they come out", "B20_legs_out", ERealityMode::FirstPerson3D, 300.0f, {}, {}, 0.0f, false, false, "Legs_3D", {}, 41, 0, 30.0f});
    /* 127 */ Add({"Legs in the fight: cracks, her angry flips between 2D and 3D, the legs out in 3D", "B20_legs_out", ERealityMode::Side2D, 300.0f, {}, {}, 0.0f, false, false, "Legs_fight", {}, 41, 0, 30.0f});
    /* 128 */ Add({"Flinch 3D: a sword blow throws her back", "", ERealityMode::FirstPerson3D, 250.0f, {}, {}, 0.0f, false, false, "Flinch", {}, 47, 0, 30.0f});
    /* 129 */ Add({"Legs: they come out by themselves when a third of her health is left", "", ERealityMode::Side2D, 300.0f, {}, {}, 0.0f, false, false, "", {}, 42, 0, 40.0f});
    /* 130 */ Add({"Reality: the shell shield, begun in the side view, pulls the world into 3D", "B03_missing_plate", ERealityMode::Side2D, 300.0f, {}, {}, 0.0f, false, false, "Reality_to3D", {}, 35, 0, 30.0f});
    /* 131 */ Add({"Reality: the sweep, begun in 3D, flattens the world to 2D", "B01_sheltering_sweep", ERealityMode::FirstPerson3D, 300.0f, {}, {R::Hit, R::Hit}, 2.5f, false, false, "Reality_to2D", {}, 35, 0, 30.0f});
    /* 132 */ Add({"Reality: the sweep, begun in the side view, starts at once", "B01_sheltering_sweep", ERealityMode::Side2D, 300.0f, {}, {R::Hit, R::Hit}, 2.5f, false, false, "", {}, 35, 0, 30.0f});
    /* 133 */ Add({"Reality: an attack with no view of its own leaves 3D alone", "B09_fourth_note", ERealityMode::FirstPerson3D, 300.0f, {}, {R::Hit}, 2.0f, false, false, "", {}, 35, 0, 30.0f});
    /* 134 */ if (bBossScene)
        Add({"Arena: no Cut seam, the Cut key is off", "", ERealityMode::Side2D, 300.0f, {}, {}, 0.0f, false, false, "", {}, 36, 0, 30.0f});
    /* 135 */ Add({"Director: phases by boss health, then B24 false victory", "", ERealityMode::Side2D, 300.0f, {}, {}, 0.0f, false, false, "", {}, 24, 0, 90.0f});
    /* 136 */ Add({"Audio: boss cues play their sounds", "", ERealityMode::Side2D, 300.0f, {}, {}, 0.0f, false, false, "", {}, 31, 0, 30.0f});
    /* 137 */ Add({"Chase: the boss closes in between attacks", "", ERealityMode::Side2D, 900.0f, {}, {}, 0.0f, false, false, "", {}, 32, 0, 30.0f});
    /* 138 */ if (bAnyScene)
        Add({"Flow: false victory completes the scene", "", ERealityMode::Side2D, 300.0f, {}, {}, 0.0f, false, false, "", {}, 33, 0, 30.0f});

    // Nothing is filtered yet; FilterBossTestScenarios has to be called on the result for the
    // switches to count.
    return List;
}

// Applies up to three filters one after the other, each to what the one before has left, so they
// combine as "and". Only with "B01" and Skip with "3D" leave the four B01 rows in 2D, the B17 data
// row and the row "Cut during B01". The list may end up empty, and nothing here reports that.
void FilterBossTestScenarios(std::vector<FMorvekBossTestScenario>& Scenarios, std::string_view CommandLine)
{
    // Takes a test for what should stay and erases the rest, hence the negation. The scenarios
    // that stay keep their order.
    auto Keep = [&Scenarios](auto&& Predicate) { std::erase_if(Scenarios, [&](const FMorvekBossTestScenario& S) { return !Predicate(S); }); };
    // Keeps the rows that name a picture, and also check 33, whose row has an empty ShotName and
    // would otherwise be dropped. As this runs first, Only cannot bring a row back: shots together
    // with Only set to "Director" leaves nothing.
    if (FParse::Param(CommandLine, "MorvekBossTestShots"))
        Keep([](const FMorvekBossTestScenario& S) { return !S.ShotName.empty() || S.Check == 33; });
    // The test for an empty list is needed. NameHoldsAny is false for a list without words, so
    // without the test a run that lacks this switch would lose all its scenarios.
    if (const std::vector<FString> Only = SwitchWords(CommandLine, "MorvekBossTestOnly="); !Only.empty())
        Keep([&Only](const FMorvekBossTestScenario& S) { return NameHoldsAny(S.Name, Only); });
    // Runs last, so Skip wins when a name matches both switches. Here an empty list would keep
    // everything anyway; the test only saves a pass over the scenarios.
    if (const std::vector<FString> Skip = SwitchWords(CommandLine, "MorvekBossTestSkip="); !Skip.empty())
        Keep([&Skip](const FMorvekBossTestScenario& S) { return !NameHoldsAny(S.Name, Skip); });
}
