/*
 * Edits the stored configuration. setConfig loads the file in the data folder into the form, and
 * the user then adds or removes tracks in the list. Save checks the user id and password, writes
 * every field back and hides the dialog. Tracks live in the configuration as one comma-joined
 * string and are split at commas for the list. A failed load leaves the form's defaults; a failed
 * check shows a warning and leaves the dialog open with nothing written.
 */
#include "dialogs/ConfigDialog.h"

#include "ui_ConfigDialog.h"

#include "config/AppConstants.h"
#include "config/CConfig.h"
#include "config/CDataFolders.h"
#include "util/CFormFit.h"
#include "util/CStringTokenizer.h"

#include <QDir>
#include <QIcon>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>

namespace {
// Runs modally, so the caller's return after it happens only once the user has pressed OK.
void showWarning(const QString &title, const QString &text)
{
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(title);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowIcon(QIcon(AppConstants::programIcon));
    box.exec();
}

// The tokenizer cuts byte strings; the text passes one byte per character.
QStringList splitAtCommas(const QString &text)
{
    CStringTokenizer tokenizer;
    tokenizer.setDelimiter(",");
    // toLatin1 turns characters outside Latin-1 into '?', which isValidTrack then rejects.
    tokenizer.setText(text.toLatin1().toStdString());
    QStringList parts;
    for (int i = 0; i < tokenizer.count(); ++i)
        parts.append(QString::fromLatin1(QByteArray::fromStdString(tokenizer.token(i))));
    return parts;
}

bool isValidTrack(const QString &part)
{
    // Allows one leading '#' and then at least one letter or digit, e.g. "#news" or "abc123"; with
    // the size check, at most 60 characters in all.
    static const QRegularExpression track(QRegularExpression::anchoredPattern(QStringLiteral("^#?[a-zA-Z0-9]+$")));
    return part.size() <= 60 && track.match(part).hasMatch();
}

bool looksLikeEmailAddress(const QString &text)
{
    static const QRegularExpression email(
        QRegularExpression::anchoredPattern(QStringLiteral("\\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,4}\\b")),
        QRegularExpression::CaseInsensitiveOption);
    return email.match(text).hasMatch();
}
} // namespace

ConfigDialog::ConfigDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui_ConfigDialog)
{
    ui->setupUi(this);
    // These are the defaults the form keeps when setConfig finds no loadable file; they are set
    // before setConfig can overwrite them.
    ui->chkCheckForUpdates->setChecked(true);
    ui->chkDiskLogging->setChecked(true);
    CFormFit::fit(this, ui->cmdSave, 10, 9);
}

ConfigDialog::~ConfigDialog()
{
    delete ui;
}

void ConfigDialog::setConfig(CConfig *newConfig)
{
    // The pointer is kept even when loading fails, so a later Save still writes to this
    // configuration.
    config = newConfig;
    // No file yet, or one that is no configuration: the form keeps its defaults.
    if (!config || !config->load(configPath()))
        return;

    ui->txtUserId->setText(config->ident());
    ui->txtPassword->setText(config->passwd());
    ui->chkCheckForUpdates->setChecked(config->autoUpdateCheck());
    ui->chkDiskLogging->setChecked(config->recordStreamsToDisk());
    ui->chkResolveTimestamps->setChecked(config->resolveTimeStamps());
    // The stored order and spelling stay: only tracks added here are checked and sorted.
    for (const QString &part : splitAtCommas(config->track()))
        ui->lstTrackItems->addItem(part);
}

void ConfigDialog::on_cmdSave_clicked()
{
    saveConfig();
}

void ConfigDialog::on_txtNewTrack_returnPressed()
{
    addTracks();
}

void ConfigDialog::on_lstTrackItems_itemClicked(QListWidgetItem *item)
{
    Q_UNUSED(item);
    // The button stays enabled until the list empties; removal acts on whichever row is current at
    // that time.
    ui->cmdRemoveTrack->setEnabled(true);
}

void ConfigDialog::on_cmdRemoveTrack_clicked()
{
    QListWidgetItem *current = ui->lstTrackItems->currentItem();
    if (!current)
        return;
    // takeItem hands the item over to the caller, so it is deleted here.
    delete ui->lstTrackItems->takeItem(ui->lstTrackItems->row(current));
    if (ui->lstTrackItems->count() == 0)
        ui->cmdRemoveTrack->setEnabled(false);
}

void ConfigDialog::on_cmdAddTracks_clicked()
{
    addTracks();
}

