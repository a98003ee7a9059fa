// Counts global operator new calls in a scope, for tests that check steady frames do not allocate.
// Link the object library `magbots_allocation_counter` (it replaces operator new/delete once per binary).
#pragma once

namespace testsupport {

class CountAllocations {
public:
    CountAllocations();  // starts counting from zero
    ~CountAllocations();
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;
    long count() const;
};

}  // namespace testsupport
