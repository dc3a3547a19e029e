# The dream's walking bot and its shots tour (?Scene=Dream).

# The bot plays the level to the mirror: about 80 s of game time, a few seconds of wall time, so the
# sanitizer build runs it whole as well.
morvek_add_self_test(NAME SelfTest.Dream RESULT DreamTest/dream_results.txt MIN_PASSED 19 TIMEOUT 300
                     ARGS "?Scene=Dream" -MorvekDreamTest)

# The tour: nine places, each in 2D and in 3D, and the camp mid-cut; offscreen at 480 x 270 and 30
# frames a second (the first rate on the command line wins), plain build only. Each 3D picture must
# differ from its 2D one.
set(SHOT_FILES DreamShots/cut_mid_camp.png)
set(SHOT_PAIRS)
foreach(P 00_camp 01_waterfall 02_sandbar 03_sandbar_parry 04_boulder 05_walljump 06_greenpath 07_greenpath_rock 08_mirror)
  list(APPEND SHOT_FILES DreamShots/${P}_2d.png DreamShots/${P}_3d.png)
  list(APPEND SHOT_PAIRS DreamShots/${P}_2d.png DreamShots/${P}_3d.png)
endforeach()
morvek_add_self_test(NAME SelfTest.DreamShots RESULT DreamShots/08_mirror_3d.png OFFSCREEN TIMEOUT 900
                     PICTURES ${SHOT_FILES} PICTURE_CHANGES ${SHOT_PAIRS}
                     ARGS "?Scene=Dream" -MorvekDreamShots -ResX=480 -ResY=270 -FixedFPS=30)

# The ground bands: their data and card, the five reference renders (reviewed files of the source
# tree, SourceAssets/Dream/GroundBandsRef, painted by Tools/scripts/ground_bands.py only when asked;
# each must match pixel for pixel), the verifier's pictures, and three short runs that scroll the
# camera; about 13 s of game time, a few seconds of wall time, so the sanitizer build runs it whole
# as well. 19 checks, the timed one not counted.
morvek_add_self_test(NAME SelfTest.DreamBands RESULT DreamBands/results.txt PASSED 18 TIMEOUT 300
                     TIMED_CHECKS "drawing the bands' picture again is cheap"
                     EXPECT_MATCH DreamBands/results.txt "^PASS .* pixel for pixel" 5
                     ARGS "?Scene=Dream" -MorvekDreamBandsTest)
# The model checks the game's verifier pictures of that run too: all bands and band by band.
if(TARGET HalvishMorvek AND NOT MORVEK_SANITIZE)
  add_test(NAME SelfTest.DreamBandsVerify
           COMMAND python3 ${MORVEK_ROOT}/Tools/scripts/ground_bands.py verify --content ${CMAKE_BINARY_DIR}/Content
                   ${CMAKE_CURRENT_BINARY_DIR}/SelfTest_DreamBands/DreamBands)
  set_tests_properties(SelfTest.DreamBands PROPERTIES FIXTURES_SETUP DreamBandsPictures)
  set_tests_properties(SelfTest.DreamBandsVerify PROPERTIES FIXTURES_REQUIRED DreamBandsPictures TIMEOUT 120)
endif()
