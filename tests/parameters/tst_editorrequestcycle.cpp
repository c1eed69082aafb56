// The editor's request cycle without a window: the link on a simulated drive, the cycle
// given its timer as the editor gives it, its signals recorded.
#include "editorrequestcycle.h"
#include "frames.h"
#include "linkfixture.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using Answer = SimulatedDrive::ScriptedAnswer;
// The QList<Answer> column of verification_data needs its element type known to QVariant. The
// macro has to stand at global scope and ahead of the first use of the type; inside the unnamed
// namespace below it would not compile.
Q_DECLARE_METATYPE(SimulatedDrive::ScriptedAnswer)

namespace {

constexpr int Bound = 30000;
// The drive's one second is for a machine to itself; the tests that are not about it
// give a loaded machine far longer.
constexpr int PatientAnswerMs = 30000;

// The answer timer and the cycle over it, wired to the link as the editor wires itself;
// `state` is the cycle's own.
struct CycleFixture : LinkFixture
{
    // Members are constructed in the order they are declared, and that order matters: the timer
    // and the code list must exist before the cycle that takes them, and the cycle before `state`,
    // which refers into it, and before the spies that attach to its signals.
    QTimer timer;
    // Codes whose value takes two registers. A code that is not listed counts as one register in
    // these tests, whatever limits its row gives, as Pn-336 does further down.
    QStringList doubleWordCodes{"Pn-304", "Pn-652", "Pn-B06"};
    EditorRequestCycle cycle{timer, doubleWordCodes};
    EditorRequestCycle::State &state = cycle.currentState();
    // The frames the cycle asked to send, oldest first. They are recorded whether or not the link
    // runs, so tests without a running link can count requests too.
    QList<QByteArray> sent;
    QList<EditorRequestCycle::TimeoutMessage> timeouts;
    QSignalSpy readEnds{&cycle, &EditorRequestCycle::readRunFinished};
    QSignalSpy writeEnds{&cycle, &EditorRequestCycle::writeRunFinished};
    QSignalSpy values{&cycle, &EditorRequestCycle::parameterRead};

    // With connectLink false the link is not started: frames are still recorded and handed to it,
    // but no drive answers, so the test plays the drive by calling takeReply itself. With true the
    // constructor returns only after the link is open and has reported the drive online.
    explicit CycleFixture(bool connectLink = true)
    {
        timer.setSingleShot(true);
        cycle.setTiming({PatientAnswerMs});
        QObject::connect(&cycle, &EditorRequestCycle::requestReady, this, [this](const QByteArray &frame) {
            sent.append(frame);
            link.writeSlot(frame, QStringLiteral("Editor"));
        });
        QObject::connect(&link, &SerialPort::handleBaseParameter, &cycle, &EditorRequestCycle::takeReply);
        // The cycle does not watch its timer's signal here; its owner does, and calls timeOut(),
        // which ends the wait and returns the message to show. The fixture collects these messages
        // instead of showing them.
        QObject::connect(&timer, &QTimer::timeout, this, [this] { timeouts.append(cycle.timeOut()); });
        if (connectLink) {
            start();
            // A QVERIFY would only leave the constructor and let the test run on without a drive,
            // so a failed wait ends the program.
            if (!QTest::qWaitFor([this] { return linkOpen && onlineReports.contains(true); }, Bound))
                qFatal("the simulated drive did not answer");
        }
    }

    static ParameterValueList value(const QString &code, const QString &text, const QString &hex = QString(),
                                    const QString &unit = QString(), const QString &min = QString(),
                                    const QString &max = QString())
    {
        // The row's order differs from that of the arguments: the hex flag comes before the text.
        // value("Pn-007", "250") gives {"Pn-007", "", "250", "", "", ""}, a row without limits.
        return {code, hex, text, unit, min, max};
    }
    // A write run of these rows, all known to the catalogue as writable.
    void writeRun(const QList<ParameterValueList> &rows, bool batch = true)
    {
        // The run is begun, filled and started in this order. queueWrite leaves out a row whose
        // value is not writable, so the queue can be shorter than `rows`.
        cycle.beginWriteRun(batch);
        for (const ParameterValueList &row : rows)
            cycle.queueWrite(row);
        cycle.startWriteRun();
    }
    // The code list carried by the newest signal in the spy. last() needs at least one recorded
    // signal, so callers wait for or check the count first.
    QStringList lastProblems(const QSignalSpy &spy) const { return spy.last().first().toStringList(); }
};

} // namespace

