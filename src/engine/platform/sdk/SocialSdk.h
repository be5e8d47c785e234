#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace engine {

// The social SDK as the game uses it: initialise, app activation, app events.
class SocialSdk {
public:
    // The service's predefined app event names.
    static constexpr const char* ActivatedApp = "fb_mobile_activate_app";
    static constexpr const char* AchievedLevel = "fb_mobile_level_achieved";

    SocialSdk() = default;
    SocialSdk(const SocialSdk&) = delete;
    SocialSdk& operator=(const SocialSdk&) = delete;
    virtual ~SocialSdk() = default;

    virtual bool IsInitialized() const = 0;
    // The completion runs on the main thread, whether or not the initialisation succeeded.
    virtual void Init(std::function<void()> p_onInitComplete) = 0;
    virtual void ActivateApp() = 0;
    virtual void LogAppEvent(const std::string& p_name, std::optional<float> p_valueToSum = std::nullopt,
                             const std::map<std::string, std::string>& p_parameters = {}) = 0;

    // Main thread.
    static void Install(std::shared_ptr<SocialSdk> p_sdk);
    static std::shared_ptr<SocialSdk> Current();
};

} // namespace engine
