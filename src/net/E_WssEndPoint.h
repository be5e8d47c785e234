#pragma once

#include <array>
#include <optional>
#include <string_view>

// Endpoints of the game server. The member names travel on the wire, so they keep their
// lower snake case; the values are what the offline queue file stores.
enum class E_WssEndPoint : int {
    none = 0,
    user_register = 1,
    user_auth = 2,
    user_reload = 3,
    level_start = 4,
    level_complete = 5,
    booster_use = 6,
    second_chance = 7,
    player_profile = 8,
    statistics_reset = 9,
    settings_update = 10,
    daily_gift = 11,
    account_connect = 12,
    account_recover = 13,
    ab_test = 14,
    iap_purchase = 15,
    free_coins = 16,
    friend_joined = 17,
    friend_reward_claim = 18,
    ad_view = 19,
    facebook_data = 20,
    leaderboards = 21,
    already_processed = 998,
    error = 999,
};

// Every member in ascending value order.
const std::array<E_WssEndPoint, 24>& AllWssEndPoints();

// The member name, e.g. "user_register". A value that names no member gives "".
std::string_view ToString(E_WssEndPoint p_endPoint);

// Parses a member name (exact case); nothing when the text names no member.
std::optional<E_WssEndPoint> ParseWssEndPoint(std::string_view p_name);

// The member with this integer value (as stored in the queue file), if any.
std::optional<E_WssEndPoint> WssEndPointFromValue(int p_value);
