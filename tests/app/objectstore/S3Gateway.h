// The test run's Ceph gateway (started once per run by the s3_gateway
// fixture; its settings in the build tree's s3-gateway/s3.env) and the
// independent clients the tests check it with: s3cmd and curl.
#pragma once

#include "TwObjectStoreLogin.h"

#include "TestSupport.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>

class S3Gateway {
public:
    // None when the fixture did not start (the tests then skip).
    static std::optional<S3Gateway> fromFixture();

    std::string endpoint, accessKey, secret, region, logFile;
    int port = 0;

    // A new bucket for one test, made with s3cmd; its name is unique in the run.
    std::string newBucket(const std::string& stem);
    // A login for s3://bucket/prefix at the gateway, path-style.
    TwObjectStoreLogin login(const std::string& bucket, const std::string& prefix) const;

    // s3cmd with the gateway's settings; its output, and whether it exited 0.
    std::string s3cmd(const std::string& arguments, bool* ok = nullptr) const;
    // Every object under s3://bucket/ with its ETag (the MD5 of a single-part upload).
    std::map<std::string, std::string> objects(const std::string& bucket) const;
    // A signed HEAD by curl: the reply's headers, lower-case names.
    std::map<std::string, std::string> headersOf(const std::string& bucket, const std::string& key) const;
    // Requests to the bucket the gateway logged so far, in order: "METHOD /bucket/...".
    std::vector<std::string> requestsTo(const std::string& bucket) const;

private:
    std::string m_config;  // s3cmd's configuration file
};

// Runs a shell command; its standard output.
std::string runCommand(const std::string& command, int* status = nullptr);
