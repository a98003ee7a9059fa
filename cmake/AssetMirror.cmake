# The build tree's assets folder (out/<preset>/share/magbots), laid out as an installed copy. When the
# source tree's settings already carry this build's build type (cmake/BuildType.cmake) it is one link
# to the source tree's assets, as edited (the asset watcher of a development build follows it).
# Otherwise it is a folder whose every entry links to the source tree's assets, except
# Resources/SettingsData.json, written with this build's build type. Run at configure time and again
# by every build (the magbots_assets target), which follows files added or removed since.
#   cmake -DSOURCE=<source assets> -DDEST=<build tree assets> -DTYPE=release|development -P AssetMirror.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/BuildType.cmake")

# DEST/<each entry of SOURCE> links to it, but for the names in `keep`; entries of DEST that SOURCE no
# longer has (and that are not kept) go.
function(mirror_links source dest keep)
  if(IS_SYMLINK "${dest}" OR (EXISTS "${dest}" AND NOT IS_DIRECTORY "${dest}"))
    file(REMOVE "${dest}")  # an older build tree linked the whole folder
  endif()
  file(MAKE_DIRECTORY "${dest}")
  file(GLOB entries LIST_DIRECTORIES true RELATIVE "${source}" "${source}/*")
  file(GLOB present LIST_DIRECTORIES true RELATIVE "${dest}" "${dest}/*")
  foreach(name ${present})
    if(NOT name IN_LIST entries AND NOT name IN_LIST keep)
      file(REMOVE_RECURSE "${dest}/${name}")
    endif()
  endforeach()
  foreach(name ${entries})
    if(name IN_LIST keep)
      continue()
    endif()
    set(link "${dest}/${name}")
    if(IS_SYMLINK "${link}")
      file(READ_SYMLINK "${link}" target)
      if(target STREQUAL "${source}/${name}")
        continue()
      endif()
    endif()
    file(REMOVE_RECURSE "${link}")
    file(CREATE_LINK "${source}/${name}" "${link}" SYMBOLIC)
  endforeach()
endfunction()

foreach(var SOURCE DEST TYPE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "AssetMirror.cmake: -D${var}=... is missing")
  endif()
endforeach()
file(READ "${SOURCE}/Resources/SettingsData.json" settings)
if(settings MATCHES "\"buildType\"[ \t\r\n]*:[ \t\r\n]*\"([A-Za-z]*)\"" AND CMAKE_MATCH_1 STREQUAL TYPE)
  if(IS_SYMLINK "${DEST}")
    file(READ_SYMLINK "${DEST}" target)
    if(target STREQUAL SOURCE)
      return()
    endif()
  endif()
  file(REMOVE_RECURSE "${DEST}")  # links inside a mirror go, never what they point to
  cmake_path(GET DEST PARENT_PATH parent)
  file(MAKE_DIRECTORY "${parent}")  # a fresh build tree has no share/ yet
  file(CREATE_LINK "${SOURCE}" "${DEST}" SYMBOLIC)
  return()
endif()
mirror_links("${SOURCE}" "${DEST}" "Resources")
mirror_links("${SOURCE}/Resources" "${DEST}/Resources" "SettingsData.json")
magbots_write_settings("${SOURCE}/Resources/SettingsData.json" "${DEST}/Resources/SettingsData.json" "${TYPE}")
