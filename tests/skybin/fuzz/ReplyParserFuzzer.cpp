// libFuzzer target: any bytes as a reply of the hosting service, read the
// way the client reads replies. Nothing may crash, hang or leak.
#include "UCVAccountRequests.h"
#include "UCVFileListFromDescription.h"
#include "UCVJsonParser.h"
#include "UCVJsonValues.h"
#include "UCVUrl.h"

#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void ReadReplyFields(const Json::Value& root) {
    UCVJson::GetString(root, "status");
    UCVJson::GetString(root, "session_id");
    if (const Json::Value* errors = UCVJson::Member(root, "errors"); errors && errors->isArray())
        for (const Json::Value& error : *errors) {
            UCVJson::GetLenientInt(error, "error_code", 0);
            UCVJson::GetString(error, "error_description");
            UCVJson::GetInt(error, "error_severity", 0);
        }
    if (const Json::Value* files = UCVJson::Member(root, "files"); files && files->isArray())
        for (const Json::Value& file : *files) {
            UCVJson::GetUInt64(file, "id", 0);
            UCVJson::GetInt(file, "upload_code", 1);
            UCVJson::GetString(file, "upload_url");
            UCVJson::GetInt(file, "reason_severity", 0);
        }
    if (const Json::Value* accounts = UCVJson::Member(root, "skybin_accounts"); accounts && accounts->isArray())
        for (const Json::Value& account : *accounts) {
            UCVJson::GetInt64(account, "id", -1);
            UCVJson::GetString(account, "api_url");
            UCVJson::GetInt64(account, "expires_on", 0);
        }
    UCVActionMap actions;
    actions.Replace(root);
    actions.MessageUrl("http://127.0.0.1/api/", 100000);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The trace log is not set up here; keep its complaints off the output.
    wxLog::EnableLogging(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    UCVJsonParser parser;
    if (parser.Parse(text)) {
        parser.GetMsgId();
        if (parser.SetRoot("response") || parser.SetRoot("headers")) ReadReplyFields(parser.GetRoot());
        UCVJson::Compact(parser.GetRoot());
    }
    std::string errors;
    parser.GetErrorMessages(errors);

    UCVSyncSettings settings;
    settings.localRoot = "/nonexistent-fuzz-root";
    settings.download = true;
    UCVFileListForDownload download(settings);
    download.FillList(wxString::FromUTF8(text), "sub");
    UCVFileListForJson json(settings);
    json.FillList(wxString::FromUTF8(text), "");
    Json::Value response;
    UCVAccountRequests::ReadReply(text, response);
    return 0;
}
