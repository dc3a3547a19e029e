/*
 * Loads the boss's attack tuning from JSON, completes it and hands it out by name or as whole
 * lists. Each reader first calls EnsureLoaded, which may run LoadAttackTiming and then
 * LoadFromText. The load works in two passes: ParseAttackRow fills in the plain rows, then
 * ExpandSequence builds the sequence rows out of those finished parts. Everything is gathered in
 * local containers and moved into the members at the very end, so a load that gives up early
 * changes none of the tuning.
 */
#include "Boss/MorvekAttackData.h"

#include "Boss/MorvekBoss.h"

#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Paths.h"
#include "Core/PlatformTime.h"
#include "Json/Json.h"
#include "Json/DataFileRefusals.h"
#include "Json/JsonObjectConverter.h"

#include <algorithm>

MORVEK_IMPLEMENT_CLASS(UMorvekAttackData, CLASS_None)
{
    MORVEK_PROPERTY(Attacks);
    MORVEK_PROPERTY(Phases);
    MORVEK_PROPERTY(GlobalCues);
    MORVEK_PROPERTY(CueAudio);
    MORVEK_PROPERTY(Fight);
    MORVEK_PROPERTY(UmbrellaPoses);
}

namespace
{
bool IsKind(const FString& Kind, const char* Name)
{
    return Str::EqualsIgnoreCase(Kind, Name);
}

template <class T>
void StableSortByTime(std::vector<T>& Items)
{
    // The stable sort keeps entries with the same time in the order the file lists them.
    std::stable_sort(Items.begin(), Items.end(), [](const T& A, const T& B) { return A.TimeSeconds < B.TimeSeconds; });
}

// "Morvek.B01.Sweep" under the prefix "Morvek.B07" becomes "Morvek.B07.B01.Sweep".
FString PrefixCue(const FString& Prefix, const FString& Cue)
{
    // An empty cue stays empty instead of turning into a bare prefix that names something.
    if (Prefix.empty() || Cue.empty())
        return Cue;
    FString Rest = Cue;
    // The 7 is the length of "Morvek.", matched without regard to case. A cue that lacks it is
    // kept whole: "Roar" under "Morvek.B07" becomes "Morvek.B07.Roar".
    if (Rest.size() >= 7 && Str::EqualsIgnoreCase(Rest.substr(0, 7), "Morvek."))
        Rest = Rest.substr(7);
    return Prefix + "." + Rest;
}

// The elements of one kind a load dropped, said in one warning when the load ends.
struct FDroppedList
{
    const char* What;   // "attack"
    const char* Why;    // "(no object, no AttackID or a field of the wrong type)"
    std::vector<FString> Names;
    void Report(const char* Source) const
    {
        if (Names.empty())
            return;
        // At most five names are listed: with 8 dropped, the line shows five and ends in "and 3
        // more".
        const size_t Shown = std::min<size_t>(Names.size(), 5);
        FString List = Str::Join(std::vector<FString>(Names.begin(), Names.begin() + std::ptrdiff_t(Shown)), ", ");
        if (Names.size() > Shown)
            List += Printf(" and %d more", int32(Names.size() - Shown));
        UE_LOG(LogMorvekBoss, Warning, "%s: %d %s%s dropped %s: %s", Source, int32(Names.size()), What, Names.size() == 1 ? "" : "s",
               Why, List.c_str());
    }
};

// Names an element by its quoted id, or by its place counted from 1 when it has no usable id, so
// the third array element reads "#3".
FString DescribeElement(const FJsonValue& Element, const char* IdKey, size_t Index)
{
    if (Element.is_object())
        if (const FJsonValue* Id = FJson::Find(Element, IdKey); Id && Id->is_string() && !Id->get<FString>().empty())
            return "\"" + Id->get<FString>() + "\"";
    return Printf("#%d", int32(Index + 1));
}
}

UMorvekAttackData::UMorvekAttackData()
    : FilePath(FPaths::Combine(FPaths::Combine(FPaths::ProjectContentDir(), "Data"), "attack_timing.json"))
{
}

UMorvekAttackData* UMorvekAttackData::Get(const UObject* WorldContext)
{
    return WorldContext ? GetGameInstanceSubsystem<UMorvekAttackData>(WorldContext) : nullptr;
}

