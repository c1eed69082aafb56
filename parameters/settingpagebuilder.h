#ifndef SETTINGPAGEBUILDER_H
#define SETTINGPAGEBUILDER_H

#include "digitcodedvalue.h"
#include "newcombox.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMargins>
#include <QPair>
#include <QStringList>
#include <QVector>

class ParameterSettingHelper;

// Builds one page into the detached frame. Selectors are connected by wire(), so each
// page shows by where it calls wire() whether loading its selectors runs the
// composition (wired, then set) or not (set, then wired). Indexes are always read from
// the value text the page started with.
class SettingPageBuilder
{
public:
    SettingPageBuilder(ParameterSettingHelper *dialog, QFrame *frame, QLineEdit *valueEdit, const QStringList &details,
                const QString &code, const QFont &dialogFont)
        : dialog(dialog), frame(frame), valueEdit(valueEdit), detailList(details), pageCode(code),
          pageFont(dialogFont), startText(valueEdit->text())
    {
    }

    // Detail text `index` (d<index>) and the texts from `first` to `last`; texts the list
    // does not hold are empty but keep their place.
    QString detail(int index) const;
    QStringList details(int first, int last) const { return detailRange(detailList, first, last); }
    static QStringList detailRange(const QStringList &details, int first, int last);
    int lastDetail() const { return detailList.size() - 1; }
    const QStringList &detailTexts() const { return detailList; }
    const QString &code() const { return pageCode; }
    const QString &text() const { return startText; }
    const QFont &dialogFont() const { return pageFont; }
    QLineEdit *value() const { return valueEdit; }

    void readOnly() { valueEdit->setReadOnly(true); }

    QBoxLayout *vertical() { return open(new QVBoxLayout(frame)); }
    QBoxLayout *horizontal() { return open(new QHBoxLayout(frame)); }

    // A selector of the items given, or of the digits "0" to "9" in the caption-only form.
    NewCombox *selector(const QString &name, const QString &caption, const QStringList &items)
    {
        return place(new NewCombox(caption, items), name);
    }
    NewCombox *digits(const QString &name, const QString &caption) { return place(new NewCombox(caption), name); }
    NewCombox *boldSelector(const QString &name, const QString &caption, const QStringList &items)
    {
        NewCombox *made = selector(name, caption, items);
        made->label->setFont(boldFont());
        return made;
    }

    QLabel *note(const QString &text)
    {
        auto *label = new QLabel(text);
        layouts.last()->addWidget(label);
        return label;
    }
    QLabel *boldNote(const QString &text)
    {
        QLabel *label = note(text);
        label->setFont(boldFont());
        return label;
    }
    void notes(const QStringList &texts)
    {
        for (const QString &text : texts)
            note(text);
    }
    void stretch() { layouts.last()->addStretch(); }

    void beginGroup(const QString &title, Qt::Orientation orientation)
    {
        auto *group = new QGroupBox(title);
        layouts.last()->addWidget(group);
        layouts.append(orientation == Qt::Vertical ? static_cast<QBoxLayout *>(new QVBoxLayout(group))
                                                   : new QHBoxLayout(group));
    }
    // A named widget of notes that the composition shows or hides.
    QWidget *beginContainer(const QString &name, const QMargins &margins)
    {
        auto *container = new QWidget;
        container->setObjectName(name);
        auto *column = new QVBoxLayout(container);
        column->setContentsMargins(margins);
        layouts.last()->addWidget(container);
        layouts.append(column);
        return container;
    }
    void beginColumn(const QMargins &margins)
    {
        auto *column = new QVBoxLayout;
        column->setContentsMargins(margins);
        layouts.last()->addLayout(column);
        layouts.append(column);
    }
    void end() { layouts.removeLast(); }

    // Connects every selector made so far and not yet connected.
    void wire();

    // Digit rule: nothing for an empty value text.
    void setDigits(const QVector<QPair<QString, DigitCodedValue::Field>> &fields)
    {
        if (!startText.isEmpty())
            setDigitsAlways(fields);
    }
    void setDigitsAlways(const QVector<QPair<QString, DigitCodedValue::Field>> &fields)
    {
        for (const auto &field : fields)
            combo(field.first)->setCurrentIndex(DigitCodedValue::decode(startText, field.second));
    }
    // Whole rule: the value text read as a decimal number, 0 when it is none.
    void setWhole(const QString &name) { combo(name)->setCurrentIndex(wholeValue()); }
    int wholeValue() const { return startText.toInt(); }

private:
    QBoxLayout *open(QBoxLayout *layout)
    {
        layouts.append(layout);
        return layout;
    }

    NewCombox *place(NewCombox *made, const QString &name)
    {
        made->combo->setObjectName(name);
        layouts.last()->addWidget(made);
        selectors.append(made);
        return made;
    }

    QComboBox *combo(const QString &name) const;

    static QFont boldFont();

    ParameterSettingHelper *dialog;
    QFrame *frame;
    QLineEdit *valueEdit;
    const QStringList &detailList;
    QString pageCode;
    QFont pageFont;
    QString startText;
    QVector<QBoxLayout *> layouts;
    QVector<NewCombox *> selectors;
    int wired = 0;
};


#endif // SETTINGPAGEBUILDER_H
