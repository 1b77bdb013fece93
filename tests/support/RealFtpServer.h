#pragma once

#include "support/FileBytes.h"

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QTest>

// A real FTP server on a 127.0.0.1 port, serving a temporary root folder to
// one user, for tests that must prove a whole exchange against a server we
// did not write. All four run stock, as Debian 12 ships them: pyftpdlib
// (python3-pyftpdlib, through scripts/pyftpdlib-server.py), and vsftpd,
// proftpd and pure-ftpd, which conflict as packages and are therefore unpacked
// into the build folder by scripts/install-deps.sh; ftp-server.sh starts each
// with a configuration of the fixture's own.
//
//   RealFtpServer server(RealFtpServer::Kind::Proftpd);
//   START_REAL_FTP_SERVER(server);           // fails under CI=true, else skips
//   server.putFile("a.dat", "bytes");
//   ... log in to server.host():server.port() as server.user() / server.password() ...
//   QCOMPARE(server.fileBytes("up.dat"), expected);
//   QVERIFY(server.commandsReceived().contains("DELE a.dat"));   // not pure-ftpd
//
// The root is the folder "/" the user sees. The three C servers need root:
// they act as the system user tolvaneftp, which owns the root and what a test
// puts there. Each server runs in a process group of its own; the destructor
// stops it and every process it started, and it dies with the test process if
// that crashes.
class RealFtpServer {
public:
    enum class Kind { Pyftpdlib, Vsftpd, Proftpd, PureFtpd };
    // Every kind, or only the one named by TOLVANE_REAL_SERVER ("proftpd"):
    // CTest runs the suite once per server, side by side.
    static QList<Kind> kindsUnderTest();

    explicit RealFtpServer(Kind kind);
    ~RealFtpServer() { stop(); }

    // pyftpdlib only, before start(): the server sends file bytes no faster
    // than this, so a test can act while a file is under way. 0: no limit.
    void setSendRate(int bytesPerSecond) { sendRate = bytesPerSecond; }
    // Starts the server and waits until it greets. False, with failureReason(),
    // when it could not.
    bool start();
    // Ends the server at once (SIGKILL), as a crash would: its connections
    // close with no further reply.
    void kill();
    QString failureReason() const { return reason; }

    static QString name(Kind kind);
    QString name() const { return name(serverKind); }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return listenPort; }
    QString user() const { return QStringLiteral("tolvaneftp"); }
    QString password() const { return QStringLiteral("Tolvane-ftp-test-1"); }
    QString rootPath() const { return base.filePath(QStringLiteral("root")); }
    // ftp://user:password@127.0.0.1:port/path, for curl.
    QString url(const QString& path = QStringLiteral("/")) const;

    // Files in the root, by the bytes of their names there (as a listing
    // names them). A file put with a modification time carries it.
    void putFile(const QByteArray& name, const QByteArray& bytes, const QDateTime& modified = {}) const;
    // "<missing>" when there is no such file.
    QByteArray fileBytes(const QByteArray& name) const { return fileBytesNamed(rootPath(), name); }

    // Every command line the server received, in order, over all sessions;
    // the password of PASS reads "<password>". Empty for pure-ftpd, which
    // reports what it received only to syslog, which a test cannot read.
    QStringList commandsReceived() const;

private:
    void stop();

    Kind serverKind;
    QTemporaryDir base;
    QProcess process;
    quint16 listenPort = 0;
    int sendRate = 0;
    QString reason;
};

Q_DECLARE_METATYPE(RealFtpServer::Kind)

// Starts the server or ends the calling test function with the reason: QFAIL
// under CI=true, where every server must start, QSKIP elsewhere. Never a
// silent skip.
#define START_REAL_FTP_SERVER(server)                                                                      \
    do {                                                                                                   \
        if (!(server).start())                                                                             \
            return (qEnvironmentVariable("CI") == QLatin1String("true") ? QTest::qFail : QTest::qSkip)(    \
                ((server).name() + QStringLiteral(": ") + (server).failureReason()).toLocal8Bit().constData(), \
                __FILE__, __LINE__);                                                                       \
    } while (false)
