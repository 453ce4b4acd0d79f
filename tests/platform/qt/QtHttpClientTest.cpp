// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtHttpClient.h"
#include "app/services/UsagePing.h"
#include "core/VirtualScheduler.h"
#include "model/Preferences.h"
#include "model/PreferencesEffects.h"
#include "platform/MemoryDefaultsStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace sorrelwick;

namespace {

/// A tiny HTTP/1.1 server on the loopback interface: reads each request whole (headers and a
/// Content-Length body), keeps it, and answers with the status it is told, or not at all.
class LoopbackServer {
public:
    // One parsed request. Header names are lower-cased and values trimmed, and a repeated header
    // keeps its last value.
    struct Request {
        std::string method;
        std::string path;
        std::map<std::string, std::string> headers; // names in lower case
        std::string body;
    };

    // Listens on any free loopback port. Each accepted socket gets its own buffer, shared with its
    // readyRead handler, because a request can arrive in several chunks and is parsed again from
    // the whole buffer each time.
    LoopbackServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    // Nothing is answered until both headers and body are complete.
                    if (auto request = parse(*buffer)) answer(socket, std::move(*request));
                });
                // A socket deletes itself once the client disconnects; deleteLater runs from the
                // event loop.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // The port is the one the listen call above chose.
    std::string url(const std::string& path = "/api/ping") const {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
    }
    bool listening() const { return server_.isListening(); }

    /// No value: the request is read and never answered.
    std::optional<int> status = 204;
    // Requests accumulate across calls, so the looping tests clear this before each case.
    std::vector<Request> requests;

private:
    // Returns nothing until the blank line that ends the headers has arrived, and then nothing
    // until Content-Length bytes follow it. With the blank line at index 100 and Content-Length
    // 10, it waits until data holds 114 bytes (100 + 4 + 10).
    static std::optional<Request> parse(const QByteArray& data) {
        qsizetype end = data.indexOf("\r\n\r\n");
        if (end < 0) return std::nullopt;
        QList<QByteArray> lines = data.left(end).split('\n');
        // The request line is trimmed of the \r left by splitting on \n, then split into method
        // and path.
        QList<QByteArray> first = lines.front().trimmed().split(' ');
        if (first.size() < 2) return std::nullopt;
        Request r{first[0].toStdString(), first[1].toStdString(), {}, {}};
        for (qsizetype i = 1; i < lines.size(); ++i) {
            qsizetype colon = lines[i].indexOf(':');
            // colon > 0 skips lines without a header name, including the empty ones.
            if (colon > 0)
                r.headers[lines[i].left(colon).trimmed().toLower().toStdString()] =
                    lines[i].mid(colon + 1).trimmed().toStdString();
        }
        std::size_t length = r.headers.count("content-length") ? std::stoul(r.headers["content-length"]) : 0;
        // end + 4 skips the \r\n\r\n before the body.
        if (static_cast<std::size_t>(data.size() - end - 4) < length) return std::nullopt;
        r.body = data.mid(end + 4, static_cast<qsizetype>(length)).toStdString();
        return r;
    }

    // The request is kept before deciding whether to answer, so a test that sets no status still
    // sees that it arrived.
    void answer(QTcpSocket* socket, Request request) {
        requests.push_back(std::move(request));
        if (!status) return;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(*status) + " Whatever\r\n";
        // A 204 carries no body and so gets no Content-Length. Other statuses declare an empty
        // body so the client knows where the response ends.
        reply += *status == 204 ? "" : "Content-Length: 0\r\n";
        reply += "Connection: close\r\n\r\n";
        socket->write(reply);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
};

/// Passes requests on and counts the completions that have run.
class CountingClient final : public HttpClient {
public:
    // Holds a reference, so the inner client must outlive this one.
    explicit CountingClient(HttpClient& inner) : inner_(inner) {}
    void post(const std::string& url, const std::string& contentType, std::optional<std::string> body,
              double timeoutSeconds, Completion done) override {
        // completed is incremented after done returns, so waiting for completed to reach 1 also
        // waits for the completion's own work to finish.
        inner_.post(url, contentType, std::move(body), timeoutSeconds, [this, done](const HttpResult& r) {
            done(r);
            ++completed;
        });
    }
    int completed = 0;

private:
    HttpClient& inner_;
};

