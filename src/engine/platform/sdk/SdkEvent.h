#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/scene/Event.h"

namespace engine {

// A callback list that SDK threads raise. Unlike engine::Event it may be raised and left
// from different threads at once, and leaving waits for a call of that callback still
// running on another thread: once Leave() returns, the callback never runs again, so its
// owner may be destroyed right after.
template <typename... Args>
class SdkEvent {
public:
    using Callback = std::function<void(Args...)>;

    SdkEvent() : _state(std::make_shared<State>()) {}
    SdkEvent(const SdkEvent&) = delete;
    SdkEvent& operator=(const SdkEvent&) = delete;

    [[nodiscard]] Subscription Join(Callback p_callback) {
        auto entry = std::make_shared<Entry>();
        entry->callback = std::move(p_callback);
        {
            std::lock_guard lock(_state->mutex);
            _state->entries.push_back(entry);
        }
        std::weak_ptr<State> weak = _state;
        return Subscription([weak, entry] {
            if (auto state = weak.lock()) {
                std::lock_guard lock(state->mutex);
                std::erase(state->entries, entry);
            }
            // NOTE: recursive, so a callback may leave its own event from inside the call.
            std::lock_guard call(entry->callMutex);
            entry->alive = false;
        });
    }

    // Runs the callbacks in join order on the calling thread.
    void Raise(Args... p_args) const {
        std::vector<std::shared_ptr<Entry>> snapshot;
        {
            std::lock_guard lock(_state->mutex);
            snapshot = _state->entries;
        }
        for (const auto& entry : snapshot) {
            std::lock_guard call(entry->callMutex);
            if (entry->alive) {
                entry->callback(p_args...);
            }
        }
    }

    std::size_t Count() const {
        std::lock_guard lock(_state->mutex);
        return _state->entries.size();
    }

private:
    struct Entry {
        std::recursive_mutex callMutex;
        bool alive = true;
        Callback callback;
    };
    struct State {
        mutable std::mutex mutex;
        std::vector<std::shared_ptr<Entry>> entries;
    };
    std::shared_ptr<State> _state;
};

} // namespace engine
