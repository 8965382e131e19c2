// TwListingParser: turns the text of a remote folder listing into entries.
// It reads Unix long-listing lines (with and without the group column, as
// FTP servers and SFTP long names give them) and Windows/IIS lines. Lines
// are read by hand, token by token, in time linear in their length: a
// hostile server cannot make a parse run long. A parse keeps all its state
// on its own stack, so workers share the one instance.
#pragma once

#include "TwListingEntry.h"

#include <wx/string.h>

class TwTransferJob;

class TwListingParser {
public:
    static TwListingParser* GetInstance();

    // Appends the entries of an FTP listing to `list`. True when every line
    // that has to be understood was understood (a leading "total" line and
    // a cut-off last line need not be); false after appending what could
    // be read. ".", ".." and, unless showHidden, hidden entries are left out.
    bool parseFtp(const wxString& buffer, TwListingEntries& list, bool showHidden);

    // Looks in `listing` for the entry named exactly like the job's
    // remoteName. With wantInfo the job's targetStatus becomes 2 (missing)
    // or 4 (found, with fileSize and localModTime filled in).
    bool findFileName(TwTransferJob* job, const wxString& listing, bool wantInfo, wxDateTime* time);

private:
    TwListingParser() = default;
};
