// UMorvekBossSprite: cards, the tick and the drawing of her body, props, thrown axes and glint.

#include "Boss/MorvekBossSprite.h"

#include "Boss/MorvekAttackData.h"
#include "Boss/MorvekBoss.h"
#include "Boss/MorvekBossGiant.h"
#include "Boss/MorvekBossSpriteData.h"
#include "Meshes/MorvekRuntimeMaterials.h"
#include "Meshes/MorvekVisuals.h"
#include "Overlays/MorvekPixelLook.h"
#include "Player/MorvekPlayerCharacter.h"
#include "Player/RealityComponent.h"
#include "Props/MorvekDreamSprite.h"

#include "Assets/AssetPaths.h"
#include "Assets/LoadObject.h"
#include "Assets/MaterialInstanceDynamic.h"
#include "Assets/MaterialInterface.h"
#include "Assets/StaticMesh.h"
#include "Assets/Texture2D.h"
#include "Core/Math/RotationMatrix.h"
#include "Framework/Components/CameraComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/PlayerCameraManager.h"
#include "Framework/PlayerController.h"
#include "Framework/World.h"

#include <algorithm>
#include <cmath>

// Draws a boss as flat textured cards in the side view, standing in for her 3D figure. Each tick
// reads the camera, settles facing and suppression, fades or hides the figure, then chooses an
// animation frame and lays out body, legs, umbrella and thrown axes. The drawing steps share one
// pool of cards: each takes the next free index and hands back the one after it, and whatever lies
// past the last used index is hidden. Textures must load completely before the tick does anything,
// and the anchor set during the tick also places the strike glint and the weapon segment.
MORVEK_IMPLEMENT_STRUCT(FMorvekBossSpriteCard)
{
    MORVEK_PROPERTY(Card);
    MORVEK_PROPERTY(Material);
}

MORVEK_IMPLEMENT_CLASS(UMorvekBossSprite, CLASS_None)
{
    MORVEK_PROPERTY(StrikeGlint);
    MORVEK_PROPERTY(ThrownHidden);
    MORVEK_PROPERTY(AxeMeshes);
    MORVEK_PROPERTY(Cards);
    MORVEK_PROPERTY(PageTextures);
    MORVEK_PROPERTY(AxeTexture);
    MORVEK_PROPERTY(UmbrellaTexture);
    MORVEK_PROPERTY(LegTexture);
    MORVEK_PROPERTY(FigureRoot);
}

namespace
{
const FVector Up(0.0, 0.0, 1.0);

// Where the 3D figure hangs: the skinned figure's root, else her shape body's.
const char* const FigureRootNames[] = {"BossVisualRoot", "BossShapeBody"};

UStaticMesh* PlaneMesh()
{
    static UStaticMesh* Plane = LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Plane.Plane"));
    return Plane;
}

UMaterialInterface* SpriteMaterial()
{
    return LoadObject<UMaterialInterface>(nullptr, MorvekMaterialPaths::PlayerSprite, nullptr, LOAD_Quiet);
}

// A texture named by the data: only a checked object path under the content mounts loads.
UTexture2D* LoadSheet(const FString& Path)
{
    if (Path.empty() || FAssetPaths::NormalizeAssetPath(Path).empty())
        return nullptr;
    return LoadObject<UTexture2D>(nullptr, Path, nullptr, LOAD_Quiet);
}

// Rounds to the nearest multiple of a sprite pixel, with halves going up, so positions step on the
// pixel grid. With 4 cm per pixel, 10 becomes 12 and -10 becomes -8.
double Snap(double V, double CmPerPixel)
{
    return std::floor(V / CmPerPixel + 0.5) * CmPerPixel;
}
}

UMorvekBossSprite::UMorvekBossSprite()
{
    PrimaryComponentTick.bCanEverTick = true;
    // Ticking after physics lets the cards follow positions that earlier tick groups have already
    // moved this frame.
    PrimaryComponentTick.TickGroup = TG_PostPhysics;
    // The component and its cards take world transforms directly, so the owner's rotation or scale
    // must not be added on top.
    SetUsingAbsoluteLocation(true);
    SetUsingAbsoluteRotation(true);
    SetUsingAbsoluteScale(true);
}

