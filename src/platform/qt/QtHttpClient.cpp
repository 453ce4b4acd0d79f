// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtHttpClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <cmath>

namespace sorrelwick {

QtHttpClient::QtHttpClient(Scheduler& mainQueue)
    : mainQueue_(mainQueue), manager_(std::make_unique<QNetworkAccessManager>()) {}

// Each reply the manager still owns loses its finished connection, so its completion never runs;
// the replies go with the manager when manager_ is destroyed.
QtHttpClient::~QtHttpClient() {
    // Aborting would still finish each reply; its caller may be gone by now.
    for (QNetworkReply* reply : manager_->findChildren<QNetworkReply*>())
        reply->disconnect();
}

void QtHttpClient::post(const std::string& url, const std::string& contentType,
                        std::optional<std::string> body, double timeoutSeconds, Completion done) {
    // The lambdas capture the scheduler by pointer and never this client.
    Scheduler* mainQueue = &mainQueue_;
    QUrl target(QString::fromStdString(url), QUrl::StrictMode);
    // Strict parsing, and only http or https; a rejected address still completes through the main
    // queue, never inside post itself.
    if (!target.isValid() || (target.scheme() != "https" && target.scheme() != "http")) {
        mainQueue->async([done = std::move(done), url] {
            done({std::nullopt, "not an HTTP address: " + url});
        });
        return;
    }
    QNetworkRequest request(target);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromStdString(contentType));
    // Seconds become rounded milliseconds: 2.5 gives 2500.
    request.setTransferTimeout(static_cast<int>(std::lround(timeoutSeconds * 1000)));
    // Without a body an empty payload is posted; a body is copied byte for byte, embedded NULs
    // included.
    QByteArray data = body ? QByteArray(body->data(), static_cast<qsizetype>(body->size())) : QByteArray();

    QNetworkReply* reply = manager_->post(request, data);
    // With the manager as context, the connection goes away when the manager does.
    QObject::connect(reply, &QNetworkReply::finished, manager_.get(),
                     [reply, mainQueue, done = std::move(done)] {
                         HttpResult result;
                         // An error status (404, 500) is still an answer; only a missing one is a failure.
                         QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                         // With a status present, error stays empty.
                         if (status.isValid())
                             result.status = status.toInt();
                         else
                             result.error = reply->errorString().toStdString();
                         // deleteLater, not delete, because this runs inside the reply's own
                         // finished signal.
                         reply->deleteLater();
                         // The result is copied into the queued task, so done runs on a later pass
                         // of the main queue, never inside the signal.
                         mainQueue->async([done, result] { done(result); });
                     });
}

} // namespace sorrelwick
