#pragma once

#include <functional>
#include <string>

#include "net/E_CheckURI.h"
#include "platform/scene/Component.h"
#include "platform/scene/Singleton.h"
#include "platform/scene/Task.h"

// Tells whether the internet is reachable by fetching a well-known public address over
// HTTPS, then runs one of two callbacks. Each call is a check of its own.
class InternetCheck : public engine::Component, public engine::Singleton<InternetCheck> {
public:
    static constexpr const char* URL_SETTING = "FIVEFOLD_INTERNET_CHECK_URL";

    // Starts one check and returns at once; missing callbacks are skipped.
    void InternetRequiredAction(E_CheckURI p_Uri, std::function<void()> OnSuccessAction,
                                std::function<void()> OnFailAction);

    // The address to fetch, from the settings; the same for every value.
    static std::string GetUri(E_CheckURI p_Uri);

private:
    void Awake() override;
    void OnDestroy() override;

    engine::Task C_InternetRequiredAction(E_CheckURI p_Uri, std::function<void()> OnSuccessAction,
                                          std::function<void()> OnFailAction);
};
