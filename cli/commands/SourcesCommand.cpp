// sources: the desktop's photo sources and their albums with photo counts,
// one line each, as "SOURCE" and "SOURCE/ALBUM" (the names --from-album takes).
#include "CliCommand.h"
#include "PhotoSources.h"
#include "TwText.h"

#include "TwPhotoSource.h"

#include <ostream>

namespace {


std::string photoCount(std::size_t count) { return std::to_string(count) + (count == 1 ? " photo" : " photos"); }

int runSources(cli::Context& context) {
    if (!context.args.empty()) {
        context.err << "usage: folioset-cli sources\n";
        return cli::kUsage;
    }
    TwPhotoSourceListController sources;
    cli::loadPhotoSources(sources);
    for (const TwPhotoSourceTree& root : sources.roots()) {
        context.out << TwUtf8(root->name) << "\t" << photoCount(root->dataPointer.size()) << "\n";
        for (const TwPhotoSourceTree& album : root->children)
            context.out << TwUtf8(root->name) << "/" << TwUtf8(album->name) << "\t"
                        << photoCount(album->dataPointer.size()) << "\n";
    }
    for (const TwPhotoSourceProblem& problem : sources.problems())
        context.err << "folioset-cli: " << TwPhotoSourceInfoOf(problem.kind).rootName << " not shown: "
                    << problem.message << "\n";
    if (sources.roots().empty()) context.err << "folioset-cli: no photo source found\n";
    return cli::kOk;
}

}  // namespace

FOLIOSET_CLI_COMMAND("sources", "", "list the photo sources and their albums with photo counts", runSources);
