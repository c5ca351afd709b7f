/*
 * Runs the main window of a streaming client. Listen opens a TLS connection to the stream endpoint
 * and sends one filter request built from the configuration. Each chunk read from the socket is
 * parsed into statuses, which the data log routes to one text view per configured track. The track
 * list, the status log and the views share one area: the Status action and the list selection
 * decide which one is shown, and a timer lays them out every 100 ms. The Listen action's text
 * doubles as the session state. On a remote close, an unproductive stream is explained from its
 * last chunk.
 */
#include "app/MainWindow.h"

#include "app/CTrackView.h"
#include "config/AppConstants.h"
#include "config/CEndpoints.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/ConfigDialog.h"
#include "dialogs/DataFileViewDialog.h"
#include "util/CHtml.h"
#include "util/CStringTokenizer.h"
#include "ui_MainWindow.h"

#include <QListWidgetItem>
#include <QMessageBox>
#include <QSslSocket>
#include <QTextBrowser>
#include <QTimer>

namespace {
// 30 minutes (1 800 000 ms) between automatic update checks; each tick is still subject to the
// auto-update option in onUpdateQuery.
constexpr int updateInterval = 1800000;
// Layout is polled every 100 ms by onResize instead of being driven by resize events, so a size
// change reaches the views within a tenth of a second.
constexpr int layoutInterval = 100;
// A chunk is whatever the socket holds. When the stream runs ahead of the
// views the socket would otherwise take in megabytes at once, and rendering
// that one chunk would freeze the window for seconds; the rest waits in the
// connection until the next chunk.
constexpr qint64 readBufferBytes = 64 * 1024;
// The window repaints at most this often (milliseconds).
constexpr qint64 paintInterval = 16;

// The action's text is compared against this to tell idle (Listen) from a running session (Cease),
// so setListenLook must keep writing exactly this string.
const QString listenText = QStringLiteral("&Listen");

// One server status line and the sentence logged for it when a connection closes without having
// been productive.
struct Diagnosis
{
    const char *status;
    const char *explanation;
};

// Searched in this order in the last chunk of an unproductive connection.
constexpr Diagnosis diagnoses[] = {
    {"401 Unauthorized", "your account credentials are incorrect"},
    {"403 Forbidden", "account credentials are correct but access has been forbidden"},
    {"404 Unknown", "the server daemon has been removed; no resource found"},
    {"406 Not Acceptable", "the parameters have been rejected by the server; revise your configuration"},
    {"413 Too Long", "the parameter list is too excessive; shorten your parameter configuration"},
    {"416 Range Unacceptable", "unacceptable 'count' range; shorten or remove count parameter"},
    {"420 Rate Limited", "rate has been limited; too many login attempts or too many copies running simultaneously!"},
    {"500 Server Internal Error", "internal server daemon problem; problem is server based and not client"},
    {"503 Service Overloaded", "service overloaded; server daemon is too busy"},
};

// Kind tag for ordinary progress entries in the status log; errors use "error", raw dumps use
// "dump" and the first hint uses "note".
const QString logKind = QStringLiteral("log");
} // namespace

// The configuration is handed to the dialog and to the data log before the socket exists. The
// socket's read buffer is capped before any connection, so every chunk is at most 64 KiB.
MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(new Ui_MainWindow)
{
    ui->setupUi(this);

    configDialog = new ConfigDialog(this);
    configDialog->setConfig(&config);
    aboutDialog = new AboutDialog(this);
    dataLog.setConfig(&config);
    dataLog.setStatusLog(&statusLog);
    statusLog.setView(ui->txtStatus);

    socket = new QSslSocket(this);
    socket->setReadBufferSize(readBufferBytes);
    connect(socket, &QSslSocket::connected, this, &MainWindow::onConnect);
    connect(socket, &QSslSocket::readyRead, this, &MainWindow::onDataArrival);
    connect(socket, &QSslSocket::disconnected, this, &MainWindow::onDisconnect);
    connect(socket, &QSslSocket::encrypted, this, &MainWindow::onEncrypted);
    connect(socket, qOverload<const QList<QSslError> &>(&QSslSocket::sslErrors), this, &MainWindow::onErrors);
    connect(socket, &QSslSocket::errorOccurred, this, &MainWindow::onSocketError);

    updateQuery.setVersion(AppConstants::version);

    updateTimer = new QTimer(this);
    connect(updateTimer, &QTimer::timeout, this, &MainWindow::onUpdateQuery);
    // Started at once, so the first automatic check comes 30 minutes after launch, not at launch.
    updateTimer->start(updateInterval);

    ui->action_Status->setChecked(true);

    statusLog.append(QStringLiteral("<strong><span style=\"color:#000000;\">Tressoly v") + AppConstants::version
                         + QStringLiteral("</span></strong>"),
                     QString(), false);
    // Writes an empty paragraph straight into the view, bypassing statusLog, to leave a blank line
    // under the version heading.
    ui->txtStatus->append(QString());
    if (config.isComplete())
        statusLog.append(QStringLiteral("configuration loaded"), logKind, true);
    else
        statusLog.append(QStringLiteral("<span style=\"color:#000000;\">begin by configuring: (File -> Config)."),
                         QStringLiteral("note"), false);

    dataFileViewDialog = new DataFileViewDialog(this);
    dataFileViewDialog->setStatusLog(&statusLog);
    aboutDialog->setVersion(AppConstants::version);

    firstStatusSeen = false;
    resizeTimer = new QTimer(this);
    connect(resizeTimer, &QTimer::timeout, this, &MainWindow::onResize);
    resizeTimer->start(layoutInterval);
}

