/*
 * Lists the capture logs in the log folder, grouped by track. refreshLogs scans the folder into
 * logs and fills the track list, and choosing a track fills the six-column table through
 * on_lstTracks_currentRowChanged. Each row keeps its file path in the last column, which Delete
 * and the report action read back from the table. Status lines reach the CStatusLog only once
 * setStatusLog has set one. The save-file prompt is a replaceable function that defaults to
 * QFileDialog.
 */
#include "dialogs/DataFileViewDialog.h"

#include "ui_DataFileViewDialog.h"

#include "config/CDataFolders.h"
#include "dialogs/CReportBuilder.h"
#include "util/CFileUtil.h"
#include "util/CFormFit.h"
#include "util/CStatusLog.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QResizeEvent>

#include <algorithm>

namespace {
// Both indices must match the order of headers in the constructor and of texts in
// on_lstTracks_currentRowChanged.
const int columnSource = 0;
const int columnPath = 5;
} // namespace

DataFileViewDialog::DataFileViewDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui_DataFileViewDialog),
      saveFileNamePrompt([](QWidget *owner, const QString &caption, const QString &dir, const QString &filter) {
          return QFileDialog::getSaveFileName(owner, caption, dir, filter);
      })
{
    ui->setupUi(this);

    struct Header
    {
        const char *text;
        const char *icon;
    };
    // The order here is the column order; the count of 6 is repeated in the loops below and in
    // on_lstTracks_currentRowChanged, so adding a column means changing all of them.
    static const Header headers[] = {
        {"Data Source", "files-icon-16.png"}, {"Duration", "duration-icon-16.png"},
        {"Data Size", "size-icon-16.png"},    {"Created", "clock-icon-16.png"},
        {"Last Update", "ceasetime-icon-16.png"}, {"File Path", "file-icon-16.png"},
    };
    ui->tblFiles->setColumnCount(6);
    for (int column = 0; column < 6; ++column) {
        auto *item = new QTableWidgetItem(
            QIcon(QStringLiteral(":/icons/Resources/") + QLatin1String(headers[column].icon)),
            QLatin1String(headers[column].text));
        item->setTextAlignment(Qt::AlignVCenter);
        ui->tblFiles->setHorizontalHeaderItem(column, item);
    }
    // Every header whole before there is anything to list.
    fitColumns();

    // Without this policy the table would not emit customContextMenuRequested, and the report menu
    // would never open.
    ui->tblFiles->setContextMenuPolicy(Qt::CustomContextMenu);

    // Owned by the dialog and reused by every context menu, which is built on the stack and
    // discarded after exec.
    saveReportAction = new QAction(QStringLiteral("Save Report"), this);
    connect(saveReportAction, &QAction::triggered, this, &DataFileViewDialog::onViewLogClick);
}

DataFileViewDialog::~DataFileViewDialog()
{
    delete ui;
}

void DataFileViewDialog::setStatusLog(CStatusLog *log)
{
    statusLog = log;
    refreshLogs();
}

void DataFileViewDialog::setSaveFileNamePrompt(SaveFileNamePrompt prompt)
{
    saveFileNamePrompt = std::move(prompt);
}

void DataFileViewDialog::refreshLogs()
{
    widgets.clearTable(ui->tblFiles);
    ui->lstTracks->clear();
    logs.clear();

    const QDir folder(CDataFolders::logFolderPath());
    const QFileInfoList files = folder.entryInfoList(QDir::Files, QDir::Unsorted);
    for (const QFileInfo &file : files) {
        const QString path = file.filePath();
        // Only names CLogFileList accepts become entries; any other file is logged as a note and
        // not listed.
        if (CLogFileList::isLogFileName(file.fileName()))
            logs.append(CLogFileList::entryForFile(path));
        else
            log(QStringLiteral("object \"") + path.toHtmlEscaped() + QStringLiteral("\" of no relevance"),
                QStringLiteral("note"));
    }

    for (const QString &track : logs.tracks())
        widgets.addListItem(ui->lstTracks, track);

    // Selecting the first track goes through on_lstTracks_currentRowChanged, which fills the table
    // and sets the counting title.
    if (ui->lstTracks->count() > 0) {
        ui->lstTracks->setCurrentRow(0);
    } else if (windowTitle().startsWith(QStringLiteral("Reader Logs"))) {
        // Counts from an earlier scan would no longer be true.
        setWindowTitle(QStringLiteral("Reader Logs"));
    }
}

void DataFileViewDialog::on_lstTracks_currentRowChanged(int currentRow)
{
    Q_UNUSED(currentRow)
    if (ui->lstTracks->count() == 0 || !ui->lstTracks->currentItem())
        return;

    widgets.clearTable(ui->tblFiles);
    const QVector<CLogFileEntry> shown = logs.filter(ui->lstTracks->currentItem()->text());
    for (const CLogFileEntry &entry : shown) {
        const int row = ui->tblFiles->rowCount();
        ui->tblFiles->setRowCount(row + 1);
        const QString texts[] = {
            entry.source,
            CLogFileList::durationText(entry),
            CLogFileList::sizeText(entry.size),
            CLogFileList::timeText(entry.created),
            CLogFileList::timeText(entry.lastUpdate),
            entry.path,
        };
        for (int column = 0; column < 6; ++column) {
            auto *item = new QTableWidgetItem(texts[column]);
            if (column > 0)
                item->setTextAlignment(Qt::AlignCenter);
            ui->tblFiles->setItem(row, column, item);
        }
    }
    fitColumns();

    // For example, 3 logs shown for this track out of 10 scanned gives "Reader Logs: [3/10]".
    setWindowTitle(QStringLiteral("Reader Logs: [%1/%2]").arg(ui->tblFiles->rowCount()).arg(logs.count()));
}

