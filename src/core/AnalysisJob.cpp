#include "core/AnalysisJob.h"

#include <spdlog/spdlog.h>

namespace Tessory::Managers {

AnalysisJob::AnalysisJob(std::shared_ptr<const GameAnalysis> p_analysis, std::string p_levelWord,
                         std::vector<std::string> p_guesses, std::unique_ptr<engine::WorkQueue> p_worker)
    : _analysis(std::move(p_analysis)), _worker(std::move(p_worker)) {
    // The search begins in the first step, off the caller's thread on the desktop.
    auto search = std::make_shared<std::optional<GameAnalysis::Search>>();
    _worker->PostSteps([this, search, word = std::move(p_levelWord), guesses = std::move(p_guesses)] {
        std::string error;
        // Nothing may leave the job: on a thread an escaping exception would end the process.
        try {
            if (!search->has_value()) {
                search->emplace(*_analysis, word, guesses, &_progress);
            }
            if ((*search)->Step(STEP_UNITS)) {
                return true;
            }
        } catch (const std::exception& e) {
            error = e.what();
        } catch (...) {
            error = "unknown error";
        }
        const std::lock_guard lock(_mutex);
        if (error.empty()) {
            _result = (*search)->TakeRows();
        }
        _error = std::move(error);
        _done = true;
        return false;
    });
}

AnalysisJob::~AnalysisJob() {
    _progress.stop = true;
    _worker.reset(); // the next step sees the flag and ends the search
}

bool AnalysisJob::IsDone() const {
    const std::lock_guard lock(_mutex);
    return _done;
}

std::optional<std::vector<GameAnalysis::Row>> AnalysisJob::TakeResult() {
    const std::lock_guard lock(_mutex);
    if (!_done || !_error.empty()) {
        return std::nullopt;
    }
    // The rows are handed out once; a later call finds nothing, though IsDone stays true.
    return std::exchange(_result, std::nullopt);
}

std::string AnalysisJob::Error() const {
    const std::lock_guard lock(_mutex);
    return _error;
}

} // namespace Tessory::Managers