// Each test builds its own CycleFixture, so no state of a run carries over. The link and capture
// flags are globals and would, which is why init() and cleanup() put them back.
class tst_EditorRequestCycle : public QObject
{
    Q_OBJECT

private slots:
    // A linkOpen left true by the test before would meet half of the fixture's start condition
    // before its own link had opened.
    void init() { linkOpen = false; linkFailed = false; }
    // The tests that set this flag clear it on their way, but a failed check returns early. Left
    // set, it would hold back the requests of the tests that follow.
    void cleanup() { captureFillsLine = false; }
    void singleReadGivesGroupAndNumber_data();
    void singleReadGivesGroupAndNumber();
    void singleWritesGoToTheirRegister_data();
    void singleWritesGoToTheirRegister();
    void verification_data();
    void verification();
    void pageReadSkipsRefusedCodesAndNamesThem();
    void batchReadGivesRowsInOrder();
    void refusedWritesAreNamed();
    void unfitRepliesAreDropped();
    void timeoutsByState_data();
    void timeoutsByState();
    void requestsTheCaptureHoldsCompleteAfterStop_data();
    void requestsTheCaptureHoldsCompleteAfterStop();
    void requestTheLinkGivesUpWhileHeldTimesOut();
    void valuesARunMustNotWrite_data();
    void valuesARunMustNotWrite();
};

// The working register is 0x2000 plus group times 100 plus number. Pn-652 is 652 = 0x28C, so
// 0x228C; Pn-B21 is 11 * 100 + 21 = 1121 = 0x461, so 0x2461. The group digit is hexadecimal, the
// two digits after it are decimal.
void tst_EditorRequestCycle::singleReadGivesGroupAndNumber_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QList<quint16>>("registers");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("dataHex");

    QTest::newRow("one register") << "Pn-007" << QList<quint16>{100} << 0x2007 << 0 << 7 << "0064";
    QTest::newRow("two registers") << "Pn-652" << QList<quint16>{0x0001, 0x86A0} << 0x228C << 6 << 52 << "000186a0";
    QTest::newRow("group B") << "Pn-B21" << QList<quint16>{0xFFFF} << 0x2461 << 11 << 21 << "ffff";
}

void tst_EditorRequestCycle::singleReadGivesGroupAndNumber()
{
    QFETCH(QString, code);
    QFETCH(QList<quint16>, registers);
    QFETCH(int, address);
    QFETCH(int, group);
    QFETCH(int, number);
    QFETCH(QString, dataHex);

    CycleFixture f;
    for (int i = 0; i < registers.size(); ++i)
        f.drive.setRegister(quint16(address + i), registers.at(i));
    f.cycle.readParameter(code);
    QCOMPARE(f.sent.last(), readRequest(quint16(address), registers.size()));
    QVERIFY(f.timer.isActive());
    QTRY_COMPARE_WITH_TIMEOUT(f.values.size(), 1, Bound);
    // Group, number, the reply's data bytes as lower-case hex, and false because this was no page
    // read. The data is still raw here: 100 arrives as "0064", without unit or sign applied.
    QCOMPARE(f.values.first(), (QList<QVariant>{group, number, dataHex, false}));
    QVERIFY(!f.timer.isActive());
    // The state still names the single read after its reply has come. The stopped timer, not the
    // state, shows that no answer is awaited.
    QCOMPARE(f.state.requestState, int(EditorRequestCycle::SingleRead));
}

