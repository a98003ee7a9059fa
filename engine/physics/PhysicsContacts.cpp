// Trigger contacts: read from Bullet's manifolds after the step, diffed against the previous step,
// delivered to components after the step (never from inside Bullet).
#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

namespace {

std::uint64_t PairKey(int a, int b) {
    const auto lo = static_cast<std::uint32_t>(std::min(a, b));
    const auto hi = static_cast<std::uint32_t>(std::max(a, b));
    return (std::uint64_t(lo) << 32) | hi;
}
int Low(std::uint64_t key) {
    return static_cast<int>(key >> 32);
}
int High(std::uint64_t key) {
    return static_cast<int>(key & 0xFFFFFFFFu);
}

Collider* FindCollider(ObjectId id) {
    return static_cast<Collider*>(Object::Find(id));
}

ContactEvent MakeEvent(ContactKind kind, const ColliderSlot& x, const ColliderSlot& y) {
    const std::uint64_t sx = x.collider->serial(), sy = y.collider->serial();
    if (sx <= sy) return {kind, x.id, y.id, sx, sy};
    return {kind, y.id, x.id, sy, sx};
}

bool EventOrder(const ContactEvent& l, const ContactEvent& r) {
    return l.serialA != r.serialA ? l.serialA < r.serialA : l.serialB < r.serialB;
}

// The manifold of two colliders (trigger contacts), or null for one that involves a body.
btPersistentManifold* ColliderManifold(btCollisionDispatcher& dispatcher, int index) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(index);
    const bool colliders =
        m->getBody0()->getUserIndex2() == kKindCollider && m->getBody1()->getUserIndex2() == kKindCollider;
    return colliders ? m : nullptr;
}

}  // namespace

void PhysicsWorld::Impl::ClearMovingManifolds() {
    // Trigger manifolds never feed the solver. Those with a collider that moved or changed are emptied
    // before the step so they hold only fresh points: a cached point from an earlier pose or size can
    // never keep a contact alive. Pairs of two still colliders are not tested by Bullet and keep theirs.
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = ColliderManifold(dispatcher, i);
        if (m && (m->getBody0()->isActive() || m->getBody1()->isActive())) m->clearManifold();
    }
}

void PhysicsWorld::Impl::GatherContacts() {
    nextPairs.clear();
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = ColliderManifold(dispatcher, i);
        if (!m) continue;
        // Bullet keeps points up to its contact margin beyond touching; only touching counts.
        bool touching = false;
        for (int p = 0; p < m->getNumContacts() && !touching; ++p)
            touching = m->getContactPoint(p).getDistance() <= 0.0f;
        if (touching)
            nextPairs.push_back(PairKey(m->getBody0()->getUserIndex(), m->getBody1()->getUserIndex()));
    }
    // Bullet keeps its manifolds in the same order from step to step while no pair comes or goes: the
    // same touching pairs in the same order as at the step that made `pairs` sort to `pairs` again.
    const bool sameAsLast = stays.valid && nextPairs == lastTouching;
    if (!sameAsLast) {
        if (lastTouching.capacity() < nextPairs.capacity()) lastTouching.reserve(nextPairs.capacity());
        lastTouching = nextPairs;
        std::sort(nextPairs.begin(), nextPairs.end());
        nextPairs.erase(std::unique(nextPairs.begin(), nextPairs.end()), nextPairs.end());
    }

    // Exits of colliders that left since the last step first, then this step's Exits, Enters, Stays.
    events.clear();
    events.insert(events.end(), pendingExits.begin(), pendingExits.end());
    pendingExits.clear();
    if (stays.valid && (sameAsLast || nextPairs == pairs)) {
        // The same contacts as the last step: every one a Stay, in the order kept from then.
        events.insert(events.end(), stays.events.begin(), stays.events.end());
        return;  // pairs already equal nextPairs
    }
    auto event = [&](ContactKind kind, std::uint64_t key) {
        events.push_back(MakeEvent(kind, *colliders[Low(key)], *colliders[High(key)]));
    };
    for (ContactKind kind : {ContactKind::Exit, ContactKind::Enter, ContactKind::Stay}) {
        const std::size_t groupStart = events.size();
        std::size_t i = 0, j = 0;
        while (i < pairs.size() || j < nextPairs.size()) {
            if (j == nextPairs.size() || (i < pairs.size() && pairs[i] < nextPairs[j])) {
                if (kind == ContactKind::Exit) event(kind, pairs[i]);
                ++i;
            } else if (i == pairs.size() || nextPairs[j] < pairs[i]) {
                if (kind == ContactKind::Enter) event(kind, nextPairs[j]);
                ++j;
            } else {
                if (kind == ContactKind::Stay) event(kind, pairs[i]);
                ++i;
                ++j;
            }
        }
        // Slots are reused, so their order means nothing: order each group by creation of the colliders.
        std::sort(events.begin() + static_cast<std::ptrdiff_t>(groupStart), events.end(), EventOrder);
    }
    std::swap(pairs, nextPairs);
    // The Stays of a next step with the same contacts: all of this step's, in the same order (the
    // order is by the two serials, which no two contacts share).
    stays.events.clear();
    for (const std::uint64_t key : pairs)
        stays.events.push_back(MakeEvent(ContactKind::Stay, *colliders[Low(key)], *colliders[High(key)]));
    std::sort(stays.events.begin(), stays.events.end(), EventOrder);
    stays.valid = true;
}

void PhysicsWorld::Impl::Deliver() {
    engine = &owner.scene().engine();
    // Handlers may register or unregister colliders (which only touches `pairs` and `pendingExits`).
    for (std::size_t i = 0; i < events.size(); ++i) {
        const ContactEvent e = events[i];
        DeliverEvent(e);
    }
    events.clear();
}