void UMorvekBossSprite::BeginPlay()
{
    Super::BeginPlay();
    LoadTextures();
}

// Sets bReady only at the very end, so any early return leaves the tick idle and the 3D figure
// untouched. The body pages are required; the axe, umbrella and leg sheets may be null and are
// tested where they are drawn.
void UMorvekBossSprite::LoadTextures()
{
    LoadBossSpriteData();
    const FMorvekBossSpriteCache& Cache = GetBossSpriteCache();
    if (!Cache.bValid || !SpriteMaterial() || !PlaneMesh())
        return;
    PageTextures.clear();
    for (const FString& Page : Cache.Frames.Pages)
    {
        UTexture2D* Texture = LoadSheet(Page);
        if (!Texture)
        {
            UE_LOG(LogMorvekBoss, Warning, "boss sprite page \"%s\" does not load; the boss keeps her 3D figure in the side view",
                   Page.c_str());
            // Cells refer to pages by index, so a partial list is dropped rather than kept with a
            // gap that would shift later pages.
            PageTextures.clear();
            return;
        }
        PageTextures.emplace_back(Texture);
    }
    AxeTexture = LoadSheet(Cache.Data.Axe.Sheet);
    UmbrellaTexture = LoadSheet(Cache.Data.Umbrella.Sheet);
    LegTexture = LoadSheet(Cache.Data.Leg.Sheet);
    CmPerPixel = Cache.Data.GetCmPerPixel();
    bReady = true;
}

// ---- Cards ----

FMorvekBossSpriteCard* UMorvekBossSprite::GetCard(int32 Index)
{
    AActor* Owner = GetOwner();
    if (Index < 0 || !Owner)
        return nullptr;
    if (size_t(Index) < Cards.size())
        return &Cards[size_t(Index)];   // made already: no material look-up on the per-frame path
    UMaterialInterface* Parent = SpriteMaterial();
    if (!Parent)
        return nullptr;
    while (int32(Cards.size()) <= Index)
    {
        UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(Owner, FName(Printf("BossSprite2DCard%d", int(Cards.size()))));
        Mesh->SetupAttachment(this);
        Mesh->SetUsingAbsoluteLocation(true);
        Mesh->SetUsingAbsoluteRotation(true);
        Mesh->SetUsingAbsoluteScale(true);
        Mesh->SetStaticMesh(PlaneMesh());
        Mesh->SetCollisionEnabled(ECollisionEnabled::NoCollision);
        Mesh->SetGenerateOverlapEvents(false);
        Mesh->SetCastShadow(false);
        // A new card stays invisible until SetCardFrame has given it a sheet, a cell and a place.
        Mesh->SetVisibility(false);
        Mesh->RegisterComponent();
        FMorvekBossSpriteCard Card;
        Card.Card = Mesh;
        Card.Material = UMaterialInstanceDynamic::Create(Parent, this);
        Card.Material->SetScalarParameterValue("SelfLight", GetBossSpriteCache().Data.SelfLight);
        Mesh->SetMaterial(0, Card.Material);
        Cards.push_back(Card);
    }
    return &Cards[size_t(Index)];
}

