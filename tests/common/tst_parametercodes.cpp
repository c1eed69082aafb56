/*
 * Checks the way of a drive parameter from its code to its register and from its text to the bytes
 * of the register field and back. The first tests map codes to register numbers in both directions
 * and decide whether a code takes one register or two, by the address lists or by the catalogue
 * spelling. The later ones encode a parameter's list of texts, check it against the register size
 * and against its limits, and format received data for display. A parameter travels as a string
 * list in the order code, flag, value, unit, minimum, maximum. Apart from the address lists, which
 * are read from files, the tests work on literals.
 */
#include "parametercodes.h"

#include <QtTest>

class tst_ParameterCodes : public QObject
{
    Q_OBJECT

private slots:
    void codeToRegisterReadsEveryForm_data();
    void codeToRegisterReadsEveryForm();
    void registerToGroupCoversOnlyEditorGroups_data();
    void registerToGroupCoversOnlyEditorGroups();
    void everyEditorCodeComesBackFromItsRegister();
    void registerIsNamedByItsCatalogueCode_data();
    void registerIsNamedByItsCatalogueCode();
    void builtInListsHoldTheirCodesWithCrLf_data();
    void builtInListsHoldTheirCodesWithCrLf();
    void listLinesAreTrimmedAndEmptyLinesKept();
    void unreadableListIsEmpty();
    void registerCountNeedsAnExactListEntry_data();
    void registerCountNeedsAnExactListEntry();
    void catalogueCodeWithTildeTakesTwoRegisters_data();
    void catalogueCodeWithTildeTakesTwoRegisters();
    void encodedValueFillsTheRegisterField_data();
    void encodedValueFillsTheRegisterField();
    void valueMustFitItsRegisters_data();
    void valueMustFitItsRegisters();
    void valueMustKeepItsRange_data();
    void valueMustKeepItsRange();
    void settingDialogValueKeepsItsOwnRules_data();
    void settingDialogValueKeepsItsOwnRules();
    void formattedValueFollowsFlagUnitAndRange_data();
    void formattedValueFollowsFlagUnitAndRange();
};

void tst_ParameterCodes::codeToRegisterReadsEveryForm_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("working");
    QTest::addColumn<int>("stored");

    // The register is a base, 0x2000 for working and 0xE000 for stored values, plus group times
    // 100 plus number. The group is one hexadecimal digit and the number two decimal ones: A04 is
    // 10 * 100 + 4 = 1004 = 0x3EC, hence 0x23EC.
    QTest::newRow("Pn-003") << "Pn-003" << 0x2003 << 0xE003;
    QTest::newRow("Pn-100") << "Pn-100" << 0x2064 << 0xE064;
    QTest::newRow("catalogue form") << "Pn-298~Pn-299" << 0x212A << 0xE12A;
    QTest::newRow("Pn-638") << "Pn-638" << 0x227E << 0xE27E;
    QTest::newRow("letter group") << "Pn-A04" << 0x23EC << 0xE3EC;
    QTest::newRow("lower-case group") << "Pn-a04" << 0x23EC << 0xE3EC;
    QTest::newRow("Pn-B81") << "Pn-B81" << 0x249D << 0xE49D;
    QTest::newRow("monitor group") << "Pn-F25" << 0x25F5 << 0xE5F5;
    // Group 0 and number 32 are read and the 9 is ignored, so this is 0x2020 and not register 329.
    QTest::newRow("four digits: only two after the group") << "Pn-0329" << 0x2020 << 0xE020;
    QTest::newRow("without dash") << "PnA04" << 0x23EC << 0xE3EC;
    QTest::newRow("without dash, Pn202") << "Pn202" << 0x20CA << 0xE0CA;
    QTest::newRow("without dash, Pn011") << "Pn011" << 0x200B << 0xE00B;

    // Nothing here reports an error. A part that cannot be read counts as 0, so an empty code
    // gives the same register as Pn-000; a caller that needs to know must check the code itself.
    QTest::newRow("empty") << "" << 0x2000 << 0xE000;
    QTest::newRow("prefix only") << "Pn-" << 0x2000 << 0xE000;
    QTest::newRow("group only") << "Pn-1" << 0x2064 << 0xE064;
    // The number needs both digits: the lone 5 is not read as 5 or 50 but as 0, which leaves 100 =
    // 0x64.
    QTest::newRow("one number digit") << "Pn-15" << 0x2064 << 0xE064;
    QTest::newRow("letter among number digits") << "Pn-1A2" << 0x2064 << 0xE064;
    QTest::newRow("group not hexadecimal") << "Pn-G12" << 0x200C << 0xE00C;
    // S is no hexadecimal digit, so the group counts as 0 and only 40 = 0x28 remains.
    QTest::newRow("scope-only quantity") << "Sn-S40" << 0x2028 << 0xE028;
    QTest::newRow("blank number") << "Pn-1 5" << 0x2064 << 0xE064;
}

