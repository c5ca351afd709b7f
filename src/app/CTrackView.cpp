/*
 * Resolves clicks, key activation and tool tips on a track view's anchors, and keeps the view at
 * the bottom while its reader is there. The event filter records where the mouse was released on
 * the viewport, or clears that on a key press. The browser's anchorClicked signal then reaches
 * open, which resolves the anchor at that position through linkAt and opens the result with the
 * desktop's handler.
 */
#include "app/CTrackView.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolTip>

const QString CTrackView::authorAnchor = QStringLiteral("tressoly:author");
const QString CTrackView::linkAnchor = QStringLiteral("tressoly:link");

CTrackView::CTrackView(QTextBrowser *view)
    : QObject(view), view(view), viewport(view->viewport()), bar(view->verticalScrollBar())
{
    // Without this the browser would follow the fixed anchor addresses itself; open resolves them
    // instead.
    view->setOpenLinks(false);
    connect(view, &QTextBrowser::anchorClicked, this, &CTrackView::open);
    view->installEventFilter(this);
    viewport->installEventFilter(this);

    // The range changes with every status and every resize; a reader at the
    // bottom stays there through both.
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) { following = value >= bar->maximum(); });
    // When a status raises the maximum from 400 to 460, a follower is moved to 460 and so keeps
    // following.
    connect(bar, &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (following)
            bar->setValue(maximum);
    });
}

CTrackView::Link CTrackView::linkAt(const QTextDocument *document, int position)
{
    if (!document || position < 0)
        return {};
    const QTextBlock block = document->findBlock(position);
    // An anchor's text may stand in several fragments of the same format.
    QString anchor;
    QString text;
    bool found = false;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        const QString href = format.isAnchor() ? format.anchorHref() : QString();
        if (href.isEmpty() || href != anchor) {
            // The run holding the position is complete once the href changes, so the walk stops
            // there; otherwise a new run starts.
            if (found)
                break;
            anchor = href;
            text.clear();
        }
        text += fragment.text();
        found = found || fragment.contains(position);
    }
    // A position in plain text, or in no fragment of the block, gives an empty Link.
    if (!found || anchor.isEmpty())
        return {};
    if (anchor == linkAnchor)
        return {QUrl(text), QString()};
    if (anchor == authorAnchor) {
        // The author's anchor resolves only through the paragraph's CStatusBlockData; a block
        // without it gives no target.
        if (const auto *data = dynamic_cast<const CStatusBlockData *>(block.userData()))
            return {QUrl(data->profile), data->name};
        return {};
    }
    // Any other href is opened as it stands.
    return {QUrl(anchor), QString()};
}

int CTrackView::positionAt(const QPoint &point) const
{
    // Viewport coordinates plus both scroll offsets give document coordinates; ExactHit returns -1
    // away from any text.
    const QPointF inDocument(point.x() + view->horizontalScrollBar()->value(), point.y() + bar->value());
    return view->document()->documentLayout()->hitTest(inDocument, Qt::ExactHit);
}

void CTrackView::open(const QUrl &)
{
    // A click names the anchor under the mouse; a key, the one the cursor selects.
    const int position = clickPosition >= 0 ? clickPosition : view->textCursor().selectionStart();
    // The click position is used once, so a later activation by key falls back to the cursor's
    // selection.
    clickPosition = -1;
    const Link link = linkAt(view->document(), position);
    if (!link.target.isEmpty())
        QDesktopServices::openUrl(link.target);
}

bool CTrackView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view && event->type() == QEvent::KeyPress) {
        // Clearing here makes an Enter on a selected anchor open the cursor's anchor, not one
        // clicked earlier.
        clickPosition = -1;
    } else if (watched == viewport) {
        if (event->type() == QEvent::MouseButtonRelease) {
            clickPosition = positionAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        } else if (event->type() == QEvent::ToolTip) {
            auto *help = static_cast<QHelpEvent *>(event);
            const Link link = linkAt(view->document(), positionAt(help->pos()));
            if (!link.toolTip.isEmpty()) {
                // A name is the author's text, never markup.
                QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(link.toolTip), viewport);
                // Returning true keeps the default tool tip from showing; without a name the event
                // goes on as usual.
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