// Puts one sheet cell on a card and shows it. Location is the centre of the picture, Angle is in
// radians within the view plane, and a larger ExtraDepthCm brings the card nearer the camera so it
// covers others. Right, CameraLocation, SideViewWeight and FlashAmount are read from members, so
// the tick must set them first.
void UMorvekBossSprite::SetCardFrame(FMorvekBossSpriteCard& Card, UTexture2D* Texture, const FIntRect& Cell, const FVector& Location,
                                     float Angle, bool bFlip, float ExtraDepthCm)
{
    UMaterialInstanceDynamic* Material = Card.Material;
    UStaticMeshComponent* Mesh = Card.Card;
    if (!Texture || !Material || !Mesh)
        return;
    const double Wt = std::max(Texture->GetSizeX(), 1);
    const double Ht = std::max(Texture->GetSizeY(), 1);
    // The sheet and its size are sent only when the texture changes; the cell, flip and fade go
    // out on each call.
    if (Card.Shown.Get() != Texture)
    {
        Material->SetTextureParameterValue("Sheet", Texture);
        Material->SetVectorParameterValue("SheetSize", FLinearColor(float(Wt), float(Ht), 0.0f, 0.0f));
        Card.Shown = Texture;
    }
    // The cell is passed as fractions of the sheet: left, top, width, height. A 64 pixel wide cell
    // starting at x 64 on a 256 pixel sheet gives 0.25 and 0.25.
    Material->SetVectorParameterValue("Frame", FLinearColor(float(Cell.Min.X / Wt), float(Cell.Min.Y / Ht), float(Cell.Width() / Wt),
                                                            float(Cell.Height() / Ht)));
    Material->SetScalarParameterValue("Flip", bFlip ? 1.0f : 0.0f);
    Material->SetScalarParameterValue("Fade", SideViewWeight);
    Material->SetScalarParameterValue("Flat", FlashAmount);

    const double C = std::cos(Angle);
    const double S = std::sin(Angle);
    // At angle 0, X is screen right and Y is screen down, which makes the plane's normal point at
    // the camera and the picture's rows run downwards.
    const FVector X = Right * C + Up * S;
    const FVector Y = Right * S - Up * C;
    const FQuat Rotation = FRotationMatrix::MakeFromXY(X, Y).ToQuat();

    // Moves the card along the line to the camera and shrinks it by the same factor, so it sorts
    // in front yet looks the same size and stays in the same spot. At distance 600 with 30 cm of
    // total depth the factor is 0.95. The clamp stops a close camera from pulling it more than
    // halfway, and a card at or behind the camera is left unmoved.
    const double D = FVector::DotProduct(CameraLocation - Location, TowardCameraAxis);
    double Shrink = 1.0;
    if (D > 1.0)
        Shrink = std::clamp((D - (ExtraDepthCm + GetBossSpriteCache().Data.TowardCamera)) / D, 0.5, 1.0);
    const FVector Position = CameraLocation + (Location - CameraLocation) * Shrink;
    // The engine plane is 100 cm wide, hence the 0.01: a 32 pixel cell at 4 cm per pixel needs a
    // scale of 1.28 before shrinking.
    const FVector Scale(Cell.Width() * CmPerPixel * 0.01 * Shrink, Cell.Height() * CmPerPixel * 0.01 * Shrink, 1.0);
    Mesh->SetWorldTransform(FTransform(Rotation, Position, Scale));
    if (!Mesh->GetVisibleFlag())
        Mesh->SetVisibility(true);
}

// Called with the first unused index after drawing, or with 0 to clear the whole pool. Cards are
// kept for reuse, not destroyed.
void UMorvekBossSprite::HideCardsFrom(int32 First)
{
    for (size_t I = size_t(std::max(First, 0)); I < Cards.size(); ++I)
        if (UStaticMeshComponent* Mesh = Cards[I].Card; Mesh && Mesh->GetVisibleFlag())
            Mesh->SetVisibility(false);
}

int32 UMorvekBossSprite::CountVisibleCards() const
{
    int32 Count = 0;
    for (const FMorvekBossSpriteCard& Card : Cards)
        if (Card.Card && Card.Card->GetVisibleFlag())
            ++Count;
    return Count;
}

// ---- The tick ----

