#include "platform/web/page_bridge.h"

#include <emscripten.h>

// clang-format off: the JavaScript of EM_JS is no C++.
// Module.page is set up by the Worker's script (site/worker.js): a queue of the keys typed
// (each the bytes the terminal sent for it), a
// break flag, a way to be woken, what to do when the program waits (if anything), and
// play(bytes, name), whose promise is kept once the player has ended.

EM_JS(void, postTerminalBytes, (const char* bytes, int length),
      { postMessage({type : 'terminal', bytes : HEAPU8.slice(bytes, bytes + length)}); });

EM_JS(int, nextKeyLength, (), { return Module.page.typed.length > 0 ? Module.page.typed[0].length : -1; });

EM_JS(void, takeKeyBytes, (char* into), { HEAPU8.set(Module.page.typed.shift(), into); });

EM_JS(int, takeBreakAsked, (), {
    const broken = Module.page.breakAsked;
    Module.page.breakAsked = false;
    return broken ? 1 : 0;
});

EM_ASYNC_JS(void, waitForPage, (int milliseconds), {
    const page = Module.page;
    if (page.waiting) page.waiting();
    if (page.typed.length > 0 || page.breakAsked) return;
    await new Promise(function(resolve) {
        let timer = 0;
        page.wake = function() {
            clearTimeout(timer);
            page.wake = null;
            resolve();
        };
        if (milliseconds >= 0) timer = setTimeout(page.wake, milliseconds);
    });
});

EM_ASYNC_JS(void, playModuleOnPage, (const char* path, const char* name),
            { await Module.page.play(FS.readFile(UTF8ToString(path)), UTF8ToString(name)); });

// clang-format on

namespace web {

void sendToTerminal(const std::string& bytes) {
    if (!bytes.empty()) postTerminalBytes(bytes.data(), static_cast<int>(bytes.size()));
}

bool takeKey(std::string& bytes) {
    const int length = nextKeyLength();
    if (length < 0) return false;
    bytes.resize(static_cast<size_t>(length));
    takeKeyBytes(bytes.data());
    return true;
}

bool takeBreak() { return takeBreakAsked() != 0; }

void waitForTyping(int milliseconds) { waitForPage(milliseconds); }

void playOnPage(const std::string& path, const std::string& name) { playModuleOnPage(path.c_str(), name.c_str()); }

}  // namespace web
