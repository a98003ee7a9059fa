# Runs levelcheck with ARGS and checks its exit status (EXPECT_RC) and that every line of EXPECT_LINES
# (separated by "|") appears in its output.
#   cmake -DLEVELCHECK=... "-DARGS=a;b" -DEXPECT_RC=1 "-DEXPECT_LINES=x|y" -P levelcheck.cmake
string(REPLACE "|" ";" EXPECT_LINES "${EXPECT_LINES}")
execute_process(COMMAND ${LEVELCHECK} ${ARGS} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL EXPECT_RC)
  message(FATAL_ERROR "levelcheck ${ARGS}: exit ${rc}, expected ${EXPECT_RC}\n${out}${err}")
endif()
foreach(line IN LISTS EXPECT_LINES)
  string(FIND "${out}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "levelcheck ${ARGS}: missing line\n  ${line}\nin\n${out}${err}")
  endif()
endforeach()
message(STATUS "${out}")
