// The style sheets a run writes into the site's stylesheets folder:
// default.css, the theme's rewritten from the settings together with the
// header and background pictures it names, and thumbnails.css.
#pragma once

class TwSiteRun;

// A theme without a readable default.css keeps its own (a gap); false when
// the file cannot be written.
bool TwWriteDefaultStyleSheet(TwSiteRun& run);
bool TwWriteThumbnailStyleSheet(TwSiteRun& run);
