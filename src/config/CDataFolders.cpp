/*
 * Creates the per-user data folder and its log folder whenever an instance is made, and reads the
 * two HTML templates installed beside the program. The data path comes from the home folder and a
 * constant name, and the log path from the data path. The data folder is made first so that the
 * single-level mkdir of the log folder finds its parent.
 */
#include "config/CDataFolders.h"

#include "config/AppConstants.h"
#include "util/CFileUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

CDataFolders::CDataFolders()
{
    createFolders();
}

void CDataFolders::createFolders()
{
    QDir data(dataFolderPath());
    ensureDir(data);
    QDir logs(logFolderPath());
    ensureDir(logs);
}

void CDataFolders::ensureDir(QDir &dir)
{
    if (dir.exists())
        return;
    // The data folder holds the account and the captures: its owner's only.
    const QString path = dir.absolutePath();
    // Owner-only rights are set only on a folder made here; a folder that already exists keeps its
    // rights.
    if (QDir().mkdir(path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString CDataFolders::entryTemplate() const
{
    return CFileUtil().readTextFile(templateFolderPath() + QStringLiteral("entry-template.htm"));
}

QString CDataFolders::reportTemplate() const
{
    return CFileUtil().readTextFile(templateFolderPath() + QStringLiteral("report-template.htm"));
}

QString CDataFolders::dataFolderPath()
{
    return QDir::toNativeSeparators(QDir::homePath()) + QDir::separator() + AppConstants::dataFolderName;
}

QString CDataFolders::logFolderPath()
{
    return dataFolderPath() + QDir::separator() + AppConstants::logFolderName;
}

QString CDataFolders::templateFolderPath()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QDir::separator()
        + QStringLiteral("resources") + QDir::separator();
}
