/*
 * Shows the dream level's tutorial signs as painted cards and works out the darkness that lifts
 * when the player first moves. Tick waits for the scene to load its level, builds the signs once
 * through BuildSigns, then updates WakeStrength, each sign's progress and its fade. Visible cards
 * are collected, slid into the view by SlideSignsIntoView without covering each other, and finally
 * pulled toward the camera in front of the level. Signs holds the state carried between frames;
 * the fractions shown, the done flags and the range flags all live there.
 */
#include "Dream/MorvekDreamSigns.h"

#include "Cinematics/MorvekAssemble.h"
#include "Dream/MorvekDreamBoulder.h"
#include "Dream/MorvekDreamCoordinates.h"
#include "Dream/MorvekDreamEnemy.h"
#include "Dream/MorvekDreamLeafCrab.h"
#include "Dream/MorvekDreamLevel.h"
#include "Dream/MorvekDreamScene.h"
#include "Dream/MorvekDreamWakeOverlay.h"
#include "Dream/MorvekSignPainter.h"
#include "Flow/MorvekMoments.h"
#include "Meshes/MorvekRuntimeMaterials.h"
#include "Overlays/MorvekPixelLook.h"
#include "Player/GhostHealthComponent.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Scenes/MorvekGameViewport.h"

#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Assets/Texture2D.h"
#include "Core/FileHelper.h"
#include "Core/Math/MathUtility.h"
#include "Core/Strings.h"
#include "Framework/ActorIterator.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Framework/SceneComponent.h"
#include "Framework/World.h"
#include "Json/Json.h"

#include <algorithm>
#include <cmath>

MORVEK_IMPLEMENT_CLASS(AMorvekDreamSigns, CLASS_None)
{
    MORVEK_PROPERTY(Root);
    MORVEK_PROPERTY(Textures);
    MORVEK_PROPERTY(Materials);
}

namespace
{
const char* const PlanePath = "/Engine/BasicShapes/Plane.Plane";
const char* const LightMaterialPath = "/Game/MorvekDemo/Dream/M_Dream_Light.M_Dream_Light";
const char* const LevelFile = "Data/dream_tutorial.json";

struct FMorvekSignDef
{
    const char* Id;
    const char* Title;
    const char* Body;
    int32 Icon;
    const char* Keys;
};
// The level file gives only an id, a place, a radius and a show mode; the words, icon and keys
// come from here. An id missing from this table builds no sign. The ids also choose the rules in
// UpdateSignProgress, so a renamed one must change in both places.
const FMorvekSignDef SignDefs[] = {
    {"wake", "Wake up", "Move to wake up", 5, "left,right"},
    {"move", "Move", "Hold {jump} to jump higher", 8, "left,right"},
    {"ghost", "Ghost damage", "Amber heals back unless hit again", 6, ""},
    {"attack", "Attack", "Or the left mouse button", 0, "attack"},
    {"pogo", "Strike from above", "In the air, strike its cap as you come down", 9, "attack"},
    {"parry", "Parry", "Tap just as it strikes", 1, "parry"},
    {"dash", "Dash", "Pass through the charge", 3, "dash"},
    {"ranged", "Full moon", "Let the light out: it breaks the boulder", 2, "ability"},
    {"grant", "A warm light", "gathers in your blade", 2, ""},
    {"walljump", "Wall jump", "On a wall, press {jump} again", 4, ""},
    {"leaf", "Parry the claw", "Tap as it lands", 1, "parry"},
    {"heal", "Heal", "Amber comes back by itself while unhit", 6, ""},
};

double NumberOr(const FJsonValue& Object, const char* Key, double Default)
{
    const FJsonValue* V = FJson::Find(Object, Key);
    // Beyond the level's reach (or not finite) reads as missing, as the level's own load does.
    return V && V->is_number() && std::fabs(V->get<double>()) <= 1.0e7 ? V->get<double>() : Default;
}

FString TextOf(const FJsonValue& Object, const char* Key)
{
    const FJsonValue* V = FJson::Find(Object, Key);
    return V && V->is_string() ? V->get<FString>() : FString();
}

void SetPlaneVisible(UStaticMeshComponent* Plane, bool bVisible)
{
    if (Plane && Plane->IsVisible() != bVisible)
        Plane->SetVisibility(bVisible, true);
}

// The sign's cards are pulled toward the camera to this world Y: in front of the whole level,
// its frontmost picture (the ground bands' card, 48 cm) included, and behind the front layer.
constexpr double BodyDepth = 52.0;

// The rectangle the player's view shows of the dream's plane (depth 0), in dream pixels; false
// without a game viewport or a camera.
bool GetViewInDreamPixels(const UWorld* World, FVector2D& OutMin, FVector2D& OutMax)
{
    const APlayerController* Controller = World ? World->GetFirstPlayerController<APlayerController>() : nullptr;
    const APlayerCameraManager* Manager = Controller ? Controller->GetPlayerCameraManager() : nullptr;
    if (!Manager || !FMorvekGameViewport::Exists())
        return false;
    const FVector O = GetDreamOrigin();
    const double PlaneY = DreamPixelToWorld(0.0f, 0.0f, 0.0f).Y;
    OutMin = FVector2D(1e30, 1e30);
    OutMax = FVector2D(-1e30, -1e30);
    // Two opposite corners are enough for the rectangle, and the min and max below sort them
    // whichever way round they land.
    for (const FVector2D& Share : {FVector2D(0.0, 0.0), FVector2D(1.0, 1.0)})
    {
        FVector Origin, Direction;
        if (!FMorvekGameViewport::DeprojectShares(Manager->GetCameraCachePOV(), Share, Origin, Direction) ||
            std::abs(Direction.Y) < 1e-6)
            return false;
        // Follows the view ray to the depth of the dream's plane. The test above has ruled out
        // rays nearly parallel to that plane, which would divide by almost zero.
        const FVector Hit = Origin + Direction * ((PlaneY - Origin.Y) / Direction.Y);
        // One dream pixel is 4 cm, and pixel rows run down while Z runs up: a hit 400 cm right of
        // the origin and 200 cm below it is pixel (100, 50).
        const FVector2D Px((Hit.X - O.X) * 0.25, (O.Z - Hit.Z) * 0.25);
        OutMin = FVector2D(std::min(OutMin.X, Px.X), std::min(OutMin.Y, Px.Y));
        OutMax = FVector2D(std::max(OutMax.X, Px.X), std::max(OutMax.Y, Px.Y));
    }
    return OutMax.X > OutMin.X && OutMax.Y > OutMin.Y;
}

// The point Centre pulled toward the camera until it stands at world Y = Target; the share u.
double PullShare(double Target, const FVector& Centre, const FVector& Camera)
{
    // With Centre at Y 0, the camera at Y 34000 and a target of 52, the share is 52 / 34000 =
    // 0.0015. A target on the far side of Centre gives 0, so cards are never pushed away, and the
    // cap of 0.9 keeps them short of the camera.
    const double D = Camera.Y - Centre.Y;
    if (std::abs(D) <= 1.0)
        return 0.0;
    const double U = (Target - Centre.Y) / D;
    return U > 0.0 ? std::min(U, 0.9) : 0.0;
}
}

