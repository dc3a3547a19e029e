# The opening self-test from the prologue through the Dream, the Void and the fight to the retry:
# offscreen (its shots and the assemble's captures need pictures), plain build only. Each shot must
# differ from the one before.
set(OPENING_SHOTS 01_prologue_start 02_prologue_speech_back_turned 03_prologue_speech_turned 04_prologue_answers
    05_prologue_dash_hit 06_prologue_slowed_axe 07_prologue_fog 08_dream_glass 09_dream_start 10_void_wounded
    11_dream_mercy 12_dream_after_death)
set(SHOT_FILES)
set(SHOT_PAIRS)
set(PREVIOUS)
foreach(S ${OPENING_SHOTS})
  list(APPEND SHOT_FILES OpeningTest/${S}.png)
  if(PREVIOUS)
    list(APPEND SHOT_PAIRS OpeningTest/${PREVIOUS}.png OpeningTest/${S}.png)
  endif()
  set(PREVIOUS ${S})
endforeach()
morvek_add_self_test(NAME SelfTest.Opening RESULT OpeningTest/results.txt MIN_PASSED 44 OFFSCREEN TIMEOUT 900
                     PICTURES ${SHOT_FILES} PICTURE_CHANGES ${SHOT_PAIRS}
                     ARGS "?Scene=Prologue" -MorvekOpeningTest)
