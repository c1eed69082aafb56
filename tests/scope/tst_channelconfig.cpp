/*
 * Checks one channel row as a widget: the names, texts and fonts it starts with, the style sheets
 * a colour gives it, and its behaviour when events arrive. Two small helpers watch from outside:
 * WheelCatcher is a parent that counts the wheel events passed up to it, and PaintCounter is an
 * event filter that counts paints per widget. Tests that depend on real painting or event delivery
 * show the row and wait for its window first.
 */
#include "channelconfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

namespace {
// Counts the wheel events that reach it from its children.
class WheelCatcher : public QWidget
{
public:
    int wheels = 0;

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        ++wheels;
        // Accepting ends the event's way up, so a turn is counted once.
        event->accept();
    }
};

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject
{
public:
    // Keyed by the watched object; one never painted is absent, and value() reads it as 0.
    QHash<QObject *, int> paints;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        // Returning false lets the event go on to the widget, which still paints itself.
        return false;
    }
};
} // namespace

class tst_ChannelConfig : public QObject
{
    Q_OBJECT

private slots:
    void newRowIsCheckedAndNamed();
    void colourStylesTheRow();
    void wheelOverClosedListGoesToParent();
    void longDataIsCutToFifteenCharacters();
    void newDataRepaintsTheFieldAlone();
};

void tst_ChannelConfig::newRowIsCheckedAndNamed()
{
    ChannelConfig row(QStringLiteral("CH2"), {QStringLiteral("Motor speed[1RPM]"), QStringLiteral("DI status")});
    QCOMPARE(row.objectName(), QStringLiteral("CH2"));
    QCOMPARE(row.channelCheckBox->text(), QStringLiteral("CH2"));
    // The check box, the colour button and the list share the channel's name with the row itself,
    // so the object name alone does not tell which of them is meant.
    QCOMPARE(row.channelCheckBox->objectName(), QStringLiteral("CH2"));
    QCOMPARE(row.colorButton->objectName(), QStringLiteral("CH2"));
    QCOMPARE(row.quantityCombo->objectName(), QStringLiteral("CH2"));
    QVERIFY(row.channelCheckBox->isChecked());
    QVERIFY(row.colorButton->text().isEmpty());
    QCOMPARE(row.quantityCombo->count(), 2);
    QCOMPARE(row.quantityCombo->currentIndex(), 0);
    QCOMPARE(row.quantityCombo->maxVisibleItems(), 50);
    QCOMPARE(row.dataEdit->text(), QStringLiteral("0"));
    QCOMPARE(row.typeEdit->text(), QStringLiteral("16bit"));
    QVERIFY(row.dataEdit->isReadOnly() && row.typeEdit->isReadOnly());
    QCOMPARE(row.dataEdit->font().family(), QStringLiteral("Tahoma"));
    QVERIFY(row.dataEdit->font().bold() && row.typeEdit->font().bold() && row.channelCheckBox->font().bold());
    QCOMPARE(row.groupBox->parentWidget(), &row);
}

void tst_ChannelConfig::colourStylesTheRow()
{
    ChannelConfig row(QStringLiteral("CH1"), {});
    row.setChannelColor(QStringLiteral("#55ff7f"));
    QCOMPARE(row.groupBox->styleSheet(),
             QStringLiteral("QComboBox QAbstractItemView{background-color:#55ff7f;min-width:250px}"));
    QCOMPARE(row.dataEdit->styleSheet(), QStringLiteral("background-color:#008080;color:#55ff7f;"));
    QCOMPARE(row.typeEdit->styleSheet(), row.dataEdit->styleSheet());
    QCOMPARE(row.colorButton->styleSheet(), QStringLiteral("background-color:#55ff7f"));
    // Equal minimum and maximum sizes keep a layout from stretching the button.
    QCOMPARE(row.colorButton->minimumSize(), QSize(20, 20));
    QCOMPARE(row.colorButton->maximumSize(), QSize(20, 20));
}

void tst_ChannelConfig::wheelOverClosedListGoesToParent()
{
    WheelCatcher parent;
    // The layout hands the row to the parent, which deletes it; the test must not delete it as
    // well.
    auto *row = new ChannelConfig(QStringLiteral("CH1"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    auto *layout = new QVBoxLayout(&parent);
    layout->addWidget(row);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent, 60000));
    // The middle entry is chosen because a wheel step in either direction would then change it. At
    // an end of the list a turn outwards would prove nothing.
    row->quantityCombo->setCurrentIndex(1);

    const QPoint centre = row->quantityCombo->rect().center();
    QWheelEvent wheel(centre, row->quantityCombo->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Only a wheel event from the window system travels on to the parents.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // sendEvent() would clear the flag again; notify() delivers the event as it is.
    qApp->notify(row->quantityCombo, &wheel);

    QCOMPARE(row->quantityCombo->currentIndex(), 1);
    // Exactly one: the closed list passed the turn on, and it was not delivered twice.
    QCOMPARE(parent.wheels, 1);
}

void tst_ChannelConfig::longDataIsCutToFifteenCharacters()
{
    ChannelConfig row(QStringLiteral("CH1"), {});
    // Twenty characters go in; the field keeps the first fifteen even for text set by the program.
    row.dataEdit->setText(QStringLiteral("12345678901234567890"));
    QCOMPARE(row.dataEdit->text(), QStringLiteral("123456789012345"));
}

void tst_ChannelConfig::newDataRepaintsTheFieldAlone()
{
    ChannelConfig row(QStringLiteral("CH1"), {QStringLiteral("Motor speed[1RPM]")});
    row.setChannelColor(QStringLiteral("#ff0000"));
    PaintCounter counter;
    row.groupBox->installEventFilter(&counter);
    row.dataEdit->installEventFilter(&counter);
    row.show();
    QVERIFY(QTest::qWaitForWindowActive(&row, 60000));
    // Whatever showing and activating left to paint is painted now.
    row.repaint();
    // Both counts must have risen already. Otherwise a filter that sees nothing would let the last
    // comparison pass.
    QVERIFY(counter.paints.value(row.groupBox) > 0 && counter.paints.value(row.dataEdit) > 0);
    const int groupPaints = counter.paints.value(row.groupBox);
    const int fieldPaints = counter.paints.value(row.dataEdit);

    row.dataEdit->setText(QStringLiteral("-1234.5"));
    // setText() asks for a repaint that comes later from the event loop, hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints.value(row.dataEdit) > fieldPaints, 30000);
    // A parent is painted before its children in one pass, so a repaint of the group box would
    // have been counted by now.
    QCOMPARE(counter.paints.value(row.groupBox), groupPaints);
}

QTEST_MAIN(tst_ChannelConfig)
#include "tst_channelconfig.moc"
