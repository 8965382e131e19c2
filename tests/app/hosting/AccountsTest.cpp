/*
 * Tests the hosting account store and the reading of service replies without any server. They
 * cover the password cipher's stored format, writing accounts to a plist file and reading them
 * back, updating an account on refresh, and passwords stored under another key. They also cover
 * replies of odd shape and the validation of account lists as a whole. AccountsTest reloads
 * settings before each test and releases the account singleton after it, so a singleton made in
 * one test is not seen by the next.
 */
#include "TestSupport.h"
#include "TwAccountListRequest.h"
#include "TwAppSettings.h"
#include "TwHostingAccountCollection.h"
#include "TwPasswordCipher.h"
#include "TwUploadAdapter.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <sys/stat.h>

#include <cstdlib>

using testing_support::ScopedDataFolder;

namespace {

// The reader's success flag is not checked; each test uses whatever value the reader leaves in v.
Json::Value parse(const std::string& text) {
    Json::Value v;
    Json::Reader().parse(text, v);
    return v;
}

class AccountsTest : public ::testing::Test {
protected:
    void SetUp() override { TwAppSettings::reloadSharedInstance(); }
    void TearDown() override {
        TwHostingAccountCollection::releaseSingleton();
        TwNotificationCenter::defaultCenter().deliverPending();
    }
    ScopedDataFolder data;
};

}  // namespace

TEST(PasswordCipher, MatchesTheStoredFormat) {
    // Made with: printf 'secret' | openssl enc -aes-256-cbc -K <"key" padded with zeros> -iv 0 -base64
    EXPECT_EQ(TwPasswordCipher::encrypt("secret", "key"), "lykjaKwDSMLSez5rYQCTvw==");
    EXPECT_EQ(TwPasswordCipher::decrypt("lykjaKwDSMLSez5rYQCTvw==", "key"), "secret");
    // Characters outside the alphabet are skipped, "=" ends the data.
    EXPECT_EQ(TwPasswordCipher::decrypt("lykj aKwD\nSMLSez5r*YQCTvw==garbage", "key"), "secret");
    // Decrypting with a different key gives no value, and so does empty input.
    EXPECT_FALSE(TwPasswordCipher::decrypt("lykjaKwDSMLSez5rYQCTvw==", "other key"));
    EXPECT_FALSE(TwPasswordCipher::decrypt("", "key"));
    // The UTF-8 text with ':', '@' and multibyte characters, together with a 40-character key,
    // must survive a full round trip.
    const std::string unicode = "p\xC3\xA4ss:@w\xE2\x82\xAC";
    EXPECT_EQ(TwPasswordCipher::decrypt(TwPasswordCipher::encrypt(unicode, std::string(40, 'k')), std::string(40, 'k')),
              unicode);
    EXPECT_EQ(TwPasswordCipher::base64Encode("ab"), "YWI=");
    EXPECT_EQ(TwPasswordCipher::base64Decode("YWI="), "ab");
}

