// Timed sequences: C++20 coroutines that wait for game time, real time, a frame, a condition or another
// sequence. A component owns each sequence it starts (Component::StartSequence); they stop with it.
//
//   engine::Sequence Blink() {
//       co_await engine::WaitForSeconds{0.5f};      // scaled time
//       co_await engine::WaitForSecondsRealtime{1}; // real time
//       co_await engine::NextFrame{};
//       co_await engine::WaitUntil{[this] { return ready; }};
//       co_await OtherSequence();                   // runs it to its end
//   }
//
// Write sequences as member functions or free functions taking arguments by value: a capturing
// lambda coroutine dangles once the lambda object dies. Never keep a raw pointer across a co_await
// to an object that may be destroyed meanwhile; hold a Ref instead.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class Engine;

struct SequenceHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const SequenceHandle&) const = default;
};

class Sequence {
public:
    enum class WaitKind { None, Seconds, Realtime, NextFrame, Until, Child };

    struct promise_type {
        Engine* engine = nullptr;
        WaitKind wait = WaitKind::None;
        double until = 0.0;             // Seconds: scaled time; Realtime: unscaled time
        std::int64_t frame = 0;         // frame the current wait began in; resume only on a later one
        std::function<bool()> predicate;
        std::coroutine_handle<promise_type> child;
        std::coroutine_handle<> continuation;  // the parent waiting for this one

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                if (auto c = h.promise().continuation) return c;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Sequence() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a sequence runs it from its start; the awaiting sequence goes on after its end.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
        auto& pp = parent.promise();
        pp.wait = WaitKind::Child;
        pp.child = handle_;
        handle_.promise().engine = pp.engine;
        handle_.promise().continuation = parent;
        return handle_;
    }
    void await_resume() const noexcept {}

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// The waits: never ready at once, and never over within the frame they began in, so even a zero
// wait yields a frame. WaitUntil alone goes straight on when its condition already holds.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate && predicate(); }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

}  // namespace engine
