/*
 * Runs the win screen as a timed script. ShowScreen writes the values from before the level into
 * the labels and starts C_ShowSequence, whose waits form the timeline while the tweens it launches
 * play alongside. The sequence forks on whether the chapter is complete and joins again for the ad
 * offer. The next-level and chapter-reward buttons both end in OpenNextLevel, while the ad reward
 * leaves the screen open. The ad button's state follows ad availability through a subscription
 * held from Awake to OnDestroy.
 */
#include "screens/ResultScreen.h"

#include <fmt/format.h>

#include <memory>

#include "ads/AdmobManager.h"
#include "assets/DataManager.h"
#include "audio/AudioManager.h"
#include "core/GameplayData.h"
#include "platform/scene/Ease.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/scene/Tasks.h"
#include "platform/scene/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "screens/FlyingItemsManager.h"
#include "screens/MultiTargetButton.h"
#include "screens/Notation.h"
#include "screens/ParticlesManager.h"
#include "screens/ScreensManager.h"

namespace Tessory::Managers {

namespace {
using engine::Ease;
using engine::WaitForSeconds;
namespace tween = engine::tween;

// Emission ends shortly before the score starts to roll, about 2.35 s into the sequence.
constexpr float CONFETTI_SECONDS = 2.0f;
constexpr float CLAIM_AD_BOUNCE_SCALE = 1.05f;

Data::GameplayData& Progress() {
    return Data::DataManager::GameplayData();
}

void PlaySound(E_AudioClipType p_type) {
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlaySound(p_type, false);
    }
}

// Parts of the screen are optional: this helper and the ones below skip a null pointer, so the
// sequence can call them without a test of its own.
void Play(engine::ParticleSystem* p_effect) {
    if (p_effect != nullptr) {
        p_effect->Play();
    }
}

void Stop(engine::ParticleSystem* p_effect) {
    if (p_effect != nullptr) {
        p_effect->Stop();
    }
}

void SetScale(engine::RectTransform* p_rect, float p_scale) {
    if (p_rect != nullptr) {
        p_rect->localScale = {p_scale, p_scale, p_scale};
    }
}

// A uniform scale tween to p_to; an empty handle when the rectangle is not set.
engine::Tween Pop(engine::RectTransform* p_rect, float p_to, float p_duration) {
    return p_rect != nullptr ? tween::Scale(*p_rect, p_to, p_duration) : engine::Tween{};
}

void SetText(engine::Text* p_label, std::string p_text) {
    if (p_label != nullptr) {
        p_label->text = std::move(p_text);
    }
}

std::string LevelCaption(int p_level) {
    return "LEVEL " + Notation::SpacedNumber(p_level);
}

std::string ChapterProgressText(int p_progress) {
    return fmt::format("{}/5", p_progress);
}
} // namespace

void ResultScreen::Awake() {
    ScreenBase::Awake();
    // An ad may finish loading while the screen is open, so the button has to react to the event
    // as well as to the opening.
    _rewardedAdLoadedSubscription =
        AdmobManager::OnRewardedAdLoaded.Join([this] { UpdateClaimAdButtonStatusHandle(); });
}

void ResultScreen::OnDestroy() {
    _rewardedAdLoadedSubscription.Leave();
}

void ResultScreen::ShowScreen(bool p_Open) {
    ScreenBase::ShowScreen(p_Open);
    if (!p_Open) {
        // Only the endless bounce is stopped on closing; it would otherwise keep scaling the ad
        // group of a closed screen.
        engine::Tweens::Kill(CLAIM_AD_BOUNCE_ID);
        return;
    }
    if (AdmobManager* ads = AdmobManager::Instance(); ads != nullptr && ads->IsBannerAdAvailable()) {
        ads->ActivateBannerAd(true);
    }
    if (confettiManager != nullptr) {
        confettiManager->TriggerByTime(CONFETTI_SECONDS);
    }
    PlaySound(E_AudioClipType::Win);
    // Must come before the sequence, which animates from these old values to the new ones.
    UpdateScreenData();
    // Bound to the screen's own object, which stays active while the screen is closed: the
    // sequence runs to its end even when the screen closes, and never outlives the screen.
    engine::Tasks::Start(C_ShowSequence(), &gameObject());
    // Covers an ad that was loaded or used up before this opening, for which no event will come
    // now.
    UpdateClaimAdButtonStatusHandle();
}

