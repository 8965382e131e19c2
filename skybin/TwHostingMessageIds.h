// Numbers of the hosting service's messages and of their replies.
#pragma once

enum TwHostingMessageId : int {
    HOSTING_MSG_CONNECT = 100,
    HOSTING_MSG_USER_INFO = 100000,
    HOSTING_MSG_CREATE_ACCOUNT = 500000,
    HOSTING_MSG_MANIFEST = 200000,
    HOSTING_MSG_DOWNLOAD_FOLDER = 210000,
    HOSTING_MSG_REQUEST_UPLOAD = 300000,
    HOSTING_MSG_CLOSE_SESSION = 400000,
    HOSTING_MSG_DIR_LISTING = 600000,
    HOSTING_MSG_GET_FILE = 700000,
    HOSTING_MSG_DELETE = 800000,
    HOSTING_MSG_MOVE = 810000,
    HOSTING_MSG_CREATE_DIR = 820000,
};

enum TwHostingReplyId : int {
    HOSTING_REPLY_CONNECT = 100100,
    HOSTING_REPLY_USER_INFO = 100101,
    HOSTING_REPLY_CREATE_ACCOUNT = 500100,
    HOSTING_REPLY_MANIFEST = 200100,
    HOSTING_REPLY_DOWNLOAD_FOLDER = 210100,
    HOSTING_REPLY_REQUEST_UPLOAD = 300100,
    HOSTING_REPLY_AFTER_UPLOAD = 300200,
    HOSTING_REPLY_CLOSE_SESSION = 400100,
    HOSTING_REPLY_DIR_LISTING = 600100,
    HOSTING_REPLY_GET_FILE = 700100,
    HOSTING_REPLY_DELETE = 800100,
    HOSTING_REPLY_MOVE = 810100,
    HOSTING_REPLY_CREATE_DIR = 820100,
};

// The messages of a login: connect, user information, account creation.
inline bool TwIsLoginMessage(int messageId) {
    return messageId == HOSTING_MSG_CONNECT || messageId == HOSTING_MSG_USER_INFO ||
           messageId == HOSTING_MSG_CREATE_ACCOUNT;
}

// The messages of a running upload before its close: manifest pages and
// upload requests.
inline bool TwIsSyncMessage(int messageId) {
    return messageId == HOSTING_MSG_MANIFEST || messageId == HOSTING_MSG_REQUEST_UPLOAD;
}
