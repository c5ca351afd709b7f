/*
 * Builds one HTML line from an optional bracketed Unix time, an optional bold kind label and the
 * message in a fixed colour, and appends it to the bound QTextEdit.
 */
#include "util/CStatusLog.h"

#include <QTextEdit>

void CStatusLog::setView(QTextEdit *newView)
{
    view = newView;
}

void CStatusLog::append(const QString &message, const QString &kind, bool withTime)
{
    if (!view)
        return;

    QString line;
    if (withTime) {
        line += QLatin1Char('[');
        line += QString::number(time.now());
        line += QLatin1String("] ");
    }
    if (!kind.isEmpty()) {
        line += QLatin1String("<strong>");
        line += kind;
        line += QLatin1String(":</strong> ");
    }
    line += QLatin1String("<span style=\"color:#231e74;\">");
    line += message;
    line += QLatin1String("</span>");
    view->append(line);
}
