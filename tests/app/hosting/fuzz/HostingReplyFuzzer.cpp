// libFuzzer target: any bytes as an account-module or account-list reply,
// handed to every reader of service JSON in the application: the adapter's
// account sorting, the account-list check, post locations and the account
// array. Nothing may throw, crash or leak.
#include "TwAccountListRequest.h"
#include "TwAccountRequests.h"
#include "TwHostingAccount.h"
#include "TwHostingAccountCollection.h"
#include "TwJsonValues.h"
#include "TwPostLocation.h"
#include "TwUploadAdapter.h"

#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static wxLogNull quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    static TwUploadAdapter adapter;
    wxString names;
    adapter.SortHostingAccounts(wxString::FromUTF8(text), names);

    Json::Value document;
    if (!TwJson::Parse(text, document)) return 0;
    Json::Value response;
    TwAccountRequests::ReadReply(text, response);
    for (const Json::Value* candidate : {&document, &response}) {
        TwAccountListRequest::isValidAccountList(*candidate);
        TwHostingAccount account;
        account.addPostLocationsFromSkybinDictionary(*candidate);
        if (const Json::Value* list = TwJson::Member(*candidate, "skybin_accounts")) {
            account.addPostLocationsFromSkybinDictionary(*list);
            if (list->isArray()) {
                for (const Json::Value& element : *list) {
                    TwPostLocation location;
                    location.deserializeFromSkybinDictionary(element);
                }
            }
        }
        TwHostingAccountCollection accounts;
        const Json::Value* user = TwJson::Member(*candidate, "user_account");
        const Json::Value* list = TwJson::Member(*candidate, "skybin_accounts");
        accounts.applyAccountData("a@example.org", "pw", user ? *user : Json::Value(),
                                  list ? *list : Json::Value());
    }
    return 0;
}
