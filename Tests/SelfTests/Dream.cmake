# The dream's acceptance self-tests and captures (the shared wrapper of SelfTestRun.cmake).

# Every dream enemy and prop on one lane, 31 timed steps; about 190 s of game time, a second or two
# of wall time, so the sanitizer build runs it whole.
morvek_add_self_test(NAME SelfTest.DreamActors RESULT DreamActors/results.txt MIN_PASSED 69 TIMEOUT 300
                     ARGS "?Scene=DreamActors" -MorvekDreamActorsTest)

# The captures, offscreen in the plain build only: each passes when every picture it names is written.
set(MORVEK_DREAM_ACTORS_SHOTS 01_crab_windup_glint 02_crab_pinch 03_spiked 04_guard_swipe 05_charger_windup
    06_charger_dash 07_3d 08_defeat 09_campfire_shells 10_boulder 11_leafcrab_disguised 12_leafcrab_swipe 13_fallrock 14_flask)
set(SHOT_FILES)
foreach(S ${MORVEK_DREAM_ACTORS_SHOTS})
  list(APPEND SHOT_FILES DreamActors/Shots/${S}.png)
endforeach()
morvek_add_self_test(NAME SelfTest.DreamActorsShots RESULT DreamActors/Shots/08_defeat.png OFFSCREEN TIMEOUT 600
                     EXPECT_FILES ${SHOT_FILES} ARGS "?Scene=DreamActors" -MorvekDreamActorsShots)
