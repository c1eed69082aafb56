#ifndef TRIALRUNWIDGETS_H
#define TRIALRUNWIDGETS_H

#include "trialrun.h"

#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

// The trial-run window a fixture holds, with its widgets found as a user finds them: the
// tables by their rows, buttons and radio buttons by their texts.
struct TrialRunWidgets
{
    QPointer<TrialRun> window;

    QTableWidget *table(int rows) const
    {
        for (QTableWidget *t : window->findChildren<QTableWidget *>()) {
            if (t->rowCount() == rows)
                return t;
        }
        return nullptr;
    }
    QTableWidget *jogTable() const { return table(4); }
    QTableWidget *operationTable() const { return table(7); }

    QPushButton *button(const QString &text) const
    {
        for (QPushButton *b : window->findChildren<QPushButton *>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }

    // The buttons without text, in layout order: jog forward, jog rollback, position forward,
    // run/pause, position rollback.
    QPushButton *imageButton(int index) const
    {
        QList<QPushButton *> images;
        for (QPushButton *b : window->findChildren<QPushButton *>()) {
            if (b->text().isEmpty())
                images.append(b);
        }
        return images.at(index);
    }

    QRadioButton *radio(const QString &text) const
    {
        for (QRadioButton *r : window->findChildren<QRadioButton *>()) {
            if (r->text() == text)
                return r;
        }
        return nullptr;
    }
};

#endif // TRIALRUNWIDGETS_H
