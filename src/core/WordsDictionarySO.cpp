/*
 * Fills a word list from a file or from given strings and answers whether a word is in it. A
 * Loader gathers the lines, indexes them and sorts the index in bounded steps; its finished Lists
 * replace the held ones in one assignment, so a failed read leaves the old list whole. A
 * background read hands its Lists over through a promise, and FinishLoading takes them from the
 * future. Lookups and setters call FinishLoading before they touch _lists, so none of them works
 * on a half-done read.
 */
#include "core/WordsDictionarySO.h"

#include "core/WordListFile.h"

#include "platform/io/MainThread.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <system_error>
#include <utility>

namespace Tessory::Data {

namespace {
// The 25-bit key of a playable word.
std::uint32_t Pack(std::string_view p_word) {
    // Five bits a letter, A as 0, the first letter highest, so keys sort as the words do: "ABCDE"
    // gives 1 * 32768 + 2 * 1024 + 3 * 32 + 4 = 34916. Other characters would spill into
    // neighbouring letters, so check IsPlayableWord first.
    std::uint32_t key = 0;
    for (const char c : p_word) {
        key = (key << 5) | static_cast<std::uint32_t>(c - 'A');
    }
    return key;
}
} // namespace

WordsDictionarySO::~WordsDictionarySO() {
    if (_pending.valid()) {
        // Flush comes before the wait: where the read runs in slices on this same thread, waiting
        // alone would never end.
        if (_loader) {
            _loader->Flush();
        }
        _pending.wait();
    }
}

// Starts at Index, as there is no file to read; the words keep their case.
WordsDictionarySO::Loader::Loader(const std::vector<std::string>& p_words) : _phase(Phase::Index) {
    std::size_t bytes = 0;
    for (const std::string& word : p_words) {
        bytes += word.size();
    }
    _lists.words.text.reserve(bytes);
    _lists.words.ends.reserve(p_words.size());
    for (const std::string& word : p_words) {
        _lists.words.push_back(word);
    }
}

// Resumable heap sort: p_sort.heap counts the items in the heap, first growing to the whole list,
// then shrinking as each pop moves the largest to the end. Three items out of order take three
// pushes and two pops, five units. Running out of units leaves p_sort ready for the next call.
template <typename T>
bool WordsDictionarySO::Loader::SortStep(std::vector<T>& p_items, Sort& p_sort, std::size_t& p_units) {
    if (p_sort.inOrder) {
        return true;
    }
    for (; p_units > 0; --p_units) {
        if (!p_sort.built) {
            if (p_sort.heap == p_items.size()) {
                p_sort.built = true;
            } else {
                std::push_heap(p_items.begin(), p_items.begin() + static_cast<std::ptrdiff_t>(++p_sort.heap));
                continue;
            }
        }
        if (p_sort.heap <= 1) {
            return true;
        }
        std::pop_heap(p_items.begin(), p_items.begin() + static_cast<std::ptrdiff_t>(p_sort.heap--));
    }
    return p_sort.built && p_sort.heap <= 1;
}

bool WordsDictionarySO::Loader::Step(std::size_t p_units) {
    std::size_t units = std::max<std::size_t>(p_units, 1);
    const std::size_t start = units;
    if (_phase == Phase::Read) {
        const std::size_t before = _reader.Units();
        const bool more = _reader.Step(units);
        // The reader spends no more than it was given, so this cannot wrap below zero; what is
        // left goes to the next phase.
        units -= _reader.Units() - before;
        if (!more) {
            _lists.words = _reader.TakeJoinedLines();
            _phase = Phase::Index;
        }
    }
    if (_phase == Phase::Index) {
        const JoinedLines& words = _lists.words;
        if (_next == 0) {
            // Nearly every word is playable: held at its final size, not grown by doubling.
            _lists.playable.reserve(words.size());
        }
        for (; _next < words.size() && units > 0; ++_next, --units) {
            const std::string_view word = words[_next];
            if (WordListFile::IsPlayableWord(word)) {
                const std::uint32_t key = Pack(word);
                // Compared with the last key before the new one joins; equal neighbours still
                // count as in order, so duplicates alone cause no sort.
                _playableSort.inOrder =
                    _playableSort.inOrder && (_lists.playable.empty() || _lists.playable.back() <= key);
                _lists.playable.push_back(key);
            } else {
                _othersSort.inOrder =
                    _othersSort.inOrder && (_lists.others.empty() || _lists.others.back() <= word);
                _lists.others.emplace_back(word);
            }
        }
        if (_next == words.size()) {
            _phase = Phase::SortPlayable;
        }
    }
    // Runs even with no units left: a list already in order passes at once.
    if (_phase == Phase::SortPlayable && SortStep(_lists.playable, _playableSort, units)) {
        _phase = Phase::SortOthers;
    }
    if (_phase == Phase::SortOthers && SortStep(_lists.others, _othersSort, units)) {
        _phase = Phase::Done;
    }
    _units += start - units;
    return _phase != Phase::Done;
}

WordsDictionarySO::Lists WordsDictionarySO::Index(const std::vector<std::string>& p_words) {
    Loader loader(p_words);
    while (loader.Step(std::numeric_limits<std::size_t>::max())) {
    }
    return loader.TakeLists();
}

std::vector<std::string> WordsDictionarySO::WordsDatabase() const {
    FinishLoading();
    return _lists.words.Split();
}

bool WordsDictionarySO::HoldsPlayableWord() const {
    FinishLoading();
    return !_lists.playable.empty();
}

void WordsDictionarySO::SetWordsDatabase(const std::vector<std::string>& p_words) {
    // A read still pending would otherwise replace these words later.
    FinishLoading();
    _lists = Index(p_words);
}

bool WordsDictionarySO::DoesWordExist(std::string_view p_Word) const {
    FinishLoading();
    // Must choose the list by the same test as Loader::Step: "apple" is not playable, so it is
    // looked up among the others and never packed.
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
    Loader loader(p_streamingAssetsPath / FOLDER_NAME / (fileName + ".txt"));
    while (loader.Step(std::numeric_limits<std::size_t>::max())) {
    }
    _lists = loader.TakeLists();
}

void WordsDictionarySO::AddWordsToDatabaseInBackground(const std::filesystem::path& p_streamingAssetsPath,
                                                       std::function<void(const std::string&)> p_onLoaded,
                                                       std::unique_ptr<engine::WorkQueue> p_queue) {
    FinishLoading();
    if (fileName.empty()) {
        spdlog::error("[WordsDatabase] FileName is empty");
        return;
    }
    // An unreadable file travels back as the future's exception and is reported on the
    // thread that takes the list in.
    auto loader = std::make_shared<Loader>(p_streamingAssetsPath / FOLDER_NAME / (fileName + ".txt"));
    auto lists = std::make_shared<std::promise<Lists>>();
    _pending = lists->get_future();
    _onLoaded = std::move(p_onLoaded);
    const auto step = [this, loader, lists, alive = std::weak_ptr<char>(_alive)] {
        try {
            if (loader->Step(Loader::STEP_UNITS)) {
                return true;
            }
            lists->set_value(loader->TakeLists());
        } catch (...) {
            lists->set_exception(std::current_exception());
        }
        // Taken in on the main thread's next turn, unless the list has gone meanwhile. Only a
        // finished read is taken in: a newer one asked since must not be waited for.
        engine::MainThread::Post([this, alive] {
            // alive is tested first, because this may dangle once the list is gone.
            if (alive.lock() && _pending.valid() &&
                _pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
                FinishLoading();
            }
        });
        return false;
    };
    try {
        // The wait at the top has ended any earlier read, so its queue can be replaced here.
        if (p_queue) {
            _loader = std::move(p_queue);
        } else if (!_loader) {
            _loader = engine::WorkQueue::Create();
        }
        _loader->PostSteps(step);
    } catch (const std::system_error&) {
        while (step()) { // no thread to spare: read now
        }
    }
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
        // get() leaves _pending invalid, so later calls return at the top; if it throws, _lists is
        // not assigned.
        _lists = _pending.get();
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown error";
    }
    // Emptied before the call, so a callback that starts another read can store its own without
    // losing it.
    if (const auto onLoaded = std::exchange(_onLoaded, {})) {
        onLoaded(error);
    }
}

} // namespace Tessory::Data