// Progress already counts the finished level, hence the minus ones. With a current level of 8 and
// a chapter progress of 3, the title says level 7, the label "2/5" and the bar is 2 * 220 = 440
// units wide; the sequence later moves them to "3/5" and 660.
void ResultScreen::UpdateScreenData() {
    const Data::GameplayData& progress = Progress();
    SetText(levelCompleteLabel,
            "LEVEL " + Notation::SpacedNumber(progress.CurrentLevel() - 1) + " COMPLETED!");
    SetText(intelligenceLabel, Notation::SpacedNumber(progress.ResultBaseIntelligence));
    SetText(chapterLabel, fmt::format("Chapter {}", progress.CurrentChapter()));
    SetText(chapterProgressLabel, ChapterProgressText(progress.ChapterProgress() - 1));
    if (chapterProgressBar != nullptr) {
        chapterProgressBar->sizeDelta = {
            static_cast<float>(progress.ChapterProgress() - 1) * BAR_SEGMENT_WIDTH, 0};
    }
    SetText(levelButtonLabel, LevelCaption(progress.PreviousLevel));
}

void ResultScreen::UpdateClaimAdButtonStatusHandle() {
    const AdmobManager* ads = AdmobManager::Instance();
    // Without an ad manager this is false: the loader stays visible and the button cannot be
    // pressed.
    const bool available = ads != nullptr && ads->IsRewardedAdAvailable();
    if (claimAdLoaderObject != nullptr) {
        claimAdLoaderObject->SetActive(!available);
    }
    if (claimAdButton != nullptr) {
        claimAdButton->SetInteractable(available);
    }
}

