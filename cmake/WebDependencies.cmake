# Imported targets for the web build (emscripten). Same target names as cmake/Dependencies.cmake, so the
# modules link the same way:
#   SDL2, SDL2_mixer, Bullet  static libraries built by scripts/web-libs from Debian's source packages,
#                             found under MAGBOTS_WEB_PREFIX
#   glm, nlohmann-json, stb   the header-only Debian packages (only their own folders are put on the
#                             include path, never /usr/include as a whole); stb's implementations are
#                             compiled here, since the desktop links Debian's prebuilt libstb instead
#   Recast/Detour             none: the navigation module's web back end drives the npm library's
#                             WebAssembly build through the JavaScript bridge (engine/nav/web)
set(MAGBOTS_WEB_PREFIX "${CMAKE_SOURCE_DIR}/out/web-libs/prefix" CACHE PATH "scripts/web-libs' install folder")
list(PREPEND CMAKE_FIND_ROOT_PATH "${MAGBOTS_WEB_PREFIX}")
list(PREPEND CMAKE_PREFIX_PATH "${MAGBOTS_WEB_PREFIX}")

# The probe of emscripten's libc++: no <coroutine>, only <experimental/coroutine>.
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/cmake/web/include")

find_package(Threads REQUIRED)

# Host header-only packages, each through its own folder (scripts/deps installs them).
set(_host_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${_host_headers}")
foreach(dir glm nlohmann stb)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/deps")
  endif()
  if(NOT EXISTS "${_host_headers}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${_host_headers}/${dir}" SYMBOLIC)
  endif()
endforeach()
# The renderer loads GL entry points itself and takes only the types and constants of glcorearb.h
# (Debian's libgl-dev): that one file, so emscripten's own GL headers stay in use.
file(MAKE_DIRECTORY "${_host_headers}/GL")
if(NOT EXISTS "${_host_headers}/GL/glcorearb.h")
  file(CREATE_LINK "/usr/include/GL/glcorearb.h" "${_host_headers}/GL/glcorearb.h" SYMBOLIC)
endif()
add_library(glm::glm INTERFACE IMPORTED)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_host_headers}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_host_headers}")
add_library(magbots_web_stb STATIC "${CMAKE_SOURCE_DIR}/cmake/web/stb.c")
target_include_directories(magbots_web_stb SYSTEM PUBLIC "${_host_headers}/stb")
target_compile_options(magbots_web_stb PRIVATE -w)
add_library(PkgConfig::STB ALIAS magbots_web_stb)

# SDL2 and SDL2_mixer: their CMake configs name the static libraries SDL2::SDL2-static and
# SDL2_mixer::SDL2_mixer-static.
find_package(SDL2 CONFIG REQUIRED PATHS "${MAGBOTS_WEB_PREFIX}" NO_DEFAULT_PATH)
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 INTERFACE IMPORTED)
  set_target_properties(SDL2::SDL2 PROPERTIES INTERFACE_LINK_LIBRARIES SDL2::SDL2-static)
endif()
find_package(SDL2_mixer CONFIG REQUIRED PATHS "${MAGBOTS_WEB_PREFIX}" NO_DEFAULT_PATH)
if(NOT TARGET SDL2_mixer::SDL2_mixer)
  add_library(SDL2_mixer::SDL2_mixer INTERFACE IMPORTED)
  set_target_properties(SDL2_mixer::SDL2_mixer PROPERTIES INTERFACE_LINK_LIBRARIES SDL2_mixer::SDL2_mixer-static)
endif()

add_library(PkgConfig::BULLET INTERFACE IMPORTED)
set(_bullet_libs "")
foreach(lib BulletSoftBody BulletDynamics BulletCollision LinearMath)
  set(_path "${MAGBOTS_WEB_PREFIX}/lib/lib${lib}.a")
  if(NOT EXISTS "${_path}")
    message(FATAL_ERROR "${_path} is missing: run scripts/web-libs")
  endif()
  list(APPEND _bullet_libs "${_path}")
endforeach()
set_target_properties(PkgConfig::BULLET PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${MAGBOTS_WEB_PREFIX}/include/bullet"
  INTERFACE_LINK_LIBRARIES "${_bullet_libs}")

set(MAGBOTS_TESTS OFF CACHE BOOL "" FORCE)
set(MAGBOTS_BENCH OFF CACHE BOOL "" FORCE)

# Coroutines' symmetric transfer (an await_suspend that returns the next handle) compiles to tail calls,
# which WebAssembly has as a feature of its own (every current browser runs it).
add_compile_options(-mtail-call -Wno-deprecated-experimental-coroutine)
add_link_options(-mtail-call)
# The game catches exceptions (JSON and file errors among them): keep C++ exception handling.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
