# morvek_add_self_test: one ctest entry that runs the game with a self-test family's switch and
# judges its result file (Tests/SelfTests/RunSelfTest.py), in a fresh Saved folder seeded with a
# player's files that must come out unchanged.
#   morvek_add_self_test(NAME SelfTest.X RESULT <file under Saved> ARGS <url> <switches>...
#                        [MIN_PASSED n] [MIN_PASS_LINES n] [EXPECT_FILES f...] [EXPECT_LINES f n]
#                        [SHORT_ARGS ...] [SHORT_MIN_PASSED n] [OFFSCREEN] [PLAIN_ONLY] [TIMEOUT s]
#                        [RES_X w RES_Y h])
# The game runs -NullRender -FixedFPS=60 -ResX=640 -ResY=360 -NoSound (OFFSCREEN: -Offscreen
# instead, plain build only; RES_X and RES_Y another viewport size). The sanitizer build adds SHORT_ARGS (its short form) and judges by
# SHORT_MIN_PASSED when given; PLAIN_ONLY entries are left out of it.
function(morvek_add_self_test)
  cmake_parse_arguments(ST "OFFSCREEN;PLAIN_ONLY" "NAME;RESULT;MIN_PASSED;MIN_PASS_LINES;SHORT_MIN_PASSED;TIMEOUT;RES_X;RES_Y"
                        "ARGS;SHORT_ARGS;EXPECT_FILES;EXPECT_LINES" ${ARGN})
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
  set(JUDGE)
  set(MIN ${ST_MIN_PASSED})
  set(ARGS ${ST_ARGS})
  if(MORVEK_SANITIZE)
    list(APPEND ARGS ${ST_SHORT_ARGS})
    if(DEFINED ST_SHORT_MIN_PASSED)
      set(MIN ${ST_SHORT_MIN_PASSED})
    endif()
  endif()
  if(DEFINED MIN)
    list(APPEND JUDGE --min-passed ${MIN})
  endif()
  if(DEFINED ST_MIN_PASS_LINES)
    list(APPEND JUDGE --min-pass-lines ${ST_MIN_PASS_LINES})
  endif()
  foreach(F ${ST_EXPECT_FILES})
    list(APPEND JUDGE --expect-file ${F})
  endforeach()
  if(ST_EXPECT_LINES)
    list(APPEND JUDGE --expect-lines ${ST_EXPECT_LINES})
  endif()
  string(REPLACE "." "_" DIR ${ST_NAME})
  add_test(NAME ${ST_NAME}
           COMMAND python3 ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/SelfTests/RunSelfTest.py
                   --game $<TARGET_FILE:HalvishMorvek> --saved ${CMAKE_CURRENT_BINARY_DIR}/${DIR}
                   --result ${ST_RESULT} ${JUDGE}
                   -- ${ARGS} ${RENDER} -FixedFPS=60 -ResX=${ST_RES_X} -ResY=${ST_RES_Y} -NoSound)
  if(NOT ST_TIMEOUT)
    set(ST_TIMEOUT 600)
  endif()
  set_tests_properties(${ST_NAME} PROPERTIES TIMEOUT ${ST_TIMEOUT})
endfunction()
