#include "monitoranswers.h"

#include <QSet>

namespace {

constexpr int WordBytes = 2;
constexpr int PairBytes = 4;

// Blocks of 32-bit quantities only.
constexpr quint16 AllPairBlocks[] = {0x25E3, 0x2604};
// In the other blocks, the 32-bit quantities among the words.
const QSet<int> PairRegisters = {0x25EE, 0x25F0, 0x25F9, 0x2611, 0x262D};

constexpr quint16 StatesBlock = 0x25F5;    // Pn-F25: input and output states, alarm, fault
constexpr int InputStates = 0x25F5;
constexpr int OutputStates = 0x25F6;
constexpr quint16 FunctionBlocks[] = {0x20D3, 0x20DB, 0x20E7, 0x20EF}; // Pn-211, 219, 231, 239

bool isAllPairs(quint16 block)
{
    for (quint16 first : AllPairBlocks) {
        if (first == block)
            return true;
    }
    return false;
}

bool isFunctionBlock(quint16 block)
{
    for (quint16 first : FunctionBlocks) {
        if (first == block)
            return true;
    }
    return false;
}

MonitorRoute routeOf(quint16 block, int address)
{
    if (block == StatesBlock)
        return address == InputStates || address == OutputStates ? MonitorRoute::StateAndQuantity
                                                                  : MonitorRoute::AlarmAndQuantity;
    if (isFunctionBlock(block))
        return MonitorRoute::FunctionAndIo;
    return MonitorRoute::Quantity;
}

} // namespace

QList<MonitorItem> splitMonitorBlock(quint16 firstRegister, const QByteArray &data)
{
    QList<MonitorItem> items;
    const bool allPairs = isAllPairs(firstRegister);
    const bool wordsOnly = firstRegister == StatesBlock || isFunctionBlock(firstRegister);
    int address = firstRegister;
    int offset = 0;
    while (offset < data.size()) {
        const bool pair = allPairs || (!wordsOnly && PairRegisters.contains(address));
        const int size = pair ? PairBytes : WordBytes;
        if (offset + size > data.size())
            break;
        items.append({address, data.mid(offset, size), routeOf(firstRegister, address)});
        offset += size;
        address += size / WordBytes;
    }
    return items;
}
