# Skill decides the arena: on one fixed seed, level 3 (three enemies) is won on its first attempt by the
# skilled bot and lost by the idle player, who builds a robot just as complete but never touches the
# stick in the arena. Both play from the same save through the touch input; their lines name them.
foreach(persona skilled idle-arena)
  file(REMOVE_RECURSE "${WORK}/${persona}")
  file(MAKE_DIRECTORY "${WORK}/${persona}")
  execute_process(COMMAND "${SIM}" --persona ${persona} --from-level 3 --levels 1 --attempts 1 --seed 1
                          --data-dir "${WORK}/${persona}"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "magbots-sim --persona ${persona} exited with ${rc}:\n${out}\n${err}")
  endif()
  if(NOT out MATCHES "attempt=1 level=3 persona=${persona} template=3 result=(won|lost) delivered=([0-9]+)/([0-9]+) [^\n]* fight_s=([0-9.]+)")
    message(FATAL_ERROR "no first attempt of level 3 for ${persona}:\n${out}")
  endif()
  set(result_${persona} ${CMAKE_MATCH_1})
  set(delivered_${persona} ${CMAKE_MATCH_2})
  set(needed ${CMAKE_MATCH_3})
  set(fight_${persona} ${CMAKE_MATCH_4})
endforeach()
if(NOT result_skilled STREQUAL "won")
  message(FATAL_ERROR "the skilled bot lost the first attempt of level 3 (fight ${fight_skilled} s)")
endif()
if(NOT result_idle-arena STREQUAL "lost")
  message(FATAL_ERROR "the idle player won the first attempt of level 3 without touching the stick (fight ${fight_idle-arena} s)")
endif()
# The idle player's loss is the arena's doing: its robot was complete.
if(delivered_idle-arena LESS needed)
  message(FATAL_ERROR "the idle player delivered only ${delivered_idle-arena} of ${needed} parts: the build phase, not the arena, decided")
endif()