void tst_ParameterCodes::codeToRegisterReadsEveryForm()
{
    QFETCH(QString, code);
    QFETCH(int, working);
    QFETCH(int, stored);
    QCOMPARE(codeToRegister(code, false), working);
    QCOMPARE(codeToRegister(code, true), stored);
}

void tst_ParameterCodes::registerToGroupCoversOnlyEditorGroups_data()
{
    QTest::addColumn<int>("reg");
    QTest::addColumn<bool>("inGroup");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("number");

    QTest::newRow("first") << 0x2000 << true << 0 << 0;
    QTest::newRow("end of group 0") << 0x2063 << true << 0 << 99;
    QTest::newRow("start of group 1") << 0x2064 << true << 1 << 0;
    QTest::newRow("group 6") << 0x2258 << true << 6 << 0;
    // 0x4AF is 1199, which splits into group 11 and number 99. The next register would start group
    // 12 and is refused, as are the monitor registers from 0x25DC and the stored ones from 0xE000.
    QTest::newRow("last") << 0x24AF << true << 11 << 99;
    QTest::newRow("after the last") << 0x24B0 << false << 0 << 0;
    QTest::newRow("monitor") << 0x25DC << false << 0 << 0;
    QTest::newRow("before the first") << 0x1FFF << false << 0 << 0;
    QTest::newRow("stored register") << 0xE003 << false << 0 << 0;
    QTest::newRow("negative") << -1 << false << 0 << 0;
}

void tst_ParameterCodes::registerToGroupCoversOnlyEditorGroups()
{
    QFETCH(int, reg);
    QFETCH(bool, inGroup);
    QFETCH(int, group);
    QFETCH(int, number);

    const std::optional<ParameterPosition> position = registerToGroup(reg);
    QCOMPARE(position.has_value(), inGroup);
    if (inGroup) {
        QCOMPARE(position->group, group);
        QCOMPARE(position->number, number);
    }
}

void tst_ParameterCodes::everyEditorCodeComesBackFromItsRegister()
{
    for (int group = 0; group < EditorGroupCount; ++group) {
        for (int number = 0; number < 100; ++number) {
            // arg() writes the group in lower-case hexadecimal, and toUpper() then works on the
            // whole string, so group 10 and number 4 give "PN-A04". The round trip thus also needs
            // codeToRegister() to accept an upper-case prefix.
            const QString code = QStringLiteral("Pn-%1%2").arg(group, 1, 16).arg(number, 2, 10, QLatin1Char('0')).toUpper();
            const std::optional<ParameterPosition> position = registerToGroup(codeToRegister(code, false));
            // Stops the test before the optional is read when it is empty. The loop has no data
            // rows, so the message is what names the failing code.
            QVERIFY2(position.has_value(), qPrintable(code));
            QCOMPARE(position->group, group);
            QCOMPARE(position->number, number);
        }
    }
}

void tst_ParameterCodes::registerIsNamedByItsCatalogueCode_data()
{
    QTest::addColumn<int>("reg");
    QTest::addColumn<QString>("code");
    QTest::newRow("group 0") << 0x200B << "Pn-011";
    QTest::newRow("group 2") << 0x20C8 << "Pn-200";
    QTest::newRow("group A, a letter") << 0x23EC << "Pn-A04";
    QTest::newRow("low word of a pair") << 0x213B << "Pn-315";
    // 0x5EB is 1515, which would be F15. Group F lies outside the editor's groups, so the result
    // is an empty string and not "Pn-F15".
    QTest::newRow("a monitor quantity is no parameter") << 0x25EB << QString();
    QTest::newRow("below the parameters") << 0x1FFF << QString();
}