TEST_F(AccountsTest, StoreRoundTripWithEncryptedPasswords) {
    TwHostingAccountCollection::initializeSingletonInstance();
    TwHostingAccountCollection* accounts = TwHostingAccountCollection::sharedInstance();
    accounts->setSaveDir(TwPathToString(data.path()));
    accounts->setSaveFileName("accounts.xml");
    // The third location reuses id 7, so the stored account ends up with two locations, not three.
    accounts->applyAccountData("ann@example.com", "s3cret!", parse(R"({"name_first":"Ann","name_last":"Lee"})"),
                               parse(R"([{"id":7,"site_url":"http://127.0.0.1:8787/sites/ann/","default":"y","site_activated":"y"},
                                         {"id":8,"site_url":"http://x/","default":"n","site_activated":"n"},
                                         {"id":7,"site_url":"dup"}])"));
    ASSERT_TRUE(accounts->saveXMLFile());

    const auto path = data.path() / "accounts.xml";
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // With the permission bits masked out, the file must be 0600, readable and writable by its
    // owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string xml = testing_support::readFile(path);
    // The password must not be written to the file in clear text.
    EXPECT_EQ(xml.find("s3cret"), std::string::npos);
    // Python's plistlib acts as a second reader of the file. std::system returns 0 only when its
    // assert passes, which checks the username, location 7's siteActivated stored as '1' for "y",
    // and storage_limit.
    const std::string check = "python3 -c \"import plistlib,sys; a=plistlib.load(open(sys.argv[1],'rb')); "
                              "assert a[0]['username']=='ann@example.com' and a[0]['7']['siteActivated']=='1' "
                              "and a[0]['storage_limit']==524288000\" '" + path.string() + "'";
    EXPECT_EQ(std::system(check.c_str()), 0);

    TwHostingAccountCollection reread;
    reread.setSaveDir(TwPathToString(data.path()));
    reread.setSaveFileName("accounts.xml");
    // A second collection reads the same file back, so the decrypted password and the locations
    // come from disk.
    ASSERT_TRUE(reread.loadXMLFile());
    auto ann = reread.getAccountByEmail("ann@example.com");
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->password, "s3cret!");
    EXPECT_EQ(ann->firstName, "Ann");
    EXPECT_EQ(ann->getPostLocations().size(), 2u);
    // Indexes count only activated locations, so 8 has none. An index past the end gives UID 0,
    // and an unknown UID gives the "Stream not found" name.
    EXPECT_EQ(ann->getActivePostLocationIndexByUID(7), 0);
    EXPECT_EQ(ann->getActivePostLocationIndexByUID(8), -1);  // not activated
    EXPECT_EQ(ann->getActivePostLocationUIDByIndex(0), 7);
    EXPECT_EQ(ann->getActivePostLocationUIDByIndex(5), 0);
    EXPECT_EQ(ann->getPostLocationNameByUID("99"), "Stream not found");
    // postLocationExists also finds location 8, which is not activated.
    EXPECT_TRUE(reread.postLocationExists(8));
    EXPECT_FALSE(reread.getAccountByEmail("ANN@example.com"));  // exact match only
    EXPECT_EQ(ann->getAsString().Find("s3cret"), wxNOT_FOUND);
}

TEST_F(AccountsTest, RefreshUpdatesTheExistingAccount) {
    TwHostingAccountCollection accounts;
    accounts.applyAccountData("bo@example.com", "one", Json::Value(), parse(R"([{"id":1,"site_activated":"y"}])"));
    // The same email updates the existing account. storage_available given as the string "400" is
    // still read as 400.
    accounts.applyAccountData("bo@example.com", "two",
                              parse(R"({"name_first":"Bo","storage_limit":1000,"storage_available":"400","storage_used":600})"),
                              parse(R"([{"id":2,"site_activated":"y"}])"));
    ASSERT_EQ(accounts.count(), 1u);
    auto bo = accounts.getFirstAccount();
    EXPECT_EQ(bo->password, "two");
    EXPECT_EQ(bo->storageLimit, 1000);
    EXPECT_EQ(bo->storageAvailable, 400);
    EXPECT_EQ(bo->storageUsed, 600);
    // Location 1 from the first reply is gone, so a refresh replaces the locations instead of
    // merging them.
    EXPECT_FALSE(bo->hasPostLocation("1"));
    EXPECT_TRUE(bo->hasPostLocation("2"));
    // Letter case differs: a second account.
    accounts.applyAccountData("BO@example.com", "x", Json::Value(), Json::Value());
    EXPECT_EQ(accounts.count(), 2u);
}

TEST_F(AccountsTest, PasswordUnderAnotherKeyNeedsEntryAndIsNotDropped) {
    TwHostingAccount account;
    account.username = "cy@example.com";
    account.password = "pw";
    // The password is serialized under the key in force at this point.
    const TwPlistValue stored = account.getSerializedDictionary();

    TwAppSettings::sharedInstance()->set(TwAppSettings::kPasswordKey, "a different key");
    TwHostingAccount reread;
    reread.deserializeFromDictionary(stored);
    // Under a different key the password cannot be decrypted, so it is cleared and flagged as
    // needing entry.
    EXPECT_TRUE(reread.needsPassword());
    EXPECT_EQ(reread.password, "");
    // Written back unchanged, so the right key can still read it.
    EXPECT_EQ(reread.getSerializedDictionary().get("password").asString(), stored.get("password").asString());
}

