/*
 * A zero-interval timer calls poll on each turn of the event loop. poll takes the active modal
 * message box, marks it so it is handled only once, records what it shows in seen, and answers it
 * with the next queued button or the default one.
 */
#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

ModalAnswerer::ModalAnswerer(QMessageBox::StandardButton answer, QObject *parent)
    : QObject(parent), answer(answer)
{
    timer.setInterval(0);
    connect(&timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    timer.start();
}

void ModalAnswerer::queueAnswers(const QList<QMessageBox::StandardButton> &answers)
{
    queued = answers;
}

void ModalAnswerer::setAnswer(QMessageBox::StandardButton newAnswer)
{
    answer = newAnswer;
}

void ModalAnswerer::poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("answeredByTest").toBool())
        return;
    // A box that is still active on a later poll is neither recorded nor answered a second time.
    box->setProperty("answeredByTest", true);

    Seen s;
    s.title = box->windowTitle();
    s.text = box->text();
    s.informativeText = box->informativeText();
    s.icon = box->icon();
    s.hasWindowIcon = !box->windowIcon().isNull();
    s.buttons = box->standardButtons();
    if (auto *def = box->defaultButton())
        s.defaultButton = box->standardButton(def);
    seen.append(s);

    const QMessageBox::StandardButton pick = queued.isEmpty() ? answer : queued.takeFirst();
    // If the box has no button for the pick, done() still ends exec(), which then returns the
    // pick's value.
    if (QAbstractButton *button = box->button(pick))
        button->click();
    else
        box->done(pick);
}
