// The page's player's engine, for its AudioWorklet: one module at a time, decoded by
// libopenmpt into the worklet's buffers, and the listener's commands.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <libopenmpt/libopenmpt_ext.hpp>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<openmpt::module_ext> playing;
openmpt::ext::interactive* controls = nullptr;
std::string lastText;

}  // namespace

extern "C" {

// False when libopenmpt cannot read the module.
EMSCRIPTEN_KEEPALIVE bool engineOpen(const char* bytes, int size) {
    controls = nullptr;
    try {
        playing = std::make_unique<openmpt::module_ext>(bytes, static_cast<std::size_t>(size));
        controls = static_cast<openmpt::ext::interactive*>(playing->get_interface(openmpt::ext::interactive_id));
    } catch (const openmpt::exception&) {
        playing.reset();
        return false;
    }
    return true;
}

// The frames rendered; fewer than asked for at the module's end.
EMSCRIPTEN_KEEPALIVE int engineRender(int sampleRate, int frames, float* left, float* right) {
    if (!playing) return 0;
    return static_cast<int>(playing->read(sampleRate, static_cast<std::size_t>(frames), left, right));
}

EMSCRIPTEN_KEEPALIVE void engineSetGain(int decibels) {
    if (playing) playing->set_render_param(openmpt::module::RENDER_MASTERGAIN_MILLIBEL, decibels * 100);
}

EMSCRIPTEN_KEEPALIVE void engineSeek(double seconds) {
    if (playing) playing->set_position_seconds(seconds);
}

EMSCRIPTEN_KEEPALIVE bool engineSelectSubsong(int subsong) {
    if (!playing || subsong < 0 || subsong >= playing->get_num_subsongs()) return false;
    playing->select_subsong(subsong);
    return true;
}

EMSCRIPTEN_KEEPALIVE void engineSetMuted(int channel, bool muted) {
    if (controls && channel >= 0 && channel < playing->get_num_channels())
        controls->set_channel_mute_status(channel, muted);
}

EMSCRIPTEN_KEEPALIVE bool engineMuted(int channel) {
    return controls && channel >= 0 && channel < playing->get_num_channels() &&
           controls->get_channel_mute_status(channel);
}

// 0 position, 1 length of the subsong (seconds), 2 channels, 3 subsong, 4 subsongs,
// 5 order, 6 pattern, 7 row; 100 + n: the level of channel n, 0 to 1.
EMSCRIPTEN_KEEPALIVE double engineState(int what) {
    if (!playing) return 0;
    switch (what) {
        case 0: return playing->get_position_seconds();
        case 1: return playing->get_duration_seconds();
        case 2: return playing->get_num_channels();
        case 3: return playing->get_selected_subsong();
        case 4: return playing->get_num_subsongs();
        case 5: return playing->get_current_order();
        case 6: return playing->get_current_pattern();
        case 7: return playing->get_current_row();
        default: return std::min(1.0f, playing->get_current_channel_vu_mono(what - 100));
    }
}

// A text of the module's: "title", "type_long", "tracker"..., held until the next call.
EMSCRIPTEN_KEEPALIVE const char* engineText(const char* key) {
    lastText = playing ? playing->get_metadata(key) : "";
    return lastText.c_str();
}

EMSCRIPTEN_KEEPALIVE void engineClose() {
    controls = nullptr;
    playing.reset();
}

int main() { return 0; }
}
