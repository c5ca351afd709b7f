#pragma once

#include "util/CTimeUtil.h"

#include <QString>

class QTextEdit;

// Appends one formatted status line (HTML) to a text pane.
class CStatusLog
{
public:
    void setView(QTextEdit *view);
    // kind and message are HTML and inserted as they are; callers escape received text.
    // An unbound log drops the line.
    void append(const QString &message, const QString &kind, bool withTime);

private:
    QTextEdit *view = nullptr;
    CTimeUtil time;
};
