// Writes the demo collection into a folder:  make_demo_collection FOLDER
#include <cstdio>
#include <string>

#include "linux_program/demo_collection/demo_collection.h"

int main(int argc, char** argv) {
    // argc counts the program's name, so exactly one folder is required; exit code 2 marks wrong
    // usage, 1 a collection that could not be written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::string error;
    if (!demo::writeCollection(argv[1], demo::standardSeed, nullptr, error)) {
        std::fprintf(stderr, "make_demo_collection: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