// toRam picks the block: the working register at 0x2000 or the stored one at 0xE000, with the same
// offset. A negative value on two registers is two's complement with the high word first: -5 is
// 0xFFFFFFFB, so 0xFFFF and then 0xFFFB. The hexadecimal row has an empty hex flag, so the 0x
// prefix alone decides how its text is read.
void tst_EditorRequestCycle::singleWritesGoToTheirRegister_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("toRam");
    QTest::addColumn<QList<quint16>>("registers");
    QTest::addColumn<int>("address");

    QTest::newRow("RAM") << "Pn-007" << "250" << true << QList<quint16>{250} << 0x2007;
    QTest::newRow("EEPROM, negative 32-bit") << "Pn-652" << "-5" << false << QList<quint16>{0xFFFF, 0xFFFB} << 0xE28C;
    QTest::newRow("hexadecimal") << "Pn-003" << "0x0012" << false << QList<quint16>{0x0012} << 0xE003;
}

void tst_EditorRequestCycle::singleWritesGoToTheirRegister()
{
    QFETCH(QString, code);
    QFETCH(QString, value);
    QFETCH(bool, toRam);
    QFETCH(QList<quint16>, registers);
    QFETCH(int, address);

    CycleFixture f;
    f.cycle.writeParameter(CycleFixture::value(code, value), toRam);
    QCOMPARE(f.state.requestState, int(EditorRequestCycle::SingleWrite));
    // The timer stops on the reply, but it is also inactive once it has run out. The register
    // comparison below is what shows that the write arrived.
    QTRY_VERIFY_WITH_TIMEOUT(!f.timer.isActive(), Bound);
    for (int i = 0; i < registers.size(); ++i)
        QCOMPARE(f.drive.registerValue(quint16(address + i)), registers.at(i));
    // A write is not read back.
    QCOMPARE(f.sent.size(), 1);
}

// The run wants three matching read-backs in total, not in a row: match, mismatch, match, match is
// done after the fourth. A refused read-back adds no match and so costs one more read. Without
// enough matches the run gives up after 10 and names the code; 12 mismatches are scripted so that
// the script outlasts it.
void tst_EditorRequestCycle::verification_data()
{
    QTest::addColumn<QList<Answer>>("readBacks");
    QTest::addColumn<int>("expectedReadBacks");
    QTest::addColumn<QStringList>("notWritten");

    const Answer match{{250}, 0};
    const Answer mismatch{{1}, 0};
    const Answer refused{{}, 0x02};
    QTest::newRow("match, mismatch, match, match") << QList<Answer>{match, mismatch, match, match} << 4 << QStringList();
    QTest::newRow("an exception is not counted") << QList<Answer>{refused, match, match, match} << 4 << QStringList();
    QList<Answer> neverTaken;
    for (int i = 0; i < 12; ++i)
        neverTaken.append(mismatch);
    QTest::newRow("a drive that never takes it") << neverTaken << 10 << QStringList{"Pn-007"};
}

void tst_EditorRequestCycle::verification()
{
    QFETCH(QList<Answer>, readBacks);
    QFETCH(int, expectedReadBacks);
    QFETCH(QStringList, notWritten);

    CycleFixture f;
    // With this off, the write to 0xE007 does not change 0x2007, so the scripted answers alone
    // decide what the read-backs see.
    f.drive.setStoredWritesReachWorking(false);
    f.drive.scriptReads(0x2007, readBacks);
    f.writeRun({CycleFixture::value("Pn-007", "250")});
    QTRY_COMPARE_WITH_TIMEOUT(f.writeEnds.size(), 1, Bound);
    QCOMPARE(f.lastProblems(f.writeEnds), notWritten);
    // 250 is 0x00fa. The count is 1 for each data row: after a mismatch the cycle reads again, it
    // does not write again.
    QCOMPARE(f.drive.countOf(writeRequest(0xE007, QByteArray::fromHex("00fa"))), 1);
    QCOMPARE(f.drive.countOf(readRequest(0x2007, 1)), expectedReadBacks);
    // Unlike a single request, a finished run returns to Idle. It also clears its match count and
    // batch mark, so that nothing of it leaks into the next run.
    QCOMPARE(f.state.requestState, int(EditorRequestCycle::Idle));
    QCOMPARE(f.state.matchCount, 0);
    QVERIFY(!f.state.batchWriteRun);
}

