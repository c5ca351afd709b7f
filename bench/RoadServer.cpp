/*
 * Serves a timed stream of status lines over TLS on a thread of its own. The constructor prebuilds
 * 4096 lines in two pools, each line carrying placeholder digits whose offsets are remembered.
 * tick overwrites those digits in place with the due time and running number, then writes the
 * lines in batches. start moves the object to its thread and creates the server and timer there;
 * onNewConnection keeps the newest socket, and onReadyRead waits for the whole request before
 * starting the plan. The plan and phase index are shared with the calling thread under m_planLock,
 * and the sent count and done flag are atomics.
 */
#include "RoadServer.h"

#include "StatusFactory.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QMetaObject>
#include <QMutexLocker>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

namespace {
// The client is this far behind when this much is still unsent: wait for it.
constexpr qint64 maxBacklog = 512 * 1024;
// Caps the statuses per tick, bounding both the batch size and how long one tick holds the plan
// lock.
constexpr qint64 maxBatch = 400;

const char *const sentences[] = {
    "Just shipped a new release of our tool, notes in the blog",
    "Anyone going to the meetup tonight? Doors open at seven",
    "Reading up on it on the train this morning \u2014 d\u00e9j\u00e0 vu",
    "Three hours of debugging and it was a typo. Classic",
    "Great talk today, thanks to everyone who came http://t.co/Ab12Cd",
    "Caf\u00e9, a croissant and a long read: the perfect Sunday",
    "He said \"just use it\" and walked away <3",
    "CI/CD pipeline finally green after a week of red",
};

// Writes value as exactly width decimal digits, zero-padded on the left; higher digits are
// dropped, so 1234567 at width 4 gives 4567. value is expected to be non-negative.
void writeDigits(char *at, std::int64_t value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}
} // namespace

std::int64_t steadyMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

RoadServer::RoadServer(const QStringList &tracks, QObject *parent) : QObject(parent), m_tracks(tracks)
{
    // Made once: the factory's escaping is no part of the measured road.
    std::mt19937 random(11);
    // The fixed seed and start time make the prebuilt lines the same on every run.
    const QDateTime start(QDate(2012, 9, 7), QTime(16, 35, 24), Qt::UTC);
    const char *const names[][2] = {{"Maya Lindqvist", "mayalind"}, {"L\u00e9a Fontaine", "lea_fontaine"},
                                    {"Ravi Kumar", "ravikdev"},     {"Mark \"Sparky\" Lee", "sparkylee"},
                                    {"Hannah Kim", "hkim_dev"},     {"Diego Ram\u00edrez", "dramirez"}};
    // As on the real service: over a thousand authors, each with a profile of
    // their own, and a short link of its own in every status.
    constexpr int authors = 1200;
    // The first 2048 lines name a random other track from index 1 to size-1 and go to pool 0. The
    // last 2048 always name track 1 and go to pool 1, which setSameSecond selects. tracks needs at
    // least two entries.
    for (int i = 0; i < 4096; ++i) {
        const bool same = i >= 2048;
        const QString other = same ? tracks.at(1)
                                   : tracks.at(1 + static_cast<int>(random() % static_cast<unsigned>(tracks.size() - 1)));
        StatusFactory::Fields f;
        f.text = tracks.first() + QLatin1Char(' ') + other + QStringLiteral(": ")
            + QString::fromUtf8(sentences[random() % std::size(sentences)])
            + QStringLiteral(" http://t.co/L0000000000 ts0000000000000000 n0000000000");
        // author runs from 0 to 1199. It picks a name pair by modulo and is appended as a number,
        // so every author gets distinct names.
        const int author = static_cast<int>(random() % authors);
        const auto &name = names[author % std::size(names)];
        f.name = QString::fromUtf8(name[0]) + QStringLiteral(" %1").arg(author);
        f.screenName = QString::fromLatin1(name[1]) + QString::number(author);
        f.createdAt = StatusFactory::createdAt(start.addSecs(i));
        f.location = QStringLiteral("Somewhere");
        f.description = QStringLiteral("Writes things.");
        f.id = 244111636544225280ULL + static_cast<quint64>(i);
        Line line;
        line.bytes = StatusFactory::statusLine(f);
        // Each offset points past its marker letters at the digit run: +2 skips "ts", and +1 skips
        // "n" or "L".
        line.stampAt = line.bytes.indexOf("ts0000000000000000") + 2;
        line.numberAt = line.bytes.indexOf("n0000000000") + 1;
        line.linkAt = line.bytes.indexOf("L0000000000") + 1;
        m_lines[same ? 1 : 0].push_back(line);
    }
}

