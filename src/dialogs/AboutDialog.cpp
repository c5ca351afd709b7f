#include "dialogs/AboutDialog.h"

#include "buildsettings.h"
#include "ui_AboutDialog.h"
#include "util/CFileUtil.h"
#include "util/CFormFit.h"

#include <QColor>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QPalette>
#include <QUrl>

namespace {
constexpr QSize compactSize(286, 200);
constexpr QSize compactTabsSize(267, 141);
constexpr QSize fullSize(424, 294);
constexpr QSize fullTabsSize(407, 231);
// The close button's distances from the dialog's right and bottom edges.
constexpr QPoint compactCloseMargins(11, 9);
constexpr QPoint fullCloseMargins(9, 13);
constexpr QSize closeSize(75, 31);

// Fills a pane from a text file beside the program, or says why it cannot.
void loadPane(QPlainTextEdit *pane, const QString &fileName, const QString &missingText,
              const QString &unloadableText)
{
    const QString path = QCoreApplication::applicationDirPath() + QDir::separator() + fileName;
    const CFileUtil files;
    if (!files.fileExists(path)) {
        pane->setPlainText(missingText);
        return;
    }
    const QString text = files.readTextFile(path);
    pane->setPlainText(text.isEmpty() ? unloadableText : text);
}
} // namespace

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent), ui(new Ui_AboutDialog)
{
    ui->setupUi(this);
    ui->lblVersion->setPalette(QPalette(QColor(Qt::gray)));
    ui->txtChangelog->setReadOnly(true);
    ui->txtNotices->setReadOnly(true);

    const QString site = QString::fromLatin1(BuildSettings::makerWebSite);
    ui->lblLink->setText(QLatin1String("<a href=\"") + site + QLatin1String("\" target=\"_blank\">")
                         + QUrl(site).host() + QLatin1String("</a>"));

    loadPane(ui->txtChangelog, QStringLiteral("changelog.txt"), QStringLiteral("Error: changelog is missing."),
             QStringLiteral("Error: changelog could not be loaded."));
    loadPane(ui->txtPrivacyPolicy, QStringLiteral("privacy-policy.txt"),
             QStringLiteral("Error: privacy policy is missing."),
             QStringLiteral("Error: privacy policy could not be loaded."));
    fitToFonts();
}

AboutDialog::~AboutDialog()
{
    delete ui;
}

void AboutDialog::setVersion(const QString &version)
{
    ui->lblVersion->setText(QLatin1String("Version ") + version);
    fitToFonts();
}

void AboutDialog::on_cmdClose_clicked()
{
    // Back on the first tab, which also makes the dialog compact again.
    ui->tabSections->setCurrentIndex(0);
    hide();
}

void AboutDialog::on_tabSections_currentChanged(int index)
{
    const bool compact = index == 0;
    const QSize size = compact ? compactSize : fullSize;

    const QPoint margins = compact ? compactCloseMargins : fullCloseMargins;
    // The button at its own size, so that fitting grows the dialog for it
    // on every tab as it did when the dialog was made.
    ui->cmdClose->setGeometry(QRect(QPoint(size.width() - margins.x() - closeSize.width(),
                                           size.height() - margins.y() - closeSize.height()),
                                    closeSize));
    resize(size);
    ui->tabSections->resize(compact ? compactTabsSize : fullTabsSize);
    // Minimum equal to maximum: the user cannot resize it.
    setMinimumSize(size);
    setMaximumSize(size);
    // Grown again where the fonts need more than these sizes.
    fitToFonts();
}

void AboutDialog::fitToFonts()
{
    const QPoint margins = ui->tabSections->currentIndex() == 0 ? compactCloseMargins : fullCloseMargins;
    CFormFit::fit(this, ui->cmdClose, margins.x(), margins.y());
}

void AboutDialog::on_lblLink_linkActivated(QString link)
{
    // The anchor shows the maker's web site; a click leads to the product page.
    Q_UNUSED(link)
    QDesktopServices::openUrl(
        QUrl(QString::fromLatin1(BuildSettings::makerWebSite) + QLatin1String("/software/tressoly/?ref_id=2")));
}
