# The scene order travelled twice: each scene's peak memory no higher in the second lap and within
# 10 % of the same scene started on its own (which the run measures first, one process a scene).
morvek_add_self_test(NAME SelfTest.TravelLap RESULT TravelLapTest/results.txt PASSED 28 PLAIN_ONLY TIMEOUT 600
                     ARGS "?Scene=Title" -MorvekTravelLapTest -TravelLapSeconds=5)
morvek_add_self_test(NAME SelfTest.TravelLap.Offscreen RESULT TravelLapTest/results.txt PASSED 28 OFFSCREEN TIMEOUT 900
                     ARGS "?Scene=Title" -MorvekTravelLapTest -TravelLapSeconds=3)
