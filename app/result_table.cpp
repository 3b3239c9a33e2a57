#include "app/result_table.h"

// Zeros from the start, with no code run before main to write them: the table is not
// written (and faulted in) at every start, before its first hit.
constinit ResultTable resultTable;
int16_t hitCount = 0;