void tst_ParameterCodes::registerIsNamedByItsCatalogueCode()
{
    QFETCH(int, reg);
    QFETCH(QString, code);
    QCOMPARE(parameterCodeOf(reg), code);
}

void tst_ParameterCodes::builtInListsHoldTheirCodesWithCrLf_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("listed");

    QTest::newRow("parameters") << ParameterDoubleAddressPath << 66 << "Pn-298" << "Pn-B81" << "Pn-A04";
    QTest::newRow("monitor") << MonitorDoubleAddressPath << 17 << "Pn-F07" << "Pn-F81" << "Pn-F53";
    QTest::newRow("scope") << ScopeDoubleAddressPath << 21 << "Pn-F07" << "Sn-S48" << "Sn-S40";
}

void tst_ParameterCodes::builtInListsHoldTheirCodesWithCrLf()
{
    QFETCH(QString, path);
    QFETCH(int, size);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, listed);

    const QStringList codes = readDoubleAddressList(path);
    // The size is compared first, and a mismatch leaves the function, so first() and last() are
    // not reached with an empty list.
    QCOMPARE(codes.size(), size);
    QCOMPARE(codes.first(), first);
    QCOMPARE(codes.last(), last);
    QVERIFY(codes.contains(listed));
    // removeDuplicates() works in place and returns how many entries it removed, hence the
    // temporary copy of the const list.
    QCOMPARE(QStringList(codes).removeDuplicates(), 0);
    for (const QString &code : codes)
        QCOMPARE(code.size(), 6);

    // The list reader trims its lines, so the line ends can only be checked on the raw bytes.
    // Equal counts of "\r\n" and "\n" mean that no line ends in a bare line feed.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.count("\r\n"), size);
    QCOMPARE(bytes.count('\n'), size);
    QVERIFY(bytes.endsWith("\r\n"));
}

void tst_ParameterCodes::listLinesAreTrimmedAndEmptyLinesKept()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    // Four lines: one with blanks and a tab around the code, an empty one, one ended by a bare
    // line feed and one with no line end at all.
    file.write(" Pn-298\t\r\n\r\nPn-304\nPn-306");
    // Closing writes out the buffered text before the reader opens the file by name. The file
    // itself stays until the QTemporaryFile object is destroyed.
    file.close();

    QCOMPARE(readDoubleAddressList(file.fileName()),
             QStringList({QStringLiteral("Pn-298"), QString(), QStringLiteral("Pn-304"), QStringLiteral("Pn-306")}));
}

void tst_ParameterCodes::unreadableListIsEmpty()
{
    const QStringList codes = readDoubleAddressList(QStringLiteral(":/config/config/missing.txt"));
    QVERIFY(codes.isEmpty());
    // With no list each code counts as one register, even Pn-298, which the built-in list makes a
    // pair.
    QCOMPARE(registerCount(QStringLiteral("Pn-298"), codes), 1);
}

void tst_ParameterCodes::registerCountNeedsAnExactListEntry_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("count");

    QTest::newRow("first entry") << "Pn-298" << 2;
    QTest::newRow("last entry") << "Pn-B81" << 2;
    QTest::newRow("letter group") << "Pn-A04" << 2;
    QTest::newRow("second register of a pair") << "Pn-299" << 1;
    QTest::newRow("not listed") << "Pn-003" << 1;
    // The lookup compares the exact spelling, whereas codeToRegister() reads "Pn-a04" and "Pn-A04"
    // as the same register. A code has to be in the list's form before it is counted.
    QTest::newRow("lower case") << "Pn-a04" << 1;
    QTest::newRow("catalogue form") << "Pn-298~Pn-299" << 1;
    QTest::newRow("leading blank") << " Pn-298" << 1;
    QTest::newRow("without dash") << "Pn298" << 1;
    QTest::newRow("empty") << "" << 1;
}

void tst_ParameterCodes::registerCountNeedsAnExactListEntry()
{
    QFETCH(QString, code);
    QFETCH(int, count);
    QCOMPARE(registerCount(code, readDoubleAddressList(ParameterDoubleAddressPath)), count);
}

