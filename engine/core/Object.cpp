#include "engine/core/Object.h"

namespace engine {

constinit detail::ObjectSlotView detail::objectSlots{};

namespace {

using detail::ObjectSlot;

// Slot 0 is reserved so that a default ObjectId never resolves.
struct Table {
    std::vector<ObjectSlot> slots{ObjectSlot{}};
    std::vector<std::uint32_t> freeList;
};

// Never destroyed: objects held by other statics may die after every static of this file, and
// their handles must still resolve (to null) until the process ends.
Table& table() {
    static Table* const t = [] {
        auto* made = new Table;
        detail::objectSlots = {made->slots.data(), static_cast<std::uint32_t>(made->slots.size())};
        return made;
    }();
    return *t;
}

}  // namespace

Object::Object() {
    Table& t = table();
    std::uint32_t index;
    if (!t.freeList.empty()) {
        index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back(ObjectSlot{});
        detail::objectSlots = {t.slots.data(), static_cast<std::uint32_t>(t.slots.size())};
    }
    t.slots[index].object = this;
    id_ = {index, t.slots[index].generation};
}

Object::~Object() {
    ++destructions_;
    Table& t = table();
    ObjectSlot& s = t.slots[id_.index];
    s.object = nullptr;
    if (++s.generation == 0) s.generation = 1;
    t.freeList.push_back(id_.index);
}

}  // namespace engine