void tst_EditorRequestCycle::pageReadSkipsRefusedCodesAndNamesThem()
{
    CycleFixture f;
    QSignalSpy progress(&f.cycle, &EditorRequestCycle::progressAdvanced);
    f.drive.scriptReads(0x2007, {Answer{{}, 0x02}});
    f.drive.setRegister(0x2008, 8);
    f.drive.setRegister(0x2130, 0x0001);
    f.drive.setRegister(0x2131, 0x2345);
    f.cycle.startPageRead({"Pn-007", "Pn-008", "Pn-304~Pn-305"});
    // The refused code gives no value but still advances the progress, hence two values against
    // three steps. "Pn-304~Pn-305" is one entry: it is asked for with a single request for two
    // registers and reported as group 3, number 4, with eight hex digits.
    QTRY_COMPARE_WITH_TIMEOUT(f.readEnds.size(), 1, Bound);
    QCOMPARE(f.lastProblems(f.readEnds), QStringList{"Pn-007"});
    QCOMPARE(f.values.size(), 2);
    QCOMPARE(f.values.at(0), (QList<QVariant>{0, 8, QStringLiteral("0008"), true}));
    QCOMPARE(f.values.at(1), (QList<QVariant>{3, 4, QStringLiteral("00012345"), true}));
    QCOMPARE(progress.size(), 3);
    QCOMPARE(progress.last().first().toInt(), 3);
    QCOMPARE(f.state.pageReadTotal, 3);
    QCOMPARE(f.state.progressCount, 0);
    QVERIFY(f.sent.contains(readRequest(0x2130, 2)));
}

// Batch results carry the position in the requested list, not the code. Pn-211 is asked for first
// and is therefore row 0, although its register 0x20D3 lies above 0x2007.
void tst_EditorRequestCycle::batchReadGivesRowsInOrder()
{
    CycleFixture f;
    QSignalSpy rows(&f.cycle, &EditorRequestCycle::batchParameterRead);
    f.drive.setRegister(0x20D3, 0x00ab);
    f.drive.setRegister(0x2007, 7);
    f.cycle.startBatchRead({"Pn-211", "Pn-007"});
    QTRY_COMPARE_WITH_TIMEOUT(f.readEnds.size(), 1, Bound);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0), (QList<QVariant>{0, QStringLiteral("00ab")}));
    QCOMPARE(rows.at(1), (QList<QVariant>{1, QStringLiteral("0007")}));
    QCOMPARE(f.state.batchReadTotal, 2);
}

void tst_EditorRequestCycle::refusedWritesAreNamed()
{
    CycleFixture f;
    QSignalSpy refusedWrites(&f.cycle, &EditorRequestCycle::writeRefused);
    QSignalSpy refusedReads(&f.cycle, &EditorRequestCycle::readRefused);

    // A refused single read gives no value.
    f.drive.scriptReads(0x2007, {Answer{{}, 0x02}});
    f.cycle.readParameter("Pn-007");
    QTRY_COMPARE_WITH_TIMEOUT(refusedReads.size(), 1, Bound);
    QCOMPARE(refusedReads.first(), (QList<QVariant>{QStringLiteral("Pn-007"), 2}));
    QVERIFY(f.values.isEmpty());

    // A refused single write is named and the drive's value read again.
    f.drive.setRegister(0x2007, 77);
    f.drive.refuseWrites(0xE007, 0x03);
    f.cycle.writeParameter(CycleFixture::value("Pn-007", "300"), false);
    // The test asks for no read here: the refusal itself makes the cycle read 0x2007, and the
    // drive's 77 comes back as 004d. The refusal is reported before that value, so it can be
    // checked without a further wait.
    QTRY_COMPARE_WITH_TIMEOUT(f.values.size(), 1, Bound);
    QCOMPARE(refusedWrites.first(), (QList<QVariant>{QStringLiteral("Pn-007"), 3}));
    QCOMPARE(f.values.first(), (QList<QVariant>{0, 7, QStringLiteral("004d"), false}));

    // A refused write in a run fails that parameter only.
    f.drive.refuseWrites(0xE007, 0x04);
    f.writeRun({CycleFixture::value("Pn-007", "250"), CycleFixture::value("Pn-403", "20")});
    QTRY_COMPARE_WITH_TIMEOUT(f.writeEnds.size(), 1, Bound);
    QCOMPARE(f.lastProblems(f.writeEnds), QStringList{"Pn-007"});
    // Pn-403 stands behind the refused code in the queue. Its stored register, 403 = 0x193 above
    // 0xE000, shows that the run went on.
    QCOMPARE(f.drive.registerValue(0xE193), quint16(20));
}