// Service JSON of odd shapes: every consumer gives an answer, none throws.
TEST_F(AccountsTest, OddServiceJsonNeverEndsTheProcess) {
    // The replies include ids above the 64-bit range, wrong value types, accounts given as an
    // object, a top-level array and entries that are not objects.
    const char* const odd[] = {
        R"({"response":{"status":"success","skybin_accounts":[{"id":18446744073709551615,"site_url":"u"}]}})",
        R"({"skybin_accounts":[{"status":["active"],"id":99999999999999999999,"publish_url":7}]})",
        R"({"skybin_accounts":[{"status":"active","id":18446744073709551615,"publish_url":"http://x"}]})",
        R"({"skybin_accounts":{"status":"active"}})",
        R"([1,2,3])",
        R"({"skybin_accounts":[null,1,"x",{"status":{"a":1}}]})",
    };
    TwUploadAdapter adapter;
    for (const char* text : odd) {
        wxString names;
        EXPECT_NO_THROW(adapter.SortHostingAccounts(wxString::FromUTF8(text), names)) << text;
        const Json::Value value = parse(text);
        TwHostingAccount account;
        EXPECT_NO_THROW(account.addPostLocationsFromSkybinDictionary(value)) << text;
        // Elements are iterated only when the top-level value is an array; any other value is
        // swapped for an empty array.
        for (const Json::Value& element : value.isArray() ? value : Json::Value(Json::arrayValue)) {
            TwPostLocation location;
            EXPECT_NO_THROW(location.deserializeFromSkybinDictionary(element)) << text;
        }
        EXPECT_NO_THROW(TwAccountListRequest::isValidAccountList(value)) << text;
    }
    TwPostLocation location;
    // An id at the unsigned 64-bit maximum is kept as its decimal text, and a numeric "default"
    // counts as true.
    location.deserializeFromSkybinDictionary(parse(R"({"id":18446744073709551615,"site_url":"u","default":1e300})"));
    EXPECT_EQ(location.uid, "18446744073709551615");
    EXPECT_TRUE(location.isDefault);
    TwHostingAccountCollection::initializeSingletonInstance();
    // An over-range storage_limit and an array for storage_used must not throw either.
    EXPECT_NO_THROW(TwHostingAccountCollection::sharedInstance()->applyAccountData(
        "a@b.c", "pw", parse(R"({"storage_limit":18446744073709551615,"storage_used":[1]})"),
        parse(R"([{"id":"5","site_url":"u"}])")));
}

// A reply that does not validate as a whole is refused, so the stored
// account and its post locations stay as they were.
TEST(AccountListReply, ValidatesAsAWhole) {
    // An id may be an integer or a string of digits, and site_url must be a string.
    // skybin_accounts must be an array of objects, and may be empty when user_account is an
    // object. One bad entry invalidates the whole reply, and user_account alone is refused.
    const struct {
        const char* reply;
        bool valid;
    } rows[] = {
        {R"({"skybin_accounts":[{"id":5,"site_url":"u"},{"id":"6","site_url":"v"}]})", true},
        {R"({"user_account":{"name_first":"A"},"skybin_accounts":[]})", true},
        {R"({"skybin_accounts":[{"id":5,"site_url":"u"},{"id":[6],"site_url":"v"}]})", false},
        {R"({"skybin_accounts":[{"id":5.5,"site_url":"u"}]})", false},
        {R"({"skybin_accounts":[{"id":"x6","site_url":"u"}]})", false},
        {R"({"skybin_accounts":[{"id":5}]})", false},
        {R"({"skybin_accounts":[{"id":5,"site_url":3}]})", false},
        {R"({"skybin_accounts":{"id":5}})", false},
        {R"({"user_account":[],"skybin_accounts":[]})", false},
        {R"({"user_account":{}})", false},
        {R"({"skybin_accounts":[7]})", false},
    };
    for (const auto& row : rows) EXPECT_EQ(TwAccountListRequest::isValidAccountList(parse(row.reply)), row.valid) << row.reply;
}
