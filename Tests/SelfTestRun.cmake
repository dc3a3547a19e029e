# Appends "FLAG a b" to the caller's JUDGE for each pair of the list that follows FLAG.
function(morvek_judge_pairs FLAG)
  set(OUT "${JUDGE}")
  list(LENGTH ARGN N)
  if(N GREATER 0)
    math(EXPR LAST "${N} - 1")
    foreach(I RANGE 0 ${LAST} 2)
      math(EXPR J "${I} + 1")
      list(GET ARGN ${I} A)
      list(GET ARGN ${J} B)
      list(APPEND OUT ${FLAG} ${A} ${B})
    endforeach()
  endif()
  set(JUDGE "${OUT}" PARENT_SCOPE)
endfunction()

# morvek_add_self_test: one ctest entry that runs the game with a self-test family's switch and
# judges its result file (Tests/SelfTests/RunSelfTest.py), in a fresh Saved folder seeded with a
# player's files that must come out unchanged.
#   morvek_add_self_test(NAME SelfTest.X RESULT <file under Saved> ARGS <url> <switches>...
#                        [MIN_PASSED n] [PASSED n] [MIN_PASS_LINES n] [EXPECT_FILES f...] [EXPECT_LINES f n ...]
#                        [EXPECT_MATCH f regex n] [EXPECT_WAV f seconds ...] [PICTURES f...] [PICTURE_CHANGES a b ...]
#                        [PICTURE_FLAT f RRGGBB ...] [PICTURE_LIT f...] [PICTURE_HOLDS f RRGGBB ...]
#                        [SHORT_ARGS ...] [SHORT_MIN_PASSED n] [SHORT_MIN_PASS_LINES n] [OFFSCREEN] [PLAIN_ONLY] [SOUND]
#                        [TIMEOUT s] [SEED <file under Saved> <source file>] [RES_X w RES_Y h] [FPS n]
#                        [TIMED_CHECKS sentence...])
# The game runs -NullRender -FixedFPS=60 -ResX=640 -ResY=360 -NoSound (OFFSCREEN: -Offscreen
# instead, plain build only; RES_X and RES_Y another viewport size; FPS another fixed step rate). The sanitizer build adds SHORT_ARGS (its short form) and judges by
# SHORT_MIN_PASSED (SHORT_MIN_PASS_LINES) when given; PLAIN_ONLY entries are left out of it.
# SOUND leaves -NoSound out: a headless fixed-step run mixes its sound in memory by game time, so
# a recording sounds with no output device (ALSOFT_DRIVERS=null keeps OpenAL off any sound card).
# EXPECT_WAV files must be that long and sound (Tests/SelfTests/CheckSound.py).
# PICTURES must pass the picture rule (Tests/SelfTests/CheckPictures.py); PICTURE_CHANGES are pairs
# that must differ from each other; PICTURE_FLAT pictures must be that one colour all over;
# PICTURE_LIT pictures must not be nearly black, PICTURE_HOLDS ones must show a thing of that colour
# (RRGGBB/N: at least N pixels of it).
# PASSED asks for exactly that many passed (MIN_PASSED: at least), in both builds alike. TIMED_CHECKS are checks that
# measure speed: tests never judge on time, so their lines are shown and counted neither as passed
# nor as failed (PASSED, MIN_PASSED and MIN_PASS_LINES count the other checks).
function(morvek_add_self_test)
  cmake_parse_arguments(ST "OFFSCREEN;PLAIN_ONLY;SOUND" "NAME;RESULT;MIN_PASSED;PASSED;MIN_PASS_LINES;SHORT_MIN_PASSED;SHORT_MIN_PASS_LINES;TIMEOUT;RES_X;RES_Y;FPS"
                        "ARGS;SHORT_ARGS;EXPECT_FILES;EXPECT_LINES;EXPECT_MATCH;EXPECT_WAV;PICTURES;PICTURE_CHANGES;PICTURE_FLAT;PICTURE_LIT;PICTURE_HOLDS;SEED;TIMED_CHECKS" ${ARGN})
  if(NOT TARGET HalvishMorvek)
    return()
  endif()
  if(MORVEK_SANITIZE AND (ST_PLAIN_ONLY OR ST_OFFSCREEN))
    return()
  endif()
  set(RENDER -NullRender)
  if(ST_OFFSCREEN)
    set(RENDER -Offscreen)
  endif()
  if(NOT ST_RES_X)
    set(ST_RES_X 640)
  endif()
  if(NOT ST_RES_Y)
    set(ST_RES_Y 360)
  endif()
  if(NOT ST_FPS)
    set(ST_FPS 60)
  endif()
  set(JUDGE)
  set(MIN ${ST_MIN_PASSED})
  set(MIN_LINES ${ST_MIN_PASS_LINES})
  set(ARGS ${ST_ARGS})
  if(MORVEK_SANITIZE)
    list(APPEND ARGS ${ST_SHORT_ARGS})
    if(DEFINED ST_SHORT_MIN_PASSED)
      set(MIN ${ST_SHORT_MIN_PASSED})
    endif()
    if(DEFINED ST_SHORT_MIN_PASS_LINES)
      set(MIN_LINES ${ST_SHORT_MIN_PASS_LINES})
    endif()
  endif()
  if(DEFINED MIN)
    list(APPEND JUDGE --min-passed ${MIN})
  endif()
  if(DEFINED MIN_LINES)
    list(APPEND JUDGE --min-pass-lines ${MIN_LINES})
  endif()
  if(DEFINED ST_PASSED)
    list(APPEND JUDGE --passed ${ST_PASSED})
  endif()
  foreach(F ${ST_EXPECT_FILES})
    list(APPEND JUDGE --expect-file ${F})
  endforeach()
  foreach(C ${ST_TIMED_CHECKS})
    list(APPEND JUDGE --timed-check ${C})
  endforeach()
  foreach(F ${ST_PICTURES})
    list(APPEND JUDGE --picture ${F})
  endforeach()
  morvek_judge_pairs(--picture-changes ${ST_PICTURE_CHANGES})
  morvek_judge_pairs(--picture-flat ${ST_PICTURE_FLAT})
  foreach(F ${ST_PICTURE_LIT})
    list(APPEND JUDGE --picture-lit ${F})
  endforeach()
  morvek_judge_pairs(--picture-holds ${ST_PICTURE_HOLDS})
  morvek_judge_pairs(--expect-lines ${ST_EXPECT_LINES})
  list(LENGTH ST_EXPECT_MATCH N_MATCH)
  if(N_MATCH GREATER 0)
    math(EXPR LAST "${N_MATCH} - 1")
    foreach(I RANGE 0 ${LAST} 3)
      math(EXPR J "${I} + 1")
      math(EXPR K "${I} + 2")
      list(GET ST_EXPECT_MATCH ${I} F)
      list(GET ST_EXPECT_MATCH ${J} R)
      list(GET ST_EXPECT_MATCH ${K} C)
      list(APPEND JUDGE --expect-match ${F} ${R} ${C})
    endforeach()
  endif()
  list(LENGTH ST_EXPECT_WAV N_WAV)
  if(N_WAV GREATER 0)
    math(EXPR LAST "${N_WAV} - 1")
    foreach(I RANGE 0 ${LAST} 2)
      math(EXPR J "${I} + 1")
      list(GET ST_EXPECT_WAV ${I} F)
      list(GET ST_EXPECT_WAV ${J} S)
      list(APPEND JUDGE --expect-wav ${F} ${S})
    endforeach()
  endif()
  if(ST_SEED)
    list(APPEND JUDGE --seed ${ST_SEED})
  endif()
  set(SOUND -NoSound)
  if(ST_SOUND)
    set(SOUND)
  endif()
  string(REPLACE "." "_" DIR ${ST_NAME})
  add_test(NAME ${ST_NAME}
           COMMAND python3 ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/SelfTests/RunSelfTest.py
                   --game $<TARGET_FILE:HalvishMorvek> --saved ${CMAKE_CURRENT_BINARY_DIR}/${DIR}
                   --result ${ST_RESULT} ${JUDGE}
                   -- ${ARGS} ${RENDER} -FixedFPS=${ST_FPS} -ResX=${ST_RES_X} -ResY=${ST_RES_Y} ${SOUND})
  if(NOT ST_TIMEOUT)
    set(ST_TIMEOUT 600)
  endif()
  set_tests_properties(${ST_NAME} PROPERTIES TIMEOUT ${ST_TIMEOUT})
  if(ST_SOUND)
    set_tests_properties(${ST_NAME} PROPERTIES ENVIRONMENT ALSOFT_DRIVERS=null)
  endif()
endfunction()
