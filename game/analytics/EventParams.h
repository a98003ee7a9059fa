// EventParams: the parameter dictionary of an analytics report — string keys to 32-bit integers or
// strings, enumerated in insertion order (the order the reports are built in is part of their content).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace game {

// A boxed parameter value; monostate is a missing value (its text is empty).
using EventValue = std::variant<std::monostate, std::int32_t, std::string>;

// The value's text as the debug echo writes it: decimal for integers, the string itself, "" if missing.
std::string EventValueText(const EventValue& value);

class EventParams {
public:
    using Entry = std::pair<std::string, EventValue>;

    EventParams() = default;
    EventParams(std::initializer_list<Entry> entries);

    // Adds the key at the end, or replaces the value of an existing key in its place (keys are unique).
    EventParams& Set(std::string_view key, EventValue value);
    EventParams& Set(std::string_view key, std::int32_t value) { return Set(key, EventValue{value}); }
    EventParams& Set(std::string_view key, std::string value) {
        return Set(key, EventValue{std::move(value)});
    }
    EventParams& Set(std::string_view key, const char* value) {
        return Set(key, EventValue{std::string(value)});
    }

    // Null when the key is absent.
    const EventValue* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    // The value's text, "" when the key is absent or its value missing.
    std::string Text(std::string_view key) const;

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void Clear() { entries_.clear(); }
    void Reserve(std::size_t n) { entries_.reserve(n); }
    const Entry& operator[](std::size_t index) const { return entries_[index]; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    bool operator==(const EventParams&) const = default;

private:
    std::vector<Entry> entries_;
};

}  // namespace game
