# The auto test and the audio self-test (the shared wrapper of SelfTestRun.cmake).

# Sixteen scripted steps of movement, the Cut, defence, health, the super move and the player's
# sounds in the gray-box room: about 40 s of game time and a few seconds of wall time, so the
# sanitizer build runs it whole.
morvek_add_self_test(NAME SelfTest.Auto RESULT AutoTest/results.txt MIN_PASSED 67 TIMEOUT 300
                     ARGS "?Graybox" -MorvekAutoTest)
# The same run offscreen at 480 x 270 (the first size and step on the command line win), plain build
# only: its seven pictures must be written and show the room, and the Cut must change the view.
set(MORVEK_AUTO_SHOTS 01_side2d 02_cut_midway 03_first_person_3d 04_over_shoulder_3d 05_back_to_side2d 06_super_2d
    07_wall_slide)
set(SHOT_FILES)
foreach(S ${MORVEK_AUTO_SHOTS})
  list(APPEND SHOT_FILES AutoTest/${S}.png)
endforeach()
morvek_add_self_test(NAME SelfTest.AutoShots RESULT AutoTest/results.txt MIN_PASSED 67 OFFSCREEN TIMEOUT 600
                     PICTURES ${SHOT_FILES} PICTURE_CHANGES AutoTest/01_side2d.png AutoTest/03_first_person_3d.png
                     ARGS "?Graybox" -MorvekAutoTest -ResX=480 -ResY=270 -FixedFPS=30)

# The cases without a scene, then the void's dining tune (29 lines) or the break-apart's music and
# sounds (31 lines); a few seconds of game time each, whole in both builds.
morvek_add_self_test(NAME SelfTest.AudioVoid RESULT AudioTest/results.txt MIN_PASSED 29 TIMEOUT 300
                     ARGS "?Scene=Void" -MorvekAudioTest)
morvek_add_self_test(NAME SelfTest.AudioBreakout RESULT AudioTest/results.txt MIN_PASSED 31 TIMEOUT 300
                     EXPECT_MATCH AudioTest/results.txt "^PASS: every version of the break-apart's music is imported$" 1
                     ARGS "?Scene=Breakout" -MorvekAudioTest)