RoadServer::~RoadServer()
{
    stop();
}

quint16 RoadServer::start()
{
    // Once moved, the object's slots and timers belong to m_thread, so everything created below
    // must be made on that thread.
    moveToThread(&m_thread);
    m_thread.start();
    quint16 port = 0;
    QMetaObject::invokeMethod(
        this,
        [this, &port] {
            m_server = new QSslServer(this);
            const QList<QSslCertificate> certificates =
                QSslCertificate::fromPath(TestSupport::certPath(QStringLiteral("server.pem")));
            QFile keyFile(TestSupport::certPath(QStringLiteral("server.key")));
            if (certificates.isEmpty() || !keyFile.open(QIODevice::ReadOnly))
                qFatal("no test certificate");
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setLocalCertificate(certificates.first());
            configuration.setPrivateKey(QSslKey(&keyFile, QSsl::Ec, QSsl::Pem));
            configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
            m_server->setSslConfiguration(configuration);
            connect(m_server, &QSslServer::pendingConnectionAvailable, this, &RoadServer::onNewConnection);
            // Port 0 asks the system for a free port, which is read back below.
            if (!m_server->listen(QHostAddress::LocalHost, 0))
                qFatal("stand-in: %s", qPrintable(m_server->errorString()));
            port = m_server->serverPort();
            // Created on the server thread as a child of this, so it fires there.
            m_timer = new QTimer(this);
            m_timer->setTimerType(Qt::PreciseTimer);
            connect(m_timer, &QTimer::timeout, this, &RoadServer::tick);
        },
        Qt::BlockingQueuedConnection);
    return port;
}

void RoadServer::stop()
{
    if (!m_thread.isRunning())
        return;
    // Captured on the calling thread, so the lambda can move the object back before the thread
    // quits; later calls and destruction then happen on the caller's thread.
    QThread *home = QThread::currentThread();
    QMetaObject::invokeMethod(
        this,
        [this, home] {
            // Deleting the server also deletes the sockets it handed out, since they are its
            // children; m_socket is therefore only cleared.
            delete m_server;
            m_server = nullptr;
            m_socket = nullptr;
            delete m_timer;
            m_timer = nullptr;
            moveToThread(home);
        },
        Qt::BlockingQueuedConnection);
    // Ends the thread's event loop, then waits for the thread to finish.
    m_thread.quit();
    m_thread.wait();
}

void RoadServer::setPlan(const std::vector<Phase> &phases)
{
    QMutexLocker lock(&m_planLock);
    // Copied under the lock, because tick reads m_plan on the server thread.
    m_plan = phases;
}

void RoadServer::onNewConnection()
{
    // One client is served at a time: a newer connection replaces the current socket and restarts
    // request parsing.
    while (m_server->hasPendingConnections()) {
        auto *socket = qobject_cast<QSslSocket *>(m_server->nextPendingConnection());
        if (!socket)
            continue;
        if (m_socket)
            m_socket->deleteLater();
        m_socket = socket;
        m_received.clear();
        m_streaming = false;
        connect(socket, &QSslSocket::readyRead, this, &RoadServer::onReadyRead);
        connect(socket, &QSslSocket::disconnected, this, [this, socket] {
            if (m_socket == socket) {
                m_timer->stop();
                m_socket = nullptr;
            }
            socket->deleteLater();
        });
        // Bytes may already be buffered before readyRead was connected; reading them now keeps the
        // request from being missed.
        if (socket->bytesAvailable() > 0)
            onReadyRead();
    }
}

