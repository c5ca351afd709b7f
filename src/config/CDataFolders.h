#pragma once

#include <QString>

class QDir;

// Makes sure the data folder and its log folder exist, and reads the report templates.
class CDataFolders
{
public:
    CDataFolders();

    void createFolders();
    void ensureDir(QDir &dir);

    QString entryTemplate() const;
    QString reportTemplate() const;

    // home/.tressoly
    static QString dataFolderPath();
    // home/.tressoly/logs
    static QString logFolderPath();
    // program folder/resources/ (with the trailing separator)
    static QString templateFolderPath();
};
