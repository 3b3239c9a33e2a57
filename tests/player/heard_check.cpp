// Compares what a sound server's monitor recorded with the module rendered here, window by
// window (0.1 s): where in the module each window is (found by cross-correlation), at what
// gain, and how far from the render it is. Then one check of what a listener did:
//   heard_check whole MODULE RECORDING   the whole module, as rendered
//   heard_check pause MODULE RECORDING   a silence of a second or more, then on from where it stopped
//   heard_check volume MODULE RECORDING DB  the gain, first 0 dB, at the end DB
//   heard_check mute MODULE RECORDING CHANNEL  first all of it, at the end without the channel
//   heard_check seek MODULE RECORDING SECONDS  a jump that far on in the module
// RECORDING is 48 kHz 16-bit stereo, as parec writes it. Exit code 0 when the check holds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "player/decoder.h"

namespace {

constexpr int rate = player::Decoder::sampleRate;
constexpr size_t window = rate / 10;
constexpr size_t envelopeBlock = rate / 1000;
constexpr double silence = 0.002;     // RMS, full scale 1
constexpr double closeEnough = 0.03;  // the error of a window that matches (one that does not: 0.05 and up)

using Sound = std::vector<float>;  // mono, full scale 1

Sound monoOf(const int16_t* stereo, size_t frames) {
    Sound mono(frames);
    for (size_t i = 0; i < frames; ++i) mono[i] = (stereo[2 * i] + stereo[2 * i + 1]) / 65536.0f;
    return mono;
}

bool render(const std::string& module, int mutedChannel, Sound& sound) {
    player::Decoder decoder;
    std::string error;
    if (!decoder.open(module, error)) {
        std::fprintf(stderr, "heard_check: %s\n", error.c_str());
        return false;
    }
    if (mutedChannel >= 0) decoder.setMuted(mutedChannel, true);
    std::vector<int16_t> block(2 * 4096);
    while (const size_t frames = decoder.render(block.data(), block.size() / 2)) {
        const Sound part = monoOf(block.data(), frames);
        sound.insert(sound.end(), part.begin(), part.end());
    }
    return true;
}

double rms(const Sound& sound, size_t at, size_t length) {
    double squares = 0;
    for (size_t i = at; i < at + length && i < sound.size(); ++i) squares += sound[i] * sound[i];
    return std::sqrt(squares / static_cast<double>(length));
}

Sound envelopeOf(const Sound& sound) {
    Sound envelope(sound.size() / envelopeBlock);
    for (size_t i = 0; i < envelope.size(); ++i) {
        double sum = 0;
        for (size_t j = 0; j < envelopeBlock; ++j) sum += std::fabs(sound[i * envelopeBlock + j]);
        envelope[i] = static_cast<float>(sum / envelopeBlock);
    }
    return envelope;
}

struct Fit {
    double gain = 0, error = 1;  // error: what the gain leaves unexplained, relative to the window
};

Fit fitAt(const Sound& recording, size_t at, const Sound& reference, size_t position) {
    double cross = 0, power = 0, own = 0;
    for (size_t i = 0; i < window; ++i) {
        const double x = recording[at + i], y = reference[position + i];
        cross += x * y;
        power += y * y;
        own += x * x;
    }
    Fit fit;
    if (power <= 0 || own <= 0) return fit;
    fit.gain = cross / power;
    fit.error = std::sqrt(std::max(own - fit.gain * cross, 0.0) / own);
    return fit;
}

struct Match {
    double time = 0, position = 0;  // in the recording, in the module (seconds)
    bool found = false;
    Fit whole, muted;  // against the render, and against the render without the channel
};

// The position in the reference that fits the window best, near a guess or anywhere.
bool locate(const Sound& recording, size_t at, const Sound& reference, const Sound& referenceEnvelope, long guess,
            size_t& position, Fit& fit) {
    const long last = static_cast<long>(reference.size()) - static_cast<long>(window);
    if (last <= 0) return false;
    std::vector<long> candidates;
    if (guess >= 0) {
        candidates.push_back(guess);
    } else {
        // Normalised cross-correlation of the envelopes, then the three best at full rate.
        const Sound part = envelopeOf(
            Sound(recording.begin() + static_cast<long>(at), recording.begin() + static_cast<long>(at + window)));
        std::vector<std::pair<double, long>> scores;
        for (size_t start = 0; start + part.size() <= referenceEnvelope.size(); ++start) {
            double cross = 0, power = 0;
            for (size_t i = 0; i < part.size(); ++i) {
                cross += part[i] * referenceEnvelope[start + i];
                power += referenceEnvelope[start + i] * referenceEnvelope[start + i];
            }
            if (power > 0) scores.push_back({cross / std::sqrt(power), static_cast<long>(start * envelopeBlock)});
        }
        // The ten best peaks, each at least 10 ms from the others (the sound repeats: the
        // best envelope need not be the best fit).
        std::sort(scores.rbegin(), scores.rend());
        for (const auto& scored : scores) {
            // A plain variable, not a structured binding, for the lambda: clang 14 cannot capture one.
            const long start = scored.second;
            if (candidates.size() == 10) break;
            const bool apart = std::none_of(candidates.begin(), candidates.end(), [&](long taken) {
                return std::labs(taken - start) < static_cast<long>(10 * envelopeBlock);
            });
            if (apart) candidates.push_back(start);
        }
    }
    bool found = false;
    for (const long candidate : candidates) {
        const long spread = guess >= 0 ? rate / 100 : static_cast<long>(2 * envelopeBlock);
        for (long p = std::max(candidate - spread, 0L); p <= std::min(candidate + spread, last); ++p) {
            const Fit tried = fitAt(recording, at, reference, static_cast<size_t>(p));
            if (!found || tried.error < fit.error) {
                fit = tried;
                position = static_cast<size_t>(p);
                found = true;
            }
        }
    }
    return found;
}

bool quietAt(const Sound& recording, size_t at) { return rms(recording, at, envelopeBlock) < silence; }

// Windows of sound, each one where the one before ended, or where the sound starts again
// after a silence (so that no window holds the start of the sound half empty).
std::vector<Match> matches(const Sound& recording, const Sound& whole, const Sound& muted) {
    const Sound wholeEnvelope = envelopeOf(whole), mutedEnvelope = envelopeOf(muted);
    std::vector<Match> found;
    long guess = -1;
    for (size_t at = 0; at + window <= recording.size();) {
        if (quietAt(recording, at)) {
            at += envelopeBlock;
            guess = -1;
            continue;
        }
        Match match;
        match.time = static_cast<double>(at) / rate;
        size_t position = 0;
        Fit fit;
        bool located = locate(recording, at, whole, wholeEnvelope, guess, position, fit);
        if (!located || fit.error > closeEnough) {
            // Not where the last window left off (a seek, a mute): look everywhere, in both.
            size_t elsewhere = 0, mutedAt = 0;
            Fit there, mutedFit;
            const bool inWhole = locate(recording, at, whole, wholeEnvelope, -1, elsewhere, there);
            const bool inMuted = !muted.empty() && locate(recording, at, muted, mutedEnvelope, -1, mutedAt, mutedFit);
            if (inMuted && (!inWhole || mutedFit.error < there.error)) elsewhere = mutedAt;
            if (inWhole || inMuted) {
                position = elsewhere;
                located = true;
            }
        }
        if (located) {
            match.found = true;
            match.position = static_cast<double>(position) / rate;
            match.whole = fitAt(recording, at, whole, position);
            if (!muted.empty()) match.muted = fitAt(recording, at, muted, position);
            const bool matched = std::min(match.whole.error, muted.empty() ? 1.0 : match.muted.error) <= closeEnough;
            guess = matched ? static_cast<long>(position + window) : -1;
        }
        found.push_back(match);
        at += window;
    }
    return found;
}

// The longest silence between the first sound and the last: its start and length in
// seconds.
std::pair<double, double> longestSilence(const Sound& recording) {
    size_t first = recording.size(), last = 0;
    for (size_t at = 0; at + envelopeBlock <= recording.size(); at += envelopeBlock)
        if (!quietAt(recording, at)) first = std::min(first, at), last = at;
    size_t bestStart = 0, bestLength = 0;
    for (size_t at = first; at < last; at += envelopeBlock) {
        size_t length = 0;
        while (at + length < last && quietAt(recording, at + length)) length += envelopeBlock;
        if (length > bestLength) bestStart = at, bestLength = length;
        at += length;
    }
    return {static_cast<double>(bestStart) / rate, static_cast<double>(bestLength) / rate};
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int failures = 0;
void expect(bool holds, const std::string& what) {
    std::printf("%s: %s\n", holds ? "ok" : "FAIL", what.c_str());
    if (!holds) ++failures;
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// The first and last second of sound.
std::vector<Match> firstSecond(const std::vector<Match>& sound) {
    return std::vector<Match>(sound.begin(), sound.begin() + std::min<long>(10, static_cast<long>(sound.size())));
}
std::vector<Match> lastSecond(const std::vector<Match>& sound) {
    return std::vector<Match>(sound.end() - std::min<long>(10, static_cast<long>(sound.size())), sound.end());
}

double medianOf(const std::vector<Match>& part, double (*of)(const Match&)) {
    std::vector<double> values;
    for (const Match& match : part) values.push_back(of(match));
    return median(values);
}

// Where the module is against the recording: position less time, the same for every window
// while it plays on. The sound repeats (the same notes on the same looped samples), so a
// window may fit elsewhere too: the offset most windows share is the one, with how many.
struct Offset {
    double seconds = 0;
    size_t windows = 0;
};

Offset offsetOf(const std::vector<Match>& part) {
    Offset best;
    for (const Match& candidate : part) {
        if (!candidate.found || candidate.whole.error > closeEnough) continue;
        const double offset = candidate.position - candidate.time;
        size_t count = 0;
        for (const Match& match : part)
            count += match.found && match.whole.error <= closeEnough &&
                     std::fabs(match.position - match.time - offset) < 0.002;
        if (count > best.windows) best = {offset, count};
    }
    return best;
}

std::vector<Match> between(const std::vector<Match>& sound, double from, double to) {
    std::vector<Match> part;
    for (const Match& match : sound)
        if (match.time >= from && match.time + static_cast<double>(window) / rate <= to) part.push_back(match);
    return part;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: heard_check whole|pause|volume|mute|seek MODULE RECORDING [VALUE]\n");
        return 2;
    }
    const std::string check = argv[1];
    const double value = argc > 4 ? std::atof(argv[4]) : 0;
    std::ifstream moduleFile(argv[2], std::ios::binary), recordingFile(argv[3], std::ios::binary);
    const std::string module((std::istreambuf_iterator<char>(moduleFile)), {});
    const std::string raw((std::istreambuf_iterator<char>(recordingFile)), {});
    const Sound recording = monoOf(reinterpret_cast<const int16_t*>(raw.data()), raw.size() / 4);
    Sound whole, muted;
    if (!render(module, -1, whole) || (check == "mute" && !render(module, static_cast<int>(value) - 1, muted)))
        return 2;

    const std::vector<Match> all = matches(recording, whole, muted);
    for (const Match& match : all)
        std::printf("  at %6.2f s: module %6.3f s, gain %.3f, error %.3f%s\n", match.time, match.position,
                    match.whole.gain, match.whole.error,
                    muted.empty() ? "" : (", without the channel " + number(match.muted.error)).c_str());
    const std::vector<Match>& sound = all;
    expect(sound.size() >= 10, "a second of sound or more recorded (" + std::to_string(sound.size()) + " windows)");
    if (sound.size() < 10) return 1;
    const auto wholeError = [](const Match& match) { return match.whole.error; };
    const auto wholeGain = [](const Match& match) { return match.whole.gain; };
    const auto mutedError = [](const Match& match) { return match.muted.error; };

    const double end = static_cast<double>(recording.size()) / rate;
    if (check == "whole") {
        const Offset offset = offsetOf(sound);
        const double seconds = static_cast<double>(offset.windows) * window / rate,
                     length = static_cast<double>(whole.size()) / rate;
        expect(seconds >= length - 0.3,
               "the recording is the render, in order, over " + number(seconds) + " of its " + number(length) + " s");
        expect(offset.windows >= sound.size() * 95 / 100, std::to_string(offset.windows) + " of " +
                                                              std::to_string(sound.size()) +
                                                              " windows of sound in their place in the render");
        expect(medianOf(sound, wholeError) < 0.01, "median error " + number(medianOf(sound, wholeError)));
        expect(std::fabs(medianOf(sound, wholeGain) - 1) < 0.02, "gain " + number(medianOf(sound, wholeGain)));
    } else if (check == "pause") {
        const auto [start, gap] = longestSilence(recording);
        expect(gap >= 0.9, "a silence of " + number(gap) + " s inside the sound");
        const Offset before = offsetOf(between(sound, 0, start)), after = offsetOf(between(sound, start + gap, end));
        expect(before.windows >= 5 && after.windows >= 5, "the module's sound on each side of it (" +
                                                              std::to_string(before.windows) + " and " +
                                                              std::to_string(after.windows) + " windows)");
        const double stopped = start + before.seconds, wentOn = start + gap + after.seconds;
        expect(std::fabs(wentOn - stopped) < 0.01, "after the silence the module goes on from where it stopped (" +
                                                       number(stopped) + " s, then " + number(wentOn) + " s)");
    } else if (check == "volume") {
        const double early = medianOf(firstSecond(sound), wholeGain), late = medianOf(lastSecond(sound), wholeGain);
        const double wanted = std::pow(10, value / 20);
        expect(std::fabs(early - 1) < 0.05, "gain at first " + number(early));
        expect(std::fabs(late - wanted) < 0.05 * wanted,
               "gain at the end " + number(late) + ", wanted " + number(wanted));
        expect(medianOf(lastSecond(sound), wholeError) < 0.01,
               "the softer sound is the module's (error " + number(medianOf(lastSecond(sound), wholeError)) + ")");
    } else if (check == "mute") {
        const double earlyWhole = medianOf(firstSecond(sound), wholeError),
                     earlyMuted = medianOf(firstSecond(sound), mutedError),
                     lateWhole = medianOf(lastSecond(sound), wholeError),
                     lateMuted = medianOf(lastSecond(sound), mutedError);
        expect(earlyWhole < 0.01 && earlyMuted > 0.2, "at first the whole module (error " + number(earlyWhole) +
                                                          ", without the channel " + number(earlyMuted) + ")");
        expect(lateMuted < 0.01 && lateWhole > 0.2,
               "at the end without the channel (error " + number(lateMuted) + ", with it " + number(lateWhole) + ")");
    } else if (check == "seek") {
        // The offset most windows share at first, and at the end.
        const double firstSound = sound.front().time, lastSound = sound.back().time;
        const Offset before = offsetOf(between(sound, firstSound, firstSound + 0.8)),
                     after = offsetOf(between(sound, lastSound - 0.8, end));
        expect(before.windows >= 5 && after.windows >= 5, "the module's sound before and after (" +
                                                              std::to_string(before.windows) + " and " +
                                                              std::to_string(after.windows) + " windows)");
        const double jump = after.seconds - before.seconds;
        expect(std::fabs(jump - value) < 0.15,
               "the sound jumps " + number(jump) + " s on in the module, wanted " + number(value));
    } else {
        std::fprintf(stderr, "heard_check: no check %s\n", check.c_str());
        return 2;
    }
    return failures == 0 ? 0 : 1;
}