void ConfigDialog::on_txtNewTrack_textChanged(const QString &text)
{
    // The add button follows the field: empty text disables it.
    ui->cmdAddTracks->setEnabled(!text.isEmpty());
}

void ConfigDialog::on_lstTrackItems_itemDoubleClicked(QListWidgetItem *item)
{
    if (!item)
        return;
    QMessageBox box;
    box.setIcon(QMessageBox::Question);
    box.setText(QStringLiteral("Remove ") + item->text() + QStringLiteral("?"));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Yes is the default button, so pressing Enter removes the track.
    box.setDefaultButton(QMessageBox::Yes);
    // The double click has made the row current.
    if (box.exec() == QMessageBox::Yes)
        on_cmdRemoveTrack_clicked();
}

void ConfigDialog::saveConfig()
{
    // Checked as typed: nothing is trimmed.
    const QString userId = ui->txtUserId->text();
    const QString password = ui->txtPassword->text();
    // An empty user id skips both id checks; an email address is caught first so that it gets its
    // own warning instead of the format one.
    if (!userId.isEmpty() && looksLikeEmailAddress(userId)) {
        showWarning(QStringLiteral("User ID Required"),
                    QStringLiteral("\nYou need to provide your Twitter user\nid and not your email address."));
        return;
    }
    if (!userId.isEmpty() && !isValidUserId(userId)) {
        showWarning(QStringLiteral("User Id Format"),
                    QStringLiteral("\nYou must provide a valid Twitter used id.\n\nIt must be alphanumeric, "
                                   "underscores are\npermitted and no more than 15 characters."));
        return;
    }
    // Length is counted in QChar units; an empty password is allowed.
    if (!password.isEmpty() && password.size() < 6) {
        showWarning(QStringLiteral("Password Too Short"),
                    QStringLiteral("\nAll passwords must be at least six characters."));
        return;
    }
    // Reached only after every check passes; without a configuration the dialog stays open and
    // nothing is written.
    if (!config)
        return;

    config->setIdent(userId);
    config->setPasswd(password);
    config->setAutoUpdateCheck(ui->chkCheckForUpdates->isChecked());
    config->setResolveTimeStamps(ui->chkResolveTimestamps->isChecked());
    config->setRecordStreamsToDisk(ui->chkDiskLogging->isChecked());
    // Rows are taken in list order and joined with commas, the same form splitAtCommas reads back
    // in setConfig.
    QStringList tracks;
    for (int row = 0; row < ui->lstTrackItems->count(); ++row)
        tracks.append(ui->lstTrackItems->item(row)->text());
    config->setTrack(tracks.join(QLatin1Char(',')));

    // The dialog hides even when writing fails, after the warning is closed.
    if (!config->save(configPath()))
        showWarning(QStringLiteral("Tressoly Notification"),
                    QStringLiteral("There was a problem writing your configuration to disk."));
    hide();
}

bool ConfigDialog::isValidUserId(const QString &userId) const
{
    // One to fifteen letters, digits or underscores: "a_b9" passes, while "a-b" and a
    // sixteen-character id fail.
    static const QRegularExpression id(QRegularExpression::anchoredPattern(QStringLiteral("^[a-zA-Z0-9\\_]{1,15}$")));
    return !userId.isEmpty() && id.match(userId).hasMatch();
}

void ConfigDialog::addTracks()
{
    QString text = ui->txtNewTrack->text();
    // Only spaces are removed, wherever they are: "foo, #bar" becomes "foo,#bar" before splitting.
    text.remove(QLatin1Char(' '));

    bool rejected = false;
    for (const QString &part : splitAtCommas(text)) {
        // Valid parts go in lowercased, one bad part does not stop the others, and a track already
        // in the list is added again.
        if (isValidTrack(part))
            ui->lstTrackItems->addItem(part.toLower());
        else
            rejected = true;
    }
    ui->txtNewTrack->clear();
    // Sorts the whole list, loaded rows included.
    ui->lstTrackItems->sortItems(Qt::AscendingOrder);

    // One warning however many parts failed, shown after the valid ones are in the list.
    if (rejected)
        showWarning(QStringLiteral("Track Input Validation"),
                    QStringLiteral("\nPlease use alphanumeric tracks only\nwith exception to the #hashtag.\n\n"
                                   "Note: sixty character limit per track."));
}

QString ConfigDialog::configPath()
{
    // The file sits directly in the data folder; this code does not create the folder.
    return CDataFolders::dataFolderPath() + QDir::separator() + QStringLiteral("config.xml");
}