// Track views go first. The socket is closed next, while everything onDisconnect touches still
// exists. Only then is the data log thread waited for. The remaining objects are deleted by hand,
// with the socket before the dialogs it reports into.
MainWindow::~MainWindow()
{
    while (!trackViews.isEmpty())
        delete trackViews.takeLast();

    // A live connection ends here, with the form, the log and the dialogs
    // still alive, so its close is reported and its capture logs pruned.
    if (socket->isOpen())
        socket->close();

    // exit(0) ends the thread's event loop and wait() blocks until the thread has returned, so the
    // thread cannot outlive the config and status log it was given.
    if (dataLog.isRunning()) {
        dataLog.exit(0);
        dataLog.wait();
    }

    // Deleting a QObject child detaches it from the window, so the window's own child cleanup does
    // not delete it a second time.
    delete socket;
    delete resizeTimer;
    delete updateTimer;
    delete aboutDialog;
    delete dataFileViewDialog;
    delete configDialog;
    delete ui;
}

bool MainWindow::event(QEvent *event)
{
    // Each chunk of the stream dirties the visible view, and left alone the
    // window would repaint after every chunk: at a high rate painting would
    // cost more than the statuses. Paints are held to one per frame instead;
    // what the views hold is not touched, only when it reaches the screen.
    if (event->type() == QEvent::UpdateRequest) {
        // Example: if the last paint was 10 ms ago, one precise single-shot timer fires 6 ms later
        // and posts a fresh UpdateRequest at low priority. Requests arriving meanwhile are
        // swallowed by returning true. The clock restarts only on a paint that gets through.
        if (lastPaint.isValid() && lastPaint.elapsed() < paintInterval) {
            if (!paintDeferred) {
                paintDeferred = true;
                // The timer uses the window as its context object, so it is dropped if the window
                // is destroyed first.
                QTimer::singleShot(int(paintInterval - lastPaint.elapsed()), Qt::PreciseTimer, this, [this] {
                    paintDeferred = false;
                    QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
                });
            }
            return true;
        }
        lastPaint.start();
    }
    return QMainWindow::event(event);
}

void MainWindow::on_actionE_xit_triggered()
{
    // Cleared before close(), so the disconnect that close() triggers is logged as a local close
    // and onSocketError stays silent.
    streamState.active = false;
    if (socket->isOpen())
        socket->close();
    close();
}

void MainWindow::setListenLook()
{
    ui->action_Listen->setText(listenText);
    ui->action_Listen->setToolTip(QStringLiteral("Listen"));
    ui->action_Listen->setIcon(QIcon(AppConstants::iconPrefix + QStringLiteral("connect-icon-16.png")));
}

void MainWindow::setCeaseLook()
{
    ui->action_Listen->setText(QStringLiteral("&Cease"));
    ui->action_Listen->setToolTip(QStringLiteral("Cease"));
    ui->action_Listen->setIcon(QIcon(AppConstants::iconPrefix + QStringLiteral("cease-icon-16.png")));
}