void tst_ParameterCodes::catalogueCodeWithTildeTakesTwoRegisters_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("count");

    QTest::newRow("pair") << "Pn-298~Pn-299" << 2;
    // Only the tilde decides and no list is consulted: this pair takes two registers although the
    // parameter list lacks it. registerCount() is the opposite case and gives 1 for
    // "Pn-298~Pn-299".
    QTest::newRow("pair not in the parameter list") << "Pn-336~Pn-337" << 2;
    QTest::newRow("pair written with a dash") << "Pn-304-Pn-305" << 1;
    QTest::newRow("single") << "Pn-003" << 1;
    QTest::newRow("empty") << "" << 1;
}

void tst_ParameterCodes::catalogueCodeWithTildeTakesTwoRegisters()
{
    QFETCH(QString, code);
    QFETCH(int, count);
    QCOMPARE(catalogueRegisterCount(code), count);
}

void tst_ParameterCodes::encodedValueFillsTheRegisterField_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QByteArray>("oneRegister");
    QTest::addColumn<QByteArray>("twoRegisters");

    // The first hex text is what encodeParameterValue() returns, the other two are the same bytes
    // after toRegisterField() has fitted them to one and to two registers.
    const auto row = [](const char *name, const QStringList &list, const char *encoded, const char *one,
                        const char *two) {
        QTest::newRow(name) << list << QByteArray::fromHex(encoded) << QByteArray::fromHex(one)
                            << QByteArray::fromHex(two);
    };

    row("tenths", {"Pn-100", "", "12.3", "0.1rpm", "-6000.0", "6000.0"}, "7b", "007b", "0000007b");
    // -12.3 becomes -123. A negative number is encoded in eight bytes, a positive one in as few as
    // it needs; cutting to the low bytes keeps ff85 and ffffff85, both still -123.
    row("negative tenths", {"Pn-100", "", "-12.3", "0.1rpm", "-6000.0", "6000.0"}, "ffffffffffffff85", "ff85",
        "ffffff85");
    row("positive rounds half up", {"Pn-100", "", "1.25", "0.1rpm", "-6000.0", "6000.0"}, "0d", "000d", "0000000d");
    // -1.27 in tenths is -12.7 and becomes -12, not -13. Rounding up at the half applies to
    // positive scaled values, as in the row above, where 12.5 becomes 13.
    row("negative truncates", {"Pn-100", "", "-1.27", "0.1rpm", "-6000.0", "6000.0"}, "fffffffffffffff4", "fff4",
        "fffffff4");
    row("Pn-638 in hundredths", {"Pn-638", "", "0.5", "0.01ms", "0.10", "100.00"}, "32", "0032", "00000032");
    // For Pn-638 the code sets the scale: 0.5 becomes 50 = 0x32 even with a tenths unit. Pn-637
    // with the same fields follows its unit and gives 5, although its maximum has two decimals.
    row("Pn-638 ignores a tenths unit", {"Pn-638", "", "0.5", "0.1ms", "0.10", "100.00"}, "32", "0032", "00000032");
    row("other code with a tenths unit", {"Pn-637", "", "0.5", "0.1ms", "0.10", "100.00"}, "05", "0005", "00000005");
    // "%" says nothing about the scale, so the two decimals of the maximum do: 2.5 becomes 250 =
    // 0xFA.
    row("hundredths from the maximum", {"Pn-500", "", "2.5", "%", "0", "100.00"}, "fa", "00fa", "000000fa");
    row("thousandths", {"Pn-500", "", "1.234", "0.001Nm", "0", "65.535"}, "04d2", "04d2", "000004d2");
    row("tenths from the maximum alone", {"Pn-500", "", "2.5", "rpm", "0", "10.0"}, "19", "0019", "00000019");
    // The digits at the start of this unit are not a step size. Values are taken as whole numbers,
    // and 12.7 loses its fraction.
    row("6.03 unit stays unscaled", {"Pn-253", "", "12.7", "6.03mv", "-300", "300"}, "0c", "000c", "0000000c");
    row("6.03 unit negative", {"Pn-253", "", "-300", "6.03mv", "-300", "300"}, "fffffffffffffed4", "fed4",
        "fffffed4");
    row("unscaled truncates", {"Pn-001", "", "7.9", "", "0", "9"}, "07", "0007", "00000007");
    row("unscaled negative truncates", {"Pn-001", "", "-7.9", "", "-9", "9"}, "fffffffffffffff9", "fff9", "fffffff9");
    row("32-bit value", {"Pn-298", "", "100000", "pulse", "0", "1073741824"}, "0186a0", "86a0", "000186a0");

    // A 0x prefix or the flag "H" makes the text hexadecimal: its digits become the bytes
    // directly, with no scale and no rounding. Flag "h" does not count, so "12" further down is
    // the decimal number 12 = 0x0C.
    row("0x value", {"Pn-003", "", "0x1234", "", "", ""}, "1234", "1234", "00001234");
    row("H flag", {"Pn-003", "H", "1234", "", "", ""}, "1234", "1234", "00001234");
    row("odd digit count", {"Pn-003", "", "0x12345", "", "", ""}, "012345", "2345", "00012345");
    row("single digit", {"Pn-003", "H", "F", "", "", ""}, "0f", "000f", "0000000f");
    row("both prefixes removed", {"Pn-003", "", "0x0X1F", "", "", ""}, "1f", "001f", "0000001f");
    row("non-hex characters skipped", {"Pn-003", "H", "12 g3", "", "", ""}, "0123", "0123", "00000123");
    // No digits are left, so the encoded value has no bytes at all; the register field still comes
    // out full length, as zeros.
    row("0x alone", {"Pn-003", "", "0x", "", "", ""}, "", "0000", "00000000");
    row("upper-case 0X", {"Pn-003", "", "0X1F", "", "", ""}, "1f", "001f", "0000001f");
    row("flag other than H", {"Pn-003", "h", "12", "", "", ""}, "0c", "000c", "0000000c");

    row("empty value", {"Pn-003", "", "", "", "", ""}, "00", "0000", "00000000");
    // Text that is no finite number encodes as 0, just like an empty value. The bytes alone cannot
    // tell a typing error from a real 0.
    row("not a number", {"Pn-003", "", "abc", "0.1rpm", "", ""}, "00", "0000", "00000000");
    row("decimal comma", {"Pn-003", "", "1,5", "", "", ""}, "00", "0000", "00000000");
    row("infinity", {"Pn-003", "", "inf", "0.1rpm", "", ""}, "00", "0000", "00000000");
    row("nan", {"Pn-003", "", "nan", "0.1rpm", "", ""}, "00", "0000", "00000000");
    row("overflowing text", {"Pn-003", "", "1e400", "", "", ""}, "00", "0000", "00000000");
    // Values beyond 64 bits stop at the largest or smallest signed 64-bit number. Cut to a
    // register these become ffff and 0000, so the size has to be checked before sending and not
    // read off the field.
    row("too large saturates", {"Pn-003", "", "1e300", "0.1rpm", "", ""}, "7fffffffffffffff", "ffff", "ffffffff");
    row("too small saturates", {"Pn-003", "", "-1e300", "0.1rpm", "", ""}, "8000000000000000", "0000", "00000000");
    row("short list", {"Pn-003", "", "5"}, "05", "0005", "00000005");
    row("empty list", {}, "00", "0000", "00000000");
}

