/*
 * Implements a small dictionary as a vector searched from the front, which keeps insertion order
 * and suits a handful of keys. Set is the path by which entries are added, so it alone keeps keys
 * unique.
 */
#include "game/analytics/EventParams.h"

namespace game {

std::string EventValueText(const EventValue& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) return std::to_string(*i);
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    return {};
}

// Goes through Set, so a repeated key collapses: {"a",1}, {"b",2}, {"a",3} becomes a = 3, b = 2.
EventParams::EventParams(std::initializer_list<Entry> entries) {
    entries_.reserve(entries.size());
    for (const Entry& e : entries) Set(e.first, e.second);
}

EventParams& EventParams::Set(std::string_view key, EventValue value) {
    for (Entry& e : entries_) {
        if (e.first == key) {
            e.second = std::move(value);
            return *this;
        }
    }
    entries_.emplace_back(std::string(key), std::move(value));
    return *this;
}

const EventValue* EventParams::Find(std::string_view key) const {
    for (const Entry& e : entries_)
        if (e.first == key) return &e.second;
    return nullptr;
}

std::string EventParams::Text(std::string_view key) const {
    const EventValue* v = Find(key);
    return v ? EventValueText(*v) : std::string();
}

}  // namespace game
