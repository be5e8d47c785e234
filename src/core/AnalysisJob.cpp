#include "core/AnalysisJob.h"

#include <spdlog/spdlog.h>

namespace Tessory::Managers {

AnalysisJob::AnalysisJob(std::shared_ptr<const GameAnalysis> p_analysis, std::string p_levelWord,
                         std::vector<std::string> p_guesses)
    : _analysis(std::move(p_analysis)) {
    _worker->Post([this, word = std::move(p_levelWord), guesses = std::move(p_guesses)] {
        std::optional<std::vector<GameAnalysis::Row>> rows;
        std::string error;
        // Nothing may leave the job: on a thread an escaping exception would end the process.
        try {
            rows = _analysis->Analyse(word, guesses, &_progress);
        } catch (const std::exception& e) {
            error = e.what();
        } catch (...) {
            error = "unknown error";
        }
        const std::lock_guard lock(_mutex);
        _result = std::move(rows);
        _error = std::move(error);
        _done = true;
    });
}

AnalysisJob::~AnalysisJob() {
    _progress.stop = true;
    _worker.reset(); // waits for the search, which sees the flag within 64 guesses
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
    return std::exchange(_result, std::nullopt);
}

std::string AnalysisJob::Error() const {
    const std::lock_guard lock(_mutex);
    return _error;
}

} // namespace Tessory::Managers
