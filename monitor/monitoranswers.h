#ifndef MONITORANSWERS_H
#define MONITORANSWERS_H

#include <QByteArray>
#include <QList>

// How the data of one polled block is cut into the quantities the pages show.

// Which page signals carry an item, in the order they are emitted.
enum class MonitorRoute {
    Quantity,          // the quantities page only
    StateAndQuantity,  // input or output states, then the quantities page
    AlarmAndQuantity,  // alarm or fault number, then the quantities page
    FunctionAndIo,     // a terminal's function word to the status page, then the I/O page
};

// One quantity: its register and its raw bytes, 2 for a word, 4 (high word first) for a pair.
struct MonitorItem {
    int address;
    QByteArray bytes;
    MonitorRoute route;
};

// The items of a read of the block at `firstRegister` whose data bytes are `data`, in
// register order. Bytes left over that make no whole item are not used.
QList<MonitorItem> splitMonitorBlock(quint16 firstRegister, const QByteArray &data);

#endif // MONITORANSWERS_H
