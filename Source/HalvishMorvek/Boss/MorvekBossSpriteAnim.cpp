// UMorvekBossSprite: which animation and frame she shows (the trackers and the choice).

#include "Boss/MorvekAttackData.h"
#include "Boss/MorvekBoss.h"
#include "Boss/MorvekBossSprite.h"
#include "Boss/MorvekBossSpriteData.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
// Rows by attack id as first shown; dropped when the attack data are read again.
struct FRowCache
{
    // Choose keeps a pointer to a row while it picks the frame. A std::map leaves its entries in
    // place when others are added, so only the clear in RefreshRowCache ends such a pointer.
    std::map<FString, FAttackTiming, FAttackEventKeyLess> Rows;
    int32 LoadCount = -1;
};

FRowCache& GetRowCache()
{
    static FRowCache Cache;
    return Cache;
}

// Needs an animation with at least one frame: with none the upper bound would be -1, below the
// lower one, which std::clamp does not allow.
int32 ClampFrame(int32 Frame, const FMorvekBossSpriteAnim& Anim)
{
    return std::clamp(Frame, 0, Anim.CountFrames() - 1);
}

// Gives an empty string for a missing key and adds nothing to the map.
FString BaseValue(const FMorvekBossSpriteData& Data, const char* Key)
{
    const auto It = Data.Base.find(Key);
    return It == Data.Base.end() ? FString() : It->second;
}
}

// The two caches carry separate load counts, so each is emptied on its own mismatch. Generated
// lists are built from a row's hits and must go when the rows do. Choose calls this before it
// takes pointers into either cache.
void UMorvekBossSprite::RefreshRowCache(int32 AttackDataLoadCount)
{
    FRowCache& Rows = GetRowCache();
    if (Rows.LoadCount != AttackDataLoadCount)
    {
        Rows.Rows.clear();
        Rows.LoadCount = AttackDataLoadCount;
    }
    FMorvekBossSpriteCache& Cache = GetBossSpriteCache();
    if (Cache.AttackDataLoadCount != AttackDataLoadCount)
    {
        Cache.GeneratedAttacks.clear();
        Cache.AttackDataLoadCount = AttackDataLoadCount;
    }
}

// Feeds the timers and the speed that SelectBaseAnim reads. LastLiftCm is only compared here, and
// again in SelectBaseAnim, so it must hold the previous tick's lift until both have run.
void UMorvekBossSprite::UpdateTrackers(const AMorvekBoss& Boss, float Dt)
{
    const uint8 State = uint8(Boss.State);
    if (State == SeenState)
        SeenStateSeconds += Dt;
    else
        SeenStateSeconds = 0.0f;
    SeenState = State;

    const FVector Location = Boss.GetActorLocation();
    // The first tick has no earlier location, and a tiny Dt would blow up the division. The
    // location is stored either way, so the next difference covers one tick only.
    if (bHavePrevLocation && Dt > 0.0001f)
    {
        const float V = float(FVector::DotProduct(Location - PrevLocation, Right) / Dt);
        // Moves a share of the gap each tick: a third of it at 60 ticks per second, all of it once
        // Dt reaches 0.05. The cap at 1 prevents overshoot on long ticks.
        SmoothedSpeed += (V - SmoothedSpeed) * std::min(20.0f * Dt, 1.0f);
    }
    bHavePrevLocation = true;
    PrevLocation = Location;

    // Only the tick that crosses from above 6 cm to 6 or less restarts the timer: 10 then 4 is a
    // landing, 10 then 8 is not.
    if (LastLiftCm <= 6.0f || Boss.LiftCm > 6.0f)
        SecondsSinceLanding += Dt;
    else
        SecondsSinceLanding = 0.0f;

    if (Boss.DashCount == LastDashCount)
        SecondsSinceDash += Dt;
    else
    {
        LastDashCount = Boss.DashCount;
        SecondsSinceDash = 0.0f;
    }
}