void DataFileViewDialog::on_cmdClose_clicked()
{
    setVisible(false);
}

void DataFileViewDialog::on_tblFiles_customContextMenuRequested(QPoint pos)
{
    QMenu menu;
    menu.addAction(saveReportAction);
    menu.exec(ui->tblFiles->viewport()->mapToGlobal(pos));
}

void DataFileViewDialog::onViewLogClick()
{
    // Checked before the prompt so that no file dialog opens when there is nothing to report on.
    if (!ui->lstTracks->currentItem() || selectedRow() < 0)
        return;

    const QString fileName = saveFileNamePrompt(this, QStringLiteral("Save Report..."), QString(),
                                                QStringLiteral("Report File (*.html)"));
    if (fileName.isEmpty())
        return;

    // A scan may have rebuilt the table while the dialog was open: read it only now.
    const int row = selectedRow();
    if (row < 0 || !ui->lstTracks->currentItem())
        return;
    const QString path = ui->tblFiles->item(row, columnPath)->text();
    const QString track = ui->lstTracks->currentItem()->text();

    CReportBuilder builder;
    CFileUtil files;
    // The report is built from the log's path and the track's name and is written to the chosen
    // file.
    files.writeTextFile(fileName, builder.build(path, track));
}

void DataFileViewDialog::keyPressEvent(QKeyEvent *event)
{
    // The base class sees every key first, so Escape and other dialog keys keep working.
    QDialog::keyPressEvent(event);

    if (!ui->tblFiles->hasFocus() || event->key() != Qt::Key_Delete || ui->tblFiles->rowCount() == 0)
        return;
    const int row = selectedRow();
    if (row < 0)
        return;

    // Taken before the box opens: a scan may rebuild the table while it is shown.
    const QString source = ui->tblFiles->item(row, columnSource)->text();
    const QString path = ui->tblFiles->item(row, columnPath)->text();

    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"),
                    QStringLiteral("Delete: \"") + source + QStringLiteral(".xml\" ..."),
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes)
        return;

    // A failed removal is only logged; the entry and its row are still dropped below.
    if (QDir().remove(path))
        log(QStringLiteral("data source \"") + path.toHtmlEscaped() + QStringLiteral("\" deleted"),
            QStringLiteral("log"));
    else
        log(QStringLiteral("deleting ") + path.toHtmlEscaped(), QStringLiteral("error"));

    // Keeps the count in the title in step with the folder.
    logs.removeByPath(path);

    // Decide on the table as it is now, by path, never on the row selected before.
    const int shownRow = rowOfPath(path);
    if (shownRow < 0)
        return;
    ui->tblFiles->removeRow(shownRow);

    if (ui->tblFiles->rowCount() > 0) {
        setWindowTitle(QStringLiteral("Reader Logs: [%1/%2]").arg(ui->tblFiles->rowCount()).arg(logs.count()));
        return;
    }
    // The track's last log is gone, so the track goes too; selecting row 0 refills the table for
    // the next track.
    delete ui->lstTracks->takeItem(ui->lstTracks->currentRow());
    if (ui->lstTracks->count() == 0)
        setWindowTitle(QStringLiteral("Reader Logs"));
    else
        ui->lstTracks->setCurrentRow(0);
}

void DataFileViewDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const int w = width();
    const int h = height();
    // Grown from the form's size if its text needs it, then at the corner's margins.
    CFormFit::fit(ui->cmdClose);
    CFormFit::keepInCorner(ui->cmdClose, 10, 8);
    // A button grown taller takes its growth from the lists above it, which
    // keep the form's 9 px above it.
    const int listHeight = std::min(h - 58, ui->cmdClose->y() - 9 - 10);
    ui->lstTracks->setGeometry(10, 10, 121, listHeight);
    ui->tblFiles->setGeometry(140, 10, w - 150, listHeight);
}

void DataFileViewDialog::fitColumns()
{
    // Each column as wide as its header and cells need, so no date or path
    // shows cut; a table wider than the dialog scrolls sideways.
    for (int column = 0; column < ui->tblFiles->columnCount(); ++column)
        ui->tblFiles->resizeColumnToContents(column);
}

int DataFileViewDialog::selectedRow() const
{
    const QList<QTableWidgetItem *> selected = ui->tblFiles->selectedItems();
    // With several cells selected, the row of the first item in Qt's selection list counts; -1
    // means nothing is selected.
    return selected.isEmpty() ? -1 : selected.first()->row();
}

int DataFileViewDialog::rowOfPath(const QString &path) const
{
    for (int row = 0; row < ui->tblFiles->rowCount(); ++row) {
        const QTableWidgetItem *item = ui->tblFiles->item(row, columnPath);
        if (item && item->text() == path)
            return row;
    }
    return -1;
}

void DataFileViewDialog::log(const QString &message, const QString &kind)
{
    if (statusLog)
        statusLog->append(message, kind, true);
}
