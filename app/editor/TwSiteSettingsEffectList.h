// The effect tab: "None", then every effect preset in the store's order,
// each row with its icon, and the photo the chosen effect is shown on.
#pragma once

#include "TwEffectPreviewRequest.h"

#include <filesystem>
#include <optional>
#include <vector>

class TwSiteSettings;
class TwSiteSettingsDraft;

class TwSiteSettingsEffectList {
public:
    explicit TwSiteSettingsEffectList(TwSiteSettingsDraft& draft) : m_draft(draft) {}

    // The presets of the store now; an effect no preset has is none. Forgets
    // the last photo.
    void open(TwSiteSettings& s);

    const std::vector<wxString>& rows() const { return m_rows; }
    int row() const;
    void setRow(int row);
    // The row's icon in the shipped resources' "effects" folder.
    std::filesystem::path icon(int row) const;

    // The photo the effect is shown on (the site's first photo; empty for
    // a site without photos).
    void setPreviewImage(std::filesystem::path photo) { m_previewImage = std::move(photo); }
    const std::filesystem::path& previewImage() const { return m_previewImage; }
    void forgetPreviewImage() { m_previewImage.clear(); }
    // What the effect tab shows now; none without a site or a photo.
    std::optional<TwEffectPreviewRequest> preview() const;

private:
    TwSiteSettingsDraft& m_draft;
    std::vector<wxString> m_rows;
    std::filesystem::path m_previewImage;
};