void tst_ParameterCodes::encodedValueFillsTheRegisterField()
{
    QFETCH(QStringList, list);
    QFETCH(QByteArray, encoded);
    QFETCH(QByteArray, oneRegister);
    QFETCH(QByteArray, twoRegisters);

    const QByteArray bytes = encodeParameterValue(list);
    QCOMPARE(bytes.toHex(), encoded.toHex());
    QCOMPARE(toRegisterField(bytes, 1).toHex(), oneRegister.toHex());
    QCOMPARE(toRegisterField(bytes, 2).toHex(), twoRegisters.toHex());
}

// Needed by addColumn<ValueCheck::Result> and QFETCH, and placed outside the namespace because it
// specialises a Qt template.
Q_DECLARE_METATYPE(ValueCheck::Result)

namespace {

constexpr auto fits = ValueCheck::Accepted;
constexpr auto above = ValueCheck::AboveMaximum;
constexpr auto below = ValueCheck::BelowMinimum;
constexpr auto unreadable = ValueCheck::Unreadable;

// The tables of value checks: a parameter's list, the registers it goes to, what the check finds.
void addValueCheckColumns()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<int>("registers");
    QTest::addColumn<ValueCheck::Result>("reason");
    QTest::addColumn<QString>("limit");
}

// The limit is the text the check reports for the bound that was broken. It is empty in the rows
// that fit and in the unreadable one.
void row(const char *name, const QStringList &list, int registers, ValueCheck::Result reason, const char *limit)
{
    QTest::newRow(name) << list << registers << reason << QString(limit);
}

