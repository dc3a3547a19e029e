# The dream's acceptance self-tests and captures (the shared wrapper of SelfTestRun.cmake).

# Every dream enemy and prop on one lane, 31 timed steps; about 190 s of game time, a second or two
# of wall time, so the sanitizer build runs it whole.
morvek_add_self_test(NAME SelfTest.DreamActors RESULT DreamActors/results.txt MIN_PASSED 69 TIMEOUT 300
                     ARGS "?Scene=DreamActors" -MorvekDreamActorsTest)

# The arrow-key look under both settings, in first person in the void.
morvek_add_self_test(NAME SelfTest.LookCheck RESULT LookCheck/results.txt MIN_PASSED 8 TIMEOUT 120
                     ARGS "?Scene=Void" -MorvekLookCheck)

# The captures, offscreen at 480 x 270 (the first size on the command line wins) in the plain build
# only: each passes when every picture it names is written and passes the picture rule.
set(MORVEK_DREAM_ACTORS_SHOTS 01_crab_windup_glint 02_crab_pinch 03_spiked 04_guard_swipe 05_charger_windup
    06_charger_dash 07_3d 08_defeat 09_campfire_shells 10_boulder 11_leafcrab_disguised 12_leafcrab_swipe 13_fallrock 14_flask)
set(SHOT_FILES)
foreach(S ${MORVEK_DREAM_ACTORS_SHOTS})
  list(APPEND SHOT_FILES DreamActors/Shots/${S}.png)
endforeach()
morvek_add_self_test(NAME SelfTest.DreamActorsShots RESULT DreamActors/Shots/08_defeat.png OFFSCREEN TIMEOUT 600
                     PICTURES ${SHOT_FILES} ARGS "?Scene=DreamActors" -MorvekDreamActorsShots -ResX=480 -ResY=270)

set(SHOT_FILES)
foreach(S a_far_side b_camera_side c_lane_end_far d_on_lane)
  foreach(MS 0200 0500 0800 1050 1600 3000)
    list(APPEND SHOT_FILES FlipShots/${S}_${MS}.png)
  endforeach()
endforeach()
# Once the cut is over each picture is the side view: its lane's blue water line, his yellow hair
# and her purple dress.
set(SIDE_HOLDS)
foreach(S a_far_side b_camera_side c_lane_end_far d_on_lane)
  foreach(MS 1050 1600 3000)
    list(APPEND SIDE_HOLDS FlipShots/${S}_${MS}.png 091c7b FlipShots/${S}_${MS}.png d99700 FlipShots/${S}_${MS}.png 50157f)
  endforeach()
endforeach()
morvek_add_self_test(NAME SelfTest.FlipShots RESULT FlipShots/flipshots.txt OFFSCREEN TIMEOUT 600
                     PICTURES ${SHOT_FILES} PICTURE_HOLDS ${SIDE_HOLDS} EXPECT_LINES FlipShots/flipshots.txt 24
                     EXPECT_MATCH FlipShots/flipshots.txt "_3000[.]png t=[0-9.]+ mode=Side2D cut=0 " 4
                     ARGS "?Scene=Boss" -MorvekFlipShots -ResX=480 -ResY=270)
