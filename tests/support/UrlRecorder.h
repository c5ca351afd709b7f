#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Receives the links that the code under test hands to the desktop; install it
// with QDesktopServices::setUrlHandler(scheme, &recorder, "open").
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls.append(url); }
};
