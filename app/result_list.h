#pragma once

// Browses the hits of the last search (at least one); returns when the user leaves.
void runResultList();
