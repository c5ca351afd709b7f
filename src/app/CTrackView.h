#pragma once

#include <QObject>
#include <QString>
#include <QTextBlockUserData>
#include <QUrl>

class QScrollBar;
class QTextBrowser;
class QTextDocument;

// What a status paragraph links to beyond its own text: its author's profile
// page and name. It is kept with the paragraph and goes when the paragraph goes.
class CStatusBlockData : public QTextBlockUserData
{
public:
    CStatusBlockData(const QString &profile, const QString &name) : profile(profile), name(name) {}

    const QString profile;
    const QString name;
};

// The reading side of one track view. A document keeps every distinct format
// it was ever given, and an anchor's target and tool tip are part of its
// format; so the anchors of a view carry one of two fixed addresses, and a
// click or a hover resolves them: a short link to its own text, the author's
// name to the paragraph's profile page and name. The view also keeps following
// its newest status whatever its size does, once its reader is at the bottom.
class CTrackView : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CTrackView)

public:
    // The address of the author's anchor and of every short link.
    static const QString authorAnchor;
    static const QString linkAnchor;

    // Becomes a child of the view and handles its links from now on.
    explicit CTrackView(QTextBrowser *view);

    struct Link
    {
        QUrl target;
        QString toolTip;
    };
    // The link of the character at a position of a track view's document; no
    // target where there is none.
    static Link linkAt(const QTextDocument *document, int position);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The document position of the character under a point of the viewport, or -1.
    int positionAt(const QPoint &point) const;
    void open(const QUrl &anchor);

    QTextBrowser *view;
    // Kept, not asked of the view: the filter still sees events while the
    // view is being destroyed.
    QWidget *viewport;
    QScrollBar *bar;
    // Where the last mouse release was, for the anchor that it clicks; -1 after a key.
    int clickPosition = -1;
    bool following = true;
};
