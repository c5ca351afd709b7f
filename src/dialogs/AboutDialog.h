#pragma once

#include <QDialog>
#include <QString>

class Ui_AboutDialog;

// Presents the product (icon, name, version, link to the maker's web site)
// and three text tabs: the notice, the change log and the privacy policy.
// Built once and afterwards only shown and hidden.
class AboutDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(AboutDialog)

public:
    explicit AboutDialog(QWidget *parent = nullptr);
    ~AboutDialog() override;

    void setVersion(const QString &version);

private slots:
    void on_cmdClose_clicked();
    void on_tabSections_currentChanged(int index);
    void on_lblLink_linkActivated(QString link);

private:
    // Grows the dialog for its texts and keeps the close button in its corner.
    void fitToFonts();
    Ui_AboutDialog *ui = nullptr;
};
