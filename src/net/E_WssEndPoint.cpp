/*
 * Ties each endpoint to its wire name in one compile-time table. Naming, parsing, lookup by number
 * and the full member list all read that table, so they cannot disagree.
 */
#include "net/E_WssEndPoint.h"

#include "platform/io/EnumNames.h"

namespace {

// A new endpoint needs a row here, placed by ascending value, and the size 24 raised here and in
// AllWssEndPoints. Without the row, ApiManager prepares no callback list for it at start.
constexpr engine::EnumNames NAMES{std::array<engine::EnumName<E_WssEndPoint>, 24>{{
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
}}};

} // namespace

const std::array<E_WssEndPoint, 24>& AllWssEndPoints() {
    // Static, so the returned reference stays valid after the call.
    static constexpr std::array<E_WssEndPoint, 24> ALL = NAMES.Values();
    return ALL;
}

std::string_view ToString(E_WssEndPoint p_endPoint) {
    return NAMES.Name(p_endPoint);
}

std::optional<E_WssEndPoint> ParseWssEndPoint(std::string_view p_name) {
    return NAMES.Parse(p_name);
}

// The values have a gap between 21 and 998, so a stored number is looked up instead of cast: 20
// gives facebook_data, 500 gives nothing.
std::optional<E_WssEndPoint> WssEndPointFromValue(int p_value) {
    return NAMES.FromValue(p_value);
}