namespace
{
// Boxes closer than Gap count as overlapping, but a distance of exactly Gap does not. With a gap
// of 4, a card from 0 to 100 and one starting at 104 are clear of each other.
bool BoxesOverlap(const AMorvekDreamSigns::FSignBox& A, const AMorvekDreamSigns::FSignBox& B, double Gap)
{
    return A.Min.X < B.Min.X + B.Size.X + Gap && B.Min.X < A.Min.X + A.Size.X + Gap && A.Min.Y < B.Min.Y + B.Size.Y + Gap &&
           B.Min.Y < A.Min.Y + A.Size.Y + Gap;
}
}

// First moves each card inside the view's margins, then settles the overlaps this caused. A card
// that slid pushes its neighbour onward in the same direction if the neighbour stays within the
// view's sides and clear of the rest; otherwise the slid card goes back to where it stood, even if
// that is partly out of view. Order and sizes are kept, so callers can match the result by index.
void AMorvekDreamSigns::SlideSignsIntoView(std::vector<FSignBox>& Boxes, const FVector2D& ViewMin, const FVector2D& ViewMax)
{
    const std::vector<FSignBox> Stood = Boxes;
    // Rounded inward to whole pixels, so a card that is moved still lies on the pixel grid.
    const double X0 = std::ceil(ViewMin.X + EdgeMarginPx), Y0 = std::ceil(ViewMin.Y + EdgeMarginPx);
    const auto InsideX = [&](const FSignBox& B) { return B.Min.X >= X0 && B.Min.X + B.Size.X <= ViewMax.X - EdgeMarginPx; };
    for (FSignBox& B : Boxes)
    {
        // The inner max keeps the upper bound from falling below X0, which std::clamp does not
        // allow. A card too wide for the view therefore starts at the left margin and runs out on
        // the right.
        B.Min.X = std::clamp(B.Min.X, X0, std::max(std::floor(ViewMax.X - EdgeMarginPx - B.Size.X), X0));
        B.Min.Y = std::clamp(B.Min.Y, Y0, std::max(std::floor(ViewMax.Y - EdgeMarginPx - B.Size.Y), Y0));
    }
    const size_t N = Boxes.size();
    const auto ClearOfOthers = [&](size_t Which, const FSignBox& At) {
        for (size_t K = 0; K < N; ++K)
            if (K != Which && BoxesOverlap(At, Boxes[K], SignGapPx))
                return false;
        return true;
    };
    // Each pass settles one overlap; a card put back where it stood stays there.
    for (size_t Pass = 0; Pass < N * N + 1; ++Pass)
    {
        // One change ends both inner loops, and the next pass tests all pairs afresh. The pass
        // limit (10 for three cards) stops cards that would keep pushing each other around.
        bool bChanged = false;
        for (size_t I = 0; I < N && !bChanged; ++I)
            for (size_t J = 0; J < N && !bChanged; ++J)
            {
                // Only a card that has moved is acted on. Two cards that overlap where the level
                // put them are left alone.
                const bool bSlid = Boxes[I].Min != Stood[I].Min;
                if (I == J || !bSlid || !BoxesOverlap(Boxes[I], Boxes[J], SignGapPx))
                    continue;
                // The sign of the slide gives the push direction. The neighbour lands one pixel
                // beyond the gap. A card that slid only up or down has Way = 0, so it pushes
                // nobody and is put back.
                const double Way = Boxes[I].Min.X - Stood[I].Min.X;
                FSignBox Pushed = Boxes[J];
                if (Way < 0.0)
                    Pushed.Min.X = Boxes[I].Min.X - SignGapPx - Pushed.Size.X - 1.0;
                else if (Way > 0.0)
                    Pushed.Min.X = Boxes[I].Min.X + Boxes[I].Size.X + SignGapPx + 1.0;
                if (Way != 0.0 && InsideX(Pushed) && ClearOfOthers(J, Pushed))
                    Boxes[J] = Pushed;
                else
                    Boxes[I] = Stood[I];
                bChanged = true;
            }
        if (!bChanged)
            return;
    }
    // Whatever is left tangled stands where it stood.
    Boxes = Stood;
}