void UMorvekBossSprite::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    AMorvekBoss* Boss = Cast<AMorvekBoss>(GetOwner());
    UWorld* World = GetWorld();
    if (!bReady || !Boss || !World)
        return;
    const float Dt = DeltaTime;
    WorldSeconds = float(World->GetTimeSeconds());
    const FMorvekBossSpriteData& Data = GetBossSpriteCache().Data;
    CmPerPixel = Data.GetCmPerPixel();

    AMorvekPlayerCharacter* Player = Boss->FindPlayer();
    FVector ViewLocation = FVector::ZeroVector;
    FRotator ViewRotation = FRotator::ZeroRotator;
    if (Player && Player->Camera)
    {
        ViewLocation = Player->Camera->GetComponentLocation();
        ViewRotation = Player->Camera->GetComponentRotation();
        // Added once, as soon as the player's component exists, so this tick runs after that
        // component's tick in the same frame.
        if (!bTickOrderSet && Player->Reality)
        {
            AddTickPrerequisiteComponent(Player->Reality);
            bTickOrderSet = true;
        }
    }
    else if (APlayerController* Controller = World->GetFirstPlayerController<APlayerController>())
        if (APlayerCameraManager* Manager = Controller->GetPlayerCameraManager())
        {
            ViewLocation = Manager->GetCameraLocation();
            ViewRotation = Manager->GetCameraRotation();
        }
    FVector R = FRotationMatrix(ViewRotation).GetUnitAxis(EAxis::Y);
    // Flattening the camera's right vector keeps cards upright when the camera rolls. If nothing
    // horizontal is left, world X stands in so the later maths has a unit vector.
    R.Z = 0.0;
    Right = R.SizeSquared() > 1e-8 ? R.GetSafeNormal() : FVector(1.0, 0.0, 0.0);
    // Right turned by a quarter in the ground plane: a camera looking along +X has Right (0,1,0),
    // giving (-1,0,0), back towards the camera.
    TowardCameraAxis = FVector(-Right.Y, Right.X, 0.0);
    CameraLocation = ViewLocation;

    UpdateTrackers(*Boss, Dt);

    // Her own heading decides the side only when it is clearly left or right on screen. Within 0.2
    // of facing into or out of the view she turns to the player instead, and with no player the
    // last facing stays, which avoids flicker near zero.
    const double D = FVector::DotProduct(Boss->GetActorForwardVector(), Right);
    if (std::fabs(D) > 0.2)
        Facing = D >= 0.0 ? 1.0f : -1.0f;
    else if (Player)
        Facing = FVector::DotProduct(Player->GetActorLocation() - Boss->GetActorLocation(), Right) >= 0.0 ? 1.0f : -1.0f;

    SideViewWeight = AMorvekPlayerCharacter::GetSideViewWeight(this);

    const AMorvekBossGiant* Giant = Boss->Giant;
    // From the snap time of an attack that names a giant, the cards give way even if the giant is
    // not yet flagged as shown.
    const bool bGiantSnap = Boss->IsAttacking() && !Boss->CurrentAttack.Giant.empty() && Boss->AttackClock >= Boss->CurrentAttack.SnapSeconds;
    const bool bSuppressed = bShowFigure || Boss->bHarmless || Boss->bGiantShown || bGiantSnap ||
                             (Giant && (Giant->bStaggered || Giant->bDissolving)) || Boss->IsHidden();

    float PoseLift = 0.0f;
    float PoseFigure = 1.0f;
    if (UMorvekAttackData* AttackData = UMorvekAttackData::Get(Boss))
    {
        const FString PoseName = Boss->GetUmbrellaPoseName();
        FUmbrellaPose Pose;
        if (!PoseName.empty() && AttackData->FindUmbrellaPose(PoseName, Pose))
        {
            PoseLift = Pose.FigureLiftCm;
            PoseFigure = Pose.Figure;
        }
    }
    // Eases the lift towards the pose by a share of the remaining gap, 10 percent for a 0.02 s
    // frame. Once the gap is under 0.0001 cm it lands exactly.
    if ((PoseLift - FigureLiftCm) * (PoseLift - FigureLiftCm) >= 1e-8f)
        FigureLiftCm += std::clamp(5.0f * Dt, 0.0f, 1.0f) * (PoseLift - FigureLiftCm);
    else
        FigureLiftCm = PoseLift;

    const bool bDraw = !bSuppressed && SideViewWeight > 0.004f;
    // The figure is hidden outright only when the cards are practically opaque; during the blend
    // both are drawn, with opposite fades. When the cards are suppressed the figure returns to
    // full opacity.
    const bool bFull = bDraw && SideViewWeight >= 0.999f;
    SetFigureHidden(*Boss, bFull);
    if (FigureRoot)
        SetActorFade(FigureRoot, bSuppressed ? 1.0f : 1.0f - SideViewWeight);

    FMorvekBossSpriteChoice Choice;
    // The choice is made and stored even when nothing will be drawn, so animation state keeps
    // running while the cards are away.
    Choose(*Boss, Dt, Choice);

    if (!bDraw)
    {
        bBodyDrawn = false;
        StoreChoice(Choice);
        // With bShow false this draws nothing but gives back any axe meshes hidden on an earlier
        // tick.
        DrawThrownAxes(*Boss, 0, false);
        HideCardsFrom(0);
        UpdateStrikeGlint(*Boss, -1.0f, CmPerPixel);
        // A negative value means no earlier reading, so damage taken while the cards were away
        // does not flash when they return.
        LastHealth = -1.0f;
        LastLiftCm = Boss->LiftCm;
        return;
    }

    StoreChoice(Choice);
    if (LastHealth >= 0.0f && Boss->HP < LastHealth - 0.0001f)
        FlashSeconds = Data.HitFlashSeconds;
    LastHealth = Boss->HP;
    FlashSeconds = std::max(0.0f, FlashSeconds - Dt);

    float Push = 0.0f;
    if (Boss->FlinchSeconds > 0.0f)
    {
        // The flinch push climbs over the first tenth of its time, then falls off with the square
        // of what remains: at rate 0.1 it is 0.81 of the strength, at 0.5 it is 0.25.
        const float Rate = (WorldSeconds - Boss->FlinchStartTime) / Boss->FlinchSeconds;
        if (Rate >= 0.0f && Rate < 1.0f)
            Push = std::min(10.0f * Rate, 1.0f) * Boss->FlinchStrength * (1.0f - Rate) * (1.0f - Rate);
    }
    const FVector Location = Boss->GetActorLocation();
    const double P = Location.X + FVector::DotProduct(Boss->FlinchDirection, Right) * Push * Data.FlinchPx * CmPerPixel * Right.X;
    // An animation with legs gets neither the frame's pixel lift nor the umbrella pose's lift.
    const float Lift = CurrentAnim && CurrentAnim->HasLegs ? 0.0f : CmPerPixel * CurrentLiftPixels + FigureLiftCm;
    // X and height snap to the sprite grid while Y keeps its exact value. The body, dome, glint
    // and weapon segment are all placed from this point, so it must be set before them.
    Anchor = FVector(Snap(P, CmPerPixel), Location.Y, Snap(Boss->GetFeetZ() + Boss->LiftCm + Lift, CmPerPixel));

    int32 Used = 0;
    float Glint = -1.0f;
    bBodyDrawn = false;
    // A pose that shows 0.3 or less of the figure replaces the body with the spinning dome further
    // down, except for animations whose source is "custom".
    const bool bHiddenByUmbrella = !(PoseFigure > 0.3f || (CurrentAnim && Str::EqualsIgnoreCase(CurrentAnim->Source, "custom")));
    const FMorvekBossSpriteCell* Cell =
        CurrentAnim && CurrentFrame >= 0 && size_t(CurrentFrame) < CurrentAnim->Cells.size() ? &CurrentAnim->Cells[size_t(CurrentFrame)] : nullptr;
    if (Cell && Cell->Page >= 0 && size_t(Cell->Page) < PageTextures.size() && Cell->W > 0 && Cell->H > 0 && !bHiddenByUmbrella)
    {
        // Converts the trimmed cell's centre into an offset from the animation's anchor. With OffX
        // 20, W 40 and AnchorX 32 the centre is 8 pixels ahead of the anchor, mirrored when she
        // faces left. Rows count downwards, so the vertical part is subtracted.
        const FVector Centre = Anchor + Right * ((Cell->OffX + Cell->W / 2.0 - CurrentAnim->AnchorX) * Facing * CmPerPixel) -
                               Up * ((Cell->OffY + Cell->H / 2.0 - CurrentAnim->AnchorY) * CmPerPixel);
        if (Boss->IsAttacking())
            for (const FAttackHit& Hit : Boss->CurrentAttack.Hits)
                if (Hit.TimeSeconds >= Boss->AttackClock - 0.15f)
                {
                    Glint = Boss->AttackClock - (Hit.TimeSeconds - GlintLeadSeconds);
                    if (Glint < 0.0f)
                        Glint = -1.0f;
                    break;
                }
        // The glint's own flash starts at 0.45 and is gone after about 0.11 s; the stronger of it
        // and the hit flash wins.
        const float GlintFlash = Glint >= 0.0f ? std::max(0.0f, 0.45f - 4.0f * Glint) : 0.0f;
        FlashAmount = std::max(FlashSeconds > 0.0f ? Data.HitFlash : 0.0f, GlintFlash);
        if (FMorvekBossSpriteCard* Card = GetCard(0))
            SetCardFrame(*Card, PageTextures[size_t(Cell->Page)], FIntRect(Cell->X, Cell->Y, Cell->X + Cell->W, Cell->Y + Cell->H), Centre,
                         0.0f, Facing < 0.0f, 0.0f);
        // SetCardFrame reads this member, so it is cleared here to keep the flash on the body and
        // off the cards drawn next.
        FlashAmount = 0.0f;
        bBodyDrawn = true;
        BodyTopCm = float(CurrentAnim->AnchorY - Cell->OffY) * CmPerPixel;
        Used = 1;
    }
    // Runs after the body because it uses this frame's Anchor and BodyTopCm.
    UpdateStrikeGlint(*Boss, Glint, CmPerPixel);
    Used = DrawLegs(*Boss, Used, Dt);
    if (UmbrellaTexture && Data.Umbrella.CellWidth > 0 && IsTopOut(*Boss) && Boss->TopState.SpinShare > 0.05f)
        Used = DrawPropFrame(Used, "spin_tip", Boss->TopState.Location, 2.0f);
    Used = DrawThrownAxes(*Boss, Used, true);

    const FMorvekBossSpriteProp& Umbrella = Data.Umbrella;
    const int32 DomeRow = Umbrella.FindRow("dome_spin");
    if (bHiddenByUmbrella && UmbrellaTexture && DomeRow != INDEX_NONE && Umbrella.CellWidth > 0)
    {
        const int32 N = Umbrella.CountFrames("dome_spin");
        const int32 F = int32(int64(std::floor(std::max(Umbrella.Fps * WorldSeconds, 0.0f))) % int64(N));
        const FVector At = Anchor + Right * ((Umbrella.CellWidth / 2.0 - Umbrella.AnchorX) * CmPerPixel * Facing) +
                           Up * ((Umbrella.AnchorY - Umbrella.CellHeight / 2.0) * CmPerPixel);
        if (FMorvekBossSpriteCard* Card = GetCard(Used))
        {
            SetCardFrame(*Card, UmbrellaTexture,
                         FIntRect(Umbrella.CellWidth * F, Umbrella.CellHeight * DomeRow, Umbrella.CellWidth * (F + 1), Umbrella.CellHeight * (DomeRow + 1)),
                         At, 0.0f, Facing < 0.0f, 1.0f);
            ++Used;
        }
    }
    HideCardsFrom(Used);
    LastLiftCm = Boss->LiftCm;
}

