/*
 * Builds the widgets of one channel and keeps the quantity list readable and deaf to the wheel.
 * The constructor gives the frame, check box, swatch button and list the same object name, by
 * which ChannelRows finds the row a signal came from. The list is fitted to its current text at
 * construction, on each change of selection and, through eventFilter(), when its font or style
 * changes.
 */
#include "channelconfig.h"

#include "comboroom.h"
#include "valuefield.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int DataFieldMaxLength = 15;
constexpr int ComboMaxVisibleItems = 50;
constexpr int SwatchSize = 20;
} // namespace

ChannelConfig::ChannelConfig(QString name, QStringList items)
    : QFrame(nullptr)
{
    QFont font(QStringLiteral("Tahoma"), 10);

    auto *topLine = new QHBoxLayout;
    channelCheckBox = new QCheckBox(name);
    QFont boldFont = font;
    boldFont.setWeight(QFont::Bold);
    channelCheckBox->setFont(boldFont);
    channelCheckBox->setObjectName(name);
    // Four stretches end up before the check box, two between it and the swatch and three after
    // the swatch; they share the spare width.
    topLine->addStretch(0);
    channelCheckBox->setChecked(true);
    colorButton = new QPushButton;
    for (int i = 0; i < 3; ++i)
        topLine->addStretch(0);
    topLine->addWidget(channelCheckBox);
    topLine->addStretch(0);
    topLine->addStretch(0);
    topLine->addWidget(colorButton);
    for (int i = 0; i < 3; ++i)
        topLine->addStretch(0);

    auto *dataLine = new QHBoxLayout;
    dataEdit = new ValueField;
    dataEdit->setMaxLength(DataFieldMaxLength);
    dataEdit->setReadOnly(true);
    dataEdit->setText(QStringLiteral("0"));
    dataEdit->setFont(boldFont);
    dataEdit->setAlignment(Qt::AlignRight);
    dataLine->addWidget(new QLabel(tr("Data:")));
    dataLine->addWidget(dataEdit);

    auto *typeLine = new QHBoxLayout;
    typeEdit = new QLineEdit;
    typeEdit->setReadOnly(true);
    typeEdit->setText(QStringLiteral("16bit"));
    typeEdit->setFont(boldFont);
    typeEdit->setAlignment(Qt::AlignRight);
    typeLine->addWidget(new QLabel(tr("Type:")));
    typeLine->addWidget(typeEdit);

    groupBox = new QGroupBox;
    quantityCombo = new QComboBox;
    quantityCombo->setMaxVisibleItems(ComboMaxVisibleItems);
    quantityCombo->addItems(items);
    quantityCombo->setObjectName(name);
    // Keeps the longest entry from dictating the width, so the list can shrink with its frame.
    quantityCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    auto *column = new QVBoxLayout;
    column->addLayout(topLine);
    column->addWidget(quantityCombo);
    column->addLayout(dataLine);
    column->addLayout(typeLine);
    // The widgets were made without a parent: this hands those in the column to the group box, and
    // adding the group box to the row hands it to this frame, which deletes them all.
    groupBox->setLayout(column);

    auto *row = new QHBoxLayout(this);
    row->addWidget(groupBox, 1);

    setObjectName(name);
    colorButton->setObjectName(name);
    quantityCombo->installEventFilter(this);
    // However narrow the channel frames get, the chosen quantity stays readable.
    connect(quantityCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { fitComboToCurrentItem(quantityCombo); });
    // The first selection was made by addItems(), before the connection above existed, so it needs
    // its own fit.
    fitComboToCurrentItem(quantityCombo);
}

void ChannelConfig::setChannelColor(const QString &color)
{
    // The colour goes into the style text unchanged, so it must be in a form style sheets accept,
    // such as "#ff0000". The opened list keeps at least 250 pixels even when the closed one is
    // narrower.
    groupBox->setStyleSheet(QStringLiteral("QComboBox QAbstractItemView{background-color:%1;min-width:250px}").arg(color));
    const QString fieldStyle = QStringLiteral("background-color:#008080;color:%1;").arg(color);
    dataEdit->setStyleSheet(fieldStyle);
    typeEdit->setStyleSheet(fieldStyle);
    colorButton->setStyleSheet(QStringLiteral("background-color:%1").arg(color));
    colorButton->setFixedSize(SwatchSize, SwatchSize);
}

// The wheel over a closed list would change the quantity under the pointer while the user
// only meant to scroll the window: leave it unaccepted so it goes on to the parents.
bool ChannelConfig::eventFilter(QObject *watched, QEvent *event)
{
    // Such a change alters the text's width without changing the index, so no selection signal
    // comes. The event is not consumed and still reaches the list.
    if (watched == quantityCombo && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        fitComboToCurrentItem(quantityCombo);
    if (event->type() == QEvent::Wheel) {
        event->ignore();
        // Returning true keeps the wheel from the list; together with ignore() it lets the event
        // travel on to the parent.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
