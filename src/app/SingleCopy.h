#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace sorrelwick {

/// One running copy per user. The running copy listens on a local socket of this user's
/// ($XDG_RUNTIME_DIR/sorrelwick-<uid>); a newly started copy asks who is there. The same program
/// and version makes the new start a reopen; another build is asked to quit, and forced when it
/// does not, but only once it is verifiably ours.
///
/// The answer counts only when the kernel confirms that its pid holds the other end (SO_PEERCRED).
/// Lines on the socket: the caller sends "hello", "reopen" or "quit"; the listener answers each
/// with "sorrelwick <pid> <version> <build>".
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

    SingleCopy(Identity self, QString socketPath);
    ~SingleCopy() override;

    /// This program's identity: the project version, and the executable's size and time as the
    /// build (a test may set SORRELWICK_BUILD_ID to pose as another build).
    static Identity thisProgram();
    /// The per-user socket path.
    static QString defaultSocketPath();

    /// Who answers on the socket; none when nobody listens (or nobody answers in time).
    std::optional<Peer> ask();
    /// Tells the running copy to show its settings window; true when it answered.
    bool sendReopen();

    /// Asks the running copy to quit, runs the event loop in slices until it is gone or the wait
    /// is over, forces it when it is verifiably ours, then listens. Answers the copy it asked.
    std::optional<Peer> closeOtherCopies();

    /// Takes the socket (a stale socket file of a dead copy is removed first); true when listening.
    bool listen();
    bool isListening() const;

    /// Called when another start of this same program asks to be a reopen.
    std::function<void()> onReopen;
    /// Called when another build asks this copy to quit.
    std::function<void()> onQuitRequest;

    /// True when `pid` runs as this user, its executable is named "sorrelwick" and it is not a zombie.
    static bool isOurs(pid_t pid);
    static bool isGone(pid_t pid);

private:
    std::optional<Peer> request(const QByteArray& line);
    void serve(QLocalSocket* socket);
    QByteArray answer() const;

    Identity self_;
    QString path_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace sorrelwick