void MainWindow::on_action_Listen_triggered()
{
    // Any text other than Listen means a session was started. Clearing active first lets the
    // handlers that follow know this stop came from the user.
    if (ui->action_Listen->text() != listenText) {
        streamState.active = false;
        // A close while the host is looked up or the connection is made leaves
        // the socket "in progress", and the next Listen would be refused.
        if (!connectionUp)
            socket->abort();
        else if (socket->isOpen())
            socket->close();
        setListenLook();
        return;
    }

    // Every per-session flag, the list and its background are reset before connecting, so
    // onConnect and the error handlers see a fresh session.
    if (config.isComplete()) {
        setCeaseLook();
        streamState.reset();
        ui->lstTracks->clear();
        ui->lstTracks->setStyleSheet(QString());
        firstStatusSeen = false;
        // While false, a failure is reported by onSocketError, because no disconnect will follow
        // it.
        connectionUp = false;
        const CEndpoint endpoint = CEndpoints::stream();
        socket->connectToHostEncrypted(endpoint.host, endpoint.port, QIODevice::ReadWrite);
        return;
    }

    // With an incomplete configuration a modal notice is shown, then the config dialog is opened
    // without waiting for it.
    QMessageBox box;
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(QStringLiteral("Tressoly Notification"));
    box.setText(QStringLiteral("You must provide a valid Twitter account and\nat least one track (topic|hashtag) to proceed."));
    box.exec();
    configDialog->show();
}

// Builds the whole HTTP/1.0 POST as one Latin-1 byte block: the headers, a blank line, then the
// form body track=<tracks>. Basic authorization is the base64 of ident:passwd in UTF-8; for
// example, ident a and password b give YTpi.
QByteArray MainWindow::filterRequest() const
{
    const QString crlf = QStringLiteral("\r\n");
    const QByteArray credentials = (config.ident() + QLatin1Char(':') + config.passwd()).toUtf8().toBase64();
    QString request;
    request += QStringLiteral("POST /1/statuses/filter.json HTTP/1.0") + crlf;
    request += QStringLiteral("Host: ") + CEndpoints::stream().host + crlf;
    request += QStringLiteral("Content-type: application/x-www-form-urlencoded") + crlf;
    // 6 counts the characters of "track=", so tracks "a,b" declare a length of 9.
    request += QStringLiteral("Content-length: ") + QString::number(config.track().length() + 6) + crlf;
    request += QStringLiteral("Accept: */*") + crlf;
    request += QStringLiteral("Accept-Charset: utf-8") + crlf;
    request += QStringLiteral("Authorization: Basic ") + QString::fromLatin1(credentials) + crlf;
    request += QStringLiteral("User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/535.1 (KHTML, like Gecko) "
                              "Chrome/13.0.782.112 Safari/535.1")
        + crlf;
    request += crlf;
    request += QStringLiteral("track=") + config.track() + crlf;
    return request.toLatin1();
}

// The steps run in a set order. connectionUp is set, so later failures are left to the disconnect.
// Then the data log thread starts and the views are built, which also opens the capture streams.
// The log is unchecked and only the first view is left shown. The request goes out last, so the
// first chunk finds the views ready.
void MainWindow::onConnect()
{
    connectionUp = true;
    dataLog.start(QThread::InheritPriority);
    buildTrackViews();
    ui->action_Status->setChecked(false);
    hideTrackViews();
    if (!trackViews.isEmpty())
        trackViews.first()->show();
    const QByteArray request = filterRequest();
    statusLog.append(QStringLiteral("attempting to authenticate..."), logKind, true);
    socket->write(request);
}

void MainWindow::onEncrypted()
{
    statusLog.append(QStringLiteral("connection is established"), logKind, true);
}

void MainWindow::onErrors(const QList<QSslError> &errors)
{
    // Closing flushes the failed handshake, which reports the same errors again.
    if (closingOnSslErrors)
        return;
    // Each TLS error is logged, escaped as HTML, and the socket is then closed if it is still
    // open.
    for (const QSslError &error : errors)
        statusLog.append(CHtml::escape(error.errorString()), QStringLiteral("error"), true);
    if (socket->isOpen()) {
        closingOnSslErrors = true;
        socket->close();
        closingOnSslErrors = false;
    }
}

// Reports only failures of a session the user is still waiting on. abort() resets the socket so
// that the next Listen can connect, and the action goes back to Listen.
void MainWindow::onSocketError(QAbstractSocket::SocketError)
{
    // Errors after the connection was up end in a disconnect, which explains them.
    if (connectionUp || !streamState.active || ui->action_Listen->text() == listenText)
        return;
    statusLog.append(CHtml::escape(socket->errorString()), QStringLiteral("error"), true);
    socket->abort();
    setListenLook();
}

