#include "net/E_WssEndPoint.h"

namespace {

struct NamedEndPoint {
    E_WssEndPoint value;
    std::string_view name;
};

constexpr std::array<NamedEndPoint, 24> NAMES{{
    {E_WssEndPoint::none, "none"},
    {E_WssEndPoint::user_register, "user_register"},
    {E_WssEndPoint::user_auth, "user_auth"},
    {E_WssEndPoint::user_reload, "user_reload"},
    {E_WssEndPoint::level_start, "level_start"},
    {E_WssEndPoint::level_complete, "level_complete"},
    {E_WssEndPoint::booster_use, "booster_use"},
    {E_WssEndPoint::second_chance, "second_chance"},
    {E_WssEndPoint::player_profile, "player_profile"},
    {E_WssEndPoint::statistics_reset, "statistics_reset"},
    {E_WssEndPoint::settings_update, "settings_update"},
    {E_WssEndPoint::daily_gift, "daily_gift"},
    {E_WssEndPoint::account_connect, "account_connect"},
    {E_WssEndPoint::account_recover, "account_recover"},
    {E_WssEndPoint::ab_test, "ab_test"},
    {E_WssEndPoint::iap_purchase, "iap_purchase"},
    {E_WssEndPoint::free_coins, "free_coins"},
    {E_WssEndPoint::friend_joined, "friend_joined"},
    {E_WssEndPoint::friend_reward_claim, "friend_reward_claim"},
    {E_WssEndPoint::ad_view, "ad_view"},
    {E_WssEndPoint::facebook_data, "facebook_data"},
    {E_WssEndPoint::leaderboards, "leaderboards"},
    {E_WssEndPoint::already_processed, "already_processed"},
    {E_WssEndPoint::error, "error"},
}};

} // namespace

const std::array<E_WssEndPoint, 24>& AllWssEndPoints() {
    static const std::array<E_WssEndPoint, 24> all = [] {
        std::array<E_WssEndPoint, 24> values{};
        for (std::size_t i = 0; i < NAMES.size(); ++i) {
            values[i] = NAMES[i].value;
        }
        return values;
    }();
    return all;
}

std::string_view ToString(E_WssEndPoint p_endPoint) {
    for (const auto& entry : NAMES) {
        if (entry.value == p_endPoint) {
            return entry.name;
        }
    }
    return {};
}

std::optional<E_WssEndPoint> ParseWssEndPoint(std::string_view p_name) {
    for (const auto& entry : NAMES) {
        if (entry.name == p_name) {
            return entry.value;
        }
    }
    return std::nullopt;
}

std::optional<E_WssEndPoint> WssEndPointFromValue(int p_value) {
    for (const auto& entry : NAMES) {
        if (static_cast<int>(entry.value) == p_value) {
            return entry.value;
        }
    }
    return std::nullopt;
}
