/*
 * String constants used across the program: the version shown and sent with update checks, the
 * update product id, two folder names and the icon resource paths.
 */
#pragma once

#include <QString>

// Constants shared across the application.
namespace AppConstants {
inline const QString version = QStringLiteral("1.05");
inline const QString productId = QStringLiteral("2");
inline const QString dataFolderName = QStringLiteral(".tressoly");
inline const QString logFolderName = QStringLiteral("logs");
inline const QString iconPrefix = QStringLiteral(":/icons/Resources/");
inline const QString programIcon = QStringLiteral(":/icons/Resources/program-icon-16px.png");
} // namespace AppConstants