void PhysicsWorld::Impl::DeliverEvent(const ContactEvent& e) {
    // Enter and Exit always go out together (a receiver sees every Enter closed by an Exit); a Stay is
    // dropped when a handler earlier in this step ended the contact.
    // Handlers may destroy either collider: the two are looked up again after a handler only when
    // something was destroyed meanwhile.
    Collider* pair[2] = {FindCollider(e.a), FindCollider(e.b)};
    const ObjectId ids[2] = {e.a, e.b};
    if (e.kind == ContactKind::Stay &&
        !(pair[0] && pair[1] && pair[0]->world_ == &owner && pair[1]->world_ == &owner))
        return;
    std::uint64_t seen = Object::destructions();
    for (int side = 0; side < 2; ++side) {
        if (Object::destructions() != seen) {
            pair[0] = FindCollider(e.a);
            pair[1] = FindCollider(e.b);
            seen = Object::destructions();
        }
        Collider* self = pair[side];
        Collider* other = pair[1 - side];
        if (!self || !other) return;
        // Most Stays have a side where nothing listens (a pick-up zone, the ground): its object and
        // body would only be walked past.
        if (e.kind == ContactKind::Stay && self->world_ == &owner && !HearsStay(*colliders[self->slot_])) continue;
        DeliverTo(self->gameObject(), e.kind, *other, ids[1 - side]);
        // The body's object hears about its children's contacts too.
        if (Object::destructions() != seen) {
            pair[0] = FindCollider(e.a);
            pair[1] = FindCollider(e.b);
            seen = Object::destructions();
            self = pair[side];
            other = pair[1 - side];
            if (!self) return;
        }
        const ColliderSlot* slot = self->world_ == &owner ? colliders[self->slot_].get() : nullptr;
        if (slot && !slot->attachedId) continue;  // no body (the null id finds nothing)
        Rigidbody* rb = slot ? static_cast<Rigidbody*>(Object::Find(slot->attachedId)) : self->attachedRigidbody();
        if (rb && other && &rb->gameObject() != &self->gameObject() &&
            &rb->gameObject() != &other->gameObject())
            DeliverTo(rb->gameObject(), e.kind, *other, ids[1 - side]);
    }
}

inline std::uint64_t PhysicsWorld::Impl::HearingStamp() const {
    return 1 + hearingEpoch + collidersVersion + engine->componentsMade();
}

inline bool PhysicsWorld::Impl::HearsStay(ColliderSlot& slot) {
    if (slot.hearingStamp == HearingStamp() && slot.hearingBody == slot.attachedId) return slot.hearsStay;
    return WorkOutHearing(slot);
}

bool PhysicsWorld::Impl::WorkOutHearing(ColliderSlot& slot) {
    auto anyHears = [](const GameObject& go) {
        for (const auto& c : go.components())
            if (c->hearsTriggerStay()) return true;
        return false;
    };
    const auto* rb = slot.attachedId ? static_cast<const Rigidbody*>(Object::Find(slot.attachedId)) : nullptr;
    slot.hearsStay = anyHears(*slot.go) || (rb && anyHears(rb->gameObject()));
    slot.hearingStamp = HearingStamp();
    slot.hearingBody = slot.attachedId;
    return slot.hearsStay;
}

void PhysicsWorld::Impl::DeliverTo(GameObject& receiver, ContactKind kind, Collider& other,
                                   ObjectId otherId) {
    const auto& components = receiver.components();
    std::uint64_t seen = Object::destructions();
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        // Most components never handle Stay; theirs is the empty default, which marked them.
        if (kind == ContactKind::Stay && !c->hearsTriggerStay()) continue;
        if (Object::destructions() != seen) {
            if (!Object::Find(otherId)) return;
            seen = Object::destructions();
        }
        if (!c->isActiveAndEnabled()) continue;
        switch (kind) {
            case ContactKind::Enter:
                c->OnTriggerEnter(other);
                break;
            case ContactKind::Stay:
                c->OnTriggerStay(other);
                if (Object::destructions() != seen || !c->hearsTriggerStay()) ++hearingEpoch;
                break;
            case ContactKind::Exit:
                c->OnTriggerExit(other);
                break;
        }
    }
}

void PhysicsWorld::Impl::DropPairsOf(int slot) {
    stays.valid = false;  // `pairs` is about to lose this slot's contacts
    std::size_t out = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const std::uint64_t key = pairs[i];
        if (Low(key) != slot && High(key) != slot) {
            pairs[out++] = key;
            continue;
        }
        if (unloading) continue;
        const int otherSlot = Low(key) == slot ? High(key) : Low(key);
        pendingExits.push_back(MakeEvent(ContactKind::Exit, *colliders[slot], *colliders[otherSlot]));
    }
    pairs.resize(out);
}

void PhysicsWorld::ColliderDestroyed(Collider& collider) {
    Impl& m = *impl_;
    if (m.unloading || m.pendingExits.empty()) return;
    // Deliver the Exits of a dying collider now, while it still exists; the rest wait for the step.
    const ObjectId id = collider.id();
    std::vector<ContactEvent> local;
    std::vector<ContactEvent>& batch = m.flushing ? local : m.flushScratch;
    batch.clear();
    std::size_t out = 0;
    for (std::size_t i = 0; i < m.pendingExits.size(); ++i) {
        const ContactEvent e = m.pendingExits[i];
        if (e.a == id || e.b == id)
            batch.push_back(e);
        else
            m.pendingExits[out++] = e;
    }
    m.pendingExits.resize(out);
    const bool wasFlushing = m.flushing;
    m.flushing = true;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const ContactEvent e = batch[i];
        m.DeliverEvent(e);
    }
    m.flushing = wasFlushing;
}

}  // namespace engine
