#include "frames.h"
#include "receivedbytes.h"
#include "simulatedscopestream.h"

#include <QtTest>

namespace {

const QByteArray ReadOne = readRequest(0x2010, 1);
const QByteArray ReadTwo = readRequest(0x2060, 2);
const QByteArray WriteOne = writeSingleRequest(0x2010, 0x1f40);
const QByteArray AnswerOne = framed("0103021234");
const QByteArray AnswerTwo = framed("0103041234abcd");
const QByteArray Echo = framed("010620101f40");
const QByteArray Refused = framed("018302");

QByteArray streamFrame(const QByteArray &samples)
{
    return SimulatedScopeStream::frame({QByteArray("\x10"), QByteArray(), QByteArray(), QByteArray()},
                                       {samples, QByteArray(), QByteArray(), QByteArray()});
}

const QByteArray Frame = streamFrame(QByteArray::fromHex("00010002000300040005"));
// Sample data that holds what looks like the head of another frame.
const QByteArray FrameHoldingHead = streamFrame(QByteArray::fromHex("0114000c0114000c0103"));
const QByteArray Garbage = QByteArray::fromHex("5aa5c33c0f");

// Pieces as text: "S:" a stream frame, "R<n>:" a reply to awaited request n, "D:" dropped
// bytes, "H:" the first byte of a stream head where none is expected.
QString text(ReceivedPiece::Kind kind, const QByteArray &bytes, int request)
{
    const QString hex = QString::fromLatin1(bytes.toHex());
    switch (kind) {
    case ReceivedPiece::StreamFrame:
        return QStringLiteral("S:") + hex;
    case ReceivedPiece::Reply:
        return QStringLiteral("R%1:").arg(request) + hex;
    case ReceivedPiece::StrayHead:
        return QStringLiteral("H:") + hex;
    case ReceivedPiece::Dropped:
        break;
    }
    return QStringLiteral("D:") + hex;
}

QString S(const QByteArray &b) { return text(ReceivedPiece::StreamFrame, b, -1); }
QString R(int n, const QByteArray &b) { return text(ReceivedPiece::Reply, b, n); }
QString D(const QByteArray &b) { return text(ReceivedPiece::Dropped, b, -1); }

} // namespace

class tst_ReceivedBytes : public QObject
{
    Q_OBJECT

private slots:
    void wholePiecesAreCutAcrossReads_data();
    void wholePiecesAreCutAcrossReads();
    void frameCutAtEveryOffsetIsJoined();
    void replyCutAtEveryOffsetIsJoinedAndWaitedFor();
};

void tst_ReceivedBytes::wholePiecesAreCutAcrossReads_data()
{
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QList<QByteArray>>("awaited");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QByteArray>("left");

    const QList<QByteArray> none;
    const QList<QByteArray> readOne{ReadOne};
    QByteArray lowLength = QByteArray::fromHex("0114000b000000000000000000");
    QByteArray highLength = QByteArray::fromHex("01141001000000");

    QTest::newRow("whole frame") << QList<QByteArray>{Frame} << none << QStringList{S(Frame)} << QByteArray();
    QTest::newRow("two frames in one read")
        << QList<QByteArray>{Frame + FrameHoldingHead} << none << QStringList{S(Frame), S(FrameHoldingHead)} << QByteArray();
    QTest::newRow("01 14 inside sample data") << QList<QByteArray>{FrameHoldingHead} << none
                                             << QStringList{S(FrameHoldingHead)} << QByteArray();
    QTest::newRow("reply before a frame") << QList<QByteArray>{AnswerOne + Frame} << readOne
                                          << QStringList{R(0, AnswerOne), S(Frame)} << QByteArray();
    QTest::newRow("reply between frames") << QList<QByteArray>{Frame + AnswerOne + Frame} << readOne
                                          << QStringList{S(Frame), R(0, AnswerOne), S(Frame)} << QByteArray();
    QTest::newRow("reply after a frame") << QList<QByteArray>{Frame, AnswerOne} << readOne
                                         << QStringList{S(Frame), R(0, AnswerOne)} << QByteArray();
    QTest::newRow("reply cut across reads, frames around it")
        << QList<QByteArray>{Frame + AnswerOne.left(3), AnswerOne.mid(3) + Frame.left(5), Frame.mid(5)} << readOne
        << QStringList{S(Frame), R(0, AnswerOne), S(Frame)} << QByteArray();
    QTest::newRow("garbage before a frame") << QList<QByteArray>{Garbage + Frame} << none
                                            << QStringList{D(Garbage), S(Frame)} << QByteArray();
    QTest::newRow("garbage before a reply") << QList<QByteArray>{Garbage, AnswerOne} << readOne
                                            << QStringList{D(Garbage), R(0, AnswerOne)} << QByteArray();
    QTest::newRow("L below 12 is no frame") << QList<QByteArray>{lowLength} << none << QStringList{D(lowLength)}
                                            << QByteArray();
    QTest::newRow("L above 4096 is no frame") << QList<QByteArray>{highLength + Frame} << none
                                              << QStringList{D(highLength), S(Frame)} << QByteArray();
    QTest::newRow("a reply nobody awaits is dropped") << QList<QByteArray>{AnswerOne + Frame} << none
                                                      << QStringList{D(AnswerOne), S(Frame)} << QByteArray();
    QTest::newRow("a reply of another shape is dropped")
        << QList<QByteArray>{AnswerTwo + Frame} << readOne << QStringList{D(AnswerTwo), S(Frame)} << QByteArray();
    QTest::newRow("a wrong CRC is dropped")
        << QList<QByteArray>{AnswerOne.left(6) + QByteArray(1, '\x00'), Frame} << readOne
        << QStringList{D(AnswerOne.left(6) + QByteArray(1, '\x00')), S(Frame)} << QByteArray();
    QTest::newRow("exception reply") << QList<QByteArray>{Refused} << readOne << QStringList{R(0, Refused)} << QByteArray();
    QTest::newRow("write echo") << QList<QByteArray>{Echo} << QList<QByteArray>{WriteOne} << QStringList{R(0, Echo)}
                                << QByteArray();
    QTest::newRow("reply to the second awaited request")
        << QList<QByteArray>{AnswerTwo} << QList<QByteArray>{ReadOne, ReadTwo} << QStringList{R(1, AnswerTwo)}
        << QByteArray();
    QTest::newRow("the head of a frame waits") << QList<QByteArray>{Frame.left(3)} << none << QStringList{}
                                               << Frame.left(3);
    QTest::newRow("the head of a reply waits") << QList<QByteArray>{AnswerOne.left(4)} << readOne << QStringList{}
                                               << AnswerOne.left(4);
}

