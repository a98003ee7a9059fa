# The build type the shipped settings carry (Resources/SettingsData.json, /releaseSettings/buildType):
# "development" keeps the developer tools (the DEV button and panel, the V key), "release" removes
# them. The source tree's settings stay as designers edit them; every copy a program reads is written
# from them by magbots_write_settings with the build type of that copy:
#   - the build tree's assets (out/<preset>/share/magbots, cmake/AssetMirror.cmake): the configured type;
#   - an installed copy (cmake --install): the configured type;
#   - a package (cpack, cmake/PackageRelease.cmake): always release.
# Usable with include() and in script mode (-P).

# Writes OUT: the settings IN with their build type set to TYPE (release or development). Leaves OUT
# untouched when it already says the same, so nothing that depends on it is rebuilt for nothing.
function(magbots_write_settings in out type)
  if(NOT type MATCHES "^(release|development)$")
    message(FATAL_ERROR "magbots: build type \"${type}\": expected release or development")
  endif()
  file(READ "${in}" text)
  set(field "\"buildType\"[ \t\r\n]*:[ \t\r\n]*\"[A-Za-z]*\"")
  string(REGEX MATCHALL "${field}" found "${text}")
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "magbots: ${in}: expected one \"buildType\" field, found ${count}")
  endif()
  string(REGEX REPLACE "${field}" "\"buildType\": \"${type}\"" text "${text}")
  if(EXISTS "${out}")
    file(READ "${out}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${out}" "${text}")
endfunction()

# The build type of a configured build: MAGBOTS_BUILD_TYPE when given, else development for a Debug
# build and release for any other (RelWithDebInfo, Release, MinSizeRel, none).
function(magbots_resolve_build_type out_var)
  set(type "${MAGBOTS_BUILD_TYPE}")
  if(type STREQUAL "")
    if(CMAKE_BUILD_TYPE STREQUAL "Debug")
      set(type development)
    else()
      set(type release)
    endif()
  elseif(NOT type MATCHES "^(release|development)$")
    message(FATAL_ERROR "MAGBOTS_BUILD_TYPE=${type}: expected release, development or empty")
  endif()
  set(${out_var} "${type}" PARENT_SCOPE)
endfunction()
