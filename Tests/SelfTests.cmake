# The game's own self-tests: the real binary, headless and in fixed step, checked by its result file.

include(${CMAKE_CURRENT_LIST_DIR}/SelfTestRun.cmake)

# OUT: "<PREFIX><name>.png" for each name, in order.
function(morvek_pictures OUT PREFIX)
  set(PICTURES ${ARGN})
  list(TRANSFORM PICTURES PREPEND ${PREFIX})
  list(TRANSFORM PICTURES APPEND .png)
  set(${OUT} ${PICTURES} PARENT_SCOPE)
endfunction()

# OUT: each picture paired with the next ("A B B C ..."), for PICTURE_CHANGES of a series whose
# every picture must differ from the one before.
function(morvek_picture_chain OUT)
  set(PAIRS)
  set(PREVIOUS)
  foreach(PICTURE ${ARGN})
    if(PREVIOUS)
      list(APPEND PAIRS ${PREVIOUS} ${PICTURE})
    endif()
    set(PREVIOUS ${PICTURE})
  endforeach()
  set(${OUT} ${PAIRS} PARENT_SCOPE)
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/SelfTests/Dream.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/SelfTests/DreamWalk.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/SelfTests/Opening.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/SelfTests/AutoAudio.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/SelfTests/Boss2D.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/SelfTests/Breakout.cmake)

if(TARGET HalvishMorvek)
  # A scripted boss fight in the shipped boss scene, played by injected presses to the false victory.
  set(MORVEK_BOSS_FIGHT_SAVED ${CMAKE_CURRENT_BINARY_DIR}/BossFightScriptedSaved)
  add_test(NAME BossFightScripted
           COMMAND sh -c "rm -rf '${MORVEK_BOSS_FIGHT_SAVED}' && '$<TARGET_FILE:HalvishMorvek>' '?Scene=Boss' -NullRender -FixedFPS=60 -QuitAfter=300 -NoSound -MorvekBossFightScripted -SavedDir='${MORVEK_BOSS_FIGHT_SAVED}' && cat '${MORVEK_BOSS_FIGHT_SAVED}/SelfTests/BossFightScripted.txt' && grep -q '^PASS' '${MORVEK_BOSS_FIGHT_SAVED}/SelfTests/BossFightScripted.txt'")
  set_tests_properties(BossFightScripted PROPERTIES TIMEOUT 600)
endif()

# The figure shots: the gray-box room and the boss scene in the side view and in 3D, offscreen;
# each run checks what the render scene draws of the figures and leaves its picture in Tests/.
if(TARGET HalvishMorvek)
  foreach(SHOT "graybox_2d;?Graybox;2D;" "graybox_3d;?Graybox;3D;" "boss_2d;?Scene=Boss;2D;" "boss_3d;?Scene=Boss;3D;-Arena2DOff")
    list(GET SHOT 0 SHOT_NAME)
    list(GET SHOT 1 SHOT_URL)
    list(GET SHOT 2 SHOT_MODE)
    list(GET SHOT 3 SHOT_EXTRA)
    set(SHOT_SAVED ${CMAKE_CURRENT_BINARY_DIR}/FigureShots_${SHOT_NAME})
    set(SHOT_FILE ${CMAKE_CURRENT_BINARY_DIR}/figures_${SHOT_NAME}.png)
    add_test(NAME FigureShots_${SHOT_NAME}
             COMMAND sh -c "rm -rf '${SHOT_SAVED}' '${SHOT_FILE}' && '$<TARGET_FILE:HalvishMorvek>' '${SHOT_URL}' ${SHOT_EXTRA} -Offscreen -ResX=640 -ResY=360 -FixedFPS=60 -QuitAfter=3 -NoSound -MorvekFigureShots=${SHOT_MODE} -SavedDir='${SHOT_SAVED}' -Screenshot='${SHOT_FILE}' && cat '${SHOT_SAVED}/SelfTests/FigureShots.txt' && grep -q '^PASS' '${SHOT_SAVED}/SelfTests/FigureShots.txt' && test -s '${SHOT_FILE}'")
    set_tests_properties(FigureShots_${SHOT_NAME} PROPERTIES TIMEOUT 300)
  endforeach()
endif()

# The effects self-test: every effect of the boss scene played by script (the sanitizer build runs
# step 0, the run and the perfect parry). The shaders' warm-up is timed on the wall clock.
morvek_add_self_test(NAME SelfTest.Vfx RESULT VfxTest/results.txt ARGS ?Scene=Boss -MorvekVfxTest
                     MIN_PASS_LINES 93 SHORT_ARGS -VfxTestSteps=1,5 SHORT_MIN_PASS_LINES 20 TIMED_CHECKS "Shaders ready")

