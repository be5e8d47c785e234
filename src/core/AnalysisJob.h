#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/GameAnalysis.h"
#include "platform/io/WorkQueue.h"

namespace Tessory::Managers {

// One look back computed in the background (a worker thread on the desktop; in the browser,
// for now, one slice that holds its frame until the search ends). The owner polls Fraction
// and TakeResult from the main thread; destroying the job stops the search and waits for it.
class AnalysisJob {
public:
    AnalysisJob(std::shared_ptr<const GameAnalysis> p_analysis, std::string p_levelWord,
                std::vector<std::string> p_guesses);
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
    std::unique_ptr<engine::WorkQueue> _worker = engine::WorkQueue::Create();
};

} // namespace Tessory::Managers
