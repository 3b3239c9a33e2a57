// Times commands in turn, RUNS rounds of one run each, and prints each command's median in
// microseconds, one a line. Each run is started straight from here (posix_spawn, no shell in
// between, whose fork would cost more than a short run itself) with its output to OUTPUT, a
// file (GNU grep stops at the first match when its output is /dev/null). OUTPUT is opened
// once and every run adds to it: truncated at each run, the count the last run wrote would
// be flushed to the disc then (ext4 does so for a file truncated to nothing), and the run
// after it would wait for that.
//   interleaved_runs RUNS OUTPUT COMMAND [ARGUMENT...] [-- COMMAND [ARGUMENT...]]...
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 4 || std::atoi(argv[1]) < 1) {
        std::fprintf(stderr, "usage: interleaved_runs RUNS OUTPUT COMMAND [ARGUMENT...] [-- COMMAND ...]...\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const char* output = argv[2];
    std::vector<std::vector<char*>> commands(1);
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            commands.emplace_back();
        else
            commands.back().push_back(argv[i]);
    }
    for (std::vector<char*>& command : commands) {
        if (command.empty()) {
            std::fprintf(stderr, "interleaved_runs: an empty command\n");
            return 2;
        }
        command.push_back(nullptr);
    }
    const int outputFile = open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (outputFile < 0) {
        std::perror(output);
        return 1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outputFile, 1);
    posix_spawn_file_actions_adddup2(&actions, outputFile, 2);
    std::vector<std::vector<double>> times(commands.size());
    // A run costs more or less after some commands than after others (what the last one left
    // in the caches and the free pages), so each round takes the commands in a new order, the
    // same from one call to the next: each runs behind every other about as often. (A round
    // begun one command further on would keep each behind the same one in all but one turn.)
    std::vector<size_t> order(commands.size());
    for (size_t c = 0; c < order.size(); ++c) order[c] = c;
    std::mt19937 shuffler(28);
    for (int run = 0; run < runs; ++run) {
        std::shuffle(order.begin(), order.end(), shuffler);
        for (const size_t c : order) {
            const auto start = std::chrono::steady_clock::now();
            pid_t child = 0;
            if (posix_spawnp(&child, commands[c][0], &actions, nullptr, commands[c].data(), environ) != 0) {
                std::perror(commands[c][0]);
                return 1;
            }
            int status = 0;
            waitpid(child, &status, 0);
            times[c].push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
    }
    for (std::vector<double>& taken : times) {
        std::nth_element(taken.begin(), taken.begin() + runs / 2, taken.end());
        std::printf("%.0f\n", taken[runs / 2]);
    }
    return 0;
}