// Rows on which the write runs' range check and the setting dialog's check agree; the
// values fit one register.
void rangeRowsBothChecksAgreeOn()
{
    row("inside", {"Pn-109", "", "1", "ms", "1", "1000"}, 1, fits, "");
    row("below", {"Pn-109", "", "0", "ms", "1", "1000"}, 1, below, "1");
    row("above", {"Pn-007", "", "6000.5", "rpm", "0", "6000"}, 1, above, "6000");
    // Limits are reported in a form of their own: "-6000.0" comes back as "-6000", and a hex limit
    // loses its 0x but keeps its leading zeros, as in "0199".
    row("decimal limits", {"Pn-100", "", "-6000.1", "0.1rpm", "-6000.0", "6000.0"}, 1, below, "-6000");
    row("hex limits", {"Pn-001", "", "0x0000", "", "0x1000", "0x5000"}, 1, below, "1000");
    row("hex above", {"Pn-003", "H", "0X0200", "", "0x0000", "0x0199"}, 1, above, "0199");
    row("upper-case hex limit", {"Pn-003", "", "0x0200", "", "0X0000", "0X0199"}, 1, above, "0199");
}

// QFETCH reads the current row, so it works outside the test function too. A failing QCOMPARE
// leaves only this helper, which is why the tests call it as their last statement.
void compareWithRow(const ValueCheck &check)
{
    QFETCH(ValueCheck::Result, reason);
    QFETCH(QString, limit);
    QCOMPARE(check.result, reason);
    QCOMPARE(check.limit, limit);
}

} // namespace

void tst_ParameterCodes::valueMustFitItsRegisters_data()
{
    addValueCheckColumns();

    row("largest word", {"Pn-336", "", "65535", "pulse", "", ""}, 1, fits, "");
    row("word overflows", {"Pn-336", "", "65536", "pulse", "", ""}, 1, above, "65535");
    // One register takes anything from the smallest signed to the largest unsigned word, -32768 to
    // 65535, since the check does not know how the drive reads the bits. A pair goes from
    // -2147483648 to 4294967295 in the same way.
    row("smallest signed word", {"Pn-336", "", "-32768", "pulse", "", ""}, 1, fits, "");
    row("word underflows", {"Pn-336", "", "-32769", "pulse", "", ""}, 1, below, "-32768");
    row("pair holds it", {"Pn-336", "", "65536", "pulse", "", ""}, 2, fits, "");
    row("largest pair", {"Pn-298", "", "4294967295", "pulse", "", ""}, 2, fits, "");
    row("pair overflows", {"Pn-298", "", "4294967296", "pulse", "", ""}, 2, above, "4294967295");
    row("pair underflows", {"Pn-298", "", "-2147483649", "pulse", "", ""}, 2, below, "-2147483648");
    // 6553.6 in tenths is 65536, one more than a word holds. The limit is scaled back to the
    // parameter's unit, so it reads 6553.5.
    row("scaled overflows, limit in the unit", {"Pn-100", "", "6553.6", "0.1rpm", "-6000.0", "6000.0"}, 1, above,
        "6553.5");
    // This is far above the parameter's maximum of 6000.0 and is still accepted: only the register
    // size counts here, and the range is a separate check.
    row("scaled fits", {"Pn-100", "", "6553.5", "0.1rpm", "-6000.0", "6000.0"}, 1, fits, "");
    row("hundredths underflow", {"Pn-638", "", "-327.69", "0.01ms", "0.10", "100.00"}, 1, below, "-327.68");
    row("hex word", {"Pn-003", "H", "0xFFFF", "", "", ""}, 1, fits, "");
    row("hex beyond a word", {"Pn-003", "", "0X12345", "", "", ""}, 1, above, "FFFF");
    // Eight digits but the value is 0xFFFF; the number is judged, not the length of its text.
    row("hex leading zeros", {"Pn-003", "", "0x0000FFFF", "", "", ""}, 1, fits, "");
    row("hex beyond 64 bits", {"Pn-003", "", "0x10000000000000000", "", "", ""}, 2, above, "FFFFFFFF");
    // Accepted because such text encodes as 0, which fits. This check is not the one that finds
    // unreadable input.
    row("no number", {"Pn-003", "", "abc", "", "", ""}, 1, fits, "");
}