// ---- The 3D figure ----

void UMorvekBossSprite::SetFigureHidden(AMorvekBoss& Boss, bool bHide)
{
    if (const UWorld* World = GetWorld())
        FigureRefreshSeconds -= float(World->GetDeltaSeconds());
    // The skinned figure may be built after the first look (the figure director makes it), so a
    // shape-body root is looked past again at each refresh.
    if (!FigureRoot || (FigureRoot->GetFName() != FName(FigureRootNames[0]) && FigureRefreshSeconds <= 0.0f))
    {
        FigureRoot = nullptr;
        std::vector<USceneComponent*> Components;
        Boss.GetComponents(Components);
        // Names are tried in order, so the skinned root wins over the shape body whenever both
        // exist.
        for (const char* Name : FigureRootNames)
        {
            for (USceneComponent* Component : Components)
                if (Component && Component->GetFName() == FName(Name))
                {
                    FigureRoot = Component;
                    break;
                }
            if (FigureRoot)
                break;
        }
    }
    USceneComponent* Root = FigureRoot;
    if (!Root)
    {
        bFigureHidden = false;
        return;
    }
    if (bHide == bFigureHidden && FigureRefreshSeconds > 0.0f && Root == HiddenRoot)
        return;
    HiddenRoot = Root;
    Root->SetHiddenInGame(bHide, true);
    std::vector<USceneComponent*> Below;
    Root->GetChildrenComponents(true, Below);
    for (USceneComponent* Child : Below)
        if (auto* Primitive = Cast<UPrimitiveComponent>(Child); Primitive && Primitive->bCastHiddenShadow != bHide)
            Primitive->SetCastHiddenShadow(bHide);
    bFigureHidden = bHide;
    FigureRefreshSeconds = 0.5f;
}

