/*
 * Accepts drops of files and of the program's private photo data, and hands each to the grid's
 * matching callback. The grid's acceptsFiles callback decides whether anything may be dropped at
 * all.
 */
#include "TwPhotoGridDropTarget.h"

#include "TwDataFolder.h"
#include "TwPhotoDragPayload.h"
#include "TwPhotoGrid.h"

#include <filesystem>
#include <vector>

TwPhotoGridDropTarget::TwPhotoGridDropTarget(TwPhotoGrid* grid) : m_grid(grid) {
    auto* composite = new wxDataObjectComposite();
    // The file format is added as the preferred one of the composite.
    composite->Add(m_files = new wxFileDataObject(), true);
    composite->Add(m_private = new wxCustomDataObject(wxDataFormat(kTwPhotoDragFormat)));
    SetDataObject(composite);
}

wxDragResult TwPhotoGridDropTarget::OnDragOver(wxCoord, wxCoord, wxDragResult def) {
    // A suggested move is answered as a copy. With no acceptsFiles callback, or when it refuses,
    // the drop is declined.
    return m_grid->acceptsFiles && m_grid->acceptsFiles() ? (def == wxDragMove ? wxDragCopy : def) : wxDragNone;
}

wxDragResult TwPhotoGridDropTarget::OnData(wxCoord, wxCoord, wxDragResult def) {
    if (!GetData()) return wxDragNone;
    auto* composite = static_cast<wxDataObjectComposite*>(GetDataObject());
    if (composite->GetReceivedFormat() == wxDataFormat(kTwPhotoDragFormat)) {
        if (!m_grid->onPhotosDropped) return wxDragNone;
        // The payload is the received bytes read as UTF-8 text.
        m_grid->onPhotosDropped(wxString::FromUTF8(static_cast<const char*>(m_private->GetData()), m_private->GetSize()));
        return wxDragCopy;
    }
    // Any other format, or no handler for files, declines the drop.
    if (composite->GetReceivedFormat() != wxDF_FILENAME || !m_grid->onFilesDropped) return wxDragNone;
    std::vector<std::filesystem::path> files;
    for (const wxString& name : m_files->GetFilenames()) files.push_back(TwStringToPath(name));
    m_grid->onFilesDropped(files);
    return def;
}