// The awaited answer is a read of one register: function 0x03 with two data bytes. The frames in
// the loop fall short in length, carry function 0x10, or bring four data bytes. None of them may
// stop the timer, or a run whose real answer is lost would wait forever.
void tst_EditorRequestCycle::unfitRepliesAreDropped()
{
    CycleFixture f(false);
    f.cycle.startPageRead({"Pn-007", "Pn-008"});
    QCOMPARE(f.sent.size(), 1);
    // A short frame, a late write echo, a reply of the wrong size and nothing at all.
    for (const char *hex : {"0103", "0110e0070001", "010304000000fa", ""})
        f.cycle.takeReply(QByteArray::fromHex(hex));
    QCOMPARE(f.sent.size(), 1);
    QVERIFY(f.values.isEmpty());
    QVERIFY(f.timer.isActive());
    // The fitting reply moves the run on.
    f.cycle.takeReply(QByteArray::fromHex("0103020000b844"));
    QCOMPARE(f.sent.size(), 2);
    QCOMPARE(f.sent.at(1), readRequest(0x2008, 1));
    // Idle, even a fitting reply is nobody's.
    f.state.requestState = EditorRequestCycle::Idle;
    // Pn-008 was the last code asked for and this would be its answer. The Idle state alone keeps
    // it from being reported, so the count stays at the one value read before.
    f.cycle.takeReply(framed("0103020008"));
    QCOMPARE(f.values.size(), 1);
}

// The message follows the operation, not the frame that got no answer: a read-back is a read
// request, yet it ends as Write because it belongs to a write run.
void tst_EditorRequestCycle::timeoutsByState_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("message");
    const int request = int(EditorRequestCycle::TimeoutMessage::Request);
    const int write = int(EditorRequestCycle::TimeoutMessage::Write);
    QTest::newRow("single read") << "read" << request;
    QTest::newRow("single write") << "write" << write;
    QTest::newRow("page read") << "pageRead" << request;
    QTest::newRow("write step of a run") << "writeRun" << write;
    QTest::newRow("read-back") << "readBack" << write;
    QTest::newRow("batch read") << "batchRead" << request;
}

void tst_EditorRequestCycle::timeoutsByState()
{
    QFETCH(QString, operation);
    QFETCH(int, message);

    CycleFixture f(false); // nothing answers
    f.cycle.setTiming({50});
    if (operation == "read") {
        f.cycle.readParameter("Pn-007");
    } else if (operation == "write") {
        f.cycle.writeParameter(CycleFixture::value("Pn-007", "5"), true);
    } else if (operation == "pageRead") {
        f.cycle.startPageRead({"Pn-007"});
    } else if (operation == "writeRun") {
        f.writeRun({CycleFixture::value("Pn-007", "250")});
    } else if (operation == "readBack") {
        // The write is answered; its read-back is not.
        f.writeRun({CycleFixture::value("Pn-007", "250")});
        // The drive's confirmation of one register written at 0xE007. It makes the cycle send the
        // first read-back, which is then the request left unanswered.
        f.cycle.takeReply(framed("0110e0070001"));
        QCOMPARE(f.sent.last(), readRequest(0x2007, 1));
    } else {
        f.cycle.startBatchRead({"Pn-007"});
    }
    QTRY_COMPARE_WITH_TIMEOUT(f.timeouts.size(), 1, Bound);
    QCOMPARE(int(f.timeouts.first()), message);
    // The run stops where it is: no answer is awaited, so nothing more is sent.
    const int sent = f.sent.size();
    QVERIFY(!f.timer.isActive());
    QCoreApplication::processEvents();
    QCOMPARE(f.sent.size(), sent);
    QCOMPARE(f.timeouts.size(), 1);

    if (operation == "pageRead") {
        // The next page read starts afresh: one request, its progress counting from 1.
        QSignalSpy progress(&f.cycle, &EditorRequestCycle::progressAdvanced);
        f.sent.clear();
        f.cycle.startPageRead({"Pn-007"});
        QCOMPARE(f.sent.size(), 1);
        QCOMPARE(progress.first().first().toInt(), 1);
    }
}

