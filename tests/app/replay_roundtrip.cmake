# Record and replay, end to end: magbots-sim records the bot's run over two levels; magbots replays it
# headless. The game trace (scene activations, panel switches), the game's log and the final save must
# be identical byte for byte. Then the refusals: a replay into a folder whose save is not the recorded
# start, a truncated recording, a recording with one byte changed, and other assets each exit 1 with a
# message that says so.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(rec "${WORK}/run.rec")

execute_process(COMMAND "${SIM}" --levels 2 --attempts 3 --seed 7 --record "${rec}" --data-dir "${WORK}/recorded" --trace
                OUTPUT_VARIABLE sim_out ERROR_VARIABLE sim_err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "magbots-sim --record exited with ${rc}:\n${sim_out}\n${sim_err}")
endif()
if(NOT sim_out MATCHES "level=2 ")
  message(FATAL_ERROR "the recorded run did not reach level 2:\n${sim_out}")
endif()

execute_process(COMMAND "${MAGBOTS}" --headless --trace --replay "${rec}" --data-dir "${WORK}/replayed"
                OUTPUT_VARIABLE rep_out ERROR_VARIABLE rep_err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "magbots --replay exited with ${rc}:\n${rep_err}")
endif()

# The same lines in both runs: the game trace (the simulator prints it among the bot's lines on
# stderr; magbots on stdout) and the log lines (a bake's wall-clock milliseconds masked).
function(lines_of text regex out)
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" all "${text}")
  set(kept "")
  foreach(line IN LISTS all)
    if(line MATCHES "${regex}")
      string(REGEX REPLACE " in [0-9.]+ ms" " in ? ms" line "${line}")
      string(APPEND kept "${line}\n")
    endif()
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()
lines_of("${sim_err}" "^(scene|panel) " sim_trace)
lines_of("${rep_out}" "^(scene|panel) " rep_trace)
if(NOT sim_trace STREQUAL rep_trace OR sim_trace STREQUAL "")
  file(WRITE "${WORK}/recorded.trace" "${sim_trace}")
  file(WRITE "${WORK}/replayed.trace" "${rep_trace}")
  message(FATAL_ERROR "the replay's trace differs from the recording's: see ${WORK}/recorded.trace and replayed.trace")
endif()
if(NOT rep_trace MATCHES "panel win on\n.*panel win on")
  message(FATAL_ERROR "the trace shows no two won levels:\n${rep_trace}")
endif()
lines_of("${sim_err}" "^\\[(info|warning|error)\\] " sim_log)
lines_of("${rep_err}" "^\\[(info|warning|error)\\] " rep_log)
if(NOT sim_log STREQUAL rep_log)
  file(WRITE "${WORK}/recorded.log" "${sim_log}")
  file(WRITE "${WORK}/replayed.log" "${rep_log}")
  message(FATAL_ERROR "the replay's log differs from the recording's: see ${WORK}/recorded.log and replayed.log")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/recorded/save.data" "${WORK}/replayed/save.data"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the replay's final save differs from the recorded run's")
endif()

# expect_refused(NAME MESSAGE-REGEX ARGS...): magbots exits 1 and says why.
function(expect_refused name regex)
  execute_process(COMMAND "${MAGBOTS}" --headless ${ARGN} OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 1 OR NOT err MATCHES "${regex}")
    message(FATAL_ERROR "${name}: expected exit 1 and \"${regex}\", got ${rc}:\n${err}")
  endif()
endfunction()

# The replayed folder now holds the end save, not the recorded start.
expect_refused("other start save" "save.data differs from the recording's start" --replay "${rec}" --data-dir "${WORK}/replayed")

file(READ "${rec}" hex HEX)
string(LENGTH "${hex}" n)
math(EXPR half "${n} / 4 * 2")
string(SUBSTRING "${hex}" 0 ${half} cut)
# file(WRITE) writes text only: the changed copies go back to bytes through `xxd -r -p`.
find_program(XXD xxd)
if(XXD)
  file(WRITE "${WORK}/cut.hex" "${cut}")
  execute_process(COMMAND "${XXD}" -r -p "${WORK}/cut.hex" "${WORK}/truncated.rec")
  expect_refused("truncated" "recording truncated" --replay "${WORK}/truncated.rec")
  # One byte of a pointer position changed near the middle: well formed, caught by the checksum.
  math(EXPR at "${n} / 4 * 2 + 1")
  string(SUBSTRING "${hex}" 0 ${at} head)
  math(EXPR rest "${at} + 1")
  string(SUBSTRING "${hex}" ${rest} -1 tail)
  string(SUBSTRING "${hex}" ${at} 1 digit)
  if(digit STREQUAL "0")
    set(other "1")
  else()
    set(other "0")
  endif()
  file(WRITE "${WORK}/flipped.hex" "${head}${other}${tail}")
  execute_process(COMMAND "${XXD}" -r -p "${WORK}/flipped.hex" "${WORK}/flipped.rec")
  expect_refused("changed byte" "recording damaged" --replay "${WORK}/flipped.rec")
else()
  message(STATUS "xxd not found: truncated and changed recordings not checked here (recording_tests check them)")
endif()

# Other assets: a copy with one shop curve touched.
file(COPY "${ASSETS}/" DESTINATION "${WORK}/assets")
file(APPEND "${WORK}/assets/Resources/Shop/Time.json" "\n")
expect_refused("other assets" "recorded with other assets" --replay "${rec}" --assets "${WORK}/assets")
