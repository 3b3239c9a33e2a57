#include "platform/host/frontend/window/window_front_end.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "platform/host/frontend/window/held_keys.h"
#include "platform/host/frontend/window/key_encoding.h"
#include "platform/host/frontend/window/player_terminal.h"
#include "platform/host/frontend/window/window_size_file.h"
#include "platform/host/machine/vga_picture.h"
#include "platform/host/services/keyboard.h"
#include "platform/host/signals.h"
#include "terminal/cp437_text.h"

namespace host {

namespace {

constexpr auto frameInterval = std::chrono::milliseconds(16);
constexpr auto failureShown = std::chrono::seconds(2);
// The picture's height at the PC's 4:3: 720 x 540.
constexpr int pcAspectHeight = 540;

SDL_Window* openedWindow = nullptr;
std::string consoleLines;

// The display has gone (its server ended, its connection broke). Nothing may touch the
// connection again, not even to close it: the window's own end would wait on it for good.
// The way out runs (the player's group, the copies, the terminal), then the program ends.
int onDisplayLost(Display*) {
    constexpr char line[] = "quorvista: the display has gone away\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
    host::signals::runCleanup(SIGTERM);
    _exit(1);
}

bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != 0;
}

// Only a display that is named can be opened, and SDL is sent to that kind alone: its probing
// of the others prints lines of their own (Wayland's about XDG_RUNTIME_DIR) before ours.
bool chooseDisplay(std::string& error) {
    const bool x = named("DISPLAY"), wayland = named("WAYLAND_DISPLAY");
    if (!x && !wayland) {
        error = "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return false;
    }
    if (x != wayland && !named("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, x ? "x11" : "wayland");
    return true;
}

Display* x11DisplayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
}

class WindowFrontEnd : public FrontEnd {
public:
    WindowFrontEnd(const Vga& vga, const WindowSettings& settings, SDL_Window* window, SDL_Renderer* renderer,
                   SDL_Texture* texture)
        : vga_(vga), settings_(settings), window_(window), renderer_(renderer), texture_(texture) {
        SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
    }
    ~WindowFrontEnd() override { finish(); }

    void collectKeys(Keyboard& keyboard, bool wait) override {
        while (early_.waiting()) keyboard.press(early_.take());
        if (early_.breakRequested()) keyboard.requestBreak();
        early_ = Keyboard();
        present();
        SDL_Event event;
        // Only the first look for a key after a player's run waits for one; a read ends the
        // grace without a wait.
        const auto graceEnd = graceEnd_;
        graceEnd_ = {};
        while (!wait && !keyboard.waiting()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(graceEnd - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            if (SDL_WaitEventTimeout(&event, static_cast<int>(left.count()))) handle(event, keyboard);
            if (keyboard.breakRequested()) return;
        }
        bool got = wait && !keyboard.waiting() ? SDL_WaitEventTimeout(&event, 100) : SDL_PollEvent(&event);
        while (got) {
            handle(event, keyboard);
            if (keyboard.breakRequested()) return;
            got = SDL_PollEvent(&event);
            if (!got && wait && !keyboard.waiting()) {
                present();
                got = SDL_WaitEventTimeout(&event, 100);
            }
        }
    }

    void tick() override {
        if (std::chrono::steady_clock::now() - lastPresent_ >= frameInterval) {
            present();
            SDL_PumpEvents();
        }
    }

    void consoleLine(const std::string& utf8Line) override {
        FrontEnd::consoleLine(utf8Line);
        consoleLines += printableUtf8(utf8Line) + "\n";
    }

    void stepAside() override {
        player_ = std::make_unique<PlayerTerminal>();
        if (!player_->opened()) {
            // The player still runs, in the terminal the program was started from.
            consoleLine(player_->failure());
            player_.reset();
            return;
        }
        shownSources_.clear();
        windowStale_ = true;
        present();
    }

    int terminalForPlayer() override { return player_ ? player_->playerSide() : -1; }

    // The display, the player's output and the next frame, in one descriptor.
    int descriptorDuringPlay() override {
        Display* display = x11DisplayOf(window_);
        if (display == nullptr) return -1;
        closeWatch();
        watch_ = epoll_create1(EPOLL_CLOEXEC);
        frameTimer_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
        std::vector<int> watched = {ConnectionNumber(display), frameTimer_};
        if (player_) watched.push_back(player_->ourSide());
        for (int descriptor : watched) {
            epoll_event wanted = {};
            wanted.events = EPOLLIN;
            wanted.data.fd = descriptor;
            epoll_ctl(watch_, EPOLL_CTL_ADD, descriptor, &wanted);
        }
        return watch_;
    }

    // What comes meanwhile is the player's; a display that has gone ends the program here.
    void descriptorReady() override {
        // Reading the frame timer clears it; how often it fired does not matter.
        uint64_t expirations = 0;
        if (frameTimer_ >= 0 && read(frameTimer_, &expirations, sizeof expirations) < 0) expirations = 0;
        if (player_) player_->readOutput();
        SDL_Event event;
        while (SDL_PollEvent(&event)) handle(event, early_);
        presentOrPlanFrame();
    }

    void playerFailed(const std::string& utf8Line) override {
        if (!player_) return FrontEnd::playerFailed(utf8Line);
        std::fprintf(stderr, "quorvista: %s\n", printableUtf8(utf8Line).c_str());
        // The line below what the player wrote, in sight for a while; keys typed meanwhile
        // are the system's.
        player_->readOutput();
        player_->show("\r\n\x1b[0mquorvista: " + printableUtf8(utf8Line) + "\r\n");
        const std::string unread = player_->unreadInput();
        systemKeys_.moveInto(early_, unread);
        afterPlayer_ = true;
        const auto until = std::chrono::steady_clock::now() + failureShown;
        for (auto now = until - failureShown; now < until; now = std::chrono::steady_clock::now()) {
            signals::drain();
            signals::actOnSignals();
            present();
            SDL_Event event;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
            if (SDL_WaitEventTimeout(&event, static_cast<int>(std::min<long>(left, 16)))) handle(event, early_);
        }
    }

    void comeBack() override {
        closeWatch();
        if (player_) {
            // Keys the player did not read are the system's, as a terminal keeps them.
            if (!afterPlayer_) systemKeys_.moveInto(early_, player_->unreadInput());
            player_.reset();
            shownSources_.clear();
            windowStale_ = true;
        }
        afterPlayer_ = false;
        graceEnd_ = std::chrono::steady_clock::now() + graceAfterPlayer;
    }

    bool finish() override {
        if (window_ == nullptr) return true;
        closeWatch();
        player_.reset();
        if (!fullScreen_) writeWindowSize(settings_.sizeFile, windowWidth_, windowHeight_);
        SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        SDL_Quit();
        openedWindow = nullptr;
        window_ = nullptr;
        return true;
    }

private:
    const Vga& vga_;
    WindowSettings settings_;
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    SDL_Texture* texture_;
    std::chrono::steady_clock::time_point lastPresent_;
    std::chrono::steady_clock::time_point graceEnd_;
    // What the texture was last made from, and whether the window must be drawn again even
    // so (it was uncovered or resized).
    std::vector<uint8_t> shownSources_;
    bool windowStale_ = true;
    bool fullScreen_ = false;
    int windowWidth_ = 0, windowHeight_ = 0;
    std::unique_ptr<PlayerTerminal> player_;
    bool afterPlayer_ = false;  // the player's unread keys were taken already
    int watch_ = -1, frameTimer_ = -1;
    HeldKeys heldKeys_;
    KeyEncoding keyEncoding_;
    SystemKeys systemKeys_;
    // Keys for the system that came when it was not reading: after a player, while its
    // failure was shown.
    Keyboard early_;

    void closeWatch() {
        for (int* descriptor : {&watch_, &frameTimer_})
            if (*descriptor >= 0) {
                close(*descriptor);
                *descriptor = -1;
            }
    }

    void toggleFullScreen() {
        fullScreen_ = !fullScreen_;
        SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        windowStale_ = true;
    }

    // While a player runs; once it has ended, though its screen is still shown, the keys are
    // the system's.
    bool playerTakesKeys() const { return player_ && !afterPlayer_; }

    void handle(const SDL_Event& event, Keyboard& keyboard) {
        VTerm* const keysTo = playerTakesKeys() ? player_->terminal() : systemKeys_.encoder();
        if (event.type == SDL_QUIT) {
            // Closing the window while a player runs ends the program as a terminal's hang-up
            // does; otherwise it is Ctrl-Break.
            if (playerTakesKeys())
                kill(getpid(), SIGHUP);
            else
                keyboard.requestBreak();
        } else if (event.type == SDL_SYSWMEVENT) {
            if (event.syswm.msg->subsystem == SDL_SYSWM_X11) heldKeys_.displayEvent(event.syswm.msg->msg.x11.event);
        } else if (event.type == SDL_WINDOWEVENT) {
            const uint8_t what = event.window.event;
            if (what == SDL_WINDOWEVENT_EXPOSED || what == SDL_WINDOWEVENT_SIZE_CHANGED) windowStale_ = true;
            if (what == SDL_WINDOWEVENT_SIZE_CHANGED && !fullScreen_ &&
                !(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN))
                SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
        } else if (event.type == SDL_KEYDOWN) {
            if (heldKeys_.passOver()) return;
            const SDL_Keycode key = event.key.keysym.sym;
            if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT)) {
                if (!event.key.repeat) toggleFullScreen();
                return;
            }
            keyEncoding_.keyDown(keysTo, event.key);
            if (!playerTakesKeys()) systemKeys_.moveInto(keyboard);
        } else if (event.type == SDL_KEYUP) {
            keyEncoding_.keyUp();
        } else if (event.type == SDL_TEXTINPUT) {
            if (heldKeys_.passOver()) return;
            keyEncoding_.text(keysTo, event.text.text);
            if (!playerTakesKeys()) systemKeys_.moveInto(keyboard);
        }
    }

    void presentOrPlanFrame() {
        const auto since = std::chrono::steady_clock::now() - lastPresent_;
        if (since >= frameInterval) return present();
        if (frameTimer_ < 0) return;
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(frameInterval - since).count();
        const itimerspec when = {{0, 0}, {0, static_cast<long>(left)}};
        timerfd_settime(frameTimer_, 0, &when, nullptr);
    }

    // Only a changed picture is made again, and the window drawn only when its picture changed
    // or the window asks for it: waiting for a key costs next to nothing.
    void present() {
        lastPresent_ = std::chrono::steady_clock::now();
        std::vector<uint32_t> picture;
        if (player_) {
            if (player_->changed()) picture = player_->picture(vga_);
        } else if (std::vector<uint8_t> sources = textModePictureSources(vga_); sources != shownSources_) {
            picture = textModePicture(vga_);
            shownSources_ = std::move(sources);
        }
        if (!picture.empty()) {
            SDL_UpdateTexture(texture_, nullptr, picture.data(), static_cast<int>(pictureWidth * sizeof(uint32_t)));
            windowStale_ = true;
        }
        if (!windowStale_) return;
        windowStale_ = false;
        // In pixels of the screen, which a HiDPI screen has more of than the window's size.
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(renderer_, &width, &height);
        const int shownWidth = static_cast<int>(pictureWidth);
        const int shownHeight = settings_.pcAspect ? pcAspectHeight : static_cast<int>(pictureHeight);
        const int scale = std::max(1, std::min(width / shownWidth, height / shownHeight));
        // A window smaller than the picture shows it smaller, whole.
        const double fit =
            std::min({1.0, static_cast<double>(width) / shownWidth, static_cast<double>(height) / shownHeight});
        const int targetWidth = fit < 1.0 ? static_cast<int>(shownWidth * fit) : scale * shownWidth;
        const int targetHeight = fit < 1.0 ? static_cast<int>(shownHeight * fit) : scale * shownHeight;
        const SDL_Rect target = {(width - targetWidth) / 2, (height - targetHeight) / 2, targetWidth, targetHeight};
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &target);
        SDL_RenderPresent(renderer_);
    }
};

}  // namespace

