/*
 * Both helpers ignore a null widget. One empties a table by removing row 0 until no rows remain;
 * the other appends a vertically centred list item with a 116 by 25 size hint.
 */
#include "util/CWidgetUtil.h"

#include <QListWidget>
#include <QListWidgetItem>
#include <QSize>
#include <QTableWidget>

void CWidgetUtil::clearTable(QTableWidget *table) const
{
    if (!table)
        return;
    while (table->rowCount() > 0)
        table->removeRow(0);
}

void CWidgetUtil::addListItem(QListWidget *list, const QString &text) const
{
    if (!list)
        return;
    // The list owns the item.
    auto *item = new QListWidgetItem(list, QListWidgetItem::Type);
    item->setData(Qt::DisplayRole, text);
    item->setData(Qt::TextAlignmentRole, static_cast<int>(Qt::AlignVCenter));
    item->setData(Qt::SizeHintRole, QSize(116, 25));
}
