/*
 * Routes each line through at most one capture and then at most one sink. Write tries the active
 * capture, then the newest owned sink, then the base sink, and falls back to stderr. Captures are
 * chained through previous_, so they must be destroyed in the reverse order of their creation.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace engine {

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    // Reached only by a value outside the enumerators.
    return "info";
}

Log::Capture*& Log::currentCapture() {
    static Capture* capture = nullptr;
    return capture;
}

Log::Sink& Log::sink() {
    static Sink s;
    return s;
}

std::vector<Log::OwnedSink>& Log::ownedSinks() {
    static std::vector<OwnedSink> sinks;
    return sinks;
}

void Log::InstallSink(const void* owner, Sink s) {
    // Keeps one entry per owner and makes a reinstall the newest: with A, B installed, installing
    // A again gives B, A.
    RemoveSink(owner);
    ownedSinks().push_back({owner, std::move(s)});
}

void Log::RemoveSink(const void* owner) {
    auto& sinks = ownedSinks();
    for (auto it = sinks.begin(); it != sinks.end(); ++it) {
        if (it->owner == owner) {
            sinks.erase(it);
            return;
        }
    }
}

Log::Sink Log::SetSink(Sink s) {
    Sink old = std::move(sink());
    sink() = std::move(s);
    return old;
}

void Log::Write(LogLevel level, std::string_view text) {
    if (Capture* c = currentCapture()) {
        c->lines_.push_back({level, std::string(text)});
        // Without forwarding the line ends here; an outer capture does not get it either.
        if (!c->forward_) return;
    }
    if (!ownedSinks().empty()) {
        ownedSinks().back().sink(level, text);
    } else if (sink()) {
        sink()(level, text);
    } else {
        // The precision is needed because a string_view need not end in a null character.
        std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(text.size()), text.data());
    }
}

Log::Capture::Capture(bool forward) : forward_(forward), previous_(currentCapture()) { currentCapture() = this; }
Log::Capture::~Capture() { currentCapture() = previous_; }

// An empty fragment matches every line of that level.
bool Log::Capture::Contains(std::string_view fragment, LogLevel level) const {
    for (const auto& l : lines_)
        if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

bool Log::Capture::Contains(std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

std::size_t Log::Capture::Count(LogLevel level) const {
    std::size_t n = 0;
    for (const auto& l : lines_)
        if (l.level == level) ++n;
    return n;
}

}  // namespace engine
