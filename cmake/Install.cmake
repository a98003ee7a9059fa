# Installed layout, the generated build info, and the build tree's mirror of the installed layout.
#
#   P/bin/{magbots,magbots-sim,savetool,levelcheck}   the programs
#   P/share/magbots/                                  assets/ (Resources, fonts, sprites)
#   P/share/applications/magbots.desktop              desktop entry
#   P/share/icons/hicolor/<n>x<n>/apps/magbots.png    icon
#   P/share/doc/magbots/{copyright,LICENSE-LeagueSpartan.txt}
#
# A program finds its assets at <its folder>/MAGBOTS_ASSETS_FROM_PROGRAM (or --assets). The build tree
# holds the same layout from its program folders (out/<preset>/share/magbots, whose entries link to the
# source tree's assets), so programs run from the build tree find them by the same rule, and an
# installed copy never reaches back to the machine that built it. The settings in both carry the
# build's build type (MAGBOTS_BUILD_TYPE, cmake/BuildType.cmake); a package always carries release.
include(GNUInstallDirs)

set(MAGBOTS_DATA_DESTINATION "${CMAKE_INSTALL_DATADIR}/magbots")
file(RELATIVE_PATH MAGBOTS_ASSETS_FROM_PROGRAM "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${MAGBOTS_DATA_DESTINATION}")

set(MAGBOTS_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_CURRENT_LIST_DIR}/BuildInfo.h.in" "${MAGBOTS_GENERATED_DIR}/magbots/BuildInfo.h" @ONLY)
add_library(magbots_buildinfo INTERFACE)
target_include_directories(magbots_buildinfo INTERFACE "${MAGBOTS_GENERATED_DIR}")

# The build type this build's settings carry (cmake/BuildType.cmake): release or development.
include("${CMAKE_CURRENT_LIST_DIR}/BuildType.cmake")
set(MAGBOTS_BUILD_TYPE "" CACHE STRING
    "Build type of the shipped settings: release (no developer tools) or development; empty: development for Debug, else release")
set_property(CACHE MAGBOTS_BUILD_TYPE PROPERTY STRINGS "" release development)
magbots_resolve_build_type(MAGBOTS_SETTINGS_BUILD_TYPE)
message(STATUS "Magbots: settings build type ${MAGBOTS_SETTINGS_BUILD_TYPE}")

# Programs are built into out/<preset>/app/ (bench/ and the like sit at the same depth). Their assets
# folder is the source tree's, or a mirror of it with this build's settings (cmake/AssetMirror.cmake),
# refreshed at configure time and by every build.
cmake_path(ABSOLUTE_PATH MAGBOTS_ASSETS_FROM_PROGRAM BASE_DIRECTORY "${CMAKE_BINARY_DIR}/app" NORMALIZE
           OUTPUT_VARIABLE MAGBOTS_BUILD_TREE_ASSETS)
set(_magbots_mirror -DSOURCE=${CMAKE_SOURCE_DIR}/assets -DDEST=${MAGBOTS_BUILD_TREE_ASSETS}
                    -DTYPE=${MAGBOTS_SETTINGS_BUILD_TYPE} -P "${CMAKE_CURRENT_LIST_DIR}/AssetMirror.cmake")
execute_process(COMMAND "${CMAKE_COMMAND}" ${_magbots_mirror} RESULT_VARIABLE _magbots_mirror_rc)
if(NOT _magbots_mirror_rc EQUAL 0)
  message(FATAL_ERROR "Magbots: could not lay out the build tree's assets in ${MAGBOTS_BUILD_TREE_ASSETS}")
endif()
add_custom_target(magbots_assets ALL COMMAND "${CMAKE_COMMAND}" ${_magbots_mirror} VERBATIM)

# install(TARGETS) for each named program that this build defines (others may not exist yet).
function(magbots_install_programs)
  foreach(program ${ARGN})
    if(TARGET ${program})
      install(TARGETS ${program} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
    endif()
  endforeach()
endfunction()

# The settings are installed as this build's mirror wrote them, with its build type.
install(DIRECTORY "${CMAKE_SOURCE_DIR}/assets/" DESTINATION "${MAGBOTS_DATA_DESTINATION}"
        PATTERN "SettingsData.json" EXCLUDE)
install(FILES "${MAGBOTS_BUILD_TREE_ASSETS}/Resources/SettingsData.json" DESTINATION "${MAGBOTS_DATA_DESTINATION}/Resources")
install(FILES "${CMAKE_SOURCE_DIR}/scripts/package/magbots.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
foreach(size 48 256)
  install(FILES "${CMAKE_SOURCE_DIR}/scripts/package/magbots-${size}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps" RENAME magbots.png)
endforeach()
install(FILES "${CMAKE_SOURCE_DIR}/scripts/package/copyright" "${CMAKE_SOURCE_DIR}/assets/fonts/LICENSE-LeagueSpartan.txt"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/magbots")

# A CTest that installs this build into a temporary prefix, copies the prefix elsewhere, removes the
# original, and runs the installed programs from the copy (cmake/InstallTest.cmake).
function(magbots_install_test)
  set(programs "")
  foreach(program magbots magbots-sim savetool levelcheck)
    if(TARGET ${program})
      list(APPEND programs ${program})
    endif()
  endforeach()
  string(REPLACE ";" "," programs "${programs}")
  set(sim_in_build_tree "")
  if(TARGET magbots-sim)
    list(APPEND sim_in_build_tree -DBUILD_SIM=$<TARGET_FILE:magbots-sim>)
  endif()
  if(TARGET levelcheck)
    list(APPEND sim_in_build_tree -DBUILD_LEVELCHECK=$<TARGET_FILE:levelcheck>)
  endif()
  add_test(NAME install_runs_from_a_moved_prefix
           COMMAND "${CMAKE_COMMAND}" -DBUILD_DIR=${CMAKE_BINARY_DIR} -DWORK=${CMAKE_BINARY_DIR}/install-test
                   -DPROGRAMS=${programs} -DVERSION=${PROJECT_VERSION} -DCONFIG=$<CONFIG>
                   -DSOURCE_ASSETS=${CMAKE_SOURCE_DIR}/assets -DBUILD_TYPE=${MAGBOTS_SETTINGS_BUILD_TYPE}
                   ${sim_in_build_tree}
                   -P "${CMAKE_SOURCE_DIR}/cmake/InstallTest.cmake")
  set_tests_properties(install_runs_from_a_moved_prefix PROPERTIES TIMEOUT 300 ENVIRONMENT "SDL_VIDEODRIVER=offscreen")
endfunction()
