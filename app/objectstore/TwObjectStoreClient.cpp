/*
 * Turns object-storage requests into signed HTTP jobs on a private transfer engine and gathers
 * their replies. submit signs one request and queues it. The engine calls onReport on its own
 * thread, which copies the finished job into m_ended under m_lock and wakes the waiter. run, on
 * the caller's thread, drains m_ended, schedules what isRetryable allows after a doubling pause,
 * and returns replies in request order. cancel sets a flag that both sides of this hand-off check.
 */
#include "TwObjectStoreClient.h"

#include "TwSha256.h"
#include "TwTransferEngine.h"
#include "TwTransferErrorTexts.h"

#include <curl/curl.h>

#include <algorithm>
#include <thread>

namespace {

// Every job is filed under this one server id, so the engine's thread count for it bounds the open
// connections.
constexpr int kServerId = 1;

// curl results for a connection that broke before or during a reply; they count only when no HTTP
// status came.
bool isDroppedConnection(int curlCode) {
    return curlCode == CURLE_GOT_NOTHING || curlCode == CURLE_SEND_ERROR || curlCode == CURLE_RECV_ERROR ||
           curlCode == CURLE_PARTIAL_FILE;
}

}  // namespace

TwObjectStoreClient::TwObjectStoreClient(TwObjectStoreAddress address, TwSigV4Credentials credentials,
                                         Options options)
    : m_address(std::move(address)), m_credentials(std::move(credentials)), m_options(std::move(options)) {
    m_engine = std::make_unique<TwTransferEngine>();
    // A connection count below one is raised to one; with one connection the server's thread
    // number is set to 0.
    const int connections = std::max(1, m_options.connections);
    m_engine->SetMaxThreadNumber(static_cast<size_t>(connections));
    m_engine->SetThreadNumber(kServerId, connections > 1 ? connections : 0);
    m_engine->SetJobPause(std::chrono::milliseconds(0));
    m_engine->SetCaFile(m_options.caFile);
}

TwObjectStoreClient::~TwObjectStoreClient() {
    m_engine->SilenceAllJobs();
    m_engine->CancelAllJobs();
    // The engine is reset here, in the body, so it is gone before m_lock, m_changed and m_ended.
    // Its callback uses these, and as later-declared members they would otherwise be destroyed
    // first.
    m_engine.reset();
}

void TwObjectStoreClient::cancel() {
    // The flag is set before the jobs are cancelled, so run marks any reply that arrives after
    // this as cancelled. Taking the lock before notifying means a waiter in run either sees the
    // flag or is already waiting and gets woken.
    m_cancelled = true;
    m_engine->CancelAllJobs();
    std::lock_guard guard(m_lock);
    m_changed.notify_all();
}

bool TwObjectStoreClient::isRetryable(const TwObjectStoreReply& reply) {
    if (reply.cancelled) return false;
    // Server errors 500 and 503 retry; other HTTP statuses do not, unless the body says SlowDown.
    if (reply.status == 500 || reply.status == 503) return true;
    if (reply.body.find("<Code>SlowDown</Code>") != std::string::npos) return true;
    // With no HTTP status, only a dropped connection retries; other curl failures, such as a
    // failed connect, end the request.
    return reply.status == 0 && isDroppedConnection(reply.curlCode);
}

void TwObjectStoreClient::onReport(unsigned long number, void* data) {
    auto* client = static_cast<TwObjectStoreClient*>(data);
    const TwTransferJob* job = client->m_engine->GetMsgByNumber(number);
    // Intermediate reports return at once; only a job in a final state yields a reply.
    if (!job || !IsFinalState(job->getState())) return;
    Ended ended{number, {}};
    TwObjectStoreReply& reply = ended.reply;
    reply.status = job->httpStatus;
    reply.curlCode = job->lastError;
    // ok needs a finished job and a 2xx status; a 404 is a finished job but not ok.
    reply.ok = job->getState() == STATE_DONE && reply.status >= 200 && reply.status < 300;
    reply.cancelled = job->getState() == STATE_KILLED;
    if (job->responseBuffer) reply.body = job->responseBuffer->Bytes();
    reply.headers = job->responseHeaders;
    // Transfer error words are kept only when no status came: the engine's own text if any, else
    // the text for the curl code.
    if (!reply.ok && reply.status == 0) {
        wxString why = job->resultText;
        why.Trim(true).Trim(false);
        reply.transferError = why.empty() ? TwCurlErrorText(job->lastError) : why;
    }
    // This runs on an engine thread, so the hand-off to run goes through m_lock.
    std::lock_guard guard(client->m_lock);
    client->m_ended.push_back(std::move(ended));
    client->m_changed.notify_all();
}

