#pragma once

#include <QDialog>

class CConfig;
class QListWidgetItem;
class Ui_ConfigDialog;

// Edits the account, the tracks and the options of the one configuration
// record, and keeps config.xml in step with it.
class ConfigDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(ConfigDialog)

public:
    explicit ConfigDialog(QWidget *parent = nullptr);
    ~ConfigDialog() override;

    // Keeps the record, loads config.xml into it and fills the form from it.
    void setConfig(CConfig *config);

private slots:
    void on_cmdSave_clicked();
    void on_txtNewTrack_returnPressed();
    void on_lstTrackItems_itemClicked(QListWidgetItem *item);
    void on_cmdRemoveTrack_clicked();
    void on_cmdAddTracks_clicked();
    void on_txtNewTrack_textChanged(const QString &text);
    void on_lstTrackItems_itemDoubleClicked(QListWidgetItem *item);

private:
    void saveConfig();
    bool isValidUserId(const QString &userId) const;
    void addTracks();
    static QString configPath();

    Ui_ConfigDialog *ui = nullptr;
    CConfig *config = nullptr;
};
