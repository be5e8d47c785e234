#pragma once

#include <functional>
#include <string>

#include "platform/Event.h"

namespace Tessory::Data {
class SavedGameSO;
}

namespace Tessory::Managers {

// Everything the puzzle core asks of the data manager, the player's progress, the screens,
// the ad, audio and analytics managers and the soft close, kept in this one place. Each
// entry is filled by whoever owns the other side; an entry left empty does nothing and
// answers false, zero or an empty text.
struct BoardLinks {
    // Word lists and progress.
    static inline std::function<std::string(int p_level)> getLevelWord;
    static inline std::function<bool(const std::string& p_word)> doesWordExist;
    static inline std::function<int()> currentLevel;
    static inline std::function<int()> coins;
    static inline std::function<void()> useHint;
    // Takes an E_CompleteType value: the row index 0 to 5, or 6 for a skip.
    static inline std::function<void(int p_completeType)> completeLevel;

    // The unfinished level and its save file.
    static inline std::function<Data::SavedGameSO*()> savedGame;
    static inline std::function<void(Data::SavedGameSO&)> saveToFile;
    static inline std::function<void(Data::SavedGameSO&)> loadFromFile;
    static inline std::function<void(Data::SavedGameSO&)> deleteFile;

    // Screens.
    static inline std::function<void()> showResultScreen;
    static inline std::function<void()> showGameOverScreen;
    static inline std::function<void()> showNoCoinsScreen;
    static inline std::function<void()> closeCurrentScreen;
    static inline std::function<bool()> isGameScreenOpen;
    static inline std::function<void()> blockGameScreenInteraction;

    // Rewarded ads: the action runs only when the reward was earned.
    static inline std::function<bool()> isRewardedAdAvailable;
    static inline std::function<void(std::function<void()> p_earnedRewardAction)> showRewardedAd;
    static inline std::function<engine::Subscription(std::function<void()>)> joinRewardedAdLoaded;

    // Sounds (E_AudioClipType values), analytics, soft close.
    static inline std::function<void(int p_audioClipType)> playSound;
    static inline std::function<void()> logLevelStart;
    static inline std::function<void()> logLevelCompleted;
    static inline std::function<engine::Subscription(std::function<void()>)> joinBeforeSoftClose;

    static constexpr int COMPLETE_TYPE_SKIP = 6;
    static constexpr int SOUND_HINT = 11;

    static std::string GetLevelWord(int p_level);
    static bool DoesWordExist(const std::string& p_word);
    static int CurrentLevel();
    static int Coins();
    static void UseHint();
    static void CompleteLevel(int p_completeType);
    static Data::SavedGameSO* SavedGame();
    static void SaveToFile(Data::SavedGameSO& p_savedGame);
    static void LoadFromFile(Data::SavedGameSO& p_savedGame);
    static void DeleteFile(Data::SavedGameSO& p_savedGame);
    static void ShowResultScreen();
    static void ShowGameOverScreen();
    static void ShowNoCoinsScreen();
    static void CloseCurrentScreen();
    static bool IsGameScreenOpen();
    static void BlockGameScreenInteraction();
    static bool IsRewardedAdAvailable();
    static void ShowRewardedAd(std::function<void()> p_earnedRewardAction);
    static engine::Subscription JoinRewardedAdLoaded(std::function<void()> p_handler);
    static void PlaySound(int p_audioClipType);
    static void LogLevelStart();
    static void LogLevelCompleted();
    static engine::Subscription JoinBeforeSoftClose(std::function<void()> p_handler);

    // Empties every entry (tests).
    static void Clear();
};

} // namespace Tessory::Managers
