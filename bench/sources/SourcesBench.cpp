// Time until every photo-source tree is shown, and peak memory, for a
// Pictures folder of 20,000 photo files and a 150 MB catalogue; peers:
// find over the same folder and xmllint --stream over the same file.
//
//   bench_sources [WORK_DIR]      (default: a folder under /tmp, removed after)
#include "ChildProcess.h"
#include "SourcesBenchInput.h"

#include "TwCatalogueReader.h"
#include "TwFolderSourceReader.h"
#include "TwMainLoop.h"
#include "TwPhotoSourceListController.h"

#include <wx/app.h>
#include <wx/init.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kPictureFiles = 20000;
constexpr std::size_t kCatalogueBytes = 150u * 1024 * 1024;

fs::path timeFile(const fs::path& work, const std::string& mode) { return work / ("seconds-" + mode); }

// Child: loads the sources named by mode, prints what arrived and keeps the
// time from asking for the load until every tree was shown.
int readSources(int argc, char** argv, const std::string& mode, const fs::path& work) {
    wxApp::SetInstance(new wxAppConsole());
    wxInitializer initializer(argc, argv);
    TwPhotoSourceListController sources([&] {
        std::vector<std::unique_ptr<TwPhotoSourceReader>> readers;
        if (mode != "pictures")
            readers.push_back(std::make_unique<TwCatalogueReader>(TwPhotoSourceKind::IPhoto, work / "AlbumData.xml"));
        if (mode != "catalogue")
            readers.push_back(std::make_unique<TwFolderSourceReader>(TwFolderSourceReader::pictures(work / "Pictures")));
        return readers;
    });
    const auto start = std::chrono::steady_clock::now();
    sources.loadAllPhotoLibrarys();
    TwRunMainLoopUntil([&sources] { return !sources.isLoading(); }, std::chrono::minutes(10));
    std::ofstream(timeFile(work, mode)) << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::size_t photos = 0;
    for (const TwPhotoSourceTree& root : sources.roots()) {
        photos += root->dataPointer.size();
        for (const TwPhotoSourceTree& album : root->children) photos += album->dataPointer.size();
    }
    std::fprintf(stderr, "  (%s: %zu roots, %zu photo rows)\n", mode.c_str(), sources.roots().size(), photos);
    return sources.roots().empty() ? 1 : 0;
}

void report(const char* what, const ChildRun& run) {
    std::printf("%-28s %7.3f s  peak %6.1f MB%s\n", what, run.seconds, run.peakKiB / 1024.0, run.ok ? "" : "  FAILED");
}

// The load's own time as the child measured it (the window is running
// already when it asks for the sources), 0 when missing.
double loadSeconds(const fs::path& work, const std::string& mode) {
    double seconds = 0;
    std::ifstream(timeFile(work, mode)) >> seconds;
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--read") == 0) return readSources(argc, argv, argv[2], argv[3]);

    const bool own = argc < 2;
    const fs::path work = own ? fs::temp_directory_path() / ("folioset-bench-sources-" + std::to_string(getpid()))
                              : fs::path(argv[1]);
    fs::create_directories(work);
    if (!fs::exists(work / "Pictures")) writePicturesFolder(work / "Pictures", kPictureFiles);
    std::size_t photos = 0;
    if (!fs::exists(work / "AlbumData.xml")) photos = writeCatalogue(work / "AlbumData.xml", kCatalogueBytes);
    std::printf("input: %zu files in Pictures, AlbumData.xml of %.1f MB%s\n", kPictureFiles,
                fs::file_size(work / "AlbumData.xml") / 1048576.0,
                photos ? (" with " + std::to_string(photos) + " photos").c_str() : "");

    const std::string self = fs::canonical("/proc/self/exe").string();
    const std::string pictures = (work / "Pictures").string();
    const std::string catalogue = (work / "AlbumData.xml").string();
    // Warm the page cache so every run reads from memory.
    runChild({"/bin/sh", "-c", "cat '" + catalogue + "' >/dev/null; find '" + pictures + "' >/dev/null"});

    const ChildRun find = runChild({"/bin/sh", "-c", "find '" + pictures + "' -type f >/dev/null"});
    const ChildRun xmllint = runChild({"/usr/bin/xmllint", "--stream", "--noout", catalogue});
    const ChildRun oursPictures = runChild({self, "--read", "pictures", work.string()});
    const ChildRun oursCatalogue = runChild({self, "--read", "catalogue", work.string()});
    const ChildRun oursAll = runChild({self, "--read", "all", work.string()});
    report("find -type f", find);
    report("xmllint --stream", xmllint);
    report("ours: Pictures", oursPictures);
    report("ours: catalogue", oursCatalogue);
    report("ours: every tree shown", oursAll);
    const double picturesLoad = loadSeconds(work, "pictures");
    const double catalogueLoad = loadSeconds(work, "catalogue");
    const double allLoad = loadSeconds(work, "all");
    std::printf("load only (no process start): Pictures %.3f s, catalogue %.3f s, every tree %.3f s\n", picturesLoad,
                catalogueLoad, allLoad);
    std::printf("ratio pictures_vs_find: %.2f\n", picturesLoad / find.seconds);
    std::printf("ratio catalogue_vs_xmllint: %.2f\n", catalogueLoad / xmllint.seconds);
    std::printf("ratio all_vs_peers: %.2f\n", allLoad / (find.seconds + xmllint.seconds));
    std::printf("ratio all_vs_peers_with_process_start: %.2f\n", oursAll.seconds / (find.seconds + xmllint.seconds));
    std::printf("peak memory (every tree): %.1f MB (goal: under 100 MB)\n", oursAll.peakKiB / 1024.0);

    if (own) fs::remove_all(work);
    return find.ok && xmllint.ok && oursPictures.ok && oursCatalogue.ok && oursAll.ok ? 0 : 1;
}
