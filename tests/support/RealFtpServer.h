#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest/QTest>

// A real FTP server on a free 127.0.0.1 port, serving a temporary root folder
// to one user, for tests that must prove a whole exchange against a server we
// did not write. Both servers come from Debian (python3-pyftpdlib, vsftpd;
// scripts/install-deps.sh installs them).
//
//   RealFtpServer server(RealFtpServer::Kind::Vsftpd);
//   START_REAL_FTP_SERVER(server);           // fails under CI=true, else skips
//   server.putFile("a.dat", "bytes");
//   ... log in to server.host():server.port() as server.user() / server.password() ...
//   QCOMPARE(server.fileBytes("up.dat"), expected);
//   QVERIFY(server.commandsReceived().contains("DELE a.dat"));
//
// The root is the folder "/" the user sees. vsftpd needs root: the fixture adds
// its system user and PAM service (prepare-vsftpd.sh) and chroots the user
// into the temporary root. The destructor stops the server and every process
// it started.
class RealFtpServer {
public:
    enum class Kind { Pyftpdlib, Vsftpd };

    explicit RealFtpServer(Kind kind);
    ~RealFtpServer();
    RealFtpServer(const RealFtpServer&) = delete;
    RealFtpServer& operator=(const RealFtpServer&) = delete;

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
    // Under CI=true a server that cannot start fails the test; elsewhere the
    // test may be skipped.
    static bool mustStart();

    QString name() const;
    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return listenPort; }
    QString user() const;
    QString password() const;
    QString rootPath() const;
    // ftp://user:password@127.0.0.1:port/path, for curl.
    QString url(const QString& path = QStringLiteral("/")) const;

    // Files in the root, by their name there (bytes of a name as the
    // file-system encodes them).
    void putFile(const QString& name, const QByteArray& bytes) const;
    bool hasFile(const QString& name) const;
    QByteArray fileBytes(const QString& name) const;

    // Every command line the server received, in order, over all sessions;
    // the password of PASS reads "<password>".
    QStringList commandsReceived() const;

private:
    bool startPyftpdlib();
    bool startVsftpd();
    bool prepareVsftpd();
    bool runPrepareScript();
    bool launch(const QString& program, const QStringList& arguments);
    bool waitForGreeting();
    bool fail(const QString& why);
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
// under CI=true, QSKIP elsewhere. Never a silent skip.
#define START_REAL_FTP_SERVER(server)                                                  \
    do {                                                                               \
        if (!(server).start()) {                                                       \
            const QByteArray why = ((server).name() + QStringLiteral(": ")             \
                                    + (server).failureReason()).toLocal8Bit();         \
            if (RealFtpServer::mustStart())                                            \
                QFAIL(why.constData());                                                \
            QSKIP(why.constData());                                                    \
        }                                                                              \
    } while (false)
