// libFuzzer target: any bytes as a reply of the hosting service, read the
// way the client reads replies. Nothing may crash, hang or leak.
#include "TwAccountRequests.h"
#include "TwHostingUrls.h"
#include "TwJsonValues.h"
#include "TwReplyParser.h"
#include "TwSyncListFromDescription.h"

#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Calls each accessor the client uses on a reply's fields, with the same defaults, and discards
// the results; the point is to run them on whatever shapes the fuzzer produces.
void ReadReplyFields(const Json::Value& root) {
    TwJson::GetString(root, "status");
    TwJson::GetString(root, "session_id");
    // Only the container is checked to be an array; its elements may be any JSON type and go
    // straight to the getters.
    if (const Json::Value* errors = TwJson::Member(root, "errors"); errors && errors->isArray())
        for (const Json::Value& error : *errors) {
            TwJson::GetLenientInt(error, "error_code", 0);
            TwJson::GetString(error, "error_description");
            TwJson::GetInt(error, "error_severity", 0);
        }
    if (const Json::Value* files = TwJson::Member(root, "files"); files && files->isArray())
        for (const Json::Value& file : *files) {
            TwJson::GetUInt64(file, "id", 0);
            TwJson::GetInt(file, "upload_code", 1);
            TwJson::GetString(file, "upload_url");
            TwJson::GetInt(file, "reason_severity", 0);
        }
    if (const Json::Value* accounts = TwJson::Member(root, "skybin_accounts"); accounts && accounts->isArray())
        for (const Json::Value& account : *accounts) {
            TwJson::GetInt64(account, "id", -1);
            TwJson::GetString(account, "api_url");
            TwJson::GetInt64(account, "expires_on", 0);
        }
    // The whole root is fed to the action map, then a lookup of id 100000 runs whether or not
    // Replace kept anything.
    TwActionMap actions;
    actions.Replace(root);
    actions.MessageUrl("http://127.0.0.1/api/", 100000);
}

}  // namespace

// Runs once before any input is tried.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The trace log is not set up here; keep its complaints off the output.
    wxLog::EnableLogging(false);
    return 0;
}

// Each input goes through the reply parser, both sync list builders and ReadReply separately, so a
// parse failure in one reader still exercises the others.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TwReplyParser parser;
    if (parser.Parse(text)) {
        parser.GetMsgId();
        // "headers" is tried only when "response" cannot be made the root, because || stops at the
        // first success.
        if (parser.SetRoot("response") || parser.SetRoot("headers")) ReadReplyFields(parser.GetRoot());
        TwJson::Compact(parser.GetRoot());
    }
    std::string errors;
    // Error messages are collected whether Parse succeeded or not.
    parser.GetErrorMessages(errors);

    TwSyncSettings settings;
    // The local root is a path that should not exist, and downloading is switched on.
    settings.localRoot = "/nonexistent-fuzz-root";
    settings.download = true;
    TwSyncListForDownload download(settings);
    // Both list builders read the same text, one with a subfolder and one without.
    download.FillList(wxString::FromUTF8(text), "sub");
    TwSyncListFromJson json(settings);
    json.FillList(wxString::FromUTF8(text), "");
    Json::Value response;
    TwAccountRequests::ReadReply(text, response);
    return 0;
}
