# magbots-sim where no save reaches the disk: a folder stands where the save's temporary file goes,
# so every save fails. The run still plays, says the progress was not saved, exits 1, and the save
# that was there stays byte for byte as it was.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${SAVETOOL}" write "${WORK}/save.data" level=0 money=350 attemp=2 tutorial=3 tutorial2=1
                        privacyPolicyAccepted=true
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "savetool write exited with ${rc}")
endif()
file(READ "${WORK}/save.data" before HEX)
file(MAKE_DIRECTORY "${WORK}/save.data.tmp/blocker")
execute_process(COMMAND "${SIM}" --levels 1 --attempts 1 --seed 7 --data-dir "${WORK}"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "magbots-sim exited with ${rc}, expected 1:\n${out}\n${err}")
endif()
if(NOT out MATCHES "attempt=1 level=1 ")
  message(FATAL_ERROR "the attempt was not played:\n${out}\n${err}")
endif()
if(NOT err MATCHES "progress not saved: [0-9]+ saves failed, the last: cannot create [^\n]*save.data.tmp")
  message(FATAL_ERROR "no word of the lost progress:\n${err}")
endif()
file(READ "${WORK}/save.data" after HEX)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the last good save changed")
endif()
if(EXISTS "${WORK}/save.data.bak.tmp")
  message(FATAL_ERROR "a temporary backup was left behind")
endif()