# The pogo: the down swing over the gray-box room's parry dummy and over the dream's spiked crab.
foreach(POGO "Graybox;?Graybox" "Dream;?Scene=Dream")
  list(GET POGO 0 POGO_NAME)
  list(GET POGO 1 POGO_URL)
  morvek_add_self_test(NAME SelfTest.Pogo.${POGO_NAME} RESULT PogoTest/results.txt ARGS ${POGO_URL} -MorvekPogoTest
                       MIN_PASS_LINES 7 TIMEOUT 300)
endforeach()

# The outcome shots, taken while the effects self-test parries, guards and dodges (offscreen).
morvek_add_self_test(NAME Capture.OutcomeShots RESULT VfxTest/results.txt OFFSCREEN
                     ARGS ?Scene=Boss -MorvekVfxTest -VfxTestSteps=5,6,8 -MorvekOutcomeShots MIN_PASS_LINES 19 TIMED_CHECKS "Shaders ready"
                     PICTURES "OutcomeShots/PERFECT PARRY.png" OutcomeShots/GUARDED.png OutcomeShots/DODGED.png
                     PICTURE_CHANGES "OutcomeShots/PERFECT PARRY.png" OutcomeShots/GUARDED.png
                                     OutcomeShots/GUARDED.png OutcomeShots/DODGED.png)

# The boss self-test: every attack row played by script in the boss scene, judged hit by hit.
morvek_add_self_test(NAME SelfTest.Boss RESULT BossTest/results_Boss_fps60.txt MIN_PASSED 1100
                     ARGS "?Scene=Boss" -MorvekBossTest -fps=60
                     SHORT_ARGS "-MorvekBossTestOnly=B01|B09|B18|Audio|Chase" SHORT_MIN_PASSED 100)
# The fight must decide the same off 60 steps a second: all of it at 30, the short form at 144.
morvek_add_self_test(NAME SelfTest.Boss.fps30 RESULT BossTest/results_Boss_fps30.txt MIN_PASSED 1100 PLAIN_ONLY FPS 30
                     ARGS "?Scene=Boss" -MorvekBossTest -fps=30)
morvek_add_self_test(NAME SelfTest.Boss.fps144 RESULT BossTest/results_Boss_fps144.txt MIN_PASSED 100 PLAIN_ONLY FPS 144
                     ARGS "?Scene=Boss" -MorvekBossTest -fps=144 "-MorvekBossTestOnly=B01|B09|B18|Audio|Chase")
# Its screenshot run, offscreen at a small size; the pictures stay in the test's Saved folder.
morvek_add_self_test(NAME SelfTest.BossShots RESULT BossTest/results_Boss_fps0.txt MIN_PASSED 50 OFFSCREEN PLAIN_ONLY
                     ARGS "?Scene=Boss" -ResX=480 -ResY=270 -FixedFPS=30 -MorvekBossTest -MorvekBossTestShots
                          "-MorvekBossTestOnly=B01 2D take|B22|Dome"
                     EXPECT_FILES BossTest/Boss_fps0/B01_2D_warning.png BossTest/Boss_fps0/B01_2D_impact1.png
                                  BossTest/Boss_fps0/B22_2D_both.png BossTest/Boss_fps0/Dome_5_outside.png)

# The credits probe: two walks and the far objects, three PASS verdicts and 80 rows.
morvek_add_self_test(NAME SelfTest.CreditsProbe RESULT CreditsProbe/summary.txt MIN_PASS_LINES 3
                     EXPECT_LINES CreditsProbe/frames.csv 81 TIMEOUT 900
                     ARGS "?Scene=Credits" -MorvekCreditsProbe)

# The tutorial self-test: the tutorial, then the void it leads to, and from the dream the dream,
# then the void; each ends at the void's exit door. The void's crab is watched right after the
# arrival, inside its 25 s, so the check that a watched crab stays hidden is recorded from any
# start: 80 lines from the tutorial, 40 from the void alone. The sanitizer build plays the void
# alone.
if(MORVEK_SANITIZE)
  morvek_add_self_test(NAME SelfTest.Tutorial RESULT AutoTest/tutorial_results.txt PASSED 40 TIMEOUT 900
                       ARGS "?Scene=Void" -MorvekTutorialTest)
