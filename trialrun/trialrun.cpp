// The window's life and its request engine: the opening reads and restore frames, the
// trial-run configuration, the jog read, and the write-back on close.
#include "trialrun.h"

#include "linkflags.h"
#include "taskwindow.h"
#include "trialrunengine.h"
#include "trialrunframes.h"
#include "trialrunlook.h"
#include "trialrunmessages.h"

#include <QCloseEvent>
#include <QScrollBar>
#include <QStringList>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

namespace {
constexpr char WindowName[] = "Trial Run";
constexpr char WindowFont[] = "微软雅黑";
} // namespace

TrialRun::TrialRun(const TrialRunTimes &times)
    : times(times), engine(new TrialRunEngine(times.inputRestoreGapMs, this)), contentWidget(new QWidget)
{
    setWindowTitle(tr("Trial Run"));
    connect(engine, &TrialRunEngine::frameReady, this,
            [this](const QByteArray &frame) { emit writeToSerialPort(frame, QLatin1String(WindowName)); });
    connect(engine, &TrialRunEngine::answerForDecoder, this, &TrialRun::decodeAnswer);
    connect(engine, &TrialRunEngine::queueDrained, this, &TrialRun::queueDrained);
    connect(engine, &TrialRunEngine::queuedFrameRefused, this, [this](int mode, quint16 reg) {
        if (mode == RequestMode::WritingBack)
            refusedRestores.append(reg);
    });

    initUi();

    saveInitTimer = new QTimer(this);
    connect(saveInitTimer, &QTimer::timeout, this, &TrialRun::saveInitValue);
    saveInitTimer->start(times.linkCheckMs);

    setWidget(contentWidget);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    contentWidget->setMinimumSize(minContentWidth, minContentHeight);

    closeTimer = new QTimer(this);
    closeTimer->setInterval(times.closeTimeoutMs);
    // The write-back gets its whole time: a coarse timer may fire up to 5 % early.
    closeTimer->setTimerType(Qt::PreciseTimer);
    connect(closeTimer, &QTimer::timeout, this, &TrialRun::onWriteBackTimeout);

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

// Request engine -------------------------------------------------------------------------

void TrialRun::sendQueuedFrame()
{
    engine->sendQueuedFrame();
}

void TrialRun::queueFrame(const QByteArray &frame)
{
    engine->enqueue(frame, requestMode);
}

void TrialRun::queueFrames(int mode, const QList<QByteArray> &frames)
{
    requestMode = mode;
    for (const QByteArray &frame : frames)
        queueFrame(frame);
    sendQueuedFrame();
}

void TrialRun::sendFrameDirectly(const QByteArray &frame)
{
    engine->sendDirect(frame);
}

void TrialRun::handleTrialRun(QByteArray b)
{
    engine->handleAnswer(b);
}

void TrialRun::decodeAnswer(int decoder, quint16 reg, const QByteArray &answer)
{
    switch (decoder) {
    case RequestMode::SavingValues:
        saveInitReply(reg, answer);
        break;
    case RequestMode::JogRead:
        handleJogValues(reg, answer);
        break;
    case RequestMode::OnceRead:
        handleSingleOperationValues(reg, answer);
        break;
    case RequestMode::ContinuousRead:
        handleContinuousOperationValues(reg, answer);
        break;
    case RequestMode::PositionPoll:
        // The chain of polls goes on for as long as the servo is on, whatever else was done.
        if (positionPolling) {
            handleAbsolutePosition(answer);
            sendPositionPoll();
        }
        break;
    default:
        break;
    }
}

void TrialRun::queueDrained(int mode)
{
    switch (mode) {
    case RequestMode::SavingValues:
        initWrite();
        break;
    case RequestMode::InitialWrites:
        if (requestMode == RequestMode::InitialWrites)
            requestMode = RequestMode::Idle;
        QTimer::singleShot(times.jogReadDelayMs, this, [this] {
            // A write-back begun in the meantime keeps the queue to itself.
            if (requestMode != RequestMode::WritingBack)
                readJogValues();
        });
        break;
    case RequestMode::JogRead:
        if (requestMode == RequestMode::JogRead)
            requestMode = RequestMode::Idle;
        break;
    case RequestMode::OnceRead:
        if (requestMode == RequestMode::OnceRead)
            requestMode = RequestMode::Idle;
        break;
    case RequestMode::ContinuousRead:
        if (requestMode == RequestMode::ContinuousRead)
            requestMode = RequestMode::Idle;
        if (requestMode != RequestMode::WritingBack)
            writeSecondSection();
        break;
    case RequestMode::WritingBack:
        finishWriteBack();
        break;
    default:
        break;
    }
}

// Saving and restoring --------------------------------------------------------------------

void TrialRun::saveInitValue()
{
    if (!linkOpen)
        return;
    saveInitTimer->stop();
    queueFrames(RequestMode::SavingValues, openingReadFrames());
}

void TrialRun::saveInitReply(quint16 reg, const QByteArray &answer)
{
    if (reg == TrialRunRegister::WaitTime) {
        if (const std::optional<int> saved = waitTimeFromReply(answer))
            waitTime = *saved;
    }
    const QByteArray frame = restoreFrame(reg, answer);
    if (!frame.isEmpty())
        writeBackFrames.append(frame);
}

void TrialRun::initWrite()
{
    engine->clearQueue();
    queueFrames(RequestMode::InitialWrites, initialWriteFrames());
}

void TrialRun::closeEvent(QCloseEvent *event)
{
    if (!linkOpen) {
        saveInitTimer->stop();
        event->accept();
        return;
    }
    if (closeAllowed) {
        event->accept();
        return;
    }
    engine->clearQueue();
    requestMode = RequestMode::WritingBack;
    refusedRestores.clear();
    for (const QByteArray &frame : qAsConst(writeBackFrames))
        queueFrame(frame);
    if (engine->queueIsEmpty()) {
        saveInitTimer->stop();
        event->accept();
        return;
    }
    // Every write-back is bounded, whatever the queue held: a drive that falls silent must
    // end in the failure message, not in a window that never closes. A write-back started
    // again keeps the bound of the first.
    if (!closeTimer->isActive())
        closeTimer->start();
    event->ignore();
    sendQueuedFrame();
}

void TrialRun::finishWriteBack()
{
    closeTimer->stop();
    emit closeTrialRunWindow();
    closeAllowed = true;
    if (!refusedRestores.isEmpty()) {
        QStringList codes;
        for (const quint16 reg : qAsConst(refusedRestores))
            codes.append(parameterCodeOf(reg));
        TrialRunMessages::show({QMessageBox::Critical, tr("失败"),
                                tr("Some parameters could not be restored: %1").arg(codes.join(QStringLiteral(", ")))});
    }
    close();
}

void TrialRun::onWriteBackTimeout()
{
    if (engine->queueIsEmpty())
        return;
    closeTimer->stop();
    // What is left of the write-back is given up, not sent behind the user's back.
    engine->clearQueue();
    emit closeTrialRunWindow();
    closeAllowed = true;
    TrialRunMessages::show({QMessageBox::Critical, tr("失败"), tr("初始参数回写失败！")});
    close();
}

// Jog values --------------------------------------------------------------------------------

void TrialRun::readJogValues()
{
    engine->clearQueue();
    queueFrames(RequestMode::JogRead, jogReadFrames());
}

void TrialRun::handleJogValues(quint16 reg, const QByteArray &answer)
{
    const std::optional<JogCell> cell = jogCellFromReply(reg, answer);
    if (!cell)
        return;
    fillingFromDrive = true;
    if (QTableWidgetItem *item = jogTable->item(cell->row, TrialRunLook::ValueColumn))
        item->setText(cell->text);
    fillingFromDrive = false;
}
