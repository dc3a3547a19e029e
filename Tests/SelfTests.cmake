# The game's own self-tests: the real binary, headless and in fixed step, checked by its result file.

include(${CMAKE_CURRENT_LIST_DIR}/SelfTestRun.cmake)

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
# step 0, the run and the perfect parry).
morvek_add_self_test(NAME SelfTest.Vfx RESULT VfxTest/results.txt ARGS ?Scene=Boss -MorvekVfxTest
                     MIN_PASS_LINES 86 SHORT_ARGS -VfxTestSteps=1,5 SHORT_MIN_PASS_LINES 20)

# The pogo: the down swing over the gray-box room's parry dummy and over the dream's spiked crab.
foreach(POGO "Graybox;?Graybox" "Dream;?Scene=Dream")
  list(GET POGO 0 POGO_NAME)
  list(GET POGO 1 POGO_URL)
  morvek_add_self_test(NAME SelfTest.Pogo.${POGO_NAME} RESULT PogoTest/results.txt ARGS ${POGO_URL} -MorvekPogoTest
                       MIN_PASS_LINES 6 TIMEOUT 300)
endforeach()

# The outcome shots, taken while the effects self-test parries, guards and dodges (offscreen).
morvek_add_self_test(NAME Capture.OutcomeShots RESULT VfxTest/results.txt OFFSCREEN
                     ARGS ?Scene=Boss -MorvekVfxTest -VfxTestSteps=5,6,8 -MorvekOutcomeShots MIN_PASS_LINES 20
                     PICTURES "OutcomeShots/PERFECT PARRY.png" OutcomeShots/GUARDED.png OutcomeShots/DODGED.png
                     PICTURE_CHANGES "OutcomeShots/PERFECT PARRY.png" OutcomeShots/GUARDED.png
                                     OutcomeShots/GUARDED.png OutcomeShots/DODGED.png)
