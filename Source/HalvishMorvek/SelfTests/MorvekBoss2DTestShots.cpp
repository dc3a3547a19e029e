// The boss 2D test's shots mode: her poses one after another with her own tick off, three attacks
// live at set times, the cut half-way and the 3D view over the shoulder.

#include "SelfTests/MorvekBoss2DTestActor.h"

#include "SelfTests/FindFightBoss.h"

#include "Boss/MorvekAttackData.h"
#include "Boss/MorvekBoss.h"
#include "Boss/MorvekBossSprite.h"
#include "Boss/MorvekBossSpriteData.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"

#include "Core/FileManager.h"
#include "Core/Strings.h"

#include <cctype>

namespace
{
struct FFixedPose
{
    const char* Label;
    const char* Anim;
    int32 Frame;
    // Lets one animation serve two poses, as "idle" does below with her legs in and out.
    bool bLegs;
};

// These open the shot list, and a picture's file name begins with its place there, the first being
// "00_base_idle.png". A pose inserted here renumbers all pictures after it.
const FFixedPose FixedPoses[] = {
    {"base_idle", "idle", 0, false},          {"base_walk", "walk", 2, false},
    {"base_intro", "intro", 4, false},        {"base_stagger", "stagger", 2, false},
    {"base_fall", "fall", 7, false},          {"base_defeated", "defeated", 0, false},
    {"base_hop_air", "hop_air", 1, false},    {"base_hop_land", "hop_land", 1, false},
    {"base_dash", "dash", 1, false},          {"base_float", "float", 2, false},
    {"base_dive", "dive", 0, false},          {"base_reveal", "reveal", 5, true},
    {"base_legs_idle", "idle", 0, true},      {"base_legs_skitter", "skitter", 1, true},
    {"base_umbrella_vanish", "spin_bare", 2, false}, {"base_kneel_bare", "kneel_bare", 1, false},
    {"base_plate_hold", "plate_hold", 0, false},     {"cloud_idle_legs", "idle_legs", 0, true},
    {"cloud_walk_legs", "walk_legs", 3, true},       {"cloud_legs_tall_open", "legs_tall_open", 1, true},
    {"cloud_vanish_drop", "vanish_drop", 3, false},  {"cloud_one_axe_back", "one_axe_back", 0, false},
};

bool IsAttackAnimName(const FString& Name)
{
    // Accepts "B22_boomerang_axes" but not "B2_axes" or a name with a slash. The length is tested
    // first so the indexing stays in range, and the casts are needed because isdigit is undefined
    // for negative char values.
    return Name.size() >= 5 && Name[0] == 'B' && std::isdigit(static_cast<unsigned char>(Name[1])) &&
           std::isdigit(static_cast<unsigned char>(Name[2])) && Name[3] == '_' && Name.find('/') == FString::npos;
}
}

const std::vector<FMorvekBoss2DLiveAttack>& AMorvekBoss2DTestActor::GetLiveAttacks()
{
    // Steps 110 to 112 index this list, so its length is tied to those case labels and to the 112
    // in StepLiveShots. The three times of an attack must rise, as they are taken in order.
    static const std::vector<FMorvekBoss2DLiveAttack> Attacks = {
        {"B22_boomerang_axes", false, {1.15f, 1.5f, 1.9f}},
        {"B25_umbrella_top", false, {1.9f, 2.6f, 3.4f}},
        {"B35_skitter_chase", true, {0.6f, 0.94f, 2.06f}},
    };
    return Attacks;
}

FString AMorvekBoss2DTestActor::SafeNamePart(const FString& Text)
{
    FString Out;
    Out.reserve(Text.size());
    for (const char C : Text)
    {
        const bool bKeep = std::isalnum(static_cast<unsigned char>(C)) || C == '_' || C == '-' || C == '.';
        // "B22/a b..c" becomes "B22-a_b..c" here and "B22-a_b_c" after the loop below. Single dots
        // stay.
        Out += C == '/' ? '-' : bKeep ? C : '_';
    }
    while (Out.find("..") != FString::npos)
        Out = Str::Replace(Out, "..", "_");
    return Out;
}

