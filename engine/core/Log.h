// Log: information, warning and error lines for the platform log. One process-wide sink (the
// platform sets it); tests capture lines with Log::Capture.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Replaces the base sink; returns the previous one. A null sink writes to stderr.
    static Sink SetSink(Sink sink);
    // Owned sinks (platforms): the newest one installed receives the lines. Removing an owner's sink
    // works in any order, so two platforms whose lifetimes overlap never leave a sink behind that
    // points at a destroyed one. With none installed the base sink receives the lines.
    static void InstallSink(const void* owner, Sink sink);
    static void RemoveSink(const void* owner);

    // Records every line while alive (and still forwards to the sink when `forward` is set).
    class Capture {
    public:
        explicit Capture(bool forward = false);
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        const std::vector<LogLine>& lines() const { return lines_; }
        bool Contains(std::string_view fragment, LogLevel level) const;
        bool Contains(std::string_view fragment) const;
        std::size_t Count(LogLevel level) const;
        void Clear() { lines_.clear(); }

    private:
        friend class Log;
        std::vector<LogLine> lines_;
        bool forward_;
        Capture* previous_;
    };

private:
    static Capture*& currentCapture();
    static Sink& sink();
    struct OwnedSink {
        const void* owner;
        Sink sink;
    };
    static std::vector<OwnedSink>& ownedSinks();
};

const char* ToString(LogLevel level);

}  // namespace engine
