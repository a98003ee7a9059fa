# `make package` (the `package` target of the release build): a Debian package of the install rules,
# its settings always of the release build type (cmake/PackageRelease.cmake).
# Runtime dependencies come from dpkg-shlibdeps on the installed programs (the Debian runtime
# libraries they link, never the -dev packages), plus what SDL opens at run time without linking:
# the GL and EGL libraries and Mesa's drivers.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME magbots)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Magbots developers")
set(CPACK_PACKAGE_CONTACT "Magbots developers <magbots@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-thumb 3D game: build a robot from parts with a magnet car, then fight")
# Lines of at most 80 columns, as Debian descriptions are shown.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "Drive a small magnet car over a level, pick up robot parts of eleven stages"
       "and deliver them to a hologram that becomes your robot, buy upgrades between"
       "attempts, then fight enemy robots in an arena."
       "Also installs magbots-sim (the game played headless by a bot), savetool and"
       "levelcheck.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The GL driver and SDL_mixer are opened at run time (dlopen), so shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, libgl1-mesa-dri, libsdl2-mixer-2.0-0")
# What ships to players carries the release build type, whichever build packs it.
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/PackageRelease.cmake")
include(CPack)
