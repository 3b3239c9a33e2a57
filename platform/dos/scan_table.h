// The DOS program's own side of the search's scan of the catalogue.
#pragma once

// Gives the scan's table back to DOS, so that a program started next has all the memory it
// would have without; the next search takes it again.
void releaseScanTable();
