// The sound device, fed from the decoder by SDL2's audio thread in 32-bit float.
#pragma once

#include <SDL.h>

#include <atomic>
#include <string>

#include "player/decoder.h"

namespace player {

class AudioOutput {
public:
    AudioOutput() = default;
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Starts playing the decoder on the default device. False with the reason when nothing
    // would be heard: no device, or only SDL's dummy driver.
    bool open(Decoder& decoder, std::string& reason);

    void pause(bool paused);
    // The decoder was moved (a seek, another subsong): it has frames to give again. Call
    // it holding the lock.
    void moved() { decoded_ = false; }
    // True once the decoder has given its last frame and the device has had time to play it.
    bool finished() const;

    // The decoder is the audio thread's while the device plays: hold this to read it.
    class Lock {
    public:
        explicit Lock(const AudioOutput& output);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        SDL_AudioDeviceID device_;
    };

private:
    static void fill(void* self, Uint8* stream, int bytes);

    Decoder* decoder_ = nullptr;
    SDL_AudioDeviceID device_ = 0;
    std::atomic<bool> decoded_{false};
    std::atomic<Uint32> decodedAt_{0};  // SDL ticks when the last frame was decoded
    Uint32 bufferMilliseconds_ = 0;
    bool initialised_ = false;
};

}  // namespace player
