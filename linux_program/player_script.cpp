#include "linux_program/player_script.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/host/text/regular_file.h"
#include "platform/host/text/words.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// The words of a shell line up to a comment, with plain quotes taken off; a word with an
// expansion or an escape in it is kept as "$", which names nothing that can be told.
std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, unknown = false;
    char quote = 0;
    // Ends the word under way. inWord decides, not the text, so '' still gives an empty word. One
    // unknown part makes the whole word "$": $HOME/play gives "$", not "/play".
    auto finish = [&] {
        if (inWord) words.push_back(unknown ? "$" : word);
        word.clear();
        inWord = unknown = false;
    };
    for (char c : line) {
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            else if (quote == '"' && (c == '$' || c == '`' || c == '\\'))
                unknown = true;
            else
                word += c;
            continue;
        }
        if (c == ' ' || c == '\t') {
            finish();
        } else if (c == '#' && !inWord) {
            // A # starts a comment only where no word is under way: a#b stays one word.
            break;
        } else if (c == ';' || c == '&' || c == '|') {
            // A separator ends the word even without a space and is kept as a word for each
            // character: a&&exec b gives a, &, &, exec, b.
            finish();
            words.push_back(std::string(1, c));
        } else {
            inWord = true;
            if (c == '\'' || c == '"')
                quote = c;
            else if (c == '$' || c == '`' || c == '\\' || c == '*' || c == '?' || c == '~')
                unknown = true;
            else
                word += c;
        }
    }
    finish();
    return words;
}

// A program as execvp finds it: a name with a '/' as it stands (relative to the folder the
// player starts in), any other through PATH.
bool programExists(const std::string& name, const fs::path& folder) {
    if (name.find('/') != std::string::npos) {
        const fs::path path = name[0] == '/' ? fs::path(name) : folder / name;
        return access(path.c_str(), X_OK) == 0;
    }
    const char* pathVariable = std::getenv("PATH");
    const std::string path = pathVariable != nullptr ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
    for (const std::string& entry : piecesOf(path, ':')) {
        // An empty PATH entry stands for the current folder, here the one passed in.
        const fs::path candidate = (entry.empty() ? folder : fs::path(entry)) / name;
        std::error_code failure;
        // A folder can pass the X_OK test too, so it is ruled out.
        if (access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate, failure)) return true;
    }
    return false;
}

std::string notThere(const std::string& name) {
    return name.find('/') != std::string::npos ? ", which is not there or not executable"
                                               : ", which is not installed (not in PATH)";
}

// The lines of a script, its #! line first; false when it is none or cannot be read.
bool scriptLines(const fs::path& script, std::vector<std::string>& lines) {
    // A script is a few lines; a larger file, or one that is no regular file, tells nothing.
    constexpr off_t largestScript = 1 << 20;
    std::string bytes, reason;
    if (!readRegularFile(script, largestScript, bytes, reason)) return false;
    lines = piecesOf(bytes, '\n');
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\r') line.pop_back();
    return !lines.empty() && lines.front().rfind("#!", 0) == 0;
}

bool isShell(const std::vector<std::string>& interpreter) {
    const std::string shell = fs::path(interpreter.front()).filename() == "env" && interpreter.size() > 1
                                  ? interpreter[1]
                                  : fs::path(interpreter.front()).filename().string();
    return shell == "sh" || shell == "bash" || shell == "dash";
}

bool endsCommand(const std::string& word) { return word == ";" || word == "&" || word == "|"; }

// Each exec of the shell script's lines: its line's words, where its program's word is, and
// the line's number.
template <typename Visit>
void forEachExec(const std::vector<std::string>& lines, Visit visit) {
    for (size_t index = 1; index < lines.size(); ++index) {
        const std::vector<std::string> words = wordsOf(lines[index]);
        for (size_t i = 0; i + 1 < words.size(); ++i) {
            const bool commandStart = i == 0 || endsCommand(words[i - 1]);
            if (!commandStart || words[i] != "exec") continue;
            size_t program = i + 1;
            while (program < words.size() && words[program][0] == '-') ++program;  // exec's own options
            if (program >= words.size() || words[program] == "$" || endsCommand(words[program])) continue;
            if (!visit(lines[index], words, program, static_cast<int>(index + 1))) return;
        }
    }
}

}  // namespace

std::string missingProgramOfScript(const fs::path& script) {
    std::vector<std::string> lines;
    if (!scriptLines(script, lines)) return "";
    const fs::path folder = script.parent_path();
    std::vector<std::string> interpreter = wordsOf(lines.front().substr(2));
    if (interpreter.empty() || interpreter.front()[0] != '/') return "";
    if (!programExists(interpreter.front(), folder))
        return "is a script for " + interpreter.front() + notThere(interpreter.front());
    if (!isShell(interpreter)) return "";
    std::string missing;
    forEachExec(lines, [&](const std::string&, const std::vector<std::string>& words, size_t program, int number) {
        if (programExists(words[program], folder)) return true;
        missing = "runs " + words[program] + " (line " + std::to_string(number) + ": exec)" + notThere(words[program]);
        return false;
    });
    return missing;
}

bool handOverOfScript(const fs::path& script, HandOver& handOver) {
    std::vector<std::string> lines;
    if (!scriptLines(script, lines)) return false;
    const std::vector<std::string> interpreter = wordsOf(lines.front().substr(2));
    if (interpreter.empty() || !isShell(interpreter)) return false;
    bool found = false;
    forEachExec(lines, [&](const std::string& line, const std::vector<std::string>& words, size_t program, int number) {
        // Its words up to the one with an expansion, which must be the script's own arguments
        // and the command's last word.
        size_t last = program + 1;
        while (last < words.size() && words[last] != "$" && !endsCommand(words[last])) ++last;
        if (last >= words.size() || words[last] != "$" || line.find("\"$@\"") == std::string::npos) return true;
        if (last + 1 < words.size() && !endsCommand(words[last + 1])) return true;
        handOver.program = words[program];
        handOver.wordsBefore.assign(words.begin() + static_cast<long>(program) + 1,
                                    words.begin() + static_cast<long>(last));
        handOver.line = number;
        found = true;
        return false;
    });
    return found;
}

}  // namespace host
