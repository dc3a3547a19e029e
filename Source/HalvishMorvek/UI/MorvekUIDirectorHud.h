#pragma once
// The director's HUD steps: making the HUD at begin-play (z-order 10, collapsed until the tick
// decides) and, every tick, handing it the current player and twinkles and showing it only while
// there is a player, the debug HUD is off and nothing suppresses it. The dialogue box (z-order
// 150) comes and ticks with it: hidden while paused, under the contract and on the victory card.

class AMorvekPlayerCharacter;
class AMorvekUIDirector;
struct FMorvekDialogueLine;

void MorvekMakeHud(AMorvekUIDirector& Director);
void MorvekTickHud(AMorvekUIDirector& Director, AMorvekPlayerCharacter* Current);
// Hands a line to the dialogue box; the contract's own lines stay with the contract screen.
void MorvekShowDialogueLine(AMorvekUIDirector& Director, const FMorvekDialogueLine& Line);