void tst_EditorRequestCycle::requestsTheCaptureHoldsCompleteAfterStop_data()
{
    // Each answer completes one request, so the number of answers is also the number of frames
    // expected. The write goes to RAM, and its confirmation therefore names 0x2007, not 0xE007.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QList<QByteArray>>("answers"); // the drive's, in turn, after Stop
    QTest::addColumn<QList<QVariantList>>("values");
    QTest::newRow("read-all") << "pageRead" << QList<QByteArray>{framed("0103020064"), framed("01030400012345")}
                              << QList<QVariantList>{{0, 7, QStringLiteral("0064"), true},
                                                     {3, 4, QStringLiteral("00012345"), true}};
    QTest::newRow("single write") << "write" << QList<QByteArray>{framed("011020070001")} << QList<QVariantList>{};
}

// While the capture fills the line the link holds the request: its answer timer does not
// run, and the cycle says the request waits. After Stop the drive has its whole time.
void tst_EditorRequestCycle::requestsTheCaptureHoldsCompleteAfterStop()
{
    QFETCH(QString, operation);
    QFETCH(QList<QByteArray>, answers);
    QFETCH(QList<QVariantList>, values);
    constexpr int AnswerMs = 50;
    CycleFixture f(false); // the test is the drive
    f.cycle.setTiming({AnswerMs, 10});
    QSignalSpy waiting(&f.cycle, &EditorRequestCycle::requestWaitingChanged);
    QSignalSpy timerRanOut(&f.timer, &QTimer::timeout);
    captureFillsLine = true;
    if (operation == "pageRead")
        f.cycle.startPageRead({"Pn-007", "Pn-304~Pn-305"});
    else
        f.cycle.writeParameter(CycleFixture::value("Pn-007", "250"), true);
    QCOMPARE(f.sent.size(), 1);
    QVERIFY(f.cycle.requestWaiting());
    QVERIFY(!f.timer.isActive());
    QVERIFY(f.cycle.awaits(f.sent.first()));
    // Held many times the answer time, it is not given up.
    QVERIFY(!timerRanOut.wait(10 * AnswerMs));
    QVERIFY(f.timeouts.isEmpty());

    captureFillsLine = false;
    // The test calls nothing to resume the request: the cycle finds the line free by itself and
    // only then starts the answer timer.
    QTRY_VERIFY_WITH_TIMEOUT(f.timer.isActive(), Bound);
    // takeReply sends the next read before it returns, so the second answer already finds its
    // request waiting. No events are processed in the loop, so the 50 ms timer cannot fire in
    // between.
    for (const QByteArray &answer : answers)
        f.cycle.takeReply(answer);
    QVERIFY(!f.timer.isActive());
    QCOMPARE(f.sent.size(), answers.size());
    QCOMPARE(f.values.size(), values.size());
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(f.values.at(i), values.at(i));
    QCOMPARE(f.readEnds.size(), operation == "pageRead" ? 1 : 0);
    if (!f.readEnds.isEmpty())
        QCOMPARE(f.lastProblems(f.readEnds), QStringList());
    QVERIFY(f.timeouts.isEmpty());
    // One change to true when the request is held, one to false when it is released. The second
    // read of the page goes out on a free line and adds no change.
    QCOMPARE(waiting.size(), 2);
    QCOMPARE(waiting.at(0).at(0).toBool(), true);
    QCOMPARE(waiting.at(1).at(0).toBool(), false);
}