void tst_ParameterCodes::valueMustFitItsRegisters()
{
    QFETCH(QStringList, list);
    QFETCH(int, registers);
    compareWithRow(checkRegisterFit(list, registers));
}

void tst_ParameterCodes::valueMustKeepItsRange_data()
{
    addValueCheckColumns();
    rangeRowsBothChecksAgreeOn();
    // An empty limit is no limit here.
    row("no limits", {"Pn-000", "", "99999", "", "", ""}, 1, fits, "");
    // A missing minimum does not turn into 0, so -5 passes. The setting dialog's check refuses the
    // same list.
    row("only a maximum", {"Pn-000", "", "-5", "", "", "10"}, 1, fits, "");
}

void tst_ParameterCodes::valueMustKeepItsRange()
{
    QFETCH(QStringList, list);
    // The range check takes no register count, so that column of the shared table is not fetched.
    compareWithRow(checkParameterRange(list));
}

void tst_ParameterCodes::settingDialogValueKeepsItsOwnRules_data()
{
    addValueCheckColumns();
    rangeRowsBothChecksAgreeOn();
    // Where the dialog reads the limits otherwise than the write runs.
    row("empty maximum reads 0", {"Pn-000", "", "5", "", "", ""}, 1, above, "0");
    // The same fields as in the range check's last row, but here the empty minimum counts as 0 and
    // -5 falls below it.
    row("empty minimum reads 0", {"Pn-000", "", "-5", "", "", "10"}, 1, below, "0");
    // The bound used is 0, yet the reported limit is the empty text of the maximum, not "0" as in
    // the decimal rows.
    row("empty hex maximum reads 0", {"Pn-003", "H", "0x0001", "", "", ""}, 1, above, "");
    // The minimum "1" has no 0x, and against such a limit a hex value counts as 0. So 0x0005 is
    // reported as below 1.
    row("hex value meets decimal limits as 0", {"Pn-003", "H", "0x0005", "", "1", "0x0199"}, 1, below, "1");
    row("hex value inside hex limits", {"Pn-003", "H", "0x0005", "", "0x0000", "0x0199"}, 1, fits, "");
    // Beyond a signed register pair, then beyond the parameter's registers.
    row("beyond a register pair", {"Pn-298", "", "2147483648", "pulse", "-9999999999", "9999999999"}, 2, unreadable,
        "");
    // A pair is signed here: 2147483647 is the last value accepted, and one more is unreadable,
    // with no limit given. checkRegisterFit() goes up to 4294967295, so the two checks cannot
    // stand in for each other.
    row("largest pair value", {"Pn-298", "", "2147483647", "pulse", "-9999999999", "9999999999"}, 2, fits, "");
    // The limits are wide enough for 65536, so it is the single register that refuses it.
    row("beyond one register", {"Pn-336", "", "65536", "pulse", "-1073741824", "1073741824"}, 1, above, "65535");
    row("below one register", {"Pn-336", "", "-32769", "pulse", "-1073741824", "1073741824"}, 1, below, "-32768");
}

void tst_ParameterCodes::settingDialogValueKeepsItsOwnRules()
{
    QFETCH(QStringList, list);
    QFETCH(int, registers);
    compareWithRow(checkSettingDialogValue(list, registers));
}

