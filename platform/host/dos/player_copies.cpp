#include "platform/host/dos/player_copies.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace host {

namespace fs = std::filesystem;

namespace {

// What a signal handler may touch: the paths as they were when the signals were blocked
// around the last change.
const char* volatile signalFolder = nullptr;
const std::vector<std::string>* volatile signalCopies = nullptr;

// Signals that end the program, and the actions they had before ours.
constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction previousActions[sizeof endingSignals / sizeof endingSignals[0]];

void removeAllNow() {
    if (const std::vector<std::string>* copies = signalCopies)
        for (const std::string& copy : *copies) unlink(copy.c_str());
    if (const char* folder = signalFolder) rmdir(folder);
}

void onEndingSignal(int signalNumber, siginfo_t* info, void* context) {
    size_t index = 0;
    while (endingSignals[index] != signalNumber) ++index;
    const struct sigaction& previous = previousActions[index];
    // Ctrl-C that the front-end turns into a key ends the program later, by the usual way.
    const bool handledElsewhere = signalNumber == SIGINT && previous.sa_handler != SIG_DFL;
    if (!handledElsewhere) removeAllNow();
    if (previous.sa_flags & SA_SIGINFO) {
        previous.sa_sigaction(signalNumber, info, context);
    } else if (previous.sa_handler != SIG_DFL) {
        previous.sa_handler(signalNumber);
    } else {
        signal(signalNumber, SIG_DFL);
        raise(signalNumber);
    }
}

// A signal that was ignored when we started (nohup) stays ignored.
void installHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (size_t i = 0; i < sizeof endingSignals / sizeof endingSignals[0]; ++i) {
        struct sigaction action = {};
        action.sa_sigaction = onEndingSignal;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(endingSignals[i], &action, &previousActions[i]);
        if (!(previousActions[i].sa_flags & SA_SIGINFO) && previousActions[i].sa_handler == SIG_IGN)
            sigaction(endingSignals[i], &previousActions[i], nullptr);
    }
}

// Keeps the handlers from seeing the list of copies half changed.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t all;
        sigemptyset(&all);
        for (int signalNumber : endingSignals) sigaddset(&all, signalNumber);
        sigprocmask(SIG_BLOCK, &all, &saved_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

private:
    sigset_t saved_;
};

}  // namespace

PlayerCopies::~PlayerCopies() { removeFolder(); }

fs::path PlayerCopies::baseFolder() {
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(variable);
        std::error_code failure;
        if (value != nullptr && value[0] == '/' && fs::is_directory(value, failure)) return value;
    }
    return "/tmp";
}

bool PlayerCopies::makeFolder() {
    if (!folder_.empty()) return true;
    std::string pattern = (baseFolder() / "quorvista-play-XXXXXX").string();
    // mkdtemp makes the folder with mode 0700.
    if (mkdtemp(pattern.data()) == nullptr) return false;
    SignalsHeld held;
    folder_ = pattern;
    signalFolder = folder_.c_str();
    signalCopies = &copies_;
    installHandlers();
    return true;
}

bool PlayerCopies::copy(DiscImage& image, const DiscEntry& file, fs::path& copyPath) {
    if (!makeFolder()) return false;
    const fs::path target = folder_ / file.name;
    const int descriptor = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // A second file of the same name in one play cannot be given under its own name.
    if (descriptor < 0) return false;
    {
        SignalsHeld held;
        copies_.push_back(target.string());
    }
    uint8_t buffer[64 * 1024];
    uint64_t offset = 0;
    bool complete = true;
    while (offset < file.size) {
        size_t got = 0;
        if (!image.read(file, offset, buffer, sizeof buffer, got) || got == 0) {
            complete = false;
            break;
        }
        for (size_t written = 0; written < got;) {
            const ssize_t result = ::write(descriptor, buffer + written, got - written);
            if (result < 0 && errno == EINTR) continue;
            if (result <= 0) {
                complete = false;
                break;
            }
            written += static_cast<size_t>(result);
        }
        if (!complete) break;
        offset += got;
    }
    if (::close(descriptor) != 0) complete = false;
    if (!complete) return false;
    copyPath = target;
    return true;
}

void PlayerCopies::removeCopies() {
    SignalsHeld held;
    for (const std::string& copy : copies_) unlink(copy.c_str());
    copies_.clear();
}

void PlayerCopies::removeFolder() {
    removeCopies();
    if (folder_.empty()) return;
    SignalsHeld held;
    rmdir(folder_.c_str());
    signalFolder = nullptr;
    signalCopies = nullptr;
    folder_.clear();
}

}  // namespace host
