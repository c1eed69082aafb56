#ifndef PARAMETERCODES_H
#define PARAMETERCODES_H

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "valuecheck.h"

#include <optional>

// Parameter codes Pn-GNN (G one hex digit, NN two decimal digits), the registers they
// name, and the conversions between a parameter's display text and its register bytes.

// Reads and RAM writes go to the working register; writes the drive keeps over a power
// cycle go to the stored (EEPROM) register of the same code.
constexpr int WorkingRegisterBase = 0x2000;
constexpr int StoredRegisterBase = 0xE000;
constexpr int RegistersPerGroup = 100;
// Groups 0 to B; the monitor quantities (group F) are no editor group.
constexpr int EditorGroupCount = 12;

// The built-in lists of codes whose values take two registers.
constexpr char ParameterDoubleAddressPath[] = ":/config/config/address.txt";
constexpr char MonitorDoubleAddressPath[] = ":/config/config/monitor_double_address.txt";
constexpr char ScopeDoubleAddressPath[] = ":/config/config/scope_double_address.txt";

// One parameter as the tables, the setting dialog and the request cycle pass it on:
// [code Pn-GNN, "H" or empty, value, unit, minimum, maximum].
using ParameterValueList = QStringList;
namespace ParameterValueField {
enum : int { Code, HexFlag, Value, Unit, Min, Max, Count };
}
// The only flag text that marks a parameter as hexadecimal, set digit by digit.
constexpr char HexFlagText[] = "H";

// Editor group (0 to 11) and number (0 to 99) of a working register.
struct ParameterPosition
{
    int group;
    int number;
};

// Register of "Pn-GNN" (also the catalogue form "Pn-GNN~Pn-GNN") or "PnGNN": the stored
// register when eeprom is set, else the working one. A missing or non-digit group
// character makes G 0, and likewise for the number; only the two characters after G count.
int codeToRegister(const QString &code, bool eeprom);

// Group and number of a working register in 0x2000-0x24AF; nothing for any other register.
std::optional<ParameterPosition> registerToGroup(int reg);

// The catalogue code ("Pn-011") of a working register; empty outside the editor groups.
QString parameterCodeOf(int reg);

// The lines of a built-in code list, each trimmed, empty lines kept; empty when the file
// cannot be opened.
QStringList readDoubleAddressList(const QString &path);

// 2 when the six-character code is a line of the list (exact, case-sensitive), else 1.
int registerCount(const QString &code, const QStringList &doubleAddressList);

// 2 when a catalogue code spans two registers ("Pn-298~Pn-299"), else 1; used by the page read.
int catalogueRegisterCount(const QString &catalogueCode);

// The 2- or 4-byte value field of a write of that many registers (toTwoBytes/toFourBytes).
QByteArray toRegisterField(const QByteArray &value, int registerCount);

// The bytes of the list's value, unpadded: hexadecimal digits for "H" or a "0x" value
// (either case), otherwise the decimal value scaled by its unit, minimum and maximum.
// Missing list texts count as empty; text that is no number encodes 0.
QByteArray encodeParameterValue(const ParameterValueList &list);

// A parameter whose value is typed as hexadecimal text: the "H" flag, or a limit
// written with "0x" in either case.
bool isHexadecimalParameter(const QString &hexFlag, const QString &min, const QString &max);

// How a row's Min and Max texts are read where the setting dialog and the write runs differ.
struct RangeRules
{
    // An empty limit text is the limit 0 (the setting dialog) rather than no limit (the runs).
    bool emptyLimitReadsZero = false;
    // A hexadecimal parameter's value, once inside its base-16 limits, meets the limits'
    // decimal reading too, where its "0x" text and every hexadecimal limit read 0, so that
    // decimal limits of an "H" parameter still count (the setting dialog).
    bool hexValueAlsoComparedAsZero = false;
};
constexpr RangeRules WriteRunRangeRules{false, false};
constexpr RangeRules SettingDialogRangeRules{true, true};

// The value against the row's Min and Max: hexadecimal limits as base-16 integers,
// decimal ones as numbers, both ends allowed. The value is expected to be a number
// text of its kind; refusals give the limit crossed.
ValueCheck checkParameterRange(const ParameterValueList &list, RangeRules rules = WriteRunRangeRules);

// The setting dialog's whole check of a typed value that has the form of its kind: the
// range by SettingDialogRangeRules, a decimal value beyond a signed register pair
// (Unreadable), then the fit in the parameter's registers.
ValueCheck checkSettingDialogValue(const ParameterValueList &list, int registerCount);

// Whether the value's register integer (after scaling) fits the registers it goes to:
// -32768 to 65535 for one, -2147483648 to 4294967295 for two. Padding would otherwise
// cut the high bytes and write another value. The limit is given in the value's unit.
ValueCheck checkRegisterFit(const ParameterValueList &list, int registerCount);

// Display text of a read reply's data bytes (hex text, two digits a byte) for a
// parameter with that "H" flag, unit, minimum and maximum. Text that is not hex reads as 0.
QString formatParameterValue(const QString &dataHex, const QString &hFlag, const QString &unit,
                             const QString &min, const QString &max);

#endif // PARAMETERCODES_H
