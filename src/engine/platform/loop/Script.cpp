/*
 * Reads an input script into a list of commands, stopping at the first bad line. Load reads the
 * whole file and hands the text to Parse, which numbers the lines, strips comments and outer
 * spaces and splits off the first word. ParseLine then checks the rest of the line against that
 * word and fills in one command. Problems travel back as text, which Parse pairs with the line
 * number. A bad line also empties the command list, so half a script is not left behind.
 */
#include "platform/loop/Script.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/io/NumberText.h"
#include "platform/loop/PlatformEvents.h"

namespace engine {
namespace {
// Returns a view into the same text, so the caller's buffer must outlive it. Text of spaces alone
// becomes empty, and the '\r' of Windows line ends goes too.
std::string_view Trim(std::string_view p_text) {
    while (!p_text.empty() && std::isspace(static_cast<unsigned char>(p_text.front()))) {
        p_text.remove_prefix(1);
    }
    while (!p_text.empty() && std::isspace(static_cast<unsigned char>(p_text.back()))) {
        p_text.remove_suffix(1);
    }
    return p_text;
}

// A '#' at the start of a word begins a comment; inside a word it is part of it.
std::string_view WithoutComment(std::string_view p_line) {
    // "click A#1 # note" is cut at the second '#', which follows a space, and leaves "click A#1 ".
    for (std::size_t i = 0; i < p_line.size(); ++i) {
        if (p_line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(p_line[i - 1])))) {
            return p_line.substr(0, i);
        }
    }
    return p_line;
}

bool ParseSeconds(std::string_view p_text, double& p_value) {
    // Both ends are allowed, so 0 and 86400 pass. A NaN fails these comparisons.
    return ParseDecimal(p_text, p_value) && p_value >= 0 && p_value <= Script::MAX_SECONDS;
}

bool ParseFrames(std::string_view p_text, int& p_value) {
    const char* end = p_text.data() + p_text.size();
    auto [ptr, ec] = std::from_chars(p_text.data(), end, p_value);
    // ptr == end refuses trailing characters, as in "10x", and ec catches text that is no number
    // or overflows an int.
    return ec == std::errc{} && ptr == end && p_value > 0 && p_value <= Script::MAX_FRAMES;
}

bool EndsWith(std::string_view p_text, std::string_view p_suffix) {
    // The text must be longer than the suffix, so a bare ".png" is refused. Only the tail is
    // lowered: "A.PNG" passes, but p_suffix itself must be given in lower case.
    if (p_text.size() <= p_suffix.size()) {
        return false;
    }
    std::string tail(p_text.substr(p_text.size() - p_suffix.size()));
    for (char& c : tail) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return tail == p_suffix;
}

