/*
 * Builds one reply-number map per client state, once, in the constructor. Each map entry points at
 * one of the table's own handler members. Find looks a reply number up in the map of the given
 * state. The same handler object serves several states: for example, the directory-listing handler
 * is registered in every state from CS_LOGGED_IN on. CS_IDLE has no map, so Find never returns a
 * handler there.
 */
#include "TwReplyHandlerTable.h"

#include "TwHostingMessageIds.h"

TwReplyHandlerTable::TwReplyHandlerTable() {
    m_byState[CS_LOGIN] = {{HOSTING_REPLY_CONNECT, &m_connect},
                           {HOSTING_REPLY_USER_INFO, &m_userInfo},
                           {HOSTING_REPLY_CREATE_ACCOUNT, &m_createAccount}};
    // After user information has arrived, a connect or account reply is no longer accepted.
    m_byState[CS_LOGGED_IN] = {{HOSTING_REPLY_CLOSE_SESSION, &m_close},
                               {HOSTING_REPLY_DIR_LISTING, &m_dirListing},
                               {HOSTING_REPLY_USER_INFO, &m_userInfo}};
    m_byState[CS_READY] = {{HOSTING_REPLY_USER_INFO, &m_userInfo}, {HOSTING_REPLY_DIR_LISTING, &m_dirListing},
                           {HOSTING_REPLY_GET_FILE, &m_getFile},   {HOSTING_REPLY_DELETE, &m_delete},
                           {HOSTING_REPLY_MOVE, &m_move},          {HOSTING_REPLY_CREATE_DIR, &m_makeDir}};
    m_byState[CS_DOWNLOAD] = {{HOSTING_REPLY_DOWNLOAD_FOLDER, &m_folderDownload},
                              {HOSTING_REPLY_DIR_LISTING, &m_dirListing},
                              {HOSTING_REPLY_GET_FILE, &m_getFile}};
    m_byState[CS_MANIFEST] = {{HOSTING_REPLY_MANIFEST, &m_manifest},
                              {HOSTING_REPLY_CLOSE_SESSION, &m_close},
                              {HOSTING_REPLY_DIR_LISTING, &m_dirListing}};
    // Only while uploads run are upload requests and transfer answers dispatched.
    m_byState[CS_UPLOAD] = {{HOSTING_REPLY_MANIFEST, &m_manifest},
                            {HOSTING_REPLY_REQUEST_UPLOAD, &m_upload},
                            {HOSTING_REPLY_AFTER_UPLOAD, &m_afterUpload},
                            {HOSTING_REPLY_CLOSE_SESSION, &m_close},
                            {HOSTING_REPLY_DIR_LISTING, &m_dirListing}};
    // Manifest pages still arriving during the close go to the handler that accepts and ignores
    // them.
    m_byState[CS_CLOSING] = {{HOSTING_REPLY_MANIFEST, &m_ignored},
                             {HOSTING_REPLY_CLOSE_SESSION, &m_close},
                             {HOSTING_REPLY_DIR_LISTING, &m_dirListing}};
}

TwReplyHandler* TwReplyHandlerTable::Find(TwHostingState state, int replyId) const {
    const auto table = m_byState.find(state);
    // A state without a map, such as CS_IDLE, finds no handler.
    if (table == m_byState.end()) return nullptr;
    const auto found = table->second.find(replyId);
    return found == table->second.end() ? nullptr : found->second;
}
