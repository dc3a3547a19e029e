#pragma once
// FindFightBoss: the boss a self-test fights in the world of WorldContext: the first AMorvekBoss in
// the world's actor order that is not harmless (the training dummy is skipped); null when there is
// none or no world. Game thread only.

class AMorvekBoss;
class UObject;

[[nodiscard]] AMorvekBoss* FindFightBoss(const UObject* WorldContext);