void UMorvekAttackData::EnsureLoaded()
{
    const double Now = FPlatformTime::Seconds();
    // The first call always goes through. Later calls within one second return before touching the
    // disk, which keeps frequent readers cheap.
    if (bLoadAttempted && Now - LastCheckSeconds <= 1.0)
        return;
    LastCheckSeconds = Now;
    const FDateTime Stamp = IFileManager::Get().GetTimeStamp(FilePath);
    if (!bLoadAttempted || Stamp != FileTimeStamp)
        LoadAttackTiming();
}

bool UMorvekAttackData::LoadAttackTiming()
{
    bLoadAttempted = true;
    // Taken before the read, so if the file is rewritten while it is being read, its newer stamp
    // no longer matches and the next check loads it again.
    FileTimeStamp = IFileManager::Get().GetTimeStamp(FilePath);
    FString Text;
    if (!FFileHelper::LoadFileToString(Text, FilePath))
    {
        UE_LOG(LogMorvekBoss, Warning, "%s: the file cannot be read; the attack data stay as they were", FilePath.c_str());
        return false;
    }
    return LoadFromText(Text, FilePath);
}

bool UMorvekAttackData::LoadFromText(const FString& Text, const FString& SourceName)
{
    const char* Source = SourceName.c_str();
    FJsonValue Root;
    if (!FJson::Parse(Text, Root, Source) || !Root.is_object())
    {
        UE_LOG(LogMorvekBoss, Warning, "%s: not a JSON object (truncated or malformed); the attack data stay as they were", Source);
        return false;
    }
    const FJsonValue* AttackArray = FJson::Find(Root, "attacks");
    // "attacks" is the only section a file must have. The others start out empty or at their
    // defaults, so a reload that omits one replaces the earlier values with those.
    if (!AttackArray || !AttackArray->is_array())
    {
        UE_LOG(LogMorvekBoss, Warning, "%s: no \"attacks\" array; the attack data stay as they were", Source);
        return false;
    }

    // Each kind of dropped element is said once, after the rows are read.
    FJsonConversionProblems Quiet;
    FDroppedList DroppedAttacks{"attack", "(no object, no AttackID or a field of the wrong type)", {}};
    FDroppedList DroppedSequences{"sequence", "(a part is missing, has no hits or is a sequence)", {}};
    FDroppedList DroppedPhases{"phase", "(no object, no Name or a field of the wrong type)", {}};
    FDroppedList DroppedPoses{"umbrella pose", "(no object or a field of the wrong type)", {}};
    const auto ReportDropped = [&] {
        for (const FDroppedList* List : {&DroppedAttacks, &DroppedSequences, &DroppedPhases, &DroppedPoses})
            List->Report(Source);
    };
    std::vector<FAttackTiming> Rows;
    for (size_t I = 0; I < AttackArray->size(); ++I)
    {
        const FJsonValue& Element = (*AttackArray)[I];
        FAttackTiming Row;
        // The conversion can fail after filling part of the row, so a failed row is dropped whole
        // rather than used half read.
        if (!Element.is_object() || !FJsonObjectConverter::JsonObjectToUStruct(Element, &Row) || Row.AttackID.empty())
        {
            DroppedAttacks.Names.push_back(DescribeElement(Element, "AttackID", I));
            continue;
        }
        ParseAttackRow(Row);
        Rows.push_back(std::move(Row));
    }
    // Runs after every plain row is complete, since a sequence may name parts that stand later in
    // the file. Going backwards means an erase shifts only rows already visited. Passing a row
    // together with its own list works because a part is never itself a sequence, so the row being
    // written is never the one being read.
    for (size_t I = Rows.size(); I-- > 0;)
        if (!Rows[I].Sequence.empty() && !ExpandSequence(Rows[I], Rows))
        {
            DroppedSequences.Names.push_back("\"" + Rows[I].AttackID + "\"");
            Rows.erase(Rows.begin() + std::ptrdiff_t(I));
        }
    if (Rows.empty())
    {
        ReportDropped();
        UE_LOG(LogMorvekBoss, Warning, "%s: no usable attack row; the attack data stay as they were", Source);
        return false;
    }

    std::vector<FBossPhase> NewPhases;
    if (const FJsonValue* PhaseArray = FJson::Find(Root, "phases"); PhaseArray && PhaseArray->is_array())
        for (size_t I = 0; I < PhaseArray->size(); ++I)
        {
            const FJsonValue& Element = (*PhaseArray)[I];
            FBossPhase Phase;
            if (!Element.is_object() || !FJsonObjectConverter::JsonObjectToUStruct(Element, &Phase) || Phase.Name.empty())
            {
                DroppedPhases.Names.push_back(DescribeElement(Element, "Name", I));
                continue;
            }
            NewPhases.push_back(std::move(Phase));
        }
    // Phases with equal thresholds keep their file order.
    std::stable_sort(NewPhases.begin(), NewPhases.end(),
                     [](const FBossPhase& A, const FBossPhase& B) { return A.MinHealthPercent > B.MinHealthPercent; });

    std::map<FString, FString, FAttackEventKeyLess> NewCues;
    if (const FJsonValue* Cues = FJson::Find(Root, "cues"); Cues && Cues->is_object())
        for (auto It = Cues->begin(); It != Cues->end(); ++It)
            if (It.value().is_string())
                NewCues[It.key()] = It.value().get<FString>();

    std::map<FString, FString, FAttackEventKeyLess> NewAudio;
    // Stricter than the cues above: empty values and keys that start with an underscore are left
    // out.
    if (const FJsonValue* Audio = FJson::Find(Root, "audio"); Audio && Audio->is_object())
        for (auto It = Audio->begin(); It != Audio->end(); ++It)
            if (It.value().is_string() && !It.value().get<FString>().empty() && !It.key().starts_with('_'))
                NewAudio[It.key()] = It.value().get<FString>();

    FBossFightSettings NewFight;
    if (const FJsonValue* FightObject = FJson::Find(Root, "fight"); FightObject && FightObject->is_object())
    {
        // Read into a separate object so that a failed conversion cannot leave NewFight half
        // filled.
        FBossFightSettings Read;
        if (FJsonObjectConverter::JsonObjectToUStruct(*FightObject, &Read))
            NewFight = Read;
        else
            UE_LOG(LogMorvekBoss, Warning, "%s: \"fight\" has a field of the wrong type; its defaults are used", Source);
    }

    std::map<FString, FUmbrellaPose, FAttackEventKeyLess> NewPoses;
    if (const FJsonValue* Poses = FJson::Find(Root, "umbrella"); Poses && Poses->is_object())
        for (auto It = Poses->begin(); It != Poses->end(); ++It)
        {
            FUmbrellaPose Pose;
            if (!It.value().is_object() || !FJsonObjectConverter::JsonObjectToUStruct(It.value(), &Pose))
            {
                DroppedPoses.Names.push_back("\"" + It.key() + "\"");
                continue;
            }
            NewPoses[It.key()] = Pose;
        }

    ReportDropped();
    // Counts and sizes below 0 are refused; the hits' -1 values mean "the row's" and stay.
    FDataFileRefusals Refusals(SourceName);
    // Runs on the finished rows, so expanded sequences are checked too. A refused size gets its
    // struct's own default, while a refused fight value gets 0.
    for (FAttackTiming& Row : Rows)
    {
        Refusals.AtLeast(Row.Brood.Count, 0, 0, Row.AttackID + ".Brood.Count");
        Refusals.Within(Row.Top.Size, 0.f, 1000.f, FUmbrellaTop().Size, Row.AttackID + ".Top.Size");
    }
    for (auto& [Name, Pose] : NewPoses)
        Refusals.Within(Pose.Size, 0.f, 1000.f, FUmbrellaPose().Size, "umbrella." + Name + ".Size");
    for (auto [Value, Member] : {std::pair{&NewFight.BossMaxHP, "fight.BossMaxHP"}, std::pair{&NewFight.ArenaRadius, "fight.ArenaRadius"},
                                 std::pair{&NewFight.IdleSeconds, "fight.IdleSeconds"}})
        Refusals.Within(*Value, 0.f, 1.0e9f, 0.f, Member);
    Refusals.Report(LogMorvekBoss, "the boss's own values stand in");
    // Nothing below can fail. The moves free the previous rows, phases and poses, so pointers to
    // single elements kept from before a load are no longer valid.
    Attacks = std::move(Rows);
    UmbrellaPoses = std::move(NewPoses);
    Phases = std::move(NewPhases);
    GlobalCues = std::move(NewCues);
    CueAudio = std::move(NewAudio);
    Fight = std::move(NewFight);
    // Raised after all members are in place, so a reader that sees a new count finds the matching
    // data.
    ++LoadCount;
    return true;
}