void MainWindow::onDataArrival()
{
    // The counter is checked before it is incremented, so these two lines are logged on the one
    // call that finds it at 5.
    if (streamState.arrivals == 5) {
        statusLog.append(QStringLiteral("authentication successful"), logKind, true);
        statusLog.append(QStringLiteral("awaiting \"Twitter Content from the Twitter API\""), logKind, true);
    }
    streamState.arrivals += 1;

    QByteArray bytes = socket->readAll();
    // Cuts the chunk at its first NUL byte, so the stored diagnosis text and the parser both stop
    // there.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    // This kept text is what onDisconnect searches for a server status line.
    streamState.setLastChunk(QString::fromLatin1(bytes));

    // statusesShown is read before this chunk is dispatched, so the background appears on the
    // chunk after the one that brought the first status.
    if (!firstStatusSeen && streamState.statusesShown != 0) {
        firstStatusSeen = true;
        ui->lstTracks->setStyleSheet(QStringLiteral(
            "background-image: url(:/icons/Resources/twitter_newbird_blue.png);background-repeat: "
            "no-repeat;background-color: rgb(255, 255, 255);background-position: bottom center;"));
    }

    // dispatch receives the list, the views and the stream state so it can route each parsed
    // status to its track.
    const std::vector<CStatus> statuses = parser.parse(bytes.toStdString());
    dataLog.dispatch(statuses, ui->lstTracks, &trackViews, &streamState);
}

void MainWindow::onDisconnect()
{
    // Asks the data log thread to end its loop; the destructor is what waits for it.
    dataLog.exit(0);

    if (streamState.active) {
        statusLog.append(QStringLiteral("connection was closed remotely"), logKind, true);
        if (!streamState.wasProductive()) {
            bool explained = false;
            // Every matching status is logged, not only the first; a chunk holding both the 401
            // and the 420 lines yields both explanations.
            for (const Diagnosis &d : diagnoses) {
                if (streamState.lastChunk().contains(QLatin1String(d.status))) {
                    statusLog.append(QLatin1String(d.explanation), logKind, true);
                    explained = true;
                }
            }
            if (!explained) {
                statusLog.append(QStringLiteral("unexpected error..."), logKind, true);
                // Escaped so the raw chunk is shown as text rather than interpreted as HTML.
                statusLog.append(CHtml::escape(streamState.lastChunk()), QStringLiteral("dump"), true);
            }
        }
    } else {
        statusLog.append(QStringLiteral("connection was closed locally"), logKind, true);
    }

    // The capture streams are closed before the data file dialog refreshes, so the dialog lists
    // the finished logs.
    dataLog.closeStreams(&statusLog);
    dataFileViewDialog->refreshLogs();
    if (ui->action_Listen->text() != listenText)
        setListenLook();
}

// Rebuilds rows and views together from the comma-separated track list. For "a,b,c" this gives
// three rows and the views textStream[0] to textStream[2], with view i belonging to row i.
void MainWindow::buildTrackViews()
{
    ui->lstTracks->clear();
    while (!trackViews.isEmpty())
        delete trackViews.takeLast();

    CStringTokenizer tokenizer;
    tokenizer.setDelimiter(",");
    tokenizer.setText(config.track().toLatin1().toStdString());

    const int w = width();
    const int h = height();
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setHeightForWidth(ui->txtStatus->sizePolicy().hasHeightForWidth());
    for (int i = 0; i < tokenizer.count(); ++i) {
        widgetUtil.addListItem(ui->lstTracks, QString::fromLatin1(tokenizer.token(i)));

        // A direct child of the window, so its geometry counts below the menu and tool bars.
        auto *view = new QTextBrowser(this);
        view->setObjectName(QStringLiteral("textStream[") + QString::number(i) + QLatin1Char(']'));
        view->setFrameShape(QFrame::NoFrame);
        view->setSizePolicy(policy);
        view->setFontFamily(QStringLiteral("Segoe UI"));
        view->setFontPointSize(10);
        // Its links open in the desktop's browser, resolved by the view's reader.
        new CTrackView(view);
        view->setStyleSheet(QStringLiteral("color:#525ce2;"));
        // Same geometry as layoutViews: right of the 125-pixel list and 55 pixels down.
        view->setGeometry(125, 55, w - 124, h - 74);
        // Shown once while still empty, with a scroll bar that never comes and
        // goes, a view keeps its width: hidden, it then lays out each status as
        // it arrives instead of all it holds when it is next shown.
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view->show();
        trackViews.append(view);
    }

    // Selecting row 0 emits currentRowChanged, which hides the log and shows view 0.
    ui->lstTracks->setCurrentRow(0);
    dataLog.setConfig(&config);
    // One capture stream per list row.
    dataLog.openStreams(config.track(), ui->lstTracks->count());
    firstStatusSeen = false;
}

