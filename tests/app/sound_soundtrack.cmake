# Renders 20 s of a scripted session; the program fails on a clipped mix. The WAV must hold exactly
# 20 s of mono 16-bit samples at 22050 Hz after its 44-byte header, and the run must have started sounds.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(wav "${WORK}/soundtrack.wav")
execute_process(COMMAND "${SOUNDTRACK}" --assets "${ASSETS}" --level 9 --seconds 20 "${wav}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "soundtrack failed (${rc}): ${out}${err}")
endif()
file(SIZE "${wav}" size)
math(EXPR expected "44 + 20 * 22050 * 2")
if(NOT size EQUAL expected)
  message(FATAL_ERROR "soundtrack wrote ${size} bytes, expected ${expected}")
endif()
if(NOT out MATCHES "([1-9][0-9]*) sounds started")
  message(FATAL_ERROR "no sound was started: ${out}")
endif()
message(STATUS "${out}")
