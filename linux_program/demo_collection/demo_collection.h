// The demo collection: a catalogue of the collection's lines, laid out as the system's
// collections are, and four disc folders holding every module it names, each a small valid 4-channel module with
// its title in the header and a short tune. The same seed always makes the same set.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "linux_program/demo_collection/safe_folder.h"

namespace demo {

struct CatalogueEntry {
    std::string author;  // the folder under its collection folder
    std::string name;    // at most 8 characters, without ".MOD"
    std::string title;   // code page 437
};

// The entries in catalogue order; entry i is catalogue line i + 1.
std::vector<CatalogueEntry> makeCatalogue(uint32_t seed);

// The line of the catalogue for an entry, CR LF included.
std::string catalogueLineOf(const CatalogueEntry& entry);

// A 4-channel module with the title in its header and a tune drawn from the seed.
std::string makeModule(const CatalogueEntry& entry, uint32_t seed);

// How long each of them plays: one pattern of 64 rows at 6 ticks a row, 50 ticks a second.
constexpr double moduleSeconds = 64 * 6 / 50.0;

// Writes what is missing of VORLANDA.DAT and DISC1 to DISC4 into the folder; what is there
// already is left as it is, and no link in the folder is followed. progress(done, total) is
// called now and then. False with a reason when something cannot be written.
bool writeCollection(const std::filesystem::path& folder, uint32_t seed,
                     const std::function<void(int done, int total)>& progress, std::string& error);
bool writeCollection(const SafeFolder& folder, uint32_t seed, const std::function<void(int done, int total)>& progress,
                     std::string& error);

constexpr uint32_t standardSeed = 0x51C0DE;

}  // namespace demo
