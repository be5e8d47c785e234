#include "core/WordsDictionarySO.h"

#include "core/WordListFile.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

namespace Tessory::Data {

namespace {
// The 25-bit key of a playable word.
std::uint32_t Pack(std::string_view p_word) {
    std::uint32_t key = 0;
    for (const char c : p_word) {
        key = (key << 5) | static_cast<std::uint32_t>(c - 'A');
    }
    return key;
}
} // namespace

WordsDictionarySO::~WordsDictionarySO() {
    if (_pending.valid()) {
        if (_loader) {
            _loader->Flush();
        }
        _pending.wait();
    }
}

WordsDictionarySO::Lists WordsDictionarySO::Index(std::vector<std::string> p_words) {
    Lists lists;
    for (const std::string& word : p_words) {
        if (WordListFile::IsPlayableWord(word)) {
            lists.playable.push_back(Pack(word));
        } else {
            lists.others.push_back(word);
        }
    }
    std::sort(lists.playable.begin(), lists.playable.end());
    std::sort(lists.others.begin(), lists.others.end());
    lists.words = std::move(p_words);
    return lists;
}

const std::vector<std::string>& WordsDictionarySO::WordsDatabase() const {
    FinishLoading();
    return _lists.words;
}

void WordsDictionarySO::SetWordsDatabase(std::vector<std::string> p_words) {
    FinishLoading();
    _lists = Index(std::move(p_words));
}

bool WordsDictionarySO::DoesWordExist(std::string_view p_Word) const {
    FinishLoading();
    if (WordListFile::IsPlayableWord(p_Word)) {
        return std::binary_search(_lists.playable.begin(), _lists.playable.end(), Pack(p_Word));
    }
    return std::binary_search(_lists.others.begin(), _lists.others.end(), p_Word, std::less<>{});
}

void WordsDictionarySO::AddWordsToDatabase(const std::filesystem::path& p_streamingAssetsPath) {
    FinishLoading();
    if (fileName.empty()) {
        spdlog::error("[WordsDatabase] FileName is empty");
        return;
    }
    SetWordsDatabase(
        WordListFile::ReadUpperCaseLines(p_streamingAssetsPath / FOLDER_NAME / (fileName + ".txt")));
}

void WordsDictionarySO::AddWordsToDatabaseInBackground(const std::filesystem::path& p_streamingAssetsPath,
                                                       std::function<void(const std::string&)> p_onLoaded) {
    FinishLoading();
    if (fileName.empty()) {
        spdlog::error("[WordsDatabase] FileName is empty");
        return;
    }
    // An unreadable file travels back as the future's exception and is reported on the
    // thread that takes the list in.
    const std::filesystem::path file = p_streamingAssetsPath / FOLDER_NAME / (fileName + ".txt");
    const auto read = [file] { return Index(WordListFile::ReadUpperCaseLines(file)); };
    auto task = std::make_shared<std::packaged_task<Lists()>>(read);
    _pending = task->get_future();
    try {
        if (!_loader) {
            _loader = engine::WorkQueue::Create();
        }
        _loader->Post([task] { (*task)(); });
    } catch (const std::system_error&) {
        (*task)(); // no thread to spare: read now
    }
    _onLoaded = std::move(p_onLoaded);
}

void WordsDictionarySO::FinishLoading() const {
    if (!_pending.valid()) {
        return;
    }
    std::string error;
    if (_loader) {
        _loader->Flush(); // the browser's slices may not have reached it yet
    }
    try {
        _lists = _pending.get();
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown error";
    }
    if (const auto onLoaded = std::exchange(_onLoaded, {})) {
        onLoaded(error);
    }
}

} // namespace Tessory::Data
