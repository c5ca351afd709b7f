#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <random>

// Status lines in the streaming service's wire form: one compact JSON object
// per line, "\/" for every slash, \u escapes (lower-case hex) for everything
// beyond ASCII and for < and >, the text carrying &amp; &lt; &gt;, and CRLF at
// the end. Builds single statuses from given fields, and generates a varied,
// reproducible stream of them for the stand-in service.
class StatusFactory
{
public:
    struct Fields
    {
        QString text;
        QString name;
        QString screenName;
        // Empty: the current time.
        QString createdAt;
        // Empty: an image address made from the screen name.
        QString profileImageUrl;
        QString location;
        // Empty: null, as for most users.
        QString description;
        // When set, put into the line as it stands instead of the escaped
        // text, for wire forms that the service's escaping would not produce.
        QByteArray rawText;
        // 0: an id made from the text.
        quint64 id = 0;
    };

    static QByteArray statusLine(const Fields &fields);
    static QByteArray statusLine(const QString &text, const QString &name, const QString &screenName,
                                 const QString &createdAt);

    // A string value as the service writes it, without the enclosing quotes.
    static QByteArray jsonEscape(const QString &value);
    // The created_at form of a time: Wed Aug 27 13:08:45 +0000 2008.
    static QString createdAt(const QDateTime &time);

    // A generator of statuses that each mention one or more of the tracks,
    // exactly as written (the views match them case-sensitively).
    explicit StatusFactory(const QStringList &tracks, quint32 seed = 1);

    // Without a start time the statuses carry the current time; with one,
    // each status follows the one before by a few seconds, so the whole
    // stream depends on the seed alone.
    void setStartTime(const QDateTime &time);

    QByteArray next();
    QList<QByteArray> next(int count);

private:
    quint32 pick(quint32 bound);
    QString shortLink();

    QStringList tracks;
    std::mt19937 random;
    QDateTime clock;
    quint64 nextId = 0;
};