// ---- Glint, props, thrown axes ----

void UMorvekBossSprite::UpdateStrikeGlint(AMorvekBoss& Boss, float G, float InCmPerPixel)
{
    if (!StrikeGlint && G >= 0.0f && Boss.GetRootComponent())
    {
        UMorvekDreamSprite* Glint = NewObject<UMorvekDreamSprite>(&Boss, FName("StrikeGlint"));
        Glint->SetupAttachment(Boss.GetRootComponent());
        Glint->SetUsingAbsoluteLocation(true);
        Glint->TowardCamera = 6.0f;
        Glint->RegisterComponent();
        Glint->SetSheet(FName("glint"));
        StrikeGlint = Glint;
    }
    UMorvekDreamSprite* Glint = StrikeGlint;
    if (!Glint)
        return;
    if (G < 0.0f || G > 0.32f)
    {
        Glint->Opacity = 0.0f;
        return;
    }
    // The clip swells and shrinks: small up to 0.06 s, full until 0.2 s, then small again.
    Glint->PlayClip(FName(G > 0.06f && G < 0.2f ? "full" : "small"));
    Glint->Facing = Facing;
    Glint->Opacity = 1.0f;
    Glint->SetWorldLocation(Anchor + Up * (0.82 * BodyTopCm) + Right * (Facing * 22.0 * InCmPerPixel));
}

