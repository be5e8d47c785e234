#include "core/BoardLinks.h"

#include <utility>

namespace Tessory::Managers {

namespace {
template <typename Fn, typename... Args>
void Call(const Fn& p_fn, Args&&... p_args) {
    if (p_fn) {
        p_fn(std::forward<Args>(p_args)...);
    }
}

template <typename R, typename Fn, typename... Args>
R Ask(const Fn& p_fn, R p_fallback, Args&&... p_args) {
    return p_fn ? p_fn(std::forward<Args>(p_args)...) : p_fallback;
}
} // namespace

std::string BoardLinks::GetLevelWord(int p_level) {
    return Ask(getLevelWord, std::string{}, p_level);
}
bool BoardLinks::DoesWordExist(const std::string& p_word) {
    return Ask(doesWordExist, false, p_word);
}
int BoardLinks::CurrentLevel() {
    return Ask(currentLevel, 1);
}
int BoardLinks::Coins() {
    return Ask(coins, 0);
}
void BoardLinks::UseHint() {
    Call(useHint);
}
void BoardLinks::CompleteLevel(int p_completeType) {
    Call(completeLevel, p_completeType);
}
Data::SavedGameSO* BoardLinks::SavedGame() {
    return Ask(savedGame, static_cast<Data::SavedGameSO*>(nullptr));
}
void BoardLinks::SaveToFile(Data::SavedGameSO& p_savedGame) {
    Call(saveToFile, p_savedGame);
}
void BoardLinks::LoadFromFile(Data::SavedGameSO& p_savedGame) {
    Call(loadFromFile, p_savedGame);
}
void BoardLinks::DeleteFile(Data::SavedGameSO& p_savedGame) {
    Call(deleteFile, p_savedGame);
}
void BoardLinks::ShowResultScreen() {
    Call(showResultScreen);
}
void BoardLinks::ShowGameOverScreen() {
    Call(showGameOverScreen);
}
void BoardLinks::ShowNoCoinsScreen() {
    Call(showNoCoinsScreen);
}
void BoardLinks::CloseCurrentScreen() {
    Call(closeCurrentScreen);
}
bool BoardLinks::IsGameScreenOpen() {
    return Ask(isGameScreenOpen, false);
}
void BoardLinks::BlockGameScreenInteraction() {
    Call(blockGameScreenInteraction);
}
bool BoardLinks::IsRewardedAdAvailable() {
    return Ask(isRewardedAdAvailable, false);
}
void BoardLinks::ShowRewardedAd(std::function<void()> p_earnedRewardAction) {
    Call(showRewardedAd, std::move(p_earnedRewardAction));
}
engine::Subscription BoardLinks::JoinRewardedAdLoaded(std::function<void()> p_handler) {
    return joinRewardedAdLoaded ? joinRewardedAdLoaded(std::move(p_handler)) : engine::Subscription{};
}
void BoardLinks::PlaySound(int p_audioClipType) {
    Call(playSound, p_audioClipType);
}
void BoardLinks::LogLevelStart() {
    Call(logLevelStart);
}
void BoardLinks::LogLevelCompleted() {
    Call(logLevelCompleted);
}
engine::Subscription BoardLinks::JoinBeforeSoftClose(std::function<void()> p_handler) {
    return joinBeforeSoftClose ? joinBeforeSoftClose(std::move(p_handler)) : engine::Subscription{};
}

void BoardLinks::Clear() {
    getLevelWord = nullptr;
    doesWordExist = nullptr;
    currentLevel = nullptr;
    coins = nullptr;
    useHint = nullptr;
    completeLevel = nullptr;
    savedGame = nullptr;
    saveToFile = nullptr;
    loadFromFile = nullptr;
    deleteFile = nullptr;
    showResultScreen = nullptr;
    showGameOverScreen = nullptr;
    showNoCoinsScreen = nullptr;
    closeCurrentScreen = nullptr;
    isGameScreenOpen = nullptr;
    blockGameScreenInteraction = nullptr;
    isRewardedAdAvailable = nullptr;
    showRewardedAd = nullptr;
    joinRewardedAdLoaded = nullptr;
    playSound = nullptr;
    logLevelStart = nullptr;
    logLevelCompleted = nullptr;
    joinBeforeSoftClose = nullptr;
}

} // namespace Tessory::Managers