// An earlier source wins: forced, then attack, then base. A forced name that matches no animation
// falls through to the other two.
void UMorvekBossSprite::Choose(AMorvekBoss& Boss, float Dt, FMorvekBossSpriteChoice& Out)
{
    Out = FMorvekBossSpriteChoice();
    bLegsOutCached = Boss.bLegsOut;
    if (!ForcedAnim.empty())
        if (const FMorvekBossSpriteAnim* Anim = FindBossSpriteAnim(ForcedAnim))
        {
            Out.Anim = Anim;
            Out.Frame = ClampFrame(ForcedFrame, *Anim);
            Out.SourceLabel = "forced";
            return;
        }

    if (Boss.GetAnimTimeline(Timeline, false))
    {
        UMorvekAttackData* AttackData = UMorvekAttackData::Get(&Boss);
        if (AttackData)
        {
            AttackData->EnsureLoaded();
            RefreshRowCache(AttackData->LoadCount);
        }
        // The running row itself when the pictures follow it whole; a sequence's parts by id.
        const FAttackTiming* Row = Str::EqualsIgnoreCase(Boss.CurrentAttack.AttackID, Timeline.AttackId) ? &Boss.CurrentAttack : nullptr;
        if (!Row)
        {
            // The row is copied into the cache once per id. An id that FindAttack does not know
            // gets no entry, so it is looked up again next tick and she shows her base state
            // meanwhile.
            FRowCache& Rows = GetRowCache();
            auto It = Rows.Rows.find(Timeline.AttackId);
            FAttackTiming Found;
            if (It == Rows.Rows.end() && AttackData && AttackData->FindAttack(Timeline.AttackId, Found))
                It = Rows.Rows.emplace(Timeline.AttackId, std::move(Found)).first;
            Row = It != Rows.Rows.end() ? &It->second : nullptr;
        }
        // World time is passed as the loop clock, so a looping picture runs on smoothly from one
        // step or segment to the next instead of restarting.
        if (Row && PickAttackFrame(*Row, Timeline.TimeSeconds, Timeline.LengthSeconds, Out, WorldSeconds))
            return;
        // SelectBaseAnim writes only Anim, Frame and SourceLabel; step, strike and lift have to be
        // at their defaults before it runs.
        Out = FMorvekBossSpriteChoice();
    }
    SelectBaseAnim(Boss, Dt, Out);
}

void UMorvekBossSprite::StoreChoice(const FMorvekBossSpriteChoice& Choice)
{
    CurrentAnim = Choice.Anim;
    CurrentFrame = Choice.Frame;
    CurrentStep = Choice.Step;
    CurrentStrikeSeconds = Choice.StrikeSeconds;
    bCurrentOnStrikeFrame = Choice.bOnStrikeFrame;
    CurrentLiftPixels = Choice.LiftPixels;
    CurrentSourceLabel = Choice.SourceLabel;
}

// Each blow gives an idle wait and a sweep, then one closing step follows. A single weapon hit at
// 1.0 s gives idle to 0.92, "sweep_a1" striking at 1.0 and lasting to 1.2, then "sweep_recover" to
// the end.
FMorvekBossSpriteAttack UMorvekBossSprite::MakeFallbackSteps(const FAttackTiming& Row)
{
    const FString Idle = BaseValue(GetBossSpriteCache().Data, "Idle");
    FMorvekBossSpriteAttack List;
    List.Source = "fallback";
    std::vector<float> Used;
    for (size_t N = 0; N < Row.Hits.size(); ++N)
    {
        const FAttackHit& Hit = Row.Hits[N];
        // A hit without a weapon counts as a blow only when its shape is Ring or Fan.
        if (Hit.Weapon.empty() && !Str::EqualsIgnoreCase(Hit.Shape, "Ring") && !Str::EqualsIgnoreCase(Hit.Shape, "Fan"))
            continue;
        // Hits within 0.02 s of one already taken share its sweep, so 1.00 and 1.01 give one blow.
        if (std::any_of(Used.begin(), Used.end(), [&](float T) { return std::fabs(T - Hit.TimeSeconds) <= 0.02f; }))
            continue;
        Used.push_back(Hit.TimeSeconds);
        FMorvekBossSpriteStep Wait;
        Wait.Anim = Idle;
        // N is the index in Row.Hits, skipped hits included, because the time text names the hit
        // by that index.
        Wait.To = Printf("hit%d-0.08", int(N));
        Wait.Loop = true;
        FMorvekBossSpriteStep Blow;
        Blow.Anim = "sweep_a1";
        Blow.Strike = Printf("hit%d", int(N));
        Blow.To = Printf("hit%d+0.2", int(N));
        List.Steps.push_back(Wait);
        List.Steps.push_back(Blow);
    }
    FMorvekBossSpriteStep Last;
    Last.To = "end";
    if (Used.empty())
    {
        Last.Anim = Idle;
        Last.Loop = true;
    }
    else
        Last.Anim = "sweep_recover";
    List.Steps.push_back(Last);
    return List;
}