else()
  morvek_add_self_test(NAME SelfTest.Tutorial RESULT AutoTest/tutorial_results.txt MIN_PASSED 80 TIMEOUT 600
                       ARGS "?Scene=Tutorial" -MorvekTutorialTest)
  morvek_add_self_test(NAME SelfTest.TutorialFromDream RESULT AutoTest/tutorial_results.txt MIN_PASSED 101 TIMEOUT 600
                       ARGS "?Scene=Dream" -MorvekTutorialTest)
endif()

# The void's household things struck one at a time: 54 checks of sounds, pieces, candles and sparks.
morvek_add_self_test(NAME SelfTest.VoidHit RESULT VoidHitTest/results.txt MIN_PASSED 54 TIMEOUT 600
                     ARGS "?Scene=Void" -MorvekVoidHitTest)

# The performance probe in the boss scene: each standing part and the attack have frames, the fight
# writes its three views (which of them it passes through in 3 wall seconds is hers to choose), and
# frame times are measured, not the fixed step (five equal frame figures would be its 16.7 ms).
morvek_add_self_test(NAME SelfTest.PerfProbe RESULT PerfProbe/Boss.txt
                     ARGS ?Scene=Boss -MorvekPerfProbe -PerfWarm=1 -PerfSeconds=2 -PerfFight=3
                          -PerfAttack=morvek_axe_overhead -PerfAttackOnce
                     EXPECT_MATCH PerfProbe/Boss.txt "^(2D standing|3D standing|morvek_axe_overhead, first time): [1-9]" 3
                                  PerfProbe/Boss.txt "^fight, (side view|3D|changing view): " 3
                                  PerfProbe/Boss.txt "^[^:]+: [0-9]+ [|] ([0-9.]+) / \\\\1 / \\\\1 / \\\\1 / \\\\1 [|]" 0
                     TIMEOUT 300)

# The arena hazard test on the boss scene: all 42 cases; the sanitizer build runs the two parry
# cases only.
set(MORVEK_ARENA_ONLY)
if(MORVEK_SANITIZE)
  set(MORVEK_ARENA_ONLY -ArenaTestOnly=parry)
endif()
morvek_add_self_test(NAME SelfTest.Arena RESULT ArenaTest/results_fps60.txt MIN_PASSED 300 SHORT_MIN_PASSED 8
                     ARGS ?Scene=Boss -MorvekArenaTest -fps=60 ${MORVEK_ARENA_ONLY} TIMEOUT 900)
# The same cases at a coarse and a fine step.
foreach(FPS 30 144)
  morvek_add_self_test(NAME SelfTest.Arena.fps${FPS} RESULT ArenaTest/results_fps${FPS}.txt MIN_PASSED 300 PLAIN_ONLY FPS ${FPS}
                       ARGS ?Scene=Boss -MorvekArenaTest -fps=${FPS} TIMEOUT 900)
endforeach()

# The arena's frame-rate capture, one second a view, over an ab.txt whose lines may not run: the
# report names its three views.
morvek_add_self_test(NAME SelfTest.ArenaPerf RESULT ArenaPerf/perf.txt EXPECT_LINES ArenaPerf/perf.txt 4
                     SEED ArenaPerf/ab.txt ${CMAKE_CURRENT_LIST_DIR}/SelfTests/ArenaPerfAB.txt
                     ARGS ?Scene=Boss -MorvekArenaPerf -ArenaPerfAB -ArenaPerfSeconds=1 TIMEOUT 300)

# The arena's screenshot tour: twelve pictures, offscreen at a small size (plain build only). Each
# passes the picture rule and is lit (the free views are taken in 3D); the one toward the moon
# shows the moon's disc, the one of her low her red dress; the tour's camera moves between views.
morvek_pictures(MORVEK_ARENA_SHOTS ArenaShots/ 10_establishing 11_sea_from_rim 12_along_terrace 13_toward_moon 14_boss_low
                15_lightning_side 16_lightning_3d 17_legs_from_far_rim 18_claws_from_west_rim 19_low_over_water
                20_camera_side_from_inside 21_ledges_west)
morvek_add_self_test(NAME SelfTest.ArenaShots RESULT ArenaShots/21_ledges_west.png OFFSCREEN PLAIN_ONLY
                     ARGS ?Scene=Boss -MorvekArenaShots -FixedFPS=30 RES_X 480 RES_Y 270
                     PICTURES ${MORVEK_ARENA_SHOTS} PICTURE_LIT ${MORVEK_ARENA_SHOTS}
                     PICTURE_HOLDS ArenaShots/13_toward_moon.png 96688e/150 ArenaShots/14_boss_low.png 80181a/300
                     PICTURE_CHANGES ArenaShots/17_legs_from_far_rim.png ArenaShots/18_claws_from_west_rim.png
                                     ArenaShots/18_claws_from_west_rim.png ArenaShots/19_low_over_water.png
                     TIMEOUT 600)