void MainWindow::hideTrackViews()
{
    for (QTextEdit *view : std::as_const(trackViews))
        view->hide();
}

// Example: an 800×600 window gives the list 125×526 at the origin and the log 676×526 at x 125.
// Track views are resized only while the log is not shown.
void MainWindow::layoutViews()
{
    const int w = width();
    const int h = height();
    ui->lstTracks->setGeometry(0, 0, 125, h - 74);
    ui->txtStatus->setGeometry(125, 0, w - 124, h - 74);
    if (!ui->action_Status->isChecked()) {
        for (QTextEdit *view : std::as_const(trackViews))
            view->setGeometry(125, 55, w - 124, h - 74);
    }
}

void MainWindow::onResize()
{
    layoutViews();
}

void MainWindow::on_lstTracks_currentRowChanged(int currentRow)
{
    // clear() emits row -1, which has no view and is ignored.
    if (currentRow < 0)
        return;
    ui->txtStatus->hide();
    ui->action_Status->setChecked(false);
    // Resets the selected row's text colour to black.
    if (QListWidgetItem *item = ui->lstTracks->item(currentRow))
        item->setForeground(QBrush(QColor(0, 0, 0)));
    // Rows and views are built together; a row without its view yet has nothing to show.
    if (streamState.currentRow >= 0 && streamState.currentRow < trackViews.size())
        trackViews.at(streamState.currentRow)->hide();
    if (currentRow < trackViews.size())
        trackViews.at(currentRow)->show();
    streamState.currentRow = currentRow;
}

// Clicking the already current row emits no currentRowChanged, so this brings its view back after
// the log had been shown.
void MainWindow::on_lstTracks_itemClicked(QListWidgetItem *)
{
    if (ui->lstTracks->count() == 0)
        return;
    ui->txtStatus->hide();
    ui->action_Status->setChecked(false);
    if (streamState.currentRow >= 0 && streamState.currentRow < trackViews.size())
        trackViews.at(streamState.currentRow)->show();
}

// Checked shows the log and unchecked shows the current track view. With no views the action is
// forced back on, so the log cannot be hidden over an empty area.
void MainWindow::on_action_Status_triggered()
{
    if (trackViews.isEmpty()) {
        ui->action_Status->setChecked(true);
        return;
    }
    if (!ui->action_Status->isChecked()) {
        ui->txtStatus->hide();
        if (streamState.currentRow >= 0 && streamState.currentRow < trackViews.size())
            trackViews.at(streamState.currentRow)->show();
    } else {
        hideTrackViews();
        ui->txtStatus->show();
    }
}

void MainWindow::on_action_Config_triggered()
{
    configDialog->show();
}

// A second action that opens the same configuration dialog as on_action_Config_triggered.
void MainWindow::on_actionConfig_triggered()
{
    configDialog->show();
}

void MainWindow::on_action_DataAnalysis_triggered()
{
    dataFileViewDialog->show();
}

void MainWindow::on_actionAbout_Tressoly_triggered()
{
    aboutDialog->show();
}

// The product id and version are set again before every query; the interactive flag is chosen by
// the caller.
void MainWindow::queryUpdates()
{
    updateQuery.setProductId(AppConstants::productId);
    updateQuery.setVersion(AppConstants::version);
    updateQuery.query(QString(), QString());
}

void MainWindow::onUpdateQuery()
{
    // The timer keeps running when automatic checks are off; each tick just returns here.
    if (!config.autoUpdateCheck())
        return;
    updateQuery.setInteractive(false);
    queryUpdates();
}

void MainWindow::on_actionCheck_for_updates_triggered()
{
    // Set on the menu path and cleared on the timer path.
    updateQuery.setInteractive(true);
    queryUpdates();
}
