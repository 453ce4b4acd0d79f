// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleCopy.h"

#include "core/Log.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace sorrelwick {

namespace {

constexpr int connectTimeoutMs = 500;
constexpr int listenBacklog = 16;
// How long taking connections pauses when the process is out of descriptors.
constexpr int acceptRetryMs = 250;

std::string procPath(pid_t pid, const char* leaf) {
    return "/proc/" + std::to_string(pid) + "/" + leaf;
}

void runEventLoopFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

SingleCopy::SingleCopy(Identity self, QString socketPath)
    : self_(std::move(self)), path_(std::move(socketPath)) {}

SingleCopy::~SingleCopy() {
    // The socket goes before the lock: whoever takes the lock next may make its own socket at once.
    stopListening();
    if (lockFd_ >= 0) ::close(lockFd_);
}

SingleCopy::Identity SingleCopy::thisProgram() {
    Identity id{QStringLiteral(SORRELWICK_VERSION), {}};
    if (qEnvironmentVariableIsSet("SORRELWICK_BUILD_ID")) {
        id.build = qEnvironmentVariable("SORRELWICK_BUILD_ID");
    } else {
        struct stat st {};
        if (::stat("/proc/self/exe", &st) == 0)
            id.build = QString::number(static_cast<qint64>(st.st_size)) + QLatin1Char('-') +
                       QString::number(static_cast<qint64>(st.st_mtim.tv_sec)) + QLatin1Char('.') +
                       QString::number(static_cast<qint64>(st.st_mtim.tv_nsec));
    }
    // The line format is space-separated.
    id.version.replace(QLatin1Char(' '), QLatin1Char('_'));
    id.build.replace(QLatin1Char(' '), QLatin1Char('_'));
    if (id.build.isEmpty()) id.build = QStringLiteral("unknown");
    return id;
}

QString SingleCopy::defaultSocketPath(QString* problem) {
    return socketPathFor(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath(), problem);
}

QString SingleCopy::socketPathFor(const QString& runtimeDir, const QString& tempDir, QString* problem) {
    const QString name = QStringLiteral("sorrelwick-") + QString::number(::getuid());
    if (!runtimeDir.isEmpty() && QFileInfo(runtimeDir).isDir()) return runtimeDir + QLatin1Char('/') + name;
    // The temporary folder is shared with every user: only a folder that is ours alone will do,
    // or someone else could hold the socket or the lock in our place.
    const QString folder = tempDir + QLatin1Char('/') + name;
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        if (problem)
            *problem = folder + QStringLiteral(" cannot be made: ") + QString::fromLocal8Bit(strerror(errno));
        return {};
    }
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0) {
        if (problem)
            *problem =
                folder + QStringLiteral(" is not a private folder of this user's (set XDG_RUNTIME_DIR, "
                                        "or remove it)");
        return {};
    }
    return folder + QStringLiteral("/sorrelwick");
}

bool SingleCopy::takeLock() {
    if (lockFd_ >= 0) return true;
    const QByteArray path = QFile::encodeName(path_ + QStringLiteral(".lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lockFd_ = fd;
    return true;
}

bool SingleCopy::waitForLock(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!takeLock()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::duration<double>(quitSlice));
    }
    return true;
}

