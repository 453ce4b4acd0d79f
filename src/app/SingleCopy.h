// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <vector>

class QSocketNotifier;

namespace sorrelwick {

/// One running copy per user, decided by a lock the running copy holds for its life (flock on
/// "<socket>.lock", taken before the settings are read). The running copy listens on a local socket
/// of this user's ($XDG_RUNTIME_DIR/sorrelwick-<uid>); a start that finds the lock taken asks who is
/// there, waiting for an answer as long as a slow or still-starting copy may need. The same program
/// and version makes the new start a reopen; another build is asked to quit, and forced when it
/// does not, but only once it is verifiably ours.
///
/// The answer counts only when the kernel confirms that its pid holds the other end (SO_PEERCRED).
/// Lines on the socket: the caller sends "hello", "reopen" or "quit"; the listener answers each
/// with "sorrelwick <pid> <version> <build>".
///
/// The listener takes only this user's processes (SO_PEERCRED again), at most `maxConnections` at
/// once, each closed when it says nothing for `idleTimeout`, when it sends a line longer than
/// `longestLine` or when it leaves more than `maxUnreadAnswers` bytes of answers unread. Running out
/// of descriptors never ends the listening: the waiting connections are taken once some are free.
class SingleCopy final : public QObject {
public:
    struct Identity {
        QString version;
        QString build;
        bool operator==(const Identity&) const = default;
    };

    struct Peer {
        pid_t pid = 0;
        Identity identity;
    };

    static constexpr double quitWait = 2.0;
    static constexpr double quitSlice = 0.05;
    /// How long a new start waits for the running copy's answer.
    static constexpr double answerWait = 10.0;
    static constexpr int maxConnections = 8;
    static constexpr double idleTimeout = 5.0;
    static constexpr int longestLine = 256;
    static constexpr int maxUnreadAnswers = 4096;

    /// What a start found, decided before anything else is read.
    enum class Claim {
        holder,       ///< this process holds the lock: it is the running copy
        reopened,     ///< the running copy (the same build) was asked to show itself
        notAnswering, ///< a copy holds the lock but did not answer, or would not make way
    };

    SingleCopy(Identity self, QString socketPath);
    ~SingleCopy() override;

    /// This program's identity: the project version, and the executable's size and time as the
    /// build (a test may set SORRELWICK_BUILD_ID to pose as another build).
    static Identity thisProgram();
    /// The per-user socket path: in $XDG_RUNTIME_DIR, else in a private folder of this user's in
    /// the temporary folder (made 0700, and refused unless it is a real folder of this user's that
    /// no one else may enter). Empty when there is no such place; `problem` then says why.
    static QString defaultSocketPath(QString* problem = nullptr);
    /// `defaultSocketPath` for the given runtime folder (empty: none) and temporary folder.
    static QString socketPathFor(const QString& runtimeDir, const QString& tempDir, QString* problem);

    /// Takes the lock, or finds who holds it and settles with them: the same build is asked to
    /// show itself; another build is asked to quit (and forced, when verifiably ours) and the lock
    /// taken after it. Logs what happened.
    Claim claim(double wait = answerWait);
    /// Takes the lock without waiting; true when this process holds it (also when it already did).
    bool takeLock();
    bool holdsLock() const { return lockFd_ >= 0; }

    /// Who answers on the socket; none when nobody listens (or nobody answers in time).
    std::optional<Peer> ask();
    /// Who answers, trying again until `seconds` have passed: the copy may be stopped for a while,
    /// or still starting.
    std::optional<Peer> askPatiently(double seconds);
    /// Tells the running copy to show its settings window; true when it answered.
    bool sendReopen();

    /// Asks the running copy to quit, runs the event loop in slices until it is gone or the wait
    /// is over, forces it when it is verifiably ours, then listens. Answers the copy it asked.
    std::optional<Peer> closeOtherCopies();

    /// Takes the socket (a socket file left by a copy that is gone is removed first); true when
    /// listening.
    bool listen();
    bool isListening() const;
    /// Stops answering and removes the socket file.
    void stopListening();

    /// Called when another start of this same program asks to be a reopen.
    std::function<void()> onReopen;
    /// Called when another build asks this copy to quit.
    std::function<void()> onQuitRequest;

    /// True when `pid` runs as this user, its executable is named "sorrelwick" and it is not a zombie.
    static bool isOurs(pid_t pid);
    static bool isGone(pid_t pid);

private:
    std::optional<Peer> request(const QByteArray& line, int answerTimeoutMs = 1000);
    bool waitForLock(double seconds);
    void acceptWaiting();
    void resumeAccepting();
    void serve(int fd);
    QByteArray answer() const;

    Identity self_;
    QString path_;
    int listenFd_ = -1;
    /// The socket file this copy made: only that one is removed when it stops.
    dev_t socketDevice_ = 0;
    ino_t socketInode_ = 0;
    std::unique_ptr<QSocketNotifier> acceptable_;
    int connections_ = 0;
    bool reportedAcceptTrouble_ = false;
    int lockFd_ = -1;
};

} // namespace sorrelwick
