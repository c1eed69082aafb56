#ifndef SCOPE_H
#define SCOPE_H

#include "capturesession.h"
#include "channelbudget.h"
#include "channelrows.h"
#include "scopecolors.h"
#include "scopeform.h"
#include "scopepanels.h"
#include "scopestream.h"
#include "scopetimes.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class ChannelConfig;
class Plotter;
class QAction;
class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolBar;
class QVBoxLayout;
class ReadPlotData;
class RecordFolderClaim;

// The "Scope" task window: four channels of the drive's function-0x14 stream, drawn by the
// trace widget, with its tool bar, display properties and stop condition.
class Scope : public QScrollArea
{
    Q_OBJECT

public:
    explicit Scope(QWidget *parent = nullptr);
    ~Scope() override;

    static constexpr int MinimumContentWidth = 800;
    static constexpr int MinimumContentHeight = 646;

    // True when any value meets the condition; false for another operation or no values.
    static bool checkStopCondition(QString operation, double level, QVector<double> values);
    // Makes the record folder, empties it but for the open record files, and opens a new
    // file for every channel whose file is closed, named after the current minute.
    void createChannelFiles();
    // Header lines and the configuration frame for the map; an empty map sends the empty frame.
    void sendScopeConfig(const QList<QMap<int, QString>> &map);
    // The time the record file names carry; tests hand a fixed one.
    void setClock(std::function<QDateTime()> newClock);
    void setTimes(const ScopeTimes &newTimes);

    // The capture the window shows and drives; the members below that name its parts refer
    // into it.
    CaptureSession capture;
    // The columns and side panels; the layout and panel members below refer into it.
    ScopePanels panels;
    // The tool bar's actions and the property groups; the members below that name their
    // widgets refer into them.
    ScopeToolBarActions actions;
    PropertiesGroup properties;
    FineTuningGroup fineTuning;
    StopConditionGroup condition;

    // The window's parts, read by its tests as by the window itself.
    Plotter *plotter = nullptr;
    QWidget *contentWidget = nullptr;
    QFile (&channelFiles)[4] = capture.channelFiles;
    QTimer *stopTimer = nullptr;
    QString &scopeFolder = capture.scopeFolder;
    QList<QStringList> quantityRecords;
    bool scopeStopped = true;
    QList<QCheckBox *> &fineTuningBoxes = fineTuning.boxes;
    QStringList doubleCodes;
    QFrame *&bottomFrame = panels.bottomFrame;
    QLineEdit *&stopValueEdit = condition.stopValue;
    QLineEdit *&durationEdit = condition.duration;
    QList<QRadioButton *> &conditionButtons = condition.conditionButtons;
    QCheckBox *&stopConditionCheck = condition.enable;
    QList<ChannelConfig *> channelConfigs;
    QList<QMap<int, QString>> &channelMap = capture.channelMap;
    // The colours the window shows and keeps; the four members below refer into it.
    ScopeColors colors;
    QString &color1 = colors.channels[0];
    QString &color2 = colors.channels[1];
    QString &color3 = colors.channels[2];
    QString &color4 = colors.channels[3];
    int &captureMode = capture.captureMode;
    QCheckBox *&keepMaxMinCheck = properties.keepMaxMin;
    bool xMeasurementOff = true;
    bool yMeasurementOff = true;

    QToolBar *toolBar = nullptr;
    QAction *&runAction = actions.run;
    // Above the trace, each shown while its reason stands: why the link ended the capture,
    // and that a stop of the motor has not reached the drive.
    QLabel *captureEndedNote = nullptr;
    QLabel *motionStopNote = nullptr;

    QMap<QString, QString> &stopCondition = capture.stopCondition;
    bool &decimalsPending = capture.decimalsPending;
    uint (&channelDecimals)[4] = capture.channelDecimals;
    // The reader of a record file while it runs; it deletes itself when its thread ends.
    QPointer<ReadPlotData> reader;

signals:
    void sendPlotterDataSignal(QVector<double> ch1, QVector<double> ch2, QVector<double> ch3, QVector<double> ch4);
    void writeToSerialPort(QByteArray data, QString windowName = QString());
    void scopeRuning(bool isRuning);
    void windowStateChanged(QString windowTitle);
    void sendScopeIsStopSignal(bool stopped);

public slots:
    void tuningCheckBoxToggled(bool on);
    void comboxCurrentIndexChanged(int index);
    void hidePlot(bool on);
    void setNewColor();
    void getNewColor(QColor color);
    void setStopCondition(bool checked);
    void radioButtonClicked();
    void saveWaveSlot();
    void saveWaveData();
    void stopReceiveSlot();
    void clearSreenSlot();
    void readDataSlot();
    void openFailed();
    void openScopeFileFailed();
    void readFilePlot(QVector<double> values);
    void readFinishSlot();
    void getPnValue(QString code);
    void hideBottomFrame();
    void hideRightFrame();
    void showGridSlt();
    void zoomInSlt(bool);
    void zoomOutSlt(bool);
    void displayAllActSlot();
    void displayAllAutoAdjustActSlot();
    void moveLeftSlt();
    void moveRigthSlt();
    void moveUpSlt();
    void moveDownSlt();
    void individualCoordonateSlt();
    void sameCoordonateSlt();
    void autoScaleSlt(bool on);
    void enableTuning(bool on);
    void setScopeBackColor();
    void xAxisMeasurement();
    void yAxisMeasurement();
    void runActSlot();
    // Stops a running capture; does nothing while the scope is stopped.
    void stopRunning();
    // The link ended the capture so that a command stopping the motor could reach the drive.
    void linkEndedCapture();
    // A command that stops the motor has not reached the drive within its bound...
    void motionStopLate();
    // ...and it has reached the drive since.
    void motionStopReached();
    void FFTActSlot();
    void handleParameterScope(QByteArray b);
    void setchannelConfigValueSlot(QVector<double> values);

protected:
    void timerEvent(QTimerEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void actionEvent(QActionEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void loadScopeParameters();
    void initUi(const QStringList &quantityNames);
    void initToolBar();
    void initBottomFrame(const QStringList &quantityNames);
    void initPropertyGroups();
    void initNotes();
    void setCommandsEnabled(bool enabled);
    void handleFreeRunData(const QList<int> &byteCounts, const QVector<double> samples[4]);
    void handleStopConditionData(const QList<int> &byteCounts, const QVector<double> samples[4]);
    void updateConditionButtons(bool lockToConditionChannel);
    void showStopped();
    void measurementsOff();
    // What a record step did: make the files, or write into them.
    enum class RecordStep { Create, Write };
    // A record step that failed is told once per run.
    void reportRecordFailure(bool done, RecordStep step);
    // The colour of the channel titled `channelTitle` (its row, curve and stored setting).
    void applyChannelColor(const QString &channelTitle, const QColor &color);

    std::function<QDateTime()> clock;
    ScopeTimes times;
    // Holds `scopeFolder` against other programs while the window lives.
    std::unique_ptr<RecordFolderClaim> folderClaim;
    // From the end of a reading until its stop has run.
    bool readingStopPending = false;
    bool recordFailureReported = false;
    ChannelRows channelRows{channelConfigs, plotter, quantityRecords, doubleCodes, channelDecimals};
};

#endif // SCOPE_H