std::optional<SingleCopy::Peer> SingleCopy::askPatiently(double seconds) {
    QDeadlineTimer deadline(static_cast<qint64>(seconds * 1000));
    while (!deadline.hasExpired()) {
        if (auto peer = request("hello", static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1))))
            return peer;
        // Nobody listens yet (a copy still starting), or the holder just went away.
        if (takeLock() || deadline.hasExpired()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

SingleCopy::Claim SingleCopy::claim(double wait) {
    if (takeLock()) return Claim::holder;
    auto peer = askPatiently(wait);
    if (holdsLock()) return Claim::holder; // the copy that held it is gone
    if (!peer) {
        Log::error("already running but not answering; try again in a moment, or end the running copy");
        return Claim::notAnswering;
    }
    if (peer->identity == self_) {
        if (request("reopen", static_cast<int>(wait * 1000))) {
            Log::info("already running (pid " + std::to_string(peer->pid) +
                      "): it shows its settings window");
            return Claim::reopened;
        }
        Log::error("already running but not answering; try again in a moment");
        return Claim::notAnswering;
    }
    Log::info("another build is running (pid " + std::to_string(peer->pid) + "): it is asked to quit");
    closeOtherCopies();
    if (waitForLock(quitWait)) return Claim::holder;
    // Another start of this very build may have taken the place in between: it runs now.
    if (auto now = ask(); now && now->identity == self_ && request("reopen", static_cast<int>(wait * 1000))) {
        Log::info("started again meanwhile (pid " + std::to_string(now->pid) +
                  "): it shows its settings window");
        return Claim::reopened;
    }
    Log::error("the other build did not make way; this start ends");
    return Claim::notAnswering;
}

std::optional<SingleCopy::Peer> SingleCopy::request(const QByteArray& line, int answerTimeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (!socket.waitForConnected(connectTimeoutMs)) return std::nullopt;
    socket.write(line + '\n');
    if (!socket.waitForBytesWritten(answerTimeoutMs)) return std::nullopt;
    QByteArray got;
    QDeadlineTimer deadline(answerTimeoutMs);
    while (!got.contains('\n') && got.size() < longestLine && !deadline.hasExpired()) {
        if (socket.bytesAvailable() == 0 &&
            !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        got += socket.read(longestLine - got.size());
    }
    if (!got.contains('\n')) return std::nullopt;
    const QList<QByteArray> words = got.left(got.indexOf('\n')).split(' ');
    if (words.size() != 4 || words[0] != "sorrelwick") return std::nullopt;
    bool ok = false;
    const long pid = words[1].toLong(&ok);
    if (!ok || pid <= 1 || pid == ::getpid()) return std::nullopt;
    // The kernel's word on who holds the other end: a listener cannot name someone else's pid.
    struct ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) !=
            0 ||
        peer.pid != static_cast<pid_t>(pid) || peer.uid != ::getuid())
        return std::nullopt;
    return Peer{static_cast<pid_t>(pid), {QString::fromUtf8(words[2]), QString::fromUtf8(words[3])}};
}

std::optional<SingleCopy::Peer> SingleCopy::ask() {
    return request("hello");
}

bool SingleCopy::sendReopen() {
    return request("reopen").has_value();
}

std::optional<SingleCopy::Peer> SingleCopy::closeOtherCopies() {
    auto peer = request("quit", 2000);
    if (peer) {
        QDeadlineTimer deadline(static_cast<qint64>(quitWait * 1000));
        while (!isGone(peer->pid) && !deadline.hasExpired())
            runEventLoopFor(quitSlice);
        if (!isGone(peer->pid)) {
            // Held by a pidfd from before the check, so a reused pid can never be the one signalled.
            const int fd = static_cast<int>(::syscall(SYS_pidfd_open, peer->pid, 0));
            if (fd >= 0 && isOurs(peer->pid)) {
                ::syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0);
                Log::warning("the copy running before did not quit in time and was stopped");
                QDeadlineTimer settle(1000);
                while (!isGone(peer->pid) && !settle.hasExpired())
                    runEventLoopFor(quitSlice / 5);
            } else {
                Log::warning("the copy running before did not quit and is left alone");
            }
            if (fd >= 0) ::close(fd);
        }
    }
    // A copy of this program releases the lock with its quit handling; another listener has none.
    // Only the holder may listen: another start may have taken the lock in between.
    if (!holdsLock()) waitForLock(quitWait);
    if (holdsLock()) listen();
    return peer;
}

bool SingleCopy::listen() {
    if (isListening()) return true;
    auto fail = [&](const std::string& why) {
        Log::warning("cannot take the single-copy socket " + path_.toStdString() + ": " + why);
        return false;
    };
    const QByteArray path = QFile::encodeName(path_);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(path.size()) >= sizeof address.sun_path) return fail("its path is too long");
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(std::strerror(errno));
    auto bindIt = [&] {
        return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    };
    bool bound = bindIt();
    // Whoever holds the lock is the one running copy: a socket file there is left from a copy
    // that is gone.
    if (!bound && errno == EADDRINUSE && (holdsLock() || !ask())) {
        ::unlink(path.constData());
        bound = bindIt();
    }
    struct stat made {};
    if (!bound || ::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, listenBacklog) != 0 ||
        ::stat(path.constData(), &made) != 0) {
        const int err = errno;
        if (bound) ::unlink(path.constData());
        ::close(fd);
        return fail(err == EADDRINUSE ? "another copy answers there" : std::strerror(err));
    }
    listenFd_ = fd;
    socketDevice_ = made.st_dev;
    socketInode_ = made.st_ino;
    acceptable_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(acceptable_.get(), &QSocketNotifier::activated, this, &SingleCopy::acceptWaiting);
    return true;
}

