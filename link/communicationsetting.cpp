/*
 * Builds the port dialog, fills its port list and reports the user's choice through the
 * setPortName signal. The list is read once during construction and again on each press of the
 * detect button. Ok emits the chosen entry with its rate and closes; Cancel only closes. The
 * dialog centres itself when it is sized and then keeps that size.
 */
#include "communicationsetting.h"

#include "linkflags.h"
#include "portlist.h"
#include "serialport.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int MinimumSide = 300;
const char MakerName[] = "Tarravex";

// The rate entries as shown, and the rate each stands for: the link gets the value, so
// nothing parses the text. "USB" stands for the link's USB rate.
struct RateEntry
{
    const char *text;
    int baud;
};
const RateEntry RateEntries[] = {
    {"USB", SerialPort::UsbRate}, {"9600(485)", 9600},   {"19200(485)", 19200},
    {"38400(485)", 38400},        {"57600(485)", 57600}, {"115200(485)", 115200},
};

QHBoxLayout *row(QWidget *label, QWidget *field)
{
    auto *layout = new QHBoxLayout;
    layout->addWidget(label);
    // A null field leaves the label alone in the row. The widgets get their parent once the row is
    // added to a layout installed on a widget, which then owns them.
    if (field)
        layout->addWidget(field);
    layout->addStretch();
    return layout;
}

} // namespace

// CustomizeWindowHint: the frame gets exactly these hints (title and close), so the
// window manager is told there is nothing to minimize or maximize.
CommunicationSetting::CommunicationSetting(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      portCombo(new QComboBox),
      baudCombo(new QComboBox)
{
    setWindowTitle(QStringLiteral("Tarravex_Soft Setting"));
    setMinimumSize(MinimumSide, MinimumSide);
    portCombo->setObjectName(QStringLiteral("portComboBox"));
    baudCombo->setObjectName(QStringLiteral("baudComboBox"));

    auto *deviceCombo = new QComboBox;
    deviceCombo->setObjectName(QStringLiteral("deviceComboBox"));
    deviceCombo->addItem(QStringLiteral("HZ270"));
    for (const RateEntry &rate : RateEntries)
        baudCombo->addItem(QString::fromLatin1(rate.text), rate.baud);

    auto *detectButton = new QPushButton(tr("Start Auto Detect"));
    connect(detectButton, &QPushButton::clicked, this, &CommunicationSetting::detecDeviceSlt);

    auto *detectBox = new QGroupBox(tr("Auto Detect"));
    auto *detectLayout = new QVBoxLayout(detectBox);
    detectLayout->addLayout(row(new QLabel(tr("Port :")), portCombo));
    detectLayout->addLayout(row(new QLabel(tr("BaudRate :")), baudCombo));
    detectLayout->addWidget(detectButton);

    auto *cancelButton = new QPushButton(tr("Cancel"));
    auto *okButton = new QPushButton(tr("Ok"));
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
    connect(okButton, &QPushButton::clicked, this, &CommunicationSetting::getPortSlt);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cancelButton);
    buttons->addWidget(okButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row(new QLabel(tr("Select Device :")), deviceCombo));
    layout->addWidget(detectBox);
    layout->addLayout(buttons);

    // Runs last, since it fills portCombo, so the dialog opens with the ports already listed.
    detecDeviceSlt();
}

void CommunicationSetting::detecDeviceSlt()
{
    // Clearing first keeps a repeated detection from listing ports twice; it also drops the user's
    // earlier selection.
    portCombo->clear();
    QStringList entries;
    const QList<PortEntry> ports = listSerialPorts();
    for (const PortEntry &port : ports) {
        const QString entry = port.description + QStringLiteral(" (") + port.portName + QLatin1Char(')');
        // Matching ports go to the front, and a filled combo box selects its first entry, so one
        // of them is preselected. Several matches end up reversed: A, M1, B, M2 becomes M2, M1, A,
        // B.
        if (port.description.contains(QLatin1String(MakerName)))
            entries.prepend(entry);
        else
            entries.append(entry);
    }
    portCombo->addItems(entries);
}

void CommunicationSetting::getPortSlt()
{
    // This is the whole entry, description and bracketed port name together, so a receiver of
    // setPortName has to extract the port name itself.
    const QString port = portCombo->currentText();
    const int baud = baudCombo->currentData().toInt();
    // With no port listed the text is empty: the dialog closes without a signal and linkFailed
    // keeps its value.
    if (!port.isEmpty()) {
        // Cleared before the signal, so that a directly connected slot which sets it again is not
        // overwritten.
        linkFailed = false;
        emit setPortName(port, baud);
    }
    close();
}

void CommunicationSetting::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move(screen.width() / 2 - width() / 2, screen.height() / 2 - height() / 2);
    // Fixing the size already reached makes it both minimum and maximum, so the user can't resize
    // the dialog afterwards.
    setFixedSize(size());
}