// Draws one looping umbrella row with its anchor at Location and returns the next free card index,
// or the same index if the row or card is unavailable.
int32 UMorvekBossSprite::DrawPropFrame(int32 Index, const FString& RowName, const FVector& Location, float ExtraDepthCm)
{
    const FMorvekBossSpriteProp& Umbrella = GetBossSpriteCache().Data.Umbrella;
    const int32 Row = Umbrella.FindRow(RowName);
    if (Row == INDEX_NONE || Row < 0)
        return Index;
    const int32 N = Umbrella.CountFrames(RowName);
    // The frame comes from world time, so props need no clock of their own: at 12 frames a second
    // with 4 frames, 1.5 s gives 18 modulo 4, frame 2.
    const int32 F = int32(int64(std::floor(std::max(Umbrella.Fps * WorldSeconds, 0.0f))) % int64(N));
    const FVector Snapped(Snap(Location.X, CmPerPixel), Location.Y, Snap(Location.Z, CmPerPixel));
    const FVector At = Snapped + Right * ((Umbrella.CellWidth / 2.0 - Umbrella.AnchorX) * CmPerPixel * Facing) +
                       Up * ((Umbrella.AnchorY - Umbrella.CellHeight / 2.0) * CmPerPixel);
    FMorvekBossSpriteCard* Card = GetCard(Index);
    if (!Card)
        return Index;
    SetCardFrame(*Card, UmbrellaTexture,
                 FIntRect(Umbrella.CellWidth * F, Umbrella.CellHeight * Row, Umbrella.CellWidth * (F + 1), Umbrella.CellHeight * (Row + 1)), At,
                 0.0f, Facing < 0.0f, ExtraDepthCm);
    return Index + 1;
}

