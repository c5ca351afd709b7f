#pragma once

#include <QString>

// Whole-file text access.
class CFileUtil
{
public:
    bool fileExists(const QString &path) const;
    bool writeTextFile(const QString &path, const QString &text) const;
    // Empty text for an empty path, null text when the file cannot be opened.
    QString readTextFile(const QString &path) const;
};