void UMorvekAttackData::ParseAttackRow(FAttackTiming& Row)
{
    // A sequence row takes its hits from parts that are already complete, so there is nothing to
    // fill in here.
    if (!Row.Sequence.empty())
        return;
    // These four kinds may stand without hits or moves; any other such row gets one strike at the
    // end of its wind-up.
    if (Row.Hits.empty() && Row.Moves.empty() && !IsKind(Row.Kind, "ShellShield") && !IsKind(Row.Kind, "Ending") &&
        !IsKind(Row.Kind, "Beat") && !IsKind(Row.Kind, "Hazard"))
    {
        FAttackHit Strike;
        Strike.Name = TEXT("strike");
        Strike.TimeSeconds = Row.WindupSeconds;
        Strike.ActiveSeconds = Row.ActiveSeconds;
        Strike.Shape = TEXT("Fan");
        // A cone of 120 degrees gives a sweep; one of exactly 90 still gives an overhead blow.
        Strike.Motion = Row.FacingConeDegrees > 90.0f ? TEXT("Sweep") : TEXT("Overhead");
        Strike.Weapon = TEXT("AxeRight");
        Strike.Parryable = Row.Parryable;
        Row.Hits.push_back(Strike);
    }
    // Sorting has to come first: the default names, the telegraph search and the wind-up below all
    // rely on hits being in time order.
    StableSortByTime(Row.Hits);
    StableSortByTime(Row.Cues);
    StableSortByTime(Row.Moves);
    StableSortByTime(Row.Umbrella);

    for (size_t I = 0; I < Row.Hits.size(); ++I)
    {
        FAttackHit& Hit = Row.Hits[I];
        if (Hit.Name.empty())
            Hit.Name = Printf("hit%d", int32(I + 1));
        // Only a negative value inherits from the row, so an explicit 0 stays and gives a hit that
        // deals no damage. The next three fields follow the same rule, whereas a cone of 0 does
        // inherit.
        if (Hit.DamageHP < 0.0f)
            Hit.DamageHP = Row.BaseDamageHP;
        if (Hit.GhostFraction < 0.0f)
            Hit.GhostFraction = Row.GhostFraction;
        if (Hit.GuardMultiplier < 0.0f)
            Hit.GuardMultiplier = Row.GuardMultiplier;
        if (Hit.PostureGain < 0.0f)
            Hit.PostureGain = Row.OnSuccessfulParryPostureGain;
        if (Hit.ConeDegrees <= 0.0f)
            Hit.ConeDegrees = Row.FacingConeDegrees;
        if (Hit.Motion.empty())
            Hit.Motion = IsKind(Hit.Shape, "Circle") ? TEXT("Overhead") : IsKind(Hit.Shape, "Ring") ? TEXT("None") : TEXT("Sweep");
        // Looks back for the nearest hit that is clearly earlier, so hits landing together share
        // one telegraph length. With hits at 0.8, 0.8 and 1.4 seconds, the first two get 0.8 and
        // the third gets 0.6.
        if (Hit.TelegraphSeconds <= 0.0f)
        {
            float Previous = 0.0f;
            for (size_t J = I; J-- > 0;)
                if (Row.Hits[J].TimeSeconds < Hit.TimeSeconds - 0.0001f)
                {
                    Previous = Row.Hits[J].TimeSeconds;
                    break;
                }
            Hit.TelegraphSeconds = Hit.TimeSeconds - Previous;
        }
        // A telegraph cannot begin before the attack does: a hit at 0.5 seconds asking for 0.9
        // gets 0.5.
        Hit.TelegraphSeconds = std::max(0.0f, std::min(Hit.TimeSeconds, Hit.TelegraphSeconds));
    }
    // The first hit's time overrides the wind-up given in the file; a row with moves but no hits
    // keeps its own.
    if (!Row.Hits.empty())
        Row.WindupSeconds = Row.Hits[0].TimeSeconds;
}

