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

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }

    // Looks an id up; null once the object was destroyed (its slot's generation moved on).
    static Object* Find(ObjectId id);
    // Objects destroyed so far in the process: while it stands still, whatever Find returned is still
    // what it would return (callers that look the same ids up around callbacks skip the repeats).
    static std::uint64_t destructions() { return destructions_; }

private:
    ObjectId id_;
    inline static std::uint64_t destructions_ = 0;
};

}  // namespace engine
