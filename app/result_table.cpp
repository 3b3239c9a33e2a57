#include "app/result_table.h"

ResultTable resultTable;
int16_t hitCount = 0;
