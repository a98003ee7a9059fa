// Base of everything a weak handle can point at (game objects, transforms, components), and the
// process-wide slot table that makes those handles safe after their target dies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Index plus generation into the object table. {0, 0} is the null id.
struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
    explicit operator bool() const { return generation != 0; }
};

class Object;

namespace detail {
struct ObjectSlot {
    Object* object = nullptr;
    std::uint32_t generation = 1;  // never 0, so a live id is never the null id
};
// The slot table as Find reads it: the table's storage and length, republished by the table
// (Object.cpp) whenever it grows. Plain globals, so a lookup is a bounds check and two loads (handles
// are resolved millions of times a minute: contacts, Refs, sequences).
struct ObjectSlotView {
    const ObjectSlot* slots = nullptr;
    std::uint32_t count = 0;
};
extern constinit ObjectSlotView objectSlots;
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }

    // Looks an id up; null once the object was destroyed (its slot's generation moved on). The null
    // id never resolves: slot 0 is reserved and no slot's generation is 0.
    static Object* Find(ObjectId id) {
        const detail::ObjectSlotView& t = detail::objectSlots;
        if (id.index >= t.count) return nullptr;
        const detail::ObjectSlot& s = t.slots[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }
    // Objects destroyed so far in the process: while it stands still, whatever Find returned is still
    // what it would return (callers that look the same ids up around callbacks skip the repeats).
    static std::uint64_t destructions() { return destructions_; }

private:
    ObjectId id_;
    inline static std::uint64_t destructions_ = 0;
};

}  // namespace engine
