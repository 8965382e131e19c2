// site new NAME --from-album "SOURCE/ALBUM": a site made from an album of
// a photo source, with its first 20 photos, in one step.
#pragma once

#include "CliCommand.h"

#include <string>

namespace cli {

int runSiteNewFromAlbum(Context& context, const std::string& name, const std::string& albumPath);

}  // namespace cli
