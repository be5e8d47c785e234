#pragma once

#include "platform/scene/AnimationCurve.h"
#include "platform/scene/Event.h"
#include "platform/scene/Task.h"
#include "screens/ScreenBase.h"

class MultiTargetButton;
class ParticlesManager;

namespace engine {
class CanvasGroup;
class GameObject;
class ParticleSystem;
class RectTransform;
class Text;
class VerticalLayoutGroup;
} // namespace engine

namespace Tessory::Managers {

class FlyingItemsManager;

// Shown when a level's word has been found. The player's progress has already moved on, so
// the screen starts from the values before this level and animates to the new ones: the
// title, the intelligence score rolling up in the sun, the chapter bar filling one segment,
// then the next-level button (or, on a chapter's fifth level, the gift and its claim
// button), and last the offer of a rewarded ad for extra coins.
class ResultScreen : public ScreenBase {
public:
    // Canvas units of one level's segment of the chapter bar; a chapter is five.
    static constexpr float BAR_SEGMENT_WIDTH = 220.0f;
    static constexpr int FLYING_COINS = 5;
    static constexpr float FLYING_COINS_DELAY = 0.1f;
    // From this level on the next-level button asks for an interstitial first.
    static constexpr int INTERSTITIAL_FROM_LEVEL = 3;
    static constexpr const char* CLAIM_AD_BOUNCE_ID = "ClaimAdBounce";
    // Where the gift rests on the bar before it slides to the middle.
    static constexpr float GIFT_START_X = 512;
    static constexpr float GIFT_START_Y = -36;

    engine::VerticalLayoutGroup* verticalLayout = nullptr;
    engine::Text* levelCompleteLabel = nullptr;
    engine::Text* intelligenceLabel = nullptr;
    engine::Text* chapterLabel = nullptr;
    engine::Text* chapterProgressLabel = nullptr;
    engine::RectTransform* chapterProgressBar = nullptr;
    engine::Text* levelButtonLabel = nullptr;
    MultiTargetButton* claimAdButton = nullptr;
    engine::GameObject* claimAdLoaderObject = nullptr;
    FlyingItemsManager* flyingCoins = nullptr;
    engine::RectTransform* giftCoinsInitialPos = nullptr;
    engine::RectTransform* adRewardCoinsInitialPos = nullptr;
    engine::RectTransform* flyingCoinsTargetPos = nullptr;
    ParticlesManager* confettiManager = nullptr;
    engine::ParticleSystem* levelUpSparksVFX = nullptr;
    engine::ParticleSystem* levelUpAttractorVFX = nullptr;
    engine::ParticleSystem* giftShineVFX = nullptr;
    engine::ParticleSystem* giftOpenVFX = nullptr;
    engine::AnimationCurve bounceCurve = engine::AnimationCurve::Linear();
    engine::RectTransform* levelCompletedRectTransform = nullptr;
    engine::RectTransform* sunGroupRectTransform = nullptr;
    engine::RectTransform* sunShineRectTransform = nullptr;
    engine::RectTransform* progressBarRectTransform = nullptr;
    engine::CanvasGroup* progressBarCanvasGroup = nullptr;
    engine::RectTransform* levelGroupRectTransform = nullptr;
    engine::RectTransform* claimRewardGroupRectTransform = nullptr;
    engine::RectTransform* claimAdGroupRectTransform = nullptr;
    engine::RectTransform* giftGroupRectTransform = nullptr;
    engine::RectTransform* giftHeadRectTransform = nullptr;
    engine::CanvasGroup* giftCanvasGroup = nullptr;
    engine::RectTransform* rewardRectTransform = nullptr;
    engine::CanvasGroup* rewardCanvasGroup = nullptr;
    // The record, share, meaning and look-back buttons, shown with the next-level or claim
    // button.
    engine::RectTransform* toolsRectTransform = nullptr;

    void ShowScreen(bool p_Open) override;

    // Bound to the next-level, chapter-reward and ad-reward buttons.
    void LevelButton();
    void ClaimChapterRewardButton();
    void ClaimAdRewardButton();

    // The loader shows exactly while no rewarded ad is loaded; the ad button can be pressed
    // exactly while one is.
    void UpdateClaimAdButtonStatusHandle();

protected:
    void Awake() override;

private:
    void OnDestroy() override;

    void UpdateScreenData();
    engine::Task C_ShowSequence();
    engine::Task C_ClaimChapterReward();
    void StartClaimAdBounce();
    static void OpenNextLevel();

    engine::Subscription _rewardedAdLoadedSubscription;
};

} // namespace Tessory::Managers
