#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QSslServer>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <vector>

class QSslSocket;

// Microseconds on the steady clock, comparable between threads.
std::int64_t steadyMicros();

// A stand-in streaming service for the road benchmark, on a thread of its
// own so that its encryption and writing cost nothing on the GUI thread.
// Each status it writes carries its send time and its number in the text
// ("ts" + 16 digits, "n" + 10 digits) and a short link named after its number;
// the time is stamped at the write.
class RoadServer : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(RoadServer)
public:
    // rate 0: as fast as the client takes them, for the time or, when
    // count is set, until that many are sent.
    struct Phase
    {
        double rate;
        int milliseconds;
        std::int64_t count = 0;
    };

    // Each status mentions the first track and one other: a random one, or
    // with sameSecond always the second track.
    explicit RoadServer(const QStringList &tracks, QObject *parent = nullptr);
    void setSameSecond(bool on) { m_sameSecond = on; }
    ~RoadServer() override;

    // Runs the service on a thread of its own; returns the port.
    quint16 start();
    void stop();

    // The plan of the next connection; after its last phase nothing is sent.
    void setPlan(const std::vector<Phase> &phases);

    std::int64_t sent() const { return m_sent.load(); }
    // True once every status of the plan is written.
    bool planDone() const { return m_planDone.load(); }

private:
    void onNewConnection();
    void onReadyRead();
    void tick();

    struct Line
    {
        QByteArray bytes;
        qsizetype stampAt;
        qsizetype numberAt;
        qsizetype linkAt;
    };

    QStringList m_tracks;
    std::vector<Line> m_lines[2];
    bool m_sameSecond = false;
    QThread m_thread;
    QSslServer *m_server = nullptr;
    QSslSocket *m_socket = nullptr;
    QTimer *m_timer = nullptr;
    QByteArray m_received;
    bool m_streaming = false;
    QMutex m_planLock;
    std::vector<Phase> m_plan;
    std::size_t m_phase = 0;
    // Plan time (steady microseconds) at which the current phase began and
    // at which the next status is due; a status carries its due time, so a
    // client that falls behind shows it as latency, not as a slower plan.
    std::int64_t m_phaseStart = 0;
    std::int64_t m_nextDue = 0;
    std::int64_t m_phaseSent = 0;
    std::size_t m_next = 0;
    std::atomic<std::int64_t> m_sent{0};
    std::atomic<bool> m_planDone{false};
};
