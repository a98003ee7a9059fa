# Installs the build into a temporary prefix, copies the prefix elsewhere and removes the original,
# then runs the installed programs from the copy: they must find their assets beside themselves, and a
# damaged or missing assets folder must stop the game with one message naming it and exit 1.
# The installed settings carry the build's build type; the package built from the same tree carries
# release, and the game it holds shows no developer button.
#   cmake -DBUILD_DIR=... -DWORK=... -DPROGRAMS=magbots,magbots-sim -DVERSION=1.0.0 -DSOURCE_ASSETS=...
#         -DBUILD_TYPE=release|development [-DBUILD_SIM=<the build tree's magbots-sim>]
#         [-DBUILD_LEVELCHECK=<its levelcheck>] [-DCONFIG=...] -P InstallTest.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" PROGRAMS "${PROGRAMS}")
file(REMOVE_RECURSE "${WORK}")
set(prefix "${WORK}/prefix")
set(moved "${WORK}/elsewhere/magbots")

function(fail message)
  message(FATAL_ERROR "install test: ${message}")
endfunction()

set(config_args "")
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" ${config_args}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("cmake --install failed (${rc}):\n${out}${err}")
endif()

set(expected share/magbots/Resources/SettingsData.json share/magbots/fonts/LeagueSpartan-Black.otf
             share/applications/magbots.desktop share/icons/hicolor/256x256/apps/magbots.png
             share/icons/hicolor/48x48/apps/magbots.png share/doc/magbots/copyright
             share/doc/magbots/LICENSE-LeagueSpartan.txt)
foreach(program ${PROGRAMS})
  list(APPEND expected bin/${program})
endforeach()
foreach(file ${expected})
  if(NOT EXISTS "${prefix}/${file}")
    fail("${file} was not installed")
  endif()
endforeach()