std::vector<FMorvekBoss2DShot> AMorvekBoss2DTestActor::MakeShotList(
    const std::vector<FAttackTiming>* Rows, const std::function<bool(const FAttackTiming&, float, float, FString&, int32&)>& Pick,
    const std::vector<std::pair<FString, int32>>& Animations)
{
    std::vector<FMorvekBoss2DShot> List;
    for (const FFixedPose& P : FixedPoses)
        List.push_back({P.Label, P.Anim, P.Frame, P.bLegs});
    // A null Rows leaves out the "atk_" entries only; the fixed poses and the "new_" entries are
    // still made.
    if (Rows)
        for (const FAttackTiming& Row : *Rows)
        {
            const float D = GetAttackTotalSeconds(Row);
            // A 4 s row without a blow is pictured at 2.0 s and labelled "mid"; if its first blow
            // lands at 1.2 s, it is pictured at 1.201 s and labelled "strike".
            float Time = D / 2.0f;
            const char* Word = "mid";
            for (const FAttackHit& Hit : Row.Hits)
                if (IsBlow(Hit))
                {
                    Time = Hit.TimeSeconds + 0.001f;
                    Word = "strike";
                    break;
                }
            FString Anim;
            int32 Frame = 0;
            // No animation means nothing to force on the sprite, so the row gets no picture.
            if (!Pick(Row, Time, D, Anim, Frame))
                continue;
            List.push_back({Printf("atk_%s_%s_%s%d", Row.AttackID.c_str(), Word, Str::Replace(Anim, "/", "-").c_str(), Frame), Anim, Frame,
                            Row.RequiresLegs});
        }
    for (const auto& [Name, Frames] : Animations)
    {
        if (!IsAttackAnimName(Name))
            continue;
        // The pair holds just a name and a frame count, so whether the legs are out has to be told
        // from the name's prefix. A new attack animation with legs must be added here.
        const bool bLegs = Str::StartsWith(Name, "B20", true) || Str::StartsWith(Name, "B40", true) || Str::StartsWith(Name, "B46", true);
        List.push_back({Printf("new_%s_0", Name.c_str()), Name, 0, bLegs});
        // Seven frames give a second picture at frame 3. With a single frame the half would be
        // frame 0 again, so it is left out.
        if (Frames > 1)
            List.push_back({Printf("new_%s_%d", Name.c_str(), Frames / 2), Name, Frames / 2, bLegs});
    }
    return List;
}

void AMorvekBoss2DTestActor::AddShot(const FString& Label, const FString& Anim, int32 Frame, bool bLegs)
{
    Shots.push_back({Label, Anim, Frame, bLegs});
}

void AMorvekBoss2DTestActor::BuildShotList()
{
    Shots.clear();
    UMorvekAttackData* Data = UMorvekAttackData::Get(this);
    std::vector<FAttackTiming> Rows;
    if (Data)
    {
        Data->EnsureLoaded();
        Rows = Data->GetAttacks();
    }
    const AMorvekBoss* Boss = FindFightBoss(this);
    const UMorvekBossSprite* Sprite = Boss ? Cast<UMorvekBossSprite>(Boss->FindComponentByClass(UMorvekBossSprite::StaticClass())) : nullptr;
    // Reduces the sprite's answer to a name and a frame, which lets MakeShotList work without a
    // sprite. If there is none, each pick fails and no "atk_" entries are made.
    const auto Pick = [Sprite](const FAttackTiming& Row, float Time, float Total, FString& OutAnim, int32& OutFrame) {
        FMorvekBossSpriteChoice Choice;
        if (!Sprite || !Sprite->PickAttackFrame(Row, Time, Total, Choice, -1.0f) || !Choice.Anim)
            return false;
        OutAnim = Choice.Anim->Name;
        OutFrame = Choice.Frame;
        return true;
    };
    std::vector<std::pair<FString, int32>> Animations;
    // Relies on the frames being loaded already: StepSetup gets here only after the sprite has
    // reported bReady.
    for (const FMorvekBossSpriteAnim& Anim : GetBossSpriteCache().Frames.Animations)
        Animations.emplace_back(Anim.Name, Anim.Frames);
    for (const FMorvekBoss2DShot& Shot : MakeShotList(Data ? &Rows : nullptr, Pick, Animations))
        AddShot(Shot.Label, Shot.Anim, Shot.Frame, Shot.bLegs);
}

