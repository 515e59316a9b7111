// No pack archives until the archive code comes.
#include "app/app.h"

void File_InitResourceFiles() {}
void File_CloseArchives() {}
void File_PurgeSaveTemp() {}
void File_FreePopupTable() {}
void File_FreeResourceFiles() {}