std::unique_ptr<FrontEnd> openWindowFrontEnd(const Vga& vga, const WindowSettings& settings, std::string& error) {
    if (!chooseDisplay(error)) return nullptr;
    XSetIOErrorHandler(onDisplayLost);
    // Signals are the host's: noted by its handlers, not turned into window events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        const char* display = std::getenv("DISPLAY");
        error = std::string("cannot open a window") + (display ? std::string(" on the display ") + display : "") +
                ": " + SDL_GetError();
        return nullptr;
    }
    // Without a display SDL falls back on drivers that show nothing: a window nobody sees
    // would wait for keys nobody can type.
    const char* const driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::string(driver) == "offscreen" || std::string(driver) == "dummy") {
        SDL_Quit();
        error = "cannot open a window: no display";
        return nullptr;
    }
    int width = static_cast<int>(pictureWidth);
    int height = settings.pcAspect ? pcAspectHeight : static_cast<int>(pictureHeight);
    readWindowSize(settings.sizeFile, width, height);
    SDL_Window* window = SDL_CreateWindow("Quorvista", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                                        static_cast<int>(pictureWidth), static_cast<int>(pictureHeight))
                                    : nullptr;
    if (texture == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return nullptr;
    }
    // Whole steps of scale stay sharp.
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    // The display's own key events, to tell the keys held at the focus.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_StartTextInput();
    // A player in the window's terminal is told what that terminal speaks.
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLUMNS");
    unsetenv("LINES");
    openedWindow = window;
    return std::make_unique<WindowFrontEnd>(vga, settings, window, renderer, texture);
}

void showProblem(const std::string& utf8Text) {
    std::string ignored;
    if (!chooseDisplay(ignored)) return;
    // Nothing in the text may drive the display, but it keeps its lines.
    std::string shown, line;
    for (char c : utf8Text + "\n") {
        if (c != '\n') {
            line += c;
            continue;
        }
        if (!line.empty()) shown += (shown.empty() ? "" : "\n") + printableUtf8(line);
        line.clear();
    }
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Quorvista", shown.c_str(), openedWindow);
}

void setTitleNote(const std::string& utf8Note) {
    if (openedWindow == nullptr) return;
    SDL_SetWindowTitle(openedWindow, ("Quorvista - " + printableUtf8(utf8Note)).c_str());
}

std::string consoleLinesShown() { return consoleLines; }

}  // namespace host