void AMorvekBoss2DTestActor::RunShotStep(const FFound& F, float T, float E)
{
    AMorvekBoss& Boss = *F.Boss;
    UMorvekBossSprite& Sprite = *F.Sprite;
    switch (Step)
    {
    case 100:
        if (E < 2.0f)
            return;
        // While poses are forced her own tick stays off, so that her behaviour cannot change the
        // pose or the legs before the picture is taken.
        Boss.SetActorTickEnabled(false);
        ShotIndex = 0;
        bShotPending = false;
        // The step's clock is left alone, because step 101 restarts it for each picture.
        Step = 101;
        return;
    case 101:
    {
        if (ShotIndex >= int32(Shots.size()))
        {
            // Undoes the forced pose, the legs and the stopped tick before the live attacks, which
            // need her running by herself.
            Sprite.ForcedAnim.clear();
            Sprite.ForcedFrame = 0;
            Boss.SetLegsOut(false);
            Boss.SetActorTickEnabled(true);
            ShotIndex = 0;
            bShotPending = false;
            NextStep(110, T);
            return;
        }
        const FMorvekBoss2DShot& Shot = Shots[size_t(ShotIndex)];
        // Each picture takes two passes: this one sets the pose and restarts the clock, and a
        // later tick, at least 0.4 s on, takes the picture once the sprite has had time to show
        // it.
        if (!bShotPending)
        {
            Sprite.ForcedAnim = Shot.Anim;
            Sprite.ForcedFrame = Shot.Frame;
            Boss.SetLegsOut(Shot.bLegs);
            StepTime = T;
            bShotPending = true;
            return;
        }
        if (E < 0.4f)
            return;
        IFileManager::Get().MakeDirectory(GetFolder(), true);
        TakeShot(Printf("%02d_%s.png", ShotIndex, SafeNamePart(Shot.Label).c_str()));
        Note(Printf("shot %02d %s: %s frame %d legs %d, cards %d, feet %s", ShotIndex, Shot.Label.c_str(), Shot.Anim.c_str(), Shot.Frame,
                    Shot.bLegs ? 1 : 0, Sprite.CountVisibleCards(), Sprite.Anchor.ToString().c_str()));
        ++ShotIndex;
        bShotPending = false;
        return;
    }
    // The steps do not run in the order of their numbers: 100 and 101 lead to 110, 111 and 112,
    // and only then come 102 to 104.
    case 110:
    case 111:
    case 112:
        StepLiveShots(F, T, E);
        return;
    case 102:
    case 103:
    case 104:
        StepCutShots(F, T, E);
        return;
    default:
        Check(false, Printf("run: a step of the shots (step %d is none)", Step));
        WriteResults();
        return;
    }
}

