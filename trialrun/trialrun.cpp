// The window's life: its answers handed to the session, the tables and the position filled
// from them, and the close that waits for the write-back.
#include "trialrun.h"

#include "linkflags.h"

#include "taskwindow.h"
#include "trialrunbuilders.h"
#include "trialrunframes.h"
#include "trialrunlook.h"
#include "trialrunsession.h"
#include "userdialogs.h"
#include "windownames.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTableWidget>

#include <algorithm>

namespace {
constexpr char WindowFont[] = "微软雅黑";
} // namespace

TrialRun::TrialRun(const TrialRunTimes &times)
    : times(times), session(new TrialRunSession(times, this)), contentWidget(new QWidget)
{
    setWindowTitle(tr("Trial Run"));
    connect(session, &TrialRunSession::frameReady, this, [this](const QByteArray &frame, quint64 ticket) {
        emit writeToSerialPort(frame, QLatin1String(WindowNames::TrialRun), ticket);
    });
    connect(session, &TrialRunSession::withdrawTicket, this, &TrialRun::withdrawTicket);
    connect(session, &TrialRunSession::servoSwitchedOff, this, &TrialRun::showServoSwitchedOff);
    // Queued: the box waits in its own loop, which must not run inside the press.
    connect(session, &TrialRunSession::moveNeedsServoOn, this, &TrialRun::tellMoveNeedsServoOn, Qt::QueuedConnection);
    connect(session, &TrialRunSession::refusedForCapture, this, &TrialRun::tellRefusedForCapture, Qt::QueuedConnection);
    connect(session, &TrialRunSession::linkBack, this, &TrialRun::enableServoOnWhenLinkIsBack);
    connect(session, &TrialRunSession::operationStepReadied, this, &TrialRun::enableMoves);
    connect(session, &TrialRunSession::jogAnswer, this, &TrialRun::handleJogValues);
    connect(session, &TrialRunSession::onceAnswer, this, &TrialRun::handleSingleOperationValues);
    connect(session, &TrialRunSession::continuousAnswer, this, &TrialRun::handleContinuousOperationValues);
    connect(session, &TrialRunSession::positionAnswer, this, &TrialRun::handleAbsolutePosition);
    connect(session, &TrialRunSession::continuousReadDrained, this, &TrialRun::writeSecondSection);
    connect(session, &TrialRunSession::writeBackEnded, this, &TrialRun::writeBackEnded);
    connect(session, &TrialRunSession::writeBackAbandoned, this, &TrialRun::writeBackAbandoned);
    // Queued: the box waits in its own loop, which must not run inside the link's notice.
    connect(session, &TrialRunSession::openingReadsFailed, this, &TrialRun::tellOpeningFailed, Qt::QueuedConnection);

    initUi();
    connect(session, &TrialRunSession::positionWaitingChanged, positionWaitNote, &QWidget::setVisible);
    // Switching the servo on needs a link that can confirm it.
    servoOnWaitsForLink = session->linkShownLost();
    servoOnButton->setEnabled(!servoOnWaitsForLink);

    setWidget(contentWidget);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    contentWidget->setMinimumSize(minContentWidth, minContentHeight);

    QFont windowFont = font();
    windowFont.setFamily(QString::fromUtf8(WindowFont));
    setFont(windowFont);
}

TrialRun::~TrialRun()
{
    // An editor still open commits its text while the base class tears the widgets down,
    // when this object is no longer a TrialRun to take the edit.
    jogTable->disconnect(this);
    operationTable->disconnect(this);
}

void TrialRun::changeEvent(QEvent *event)
{
    reportWindowState(this, event, [this](const QString &title) { emit windowStateChanged(title); });
    QScrollArea::changeEvent(event);
}

void TrialRun::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Below the smallest content size the content keeps that size and scrolls.
    const bool fits = width() >= minContentWidth && height() >= minContentHeight;
    setWidgetResizable(fits);
    if (!fits)
        contentWidget->resize(std::max(width(), minContentWidth), std::max(height(), minContentHeight));
}

// Answers, opening and closing ------------------------------------------------------------

void TrialRun::handleTrialRun(QByteArray b)
{
    session->handleTrialRun(b);
}

void TrialRun::requestDropped(QByteArray frame)
{
    session->requestDropped(frame);
}

void TrialRun::linkStateChanged(bool online)
{
    session->linkReported(online);
}

void TrialRun::motionCommandVoid(quint64 ticket)
{
    session->motionVoid(ticket);
}

// A note, not a box: it says what the drive did, and goes once the drive has the stop.
void TrialRun::motionStopLate(quint64 ticket)
{
    Q_UNUSED(ticket)
    const QString text = linkOnRs485 ? tr("The stop has not reached the drive yet: the capture's stream holds the RS-485 line. "
                                          "Switch the drive off if the motor must stop now.")
                                     : tr("The stop has not reached the drive yet: the drive does not answer over USB. Switch "
                                          "the drive off if the motor must stop now.");
    stopLateNote->setText(text);
    stopLateNote->setToolTip(text);
}

void TrialRun::motionStopReached(quint64 ticket)
{
    Q_UNUSED(ticket)
    stopLateNote->clear();
    stopLateNote->setToolTip(QString());
}

void TrialRun::saveInitValue()
{
    session->saveInitValue();
}

void TrialRun::initWrite()
{
    session->initWrite();
}

void TrialRun::readJogValues()
{
    session->readJogValues();
}

void TrialRun::closeEvent(QCloseEvent *event)
{
    switch (session->closeRequested()) {
    case TrialRunSession::CloseDecision::CloseNow:
        event->accept();
        break;
    case TrialRunSession::CloseDecision::CloseUnrestored:
        reportWriteBackFailure();
        event->accept();
        break;
    case TrialRunSession::CloseDecision::AwaitWriteBack:
        // Nothing the user does is sent from now on, so nothing may look as if it were.
        contentWidget->setEnabled(false);
        event->ignore();
        break;
    }
}

void TrialRun::writeBackEnded(const QStringList &refusedCodes)
{
    emit closeTrialRunWindow();
    // A value the trial run never handed over is still the drive's own.
    if (!refusedCodes.isEmpty() && session->trialSettingsHandedOver()) {
        const QString text = tr("Some parameters could not be restored: %1").arg(refusedCodes.join(QStringLiteral(", ")));
        UserDialogs::show(UserDialogs::okBox(QMessageBox::Critical, nullptr, tr("失败"), text));
    }
    close();
}

void TrialRun::writeBackAbandoned()
{
    if (session->trialSettingsHandedOver())
        reportWriteBackFailure();
    else
        emit closeTrialRunWindow();
    close();
}

void TrialRun::tellOpeningFailed()
{
    // Without the drive's settings saved a trial run could not be undone.
    contentWidget->setEnabled(false);
    UserDialogs::show(UserDialogs::okBox(QMessageBox::Warning, this, tr("Trial Run"),
                                         tr("The drive's settings could not be read, so the trial run cannot start.")));
}

void TrialRun::reportWriteBackFailure()
{
    emit closeTrialRunWindow();
    UserDialogs::show(UserDialogs::okBox(QMessageBox::Critical, nullptr, tr("失败"), tr("初始参数回写失败！")));
}

void TrialRun::handleJogValues(quint16 reg, const QByteArray &answer)
{
    const std::optional<JogCell> cell = jogCellFromReply(reg, answer);
    if (!cell)
        return;
    showDriveValue(jogTable, cell->row, cell->text);
}
