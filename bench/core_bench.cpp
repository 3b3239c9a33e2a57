// The core's costly operations over the demo catalogue: the search scan beside a plain read
// of the same bytes, and a random pick.
//   core_bench [DEMO_FOLDER]   (default: a fresh demo collection in a temporary folder)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/browser_state.h"
#include "app/catalogue.h"
#include "app/random_play.h"
#include "app/result_table.h"
#include "app/search.h"
#include "common/text_file.h"
#include "linux_program/demo_collection/demo_collection.h"
#include "platform/host/frontend/key_script.h"
#include "platform/host/pc.h"

namespace {

std::filesystem::path demoFolder;

// Types the same search text again whenever the search asks for keys.
class RepeatingKeys : public host::FrontEnd {
public:
    explicit RepeatingKeys(std::vector<uint8_t> keys) : keys_(std::move(keys)) {}
    void collectKeys(host::Keyboard& keyboard, bool) override {
        if (!keyboard.waiting())
            for (uint8_t code : keys_) keyboard.press(code);
    }
    // A terminal user gets the line and two seconds to read it; a pick measured here, neither.
    void playerFailed(const std::string&) override {}

private:
    std::vector<uint8_t> keys_;
};

void useKeys(const std::string& script) {
    std::vector<uint8_t> keys;
    std::string error;
    host::parseKeyScript(script, keys, error);
    host::pc().frontEnd = std::make_unique<RepeatingKeys>(keys);
}

// Reads the catalogue in pieces of the given size, up to at least limit bytes (the whole by
// default); returns the bytes read.
size_t readWhole(const std::string& path, std::vector<char>& buffer, size_t limit = SIZE_MAX) {
    size_t bytes = 0;
    const int file = open(path.c_str(), O_RDONLY);
    ssize_t got;
    while (bytes < limit && (got = read(file, buffer.data(), buffer.size())) > 0) {
        bytes += static_cast<size_t>(got);
        benchmark::DoNotOptimize(buffer.data());
    }
    close(file);
    return bytes;
}

// In pieces of 4 KB, and of the size of the text file's buffer.
void plainRead(benchmark::State& state) {
    const std::string path = (demoFolder / "VORLANDA.DAT").string();
    std::vector<char> buffer(static_cast<size_t>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) bytes += readWhole(path, buffer);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(plainRead)->Arg(4096)->Arg(textFileBufferSize)->Unit(benchmark::kMicrosecond);

double secondsOf(const std::chrono::steady_clock::duration& duration) {
    return std::chrono::duration<double>(duration).count();
}

// The bytes a search for the text reads: up to the line of its 500th hit, in whole reads of
// the text file's buffer, or the whole file.
size_t bytesSearched(const std::string& path, std::string text) {
    std::ifstream file(path, std::ios::binary);
    const std::string catalogue((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto upper = [](std::string value) {
        for (char& c : value)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return value;
    };
    text = upper(text);
    int hits = 0;
    for (size_t start = 0; start < catalogue.size();) {
        size_t end = catalogue.find('\r', start);
        end = end == std::string::npos ? catalogue.size() : end + 1;
        if (upper(catalogue.substr(start, end - start)).find(text) != std::string::npos && ++hits == maximumHits) {
            const size_t reads = (end + textFileBufferSize - 1) / textFileBufferSize * textFileBufferSize;
            return reads < catalogue.size() ? reads : catalogue.size();
        }
        start = end;
    }
    return catalogue.size();
}

// The whole search for the text, and beside it (counter vsPlainRead) how many times as long
// it takes as a plain read of the same bytes in pieces of the size the scan reads, timed in
// the same way between runs. The bytes per second are those the search read.
void scan(benchmark::State& state, const char* text) {
    useKeys(std::string("\\r") + text + "\\r");
    const std::string path = (demoFolder / "VORLANDA.DAT").string();
    const size_t bytes = bytesSearched(path, text);
    std::vector<char> buffer(textFileBufferSize);
    int16_t hits = 0;
    std::chrono::steady_clock::duration scanning{}, reading{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        hits = runSearch();
        const auto scanned = std::chrono::steady_clock::now();
        state.PauseTiming();
        const auto readStart = std::chrono::steady_clock::now();
        readWhole(path, buffer, bytes);
        reading += std::chrono::steady_clock::now() - readStart;
        state.ResumeTiming();
        scanning += scanned - start;
    }
    state.counters["hits"] = hits;
    state.counters["vsPlainRead"] = secondsOf(scanning) / secondsOf(reading);
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * static_cast<int64_t>(state.iterations()));
}
BENCHMARK_CAPTURE(scan, neverMatches, "qxqxqxqx")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(scan, blankFirst, " qzx")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(scan, twoBlanksFirst, "  zq")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(scan, commonLetters, "dome")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(scan, mod500Hits, "mod")->Unit(benchmark::kMicrosecond);

// Random play on disc 4 (the longest reads), picks ended by an Esc after the last one; the
// player named does not exist, so a launch costs only its failed start.
void randomPick(benchmark::State& state) {
    constexpr int picks = 50;
    useKeys(std::string(picks, 'x') + "\\e");
    cdDrive = 3;
    playerSettings.playerProgram.assign("NOPLAYER.EXE");
    for (auto _ : state) randomPlay();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * picks);
}
BENCHMARK(randomPick)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::filesystem::path made;
    if (argc > 1) {
        demoFolder = argv[1];
    } else {
        made = std::filesystem::temp_directory_path() / ("quorvista-bench-" + std::to_string(getpid()));
        std::string error;
        if (!demo::writeCollection(made, demo::standardSeed, nullptr, error)) return 1;
        demoFolder = made;
    }
    host::pc().drives.map(2, std::make_shared<host::FolderDrive>(demoFolder));
    host::pc().drives.map(3, std::make_shared<host::FolderDrive>(demoFolder / "DISC4"));
    host::pc().drives.setCurrentDrive(2);
    buildCollectionFolders('D');
    programFolder.assign("C:\\");
    openCatalogue();
    benchmark::RunSpecifiedBenchmarks();
    if (!made.empty()) std::filesystem::remove_all(made);
    return 0;
}
