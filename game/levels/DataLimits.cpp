#include "game/levels/DataLimits.h"

#include "game/levels/FieldTable.h"

namespace game::limits {

std::string Describe(const Range& r) {
    return content::fieldtable::Range(r.min, r.max, r.unit);
}

std::string Expected(std::string_view what, const Range& r) {
    return std::string(what) + " in " + Describe(r);
}

}  // namespace game::limits