void tst_ParameterCodes::formattedValueFollowsFlagUnitAndRange_data()
{
    QTest::addColumn<QString>("dataHex");
    QTest::addColumn<QString>("hFlag");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("text");

    // The minimum "-300" marks a signed word: ff9c is 65436 unsigned and -100 signed. Another
    // negative minimum, as in the next row, leaves the word unsigned.
    QTest::newRow("minimum -300 is signed 16-bit") << "ff9c" << "" << "%" << "-300" << "300" << "-100";
    QTest::newRow("other one-register values unsigned") << "ff9c" << "" << "%" << "-32768" << "32767" << "65436";
    QTest::newRow("FFFF unsigned") << "ffff" << "" << "" << "0" << "65535" << "65535";
    QTest::newRow("minimum -300 keeps the low word") << "ffffff9c" << "" << "" << "-300" << "300" << "-100";
    // The minimum is compared as text, so "-300.0" does not switch to signed. Its decimal also
    // sets the scale, and 65436 shows as 6543.6.
    QTest::newRow("minimum -300.0 is not -300") << "ff9c" << "" << "" << "-300.0" << "300" << "6543.6";
    QTest::newRow("6.03mv unscaled") << "0064" << "" << "6.03mv" << "-300" << "300" << "100";
    QTest::newRow("6.03mv signed") << "ff9c" << "" << "6.03mv" << "-300" << "300" << "-100";
    QTest::newRow("no decimal point") << "0064" << "" << "pp" << "0" << "1000" << "100";
    // Four bytes are read as a signed 32-bit number whatever the limits say; the next row gives no
    // limits and is signed as well.
    QTest::newRow("two registers signed") << "ffffffff" << "" << "" << "-1073741824" << "1073741824" << "-1";
    QTest::newRow("two registers in tenths") << "ffffffff" << "" << "0.1rpm" << "" << "" << "-0.1";
    QTest::newRow("negative tenths") << "ffffff85" << "" << "0.1rpm" << "-6000.0" << "6000.0" << "-12.3";
    QTest::newRow("hundredths from the unit") << "0032" << "" << "0.01ms" << "0.10" << "100.00" << "0.50";
    // With a maximum of "1.000" the value 1234 shows two decimals, despite the unit. With "65.535"
    // in the next row the same data and a thousandths unit give 1.234.
    QTest::newRow("hundredths win over a thousandths unit") << "04d2" << "" << "0.001" << "0.000" << "1.000"
                                                            << "12.34";
    QTest::newRow("thousandths") << "04d2" << "" << "0.001Nm" << "0" << "65.535" << "1.234";
    QTest::newRow("tenths from the maximum alone") << "0019" << "" << "rpm" << "0" << "10.0" << "2.5";

    QTest::newRow("H flag") << "00ff" << "H" << "" << "" << "" << "0x00FF";
    // The flag comes before the signed-word rule: all eight digits are shown, although the minimum
    // is -300.
    QTest::newRow("H flag shows every digit") << "0000ff9c" << "H" << "" << "-300" << "" << "0x0000FF9C";
    QTest::newRow("0x in the maximum") << "1a2b" << "" << "" << "0x0000" << "0xFFFF" << "0x1A2B";
    QTest::newRow("flag other than H") << "00ff" << "h" << "" << "" << "" << "255";

    // Missing data counts as 0 and still gets the decimals of its scale. With the H flag only the
    // prefix is left, as there are no digits to show.
    QTest::newRow("empty data") << "" << "" << "0.1rpm" << "" << "" << "0.0";
    QTest::newRow("empty data with H") << "" << "H" << "" << "" << "" << "0x";
    QTest::newRow("not hexadecimal") << "zz" << "" << "" << "" << "" << "0";
    QTest::newRow("odd digit count") << "064" << "" << "" << "" << "" << "100";
    // The data is twelve bytes long. The low eight hold 0x64 and the leading ffff is dropped, so
    // the result is 100.
    QTest::newRow("more than 64 bits keeps the low ones") << "ffff00000000000000000064" << "" << "" << "" << ""
                                                          << "100";
}

void tst_ParameterCodes::formattedValueFollowsFlagUnitAndRange()
{
    QFETCH(QString, dataHex);
    QFETCH(QString, hFlag);
    QFETCH(QString, unit);
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(QString, text);
    QCOMPARE(formatParameterValue(dataHex, hFlag, unit, min, max), text);
}

QTEST_APPLESS_MAIN(tst_ParameterCodes)
#include "tst_parametercodes.moc"
