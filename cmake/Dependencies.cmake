# Imported targets for every library we build on (all from Debian 12 packages, see scripts/deps).
# The web build (emscripten) has its own: cmake/WebDependencies.cmake.
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/WebDependencies.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
# Sound on a device (engine/audio/sdl); without it the game builds and plays silently.
find_package(SDL2_mixer CONFIG QUIET)
find_package(OpenGL REQUIRED)

# Bullet's packaged CMake config uses broken relative paths; pkg-config is reliable.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
# libstb already holds the implementations: link it, never define STB_*_IMPLEMENTATION.
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

# Recast/Detour ship neither a CMake nor a pkg-config file.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd)
  find_library(${lib}_LIBRARY ${lib} REQUIRED)
  add_library(recast::${lib} UNKNOWN IMPORTED)
  set_target_properties(recast::${lib} PROPERTIES
    IMPORTED_LOCATION "${${lib}_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${RECAST_INCLUDE_DIR}")
endforeach()

if(MAGBOTS_TESTS)
  find_package(GTest REQUIRED)
endif()
if(MAGBOTS_BENCH)
  find_package(benchmark REQUIRED)
endif()
