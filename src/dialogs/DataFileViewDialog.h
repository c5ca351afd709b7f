#pragma once

#include "dialogs/CLogFileList.h"
#include "util/CWidgetUtil.h"

#include <QDialog>
#include <QPoint>

#include <functional>

class CStatusLog;
class QAction;
class QKeyEvent;
class QResizeEvent;
class Ui_DataFileViewDialog;

// The capture-log browser: tracks at the left, their logs at the right; Delete
// removes a log after a confirmation, the context menu saves one as a report.
class DataFileViewDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(DataFileViewDialog)

public:
    // Asks for the report's file name: parent, caption, start folder, filter.
    using SaveFileNamePrompt =
        std::function<QString(QWidget *, const QString &, const QString &, const QString &)>;

    explicit DataFileViewDialog(QWidget *parent = nullptr);
    ~DataFileViewDialog() override;

    // Must come before the first scan: every status line goes through it.
    void setStatusLog(CStatusLog *log);
    void refreshLogs();

    // Replaces QFileDialog::getSaveFileName, so a test can name the report.
    void setSaveFileNamePrompt(SaveFileNamePrompt prompt);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void on_lstTracks_currentRowChanged(int currentRow);
    void on_cmdClose_clicked();
    void on_tblFiles_customContextMenuRequested(QPoint pos);
    void onViewLogClick();

private:
    void fitColumns();
    int selectedRow() const;
    int rowOfPath(const QString &path) const;
    void log(const QString &message, const QString &kind);

    Ui_DataFileViewDialog *ui = nullptr;
    CLogFileList logs;
    CStatusLog *statusLog = nullptr;
    CWidgetUtil widgets;
    QAction *saveReportAction = nullptr;
    SaveFileNamePrompt saveFileNamePrompt;
};
