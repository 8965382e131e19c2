// library: the image library's photos, one line each.
#include "CliCommand.h"

#include "TwImageLibrary.h"

#include <ostream>

namespace {

int runLibrary(cli::Context& context) {
    if (!context.args.empty()) {
        context.err << "usage: folioset-cli library\n";
        return cli::kUsage;
    }
    const TwImageLibrary& library = TwImageLibrary::sharedInstance();
    // A read-only library is refused as well, even though listing only reads from it.
    if (library.isFatalError() || library.isReadOnly()) {
        context.err << "folioset-cli: the photo library " << library.folders().library << " cannot be used\n";
        return cli::kFailed;
    }
    // Columns are tab-separated: file name, full-size path, thumbnail path. An empty library
    // prints nothing and still succeeds.
    for (const TwImageLibraryRef& photo : library.getArrayOfAllImages()) {
        context.out << photo.fileName.utf8_string() << "\t" << photo.fullSizePath.string() << "\t"
                    << photo.thumbnailPath.string() << "\n";
    }
    return cli::kOk;
}

}  // namespace

FOLIOSET_CLI_COMMAND("library", "", "list the library's photos: name, full-size path, thumbnail path", runLibrary);
