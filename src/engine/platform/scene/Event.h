#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// Leaves its event when destroyed. Hold it as a member: "joined at creation, left on
// destruction" then needs no code in OnDestroy.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> p_leave) : _leave(std::move(p_leave)) {}
    Subscription(Subscription&& p_other) noexcept : _leave(std::exchange(p_other._leave, nullptr)) {}
    Subscription& operator=(Subscription&& p_other) noexcept {
        if (this != &p_other) {
            Leave();
            _leave = std::exchange(p_other._leave, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Leave(); }

    void Leave() {
        if (_leave) {
            auto leave = std::exchange(_leave, nullptr);
            leave();
        }
    }
    bool IsJoined() const { return static_cast<bool>(_leave); }

private:
    std::function<void()> _leave;
};

// A multicast callback list. Callbacks run in join order; joining or leaving during a raise
// takes effect from the next raise.
template <typename... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    Event() : _state(std::make_shared<State>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    [[nodiscard]] Subscription Join(Callback p_callback) {
        const std::uint64_t id = ++_state->nextId;
        _state->entries.push_back({id, std::make_shared<Callback>(std::move(p_callback))});
        std::weak_ptr<State> weak = _state;
        return Subscription([weak, id] {
            if (auto state = weak.lock()) {
                auto& entries = state->entries;
                entries.erase(std::remove_if(entries.begin(), entries.end(),
                                             [id](const Entry& e) { return e.id == id; }),
                              entries.end());
            }
        });
    }

    void Raise(Args... p_args) const {
        // A snapshot, so callbacks may join or leave while we walk the list.
        const auto snapshot = _state->entries;
        for (const auto& entry : snapshot) {
            (*entry.callback)(p_args...);
        }
    }

    std::size_t Count() const { return _state->entries.size(); }
    // Drops every callback; existing subscriptions become harmless. Tests reset statics with it.
    void Clear() { _state->entries.clear(); }

private:
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<Callback> callback;
    };
    struct State {
        std::vector<Entry> entries;
        std::uint64_t nextId = 0;
    };
    std::shared_ptr<State> _state;
};

} // namespace engine