# The settings' build type, from a settings file.
function(settings_build_type file out_var)
  file(READ "${file}" text)
  if(NOT text MATCHES "\"buildType\"[ \t\r\n]*:[ \t\r\n]*\"([A-Za-z]*)\"")
    fail("${file} has no buildType")
  endif()
  set(${out_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
settings_build_type("${prefix}/share/magbots/Resources/SettingsData.json" installed_type)
if(NOT installed_type STREQUAL BUILD_TYPE)
  fail("the installed settings say buildType ${installed_type}, this build is ${BUILD_TYPE}")
endif()

# Somewhere else entirely, with the original prefix gone.
file(MAKE_DIRECTORY "${moved}")
file(COPY "${prefix}/" DESTINATION "${moved}" USE_SOURCE_PERMISSIONS)
file(REMOVE_RECURSE "${prefix}")

function(run name expect_rc)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
  set(run_out "${out}" PARENT_SCOPE)
  set(run_err "${err}" PARENT_SCOPE)
  if(NOT "${rc}" STREQUAL "${expect_rc}")
    string(SUBSTRING "${err}" 0 3000 err_head)
    fail("${name}: exit ${rc}, expected ${expect_rc}\n--- stdout\n${out}\n--- stderr\n${err_head}")
  endif()
endfunction()

if("magbots" IN_LIST PROGRAMS)
  run("magbots --version" 0 "${moved}/bin/magbots" --version)
  string(FIND "${run_out}" "magbots ${VERSION}" at)
  if(at EQUAL -1)
    fail("magbots --version printed \"${run_out}\", expected the version ${VERSION}")
  endif()
  run("installed magbots --headless" 0 "${moved}/bin/magbots" --headless --seconds 2 --trace --data-dir "${WORK}/data")
  if(NOT run_out MATCHES "scene 1 at")
    fail("the installed game never reached its game scene:\n${run_out}\n${run_err}")
  endif()
  if(NOT run_out MATCHES "menu buttons:([^\n]*)")
    fail("the installed game never showed its menu:\n${run_out}")
  endif()
  set(buttons "${CMAKE_MATCH_1}")
  if(NOT buttons MATCHES " Settings")
    fail("the installed game's menu lacks its settings button: \"${buttons}\"")
  endif()
  if(BUILD_TYPE STREQUAL "development" AND NOT buttons MATCHES " Dev( |$)")
    fail("the installed development build's menu has no developer button: \"${buttons}\"")
  elseif(BUILD_TYPE STREQUAL "release" AND buttons MATCHES " Dev( |$)")
    fail("the installed release build's menu shows the developer button: \"${buttons}\"")
  endif()
  # Every asset the installed game finds missing must be missing from the source tree too (files
  # other engineers have not written yet), never one the install left out.
  string(REGEX MATCHALL "share/magbots/[^\n]*: missing or unreadable" missing "${run_err}")
  foreach(line ${missing})
    string(REGEX REPLACE "^share/magbots/(.*): missing or unreadable$" "\\1" file "${line}")
    if(EXISTS "${SOURCE_ASSETS}/${file}")
      fail("the install left out ${file}:\n${run_err}")
    endif()
  endforeach()
endif()
if("magbots-sim" IN_LIST PROGRAMS)
  # The simulator plays a level; how it ends is the game's business (its own test checks that), so the
  # installed copy must end exactly as the build tree's does with the same seed.
  execute_process(COMMAND "${BUILD_SIM}" --levels 1 --data-dir "${WORK}/sim-data-build"
                  RESULT_VARIABLE build_rc OUTPUT_QUIET ERROR_QUIET TIMEOUT 240)
  if(NOT build_rc MATCHES "^[01]$")
    fail("magbots-sim --levels 1 in the build tree ends with ${build_rc}")
  endif()
  run("installed magbots-sim --levels 1" "${build_rc}" "${moved}/bin/magbots-sim" --levels 1 --data-dir "${WORK}/sim-data")
  if(NOT run_out MATCHES "attempt=1 level=1")
    fail("the installed magbots-sim played no attempt:\n${run_out}\n${run_err}")
  endif()
endif()

if("levelcheck" IN_LIST PROGRAMS)
  # The installed checker reads the installed assets and judges them as the build tree's judges the
  # source tree's.
  execute_process(COMMAND "${BUILD_LEVELCHECK}" RESULT_VARIABLE build_rc OUTPUT_QUIET ERROR_QUIET TIMEOUT 240)
  run("installed levelcheck" "${build_rc}" "${moved}/bin/levelcheck")
endif()

if("magbots" IN_LIST PROGRAMS)
  # Damaged: the settings asset gone. One message naming the folder, exit 1, never the source tree.
  file(RENAME "${moved}/share/magbots/Resources/SettingsData.json" "${WORK}/SettingsData.json")
  run("magbots with a damaged assets folder" 1 "${moved}/bin/magbots" --headless --seconds 1 --data-dir "${WORK}/data")
  string(FIND "${run_err}" "${moved}/share/magbots" at)
  string(FIND "${run_err}" "SettingsData.json" what)
  if(at EQUAL -1 OR what EQUAL -1)
    fail("the damaged assets message does not say where it looked and what is wrong:\n${run_err}")
  endif()
  # Missing altogether: the same, and --assets still reaches a good folder.
  file(RENAME "${moved}/share/magbots" "${WORK}/assets-aside")
  run("magbots without an assets folder" 1 "${moved}/bin/magbots" --headless --seconds 1 --data-dir "${WORK}/data")
  string(FIND "${run_err}" "${moved}/share/magbots" at)
  if(at EQUAL -1)
    fail("the missing assets message does not say where it looked:\n${run_err}")
  endif()
  file(RENAME "${WORK}/SettingsData.json" "${WORK}/assets-aside/Resources/SettingsData.json")
  run("magbots --assets" 0 "${moved}/bin/magbots" --headless --seconds 1 --assets "${WORK}/assets-aside" --data-dir "${WORK}/data")
endif()
# The package (cpack, as `make package` runs it): its settings say release whatever this build is, and
# the game unpacked from it shows no developer button.
if("magbots" IN_LIST PROGRAMS)
  set(packages "${WORK}/package")
  set(cpack_config "")
  if(CONFIG)
    set(cpack_config -C "${CONFIG}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E chdir "${BUILD_DIR}" "${CMAKE_CPACK_COMMAND}" -G DEB -B "${packages}" ${cpack_config}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
  if(NOT rc EQUAL 0)
    fail("cpack failed (${rc}):\n${out}${err}")
  endif()
  file(GLOB debs "${packages}/*.deb")
  list(LENGTH debs count)
  if(NOT count EQUAL 1)
    fail("cpack made ${count} packages in ${packages}, expected one")
  endif()
  set(unpacked "${WORK}/unpacked")
  run("dpkg-deb -x" 0 dpkg-deb -x "${debs}" "${unpacked}")
  settings_build_type("${unpacked}/usr/share/magbots/Resources/SettingsData.json" packaged_type)
  if(NOT packaged_type STREQUAL "release")
    fail("the package's settings say buildType ${packaged_type}, expected release")
  endif()
  run("packaged magbots --headless" 0 "${unpacked}/usr/bin/magbots" --headless --seconds 2 --trace --data-dir "${WORK}/package-data")
  if(NOT run_out MATCHES "menu buttons:([^\n]*)")
    fail("the packaged game never showed its menu:\n${run_out}\n${run_err}")
  endif()
  set(buttons "${CMAKE_MATCH_1}")
  if(NOT buttons MATCHES " Settings" OR buttons MATCHES " Dev( |$)")
    fail("the packaged game's menu shows \"${buttons}\", expected its settings button and no developer button")
  endif()
endif()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "install test: ${PROGRAMS} run from ${moved}")
