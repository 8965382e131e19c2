/*
 * Writes the site's two style sheets into the run's stylesheets folder. TwWriteDefaultStyleSheet
 * reads the theme's default.css, writes the custom header and background pictures first, and then
 * rewrites the lines, because the rewrite depends on what was written (the header height, whether
 * a background was saved). TwWriteThumbnailStyleSheet writes thumbnails.css from the thumbnail
 * geometry. A missing theme file or picture is a gap and the run goes on; only a failed style
 * sheet write returns false.
 */
#include "TwSiteStyleFiles.h"

#include "TwAtomicFile.h"
#include "TwSiteImages.h"
#include "TwSiteRun.h"
#include "TwStyleSheets.h"

#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

bool TwWriteDefaultStyleSheet(TwSiteRun& run) {
    const TwSiteSettings& settings = run.settings;
    const fs::path source = run.folders.themeStyles / "default.css";
    const std::optional<wxString> css = run.readThemeText(source);
    if (!css) {
        run.gap("The theme \"" + settings.themeName + "\" has no readable default.css; it is not rewritten");
        // True: a gap, not a failure, so generation continues without this file being rewritten.
        return true;
    }
    std::vector<wxString> lines = TwSplitStyleLines(*css);
    TwStyleSheetImages images;
    // headerHeight stays empty when the logo cannot be written, so headerRule leaves the theme's
    // height.
    if (settings.showHeaderImage && settings.headerImage)
        if (!(images.headerHeight = TwWriteHeaderLogo(*settings.headerImage, run.folders.images / "logo.png")))
            run.gap("The header picture cannot be written; the theme's logo is shown");
    if (settings.showBackgroundImage && settings.bkImage)
        if (!(images.customBackground = TwSaveBackgroundImage(*settings.bkImage, run.folders.images,
                                                              std::string(TwBackgroundFileName(lines).utf8_str()))))
            run.gap("The background picture cannot be written");
    TwRewriteStyleLines(lines, settings, images);
    std::error_code ec;
    // The error is ignored here; a folder that cannot be made shows up as a failed write below.
    fs::create_directories(run.folders.styles, ec);
    const fs::path target = run.folders.styles / "default.css";
    const TwWriteResult written = TwWriteFileAtomically(target, std::string(TwJoinStyleLines(lines).utf8_str()));
    return written ? true : run.fail("Cannot write \"" + target.string() + "\": " + written.error);
}

bool TwWriteThumbnailStyleSheet(TwSiteRun& run) {
    std::error_code ec;
    fs::create_directories(run.folders.styles, ec);
    const fs::path target = run.folders.styles / "thumbnails.css";
    // A plain stream, not an atomic write; the stream state after close covers open, write and
    // close failures together.
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << TwThumbnailsCss(run.settings).utf8_str();
    out.close();
    return out ? true : run.fail("Cannot write \"" + target.string() + "\".");
}