void RoadServer::onReadyRead()
{
    if (!m_socket)
        return;
    // Bytes accumulate across calls; once streaming, further client bytes are only collected.
    m_received += m_socket->readAll();
    if (m_streaming)
        return;
    // The request: its header, then a body of the declared length.
    const qsizetype headerEnd = m_received.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    // The header is matched by exact bytes; without it the body counts as empty. The 16 skips the
    // name and its space, and up to 10 characters before CR are parsed, so "Content-length:
    // 42\r\n" gives 42.
    const qsizetype lengthAt = m_received.indexOf("Content-length: ");
    const qsizetype body = lengthAt < 0 ? 0 : m_received.mid(lengthAt + 16, 10).split('\r').first().toLongLong();
    // Waits until the header, the blank line (4 bytes) and the whole body have arrived.
    if (m_received.size() < headerEnd + 4 + body)
        return;
    m_streaming = true;
    {
        QMutexLocker lock(&m_planLock);
        // tick reads m_phase under the lock, so the reset happens under it too.
        m_phase = 0;
    }
    m_phaseSent = 0;
    m_sent = 0;
    m_planDone = false;
    // Plan time starts now, and the first status is due at once.
    m_phaseStart = steadyMicros();
    m_nextDue = m_phaseStart;
    m_socket->write("HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n");
    // A 1 ms precise timer drives tick; the send rate comes from the due times, not from the timer
    // period.
    m_timer->start(1);
}

void RoadServer::tick()
{
    if (!m_socket || !m_streaming || m_planDone)
        return;
    const std::int64_t now = steadyMicros();
    // Counts plaintext still queued and encrypted bytes not yet written. Above maxBacklog the tick
    // sends nothing, so a slow client slows the server instead of growing its buffers.
    const qint64 backlog = m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite();
    if (backlog > maxBacklog)
        return;
    QMutexLocker lock(&m_planLock);
    std::vector<Line> &lines = m_lines[m_sameSecond ? 1 : 0];
    QByteArray batch;
    std::int64_t count = 0;
    while (count < maxBatch) {
        if (m_phase >= m_plan.size()) {
            m_planDone = true;
            break;
        }
        const Phase &phase = m_plan[m_phase];
        const std::int64_t phaseEnd = m_phaseStart + std::int64_t(phase.milliseconds) * 1000;
        const bool countDone = phase.count > 0 && m_phaseSent >= phase.count;
        std::int64_t stamp = 0;
        // Paced phase: each status takes the next due time, spaced 1e6/rate microseconds, so rate
        // 60 gives 16666 µs. When the due time reaches the phase end, the next phase starts at
        // that end, keeping the schedule continuous. A due time still in the future ends the batch
        // until a later tick.
        if (phase.rate > 0) {
            if (m_nextDue >= phaseEnd) {
                ++m_phase;
                m_phaseStart = phaseEnd;
                m_phaseSent = 0;
                continue;
            }
            if (m_nextDue > now)
                break;
            stamp = m_nextDue;
            m_nextDue += static_cast<std::int64_t>(1e6 / phase.rate);
        } else {
            // Unpaced phase (rate 0): statuses go out as fast as the backlog allows, until count
            // is reached or, with no count, until the phase end. The next phase starts no earlier
            // than now, and each status is stamped with its send time.
            if (countDone || (phase.count == 0 && now >= phaseEnd)) {
                ++m_phase;
                m_phaseStart = std::max(now, m_phaseStart);
                m_nextDue = m_phaseStart;
                m_phaseSent = 0;
                continue;
            }
            stamp = now;
        }
        // Lines are reused round-robin and edited in place; batch += copies the current bytes
        // before the line is edited again.
        Line &line = lines[m_next];
        m_next = (m_next + 1) % lines.size();
        char *data = line.bytes.data();
        writeDigits(data + line.stampAt, stamp, 16);
        // Number and link both carry the status's index on this connection, m_sent + count, so the
        // third status of a batch after 400 sent is 402.
        writeDigits(data + line.numberAt, m_sent + count, 10);
        writeDigits(data + line.linkAt, m_sent + count, 10);
        batch += line.bytes;
        ++count;
        ++m_phaseSent;
    }
    if (count == 0)
        return;
    // m_sent advances once per batch, so the other thread sees whole batches.
    m_sent += count;
    m_socket->write(batch);
}
