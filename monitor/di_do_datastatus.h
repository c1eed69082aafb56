/*
 * Declares the page showing terminal states and functions: two slots take raw register data with
 * its address and update the tables, using function lists loaded once.
 */
#ifndef DI_DO_DATASTATUS_H
#define DI_DO_DATASTATUS_H

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QWidget>

class QTableWidget;
class QVBoxLayout;

// The live state and assigned function of each digital input and output.
class DI_DO_DataStatus : public QWidget
{
    Q_OBJECT

public:
    explicit DI_DO_DataStatus(QWidget *parent = nullptr);

    QTableWidget *inputTable() const { return diTable; }
    QTableWidget *outputTable() const { return doTable; }

public slots:
    void handleDIDOStatusSlot(QByteArray data, int address);
    void handleDIDOFunctionSlot(QByteArray data, int address);

protected:
    void changeEvent(QEvent *event) override;

private:
    void fitTable(QTableWidget *table);
    QTableWidget *createTable(const QString &terminalPrefix, bool output);
    void readXml();

    // Null until the constructor builds the tables; fitTable tests for this because changeEvent
    // can call it at other times.
    QTableWidget *diTable = nullptr;
    QTableWidget *doTable = nullptr;
    QVBoxLayout *pageLayout;
    // Each entry holds the symbol at index 1 and the description at index 2.
    QList<QStringList> diFunctions;
    QList<QStringList> doFunctions;
};

#endif // DI_DO_DATASTATUS_H
