# The breakout self-test and its capture, offscreen at 480 x 270 in the plain build only (they read
# captured frames): from the void through the breakout cinematic, checked beat by beat, into the
# axe moment, parried, one try of the shared dissolve and the assemble transition in its three
# forms, with their pictures (about 2 minutes).
morvek_add_self_test(NAME SelfTest.Breakout RESULT BreakoutTest/results.txt MIN_PASSED 81 OFFSCREEN PLAIN_ONLY TIMEOUT 600
                     ARGS "?Scene=Void" -ResX=480 -ResY=270 -FixedFPS=30 -MorvekBreakoutTest
                     PICTURES BreakoutTest/01_sequence_00.8s.png BreakoutTest/12_sequence_09.1s.png BreakoutTest/14_cracking_eye_left.png
                              BreakoutTest/31_entry_outcome.png BreakoutTest/49_assemble_file_shards_most_locked.png
                     PICTURE_CHANGES BreakoutTest/14_cracking_eye_left.png BreakoutTest/16_cracking_eye_right.png)

# The capture at set times in the void: its two pictures, named by the scene and the times, then it
# quits with no result file of its own.
morvek_add_self_test(NAME Capture.BreakoutShotTimes RESULT BreakoutTest/02_Void_3.png OFFSCREEN PLAIN_ONLY TIMEOUT 300
                     ARGS "?Scene=Void" -ResX=480 -ResY=270 -MorvekBreakoutCapture -MorvekShotTimes=1.5,3
                     PICTURES BreakoutTest/01_Void_1_5.png BreakoutTest/02_Void_3.png)

# The ending test, offscreen at 480 x 270 in the plain build only (it reads captured frames): the
# won fight's false victory followed by the ending director's clock, then the credits walked
# through, cut into 3D and back, a word cut and the hand-over to the end card.
morvek_add_self_test(NAME SelfTest.Ending RESULT BreakoutTest/results.txt MIN_PASSED 33 OFFSCREEN PLAIN_ONLY TIMEOUT 600
                     ARGS "?Scene=Boss" -ResX=480 -ResY=270 -FixedFPS=30 -MorvekEndingTest -MorvekEndingNow
                     PICTURES BreakoutTest/03_ending_04.25s.png BreakoutTest/23_credits_2d.png BreakoutTest/24_credits_3d_boards.png
                              BreakoutTest/28_credits_word_pieces.png
                     PICTURE_CHANGES BreakoutTest/23_credits_2d.png BreakoutTest/24_credits_3d_boards.png)
