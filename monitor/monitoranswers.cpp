/*
 * Cuts the data bytes of one polled block into words and 32-bit pairs, giving each piece its
 * register address and the route its value takes to the pages. The block's first register decides
 * both the cutting rule and the route, so the caller must pass the register the read started from,
 * not one inside the block.
 */
#include "monitoranswers.h"

#include "monitorvalues.h"

#include <QSet>

#include <algorithm>
#include <iterator>

namespace {

constexpr int WordBytes = 2;
constexpr int PairBytes = 4;

// Blocks of 32-bit quantities only.
constexpr quint16 AllPairBlocks[] = {0x25E3, 0x2604};
// In the other blocks, the 32-bit quantities among the words.
const QSet<int> PairRegisters = {0x25EE, 0x25F0, 0x25F9, 0x2611, 0x262D};

// Pn-F25: input and output states, alarm, fault.
constexpr quint16 StatesBlock = MonitorRegister::InputStates;
// Pn-211, 219, 231, 239: eight function words each.
constexpr quint16 FunctionBlocks[] = {MonitorRegister::FirstInputFunction, MonitorRegister::FirstInputFunction + 8,
                                      MonitorRegister::FirstOutputFunction, MonitorRegister::FirstOutputFunction + 8};

template <std::size_t N>
bool isOneOf(quint16 block, const quint16 (&blocks)[N])
{
    return std::find(std::begin(blocks), std::end(blocks), block) != std::end(blocks);
}

MonitorRoute routeOf(quint16 block, int address)
{
    if (block == StatesBlock)
        return address == MonitorRegister::InputStates || address == MonitorRegister::OutputStates
                   ? MonitorRoute::StateAndQuantity
                   : MonitorRoute::AlarmAndQuantity;
    if (isOneOf(block, FunctionBlocks))
        return MonitorRoute::FunctionAndIo;
    return MonitorRoute::Quantity;
}

} // namespace

QList<MonitorItem> splitMonitorBlock(quint16 firstRegister, const QByteArray &data)
{
    QList<MonitorItem> items;
    const bool allPairs = isOneOf(firstRegister, AllPairBlocks);
    // These blocks skip the `PairRegisters` lookup, so they are cut into words whatever addresses
    // they cover.
    const bool wordsOnly = firstRegister == StatesBlock || isOneOf(firstRegister, FunctionBlocks);
    int address = firstRegister;
    int offset = 0;
    while (offset < data.size()) {
        const bool pair = allPairs || (!wordsOnly && PairRegisters.contains(address));
        const int size = pair ? PairBytes : WordBytes;
        // Six bytes at 0x25E3 give one pair; the two left over would make a short item, so the
        // loop ends there.
        if (offset + size > data.size())
            break;
        items.append({address, data.mid(offset, size), routeOf(firstRegister, address)});
        offset += size;
        // Registers are two bytes wide: a pair at 0x25EE moves the address on by 2, to 0x25F0.
        address += size / WordBytes;
    }
    return items;
}