AMorvekDreamSigns::AMorvekDreamSigns()
{
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.TickGroup = TG_PostPhysics;
    Root = CreateDefaultSubobject<USceneComponent>("Root");
    SetRootComponent(Root);
}

void AMorvekDreamSigns::BeginPlay()
{
    Super::BeginPlay();
    // Without a game viewport there is no overlay, and WakeOverlay stays null; EndPlay checks for
    // that. HitTestInvisible keeps the overlay from taking mouse input.
    if (FMorvekGameViewport::Exists())
    {
        WakeOverlay = std::make_shared<SMorvekDreamWakeOverlay>(this);
        WakeOverlay->SetVisibility(EVisibility::HitTestInvisible);
        FMorvekGameViewport::AddOverlay(WakeOverlay, SMorvekDreamWakeOverlay::ZOrder);
    }
    MomentHandle = FMorvekMoments::Get().AddUObject(this, &AMorvekDreamSigns::OnMoment);
}

void AMorvekDreamSigns::EndPlay(const EEndPlayReason::Type Reason)
{
    // The overlay was given this actor and the moments list calls back into it, so both ties are
    // cut before the base class ends play.
    if (WakeOverlay)
        FMorvekGameViewport::RemoveOverlay(WakeOverlay);
    WakeOverlay.reset();
    if (MomentHandle.IsValid())
    {
        FMorvekMoments::Get().Remove(MomentHandle);
        MomentHandle.Reset();
    }
    Super::EndPlay(Reason);
}

void AMorvekDreamSigns::OnMoment(FName Moment, UObject* Source)
{
    (void)Source;
    // Only the time is kept here; UpdateSignProgress works out the "grant" sign from it and takes
    // a negative value to mean that nothing has been granted yet.
    if (Moment == FName("super_granted") && GetWorld())
        SuperGrantSeconds = float(GetWorld()->GetTimeSeconds());
}

float AMorvekDreamSigns::GetSignShownFraction(FName Id) const
{
    for (const FMorvekDreamSign& Sign : Signs)
        if (Sign.Id == Id)
            return Sign.Shown;
    // Below the range of a real fraction, so an unknown id can be told from a sign that is hidden
    // at 0.
    return -1.0f;
}

FIntPoint AMorvekDreamSigns::GetSignPixelSize(FName Id) const
{
    for (const FMorvekDreamSign& Sign : Signs)
        if (Sign.Id == Id)
            return FIntPoint(Sign.WidthPx, Sign.HeightPx);
    return FIntPoint(0, 0);
}

