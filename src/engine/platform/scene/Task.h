#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

// A timed task: a coroutine that the scheduler resumes on later frames. Start one with
// Tasks::Start or a TaskHandle; awaiting a child Task runs it and resumes the parent in the
// same frame as the child ends.
class [[nodiscard]] Task {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        std::exception_ptr exception;

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> p_self) noexcept {
                auto next = p_self.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };

    Task() = default;
    Task(Task&& p_other) noexcept : _handle(std::exchange(p_other._handle, nullptr)) {}
    Task& operator=(Task&& p_other) noexcept {
        if (this != &p_other) {
            Reset();
            _handle = std::exchange(p_other._handle, nullptr);
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    bool Valid() const { return static_cast<bool>(_handle); }
    bool Done() const { return !_handle || _handle.done(); }
    std::coroutine_handle<promise_type> Handle() const { return _handle; }
    void Reset() {
        if (_handle) {
            std::exchange(_handle, nullptr).destroy();
        }
    }

    // Awaiting a child task.
    bool await_ready() const noexcept { return Done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> p_parent) noexcept {
        _handle.promise().continuation = p_parent;
        return _handle;
    }
    void await_resume() const {
        if (_handle && _handle.promise().exception) {
            std::rethrow_exception(_handle.promise().exception);
        }
    }

private:
    explicit Task(std::coroutine_handle<promise_type> p_handle) : _handle(p_handle) {}
    std::coroutine_handle<promise_type> _handle;
};

namespace detail {
enum class WaitKind { None, Seconds, Frame, Until, While };
// Records what the running task waits for; the scheduler resumes p_leaf when it is due.
void SuspendCurrent(std::coroutine_handle<> p_leaf, WaitKind p_kind, double p_seconds,
                    std::function<bool()> p_predicate);
} // namespace detail

// Resumes on the first frame at which at least `seconds` have passed; 0 means the next frame.
struct WaitForSeconds {
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> p_leaf) const {
        detail::SuspendCurrent(p_leaf, detail::WaitKind::Seconds, seconds, nullptr);
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> p_leaf) const {
        detail::SuspendCurrent(p_leaf, detail::WaitKind::Frame, 0, nullptr);
    }
    void await_resume() const noexcept {}
};

// Checked once per frame, from the next frame on.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> p_leaf) const {
        detail::SuspendCurrent(p_leaf, detail::WaitKind::Until, 0, predicate);
    }
    void await_resume() const noexcept {}
};

struct WaitWhile {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> p_leaf) const {
        detail::SuspendCurrent(p_leaf, detail::WaitKind::While, 0, predicate);
    }
    void await_resume() const noexcept {}
};

} // namespace engine
