// Enumerations shared by the transfer engine and its owners: task types,
// job states, confirmations, protocols, option bits and transfer modes.
// The numeric values are part of the engine's interface.
#pragma once

enum TwTaskType {
    TASK_GET = 0,
    TASK_GETBUF = 1,
    TASK_GETBUF_2 = 2,
    TASK_GETBUF_3 = 3,
    TASK_GETFOLDER = 6,
    TASK_GETFOLDERZIP = 7,
    TASK_INFO = 8,
    TASK_PUT = 9,
    TASK_PUTFOLDER = 10,
    TASK_PUTBUF = 12,
    TASK_MKD = 13,
    TASK_RN = 14,
    TASK_DELE = 15,
    TASK_RMD = 16,
    TASK_RMD_RECURSIVE = 17,
    TASK_CHMOD = 18,
    TASK_RDIR = 19,
    TASK_POST = 20,
    TASK_HTTPGET = 21,
    TASK_RESET_CONNECTION = 22,
    TASK_HTTPREQUEST = 23,  // any method, the job's own headers and body (TwHttpRequestCommand)
};

enum TwJobState {
    STATE_PAUSED = 0,
    STATE_QUEUED = 1,
    STATE_STARTED = 2,
    STATE_PROGRESS = 3,
    STATE_DONE = 4,
    STATE_FAILED = 6,
    STATE_KILLED = 7,
    STATE_SKIPPED = 8,
};

// States from STATE_DONE on end a job.
constexpr bool IsFinalState(TwJobState state) { return state >= STATE_DONE; }

enum TwConfirmType {
    CONFIRM_NONE = 0,
    CONFIRM_CHECK = 1,
    CONFIRM_ASK = 2,
    CONFIRM_SKIP = 5,
};

enum TwProtocol {
    PROTO_FTP = 0,
    PROTO_SFTP = 1,
    PROTO_FTPS_IMPLICIT = 2,
    PROTO_FTPS_EXPLICIT_SSL = 3,
    PROTO_FTPS_EXPLICIT_TLS = 4,
    PROTO_HTTP = 5,
    PROTO_HTTPS = 6,
    PROTO_HOSTING = 7,
};

enum TwJobOptions : unsigned {
    OPT_NONE = 0,
    OPT_PASSIVE = 0x1,
    OPT_HIDDEN_FILES = 0x2,
    OPT_SET_MODTIME = 0x4,
    OPT_KEEP_MODTIME = 0x8,
    OPT_REFRESH_LISTING = 0x10,
    OPT_TEMP_NAME = 0x40,
    OPT_ATTACHMENT_MEMORY = 0x200,
    OPT_ATTACHMENT_FILE = 0x400,
    OPT_OWNER_0800 = 0x800,
    OPT_MODE_FALLBACK = 0x1000,
    OPT_RAW_RESPONSE = 0x2000,
    OPT_UTF8 = 0x8000,
};

constexpr TwJobOptions operator|(TwJobOptions a, TwJobOptions b) {
    return static_cast<TwJobOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr TwJobOptions operator&(TwJobOptions a, TwJobOptions b) {
    return static_cast<TwJobOptions>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr TwJobOptions operator~(TwJobOptions a) { return static_cast<TwJobOptions>(~static_cast<unsigned>(a)); }

enum TwTransferType {
    TRANSFER_ASCII = 0,
    TRANSFER_BINARY = 1,
    TRANSFER_AUTO = 2,
};