// The link gives a held request up only when it loses the drive; the editor hears of it as
// before and tells it timed out.
void tst_EditorRequestCycle::requestTheLinkGivesUpWhileHeldTimesOut()
{
    CycleFixture f(false);
    f.cycle.setTiming({50, 10});
    QSignalSpy givenUp(&f.cycle, &EditorRequestCycle::requestGivenUp);
    captureFillsLine = true;
    f.cycle.startBatchRead({"Pn-007", "Pn-008"});
    QVERIFY(f.cycle.requestWaiting());
    QVERIFY(f.cycle.awaits(f.sent.first()));
    // The owner calls timeOut() itself when the link drops a request. The answer timer does not
    // run while the request is held, so it could not report the loss.
    QCOMPARE(f.cycle.timeOut(), EditorRequestCycle::TimeoutMessage::Request);
    QVERIFY(!f.cycle.requestWaiting());
    QVERIFY(!f.cycle.awaits(f.sent.first()));
    QCOMPARE(givenUp.size(), 1);
    // The run stops there, and stays stopped when the line is free again.
    QSignalSpy timerRanOut(&f.timer, &QTimer::timeout);
    captureFillsLine = false;
    // 200 ms is four answer times. Had the request survived, its timer would start on the freed
    // line and run out within this wait. Pn-008, the second code, must stay unsent as well.
    QVERIFY(!timerRanOut.wait(200));
    QCOMPARE(f.sent.size(), 1);
}

// 65536 lies within the limits of Pn-336 but needs 17 bits, and one register holds 16. 12.5 in
// units of 0.1rpm is 125 whole steps and fits. Empty limits set no range, so 0X0012 passes.
void tst_EditorRequestCycle::valuesARunMustNotWrite_data()
{
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<bool>("written");

    QTest::newRow("in range") << QStringList{"Pn-008", "", "250", "ms", "0", "10000"} << true;
    QTest::newRow("below the minimum") << QStringList{"Pn-109", "", "0", "ms", "1", "1000"} << false;
    QTest::newRow("above the maximum") << QStringList{"Pn-007", "", "7000", "rpm", "0", "6000"} << false;
    QTest::newRow("beyond one register") << QStringList{"Pn-336", "", "65536", "pulse", "-1073741824", "1073741824"} << false;
    QTest::newRow("hex below its minimum") << QStringList{"Pn-001", "H", "0x0000", "", "0x1000", "0x1FFF"} << false;
    QTest::newRow("hex typed with 0X") << QStringList{"Pn-211", "H", "0X0012", "", "", ""} << true;
    QTest::newRow("letters") << QStringList{"Pn-403", "", "abc", "", "", ""} << false;
    QTest::newRow("empty") << QStringList{"Pn-007", "", "", "", "", ""} << false;
    QTest::newRow("32-bit decimal with unit") << QStringList{"Pn-B06", "", "12.5", "0.1rpm", "-6000.0", "6000.0"} << true;
}

void tst_EditorRequestCycle::valuesARunMustNotWrite()
{
    QFETCH(QStringList, row);
    QFETCH(bool, written);

    CycleFixture f(false);
    QCOMPARE(f.cycle.isWritableValue(row), written);
    // The queue must agree with isWritableValue: one entry for a good value, none otherwise. The
    // later call with false must not add a second entry even when the value itself is good.
    f.cycle.beginWriteRun(false);
    f.cycle.queueWrite(row);
    QCOMPARE(f.state.paramWriteQueue.size(), written ? 1 : 0);
    // A code the catalogue does not know as writable is never queued.
    f.cycle.queueWrite(row, false);
    QCOMPARE(f.state.paramWriteQueue.size(), written ? 1 : 0);
}

QTEST_MAIN(tst_EditorRequestCycle)
#include "tst_editorrequestcycle.moc"
