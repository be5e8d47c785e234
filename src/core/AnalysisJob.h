#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/GameAnalysis.h"
#include "platform/io/WorkQueue.h"

namespace Tessory::Managers {

// One look back computed in the background, in steps of the search (GameAnalysis::Search):
// on the desktop its queue's thread runs them one after another; in the browser they run in
// the slices between frames. The owner polls Fraction and TakeResult from the main thread;
// destroying the job stops the search and waits for the step that is running.
class AnalysisJob {
public:
    // Colourings a step: 0.1 ms on a desktop, 0.3 ms in its browser, about 1 ms on a phone
    // four times slower, so that several steps fill a browser's 4 ms slice.
    static constexpr std::int64_t STEP_UNITS = 1 << 13;

    AnalysisJob(std::shared_ptr<const GameAnalysis> p_analysis, std::string p_levelWord,
                std::vector<std::string> p_guesses,
                std::unique_ptr<engine::WorkQueue> p_worker = engine::WorkQueue::Create());
    ~AnalysisJob();
    AnalysisJob(const AnalysisJob&) = delete;
    AnalysisJob& operator=(const AnalysisJob&) = delete;

    float Fraction() const { return _progress.Fraction(); }
    bool IsDone() const;
    // The rows once done, else nothing; an error of the worker is its text.
    std::optional<std::vector<GameAnalysis::Row>> TakeResult();
    std::string Error() const;

private:
    std::shared_ptr<const GameAnalysis> _analysis;
    GameAnalysis::Progress _progress;
    mutable std::mutex _mutex;
    bool _done = false;
    std::optional<std::vector<GameAnalysis::Row>> _result;
    std::string _error;
    std::unique_ptr<engine::WorkQueue> _worker;
};

} // namespace Tessory::Managers
