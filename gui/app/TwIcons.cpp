/*
 * Registers an art provider that answers only the id "folioset" from the shipped PNG sizes. A
 * single bitmap comes from the first file that exists at or above the wanted size, scaled to that
 * size. An icon bundle gathers every size found on disk.
 */
#include "TwIcons.h"

#include "TwDataFolder.h"
#include "TwResources.h"

#include <wx/artprov.h>
#include <wx/iconbndl.h>
#include <wx/image.h>

namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

wxString iconFile(int size) {
    return TwPathToString(TwResources::path("icons/hicolor") / (std::to_string(size) + "x" + std::to_string(size)) /
                          "apps/folioset.png");
}

class IconProvider : public wxArtProvider {
protected:
    wxBitmap CreateBitmap(const wxArtID& id, const wxArtClient&, const wxSize& size) override {
        if (id != "folioset") return wxNullBitmap;
        // A size that is not fully given is treated as a request for 48.
        const int want = size.IsFullySpecified() ? size.x : 48;
        for (int side : kSizes) {
            // Smaller sizes are skipped, except that the largest (256) is always tried. A request
            // for 300 therefore scales the 256 file up, and a request for 40 scales the 48 file
            // down. A missing or unreadable file moves on to the next size.
            if (side < want && side != kSizes[std::size(kSizes) - 1]) continue;
            wxImage image;
            if (!wxFileExists(iconFile(side)) || !image.LoadFile(iconFile(side), wxBITMAP_TYPE_PNG)) continue;
            if (side != want) image.Rescale(want, want, wxIMAGE_QUALITY_HIGH);
            return wxBitmap(image);
        }
        return wxNullBitmap;
    }
    wxIconBundle CreateIconBundle(const wxArtID& id, const wxArtClient&) override {
        wxIconBundle bundle;
        if (id != "folioset") return bundle;
        for (int side : kSizes) {
            if (wxFileExists(iconFile(side))) bundle.AddIcon(iconFile(side), wxBITMAP_TYPE_PNG);
        }
        return bundle;
    }
};

}  // namespace

void TwInstallIconProvider() { wxArtProvider::Push(new IconProvider); }