// The waits before the fork add up to about 4.15 s. The next-level branch adds 1.5 s and the gift
// branch 3 s, so the ad offer appears after about 5.65 s or 7.15 s. Tweens are not awaited: when
// changing a duration, check it against the wait that follows.
engine::Task ResultScreen::C_ShowSequence() {
    // A reference, so each step reads the progress as it stands at that moment and not as it was
    // when the screen opened.
    const Data::GameplayData& progress = Progress();

    // Step 0: everything that pops in starts at scale 0; the layout arranges for one frame.
    for (engine::RectTransform* group :
         {levelCompletedRectTransform, sunGroupRectTransform, progressBarRectTransform,
          levelGroupRectTransform, claimRewardGroupRectTransform, claimAdGroupRectTransform,
          rewardRectTransform, toolsRectTransform}) {
        // Both the next-level and the claim group go to 0 here; each branch raises just its own,
        // which keeps the other out of sight.
        SetScale(group, 0);
    }
    SetScale(sunShineRectTransform, 0.8f);
    // From here to the reward's alpha, this undoes what an earlier gift branch left behind: a
    // faded bar, a doubled and faded gift with its head raised, and a visible reward.
    if (progressBarCanvasGroup != nullptr) {
        progressBarCanvasGroup->alpha = 1;
    }
    SetScale(giftGroupRectTransform, 1);
    if (giftGroupRectTransform != nullptr) {
        giftGroupRectTransform->anchoredPosition = {GIFT_START_X, GIFT_START_Y};
    }
    if (giftHeadRectTransform != nullptr) {
        giftHeadRectTransform->anchoredPosition = {0, 0};
    }
    if (giftCanvasGroup != nullptr) {
        giftCanvasGroup->alpha = 1;
    }
    if (rewardCanvasGroup != nullptr) {
        rewardCanvasGroup->alpha = 0;
    }
    if (verticalLayout != nullptr) {
        verticalLayout->enabled = true;
    }
    co_await engine::NextFrame{};

    // Step 1: the groups may now be scaled freely.
    if (verticalLayout != nullptr) {
        verticalLayout->enabled = false;
    }
    co_await WaitForSeconds{0.5};

    Pop(levelCompletedRectTransform, 1, 0.5f).SetEase(bounceCurve);
    co_await WaitForSeconds{0.5};

    Pop(sunGroupRectTransform, 1, 0.3f).SetEase(bounceCurve);
    co_await WaitForSeconds{0.35};

    Pop(progressBarRectTransform, 1, 0.35f).SetEase(bounceCurve);
    if (progress.IsChapterComplete()) {
        Play(giftShineVFX);
    }
    co_await WaitForSeconds{1.0};

    Pop(sunShineRectTransform, 1, 0.6f).SetEase(bounceCurve);
    Pop(sunGroupRectTransform, 1.2f, 0.6f).SetEase(bounceCurve);
    // At most 18 steps of 0.065 s make 1.17 s, so the roll is over before the 1.3 s wait ends and
    // the bar starts to fill.
    Notation::RollNumbers(progress.Intelligence(), progress.ResultBaseIntelligence, intelligenceLabel);
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->PlayIntelligenceSound();
    }
    co_await WaitForSeconds{1.3};

    PlaySound(E_AudioClipType::ProgressBarFill);
    SetText(chapterProgressLabel, ChapterProgressText(progress.ChapterProgress()));
    if (chapterProgressBar != nullptr) {
        tween::SizeDelta(*chapterProgressBar,
                         {static_cast<float>(progress.ChapterProgress()) * BAR_SEGMENT_WIDTH, 0}, 0.3f);
    }
    co_await WaitForSeconds{0.5};

    if (progress.IsChapterComplete()) {
        // The gift slides to the middle as the bar fades, then opens and shows its reward.
        if (giftGroupRectTransform != nullptr) {
            tween::AnchorPosX(*giftGroupRectTransform, 0, 0.5f).SetEase(Ease::OutQuad);
        }
        if (progressBarCanvasGroup != nullptr) {
            tween::Fade(*progressBarCanvasGroup, 0, 0.2f);
        }
        co_await WaitForSeconds{0.3};

        // Starts 0.3 s into the 0.5 s slide, so the gift grows while it is still moving.
        Pop(giftGroupRectTransform, 2, 0.5f);
        co_await WaitForSeconds{0.7};

        if (giftHeadRectTransform != nullptr) {
            tween::AnchorPosY(*giftHeadRectTransform, 100, 0.3f).SetEase(Ease::OutQuad);
        }
        Play(giftOpenVFX);
        PlaySound(E_AudioClipType::CollectReward);
        co_await WaitForSeconds{0.2};

        if (rewardCanvasGroup != nullptr) {
            tween::Fade(*rewardCanvasGroup, 1, 0.3f);
        }
        co_await WaitForSeconds{0.2};

        // The reward rises to 100 at scale 0.8 and later drops back to 0 at full size. The second
        // pair of tweens starts 0.6 s after this one, when its 0.4 s are over, so they never pull
        // at the same values together.
        if (rewardRectTransform != nullptr) {
            tween::AnchorPosY(*rewardRectTransform, 100, 0.4f);
        }
        Pop(rewardRectTransform, 0.8f, 0.4f).SetEase(Ease::OutQuad);
        co_await WaitForSeconds{0.3};

        if (giftCanvasGroup != nullptr) {
            tween::Fade(*giftCanvasGroup, 0, 0.4f);
        }
        Stop(giftShineVFX);
        co_await WaitForSeconds{0.3};

        if (rewardRectTransform != nullptr) {
            tween::AnchorPosY(*rewardRectTransform, 0, 0.3f).SetEase(Ease::InExpo);
        }
        Pop(rewardRectTransform, 1, 0.3f).SetEase(Ease::OutQuad);
        co_await WaitForSeconds{0.5};

        // The chapter reward's claim is the only way on: the next-level group stays hidden.
        Pop(claimRewardGroupRectTransform, 1, 0.25f).SetEase(Ease::OutBack);
        Pop(toolsRectTransform, 1, 0.25f).SetEase(Ease::OutBack);
        PlaySound(E_AudioClipType::ShowLevelButton);
        co_await WaitForSeconds{0.5};
    } else {
        co_await WaitForSeconds{0.5};

        Pop(levelGroupRectTransform, 1, 0.25f).SetEase(Ease::OutBack);
        Pop(toolsRectTransform, 1, 0.25f).SetEase(Ease::OutBack);
        Play(levelUpAttractorVFX);
        PlaySound(E_AudioClipType::ShowLevelButton);
        co_await WaitForSeconds{0.4};

        Play(levelUpSparksVFX);
        co_await WaitForSeconds{0.1};

        // One pulse from two tweens: the first grows for 0.125 s, and the second waits exactly
        // that long before shrinking. Without the delay both would drive the same scale at once.
        // The caption changes from the previous level to the current one as the pulse begins.
        Pop(levelGroupRectTransform, 1.2f, 0.125f).SetEase(Ease::Linear);
        Pop(levelGroupRectTransform, 1, 0.125f).SetEase(Ease::Linear).SetDelay(0.125f);
        SetText(levelButtonLabel, LevelCaption(progress.CurrentLevel()));
        PlaySound(E_AudioClipType::LevelUpButtonUpdate);
        co_await WaitForSeconds{0.5};
    }

    // The bounce waits for the pop to complete, because both scale the same rectangle.
    Pop(claimAdGroupRectTransform, 1, 0.25f).SetEase(Ease::OutBack).OnComplete([this] {
        StartClaimAdBounce();
    });
}