// Makes one upright card from a pixel buffer, hidden and with Fade 0 until Tick shows it. When no
// texture can be made it returns null and leaves OutMaterial as it was, so the caller must clear
// that variable between calls.
UStaticMeshComponent* AMorvekDreamSigns::MakeSignPlane(const FMorvekPixelBuffer& Buffer, double Offset, UMaterialInterface* Sprite,
                                                       UStaticMesh* Plane, UMaterialInstanceDynamic*& OutMaterial)
{
    UTexture2D* Texture = MakePixelTexture(Buffer, this);
    if (!Texture)
        return nullptr;
    Textures.push_back(Texture);
    UStaticMeshComponent* Card = NewObject<UStaticMeshComponent>(this);
    Card->SetMobility(EComponentMobility::Movable);
    Card->SetupAttachment(Root.Get());
    Card->SetStaticMesh(Plane);
    Card->SetCollisionEnabled(ECollisionEnabled::NoCollision);
    Card->SetCastShadow(false);
    SetCustomDepth(Card, true, MorvekTextStencil);
    Card->SetLightingChannels(false, false, true);
    Card->RegisterComponent();
    // The roll of 90 degrees stands the flat mesh upright, which is why the buffer's height goes
    // into the Y scale. At 4 cm per pixel on a 100 cm mesh, a 150 px wide buffer gets a scale of
    // 6.
    Card->SetRelativeRotation(FRotator(0.0, 0.0, 90.0));
    Card->SetRelativeLocation(FVector(0.0, Offset, 0.0));
    Card->SetRelativeScale3D(FVector(Buffer.Width * 0.04, Buffer.Height * 0.04, 1.0));
    Card->SetVisibility(false, true);
    UMaterialInstanceDynamic* Material = UMaterialInstanceDynamic::Create(Sprite, Card);
    Material->SetTextureParameterValue(FName("Sheet"), Texture);
    Material->SetVectorParameterValue(FName("SheetSize"), FLinearColor(float(Buffer.Width), float(Buffer.Height), 0.0f, 0.0f));
    Material->SetVectorParameterValue(FName("Frame"), FLinearColor(0.0f, 0.0f, 1.0f, 1.0f));
    Material->SetScalarParameterValue(FName("Flip"), 0.0f);
    Material->SetScalarParameterValue(FName("Flat"), 0.0f);
    Material->SetScalarParameterValue(FName("Fade"), 0.0f);
    Material->SetScalarParameterValue(FName("SelfLight"), 1.0f);
    Material->SetVectorParameterValue(FName("Tint"), FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
    Card->SetMaterial(0, Material);
    Materials.push_back(Material);
    OutMaterial = Material;
    return Card;
}

void AMorvekDreamSigns::BuildSigns(const FString& LevelJson)
{
    // Set before anything can fail, so a missing image or a bad file is not tried again on each
    // tick.
    bBuilt = true;
    FMorvekSignPainter Painter;
    FString Why;
    if (!Painter.LoadPainterImages(&Why))
    {
        UE_LOG(LogMorvekDream, Warning, "Dream signs: %s; no signs are built", Why.c_str());
        return;
    }
    FJsonValue Level;
    if (!FJson::Parse(LevelJson, Level, LevelFile) || !Level.is_object())
        return;
    const FJsonValue* Entries = FJson::Find(Level, "signs");
    UMaterialInterface* Sprite = LoadObject<UMaterialInterface>(nullptr, MorvekMaterialPaths::PlayerSprite, nullptr, LOAD_NoWarn);
    UMaterialInterface* LightParent = LoadObject<UMaterialInterface>(nullptr, LightMaterialPath, nullptr, LOAD_NoWarn);
    UStaticMesh* Plane = LoadObject<UStaticMesh>(nullptr, PlanePath);
    // The glow's material is not required here: without LightParent the signs are still built,
    // only with no glow behind them.
    if (!Entries || !Entries->is_array() || !Sprite || !Plane)
        return;
    for (const FJsonValue& E : *Entries)
    {
        if (!E.is_object() || !FJson::Find(E, "x"))
            continue;
        const FString Id = TextOf(E, "id");
        const FMorvekSignDef* Def = nullptr;
        for (const FMorvekSignDef& D : SignDefs)
            if (!Def && Str::EqualsIgnoreCase(Id, D.Id))
                Def = &D;
        if (!Def)
            continue;
        const FMorvekPixelBuffer Painted = Painter.PaintSignBuffer(Def->Title, Def->Keys, Def->Body, Def->Icon, 1);
        FMorvekPixelBuffer BodyLayer = Painted, LightLayer(Painted.Width, Painted.Height);
        // Splits the painting by alpha. Pixels from 250 up stay in the body, those from 128 to 249
        // move to the light layer at full alpha, and fainter ones are dropped. So 0x80FFC040 is
        // cleared from the body and becomes 0xFFFFC040 in the light layer.
        for (size_t I = 0; I < Painted.Pixels.size(); ++I)
        {
            const uint32 A = Painted.Pixels[I] >> 24;
            if (A >= 250)
                continue;
            BodyLayer.Pixels[I] = 0u;
            if (A >= 128)
                LightLayer.Pixels[I] = Painted.Pixels[I] | 0xFF000000u;
        }
        FMorvekDreamSign Sign;
        UMaterialInstanceDynamic* M = nullptr;
        Sign.Body = MakeSignPlane(BodyLayer, BodyDepth, Sprite, Plane, M);
        Sign.BodyMaterial = M;
        M = nullptr;
        // Body, light and glow stand 1 cm apart, with the body nearest the camera, so they do not
        // share one depth.
        Sign.Light = MakeSignPlane(LightLayer, BodyDepth - 1.0, Sprite, Plane, M);
        Sign.LightMaterial = M;
        const int32 W = Painted.Width, H = Painted.Height;
        if (LightParent)
        {
            // Six pixels wider than the card on every side. Tick relies on the same 12 and 6 when
            // it places the glow.
            FMorvekPixelBuffer Glow(W + 12, H + 12);
            Painter.PaintSignFrame(Glow, 1);
            // Multiplies each colour by its alpha and makes the pixel opaque, so a clear pixel
            // turns black. A channel of 200 at alpha 128 becomes 200 * 128 / 255, rounded to 100.
            for (uint32& P : Glow.Pixels)
            {
                const double A = double(P >> 24) / 255.0;
                uint32 Out = 0xFF000000u;
                for (int32 Shift = 0; Shift < 24; Shift += 8)
                    Out |= uint32(std::floor(double((P >> Shift) & 255u) * A + 0.5)) << Shift;
                P = Out;
            }
            if (UTexture2D* GlowTexture = MakePixelTexture(Glow, this))
            {
                Textures.push_back(GlowTexture);
                UStaticMeshComponent* Card = NewObject<UStaticMeshComponent>(this);
                Card->SetMobility(EComponentMobility::Movable);
                Card->SetupAttachment(Root.Get());
                Card->SetStaticMesh(Plane);
                Card->SetCollisionEnabled(ECollisionEnabled::NoCollision);
                Card->SetCastShadow(false);
                Card->SetLightingChannels(false, false, true);
                Card->RegisterComponent();
                Card->SetRelativeRotation(FRotator(0.0, 0.0, 90.0));
                Card->SetRelativeLocation(FVector(0.0, BodyDepth - 2.0, 0.0));
                Card->SetRelativeScale3D(FVector((W + 12) * 0.04, (H + 12) * 0.04, 1.0));
                Card->SetVisibility(false, true);
                UMaterialInstanceDynamic* GlowMaterial = UMaterialInstanceDynamic::Create(LightParent, Card);
                GlowMaterial->SetTextureParameterValue(FName("Tex"), GlowTexture);
                GlowMaterial->SetVectorParameterValue(FName("TexSize"), FLinearColor(float((W + 12) * 4), float((H + 12) * 4), 0.0f, 0.0f));
                GlowMaterial->SetScalarParameterValue(FName("Strength"), 0.0f);
                Card->SetMaterial(0, GlowMaterial);
                Materials.push_back(GlowMaterial);
                Sign.Glow = Card;
                Sign.GlowMaterial = GlowMaterial;
            }
        }
        Sign.Id = FName(Id);
        Sign.PositionPx = FVector2D(NumberOr(E, "x", 0.0), NumberOr(E, "y", 0.0));
        Sign.RadiusPx = float(NumberOr(E, "radius", 140.0));
        Sign.bShowAlways = Str::EqualsIgnoreCase(TextOf(E, "show"), "always");
        Sign.WidthPx = W;
        Sign.HeightPx = H;
        // Gives each sign its own start in the bobbing and pulsing, so neighbours do not move in
        // step: 0, 1.7, 3.4 and so on.
        Sign.Phase = 1.7f * float(Signs.size());
        Signs.push_back(Sign);
    }
    UE_LOG(LogMorvekDream, Display, "Dream signs built: %d", int32(Signs.size()));
}

// Looks at enemies by the X of their home, not of their present place, so one that has wandered
// off still counts for its sign. Leaf crabs are left out because the "leaf" sign has its own test.
// With no enemy in range the answer is false; otherwise the sign would be done before any fight.
bool AMorvekDreamSigns::AreNearbyEnemiesDown(const FMorvekDreamSign& Sign) const
{
    const FVector O = GetDreamOrigin();
    int32 Counted = 0;
    for (AMorvekDreamEnemy* Enemy : TActorRange<AMorvekDreamEnemy>(GetWorld()))
    {
        if (!Enemy || Cast<AMorvekDreamLeafCrab>(Enemy))
            continue;
        if (std::abs((Enemy->HomeLocation.X - O.X) / 4.0 - Sign.PositionPx.X) >= Sign.RadiusPx)
            continue;
        ++Counted;
        if (!Enemy->bDying && !Enemy->bDead)
            return false;
    }
    return Counted > 0;
}

bool AMorvekDreamSigns::IsAnyBoulderBroken() const
{
    for (AMorvekDreamBoulder* Boulder : TActorRange<AMorvekDreamBoulder>(GetWorld()))
        if (Boulder && Boulder->bBroken)
            return true;
    return false;
}

// Done is never taken back once set. bShow arrives as true and is changed only for "grant",
// "ghost" and "walljump"; the other signs leave the showing to the distance test in Tick. The Px
// limits are dream pixels, and walking past one finishes its sign even if the lesson was skipped.
void AMorvekDreamSigns::UpdateSignProgress(FMorvekDreamSign& Sign, double Px, bool& bShow)
{
    const FString& Id = Sign.Id.ToString();
    const auto Is = [&Id](const char* Name) { return Str::EqualsIgnoreCase(Id, Name); };
    const auto Done = [&Sign](bool bNow) { Sign.bDone = Sign.bDone || bNow; };
    if (Is("attack") || Is("pogo") || Is("parry"))
        Done(AreNearbyEnemiesDown(Sign));
    else if (Is("dash"))
        Done(Px > 2048.0 || AreNearbyEnemiesDown(Sign));
    else if (Is("ranged"))
        Done(IsAnyBoulderBroken());
    else if (Is("grant"))
    {
        // Shown for 3.2 seconds after the grant: one at 10.0 stays until 13.2 and is then done for
        // good.
        const double Now = GetWorld()->GetTimeSeconds();
        bShow = SuperGrantSeconds >= 0.0f && Now < double(SuperGrantSeconds) + 3.2;
        Done(SuperGrantSeconds >= 0.0f && Now >= double(SuperGrantSeconds) + 3.2);
    }
    else if (Is("ghost"))
    {
        // The flag stays set, so the sign does not vanish as soon as the ghost health has healed
        // back.
        if (const AMorvekPlayerCharacter* Player = AMorvekPlayerCharacter::Get(this))
            if (const UGhostHealthComponent* Health = Player->Health.Get(); Health && Health->GhostHP > 0.01f)
                Sign.bGhostSeen = true;
        bShow = Sign.bGhostSeen;
        Done(Px > 914.0);
    }
    else if (Is("walljump"))
    {
        bShow = IsAnyBoulderBroken();
        Done(Px > 2432.0);
    }
    else if (Is("leaf"))
        for (AMorvekDreamLeafCrab* Leaf : TActorRange<AMorvekDreamLeafCrab>(GetWorld()))
            if (Leaf && Leaf->IsCleared())
                Done(true);
}

void AMorvekDreamSigns::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (!bBuilt)
    {
        // Only the first scene found is looked at, because of the break; until its level is
        // loaded, the tick ends early and tries again next frame.
        for (AMorvekDreamScene* Scene : TActorRange<AMorvekDreamScene>(GetWorld()))
        {
            if (Scene && Scene->bLevelLoaded)
            {
                FString Json;
                const FString File = FindPictureFile(LevelFile);
                if (!File.empty() && FFileHelper::LoadFileToString(Json, File))
                    BuildSigns(Json);
                // Also covers a file that was not found or not read, where BuildSigns never ran.
                // The darkness below still works then, only without signs.
                bBuilt = true;
            }
            break;
        }
        if (!bBuilt)
            return;
    }
    SignSeconds += DeltaSeconds;
    const AMorvekPlayerCharacter* Pawn = AMorvekPlayerCharacter::Get(this);
    if (!Pawn)
        return;
    const FVector L = Pawn->GetActorLocation();
    if (!bStartKnown)
    {
        StartLocation = L;
        bStartKnown = true;
    }
    // 1024 is 32 cm squared, or 8 dream pixels in any direction. Once true it stays true, even if
    // the player walks back to the start.
    bPlayerMoved = bPlayerMoved || FVector::DistSquared(L, StartLocation) > 1024.0;

    const float SideWeight = AMorvekPlayerCharacter::GetSideViewWeight(this);
    float E = SideWeight > 0.5f ? 1.0f : 0.0f;
    // Under an assemble transition the darkness stays out of the way until the shards have
    // settled, then rises with the release so it is already up when the live view returns.
    const UMorvekAssemble* Assemble = UMorvekAssemble::Get(this);
    const bool bTransition = Assemble && Assemble->Phase != EMorvekAssemblePhase::Idle;
    // During a transition the darkness is zero until the release phase, where it reaches full
    // strength at 1 / 1.6 = 0.625 of the phase.
    if (bTransition)
        E *= Assemble->Phase == EMorvekAssemblePhase::Release
                 ? FMath::SmoothStep(0.0f, 1.0f, FMath::Clamp(1.6f * Assemble->GetPhaseProgress(), 0.0f, 1.0f))
                 : 0.0f;
    if (bPlayerMoved)
    {
        // The lifting takes 1.5 seconds from the first movement. At the end the target drops to
        // zero and stays there, since WakeProgress never falls.
        WakeProgress = std::min(1.0f, WakeProgress + DeltaSeconds / 1.5f);
        if (WakeProgress >= 1.0f)
            E = 0.0f;
    }
    // Limits only the rise, to a full climb in 0.7 seconds; a lower target takes effect at once. A
    // transition skips this because its own curve already sets the pace.
    if (!bTransition && E > 0.0f)
        E = std::min(WakeStrength + DeltaSeconds / 0.7f, E);
    WakeStrength = WakeProgress >= 1.0f ? 0.0f : E;

    const FVector O = GetDreamOrigin();
    const double Px = (L.X - O.X) * 0.25, Py = (O.Z - L.Z) * 0.25;
    const bool bSide = SideWeight > 0.5f;
    // Stands in when there is no camera manager. It is so far out that PullShare gives about 52 /
    // 100000, and the cards stay almost unshrunk.
    FVector Camera(0.0, 100000.0, 0.0);
    if (const APlayerController* PC = GetWorld()->GetFirstPlayerController<APlayerController>())
        if (const APlayerCameraManager* Manager = PC->GetPlayerCameraManager())
            Camera = Manager->GetCameraLocation();
    // Comes after WakeStrength is set, so the darkness also runs in a level without signs.
    if (Signs.empty())
        return;

    // What the view shows of the signs' plane, in dream pixels.
    FVector2D ViewMin, ViewMax;
    const bool bViewKnown = GetViewInDreamPixels(GetWorld(), ViewMin, ViewMax);

    float Always = 0.0f;
    bool bAnyAlways = false;
    // Takes the strongest fade among the signs that show from the start, as left by the last tick.
    // The others wait until it is below 0.02, so the opening sign is gone before the next appears.
    // Before the player moves it is forced to 1, since nothing may have faded in yet.
    for (const FMorvekDreamSign& S : Signs)
        if (S.bShowAlways)
        {
            bAnyAlways = true;
            Always = std::max(Always, S.Shown);
        }
    if (!bPlayerMoved)
        Always = bAnyAlways ? 1.0f : 0.0f;

    // The shown signs and their top-left corners where they would stand (bob and fade included).
    std::vector<std::pair<FMorvekDreamSign*, FVector2D>> Shown;
    for (FMorvekDreamSign& S : Signs)
    {
        UStaticMeshComponent* Body = S.Body.Get();
        UMaterialInstanceDynamic* BodyMaterial = S.BodyMaterial.Get();
        if (!Body || !BodyMaterial)
            continue;
        // The wider exit radius stops flicker at the edge: with 140 px a sign comes on below 140
        // and goes off only at 161.
        const double R = S.bInRange ? S.RadiusPx * 1.15 : S.RadiusPx;
        const double DX = Px - S.PositionPx.X, DY = Py - S.PositionPx.Y;
        // 1.5625 is 1.25 squared, so height counts a quarter more than width: a sign 100 px above
        // the player is judged as 125 px away.
        S.bInRange = std::sqrt(DX * DX + DY * DY * 1.5625) < R;
        bool bShow = true;
        UpdateSignProgress(S, Px, bShow);
        const bool bUp = !S.bDone && bShow && (S.bShowAlways ? !bPlayerMoved : S.bInRange && Always < 0.02f);
        // A full fade in takes about 0.42 seconds and a fade out about 0.33. Within 0.0001 of the
        // target the value snaps to it.
        const float Target = bUp ? 1.0f : 0.0f, Step = (bUp ? 2.4f : 3.0f) * DeltaSeconds;
        S.Shown = (S.Shown - Target) * (S.Shown - Target) < 1e-8f ? Target : S.Shown + std::clamp(Target - S.Shown, -Step, Step);
        const bool bVisible = bSide && S.Shown > 0.01f;
        SetPlaneVisible(Body, bVisible);
        SetPlaneVisible(S.Glow.Get(), bVisible);
        SetPlaneVisible(S.Light.Get(), bVisible);
        if (!bVisible)
            continue;
        const double K = S.Phase + SignSeconds;
        const int32 W = S.WidthPx, H = S.HeightPx;
        // Whole pixels after rounding. The two waves together move the card at most 2.6 px up or
        // down, and the last term lets it rise into place: 4 px low at the start, 1 px at half
        // fade. The stored pointers stay good because nothing in this loop adds to Signs.
        Shown.push_back({&S, FVector2D(std::floor(S.PositionPx.X - W / 2.0 + 0.5),
                                       std::floor(S.PositionPx.Y - H / 2.0 + 2.0 * std::sin(1.6 * K) + 0.6 * std::sin(0.7 * K) +
                                                  4.0 * (1.0 - S.Shown) * (1.0 - S.Shown) + 0.5))});
    }

    std::vector<FSignBox> Boxes;
    // Built in the order of Shown, so the same index finds a sign and its moved box in the loop
    // below.
    for (const auto& [Sign, At] : Shown)
        Boxes.push_back({At, FVector2D(Sign->WidthPx, Sign->HeightPx)});
    if (bViewKnown)
        SlideSignsIntoView(Boxes, ViewMin, ViewMax);
    for (size_t I = 0; I < Shown.size(); ++I)
    {
        FMorvekDreamSign& S = *Shown[I].first;
        UStaticMeshComponent* Body = S.Body.Get();
        UMaterialInstanceDynamic* BodyMaterial = S.BodyMaterial.Get();
        const double K = S.Phase + SignSeconds;
        const int32 W = S.WidthPx, H = S.HeightPx;
        const double Left = Boxes[I].Min.X, Top = Boxes[I].Min.Y;
        const FVector Centre = DreamPixelToWorld(float(Left + W / 2.0), float(Top + H / 2.0), 0.0f);
        // Moving a card by the share U toward the camera leaves 1 - U of the distance, so scaling
        // by 1 - U keeps its size on screen. At U = 0.1 it stands at 90% of the distance with 90%
        // of the size.
        const auto Place = [&](UStaticMeshComponent* Plane, double T, double PW, double PH) {
            const double U = PullShare(T, Centre, Camera);
            Plane->SetWorldLocation(Centre + (Camera - Centre) * U);
            Plane->SetWorldScale3D(FVector(PW * 0.04 * (1.0 - U), PH * 0.04 * (1.0 - U), 1.0));
        };
        Place(Body, BodyDepth, W, H);
        BodyMaterial->SetScalarParameterValue(FName("Fade"), S.Shown);
        if (UStaticMeshComponent* Light = S.Light.Get(); Light && S.LightMaterial.Get())
        {
            Place(Light, BodyDepth - 1.0, W, H);
            S.LightMaterial->SetScalarParameterValue(FName("Fade"), 0.8f * S.Shown);
        }
        if (UStaticMeshComponent* Glow = S.Glow.Get(); Glow && S.GlowMaterial.Get())
        {
            Place(Glow, BodyDepth - 2.0, W + 12, H + 12);
            // The glow's material finds its texture from a world corner and size, so both have to
            // follow the same pull as the card. Corner and Centre have equal depth, which gives
            // them the same U.
            const FVector Corner = DreamPixelToWorld(float(Left - 6.0), float(Top - 6.0), 0.0f);
            const double U = PullShare(BodyDepth - 2.0, Corner, Camera);
            const FVector Pulled = Corner + (Camera - Corner) * U;
            S.GlowMaterial->SetVectorParameterValue(FName("TexOrigin"), FLinearColor(float(Pulled.X), float(Pulled.Y), float(Pulled.Z), 0.0f));
            S.GlowMaterial->SetVectorParameterValue(FName("TexSize"),
                                                    FLinearColor(float((W + 12) * 4 * (1.0 - U)), float((H + 12) * 4 * (1.0 - U)), 0.0f, 0.0f));
            // Pulses between 0.30 and 0.80, then follows the sign's fade.
            S.GlowMaterial->SetScalarParameterValue(FName("Strength"), float((0.55 + 0.25 * std::sin(2.1 * K)) * S.Shown));
        }
    }
}
