// What a DOS probe writes down: its lines gathered in memory, then written to one file on C:.
#pragma once

#include <stdint.h>

// The record's room is the probe's own, so that each keeps what it needs.
struct ProbeRecord {
    char* chars;
    uint16_t room;
    uint16_t length;
};

void addText(ProbeRecord& record, const char* text);
// Creates the file (or empties it) and writes the record to it.
void writeProbeRecord(const ProbeRecord& record, const char* path);
