# The boss's 2D self-test and its screenshot run (the shared wrapper of SelfTestRun.cmake).

# Her sprite in the side view, its cut to 3D and back, B01's strike frames live, the player's feet
# far and near, and the sprite data checks of every attack row (a map line per row, a blow line
# per row with blows). About 45 s of game time, a few seconds of wall time: both builds run it whole.
morvek_add_self_test(NAME SelfTest.Boss2D RESULT Boss2DTest/results.txt MIN_PASSED 84 TIMEOUT 300
                     ARGS "?Scene=Boss" -MorvekBoss2DTest)

# The screenshot run, offscreen at 480 x 270 in the plain build only: her poses, every attack's
# strike pose, three attacks live, the cut half-way and the 3D view over the shoulder.
morvek_add_self_test(NAME SelfTest.Boss2DShots RESULT Boss2DShots/results.txt MIN_PASSED 3 OFFSCREEN PLAIN_ONLY TIMEOUT 600
                     ARGS "?Scene=Boss" -ResX=480 -ResY=270 -FixedFPS=30 -MorvekBoss2DShots
                     PICTURES Boss2DShots/00_base_idle.png Boss2DShots/zz_3d_over_shoulder.png
                     PICTURE_CHANGES Boss2DShots/00_base_idle.png Boss2DShots/zz_3d_over_shoulder.png)