// A is the time into the segment, B its length and K the loop clock. The step holding A is found
// first, then its lift, then its frame. Out is untouched when this returns false.
bool UMorvekBossSprite::PickAttackFrame(const FAttackTiming& Row, float A, float B, FMorvekBossSpriteChoice& Out, float K) const
{
    FMorvekBossSpriteCache& Cache = GetBossSpriteCache();
    if (!Cache.bValid)
        return false;
    const FMorvekBossSpriteAttack* List = FindBossSpriteAttack(Row.AttackID);
    if (!List)
    {
        auto It = Cache.GeneratedAttacks.find(Row.AttackID);
        if (It == Cache.GeneratedAttacks.end())
            It = Cache.GeneratedAttacks.emplace(Row.AttackID, MakeFallbackSteps(Row)).first;
        List = &It->second;
    }
    if (List->Steps.empty())
        return false;

    float F = 0.0f;
    float L = 0.0f;
    float G = 0.0f;
    size_t I = 0;
    // On exit F and G are the start and end of step I, and L is the lift it starts from. With ends
    // 0.5, 1.2 and 2.0, A = 0.7 gives F = 0.5 and G = 1.2. An end never lies before its start, and
    // the last step reaches at least B and takes any later time.
    for (;; ++I)
    {
        const FMorvekBossSpriteStep& Step = List->Steps[I];
        const bool bLast = I + 1 == List->Steps.size();
        G = std::max(ParseSpriteTime(Step.To, Row, B, B), F);
        if (bLast)
            G = std::max(G, B);
        if (A < G || bLast)
            break;
        F = G;
        if (Step.Lift >= 0.0f)
            L = Step.Lift;
    }
    const FMorvekBossSpriteStep& Step = List->Steps[I];
    // A negative Lift keeps the height of the earlier steps. Otherwise the height eases from L to
    // the new value: from 0 to 40 pixels, a quarter of the way through gives 6.25. A step without
    // length jumps straight there.
    if (Step.Lift >= 0.0f)
    {
        if (G > F)
        {
            const float U = std::clamp((A - F) / (G - F), 0.0f, 1.0f);
            L += (Step.Lift - L) * (3.0f * U * U - 2.0f * U * U * U);
        }
        else
            L = Step.Lift;
    }

    const FMorvekBossSpriteAnim* Anim = FindBossSpriteAnim(Step.Anim);
    if (!Anim)
        Anim = FindBossSpriteAnim("idle");
    if (!Anim)
        return false;
    Out.Anim = Anim;
    Out.Step = int32(I);
    Out.LiftPixels = L;
    Out.SourceLabel = List->Source.empty() ? FString("own") : List->Source;

    const bool bList = !Step.Frames.empty();
    // Until the list is applied at the end, Frame counts positions among these E entries, not
    // frames of the animation. E must be at least 1, as it is a divisor and a clamp bound below.
    const int32 E = bList ? int32(Step.Frames.size()) : Anim->CountFrames();
    int32 Frame = 0;
    if (Step.Strike.empty())
    {
        // Without Loop the frames are stretched over the step: 4 frames over 0.8 s show frame 2 at
        // 0.5 s. A step without length shows the last one.
        if (Step.Loop)
        {
            const float Clock = K >= 0.0f ? K : A - F;
            float Fps = 0.0f;
            // The step's own rate wins; a frame list otherwise borrows the animation's rate. With
            // neither, FrameAt does the timing.
            if (Step.Fps > 0.0f)
                Fps = Step.Fps;
            else if (bList && Anim->Fps > 0.0f)
                Fps = Anim->Fps;
            // At 10 frames per second with 4 entries, a clock of 1.25 gives 12 % 4 = 0. The clock
            // is held at zero or above because a negative remainder would be no valid position.
            if (Fps > 0.0f)
                Frame = int32(int64(std::floor(std::max(Clock, 0.0f) * Fps)) % int64(E));
            else
                Frame = Anim->FrameAt(Clock, true, 1.0f);
        }
        else if (G - F <= 0.0001f)
            Frame = E - 1;
        else
            Frame = std::clamp(int32(std::floor(float(E) * (A - F) / (G - F))), 0, E - 1);
    }
    else
    {
        const float S = ParseSpriteTime(Step.Strike, Row, B, F);
        Out.StrikeSeconds = S;
        int32 Strike = Step.StrikeFrame;
        if (Strike < 0)
        {
            Strike = 0;
            // The table counts frames of the whole animation, which would not match positions in a
            // step's own list. A list without a StrikeFrame therefore strikes on its first entry.
            if (!bList)
            {
                const auto It = Cache.Data.StrikeFrames.find(Anim->Name);
                if (It != Cache.Data.StrikeFrames.end())
                    Strike = It->second;
            }
        }
        Strike = std::clamp(Strike, 0, E - 1);
        // Frames before the strike fill F to S, the rest fill S to G, so the strike frame appears
        // exactly at S. With E = 6, Strike = 2, F = 0, S = 0.4 and G = 1.2, time 0.3 shows frame 1
        // and time 0.9 shows frame 4.
        if (A >= S)
            Frame = G - S <= 0.0001f ? Strike
                                     : std::clamp(Strike + int32(std::floor((A - S) / (G - S) * float(E - Strike))), Strike, E - 1);
        else if (Strike > 0)
            Frame = S - F <= 0.0001f ? Strike - 1 : std::clamp(int32(std::floor((A - F) / (S - F) * float(Strike))), 0, Strike - 1);
        else
            Frame = 0;
        // Must come before the list is applied, while Frame and Strike are both positions. It
        // compares pictures, not times, so it holds for as long as that frame shows.
        Out.bOnStrikeFrame = Frame == Strike;
    }
    if (bList)
        Frame = ClampFrame(Step.Frames[size_t(std::clamp(Frame, 0, E - 1))], *Anim);
    Out.Frame = ClampFrame(Frame, *Anim);
    return true;
}

