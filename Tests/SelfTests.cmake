# The game's own self-tests: the real binary, headless and in fixed step, checked by its result file.

if(TARGET HalvishMorvek)
  # A scripted boss fight in the shipped boss scene, played by injected presses to the false victory.
  set(MORVEK_BOSS_FIGHT_SAVED ${CMAKE_CURRENT_BINARY_DIR}/BossFightScriptedSaved)
  add_test(NAME BossFightScripted
           COMMAND sh -c "rm -rf '${MORVEK_BOSS_FIGHT_SAVED}' && '$<TARGET_FILE:HalvishMorvek>' '?Scene=Boss' -NullRender -FixedFPS=60 -QuitAfter=300 -NoSound -MorvekBossFightScripted -SavedDir='${MORVEK_BOSS_FIGHT_SAVED}' && cat '${MORVEK_BOSS_FIGHT_SAVED}/SelfTests/BossFightScripted.txt' && grep -q '^PASS' '${MORVEK_BOSS_FIGHT_SAVED}/SelfTests/BossFightScripted.txt'")
  set_tests_properties(BossFightScripted PROPERTIES TIMEOUT 600)
endif()