class QtHttpClientTest : public ::testing::Test {
protected:
    // One QCoreApplication serves the whole suite and is never deleted. argc and argv are static
    // because Qt requires them to stay valid for the application's lifetime.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "platform_qt_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        // The test's own server is on this machine; a proxy from the environment must not take it.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }

    /// Runs the Qt event loop and the main queue until `done` holds (bounded: the server is real).
    bool pumpUntil(const std::function<bool()>& done, int milliseconds = 20000) {
        // The timer bounds the loop: false means `done` never held within the time given.
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > milliseconds) return false;
            // Network events run through Qt's loop, but completions are queued on the scheduler,
            // so both have to turn for a result to arrive.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            scheduler.runPending();
        }
        return true;
    }

    VirtualScheduler scheduler;
    LoopbackServer server;
};

} // namespace

// Every status, whether success or server error, must come back as that status with an empty
// error. The server also checks method, path, content type and body for each one.
TEST_F(QtHttpClientTest, PostsTheBodyAsJsonAndReportsTheStatus) {
    ASSERT_TRUE(server.listening());
    for (int status : {204, 200, 500}) {
        server.status = status;
        server.requests.clear();
        QtHttpClient client(scheduler);
        std::optional<HttpResult> result;
        const std::string body = R"({"app":"sorrelwick","id":"0123456789abcdef0123456789abcdef","v":"1.0"})";
        client.post(server.url(), "application/json", body, 20, [&](const HttpResult& r) { result = r; });
        ASSERT_TRUE(pumpUntil([&] { return result.has_value(); })) << status;
        EXPECT_EQ(result->status, status);
        EXPECT_TRUE(result->error.empty()) << result->error;
        ASSERT_EQ(server.requests.size(), 1u);
        const auto& request = server.requests[0];
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/api/ping");
        EXPECT_EQ(request.headers.at("content-type"), "application/json");
        EXPECT_EQ(request.body, body);
    }
}

TEST_F(QtHttpClientTest, WithoutABodyPostsAnEmptyOne) {
    QtHttpClient client(scheduler);
    std::optional<HttpResult> result;
    // With a nullopt body the request is still a POST and declares Content-Length 0.
    client.post(server.url(), "application/json", std::nullopt, 20, [&](const HttpResult& r) { result = r; });
    ASSERT_TRUE(pumpUntil([&] { return result.has_value(); }));
    ASSERT_EQ(server.requests.size(), 1u);
    EXPECT_EQ(server.requests[0].method, "POST");
    EXPECT_EQ(server.requests[0].body, "");
    EXPECT_EQ(server.requests[0].headers.at("content-length"), "0");
}

// Only Qt's loop is turned until the completion has been queued. The completion must not run until
// runPending, which shows that results reach the caller through the main queue rather than from
// the network callback.
TEST_F(QtHttpClientTest, TheAnswerArrivesThroughTheMainQueue) {
    QtHttpClient client(scheduler);
    int calls = 0;
    client.post(server.url(), "application/json", "{}", 20, [&](const HttpResult&) { ++calls; });
    QElapsedTimer timer;
    timer.start();
    while (scheduler.pendingCount() == 0 && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(scheduler.pendingCount(), 1u);
    EXPECT_EQ(calls, 0);
    scheduler.runPending();
    EXPECT_EQ(calls, 1);
}

// The port comes from a server that is then closed, so connecting is refused; the other two URLs
// are not HTTP URLs. Each must give no status and a non-empty error.
TEST_F(QtHttpClientTest, NoServerOrABadAddressIsAFailureWithoutStatus) {
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    std::string refused = "http://127.0.0.1:" + std::to_string(closed.serverPort()) + "/api/ping";
    closed.close();
    for (const std::string& url :
         {refused, std::string("not a url at all"), std::string("ftp://127.0.0.1/x")}) {
        QtHttpClient client(scheduler);
        std::optional<HttpResult> result;
        client.post(url, "application/json", "{}", 20, [&](const HttpResult& r) { result = r; });
        ASSERT_TRUE(pumpUntil([&] { return result.has_value(); })) << url;
        EXPECT_EQ(result->status, std::nullopt) << url;
        EXPECT_FALSE(result->error.empty()) << url;
    }
}

// A 0.2-second timeout against a server that never answers. The request did reach the server, so
// the failure comes from the timeout, not from connecting.
TEST_F(QtHttpClientTest, AServerThatNeverAnswersTimesOut) {
    server.status = std::nullopt;
    QtHttpClient client(scheduler);
    std::optional<HttpResult> result;
    client.post(server.url(), "application/json", "{}", 0.2, [&](const HttpResult& r) { result = r; });
    ASSERT_TRUE(pumpUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->status, std::nullopt);
    EXPECT_EQ(server.requests.size(), 1u);
}

// Destroying the client while a request is pending must drop its completion. The loop afterwards
// turns both queues enough times for a stray callback to have run.
TEST_F(QtHttpClientTest, AClientGoneBeforeTheAnswerCallsNothing) {
    server.status = std::nullopt;
    int calls = 0;
    {
        QtHttpClient client(scheduler);
        client.post(server.url(), "application/json", "{}", 20, [&](const HttpResult&) { ++calls; });
        ASSERT_TRUE(pumpUntil([&] { return server.requests.size() == 1; }));
    }
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        scheduler.runPending();
    }
    EXPECT_EQ(calls, 0);
}