# The UI self-test: menus, HUD and the chain of scenes played through the real input path at the
# default 1920 x 1080; the sanitizer build plays the title's steps only.
morvek_add_self_test(NAME SelfTest.UI RESULT UITest/1920x1080/results.txt ARGS -MorvekUITest
                     MIN_PASSED 269 SHORT_ARGS -MorvekUITestStopAfter=4 SHORT_MIN_PASSED 77 RES_X 1920 RES_Y 1080)
# The same played offscreen at the smallest screen, 640 x 360, where one art pixel is one screen
# pixel: there the boss bar stays at the bottom, so the subtitles and the prologue's answers must
# make room for it.
morvek_add_self_test(NAME SelfTest.UI.Small RESULT UITest/640x360/results.txt ARGS -MorvekUITest MIN_PASSED 269 OFFSCREEN PLAIN_ONLY
                     TIMEOUT 600)

# The side-view movement replayed against its reference paths (SourceAssets/WebMovementRef): every
# case under one pixel; a name that matches no case writes the header and the WORST line alone.
morvek_add_self_test(NAME SelfTest.WebMove RESULT WebMoveTest/results.txt ARGS ?Graybox -MorvekWebMoveTest
                     EXPECT_MATCH WebMoveTest/results.txt "under one pixel$" 18 WebMoveTest/results.txt "OVER|NOT READ|^FAIL" 0
                     TIMEOUT 300)
morvek_add_self_test(NAME SelfTest.WebMove.NoSuchCase RESULT WebMoveTest/results.txt ARGS ?Graybox -MorvekWebMoveTest
                     -WebMoveOnly=no_such_case EXPECT_LINES WebMoveTest/results.txt 2
                     EXPECT_MATCH WebMoveTest/results.txt "^WORST x 0.00 px, height 0.00 px$" 1 PLAIN_ONLY TIMEOUT 120)

# The presentation captures in the boss scene, offscreen at a small size and 10 frames a second
# (their steps are in game time). The turnaround pictures her 3D figure in the side view (her sprite
# would only face left or right), so each shot of a series differs from the next, and each series
# from the one before; the model's last step (120 to 150 degrees) turns her round dress into itself
# and changes too little on a small picture.
# The arena-wide sizes give the player's drawn width as his body's, a card's width and not the lane's:
# a hurt burst played where the boss struck him before he was placed is not his body.
morvek_add_self_test(NAME Capture.Showcase RESULT Showcase/shots.txt OFFSCREEN PLAIN_ONLY
                     ARGS ?Scene=Boss -MorvekShowcase -ResX=480 -ResY=270 -FixedFPS=10 RES_X 480 RES_Y 270
                     EXPECT_LINES Showcase/shots.txt 4
                     EXPECT_MATCH Showcase/shots.txt "^Showcase/03_first_person[.]png arm 0[.]00$" 1
                                  Showcase/shots.txt "^Showcase/04_over_shoulder[.]png arm 1[.]00$" 1
                     PICTURES Showcase/01_side_view.png Showcase/02_mid_cut.png Showcase/03_first_person.png Showcase/04_over_shoulder.png
                     PICTURE_CHANGES Showcase/01_side_view.png Showcase/03_first_person.png
                                     Showcase/03_first_person.png Showcase/04_over_shoulder.png TIMEOUT 300)
