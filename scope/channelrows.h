#ifndef CHANNELROWS_H
#define CHANNELROWS_H

#include "channelbudget.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QVector>

class ChannelConfig;
class Plotter;
class QObject;

// The four channel rows below the trace as one group: their switches, type labels and value
// fields, kept within the stream's word budget and in step with the trace's curves.
class ChannelRows
{
public:
    // The rows, the catalogue records, the 32-bit codes and the decimals are the window's;
    // the group reads them where they are.
    ChannelRows(const QList<ChannelConfig *> &rows, Plotter *plotter, const QList<QStringList> &records,
                const QStringList &wideCodes, const uint (&decimals)[4]);

    ChannelUses uses() const;
    // The catalogue code of the quantity chosen in the row.
    QString code(int channel) const;
    // Each row's channel and code, all rows or only the checked ones.
    QList<QMap<int, QString>> channelMap(bool checkedOnly) const;

    // Marks each row 32bit or 16bit by its code and hides the curves of unchecked rows.
    void updateChannelTypeLabels();
    // After the quantity list named `combo` changed, or the switch `box` was clicked.
    void quantityChanged(const QObject *combo);
    void switched(const QObject *box, bool on);
    void setChannelWidgetsEnabled(bool enabled);
    // Only the row of `channel` (1-4) stays checked and switchable.
    void lockTo(int channel);

    // A record file's quantity on the first row, with the decimals its values are shown with;
    // false for a code the catalogue lacks.
    bool showReadQuantity(const QString &code, uint *decimals);
    void showValue(int channel, double value);
    // The trace shows each channel's values with the row's decimals.
    void showDecimals() const;
    // The values by channel; a row without a value, or unchecked, reads "0".
    void showValues(const QVector<double> &values);
    // The last values of a block; `uses` says which rows were checked when it came.
    void showLatestValues(const QVector<double> &values, const ChannelUses &uses);
    // Empties the value fields and shows the curves of the checked rows.
    void clearValues();
    // The row whose object name is `title`, or -1.
    int rowTitled(const QString &title) const;

private:
    void drop(int channel);
    void dropOverBudget();

    const QList<ChannelConfig *> &rows;
    Plotter *plotter;
    const QList<QStringList> &records;
    const QStringList &wideCodes;
    const uint (&decimals)[4];
};

#endif // CHANNELROWS_H
