# CPack's pre-build script: a package ships to players, so its settings carry the release build type
# whatever build made it (no developer panel, no V key). CPack has installed the files into its staging
# folder, CPACK_TEMPORARY_DIRECTORY, and packs them after this script.
include("${CMAKE_CURRENT_LIST_DIR}/BuildType.cmake")
file(GLOB_RECURSE settings "${CPACK_TEMPORARY_DIRECTORY}/*SettingsData.json")
list(FILTER settings INCLUDE REGEX "/share/magbots/Resources/SettingsData\\.json$")
if(NOT settings)
  message(FATAL_ERROR "magbots package: no share/magbots/Resources/SettingsData.json under ${CPACK_TEMPORARY_DIRECTORY}")
endif()
foreach(file ${settings})
  magbots_write_settings("${file}" "${file}" release)
endforeach()