const FAttackTiming* UMorvekAttackData::FindSequencePart(const std::vector<FAttackTiming>& Rows, const FString& AttackID)
{
    // Sequence rows are passed over, so sequences cannot nest and expansion cannot loop. With
    // duplicate ids the first plain row wins.
    for (const FAttackTiming& Row : Rows)
        if (Row.Sequence.empty() && Str::EqualsIgnoreCase(Row.AttackID, AttackID))
            return &Row;
    return nullptr;
}

// Lays the named parts end to end on one clock. The row is written only after every part was
// found, so a false return leaves it unchanged. Row.Sequence must not be empty, because the last
// step reads the first hit.
bool UMorvekAttackData::ExpandSequence(FAttackTiming& Row, const std::vector<FAttackTiming>& Rows)
{
    std::vector<FAttackCue> Cues = Row.Cues;
    std::vector<FAttackHit> Hits;
    std::vector<FAttackSegment> Segments;
    // T is the start time of the next part. With a lead of 0.5, a first part that ends at 2.0 and
    // a gap of 0.3, the second part starts at 2.8, and its hit at 0.6 lands at 3.4.
    float T = std::max(Row.SequenceLeadSeconds, 0.0f);
    for (const FString& Name : Row.Sequence)
    {
        const FAttackTiming* Part = FindSequencePart(Rows, Name);
        if (!Part || Part->Hits.empty())
            return false;
        // Stores the index of the part's first hit and its hit count: a part of 3 hits after one
        // of 2 gets 2 and 3.
        Segments.push_back({Name, T, int32(Hits.size()), int32(Part->Hits.size())});
        // Hits and cues are copied, since the part stays usable as an attack of its own and in
        // other sequences.
        for (FAttackHit Hit : Part->Hits)
        {
            Hit.TimeSeconds += T;
            // A hit without a weapon stays without one.
            if (!Row.SequenceWeapon.empty() && !Hit.Weapon.empty())
                Hit.Weapon = Row.SequenceWeapon;
            Hit.WindupCue = PrefixCue(Row.SequenceCuePrefix, Hit.WindupCue);
            Hit.ImpactCue = PrefixCue(Row.SequenceCuePrefix, Hit.ImpactCue);
            Hits.push_back(std::move(Hit));
        }
        for (FAttackCue Cue : Part->Cues)
        {
            Cue.TimeSeconds += T;
            Cue.Cue = PrefixCue(Row.SequenceCuePrefix, Cue.Cue);
            Cues.push_back(std::move(Cue));
        }
        T += GetAttackEndSeconds(*Part) + Row.SequenceGapSeconds;
    }
    // The row's own cues were already on the sequence's clock and went in first, unshifted and
    // without the prefix, so they have to be merged with the parts' cues by time.
    StableSortByTime(Cues);
    Row.Hits = std::move(Hits);
    Row.Cues = std::move(Cues);
    Row.Segments = std::move(Segments);
    Row.WindupSeconds = Row.Hits.front().TimeSeconds;
    return true;
}

bool UMorvekAttackData::FindAttack(const FString& AttackID, FAttackTiming& OutRow)
{
    EnsureLoaded();
    for (const FAttackTiming& Row : Attacks)
        if (Str::EqualsIgnoreCase(Row.AttackID, AttackID))
        {
            // Handed out as a copy, so a later reload cannot change a row the caller is working
            // with.
            OutRow = Row;
            return true;
        }
    return false;
}

bool UMorvekAttackData::FindUmbrellaPose(const FString& Name, FUmbrellaPose& OutPose)
{
    EnsureLoaded();
    if (Name.empty())
        return false;
    const auto It = UmbrellaPoses.find(Name);
    if (It == UmbrellaPoses.end())
        return false;
    OutPose = It->second;
    return true;
}

const FBossFightSettings& UMorvekAttackData::GetFightSettings()
{
    EnsureLoaded();
    return Fight;
}

const std::vector<FBossPhase>& UMorvekAttackData::GetPhases()
{
    EnsureLoaded();
    return Phases;
}

// The reference is to the live list, and any later data call may reload it, so neither an iterator
// nor a row pointer should be held across such a call.
const std::vector<FAttackTiming>& UMorvekAttackData::GetAttacks()
{
    EnsureLoaded();
    return Attacks;
}
