#pragma once

// Sets exiv2 up once per process before any thread reads or writes
// metadata: its XMP toolkit gets a lock (it is shared by every thread), its
// warnings on stderr are muted (callers report failures themselves) and the
// box-based formats (HEIF, AVIF, JPEG XL, CR3) are enabled.
void TwSetUpExiv2();