// Swings the ad group between its full scale and 1.05, one second each way. The id is what lets
// ShowScreen and the ad reward find and stop the loop.
void ResultScreen::StartClaimAdBounce() {
    // NOTE: the sequence runs on behind a closed screen, and closing is the only thing that
    // stops this endless loop: started after the close it would run for ever.
    if (!IsOpenOrOpening()) {
        return;
    }
    if (claimAdGroupRectTransform != nullptr) {
        tween::Scale(*claimAdGroupRectTransform, CLAIM_AD_BOUNCE_SCALE, 1.0f)
            .SetEase(Ease::OutQuad)
            .SetLoopsYoyo()
            .SetId(CLAIM_AD_BOUNCE_ID);
    }
}

// Static, so it can serve as the interstitial's callback without holding a pointer to this screen.
void ResultScreen::OpenNextLevel() {
    if (ScreensManager* screens = ScreensManager::Instance()) {
        screens->CloseCurrentScreen();
        screens->ShowScreen(E_ScreenName::Game);
    }
}

void ResultScreen::LevelButton() {
    // The current level is the one about to be played: levels below 3 open directly, and 3 is the
    // first to go through the ad.
    if (Progress().CurrentLevel() < INTERSTITIAL_FROM_LEVEL) {
        OpenNextLevel();
        return;
    }
    if (AdmobManager* ads = AdmobManager::Instance()) {
        ads->ShowInterstitialAdIfAvailable(&ResultScreen::OpenNextLevel);
    } else {
        OpenNextLevel();
    }
}

void ResultScreen::ClaimChapterRewardButton() {
    engine::Tasks::Start(C_ClaimChapterReward(), &gameObject());
}

engine::Task ResultScreen::C_ClaimChapterReward() {
    // Comes before the first wait, so that the claim cannot be pressed a second time during the
    // 1.5 s until the next level opens.
    BlockScreenInteraction(true);
    if (flyingCoins != nullptr && giftCoinsInitialPos != nullptr && flyingCoinsTargetPos != nullptr) {
        flyingCoins->ShowFlyingItems(FLYING_COINS, *giftCoinsInitialPos, *flyingCoinsTargetPos,
                                     FLYING_COINS_DELAY);
    }
    // Gives the coins time to fly before the counter moves: five of them, with a delay setting of
    // 0.1 s.
    co_await WaitForSeconds{1.0};
    // The chapter's coins were credited with the level; the counter now rolls to show them.
    Progress().UpdateCoinsValue();
    co_await WaitForSeconds{0.5};
    OpenNextLevel();
}

void ResultScreen::ClaimAdRewardButton() {
    // Disabled before the ad is requested, so a second press cannot ask for another one.
    if (claimAdButton != nullptr) {
        claimAdButton->SetInteractable(false);
    }
    AdmobManager* ads = AdmobManager::Instance();
    if (ads == nullptr) {
        return;
    }
    // The reward may come after the screen is gone (the scene reloaded under the ad).
    const std::weak_ptr<bool> life = gameObject().LifeToken();
    // The token is captured by value and tested before anything reached through this; a token that
    // has expired or holds false means the screen is gone, and the callback leaves without
    // crediting coins.
    ads->ShowRewardedAd([this, life] {
        if (const auto alive = life.lock(); !alive || !*alive) {
            return;
        }
        // The loop has to stop first, or it would work against the shrink to 0 on the same
        // rectangle.
        engine::Tweens::Kill(CLAIM_AD_BOUNCE_ID);
        // The coins are credited at once, while the visible counter follows a second later, after
        // the flying coins have had time to travel. The delayed call is bound to the screen's
        // object.
        Progress().EarnCoins(Data::E_EarnCoinsType::ResultClaim);
        Pop(claimAdGroupRectTransform, 0, 0.2f).SetEase(Ease::InBack);
        if (flyingCoins != nullptr && adRewardCoinsInitialPos != nullptr && flyingCoinsTargetPos != nullptr) {
            flyingCoins->ShowFlyingItems(FLYING_COINS, *adRewardCoinsInitialPos, *flyingCoinsTargetPos,
                                         FLYING_COINS_DELAY);
        }
        engine::Tasks::DelayedCall(
            1.0, [] { Progress().UpdateCoinsValue(); }, &gameObject());
    });
}

} // namespace Tessory::Managers
