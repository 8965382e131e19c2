// The client's reply handlers, one object per kind of reply, and which of
// them serves a reply number in each client state. A reply no handler is
// registered for in the current state is not handled.
#pragma once

#include "TwHostingTypes.h"
#include "TwReplyHandlers.h"

#include <map>

class TwReplyHandlerTable {
public:
    TwReplyHandlerTable();
    // The table points at its own handlers.
    TwReplyHandlerTable(const TwReplyHandlerTable&) = delete;
    TwReplyHandlerTable& operator=(const TwReplyHandlerTable&) = delete;

    // nullptr when no handler serves `replyId` in `state`.
    TwReplyHandler* Find(TwHostingState state, int replyId) const;

    // The answer of an upload transfer, which comes outside the table.
    TwAfterUploadReplyHandler& AfterUpload() { return m_afterUpload; }
    bool IsManifest(const TwReplyHandler& handler) const { return &handler == &m_manifest; }
    // The close and the manifest reply ignored while closing end their
    // exchange themselves.
    bool EndsExchange(const TwReplyHandler& handler) const { return &handler == &m_ignored || &handler == &m_close; }

private:
    TwConnectReplyHandler m_connect;
    TwUserInfoReplyHandler m_userInfo;
    TwCreateAccountReplyHandler m_createAccount;
    TwDirListingReplyHandler m_dirListing;
    TwGetFileReplyHandler m_getFile;
    TwDeleteReplyHandler m_delete;
    TwMoveReplyHandler m_move;
    TwMakeDirReplyHandler m_makeDir;
    TwFolderDownloadReplyHandler m_folderDownload;
    TwTransactionReplyHandler m_manifest;
    TwUploadReplyHandler m_upload;
    TwAfterUploadReplyHandler m_afterUpload;
    TwTransactionCloseReplyHandler m_close;
    TwIgnoredReplyHandler m_ignored;
    std::map<int, std::map<int, TwReplyHandler*>> m_byState;
};
