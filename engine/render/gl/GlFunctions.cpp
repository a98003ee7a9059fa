/*
 * Fills the table by asking the platform loader for one name after another, stopping at the first
 * that comes back null.
 */
#include "engine/render/gl/GlFunctions.h"

namespace engine::gl {

bool GlFunctions::Load(GlLoader loader, std::string& error) {
    if (!loader) {
        error = "no OpenGL function loader was given";
        return false;
    }
#define MAGBOTS_GL_LOAD(type, name)                                                   \
    name = reinterpret_cast<type>(loader("gl" #name));                                \
    if (!name) {                                                                      \
        error = "the OpenGL function gl" #name " is missing";                         \
        return false;                                                                 \
    }
    // For the Clear entry the macro looks up "glClear"; pointers stored before a failed lookup
    // stay set.
    MAGBOTS_GL_FUNCTIONS(MAGBOTS_GL_LOAD)
#undef MAGBOTS_GL_LOAD
    return true;
}

}  // namespace engine::gl
