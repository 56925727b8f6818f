#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

namespace Firebird {
class IService;
}

namespace lactora::fb {

// The parameters of one service action, in the order the engine reads them.
class ServiceRequest {
public:
    explicit ServiceRequest(unsigned char action);
    ServiceRequest &text(unsigned char tag, const QString &value);
    ServiceRequest &number(unsigned char tag, quint32 value);
    ServiceRequest &flag(unsigned char tag);
    const QByteArray &bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// The service manager of the engine that keeps a database: the embedded engine of this
// process for a plain path, the server for "host:/path". Backups, restores and
// validations run there while the database stays in use.
class Service {
public:
    using Lines = std::function<void(const QString &)>;

    // `database` is any database name of that engine; only its host part is used.
    Service(const QString &database, const QString &user, const QString &password);
    ~Service();
    Service(const Service &) = delete;
    Service &operator=(const Service &) = delete;

    // Whether the name goes to a server ("host:/path") rather than the embedded engine.
    static bool isRemote(const QString &database);
    // The name as the engine itself sees it: the path part of "host:/path".
    static QString enginePath(const QString &database);

    void start(const ServiceRequest &request);
    // Runs the started action to its end. Its output lines go to `lines`; with `output`,
    // the action's binary output (a backup to "stdout") is written there instead; with
    // `input`, what the action reads (a restore from "stdin") comes from there. An error
    // of the action is thrown as fb::Error with the engine's text as details.
    void run(const Lines &lines, QIODevice *input = nullptr, QIODevice *output = nullptr);

private:
    QByteArray query(const QByteArray &send, const QByteArray &items);
    Firebird::IService *service_ = nullptr;
};

// Removes a database through its engine (a file of a server cannot be deleted from here).
void dropDatabase(const QString &database, const QString &user, const QString &password);

} // namespace lactora::fb
