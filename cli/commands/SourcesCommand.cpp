// sources: the desktop's photo sources and their albums with photo counts,
// one line each, as "SOURCE", "SOURCE/ALBUM" and, for folders inside
// folders, "SOURCE/FOLDER/FOLDER" (the names --from-album takes); sources
// that cannot be read, or are shown in part, say why on stderr.
#include "CliCommand.h"
#include "PhotoSources.h"
#include "TwText.h"

#include "TwPhotoSource.h"

#include <ostream>

namespace {

std::string photoCount(std::size_t count) { return std::to_string(count) + (count == 1 ? " photo" : " photos"); }

void listRows(std::ostream& out, const std::string& path, const TwPhotoLibraryTreeNode& row) {
    out << path << "\t" << photoCount(row.dataPointer.size()) << "\n";
    for (const TwPhotoSourceTree& child : row.children)
        if (child->problem.empty()) listRows(out, path + "/" + TwUtf8(child->name), *child);
}

int runSources(cli::Context& context) {
    if (!context.args.empty()) {
        context.err << "usage: folioset-cli sources\n";
        return cli::kUsage;
    }
    TwPhotoSourceListController sources;
    cli::loadPhotoSources(sources);
    bool any = false;
    for (const TwPhotoSourceTree& root : sources.roots()) {
        if (!root->problem.empty()) continue;
        listRows(context.out, TwUtf8(root->name), *root);
        any = true;
    }
    for (const TwPhotoSourceProblem& problem : sources.problems())
        context.err << "folioset-cli: " << TwPhotoSourceInfoOf(problem.kind).rootName << ": " << TwUtf8(problem.reason)
                    << " (" << problem.detail << ")\n";
    if (!any && sources.problems().empty()) context.err << "folioset-cli: no photo source found\n";
    return cli::kOk;
}

}  // namespace

FOLIOSET_CLI_COMMAND("sources", "", "list the photo sources and their albums with photo counts", runSources);
