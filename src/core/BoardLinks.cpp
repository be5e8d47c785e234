#include "core/BoardLinks.h"

#include <utility>

namespace Tessory::Managers {

bool BoardLinks::IsRewardedAdAvailable() {
    return isRewardedAdAvailable && isRewardedAdAvailable();
}

void BoardLinks::ShowRewardedAd(std::function<void()> p_earnedRewardAction) {
    if (showRewardedAd) {
        showRewardedAd(std::move(p_earnedRewardAction));
    }
}

engine::Subscription BoardLinks::JoinRewardedAdLoaded(std::function<void()> p_handler) {
    return joinRewardedAdLoaded ? joinRewardedAdLoaded(std::move(p_handler)) : engine::Subscription{};
}

void BoardLinks::LogLevelStart() {
    if (logLevelStart) {
        logLevelStart();
    }
}

void BoardLinks::LogLevelCompleted() {
    if (logLevelCompleted) {
        logLevelCompleted();
    }
}

engine::Subscription BoardLinks::JoinBeforeSoftClose(std::function<void()> p_handler) {
    return joinBeforeSoftClose ? joinBeforeSoftClose(std::move(p_handler)) : engine::Subscription{};
}

void BoardLinks::Clear() {
    isRewardedAdAvailable = nullptr;
    showRewardedAd = nullptr;
    joinRewardedAdLoaded = nullptr;
    logLevelStart = nullptr;
    logLevelCompleted = nullptr;
    joinBeforeSoftClose = nullptr;
}

} // namespace Tessory::Managers
