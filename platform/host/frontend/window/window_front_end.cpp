#include "platform/host/frontend/window/window_front_end.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "platform/host/machine/vga_picture.h"
#include "platform/host/services/keyboard.h"
#include "platform/host/signals.h"
#include "terminal/cp437_text.h"

namespace host {

namespace {

constexpr auto frameInterval = std::chrono::milliseconds(16);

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

// The keys that arrive as 0 and a scan code.
uint8_t scanCodeOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_UP: return scanCode::up;
        case SDLK_DOWN: return scanCode::down;
        case SDLK_LEFT: return scanCode::left;
        case SDLK_RIGHT: return scanCode::right;
        case SDLK_PAGEUP: return scanCode::pageUp;
        case SDLK_PAGEDOWN: return scanCode::pageDown;
        case SDLK_HOME: return scanCode::home;
        case SDLK_END: return scanCode::end;
        case SDLK_INSERT: return scanCode::insert;
        case SDLK_DELETE: return scanCode::del;
        default:
            if (key >= SDLK_F1 && key <= SDLK_F10) return static_cast<uint8_t>(scanCode::f1 + (key - SDLK_F1));
            return 0;
    }
}

class WindowFrontEnd : public FrontEnd {
public:
    WindowFrontEnd(const Vga& vga, SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* texture)
        : vga_(vga), window_(window), renderer_(renderer), texture_(texture) {}
    ~WindowFrontEnd() override { finish(); }

    void collectKeys(Keyboard& keyboard, bool wait) override {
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

    void comeBack() override { graceEnd_ = std::chrono::steady_clock::now() + graceAfterPlayer; }

    int descriptorDuringPlay() override {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
        return ConnectionNumber(info.info.x11.display);
    }

    // What comes meanwhile waits in SDL's queue; a display that has gone ends the program here.
    void descriptorReady() override { SDL_PumpEvents(); }

    bool finish() override {
        if (window_ == nullptr) return true;
        SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        SDL_Quit();
        window_ = nullptr;
        return true;
    }

private:
    const Vga& vga_;
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    SDL_Texture* texture_;
    std::chrono::steady_clock::time_point lastPresent_;
    std::chrono::steady_clock::time_point graceEnd_;
    // What the texture was last made from, and whether the window must be drawn again even
    // so (it was uncovered or resized).
    std::vector<uint8_t> shownSources_;
    bool windowStale_ = true;

    void handle(const SDL_Event& event, Keyboard& keyboard) {
        if (event.type == SDL_QUIT) {
            keyboard.requestBreak();
        } else if (event.type == SDL_WINDOWEVENT) {
            const uint8_t what = event.window.event;
            if (what == SDL_WINDOWEVENT_EXPOSED || what == SDL_WINDOWEVENT_SIZE_CHANGED) windowStale_ = true;
        } else if (event.type == SDL_TEXTINPUT) {
            for (char code : typedCp437OfUtf8(event.text.text)) keyboard.press(static_cast<uint8_t>(code));
        } else if (event.type == SDL_KEYDOWN) {
            const SDL_Keycode key = event.key.keysym.sym;
            if ((event.key.keysym.mod & KMOD_CTRL) && (key == SDLK_c || key == SDLK_PAUSE))
                keyboard.requestBreak();
            else if (key == SDLK_RETURN || key == SDLK_KP_ENTER)
                keyboard.press(13);
            else if (key == SDLK_ESCAPE)
                keyboard.press(27);
            else if (key == SDLK_BACKSPACE)
                keyboard.press(8);
            else if (key == SDLK_TAB)
                keyboard.press(9);
            else if (const uint8_t scan = scanCodeOf(key))
                keyboard.pressExtended(scan);
        }
    }

    // Only a changed picture is made again, and the window drawn only when its picture changed
    // or the window asks for it: waiting for a key costs next to nothing.
    void present() {
        lastPresent_ = std::chrono::steady_clock::now();
        std::vector<uint8_t> sources = textModePictureSources(vga_);
        if (sources != shownSources_) {
            const std::vector<uint32_t> picture = textModePicture(vga_);
            SDL_UpdateTexture(texture_, nullptr, picture.data(), static_cast<int>(pictureWidth * sizeof(uint32_t)));
            shownSources_ = std::move(sources);
            windowStale_ = true;
        }
        if (!windowStale_) return;
        windowStale_ = false;
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(renderer_, &width, &height);
        int scale = std::min(width / static_cast<int>(pictureWidth), height / static_cast<int>(pictureHeight));
        if (scale < 1) scale = 1;
        const SDL_Rect target = {(width - scale * static_cast<int>(pictureWidth)) / 2,
                                 (height - scale * static_cast<int>(pictureHeight)) / 2,
                                 scale * static_cast<int>(pictureWidth), scale * static_cast<int>(pictureHeight)};
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &target);
        SDL_RenderPresent(renderer_);
    }
};

}  // namespace

std::unique_ptr<FrontEnd> openWindowFrontEnd(const Vga& vga, std::string& error) {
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
    SDL_Window* window =
        SDL_CreateWindow("Quorvista", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, static_cast<int>(pictureWidth),
                         static_cast<int>(pictureHeight), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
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
    SDL_StartTextInput();
    return std::make_unique<WindowFrontEnd>(vga, window, renderer, texture);
}

}  // namespace host