# The turnaround: her three series every 30 degrees; each picture differs from the one before up
# to the model's 300 degrees, and each series' last picture differs from the next series' first.
set(MORVEK_TURN_ANGLES 000 030 060 090 120 150 180 210 240 270 300 330)
morvek_pictures(MORVEK_TURN_NOLEGS Turnaround/nolegs_ ${MORVEK_TURN_ANGLES})
morvek_pictures(MORVEK_TURN_LEGS Turnaround/legs_ ${MORVEK_TURN_ANGLES})
morvek_pictures(MORVEK_TURN_MODEL Turnaround/firstmodel_ ${MORVEK_TURN_ANGLES})
list(SUBLIST MORVEK_TURN_MODEL 0 11 MORVEK_TURN_MODEL_TO_300)
morvek_picture_chain(MORVEK_TURN_NOLEGS_CHANGES ${MORVEK_TURN_NOLEGS})
morvek_picture_chain(MORVEK_TURN_LEGS_CHANGES ${MORVEK_TURN_LEGS})
morvek_picture_chain(MORVEK_TURN_MODEL_CHANGES ${MORVEK_TURN_MODEL_TO_300})
set(MORVEK_TURN_CHANGES ${MORVEK_TURN_NOLEGS_CHANGES} ${MORVEK_TURN_LEGS_CHANGES} ${MORVEK_TURN_MODEL_CHANGES})
list(APPEND MORVEK_TURN_CHANGES Turnaround/nolegs_330.png Turnaround/legs_000.png
                                Turnaround/legs_330.png Turnaround/firstmodel_000.png)
morvek_add_self_test(NAME Capture.Turnaround RESULT Turnaround/shots.txt OFFSCREEN PLAIN_ONLY
                     ARGS ?Scene=Boss -MorvekTurnaround -ResX=480 -ResY=270 -FixedFPS=10 RES_X 480 RES_Y 270
                     EXPECT_LINES Turnaround/shots.txt 36
                     PICTURES ${MORVEK_TURN_NOLEGS} ${MORVEK_TURN_LEGS} ${MORVEK_TURN_MODEL}
                     PICTURE_CHANGES ${MORVEK_TURN_CHANGES}
                     TIMEOUT 300)
# The arena-wide capture: each view with the pixel look and clean, which must differ pair by pair.
set(MORVEK_ARENA_WIDE 1_full_side_pixel 2_full_side_clean 3_full_side_wide_lens_pixel 4_full_side_wide_lens_clean
    5_sizes_game_view_pixel 6_sizes_game_view_clean)
foreach(ANGLE 1_far_left 2_left 3_middle 4_right 5_far_right)
  list(APPEND MORVEK_ARENA_WIDE game_angle_${ANGLE}_pixel game_angle_${ANGLE}_clean)
endforeach()
morvek_pictures(MORVEK_ARENA_WIDE ArenaWide/ ${MORVEK_ARENA_WIDE})
morvek_add_self_test(NAME Capture.ArenaWide RESULT ArenaWide/sizes.txt OFFSCREEN PLAIN_ONLY
                     ARGS ?Scene=Boss -MorvekArenaWide -ResX=480 -ResY=270 -FixedFPS=10 RES_X 480 RES_Y 270
                     EXPECT_LINES ArenaWide/sizes.txt 6 EXPECT_LINES ArenaWide/shots.txt 16
                     EXPECT_MATCH ArenaWide/sizes.txt "^player drawn bounds: top [0-9]+ cm above the floor, [0-9]{2,3} cm wide along the lane$" 1
                     PICTURES ${MORVEK_ARENA_WIDE} PICTURE_CHANGES ${MORVEK_ARENA_WIDE}
                     TIMEOUT 300)

# The pan capture in the gray-box room: the pan (a few centimetres, so only the picture rule) and
# the moves script's twenty poses, offscreen at a small size.
morvek_pictures(MORVEK_PAN PanCapture/pan_ 0 1 2 3 4 5 6 7)
morvek_add_self_test(NAME Capture.PanCapture RESULT PanCapture/shots.txt OFFSCREEN PLAIN_ONLY
                     ARGS ?Graybox -MorvekPanCapture -PanCaptureAfter=4 -ResX=480 -ResY=270 RES_X 480 RES_Y 270
                     EXPECT_LINES PanCapture/shots.txt 8 PICTURES ${MORVEK_PAN} TIMEOUT 300)
morvek_pictures(MORVEK_PAN_POSES PanCapture/moves_ jump_up jump_top fall land atk1_windup atk1_live atk1_recover_a
                atk1_recover_b atk2_windup atk2_live atk2_recover_a dash_a dash_b dash_end parry_raise guard parry_recover
                hurt wall_slide wall_kick)
morvek_add_self_test(NAME Capture.PanCapture.Moves RESULT PanCapture/shots.txt OFFSCREEN PLAIN_ONLY
                     ARGS ?Graybox -MorvekPanCapture -PanCaptureMoves -PanCaptureAfter=4 -ResX=480 -ResY=270 RES_X 480 RES_Y 270
                     EXPECT_LINES PanCapture/shots.txt 20 PICTURES ${MORVEK_PAN_POSES}
                     PICTURE_CHANGES PanCapture/moves_jump_up.png PanCapture/moves_wall_kick.png TIMEOUT 300)