bool SingleCopy::isListening() const {
    return listenFd_ >= 0;
}

void SingleCopy::stopListening() {
    if (listenFd_ < 0) return;
    acceptable_.reset();
    const QByteArray path = QFile::encodeName(path_);
    // Only our own: a copy that took our place may have made its socket there already.
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 && st.st_dev == socketDevice_ && st.st_ino == socketInode_)
        ::unlink(path.constData());
    ::close(listenFd_);
    listenFd_ = -1;
}

void SingleCopy::acceptWaiting() {
    // A bounded batch, so a flood of connections cannot hold the event loop.
    for (int taken = 0; taken < 64 && listenFd_ >= 0; ++taken) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            // Out of descriptors or memory: the connections stay queued and are taken once it passes.
            if (!reportedAcceptTrouble_) {
                reportedAcceptTrouble_ = true;
                Log::warning("cannot take a connection on the single-copy socket (" +
                             std::string(std::strerror(errno)) + "); it keeps listening and tries again");
            }
            acceptable_->setEnabled(false);
            QTimer::singleShot(acceptRetryMs, this, &SingleCopy::resumeAccepting);
            return;
        }
        // Only this user's own processes may ask anything of the running copy.
        struct ucred peer {};
        socklen_t size = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid() ||
            connections_ >= maxConnections) {
            ::close(fd);
            continue;
        }
        serve(fd);
    }
}

void SingleCopy::resumeAccepting() {
    if (acceptable_) acceptable_->setEnabled(true);
}

QByteArray SingleCopy::answer() const {
    return "sorrelwick " + QByteArray::number(static_cast<qint64>(::getpid())) + ' ' +
           self_.version.toUtf8() + ' ' + self_.build.toUtf8() + '\n';
}

void SingleCopy::serve(int fd) {
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
        ::close(fd);
        delete socket;
        return;
    }
    ++connections_;
    connect(socket, &QObject::destroyed, this, [this] { --connections_; });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // What a client may leave unread is bounded; so is what it may send without a line's end.
    socket->setReadBufferSize(16 * longestLine);
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->start(static_cast<int>(idleTimeout * 1000));

    auto readLines = [this, socket, idle] {
        while (socket->canReadLine()) {
            QByteArray line = socket->readLine(longestLine + 2);
            if (line.size() > longestLine + 1 || !line.endsWith('\n')) {
                socket->abort();
                return;
            }
            line = line.trimmed();
            socket->write(answer());
            // What the client leaves unread piles up here once the kernel's buffers are full.
            if (socket->bytesToWrite() > maxUnreadAnswers) socket->flush();
            if (socket->bytesToWrite() > maxUnreadAnswers) {
                socket->abort();
                return;
            }
            idle->start();
            if (line == "reopen" && onReopen) QTimer::singleShot(0, this, [this] { onReopen(); });
            if (line == "quit" && onQuitRequest) QTimer::singleShot(0, this, [this] { onQuitRequest(); });
        }
        socket->flush();
        if (socket->bytesAvailable() >= longestLine) socket->abort();
    };
    connect(socket, &QLocalSocket::readyRead, this, readLines);
    connect(idle, &QTimer::timeout, this, [socket, idle] {
        // Lines that came while the event loop was busy count before the connection is called idle.
        socket->waitForReadyRead(0);
        if (!idle->isActive()) socket->abort();
    });
}

bool SingleCopy::isOurs(pid_t pid) {
    struct stat st {};
    if (::stat(procPath(pid, "").c_str(), &st) != 0 || st.st_uid != ::getuid()) return false;
    char target[4096];
    const ssize_t n = ::readlink(procPath(pid, "exe").c_str(), target, sizeof target - 1);
    if (n <= 0) return false;
    std::string exe(target, static_cast<std::size_t>(n));
    const std::string deleted = " (deleted)"; // an upgrade replaced the file under it
    if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
        exe.resize(exe.size() - deleted.size());
    const auto slash = exe.rfind('/');
    return exe.substr(slash == std::string::npos ? 0 : slash + 1) == "sorrelwick" && !isGone(pid);
}

bool SingleCopy::isGone(pid_t pid) {
    std::ifstream stat(procPath(pid, "stat"));
    std::string text;
    if (!stat || !std::getline(stat, text)) return true;
    // The state follows the parenthesised command name, which may itself hold ") ".
    const auto close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size()) return true;
    const char state = text[close + 2];
    return state == 'Z' || state == 'X';
}

} // namespace sorrelwick
