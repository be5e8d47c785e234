#include "storage/SaveWriter.h"

#include <spdlog/spdlog.h>

namespace Tessory::Data {

SaveWriter& SaveWriter::Get() {
    static SaveWriter writer;
    return writer;
}

SaveWriter::SaveWriter() : _queue(engine::WorkQueue::Create()) {}

SaveWriter::~SaveWriter() = default;

void SaveWriter::Post(std::function<void()> p_job) {
    _queue->Post([job = std::move(p_job)] {
        try {
            job();
        } catch (const std::exception& e) {
            // Nobody waits for a threaded save; the log is the only place its failure can go.
            spdlog::error("SaveWriter::Run(): a threaded save failed: {}", e.what());
        } catch (...) {
            spdlog::error("SaveWriter::Run(): a threaded save failed with an unknown exception");
        }
    });
}

void SaveWriter::Flush() {
    _queue->Flush();
}

} // namespace Tessory::Data
