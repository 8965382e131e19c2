// The files a generated site takes as they are: the theme's style sheets and
// images, and, when photos open in the pop-up viewer, the viewer's style
// with jQuery and Colorbox. The folders of the last run are removed first.
#pragma once

class TwSiteRun;

// False when a file cannot be copied into the site; a missing source is a gap.
bool TwCopyThemeFiles(TwSiteRun& run);