// UsagePing runs over the real client. Only a 204 records the day. A stored id is reused only when
// it has exactly 32 characters; otherwise a new 32-character id is sent and stored. A fixed clock
// makes the recorded day predictable.
TEST_F(QtHttpClientTest, TheUsageCountAgainstALoopbackServer) {
    struct Case {
        const char* name;
        int status;
        DefaultsDictionary stored;
        bool records;
        bool keepsID;
    };
    const std::string id32 = "fedcba9876543210fedcba9876543210";
    const Case cases[] = {
        {"204 records the day", 204, {}, true, false},
        {"200 does not", 200, {}, false, false},
        {"a 31-character id is replaced", 204, {{"installID", id32.substr(1)}}, true, false},
        {"a 33-character id is replaced", 204, {{"installID", id32 + "0"}}, true, false},
        {"a 32-character id is kept", 204, {{"installID", id32}}, true, true},
    };
    auto now = [] {
        return std::chrono::sys_days{std::chrono::year{2026} / 12 / 14} + std::chrono::hours{12};
    };
    for (const auto& c : cases) {
        server.status = c.status;
        server.requests.clear();
        MemoryDefaultsStore store(c.stored);
        NoPreferencesEffects effects;
        Preferences preferences(store, effects);
        QtHttpClient qt(scheduler);
        // CountingClient lets the test wait until UsagePing's own completion has finished writing
        // to the store, not just until the response arrived.
        CountingClient client(qt);
        UsagePing ping(preferences, store, client, scheduler, server.url(), "2.0", now);
        ping.sendIfDue();
        ASSERT_TRUE(pumpUntil([&] { return client.completed == 1; })) << c.name;
        ASSERT_EQ(server.requests.size(), 1u) << c.name;
        const auto& request = server.requests[0];
        EXPECT_EQ(request.method, "POST") << c.name;
        EXPECT_EQ(request.path, "/api/ping") << c.name;
        EXPECT_EQ(request.headers.at("content-type"), "application/json") << c.name;
        nlohmann::json body = nlohmann::json::parse(request.body);
        // The body must hold exactly three keys: app, v and id.
        EXPECT_EQ(body.size(), 3u) << c.name << ": " << request.body;
        EXPECT_EQ(body["app"], "sorrelwick");
        EXPECT_EQ(body["v"], "2.0");
        std::string id = body["id"];
        EXPECT_EQ(id.size(), 32u) << c.name;
        EXPECT_EQ(id == id32, c.keepsID) << c.name << ": " << id;
        EXPECT_EQ(store.text(UsagePing::installIDKey), id) << c.name;
        EXPECT_EQ(store.text(UsagePing::lastPingDayKey),
                  c.records ? std::optional<std::string>("2026-12-14") : std::nullopt)
            << c.name;
    }
}

// With sharing off, starting the ping and letting virtual time pass must send nothing and leave
// the store exactly as it was after the preference was set.
TEST_F(QtHttpClientTest, TheUsageCountWithSharingOffSendsNothingAndWritesNoKey) {
    MemoryDefaultsStore store;
    NoPreferencesEffects effects;
    Preferences preferences(store, effects);
    preferences.setShareUsage(false);
    // The snapshot is taken after setShareUsage, so whatever that call stored is part of the
    // baseline.
    DefaultsDictionary before = store.stored();
    QtHttpClient client(scheduler);
    UsagePing ping(preferences, store, client, scheduler, server.url(), "2.0");
    ping.start();
    scheduler.advance(3600 * 3);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(server.requests.empty());
    EXPECT_EQ(store.stored(), before);
}
