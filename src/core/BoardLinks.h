#pragma once

#include <functional>

#include "platform/Event.h"

namespace Tessory::Managers {

// The board's calls into the ad manager, the analytics manager and the soft close, kept in
// this one place until those managers join the scene: each entry is filled by whoever owns
// the other side. An entry left empty does nothing and answers false.
struct BoardLinks {
    // Rewarded ads: the action runs once, after the ad closed, and only when the reward
    // was earned.
    static inline std::function<bool()> isRewardedAdAvailable;
    static inline std::function<void(std::function<void()> p_earnedRewardAction)> showRewardedAd;
    static inline std::function<engine::Subscription(std::function<void()>)> joinRewardedAdLoaded;

    // Analytics: the level events, with the current level number.
    static inline std::function<void()> logLevelStart;
    static inline std::function<void()> logLevelCompleted;

    // Raised whenever the application is paused.
    static inline std::function<engine::Subscription(std::function<void()>)> joinBeforeSoftClose;

    static bool IsRewardedAdAvailable();
    static void ShowRewardedAd(std::function<void()> p_earnedRewardAction);
    static engine::Subscription JoinRewardedAdLoaded(std::function<void()> p_handler);
    static void LogLevelStart();
    static void LogLevelCompleted();
    static engine::Subscription JoinBeforeSoftClose(std::function<void()> p_handler);

    // Empties every entry (tests).
    static void Clear();
};

} // namespace Tessory::Managers
