/*
 * Declares the main window, which owns the TLS socket, the configuration, the status and data
 * logs, the stream parser and one text view per track. These are shared between the socket slots
 * and the UI slots, and the paint throttle fields feed event().
 */
#pragma once

#include "app/CStreamState.h"
#include "config/CConfig.h"
#include "config/CDataFolders.h"
#include "kvt/qtlib/updatesys/CUpdateQuery.h"
#include "stream/CDataLog.h"
#include "stream/CStreamParser.h"
#include "util/CStatusLog.h"
#include "util/CWidgetUtil.h"

#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QList>
#include <QMainWindow>
#include <QSslError>
#include <QVector>

class AboutDialog;
class ConfigDialog;
class DataFileViewDialog;
class QListWidgetItem;
class QSslSocket;
class QTextEdit;
class QTimer;
class Ui_MainWindow;

class MainWindow : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY(MainWindow)

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

protected:
    bool event(QEvent *event) override;

private slots:
    void on_actionE_xit_triggered();
    void onConnect();
    void onDataArrival();
    void onDisconnect();
    void onEncrypted();
    void onErrors(const QList<QSslError> &errors);
    void onSocketError(QAbstractSocket::SocketError error);
    void onUpdateQuery();
    void onResize();
    void on_action_Config_triggered();
    void on_action_Listen_triggered();
    void on_action_Status_triggered();
    void on_lstTracks_currentRowChanged(int currentRow);
    void on_lstTracks_itemClicked(QListWidgetItem *item);
    void on_actionConfig_triggered();
    void on_action_DataAnalysis_triggered();
    void on_actionAbout_Tressoly_triggered();
    void on_actionCheck_for_updates_triggered();

private:
    void buildTrackViews();
    void hideTrackViews();
    void layoutViews();
    void queryUpdates();
    void setListenLook();
    void setCeaseLook();
    QByteArray filterRequest() const;

    // Created in the constructor and deleted in the destructor.
    Ui_MainWindow *ui;
    KVT::QtLib::UpdateSys::CUpdateQuery updateQuery;
    CWidgetUtil widgetUtil;
    AboutDialog *aboutDialog = nullptr;
    ConfigDialog *configDialog = nullptr;
    DataFileViewDialog *dataFileViewDialog = nullptr;
    CConfig config;
    QTimer *updateTimer = nullptr;
    QSslSocket *socket = nullptr;
    CDataFolders folders;
    CStreamState streamState;
    CStatusLog statusLog;
    CStreamParser parser;
    CDataLog dataLog;
    // Entry i is the view for list row i. Filled by buildTrackViews and emptied on each rebuild
    // and in the destructor.
    QVector<QTextEdit *> trackViews;
    // Set once the track list gets its background image; cleared at each Listen and each rebuild.
    bool firstStatusSeen = false;
    // Set once the TCP connection is up: a failure before that is reported
    // from the socket's error, since no disconnect follows it.
    bool connectionUp = false;
    // True only while onErrors closes the socket, so the error report that close repeats is
    // dropped.
    bool closingOnSslErrors = false;
    QTimer *resizeTimer = nullptr;
    // When the window was last painted, and whether a paint waits for its turn.
    QElapsedTimer lastPaint;
    // True while a deferred paint's timer is pending, so event() schedules at most one.
    bool paintDeferred = false;
};
