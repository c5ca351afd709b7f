#pragma once

#include <QString>

class QListWidget;
class QTableWidget;

// Fills list and table widgets in the house style.
class CWidgetUtil
{
public:
    void clearTable(QTableWidget *table) const;
    void addListItem(QListWidget *list, const QString &text) const;
};