void tst_ReceivedBytes::wholePiecesAreCutAcrossReads()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QList<QByteArray>, awaited);
    QFETCH(QStringList, pieces);
    QFETCH(QByteArray, left);

    QByteArray carried;
    QList<ReceivedPiece> seen;
    for (const QByteArray &read : reads) {
        carried += read;
        for (const ReceivedPiece &piece : cutReceived(carried, awaited).pieces) {
            // Dropped bytes in a row are one piece, whichever reads brought them.
            if (piece.kind == ReceivedPiece::Dropped && !seen.isEmpty() && seen.last().kind == ReceivedPiece::Dropped)
                seen.last().bytes += piece.bytes;
            else
                seen.append(piece);
        }
    }
    QStringList texts;
    for (const ReceivedPiece &piece : seen)
        texts.append(text(piece.kind, piece.bytes, piece.request));
    QCOMPARE(texts, pieces);
    QCOMPARE(carried, left);
}

void tst_ReceivedBytes::frameCutAtEveryOffsetIsJoined()
{
    const QByteArray stream = Frame + FrameHoldingHead;
    for (int at = 1; at < stream.size(); ++at) {
        QByteArray carried = stream.left(at);
        QList<ReceivedPiece> pieces = cutReceived(carried, {}).pieces;
        carried += stream.mid(at);
        pieces += cutReceived(carried, {}).pieces;
        QCOMPARE(pieces.size(), 2);
        QCOMPARE(pieces.at(0).kind, ReceivedPiece::StreamFrame);
        QCOMPARE(pieces.at(0).bytes, Frame);
        QCOMPARE(pieces.at(1).bytes, FrameHoldingHead);
        QVERIFY(carried.isEmpty());
    }
}

void tst_ReceivedBytes::replyCutAtEveryOffsetIsJoinedAndWaitedFor()
{
    for (int at = 1; at < AnswerTwo.size(); ++at) {
        QByteArray carried = AnswerTwo.left(at);
        const CutResult first = cutReceived(carried, {ReadTwo});
        QVERIFY(first.pieces.isEmpty());
        QVERIFY(first.replyIncomplete);
        carried += AnswerTwo.mid(at);
        const CutResult second = cutReceived(carried, {ReadTwo});
        QCOMPARE(second.pieces.size(), 1);
        QCOMPARE(second.pieces.first().kind, ReceivedPiece::Reply);
        QCOMPARE(second.pieces.first().bytes, AnswerTwo);
        QVERIFY(!second.replyIncomplete);
    }
}

QTEST_APPLESS_MAIN(tst_ReceivedBytes)
#include "tst_receivedbytes.moc"
