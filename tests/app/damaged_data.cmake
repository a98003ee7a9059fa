# Damaged designer data end to end. A copy of the assets with one fault in each file the game reads
# (nesting 100,000 deep in Level 1, a fade of 1e30 s, weapon tuning `[]`, a power-up lasting 1e39 s,
# a Capacity gain of 1e30, a Time gain of -30, an opponent name of 100,000 characters, a key written
# twice): levelcheck refuses each with file, pointer and range; the game plays it to the end of an
# attempt on the shipped values, saying what it refused. Without any level template both programs
# stop with a message; a run of infinite seconds is refused.
#   cmake -DLEVELCHECK=... -DSIM=... -DMAGBOTS=... -DASSETS=... -DWORK=... -P damaged_data.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${ASSETS}/" DESTINATION "${WORK}/assets")
set(res "${WORK}/assets/Resources")

function(replace file from to)
  file(READ "${res}/${file}" text)
  string(FIND "${text}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file}: \"${from}\" not found (the shipped file changed?)")
  endif()
  string(REPLACE "${from}" "${to}" text "${text}")
  file(WRITE "${res}/${file}" "${text}")
endfunction()

string(REPEAT "[" 100000 open)
string(REPEAT "]" 100000 close)
replace("Levels/Level 1.json" "\"nodes\"" "\"seed\": ${open}${close}, \"nodes\"")
replace("SettingsData.json" "\"fadeTime\": 0.375" "\"fadeTime\": 1e30")
file(WRITE "${res}/SO_Weapon.json" "[]")
replace("SO_PowerUP.json" "\"shieldLength\": 6" "\"shieldLength\": 1e39, \"shieldPower\": 3")
replace("Shop/Capacity.json" "[1, 6]" "[1, 1e30]")
replace("Shop/Time.json" "[1, 10]" "[1, -30]")
string(REPEAT "N" 100000 long_name)
replace("Arena.json" "\"Alex\", \"Mia\"" "\"${long_name}\", \"Mia\"")

function(run)
  cmake_parse_arguments(R "" "RC;NAME" "COMMAND;LINES" ${ARGN})
  execute_process(COMMAND ${R_COMMAND} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
  if(NOT rc EQUAL R_RC)
    message(FATAL_ERROR "${R_NAME}: exit ${rc}, expected ${R_RC}\n${out}${err}")
  endif()
  foreach(line IN LISTS R_LINES)
    string(FIND "${out}${err}" "${line}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${R_NAME}: missing\n  ${line}\nin\n${out}${err}")
    endif()
  endforeach()
endfunction()

run(NAME "levelcheck" RC 1 COMMAND "${LEVELCHECK}" --assets "${WORK}/assets" LINES
    "Level 1.json: not valid JSON (arrays and objects nested more than 64 deep)"
    "SettingsData.json: /otherSettings/fadeTime: expected a number in 0..5 (seconds), got 1e+30"
    "SO_Weapon.json: expected an object, got []"
    "SO_PowerUP.json: /shieldLength: expected a number in 0..60 (seconds), got 1e+39"
    "Shop/Capacity.json: /gain/1: expected a gain in 0..500 (parts), got 1e+30"
    "Shop/Time.json: /gain/1: expected a gain in 0..600 (seconds), got -30"
    "Arena.json: /opponentNames/0: expected a string of 1..24 characters"
    "SO_PowerUP.json: /shieldPower: warning: the key appears twice")

# The bot plays one attempt to its end: Level 2 stands in for Level 1, the shop sells the shipped
# curves, the weapons hurt and the boot fades.
run(NAME "magbots-sim on damaged assets" RC 0
    COMMAND "${SIM}" --assets "${WORK}/assets" --levels 1 --attempts 1 --fps 20 --trace --data-dir "${WORK}/sim"
    LINES "playing \"Levels/Level 2\" instead of \"Levels/Level 1\""
          "the Capacity upgrade sells the shipped prices and gains"
          "the Time upgrade sells the shipped prices and gains"
          "SO_Weapon.json: expected an object, got [] (using the shipped value)"
          "fadeTime: expected a number in 0..5 (seconds), got 1e+30 (keeping 0.375)"
          "attempt=1 level=1 persona=skilled template=2 result=")

file(REMOVE_RECURSE "${res}/Levels")
file(MAKE_DIRECTORY "${res}/Levels")
run(NAME "magbots-sim without levels" RC 1 COMMAND "${SIM}" --assets "${WORK}/assets" --levels 1
    LINES "magbots-sim: no level template can be played: ")
run(NAME "magbots without levels" RC 1 COMMAND "${MAGBOTS}" --assets "${WORK}/assets" --headless --seconds 1
    LINES "magbots: no level template can be played: ")
run(NAME "--seconds inf" RC 2 COMMAND "${MAGBOTS}" --headless --seconds inf
    LINES "--seconds takes a number of seconds in 0..604800")
