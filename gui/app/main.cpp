// folioset: the desktop program.
#include "TwFoliosetApp.h"

wxIMPLEMENT_APP(TwFoliosetApp);
