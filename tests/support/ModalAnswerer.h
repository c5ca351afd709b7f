#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>

// Answers the modal message boxes that the code under test opens with exec(),
// and records what each box showed. While it lives it looks for an open box at
// every turn of the event loop, so a nested exec() is answered from within.
class ModalAnswerer : public QObject
{
    Q_OBJECT
public:
    struct Seen
    {
        QString title;
        QString text;
        QString informativeText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool hasWindowIcon = false;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };

    explicit ModalAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok, QObject *parent = nullptr);

    // Answers for the following boxes, in order; once used up, the default answer.
    void queueAnswers(const QList<QMessageBox::StandardButton> &answers);
    void setAnswer(QMessageBox::StandardButton answer);

    QList<Seen> seen;

private:
    void poll();

    QTimer timer;
    QMessageBox::StandardButton answer;
    QList<QMessageBox::StandardButton> queued;
};