# The crack gallery in the void (13 pictures, each differing from the one before) and the climb
# shots in the gray-box room (26 pictures; a hold line for each shot taken on the ladder, none over
# its top), offscreen at a small size.
morvek_pictures(MORVEK_GALLERY CrackGallery/ 01_reality_crack_edges_void_pit 02_reality_crack_star
                03_broken_glass_crab_fall 03b_broken_glass_crab_fall_later 04_dissolve_shards_cracking
                04b_dissolve_shards_falling 05_breakfog_cut_through_black 05b_breakfog_parting 06_dissolve_paper
                07_dissolve_ash 08_assemble_shards_arriving 08b_assemble_shards_locking 09_dream_shift)
morvek_picture_chain(MORVEK_GALLERY_CHANGES ${MORVEK_GALLERY})
morvek_add_self_test(NAME Capture.CrackGallery RESULT CrackGallery/shots.txt OFFSCREEN PLAIN_ONLY
                     ARGS ?Scene=Void -MorvekCrackGallery -ResX=480 -ResY=270 -FixedFPS=10 RES_X 480 RES_Y 270
                     EXPECT_LINES CrackGallery/shots.txt 13 PICTURES ${MORVEK_GALLERY}
                     PICTURE_CHANGES ${MORVEK_GALLERY_CHANGES} TIMEOUT 300)
set(MORVEK_CLIMB)
foreach(I RANGE 0 25)
  if(I LESS 10)
    set(I "0${I}")
  endif()
  list(APPEND MORVEK_CLIMB ${I})
endforeach()
morvek_pictures(MORVEK_CLIMB ClimbShots/climb_ ${MORVEK_CLIMB})
morvek_add_self_test(NAME Capture.ClimbShots RESULT ClimbShots/holds.txt OFFSCREEN PLAIN_ONLY
                     ARGS ?Graybox -MorvekClimbShots -ResX=480 -ResY=270 -FixedFPS=30 RES_X 480 RES_Y 270
                     EXPECT_LINES ClimbShots/shots.txt 26 ClimbShots/holds.txt 24
                     EXPECT_MATCH ClimbShots/holds.txt "^[0-9][0-9] feet [0-9]+:  LeftHand z" 24 ClimbShots/holds.txt "FAIL" 0
                     PICTURES ${MORVEK_CLIMB} PICTURE_CHANGES ClimbShots/climb_00.png ClimbShots/climb_25.png TIMEOUT 300)

# The demo reel: a picture every 4 s after its opening white flash, each unlike the one before (SHOTS
# of them), its length, and at least WAV_SECONDS of recorded sound, which must sound (the run keeps
# its sound on: the mix is made in memory by game time, no device needed). The shot list runs whole;
# the 3D attack list and the hazard list run many minutes whole, so only their first cards
# (-ReelSteps). The reel's own switches follow WAV_SECONDS.
function(morvek_add_reel NAME SHOTS WAV_SECONDS)
  set(NUMBERS)
  foreach(I RANGE 1 ${SHOTS})
    list(APPEND NUMBERS 0${I})
  endforeach()
  morvek_pictures(REEL_SHOTS DemoReel/reel_ ${NUMBERS})
  morvek_picture_chain(REEL_CHANGES ${REEL_SHOTS})
  morvek_add_self_test(NAME ${NAME} RESULT DemoReel/shots.txt OFFSCREEN PLAIN_ONLY SOUND
                       ARGS ?Scene=Boss -MorvekDemoReel ${ARGN} -ReelShotSeconds=4 -ResX=480 -ResY=270 -FixedFPS=30
                            RES_X 480 RES_Y 270
                       EXPECT_FILES DemoReel/reel_done.txt
                       EXPECT_MATCH DemoReel/reel_done.txt "^seconds=[0-9]+[.][0-9][0-9][0-9]$" 1
                       EXPECT_WAV DemoReel/reel_audio.wav ${WAV_SECONDS}
                       PICTURE_FLAT DemoReel/reel_00.png ffffff
                       PICTURES ${REEL_SHOTS} PICTURE_CHANGES ${REEL_CHANGES} TIMEOUT 300)
endfunction()
morvek_add_reel(Capture.DemoReel 7 20)
morvek_add_reel(Capture.DemoReelAttacks3D 4 12 -MorvekAttacks3D -ReelSteps=13)
morvek_add_reel(Capture.DemoReelHazards 5 20 -MorvekOwnAttacks -ReelSteps=10)
