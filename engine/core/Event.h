// Event<Args...>: a multicast callback list. Subscribers run in subscription order; subscribing or
// unsubscribing during a raise is safe and takes effect once the outermost raise has finished.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// Ids come from a counter in each Event that starts at 1, so a default token (id 0) means no
// subscription. Two events hand out the same ids, so a token is only meaningful to the event that
// issued it.
struct EventToken {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const EventToken&) const = default;
};

template <class... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    EventToken Subscribe(Callback callback) {
        EventToken token{++lastId_};
        // Appending to entries_ during a raise could reallocate it and move the callback that is
        // executing.
        if (raising_ > 0)
            pending_.push_back({token, std::move(callback)});
        else
            entries_.push_back({token, std::move(callback)});
        return token;
    }

    void Unsubscribe(EventToken token) {
        if (!token) return;
        if (raising_ > 0) {
            removals_.push_back(token);
            return;
        }
        Remove(token);
    }

    // Drops every subscriber (after the current raise, if one is running).
    void Clear() {
        if (raising_ > 0) {
            clearRequested_ = true;
            pending_.clear();
            return;
        }
        entries_.clear();
        pending_.clear();
        removals_.clear();
        removed_ = 0;
    }

    // Arguments go to each callback as lvalues, so none is moved away before the next subscriber.
    // A callback unsubscribed during the raise is still called in it.
    void Raise(Args... args) {
        ++raising_;
        const std::size_t count = entries_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (entries_[i].callback) entries_[i].callback(args...);
        }
        if (--raising_ == 0) ApplyPending();
    }
    void operator()(Args... args) { Raise(std::forward<Args>(args)...); }

    std::size_t subscriberCount() const { return entries_.size() - removed_ + pending_.size(); }
    bool empty() const { return subscriberCount() == 0; }

private:
    struct Entry {
        EventToken token;
        Callback callback;
        bool removed = false;
    };

    void Remove(EventToken token) {
        // Entries are in token order (each new one has the highest token yet, and those made during a
        // raise are appended after it), so the token is found by halving. The entry is only marked
        // (its callback goes now) and the marks are swept out once they are half of the list: many
        // objects leaving one after another (a level unloading) cost no shift of the rest each.
        const auto it = std::lower_bound(entries_.begin(), entries_.end(), token.id,
                                         [](const Entry& e, std::uint64_t id) { return e.token.id < id; });
        if (it != entries_.end() && it->token == token) {
            if (it->removed) return;
            // The callback dies last, when the list is in order again (its captures may unsubscribe).
            Callback leaving = std::move(it->callback);
            it->callback = nullptr;
            it->removed = true;
            if (++removed_ * 2 > entries_.size()) {
                entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.removed; }),
                               entries_.end());
                removed_ = 0;
            }
            return;
        }
        for (auto p = pending_.begin(); p != pending_.end(); ++p) {
            if (p->token == token) {
                pending_.erase(p);
                return;
            }
        }
    }

    void ApplyPending() {
        if (clearRequested_) {
            entries_.clear();
            removed_ = 0;
            clearRequested_ = false;
        }
        for (auto& e : pending_) entries_.push_back(std::move(e));
        pending_.clear();
        for (EventToken t : removals_) Remove(t);
        removals_.clear();
    }

    std::vector<Entry> entries_;  // in token order; `removed` ones wait to be swept out
    std::vector<Entry> pending_;
    std::vector<EventToken> removals_;
    std::size_t removed_ = 0;  // entries marked removed
    std::uint64_t lastId_ = 0;
    // A depth, not a flag: a callback may raise the same event again, and the inner raise going
    // from 2 to 1 must not change entries_ under the outer loop.
    int raising_ = 0;
    bool clearRequested_ = false;
};

}  // namespace engine
