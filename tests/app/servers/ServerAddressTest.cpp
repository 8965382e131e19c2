#include "TwServerAddress.h"

#include <gtest/gtest.h>

TEST(ServerAddress, ReadsWhatUsersWrite) {
    struct Case {
        const char* text;
        const char* url;
        const char* origin;
        const char* folderUrl;
        TwProtocol protocol;
    };
    const Case cases[] = {
        {"sftp://anna@example.org/var/www/", "sftp://anna@example.org/var/www/", "sftp://example.org:22",
         "sftp://example.org:22/var/www/", PROTO_SFTP},
        {"  SFTP://anna@Example.ORG:22/var//www  ", "sftp://anna@example.org/var/www/", "sftp://example.org:22",
         "sftp://example.org:22/var/www/", PROTO_SFTP},
        {"sftp://anna@127.0.0.1:2222/~/site/", "sftp://anna@127.0.0.1:2222/~/site/", "sftp://127.0.0.1:2222",
         "sftp://127.0.0.1:2222/~/site/", PROTO_SFTP},
        {"ftps://web%40shop@[::1]:2121/Fotos%20%C3%A9t%C3%A9/",
         "ftps://web%40shop@[::1]:2121/Fotos%20%C3%A9t%C3%A9/", "ftps://[::1]:2121",
         "ftp://[::1]:2121/Fotos%20%C3%A9t%C3%A9/", PROTO_FTPS_EXPLICIT_TLS},
        {"ftps://web@host:990", "ftps://web@host:990/", "ftps://host:990", "ftps://host:990/", PROTO_FTPS_IMPLICIT},
        {"ftp://web@host", "ftp://web@host/", "ftp://host:21", "ftp://host:21/", PROTO_FTP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        wxString error;
        const auto address = TwServerAddress::parse(wxString::FromUTF8(c.text), &error);
        ASSERT_TRUE(address) << error;
        EXPECT_EQ(address->url(), wxString::FromUTF8(c.url));
        EXPECT_EQ(address->origin(), wxString::FromUTF8(c.origin));
        EXPECT_EQ(address->folderUrl(), wxString::FromUTF8(c.folderUrl));
        EXPECT_EQ(address->protocol(), c.protocol);
        // The canonical form reads back as the same address.
        EXPECT_EQ(TwServerAddress::parse(address->url()), address);
    }
    const auto accented = TwServerAddress::parse("ftps://web%40shop@[::1]:2121/Fotos%20%C3%A9t%C3%A9/");
    ASSERT_TRUE(accented);
    EXPECT_EQ(accented->user, "web@shop");
    EXPECT_EQ(accented->folder, wxString::FromUTF8("/Fotos été/"));
}

TEST(ServerAddress, RefusesWhatCannotBeUsedSafely) {
    struct Case {
        const char* text;
        const char* reason;  // a word of the message
    };
    const Case cases[] = {
        {"https://anna@example.org/", "sftp://"},
        {"example.org/www", "sftp://"},
        {"sftp://example.org/www/", "user name"},
        {"sftp://anna:secret@example.org/www/", "password"},
        {"sftp://anna@/www/", "name"},
        {"sftp://anna@exa mple.org/", "name"},
        {"sftp://anna@example.org:0/", "port"},
        {"sftp://anna@example.org:70000/", "port"},
        {"sftp://anna@example.org:/", "port"},
        {"sftp://anna@example.org/www/../etc/", "folder"},
        {"sftp://anna@example.org/www/%2E%2E/", "folder"},
        {"ftp://anna@example.org/www%0D%0ADELE%20x/", "folder"},
        {"ftp://anna@example.org/w\rw/", "control"},
        {"ftp://anna@example.org/www/%C3", "folder"},
        {"ftp://anna@example.org/www/?x=1", "query"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        wxString error;
        EXPECT_FALSE(TwServerAddress::parse(wxString::FromUTF8(c.text), &error));
        EXPECT_TRUE(error.Contains(c.reason)) << error;
    }
}