unsigned long TwObjectStoreClient::submit(const TwObjectStoreRequest& request) {
    TwSigV4Request signing;
    signing.method = request.method;
    signing.path = m_address.requestPath(request.key);
    signing.query = request.query;
    signing.headers = request.headers;
    const std::string amzDate = TwSigV4::amzDateNow();
    // host and date are set after the caller's headers are copied, so they replace any headers of
    // the same name.
    signing.headers["host"] = m_address.requestHost();
    signing.headers["x-amz-date"] = amzDate;
    // An in-memory body is hashed into the signature; a file body is signed as an unsigned
    // payload, so its bytes are never hashed here.
    signing.payloadHash = request.file.empty() ? TwSha256Hex(request.body) : TwSigV4::kUnsignedPayload;
    signing.headers["x-amz-content-sha256"] = signing.payloadHash;

    auto* job = new TwTransferJob(m_engine->TakeJobNumber(), nullptr, OPT_NONE);
    job->taskType = TASK_HTTPREQUEST;
    const wxString endpoint = m_address.effectiveEndpoint();
    job->protocol = endpoint.Lower().StartsWith("https:") ? PROTO_HTTPS : PROTO_HTTP;
    job->serverId = kServerId;
    job->confirm = CONFIRM_NONE;
    // The URL carries the same canonical query that was signed, so the request sent matches its
    // signature.
    job->remoteUrl = wxString::FromUTF8(m_address.requestUrl(request.key, TwSigV4::canonicalQuery(request.query)));
    job->httpMethod = request.method;
    for (const auto& [name, value] : signing.headers) job->requestHeaders.push_back(name + ": " + value);
    // The signature covers the same header map whose entries were just added to the job.
    job->requestHeaders.push_back("Authorization: " + TwSigV4::authorization(signing, m_credentials, amzDate));
    job->requestBody = request.body;
    job->localPath = request.file;
    job->bodyOffset = request.offset;
    job->bodyLength = request.length;
    job->callbackData = this;
    job->callback = &TwObjectStoreClient::onReport;
    // The number is read before AddJob because the job can run and report as soon as it is queued.
    const unsigned long number = job->jobNumber;
    m_engine->AddJob(job);
    return number;
}

TwObjectStoreReply TwObjectStoreClient::run(const TwObjectStoreRequest& request) {
    // The vector holds one request, so front() is its reply.
    return run(std::vector<TwObjectStoreRequest>{request}).front();
}

std::vector<TwObjectStoreReply> TwObjectStoreClient::run(
    const std::vector<TwObjectStoreRequest>& requests,
    const std::function<void(std::size_t, const TwObjectStoreReply&)>& ended) {
    using Clock = std::chrono::steady_clock;
    std::vector<TwObjectStoreReply> replies(requests.size());
    std::vector<int> attempts(requests.size(), 0);
    std::map<unsigned long, std::size_t> running;       // job number -> request
    std::vector<std::pair<Clock::time_point, std::size_t>> waiting;  // retries due
    // The number of requests still without a final reply; the loop below runs until it reaches
    // zero.
    std::size_t open = requests.size();

    auto finishRequest = [&](std::size_t index, TwObjectStoreReply reply) {
        replies[index] = std::move(reply);
        --open;
        if (ended) ended(index, replies[index]);
    };
    // After cancel, a request is ended at once with a cancelled reply instead of being sent;
    // otherwise the attempt is counted and the new job number is mapped to the request.
    auto start = [&](std::size_t index) {
        if (m_cancelled) {
            TwObjectStoreReply reply;
            reply.cancelled = true;
            return finishRequest(index, std::move(reply));
        }
        ++attempts[index];
        running[submit(requests[index])] = index;
    };
    // Every request is submitted at once; the engine's thread limit decides how many run together.
    for (std::size_t i = 0; i < requests.size(); ++i) start(i);

    while (open > 0) {
        std::vector<Ended> batch;
        {
            std::unique_lock lock(m_lock);
            // min_element orders the pairs by time first. The wait lasts until the earliest retry
            // is due, or one second if none is waiting, and ends early on a report or a cancel.
            const auto due = std::min_element(waiting.begin(), waiting.end());
            const auto until = due == waiting.end() ? Clock::now() + std::chrono::seconds(1) : due->first;
            m_changed.wait_until(lock, until, [&] { return !m_ended.empty() || m_cancelled.load(); });
            batch.swap(m_ended);
        }
        for (Ended& end : batch) {
            const auto found = running.find(end.number);
            // A report for a job that is no longer running was already given up after a cancel, so
            // it is ignored.
            if (found == running.end()) continue;
            const std::size_t index = found->second;
            running.erase(found);
            m_engine->SafeCleanUp(end.number, false, false);
            // A cancel overrides the reply, which also stops isRetryable from retrying it.
            if (m_cancelled) end.reply.cancelled = true;
            if (!end.reply.ok && attempts[index] < m_options.attempts && isRetryable(end.reply)) {
                // With firstPause 250 ms the pauses are 250, 500, 1000 and 2000 ms after attempts
                // 1 to 4. A failure on attempt 5, with the default of 5 attempts, is final.
                const auto pause = m_options.firstPause * (1 << (attempts[index] - 1));
                waiting.emplace_back(Clock::now() + pause, index);
                continue;
            }
            finishRequest(index, std::move(end.reply));
        }
        const auto now = Clock::now();
        for (auto it = waiting.begin(); it != waiting.end();) {
            // After a cancel, every waiting retry is started at once, and start turns each into a
            // cancelled reply.
            if (it->first <= now || m_cancelled) {
                const std::size_t index = it->second;
                it = waiting.erase(it);
                start(index);
            } else {
                ++it;
            }
        }
        if (m_cancelled && !running.empty()) {
            // Jobs already cancelled in the engine still report; wait for them
            // briefly, then give up on the rest.
            std::unique_lock lock(m_lock);
            m_changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return !m_ended.empty(); });
            if (m_ended.empty()) {
                for (const auto& [number, index] : running) {
                    TwObjectStoreReply reply;
                    reply.cancelled = true;
                    // The lock is released around finishRequest so the ended callback does not run
                    // while holding m_lock, which onReport also takes.
                    lock.unlock();
                    finishRequest(index, std::move(reply));
                    lock.lock();
                }
                running.clear();
            }
        }
    }
    return replies;
}