// Empty when the line is good, else what is wrong with it.
std::string ParseLine(std::string_view p_word, std::string_view p_rest, ScriptCommand& p_command) {
    using Kind = ScriptCommand::Kind;
    const std::string word(p_word);
    // The kind is set even when an argument makes the line bad; Parse drops the command in that
    // case.
    auto noArgument = [&](Kind p_kind) -> std::string {
        p_command.kind = p_kind;
        return p_rest.empty() ? "" : word + " takes no argument";
    };
    // Command words are matched exactly, so "Wait" is an unknown command.
    if (word == "wait") {
        p_command.kind = Kind::Wait;
        if (!ParseSeconds(p_rest, p_command.seconds)) {
            return "wait needs a number of seconds from 0 to 86400, not '" + std::string(p_rest) + "'";
        }
        return "";
    }
    if (word == "sync") {
        p_command.kind = Kind::Sync;
        if (!ParseSeconds(p_rest, p_command.seconds)) {
            return "sync needs a number of seconds from 0 to 86400, not '" + std::string(p_rest) + "'";
        }
        return "";
    }
    if (word == "settle") {
        p_command.kind = Kind::Settle;
        if (!ParseSeconds(p_rest, p_command.seconds)) {
            return "settle needs a number of seconds from 0 to 86400, not '" + std::string(p_rest) + "'";
        }
        return "";
    }
    if (word == "await") {
        // await S NAME [TEXT]: the first word is the bound, the second the object; a name
        // with spaces cannot be awaited (paths of the game have none).
        p_command.kind = Kind::Await;
        // "10 Play Go now" gives the bound "10", the name "Play" and the text "Go now". Only a
        // space separates these parts; a tab would stay inside a word.
        const std::size_t space = p_rest.find(' ');
        const std::string_view bound = p_rest.substr(0, space);
        // The case without a space needs its own branch: npos + 1 wraps to 0, and substr would
        // return the whole argument again as the name.
        std::string_view rest =
            space == std::string_view::npos ? std::string_view{} : p_rest.substr(space + 1);
        while (!rest.empty() && rest.front() == ' ') {
            rest.remove_prefix(1);
        }
        if (!ParseSeconds(bound, p_command.seconds) || rest.empty()) {
            return "await needs seconds and an object name or path (await 10 Name [text]), not '" +
                   std::string(p_rest) + "'";
        }
        const std::size_t nameEnd = rest.find(' ');
        p_command.argument = rest.substr(0, nameEnd);
        if (nameEnd != std::string_view::npos) {
            std::string_view text = rest.substr(nameEnd + 1);
            while (!text.empty() && text.front() == ' ') {
                text.remove_prefix(1);
            }
            // Spaces inside the text are kept, so a label of several words can be awaited.
            p_command.text = text;
        }
        return "";
    }
    if (word == "frames") {
        p_command.kind = Kind::Frames;
        if (!ParseFrames(p_rest, p_command.frames)) {
            return "frames needs a whole number from 1 to 10000000, not '" + std::string(p_rest) + "'";
        }
        return "";
    }
    if (word == "type") {
        p_command.kind = Kind::Type;
        if (p_rest.empty()) {
            return "type needs letters";
        }
        for (char c : p_rest) {
            if (!std::isalpha(static_cast<unsigned char>(c))) {
                return "type takes letters A to Z only, not '" + std::string(p_rest) + "'";
            }
            // Stored in upper case because the runner appends each letter to the key prefix, and
            // PressKey builds its names the same way.
            p_command.argument += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return "";
    }
    if (word == "key") {
        p_command.kind = Kind::Key;
        const auto key = PlatformEvents::KeyFromName(p_rest);
        if (!key) {
            return "unknown key '" + std::string(p_rest) + "' (A-Z, Return, BackSpace, Escape)";
        }
        p_command.key = *key;
        return "";
    }
    if (word == "click") {
        p_command.kind = Kind::Click;
        if (p_rest.empty()) {
            return "click needs an object name or path";
        }
        // The whole rest of the line is the name, so unlike await a click can name an object with
        // spaces.
        p_command.argument = p_rest;
        return "";
    }
    if (word == "clock") {
        p_command.kind = Kind::Clock;
        // The emptiness test must come first, since front() on an empty view is undefined. "+90"
        // gives 90 seconds, and as a negative number is refused after the plus, the clock cannot
        // be set back.
        if (p_rest.empty() || p_rest.front() != '+' || !ParseSeconds(p_rest.substr(1), p_command.seconds)) {
            return "clock needs +SECONDS (from 0 to 86400), not '" + std::string(p_rest) + "'";
        }
        return "";
    }
    if (word == "screenshot" || word == "dump") {
        const bool screenshot = word == "screenshot";
        p_command.kind = screenshot ? Kind::Screenshot : Kind::Dump;
        if (!EndsWith(p_rest, screenshot ? ".png" : ".json")) {
            return word + " needs a file name ending in " + (screenshot ? ".png" : ".json");
        }
        p_command.argument = p_rest;
        return "";
    }
    if (word == "pause") {
        return noArgument(Kind::Pause);
    }
    if (word == "resume") {
        return noArgument(Kind::Resume);
    }
    if (word == "quit") {
        return noArgument(Kind::Quit);
    }
    return "unknown command '" + word + "'";
}
} // namespace

bool Script::Parse(std::string_view p_text, Script& p_script, ScriptError& p_error) {
    p_script.commands.clear();
    int number = 0;
    // start may equal the size: "quit\n" has 5 characters, so a last, empty line begins at 5 and
    // is skipped, and then start is 6 and the loop ends.
    for (std::size_t start = 0; start <= p_text.size();) {
        std::size_t end = p_text.find('\n', start);
        if (end == std::string_view::npos) {
            end = p_text.size();
        }
        const std::string_view line = Trim(WithoutComment(p_text.substr(start, end - start)));
        start = end + 1;
        // Counted before blank and comment lines are skipped, so error numbers match the lines of
        // the file.
        ++number;
        if (line.empty()) {
            continue;
        }
        std::size_t space = 0;
        while (space < line.size() && !std::isspace(static_cast<unsigned char>(line[space]))) {
            ++space;
        }
        ScriptCommand command;
        command.line = number;
        // For a word alone, space equals the line's size; substr accepts that and gives an empty
        // argument.
        const std::string problem = ParseLine(line.substr(0, space), Trim(line.substr(space)), command);
        if (!problem.empty()) {
            p_error = {number, problem};
            p_script.commands.clear();
            return false;
        }
        p_script.commands.push_back(std::move(command));
    }
    // A text with no commands is a valid, empty script.
    return true;
}

bool Script::Load(const std::filesystem::path& p_file, Script& p_script, ScriptError& p_error) {
    // A folder opens like a file and reads as nothing: it would play an empty script.
    std::error_code ec;
    if (std::filesystem::is_directory(p_file, ec)) {
        p_error = {0, "cannot read the script " + p_file.string() + ": it is a folder"};
        return false;
    }
    std::ifstream in(p_file, std::ios::binary);
    if (!in) {
        p_error = {0, "cannot read the script " + p_file.string()};
        return false;
    }
    std::ostringstream text;
    // An empty file inserts nothing and only sets the failbit of text, so Parse still gets an
    // empty string.
    text << in.rdbuf();
    return Parse(text.str(), p_script, p_error);
}

} // namespace engine
