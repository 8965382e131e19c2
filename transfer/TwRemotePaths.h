// Rules for remote names and paths that go into FTP and SFTP commands.
#pragma once

#include <wx/string.h>

namespace TwRemotePaths {

// While a file is replaced over SFTP, the old one waits under this prefix
// for the new one to take its name.
inline constexpr const char* kSetAsidePrefix = ".#tw-old#";

// A name may go into an FTP command: no CR, LF or NUL (they would end the
// command and start another).
bool IsSafeFtpArgument(const wxString& text);

// An SFTP quote argument: in double quotes, with "\" and "\"" escaped.
wxString SftpQuoted(const wxString& path);

// The decoded path of a URL ("/~/sites/" for sftp://host/~/sites/), read
// with libcurl's URL parser; empty when the URL cannot be read.
wxString UrlPath(const wxString& url);

// folder + "/" + name with exactly one "/" between them.
wxString Join(const wxString& folder, const wxString& name);

// A folder URL ending in "/".
wxString AsFolderUrl(const wxString& url);

// The URL of the folder `path` ("a" or "a/b", names as they are, '#' and
// '%' too) below `folderUrl`, ending in "/".
wxString SubfolderUrl(const wxString& folderUrl, const wxString& path);

}  // namespace TwRemotePaths
