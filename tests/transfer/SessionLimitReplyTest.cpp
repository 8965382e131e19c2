// Which FTP replies say that the server has too many sessions.
#include "TwSessionLimitReply.h"

#include <gtest/gtest.h>

TEST(SessionLimitReply, NamesTheRefusalsOfCommonServersAndNothingElse) {
    struct Case {
        const char* reply;
        bool tooMany;
    };
    const Case cases[] = {
        {"There are too many connections from your internet address.", true},  // vsftpd max_per_ip
        {"There are too many connected users, please try later.", true},       // vsftpd max_clients
        {"Too many connections (2) from this IP", true},                       // Pure-FTPd
        {"Sorry, the maximum number of clients (2) from your host are already connected.", true},  // ProFTPD
        {"Connection limit reached for this user", true},
        {"Timeout.", false},  // an idle session ended
        {"Login incorrect.", false},
        {"Service not available, closing control connection.", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(TwSaysTooManySessions(c.reply), c.tooMany) << c.reply;
}
