#ifndef PARAMETEREDITOR_H
#define PARAMETEREDITOR_H

#include <QList>
#include <QModelIndex>
#include <QScrollArea>
#include <QStringList>

class ParameterTable;
class QAction;
class QListWidget;

class QProgressDialog;
class QStackedWidget;
class QTableWidget;
class QTextEdit;
class QTimer;

// The "Parameter Editor" task window: the twelve parameter groups, a table per group
// filled from the built-in catalogue, and the tools to read and write them.
class ParameterEditor : public QScrollArea
{
    Q_OBJECT

public:
    ParameterEditor();
    ~ParameterEditor() override;

signals:
    void writeToSerialPort(QByteArray data, QString windowName = QString());
    void windowStateChanged(QString title);
    void subWindowClosed();

public slots:
    void readXml(int index, QStringList values, QStringList description);
    void communicationLostSlot();
    void readXmlFinished();

private slots:
    void listWidgetcurrentRowChanged(int index);
    void listWidgetClicked(QModelIndex index);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildLegend();
    void buildBatchWindow();
    void showParameterPage(int row);

    QList<ParameterTable *> groupTables;
    QStackedWidget *groupPages;
    QListWidget *groupList;
    QList<QStringList> groupCodes;
    QStringList doubleWordCodes;
    QTimer *requestTimer;
    QProgressDialog *requestProgress;
    QTextEdit *reportEdit;
    QProgressDialog *reportProgress;
    QWidget *batchWindow;
    QTableWidget *batchTable;

    QAction *openAction;
    QAction *saveAction;
    QAction *readAction;
    QAction *writeAction;
    QAction *printAction;
    QAction *pdfAction;
    QAction *editAction;
};

#endif // PARAMETEREDITOR_H
