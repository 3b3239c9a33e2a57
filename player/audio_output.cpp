#include "player/audio_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace player {

namespace {

// The sound libraries below SDL print their own complaints on standard error when there
// is no device; the player says it once, in its own line.
class QuietErrors {
public:
    QuietErrors() : saved_(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0)) {
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nowhere >= 0) {
            dup2(nowhere, STDERR_FILENO);
            close(nowhere);
        }
    }
    ~QuietErrors() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    int saved_;
};

}  // namespace

AudioOutput::~AudioOutput() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioOutput::open(Decoder& decoder, std::string& reason) {
    // The player's own handlers give the terminal back on a signal; SDL's would swallow it.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    QuietErrors quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reason = SDL_GetError();
        return false;
    }
    initialised_ = true;
    // The dummy driver throws the sound away. (The disk driver, asked for by name only,
    // writes it where SDL_DISKAUDIOFILE says: that is a device like any other.)
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver != nullptr && std::strcmp(driver, "dummy") == 0) {
        reason = std::string("SDL's audio driver is \"") + driver + "\"";
        return false;
    }
    decoder_ = &decoder;
    SDL_AudioSpec wanted = {}, given = {};
    wanted.freq = Decoder::sampleRate;
    // libopenmpt mixes in float, as the sound servers do. A buffer of 107 ms has the server
    // wake less than half as often as one of 43 ms, and a pause or a seek is still heard
    // within 0.15 s of its key (the server holds what SDL gave it, about a buffer).
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = 5120;
    wanted.callback = fill;
    wanted.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &given, 0);
    if (device_ == 0) {
        reason = SDL_GetError();
        return false;
    }
    bufferMilliseconds_ = 1000u * given.samples / static_cast<Uint32>(given.freq);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOutput::pause(bool paused) {
    if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

bool AudioOutput::finished() const {
    // Twice the buffer: one queued in SDL, one in the device below it.
    return decoded_ && SDL_TICKS_PASSED(SDL_GetTicks(), decodedAt_ + 2 * bufferMilliseconds_);
}

void AudioOutput::fill(void* self, Uint8* stream, int bytes) {
    AudioOutput& output = *static_cast<AudioOutput*>(self);
    // SDL converts for a device that takes another format: what it is handed is float.
    constexpr size_t frameBytes = 2 * sizeof(float);
    const size_t frames = static_cast<size_t>(bytes) / frameBytes;
    const size_t decoded = output.decoded_ ? 0 : output.decoder_->render(reinterpret_cast<float*>(stream), frames);
    std::memset(stream + decoded * frameBytes, 0, (frames - decoded) * frameBytes);
    if (decoded < frames && !output.decoded_) {
        output.decodedAt_ = SDL_GetTicks();
        output.decoded_ = true;
    }
}

AudioOutput::Lock::Lock(const AudioOutput& output) : device_(output.device_) {
    if (device_ != 0) SDL_LockAudioDevice(device_);
}

AudioOutput::Lock::~Lock() {
    if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

}  // namespace player
