#include "game/levels/Diagnostics.h"

#include "engine/core/Log.h"

namespace game::content {

std::string Diagnostic::ToString() const {
    std::string s = file;
    if (!pointer.empty()) {
        s += ": ";
        s += pointer;
    }
    s += ": ";
    if (!error) s += "warning: ";
    s += message;
    return s;
}

void Diagnostics::Error(std::string_view file, std::string_view pointer, std::string_view message) {
    items.push_back({std::string(file), std::string(pointer), std::string(message), true});
}

void Diagnostics::Warning(std::string_view file, std::string_view pointer, std::string_view message) {
    items.push_back({std::string(file), std::string(pointer), std::string(message), false});
}

bool Diagnostics::HasErrors() const {
    return ErrorCount() > 0;
}

std::size_t Diagnostics::ErrorCount() const {
    std::size_t n = 0;
    for (const Diagnostic& d : items) n += d.error ? 1 : 0;
    return n;
}

std::size_t Diagnostics::WarningCount() const {
    return items.size() - ErrorCount();
}

bool Diagnostics::Contains(std::string_view pointer, std::string_view fragment) const {
    for (const Diagnostic& d : items)
        if (d.pointer == pointer && d.message.find(fragment) != std::string::npos) return true;
    return false;
}

void Diagnostics::Log() const {
    for (const Diagnostic& d : items) {
        if (d.error)
            engine::Log::Error(d.ToString());
        else
            engine::Log::Warning(d.ToString());
    }
}

std::string Diagnostics::ToString() const {
    std::string s;
    for (const Diagnostic& d : items) {
        s += d.ToString();
        s += '\n';
    }
    return s;
}

std::string EscapePointerToken(std::string_view key) {
    std::string s;
    s.reserve(key.size());
    for (char c : key) {
        if (c == '~')
            s += "~0";
        else if (c == '/')
            s += "~1";
        else
            s += c;
    }
    return s;
}

std::string PointerJoin(std::string_view base, std::string_view key) {
    std::string s(base);
    s += '/';
    s += EscapePointerToken(key);
    return s;
}

std::string PointerJoin(std::string_view base, std::size_t index) {
    std::string s(base);
    s += '/';
    s += std::to_string(index);
    return s;
}

}  // namespace game::content
