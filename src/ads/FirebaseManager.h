#pragma once

#include <atomic>

#include "platform/scene/Component.h"

namespace Tessory::Managers {

// Reports level starts and ends to the analytics service once its SDK is ready.
class FirebaseManager : public engine::Component {
public:
    // Send their event when the analytics SDK is ready; nothing otherwise.
    static void LogLevelStart();
    static void LogLevelCompleted();

    static bool IsInitialized() { return _isInitialized.load(std::memory_order_acquire); }
    // Test world: clears the statics before each test.
    static void ResetStatics() { _isInitialized.store(false, std::memory_order_release); }

private:
    void Awake() override;
    void OnDestroy() override;
    static void LogLevelEvent(const char* p_event);

    // Written once by the dependency check's completion, on a worker thread.
    static inline std::atomic<bool> _isInitialized{false};
};

} // namespace Tessory::Managers
