// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Kestrune
#include "platform/core/HttpClient.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include <curl/curl.h>

#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

namespace {

// State that Get shares with the libcurl callbacks and MustStop. The callbacks run inside Perform
// on the calling thread, so the fields need no lock. When this code cuts a transfer short, one of
// the four flags records why, because the curl code alone cannot tell a cancel from a stall or a
// passed deadline.
struct Transfer
{
    // Borrowed from the caller of Get, which stays blocked for as long as this object exists.
    const HttpRequest* request = nullptr;
    QByteArray body;
    bool tooLarge = false;
    bool stalled = false;
    bool overdue = false;
    bool cancelled = false;
    // Starts at -1 so that a first progress report of 0 + 0 bytes differs from it and counts as
    // progress.
    curl_off_t lastReceived = -1;
    std::chrono::steady_clock::time_point lastProgress;
    std::chrono::steady_clock::time_point deadline;
};

constexpr int kDefaultDeadlineMs = 45000;

// The deadline SetHttpDeadlineMs set; 0 when none.
std::atomic<int>& DeadlineSet()
{
    // Atomic, since one thread may set the deadline while others start downloads.
    static std::atomic<int> ms{0};
    return ms;
}

// libcurl hands over the body in pieces and aborts when the returned count differs from the
// piece's length. The cap is tested before the append, so the body stays within it: with a cap of
// 1048576 and 1048000 bytes held, a piece of 576 fits and one of 577 is refused.
size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer->body.size() + qint64(bytes) > transfer->request->maxBodyBytes) {
        transfer->tooLarge = true;
        return 0; // ends the transfer with CURLE_WRITE_ERROR
    }
    transfer->body.append(data, qsizetype(bytes));
    transfer->lastProgress = std::chrono::steady_clock::now();
    return bytes;
}

// The header text is ignored; its arrival just restarts the stall clock. The full length must be
// returned, or libcurl ends the transfer.
size_t OnHeader(char*, size_t size, size_t count, void* user)
{
    static_cast<Transfer*>(user)->lastProgress = std::chrono::steady_clock::now();
    return size * count;
}

// Bytes moving in either direction keep the transfer alive.
int OnProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent)
{
    auto* transfer = static_cast<Transfer*>(user);
    // Tests for a difference rather than growth, so counters that start again from zero also count
    // as progress.
    if (received + sent != transfer->lastReceived) {
        transfer->lastReceived = received + sent;
        transfer->lastProgress = std::chrono::steady_clock::now();
    }
    // A non-zero value would make libcurl abort the transfer.
    return 0;
}

// True when the transfer must end now: the caller cancelled it, nothing
// arrived for the stall time-out, or its deadline has passed.
bool MustStop(Transfer& transfer)
{
    if (transfer.request->cancel && transfer.request->cancel->load()) {
        transfer.cancelled = true;
        return true;
    }
    const auto now = std::chrono::steady_clock::now();
    // Tested before the stall, so when both limits have passed the deadline is the reason
    // reported.
    if (now >= transfer.deadline) {
        transfer.overdue = true;
        return true;
    }
    if (now - transfer.lastProgress > std::chrono::milliseconds(transfer.request->stallTimeoutMs)) {
        transfer.stalled = true;
        return true;
    }
    return false;
}

// Runs the transfer in short steps, so that a cancel, a stall or the
// deadline is seen within a twentieth of a second.
CURLcode Perform(CURL* curl, Transfer& transfer)
{
    CURLM* multi = curl_multi_init();
    if (!multi)
        return CURLE_OUT_OF_MEMORY;
    curl_multi_add_handle(multi, curl);
    CURLcode code = CURLE_OK;
    for (;;) {
        // Checked before the first step too, so a request cancelled beforehand opens no
        // connection. The code set here mainly has to differ from CURLE_OK; Get takes the reason
        // from the flags.
        if (MustStop(transfer)) {
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_RECV_ERROR;
            break;
        }
        bool done = false;
        int queued = 0;
        // A transfer's own result arrives as a message; the return value of curl_multi_perform
        // tells about the multi handle, not about the download.
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                code = message->data.result;
                done = true;
            }
        }
        if (done)
            break;
        // Without this wait the loop would spin. It returns early on socket activity, so the 50 ms
        // do not slow a busy download.
        curl_multi_poll(multi, nullptr, 0, 50, nullptr);
    }
    // The easy handle must be detached before the multi handle is freed. It stays valid, and Get
    // still reads the status from it and frees it.
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    return code;
}

void GlobalInit()
{
    // Several threads may reach this at once; call_once lets one run the set-up while the others
    // wait until it is done.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpResult Failure(HttpError error, int code, const QString& message)
{
    HttpResult result;
    result.error = error;
    result.code = code;
    result.message = message;
    return result;
}

// Guards the pointer in OverrideClient. Being a local static, it is constructed on first use,
// whatever the order in which other globals are set up.
QMutex& ClientMutex()
{
    static QMutex mutex;
    return mutex;
}

std::shared_ptr<HttpClient>& OverrideClient()
{
    static std::shared_ptr<HttpClient> client;
    return client;
}

} // namespace

