// Stand-ins for the random numbers and the geometry tables until their issue lands.
#include "app/app.h"

void Rand_SeedFromClock() {}
void Geom_InitTables() {}
