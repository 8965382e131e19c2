// libFuzzer target: any bytes as an account-module or account-list reply,
// handed to every reader of service JSON in the application: the adapter's
// account sorting, the account-list check, post locations and the account
// array. Nothing may throw, crash or leak.
#include "SKGetAccountData.h"
#include "SkybinAccount.h"
#include "SkybinAccountArray.h"
#include "SkybinAdapter.h"
#include "SkybinPostLocation.h"
#include "UCVAccountRequests.h"
#include "UCVJsonValues.h"

#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static wxLogNull quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    static SkybinAdapter adapter;
    wxString names;
    adapter.SortSkybinAccounts(wxString::FromUTF8(text), names);

    Json::Value document;
    if (!UCVJson::Parse(text, document)) return 0;
    Json::Value response;
    UCVAccountRequests::ReadReply(text, response);
    for (const Json::Value* candidate : {&document, &response}) {
        SKGetAccountData::isValidAccountList(*candidate);
        SkybinAccount account;
        account.addPostLocationsFromSkybinDictionary(*candidate);
        if (const Json::Value* list = UCVJson::Member(*candidate, "skybin_accounts")) {
            account.addPostLocationsFromSkybinDictionary(*list);
            if (list->isArray()) {
                for (const Json::Value& element : *list) {
                    SkybinPostLocation location;
                    location.deserializeFromSkybinDictionary(element);
                }
            }
        }
        SkybinAccountArray accounts;
        const Json::Value* user = UCVJson::Member(*candidate, "user_account");
        const Json::Value* list = UCVJson::Member(*candidate, "skybin_accounts");
        accounts.applyAccountData("a@example.org", "pw", user ? *user : Json::Value(),
                                  list ? *list : Json::Value());
    }
    return 0;
}