HttpClient::~HttpClient() = default;

HttpResult CurlHttpClient::Get(const HttpRequest& request)
{
    const QUrl url(request.url, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty())
        return Failure(HttpError::BadUrl, 0, QStringLiteral("Not an http or https address: %1").arg(request.url));

    GlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl)
        return Failure(HttpError::Transfer, 0, QStringLiteral("The download could not be started."));

    Transfer transfer;
    transfer.request = &request;
    transfer.lastProgress = std::chrono::steady_clock::now();
    // The deadline runs from here, so connecting and redirects count towards it. A negative value
    // is treated like 0.
    const int deadlineMs = request.deadlineMs > 0 ? request.deadlineMs : HttpDeadlineMs();
    transfer.deadline = transfer.lastProgress + std::chrono::milliseconds(deadlineMs);
    // libcurl writes into this buffer during the transfer, so it must outlive the handle. It may
    // stay empty, hence the fallback to curl_easy_strerror below.
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray urlBytes = url.toEncoded();
    const QByteArray agent = request.userAgent.toUtf8();

    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");

    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps a redirect from leading to another scheme, which the check of the first address cannot
    // see.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, long(request.maxRedirects));
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (!agent.isEmpty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.constData());
    // Keeps libcurl from using signals for its time-outs, which would be unsafe with downloads on
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    // Progress reports are off by default; without this OnProgress would not be called.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Lets libcurl refuse a body whose announced length is too large before it is read. OnBody
    // still counts, for answers that announce no length.
    if (request.maxBodyBytes >= 0)
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(request.maxBodyBytes));

    const CURLcode code = Perform(curl, transfer);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // libcurl does not copy the header list, so it may be freed only once the transfer is over.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    if (code == CURLE_OK) {
        HttpResult result;
        result.status = int(status);
        result.body = std::move(transfer.body);
        return result;
    }
    const QString detail = errorText[0] ? QString::fromUtf8(errorText) : QString::fromUtf8(curl_easy_strerror(code));
    HttpResult result;
    if (transfer.cancelled)
        result = Failure(HttpError::Cancelled, code, QStringLiteral("The download was cancelled."));
    else if (transfer.overdue)
        result = Failure(HttpError::TimedOut, code,
                         QStringLiteral("The server did not answer in full within %1 ms.").arg(deadlineMs));
    else if (transfer.stalled)
        result = Failure(HttpError::TimedOut, code, QStringLiteral("The server stopped sending: %1").arg(detail));
    else if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        result = Failure(HttpError::BodyTooLarge, code,
                         QStringLiteral("The document is larger than %1 bytes.").arg(request.maxBodyBytes));
    else if (code == CURLE_OPERATION_TIMEDOUT)
        result = Failure(HttpError::TimedOut, code, detail);
    else if (code == CURLE_TOO_MANY_REDIRECTS)
        result = Failure(HttpError::TooManyRedirects, code, detail);
    else if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_URL_MALFORMAT)
        result = Failure(HttpError::BadUrl, code, detail);
    else if (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY ||
             code == CURLE_COULDNT_CONNECT || code == CURLE_SSL_CONNECT_ERROR || code == CURLE_PEER_FAILED_VERIFICATION)
        result = Failure(HttpError::CouldNotConnect, code, detail);
    else
        result = Failure(HttpError::Transfer, code, detail);
    // A failed transfer may still have received a status, for instance when the body was too
    // large, so it is passed on.
    result.status = int(status);
    return result;
}

std::shared_ptr<HttpClient> CurrentHttpClient()
{
    // The lock covers the choice of client, not the download. The returned shared_ptr keeps the
    // client alive for a request in progress even when SetHttpClient replaces it meanwhile.
    QMutexLocker locker(&ClientMutex());
    if (!OverrideClient())
        OverrideClient() = std::make_shared<CurlHttpClient>();
    return OverrideClient();
}

void SetHttpClient(std::shared_ptr<HttpClient> client)
{
    QMutexLocker locker(&ClientMutex());
    OverrideClient() = std::move(client);
}

HttpResult HttpGet(const HttpRequest& request)
{
    return CurrentHttpClient()->Get(request);
}

int HttpDeadlineMs()
{
    // Loaded once, so the value tested is the value returned even if another thread changes it.
    if (const int set = DeadlineSet().load(); set > 0)
        return set;
    bool valid = false;
    // Read again at each call. Text that is not a number, or a value of 0 or less, falls through
    // to the default.
    const int fromEnvironment = qEnvironmentVariableIntValue("ORVELA_HTTP_DEADLINE_MS", &valid);
    return valid && fromEnvironment > 0 ? fromEnvironment : kDefaultDeadlineMs;
}

void SetHttpDeadlineMs(int ms)
{
    DeadlineSet().store(ms > 0 ? ms : 0);
}