void AMorvekBoss2DTestActor::StepLiveShots(const FFound& F, float T, float E)
{
    AMorvekBoss& Boss = *F.Boss;
    UMorvekBossSprite& Sprite = *F.Sprite;
    // In range for steps 110 to 112 alone.
    const FMorvekBoss2DLiveAttack& Live = GetLiveAttacks()[size_t(Step - 110)];
    // Ends one attack, whether pictured or given up, and restarts the clock for the next: 110 goes
    // to 111, 111 to 112, and 112 to the cut at 102.
    const auto Finish = [&] {
        bShotPending = false;
        Boss.SetLegsOut(false);
        NextStep(Step == 112 ? 102 : Step + 1, T);
    };
    if (!bShotPending)
    {
        // After 6 s without a start the attack is skipped. This adds no failed check, since the
        // pictures do not decide the verdict.
        if (E > 6.0f)
        {
            Finish();
            return;
        }
        if (E < 1.0f || Boss.GetState() != EBossState::Idle)
            return;
        // The legs are set first, so the attack begins with her in the right form.
        Boss.SetLegsOut(Live.bLegs);
        const bool bStarted = Boss.StartAttackByID(Live.AttackID);
        Note(Printf("live %s started: %d", Live.AttackID, bStarted ? 1 : 0));
        ShotIndex = 0;
        // If the start is refused, bShotPending stays false and the clock runs on, so the next
        // idle tick tries again until the 6 s are over, with one note per try.
        if (bStarted)
        {
            bShotPending = true;
            StepTime = T;
        }
        return;
    }
    FMorvekBossAnimTimeline Timeline;
    const bool bTimeline = Boss.GetAnimTimeline(Timeline, true);
    // Takes at most one picture a tick, on the first tick at or after the time wanted; the file
    // name therefore carries the real time, say 1.16 s for 1.15. The index is tested before it is
    // used to read ShotSeconds.
    if (bTimeline && ShotIndex < 3 && Timeline.TimeSeconds >= Live.ShotSeconds[ShotIndex])
    {
        FString AnimName;
        Sprite.GetCurrentAnimName(AnimName);
        const FString File = Printf("live_%s_%.2fs_%s%d_cards%d.png", SafeNamePart(Live.AttackID).c_str(), Timeline.TimeSeconds,
                                    SafeNamePart(AnimName).c_str(), Sprite.CurrentFrame, Sprite.CountVisibleCards());
        TakeShot(File);
        Note("shot " + File);
        ++ShotIndex;
    }
    // E counts from the start of the attack. The 2 s keep a timeline that is slow to appear from
    // being taken for one that has ended, and 20 s is the limit for an attack that does not end.
    if ((!bTimeline && E > 2.0f) || E > 20.0f)
        Finish();
}

void AMorvekBoss2DTestActor::StepCutShots(const FFound& F, float T, float E)
{
    URealityComponent& Reality = *F.Reality;
    UMorvekBossSprite& Sprite = *F.Sprite;
    if (Step == 102)
    {
        // The request is repeated on each tick of the first 0.1 s, and again from 1 s on if no
        // shift is running.
        if (E < 0.1f)
        {
            Reality.RequestShift(ERealityMode::FirstPerson3D);
            bFlagA = false;
        }
        // The share falls as the view leaves 2D, and the first tick with it between 0.2 and 0.6
        // gives the half-way picture. bFlagA keeps it to one; if no tick meets that range, there
        // is no picture and no failure.
        if (Reality.bShifting && !bFlagA && Sprite.SideViewWeight > 0.2f && Sprite.SideViewWeight < 0.6f)
        {
            TakeShot(Printf("zz_mid_cut_share%.2f.png", Sprite.SideViewWeight));
            bFlagA = true;
        }
        if (Reality.Mode != ERealityMode::FirstPerson3D)
        {
            if (E >= 1.0f && !Reality.bShifting)
                Reality.RequestShift(ERealityMode::FirstPerson3D);
            return;
        }
        if (Reality.bShifting || E < 1.5f)
            return;
        // The call is a toggle, so it is made only when the view is not over the shoulder yet;
        // otherwise it would switch that view off.
        if (!Reality.bThirdPerson)
            F.Pawn->ToggleThirdPerson();
        NextStep(103, T);
        return;
    }
    if (Step == 103)
    {
        if (E < 1.5f)
            return;
        TakeShot("zz_3d_over_shoulder.png");
        Check(!Sprite.IsDrawingFrame() && !Sprite.bFigureHidden, "shots: in 3D she is the 3D figure");
        NextStep(104, T);
        return;
    }
    // WriteResults asks for the exit, so this second leaves time for the picture requested in step
    // 103 to be saved.
    if (E >= 1.0f)
        WriteResults();
}