// Replaces each thrown axe mesh with a spinning card and returns the next free index. Axes are
// recognised by their mesh asset among the boss's components, which is looked up once.
int32 UMorvekBossSprite::DrawThrownAxes(AMorvekBoss& Boss, int32 FirstCard, bool bShow)
{
    if (!bAxeMeshesFound)
    {
        bAxeMeshesFound = true;
        if (UMorvekVisuals* Visuals = UMorvekVisuals::Get(&Boss))
            for (const char* Slot : {"Boss.AxeRight", "Boss.AxeLeft"})
                if (UObject* Mesh = Visuals->ResolveSlot(FName(Slot)))
                    if (std::find(AxeMeshes.begin(), AxeMeshes.end(), Mesh) == AxeMeshes.end())
                        AxeMeshes.emplace_back(Mesh);
    }
    const FMorvekBossSpriteProp& Axe = GetBossSpriteCache().Data.Axe;
    std::vector<TObjectPtr<UStaticMeshComponent>> Hidden;
    int32 Next = FirstCard;
    if (bShow && AxeTexture && Axe.CellWidth > 0 && !AxeMeshes.empty())
    {
        const int32 Row = std::max(Axe.FindRow("spin"), 0);
        const int32 N = Axe.CountFrames("spin");
        const int32 F = int32(int64(std::floor(std::max(Axe.Fps * WorldSeconds, 0.0f))) % int64(N));
        std::vector<UStaticMeshComponent*> Meshes;
        Boss.GetComponents(Meshes);
        for (UStaticMeshComponent* Mesh : Meshes)
        {
            // Axes attached below the figure root are skipped, as they belong to the 3D figure.
            // The test uses the visible flag, not bHiddenInGame, so an axe hidden here last tick
            // is still found and drawn this tick.
            if (!Mesh || !Mesh->GetVisibleFlag() || (FigureRoot && Mesh->IsAttachedTo(FigureRoot)) ||
                std::find(AxeMeshes.begin(), AxeMeshes.end(), static_cast<UObject*>(Mesh->GetStaticMesh())) == AxeMeshes.end())
                continue;
            FMorvekBossSpriteCard* Card = GetCard(Next);
            if (!Card)
                break;
            if (!Mesh->bHiddenInGame)
                Mesh->SetHiddenInGame(true);
            Hidden.emplace_back(Mesh);
            const FVector At = Mesh->GetComponentLocation() + Right * ((Axe.CellWidth / 2.0 - Axe.AnchorX) * CmPerPixel * Facing) +
                               Up * ((Axe.AnchorY - Axe.CellHeight / 2.0) * CmPerPixel);
            SetCardFrame(*Card, AxeTexture, FIntRect(Axe.CellWidth * F, Axe.CellHeight * Row, Axe.CellWidth * (F + 1), Axe.CellHeight * (Row + 1)),
                         At, 0.0f, Facing < 0.0f, 3.0f);
            ++Next;
        }
    }
    // Meshes hidden last tick but not claimed this time are shown again, which covers leaving the
    // side view as well as an axe that got no card.
    for (const TObjectPtr<UStaticMeshComponent>& Mesh : ThrownHidden)
        if (Mesh && std::find(Hidden.begin(), Hidden.end(), Mesh) == Hidden.end())
            Mesh->SetHiddenInGame(false);
    ThrownHidden = std::move(Hidden);
    return Next;
}

// ---- Weapon segment ----

bool UMorvekBossSprite::GetWeaponSegment(FVector& OutAxe, FVector& OutHand) const
{
    const FMorvekBossSpriteAnim* Anim = CurrentAnim;
    if (!bBodyDrawn || !Anim || CurrentFrame < 0 || size_t(CurrentFrame) >= Anim->Cells.size())
        return false;
    const FMorvekBossSpritePoints* Points = nullptr;
    if (size_t(CurrentFrame) < Anim->Points.size() && Anim->Points[size_t(CurrentFrame)].HasWeapon())
        Points = &Anim->Points[size_t(CurrentFrame)];
    const FMorvekBossSpriteCache& Cache = GetBossSpriteCache();
    if (!Points)
    {
        // The same picture drawn for another frame may carry the points.
        const FMorvekBossSpriteCell& Cell = Anim->Cells[size_t(CurrentFrame)];
        for (const FMorvekBossSpriteAnim& Other : Cache.Frames.Animations)
        {
            const size_t N = std::min(Other.Cells.size(), Other.Points.size());
            // Page and top-left corner are enough to identify a picture on the sheets; the first
            // match with weapon points ends the search.
            for (size_t I = 0; I < N && !Points; ++I)
                if (Other.Cells[I].Page == Cell.Page && Other.Cells[I].X == Cell.X && Other.Cells[I].Y == Cell.Y && Other.Points[I].HasWeapon())
                    Points = &Other.Points[I];
            if (Points)
                break;
        }
    }
    if (!Points)
        return false;
    const double U = Cache.bValid ? Cache.Data.GetCmPerPixel() : 4.0;
    // Points are pixel offsets from the anchor with y counting down, so they mirror with Facing
    // and subtract from the height, just as the body card does.
    OutAxe = Anchor + Right * (Facing * Points->AxeF[0] * U) - Up * (Points->AxeF[1] * U);
    OutHand = Anchor + Right * (Facing * Points->HandF[0] * U) - Up * (Points->HandF[1] * U);
    return true;
}
