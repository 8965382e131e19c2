// Where a site's generated files live, and the rules that keep every folder
// operation of a site inside the data folder's Sites/ folder.
#pragma once

#include "TwPlist.h"

#include <wx/string.h>

#include <filesystem>
#include <string>

// Sites/<name>; empty when the name cannot name a folder (empty, dots
// only, holding "/", NUL or control characters, too long).
std::filesystem::path TwSiteFolderForName(const wxString& name);

// The saveInfo keys that hold lists of written files.
inline constexpr const char* kTwSavedFileListKeys[] = {"savedHTMLFiles", "savedFullSizeImages",
                                                        "savedThumbnailImages"};

// Keeps, in saveInfo's file lists, only the paths that lie strictly inside
// folder; relative paths (without "..") are taken relative to folder.
void TwKeepSaveInfoInside(TwPlistValue& saveInfo, const std::filesystem::path& folder);

// After a site folder moved: paths inside from now point inside to; others
// are dropped.
void TwRebaseSaveInfo(TwPlistValue& saveInfo, const std::filesystem::path& from, const std::filesystem::path& to);

// Moves a folder inside Sites/ to a destination inside Sites/ that does not
// exist yet: rename(2), else copy (skipping links) and delete. On failure
// nothing is left at the destination and the source is untouched.
bool TwMoveSiteFolder(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error);