bool UMorvekBossSprite::IsTopOut(const AMorvekBoss& Boss)
{
    return Boss.TopState.State == 2 || Boss.TopState.State == 3;
}

bool UMorvekBossSprite::IsLegsOut() const
{
    return bLegsOutCached;
}

// A legs variant is used only if its animation exists, else the normal entry serves. That entry is
// returned unchecked, so callers must handle a name without an animation.
FString UMorvekBossSprite::ResolveBaseAnimName(const FString& Key, const FString& DefaultName) const
{
    const FMorvekBossSpriteData& Data = GetBossSpriteCache().Data;
    if (IsLegsOut())
    {
        const auto It = Data.BaseLegs.find(Key);
        if (It != Data.BaseLegs.end() && FindBossSpriteAnim(It->second))
            return It->second;
    }
    const auto It = Data.Base.find(Key);
    return It != Data.Base.end() ? It->second : DefaultName;
}

// The first matching state wins. A branch either returns a frame through Fixed or leaves a Name
// for step 9, which also catches an empty one.
void UMorvekBossSprite::SelectBaseAnim(const AMorvekBoss& Boss, float Dt, FMorvekBossSpriteChoice& Out)
{
    bLegsOutCached = Boss.bLegsOut;
    const float T = SeenStateSeconds;
    const float H = Boss.LiftCm;
    FString Name;                         // the state's animation for the running time (step 9)
    float ExplicitTime = 0.0f;
    bool bStateLoops = true;
    float Speed = 1.0f;
    Out.SourceLabel = "base";

    // Returning through this skips step 9 and leaves LastBaseAnim and BaseAnimSeconds alone, so a
    // walk broken by a hop picks up where it was.
    auto Fixed = [&](const FMorvekBossSpriteAnim* Anim, int32 Frame) {
        Out.Anim = Anim;
        Out.Frame = ClampFrame(Frame, *Anim);
    };

    if (Boss.State == EBossState::Dead)
    {
        const FMorvekBossSpriteAnim* Fall = FindBossSpriteAnim(ResolveBaseAnimName("Fall", "fall"));
        // The fall is stretched over 1.6 s whatever its frame count; the defeated animation then
        // counts from the end of it.
        if (Fall && T < 1.6f)
            return Fixed(Fall, int32(std::floor(float(Fall->CountFrames()) * T / 1.6f)));
        Name = ResolveBaseAnimName("Defeated", "defeated");
        ExplicitTime = T - 1.6f;
    }
    else if (Boss.State == EBossState::Staggered)
    {
        Name = ResolveBaseAnimName("Stagger", "stagger");
        ExplicitTime = T;
    }
    else if (Boss.bFloating)
    {
        Name = H < 200.0f && H >= LastLiftCm ? ResolveBaseAnimName("FloatUp", "float_up") : ResolveBaseAnimName("Float", "float");
        ExplicitTime = T;
        // The rise is not to repeat, even if its own Loop flag is set. The test is on the resolved
        // name, not the key.
        bStateLoops = !Str::EqualsIgnoreCase(Name, "float_up");
    }
    else if (H > 6.0f)
    {
        if (const FMorvekBossSpriteAnim* Hop = FindBossSpriteAnim(ResolveBaseAnimName("Hop", "hop_air")))
        {
            const int32 N = Hop->CountFrames();
            const int32 Half = N / 2;
            const int32 K = int32(std::floor(H / 60.0f));
            int32 Frame = 0;
            // One frame per 60 cm: rising goes up through the first half, falling comes down to
            // the last frame at the ground. With 6 frames at 130 cm, rising shows 2 and falling 3;
            // falling at 30 cm shows 5.
            if (H >= LastLiftCm)
                Frame = Half < 2 ? 0 : std::min(K, std::max(Half - 1, 0));
            else
                Frame = K == 0 ? N - 1 : std::max(std::max(Half, 1), N - 1 - K);
            // A short hop list would otherwise ask for a frame past its end and draw nothing.
            return Fixed(Hop, std::min(Frame, N - 1));
        }
    }
    else if (SecondsSinceLanding < 0.3f)
    {
        Name = ResolveBaseAnimName("Land", "hop_land");
        if (const FMorvekBossSpriteAnim* Land = FindBossSpriteAnim(Name))
            return Fixed(Land, int32(std::floor(float(Land->CountFrames()) * SecondsSinceLanding / 0.3f)));
    }
    else if (Boss.GetCrouchAmount() > 0.12f)
    {
        const float Crouch = Boss.GetCrouchAmount();
        // Only the first two frames serve here, the second from a crouch of 0.5 up.
        if (const FMorvekBossSpriteAnim* Leap = FindBossSpriteAnim(ResolveBaseAnimName("Crouch", "leap")))
            return Fixed(Leap, std::clamp(int32(std::floor(2.0f * Crouch)), 0, std::min(Leap->CountFrames() - 1, 1)));
    }
    else
    {
        const float S = std::fabs(SmoothedSpeed);
        if (S > 900.0f || SecondsSinceDash < 0.2f)
        {
            // The first 0.12 s after a dash begins show the ready pose. High speed without a
            // recent dash goes straight to the dash.
            Name = SecondsSinceDash >= 0.12f ? ResolveBaseAnimName("Dash", "dash") : ResolveBaseAnimName("DashReady", "dash_ready");
            ExplicitTime = SecondsSinceDash;
        }
        else if (S > 40.0f)
        {
            Name = IsTopOut(Boss) ? ResolveBaseAnimName("WalkBare", "walk_bare") : ResolveBaseAnimName("Walk", "walk");
            // Playback follows ground speed so the feet keep pace: 90 pixels per second is normal
            // rate. At 4 cm per pixel, 360 cm/s gives 1 and 720 gives 2.
            Speed = std::clamp(S / (90.0f * GetBossSpriteCache().Data.GetCmPerPixel()), 0.5f, 2.5f);
        }
        else
        {
            bool bAxeFlying = false;
            for (size_t I = 0; I < Boss.CurrentAttack.Hits.size() && !bAxeFlying; ++I)
            {
                const FString& Projectile = Boss.CurrentAttack.Hits[I].Projectile;
                bAxeFlying = (Str::EqualsIgnoreCase(Projectile, "AxeRight") || Str::EqualsIgnoreCase(Projectile, "AxeLeft")) &&
                             Boss.IsHitTravelling(int32(I));
            }
            if (IsTopOut(Boss))
                Name = ResolveBaseAnimName("IdleBare", "idle_bare");
            else if (bAxeFlying)
                Name = ResolveBaseAnimName("IdleNoAxes", "idle_noaxes");
            else
                Name = ResolveBaseAnimName("Idle", "idle");
        }
    }

    // Step 9: the running time of the state animation.
    if (!Str::EqualsIgnoreCase(Name, LastBaseAnim))
    {
        // The clock restarts only when the name changes, so a state that keeps its animation keeps
        // its place in it.
        LastBaseAnim = Name;
        BaseAnimSeconds = 0.0f;
    }
    else
        BaseAnimSeconds += Speed * Dt;
    const FMorvekBossSpriteAnim* Anim = Name.empty() ? nullptr : FindBossSpriteAnim(Name);
    if (!Anim)
        Anim = FindBossSpriteAnim("idle");
    // Anim stays null and the label empty, which marks that nothing can be shown.
    if (!Anim)
    {
        Out.SourceLabel.clear();
        return;
    }
    // Zero or a negative explicit time means none was given. That includes a dead boss without a
    // fall animation, whose time is below zero for the first 1.6 s.
    const float Time = ExplicitTime > 0.0f ? ExplicitTime : BaseAnimSeconds;
    Out.Anim = Anim;
    Out.Frame = Anim->FrameAt(Time, Anim->Loop && bStateLoops, 1.0f);
}

void UMorvekBossSprite::GetCurrentAnimName(FString& Out) const
{
    Out = CurrentAnim ? CurrentAnim->Name : FString();
}
