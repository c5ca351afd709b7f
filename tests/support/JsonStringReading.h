#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <optional>

// QJsonDocument's reading of text as the inside of one JSON string, where the
// text is one by the letter of JSON: its reader is lenient with an unknown
// escape ("\x" reads as "x"), which is not JSON. A lone surrogate half, which
// it keeps as it stands, reads as U+FFFD, as it must in any well-formed text.
inline std::optional<QString> jsonStringReading(const QByteArray &text)
{
    static const QByteArray simple("\"\\/bfnrtu");
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != '\\')
            continue;
        if (i + 1 >= text.size() || !simple.contains(text.at(i + 1)))
            return std::nullopt;
        ++i;
    }
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson("[\"" + text + "\"]", &error);
    if (error.error != QJsonParseError::NoError || !json.isArray() || json.array().size() != 1)
        return std::nullopt;
    QString value = json.array().at(0).toString();
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            value[i] = QChar(QChar::ReplacementCharacter);
    }
    return value;
}
