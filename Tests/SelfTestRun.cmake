# morvek_add_self_test: one ctest entry that runs the game with a self-test family's switch and
# judges its result file (Tests/SelfTests/RunSelfTest.py), in a fresh Saved folder seeded with a
# player's files that must come out unchanged.
#   morvek_add_self_test(NAME SelfTest.X RESULT <file under Saved> ARGS <url> <switches>...
#                        [MIN_PASSED n] [MIN_PASS_LINES n] [EXPECT_FILES f...] [EXPECT_LINES f n]
#                        [PICTURES f...] [PICTURE_CHANGES a b ...]
#                        [SHORT_ARGS ...] [SHORT_MIN_PASSED n] [SHORT_MIN_PASS_LINES n] [OFFSCREEN] [PLAIN_ONLY]
#                        [TIMEOUT s])
# The game runs -NullRender -FixedFPS=60 -ResX=640 -ResY=360 -NoSound (OFFSCREEN: -Offscreen
# instead, plain build only). The sanitizer build adds SHORT_ARGS (its short form) and judges by
# SHORT_MIN_PASSED (SHORT_MIN_PASS_LINES) when given; PLAIN_ONLY entries are left out of it.
# PICTURES must pass the picture rule (Tests/SelfTests/CheckPictures.py); PICTURE_CHANGES are pairs
# that must differ from each other.
function(morvek_add_self_test)
  cmake_parse_arguments(ST "OFFSCREEN;PLAIN_ONLY" "NAME;RESULT;MIN_PASSED;MIN_PASS_LINES;SHORT_MIN_PASSED;SHORT_MIN_PASS_LINES;TIMEOUT"
                        "ARGS;SHORT_ARGS;EXPECT_FILES;EXPECT_LINES;PICTURES;PICTURE_CHANGES" ${ARGN})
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
  foreach(F ${ST_EXPECT_FILES})
    list(APPEND JUDGE --expect-file ${F})
  endforeach()
  foreach(F ${ST_PICTURES})
    list(APPEND JUDGE --picture ${F})
  endforeach()
  list(LENGTH ST_PICTURE_CHANGES N_CHANGES)
  if(N_CHANGES GREATER 0)
    math(EXPR LAST "${N_CHANGES} - 1")
    foreach(I RANGE 0 ${LAST} 2)
      math(EXPR J "${I} + 1")
      list(GET ST_PICTURE_CHANGES ${I} A)
      list(GET ST_PICTURE_CHANGES ${J} B)
      list(APPEND JUDGE --picture-changes ${A} ${B})
    endforeach()
  endif()
  if(ST_EXPECT_LINES)
    list(APPEND JUDGE --expect-lines ${ST_EXPECT_LINES})
  endif()
  string(REPLACE "." "_" DIR ${ST_NAME})
  add_test(NAME ${ST_NAME}
           COMMAND python3 ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/SelfTests/RunSelfTest.py
                   --game $<TARGET_FILE:HalvishMorvek> --saved ${CMAKE_CURRENT_BINARY_DIR}/${DIR}
                   --result ${ST_RESULT} ${JUDGE}
                   -- ${ARGS} ${RENDER} -FixedFPS=60 -ResX=640 -ResY=360 -NoSound)
  if(NOT ST_TIMEOUT)
    set(ST_TIMEOUT 600)
  endif()
  set_tests_properties(${ST_NAME} PROPERTIES TIMEOUT ${ST_TIMEOUT})
endfunction()
