// The link against a standard Modbus stack: libmodbus's RTU server answers on a pty.
#include "frames.h"
#include "linkfixture.h"
#include "linkflags.h"
#include "modbusframe.h"
#include "rawpty.h"
#include "serialport.h"

#include <QtTest>
#include <atomic>
#include <modbus.h>
#include <thread>
#include <unistd.h>

namespace {

// A ceiling in milliseconds, not a delay: both waits that use it return as soon as their condition
// holds.
constexpr int Bound = 30000;
constexpr int FirstRegister = 0x2000;
constexpr int RegisterCount = 0x400;

// libmodbus serving holding registers 0x2000..0x23FF as slave 1 on the master side of a pty.
class ModbusServer
{
public:
    ModbusServer()
    {
        // Without a pty, path stays empty and no thread starts; the test checks path before it
        // touches mapping, which is still null then.
        if (!openRawPty(&master, &slave))
            return;
        path = QString::fromLocal8Bit(::ttyname(slave));

        // The device named here is never opened, because modbus_connect is not called: the context
        // works on the pty's master, set below.
        context = modbus_new_rtu("/dev/null", 115200, 'N', 8, 1);
        modbus_set_slave(context, 1);
        modbus_set_socket(context, master);
        // Limits each wait for a request to 100 ms, so that serve() gets back to its check of
        // stop. On a quiet line the read would otherwise block for good, and the destructor's join
        // with it.
        modbus_set_indication_timeout(context, 0, 100000);
        mapping = modbus_mapping_new_start_address(0, 0, 0, 0, FirstRegister, RegisterCount, 0, 0);
        thread = std::thread([this] { serve(); });
    }

    ~ModbusServer()
    {
        // The thread uses context, mapping and master, so it has to end before they are freed or
        // closed.
        stop = true;
        if (thread.joinable())
            thread.join();
        if (mapping)
            modbus_mapping_free(mapping);
        if (context)
            modbus_free(context);
        ::close(master);
        ::close(slave);
    }

    QString path;
    modbus_mapping_t *mapping = nullptr;

private:
    void serve()
    {
        uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
        while (!stop) {
            const int length = modbus_receive(context, query);
            if (length > 0)
                modbus_reply(context, query, length, mapping);
        }
    }

    int master = -1;
    int slave = -1;
    modbus_t *context = nullptr;
    std::thread thread;
    std::atomic<bool> stop{false};
};

} // namespace

class tst_ModbusInterop : public QObject
{
    Q_OBJECT

private slots:
    void standardServerAnswersReachTheWindow_data();
    void standardServerAnswersReachTheWindow();
};

void tst_ModbusInterop::standardServerAnswersReachTheWindow_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("storedValue");

    QTest::newRow("0x03 read") << framed("010320640002") << framed("0103041234abcd") << -1 << 0;
    QTest::newRow("0x06 write") << framed("010620101f40") << framed("010620101f40") << 0x2010 << 0x1F40;
    // The two registers from 0x2020 take ffff and fffe in turn, so the second one, 0x2021, must
    // hold 0xFFFE.
    QTest::newRow("0x10 write of 32 bits") << framed("01102020000204fffffffe") << framed("011020200002") << 0x2021
                                           << 0xFFFE;
    // 0x3000 lies past the last register, 0x23FF: the server answers with 0x83, the function with
    // its top bit set, and code 2, illegal data address. The -1 skips the check of a stored value.
    QTest::newRow("exception") << framed("010330000001") << framed("018302") << -1 << 0;
}

void tst_ModbusInterop::standardServerAnswersReachTheWindow()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    QFETCH(int, address);
    QFETCH(int, storedValue);

    ModbusServer server;
    QVERIFY(!server.path.isEmpty());
    server.mapping->tab_registers[0x64] = 0x1234;
    server.mapping->tab_registers[0x65] = 0xABCD;

    linkFailed = false;
    SerialPort link;
    link.setTimes(generousLinkTimes());
    QList<QByteArray> answers;
    QObject context;
    connect(&link, &SerialPort::handleGaintuning, &context, [&](const QByteArray &b, int) { answers.append(b); });
    link.writeSlot(request, QStringLiteral("Gain Tuning"));
    link.getPortName(QStringLiteral("libmodbus (%1)").arg(server.path), SerialPort::UsbRate);

    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, Bound);
    QCOMPARE(answers.first(), answer);
    QVERIFY(link.checkAnswer(answers.first(), false));
    // libmodbus stores the value before it replies, so it is in place once the answer has come.
    // The table starts at FirstRegister: 0x2010 is index 0x10.
    if (address >= 0)
        QCOMPARE(int(server.mapping->tab_registers[address - FirstRegister]), storedValue);

    link.stopLink();
    QVERIFY(link.wait(Bound));
}

QTEST_MAIN(tst_ModbusInterop)
#include "tst_modbusinterop.moc"
