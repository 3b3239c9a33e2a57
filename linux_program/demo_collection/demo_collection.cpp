/*
 * Draws a catalogue of invented music modules from one seed and writes it out as a catalogue file
 * and disc folders. makeCatalogue passes a single generator through the collections in table
 * order, so adding, dropping or reordering one draw changes what is drawn after it.
 * writeCollection walks the entries in that same order. makeModule takes its bytes from the entry
 * and the seed alone, so a later run can fill in one missing file without building the others.
 */
#include "linux_program/demo_collection/demo_collection.h"

#include <algorithm>
#include <set>

#include "app/catalogue.h"

namespace demo {

namespace fs = std::filesystem;

namespace {

// A small generator of our own, so that the set is the same on every machine.
class Draw {
public:
    // A state of 0 would stay 0 through every shift and exclusive or, so a seed of 0 becomes 1.
    explicit Draw(uint32_t seed) : state_(seed ? seed : 1) {}
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // From 0 to bound - 1; the bound must be above 0, since it is the divisor.
    int below(int bound) { return static_cast<int>(next() % static_cast<uint32_t>(bound)); }
    template <size_t N>
    const char* pick(const char* const (&choices)[N]) {
        return choices[below(N)];
    }

private:
    uint32_t state_;
};

const char* const openings[] = {"KA",  "VO",  "RE",  "MI",  "TA",  "LU",  "SO",  "DE",  "NI",  "BA",  "ZE",
                                "FO",  "GRA", "PLI", "STO", "TRE", "CHA", "BRO", "SKY", "WEN", "HAL", "JOR",
                                "QUI", "OX",  "ELA", "IVO", "UMA", "YAR", "XEN", "ARN", "CER", "DRA"};
const char* const middles[] = {"RA", "VI", "LO", "NE", "ZU", "KE", "TI", "MO", "SA", "DU", "RI", "FA", ""};
const char* const endings[] = {"N", "X", "K", "S", "R", "", "L", "T", "M", "Z", "D"};

// clang-format off
const char* const words[] = {"Night",   "Drive",    "Echo",   "Crystal", "Sun",     "Ocean",  "Dream",   "Star",
                             "Machine", "Fire",     "Rain",   "Silver",  "Lost",    "Dance",  "Space",   "Voyage",
                             "Ghost",   "Thunder",  "Blue",   "Forest",  "Cyber",   "Neon",   "Winter",  "Summer",
                             "R\x88ve", "\x90t\x82", "Fum\x82" "e", "Ch\x83teau", "Gar\x87on", "No\x89l", "M\x82lodie",
                             "Fl\x81gel", "K\x94nig", "Lumi\x8Are", "Pri\x8Are", "Caf\x82", "Stra\xE1" "e", "for",
                             "of",      "the",      "in",     "and",     "2",       "II",     "Mix",     "Remix"};
// clang-format on

const char* const miscCategories[] = {"CHIPTUNE.A-F", "CHIPTUNE.G-Z", "DEMOSONG",   "INGAME",  "JINGLES",
                                      "ORCHESTR",     "TECHNO.A-M",   "TECHNO.N-Z", "AMBIENT", "FUNK"};

const char* const lineEnds[] = {"~", "*", "1", "2", "3", "4", "5", "#"};

std::string makeWord(Draw& draw, size_t longest) {
    // One draw a statement: the operands of + are evaluated in no set order, and each
    // compiler would make another collection.
    const char* const ending = draw.pick(endings);
    const char* const middle = draw.pick(middles);
    std::string word = std::string(draw.pick(openings)) + middle + ending;
    // Every opening has at least two letters, so the word is never empty and makeAuthor can
    // overwrite its first letter.
    if (word.size() > longest) word.resize(longest);
    return word;
}

// One to four words, repeats allowed. Four words of seven letters with their spaces make 31
// characters, so the cut at 30 is needed; in code page 437 a character is one byte, and the cut
// cannot split one.
std::string makeTitle(Draw& draw) {
    std::string title;
    const int count = 1 + draw.below(4);
    for (int i = 0; i < count; ++i) {
        if (!title.empty()) title += ' ';
        title += draw.pick(words);
    }
    if (draw.below(10) == 0) title += " v1.2";
    return title.substr(0, 30);
}

// An author whose folder name begins within the letters of its collection.
std::string makeAuthor(Draw& draw, char first, char last, bool group) {
    std::string name = makeWord(draw, 8);
    // For 'A' to 'F' the draw is below 6, so both end letters can come up.
    name[0] = static_cast<char>(first + draw.below(last - first + 1));
    // Six letters, a dot and a letter keep the name within 8 characters. The group test comes
    // first, so a group folder spends no draw here.
    if (!group && draw.below(12) == 0) name = name.substr(0, 6) + "." + static_cast<char>('A' + draw.below(26));
    if (group && draw.below(8) == 0) name = name.substr(0, 5) + ".FLT";
    return name;
}

// Appends one collection's entries: the fixed ones count towards the total, and draws fill up the
// rest. No author and name pair comes twice, as two modules would then share one path.
void addEntries(std::vector<CatalogueEntry>& entries, int count, Draw& draw, char first, char last, bool group,
                bool categories, std::vector<CatalogueEntry> fixed) {
    std::vector<CatalogueEntry> made = std::move(fixed);
    std::set<std::string> used;
    for (const CatalogueEntry& entry : made) used.insert(entry.author + "\\" + entry.name);
    std::vector<std::string> authors;
    while (static_cast<int>(made.size()) < count) {
        std::string author;
        // MISC takes one of its categories as the folder. Elsewhere about one module in six brings
        // a new author and the others go to an author already drawn, so folders hold several
        // modules.
        if (categories)
            author = draw.pick(miscCategories);
        else if (authors.empty() || draw.below(6) == 0)
            authors.push_back(author = makeAuthor(draw, first, last, group));
        else
            author = authors[static_cast<size_t>(draw.below(static_cast<int>(authors.size())))];
        std::string name = makeWord(draw, 6);
        if (draw.below(3) == 0) name += std::to_string(draw.below(100));
        // KARAN with 42 behind it is KARAN42; this step, when drawn, makes it KARAN_C, say. Six
        // letters and two digits are the longest case, just the 8 characters allowed.
        if (draw.below(9) == 0) name = name.substr(0, 5) + "_" + static_cast<char>('A' + draw.below(26));
        name.resize(std::min<size_t>(name.size(), 8));
        // A pair already taken is drawn anew, before any title is drawn for it.
        if (!used.insert(author + "\\" + name).second) continue;
        made.push_back({author, name, makeTitle(draw)});
    }
    // The pairs are unique, so this order leaves no ties and the result does not hang on how
    // std::sort treats equals. It also puts an author's modules side by side, which lets
    // writeCollection open each author's folder once.
    std::sort(made.begin(), made.end(), [](const CatalogueEntry& a, const CatalogueEntry& b) {
        return a.author != b.author ? a.author < b.author : a.name < b.name;
    });
    entries.insert(entries.end(), made.begin(), made.end());
}

// The system's collection table, as the core lays it out (the demo links none of the core).
constexpr CollectionTable layout = collectionLayout();
const Collection (&collections)[collectionCount] = layout.rows;

// How the demo names the folders and modules of each of the system's collections, and the
// title of its probe module.
struct Naming {
    char firstLetter, lastLetter;  // of the authors' folders
    bool groups;                   // group folders, some with a .FLT ending
    bool categories;               // the folders are MISC's categories
    // Null only where the collection has no probe: probeEntryOf returns before it reads the title
    // there, and a std::string cannot be made from null.
    const char* probeTitle;
};
// Matched to the system's table by index, so the rows must keep its order.
constexpr Naming namings[collectionCount] = {
    {'A', 'F', false, false, "Aerodrome"},       {'G', 'Q', false, false, "Art of Flight"},
    {'R', 'Z', false, false, "Clockwise"},       {'A', 'Z', true, false, nullptr},
    {'A', 'Z', false, true, "22nd Street Chip"},
};

// The probe module of a collection as an entry of the catalogue: AUTHOR\NAME.MOD split.
std::vector<CatalogueEntry> probeEntryOf(uint16_t collection) {
    // ABC\SONG.MOD has its separator at 3 and its last dot at 8, which gives author ABC and a name
    // of 8 - 3 - 1 = 4 characters, SONG. Searching for the last dot lets the author's folder hold
    // a dot too.
    if (collections[collection].probe == nullptr) return {};
    const std::string probe = collections[collection].probe;
    const size_t separator = probe.find('\\');
    return {{probe.substr(0, separator), probe.substr(separator + 1, probe.rfind('.') - separator - 1),
             namings[collection].probeTitle}};
}

// A collection's folder below a disc folder: MODULES/AUTHORS.A-F.
fs::path folderOnDisc(uint16_t collection) {
    // The table's text must begin with ":\\" and end with a backslash, since both are cut off
    // unchecked.
    std::string folder = collections[collection].folder + 2;  // behind ":\\"
    folder.pop_back();                                        // the closing '\\'
    std::replace(folder.begin(), folder.end(), '\\', '/');
    return folder;
}

// High byte first, as the module format stores its words: 428 is 0x01AC and becomes 01 AC. Only
// the low 16 bits are kept.
void putWord(std::string& module, size_t at, unsigned value) {
    module[at] = static_cast<char>(value >> 8);
    module[at + 1] = static_cast<char>(value & 0xFF);
}

}  // namespace

std::vector<CatalogueEntry> makeCatalogue(uint32_t seed) {
    Draw draw(seed);
    std::vector<CatalogueEntry> entries;
    entries.reserve(collectionLines);
    // The probe modules that tell the discs apart are among them.
    for (uint16_t i = 0; i < collectionCount; ++i) {
        const Naming& naming = namings[i];
        addEntries(entries, collections[i].count, draw, naming.firstLetter, naming.lastLetter, naming.groups,
                   naming.categories, probeEntryOf(i));
    }
    return entries;
}

std::string catalogueLineOf(const CatalogueEntry& entry) {
    std::string line = entry.author + "\\" + entry.name + ".MOD";
    // Pads the path so that the title starts at offset 38; a longer path would be cut there.
    line.resize(38, ' ');
    // The closing mark follows from the entry and costs no draw: a name of 7 and a title of 11
    // characters give 18 % 8 = 2, which picks "1".
    const unsigned sum = static_cast<unsigned>(entry.name.size() + entry.title.size());
    return line + entry.title + lineEnds[sum % 8] + "\r\n";
}

std::string makeModule(const CatalogueEntry& entry, uint32_t seed) {
    Draw draw(seed ^ static_cast<uint32_t>(std::hash<std::string>{}(entry.author + entry.name)));
    constexpr size_t headerSize = 1084, patternSize = 1024, sampleBytes = 64;
    // Zero-filled, so whatever is not set below, such as the other 29 sample headers and channels
    // 3 and 4, stays empty or silent. The size is 1084 + 1024 + 128 = 2236 bytes.
    std::string module(headerSize + patternSize + 2 * sampleBytes, '\0');

    // The title field has 20 bytes; more would run into the first sample's name.
    std::string title = entry.title.substr(0, 20);
    std::copy(title.begin(), title.end(), module.begin());

    // Two samples: a square lead and a softer bass, both looped over their whole length.
    const char* sampleNames[2] = {"square lead", "round bass"};
    for (int sample = 0; sample < 2; ++sample) {
        const size_t at = 20 + 30 * static_cast<size_t>(sample);
        const std::string name = sampleNames[sample];
        std::copy(name.begin(), name.end(), module.begin() + static_cast<long>(at));
        putWord(module, at + 22, sampleBytes / 2);  // length in words
        module[at + 25] = 48;                       // volume
        putWord(module, at + 26, 0);                // loop start
        putWord(module, at + 28, sampleBytes / 2);  // loop length
    }
    module[950] = 1;  // one position
    module[951] = 127;
    module[952] = 0;  // playing pattern 0
    std::copy_n("M.K.", 4, module.begin() + 1080);

    // Amiga periods of a pentatonic scale over two octaves.
    static const unsigned periods[] = {428, 381, 339, 285, 254, 214, 190, 170, 143, 127};
    for (int row = 0; row < 64; ++row) {
        // A row is 16 bytes, four for each of the four channels: cell[0] to cell[3] are the
        // lead's, cell[4] to cell[7] the bass's.
        unsigned char* cell = reinterpret_cast<unsigned char*>(&module[headerSize + static_cast<size_t>(row) * 16]);
        // The lead plays on about three in four of the even rows; odd rows spend no draw.
        if (row % 2 == 0 && draw.below(4) != 0) {
            const unsigned period = periods[draw.below(10)];
            cell[0] = static_cast<unsigned char>(period >> 8);
            cell[1] = static_cast<unsigned char>(period & 0xFF);
            cell[2] = 0x10;  // sample 1
        }
        if (row % 8 == 0) {
            // Twice the period is an octave lower: 428 becomes 856.
            const unsigned period = periods[draw.below(5)] * 2;
            cell[4] = static_cast<unsigned char>(period >> 8);
            cell[5] = static_cast<unsigned char>(period & 0xFF);
            cell[6] = 0x20;  // sample 2
        }
    }
    for (size_t i = 0; i < sampleBytes; ++i) {
        module[headerSize + patternSize + i] = static_cast<char>(i < sampleBytes / 2 ? 60 : -60);
        const double phase = static_cast<double>(i) / sampleBytes;
        // A triangle in signed bytes: -80 at i = 0, 0 at 16, 80 at 32, then down to -75 at 63.
        module[headerSize + patternSize + sampleBytes + i] =
            static_cast<char>(phase < 0.5 ? -80 + 320 * phase : 240 - 320 * phase);
    }
    return module;
}

bool writeCollection(const fs::path& path, uint32_t seed, const std::function<void(int, int)>& progress,
                     std::string& error) {
    SafeFolder folder;
    return folder.open(path, error) && writeCollection(folder, seed, progress, error);
}

bool writeCollection(const SafeFolder& folder, uint32_t seed, const std::function<void(int, int)>& progress,
                     std::string& error) {
    // Made even when nothing is missing, because the entries name the files to look for.
    const std::vector<CatalogueEntry> entries = makeCatalogue(seed);
    if (folder.entry("VORLANDA.DAT") == SafeFolder::Entry::missing) {
        std::string catalogue;
        for (const CatalogueEntry& entry : entries) catalogue += catalogueLineOf(entry);
        if (!folder.create("VORLANDA.DAT", catalogue, 0644, error)) return false;
    }

    // Runs on across the collections, since the entries lie one collection after another.
    size_t line = 0;
    for (uint16_t c = 0; c < collectionCount; ++c) {
        const Collection& collection = collections[c];
        SafeFolder disc, modules, collectionDir, authorFolder;
        const fs::path below = folderOnDisc(c);
        if (!folder.sub("DISC" + std::to_string(collection.disc), disc, error) ||
            !disc.sub(below.parent_path().string(), modules, error) ||
            !modules.sub(below.filename().string(), collectionDir, error))
            return false;
        // Begins empty for each collection: the same author's name in the next one is another
        // folder.
        std::string author;
        for (int i = 0; i < collection.count; ++i, ++line) {
            const CatalogueEntry& entry = entries[line];
            if (author.empty() || entry.author != author) {
                if (!collectionDir.sub(entry.author, authorFolder, error)) return false;
                author = entry.author;
            }
            const std::string name = entry.name + ".MOD";
            // The bytes are built only for a missing module, so a run that was broken off goes on
            // where it stopped.
            if (authorFolder.entry(name) == SafeFolder::Entry::missing &&
                !authorFolder.create(name, makeModule(entry, seed), 0644, error))
                return false;
            if (progress && line % 500 == 0) progress(static_cast<int>(line), collectionLines);
        }
    }
    // The loop reports only every 500th line, so this call brings the count to its end.
    if (progress) progress(collectionLines, collectionLines);
    return true;
}

}  // namespace demo
